/*
 * A modal file picker. The constructor takes the first pattern field of the filter and centres the
 * dialog. DoModal splits the initial path into folder_ and a name. OnInitDialog creates the
 * controls, puts the name in the edit and lists folder_. List fills entries_ with "../", then
 * subfolders, then matching files. A click on a row goes to Pick, which either descends into a
 * folder or copies the name into the edit, and the page buttons move first_ by kRows. OnOK
 * resolves the typed text against folder_ and leaves the result in path_, which is cleared on
 * cancel.
 */
#include "platform/ui/FileDialog.h"

#include <algorithm>

#include "platform/file/FileSystem.h"

namespace {

constexpr int kCaption = ui::kBoxCaption;
constexpr int kRowH = 20;
enum : UINT { kEditId = 100, kUpId = 101, kDownId = 102 };

bool IsFolder(const std::string& path) {
  // kNoFile marks a path that does not exist, so a missing path is never reported as a folder.
  long attr = GetFileAttributes(path);
  return attr != kNoFile && (attr & attrDirectory);
}

bool EndsInSeparator(const std::string& s) { return !s.empty() && (s.back() == '/' || s.back() == '\\'); }

// The name part of a path (after its last separator outside a double-byte character).
size_t NameStart(const std::string& path) {
  // A byte from 0x81 to 0xFE starts a double-byte character, and its second byte is skipped
  // because it may equal a separator byte. Example: "a/b.txt" gives 2, and "name" gives 0.
  size_t start = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (c >= 0x81 && c <= 0xFE && i + 1 < path.size()) {
      ++i;
      continue;
    }
    if (c == '/' || c == '\\') start = i + 1;
  }
  return start;
}

}  // namespace

namespace ui {

void DrawBoxFrame(CDC* dc, const CRect& c) {
  dc->FillSolidRect(c, RGB(212, 208, 200));
  CBrush edge(RGB(64, 64, 64));
  dc->FrameRect(&c, &edge);
  dc->FillSolidRect(CRect(1, 1, c.right - 1, kBoxCaption), RGB(10, 39, 122));
}

void DrawBoxTitle(CDC* dc, CFont* font, const CRect& c, const std::string& title) {
  dc->SelectObject(font);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(RGB(255, 255, 255));
  CRect cap(8, 1, c.right - 8, kBoxCaption);
  dc->DrawText(title, &cap, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  dc->SetTextColor(RGB(0, 0, 0));
}

}  // namespace ui

CFileDialog::CFileDialog(BOOL openFileDialog, LPCTSTR defaultExt, LPCTSTR fileName, DWORD, LPCTSTR filter,
                         CWnd* parent)
    : CDialog(0u, parent), open_(openFileDialog != FALSE), defaultExt_(defaultExt ? defaultExt : ""),
      path_(fileName ? fileName : "") {
  if (filter) {
    // "text|pattern|text|pattern||": the first pattern field, split at ';'.
    std::string f = filter;
    size_t bar = f.find('|');
    if (bar != std::string::npos) {
      size_t end = f.find('|', bar + 1);
      std::string field = f.substr(bar + 1, end == std::string::npos ? std::string::npos : end - bar - 1);
      size_t from = 0;
      while (from <= field.size()) {
        size_t semi = field.find(';', from);
        std::string one = field.substr(from, semi == std::string::npos ? std::string::npos : semi - from);
        if (!one.empty()) patterns_.push_back(one);
        if (semi == std::string::npos) break;
        from = semi + 1;
      }
    }
  }
  if (patterns_.empty()) patterns_.push_back("*");
  font_.Create(16, 8);
  SetFont(&font_);
  SetDialogRect(CRect((kScreenWidth - kWidth) / 2, (kScreenHeight - kHeight) / 2, (kScreenWidth + kWidth) / 2,
                      (kScreenHeight + kHeight) / 2));
}

CFileDialog::~CFileDialog() = default;

int CFileDialog::DoModal() {
  // folder_ becomes everything through the last separator. path_ keeps the full initial path so
  // that OnInitDialog can take its name part for the edit.
  std::string initial = path_;
  path_.clear();
  folder_.clear();
  if (!initial.empty() && NameStart(initial) > 0) folder_ = initial.substr(0, NameStart(initial));
  path_ = initial;
  int r = CDialog::DoModal();
  // Any result other than IDOK is reported as IDCANCEL with an empty path_.
  if (r != IDOK) {
    path_.clear();
    return IDCANCEL;
  }
  return IDOK;
}

CRect CFileDialog::ListRect() const { return CRect(16, kCaption + 40, kWidth - 16, kCaption + 48 + kRows * kRowH); }

CRect CFileDialog::EntryRect(size_t i) const {
  // Rows outside the current page give an empty rect. The result is offset by rect_, so it is in
  // screen coordinates.
  if (i < first_ || i >= first_ + kRows || i >= entries_.size()) return CRect();
  CRect list = ListRect();
  int top = list.top + 4 + static_cast<int>(i - first_) * kRowH;
  CRect r(list.left + 4, top, list.right - 4, top + kRowH);
  r.OffsetRect(rect_.left, rect_.top);
  return r;
}

BOOL CFileDialog::OnInitDialog() {
  CRect list = ListRect();
  label_.Create("文件名:", WS_CHILD | WS_VISIBLE, CRect(16, list.bottom + 16, 86, list.bottom + 40), this);
  edit_.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(88, list.bottom + 12, kWidth - 16, list.bottom + 40),
               this, kEditId);
  edit_.LimitText(259);
  int y = kHeight - 46;
  up_.Create("上页", WS_CHILD | WS_VISIBLE, CRect(16, y, 88, y + 30), this, kUpId);
  down_.Create("下页", WS_CHILD | WS_VISIBLE, CRect(96, y, 168, y + 30), this, kDownId);
  ok_.Create(open_ ? "打开" : "保存", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, CRect(kWidth - 208, y, kWidth - 120, y + 30),
             this, IDOK);
  cancel_.Create("取消", WS_CHILD | WS_VISIBLE, CRect(kWidth - 104, y, kWidth - 16, y + 30), this, IDCANCEL);
  edit_.SetWindowText(path_.substr(NameStart(path_)));
  // path_ is cleared here so that it holds a path only after OnOK sets one.
  path_.clear();
  List(folder_);
  edit_.SetFocus();
  // Returns FALSE because focus has already been given to the edit.
  return FALSE;
}

void CFileDialog::List(const std::string& folder) {
  folder_ = folder;
  entries_.clear();
  first_ = 0;
  // "../" is always the first entry. folder_ is used as a plain prefix, so it must be empty or end
  // with a separator.
  entries_.push_back("../");
  std::string base = folder_.empty() ? std::string() : folder_;
  for (const std::string& name : ListFolder(base + "*"))
    if (IsFolder(base + name)) entries_.push_back(name + "/");
  std::vector<std::string> files;
  for (const std::string& pattern : patterns_)
    for (const std::string& name : ListFolder(base + pattern))
      if (!IsFolder(base + name)) files.push_back(name);
  std::sort(files.begin(), files.end());
  // A file matching several patterns would otherwise appear once per pattern; sorting first lets
  // unique remove the repeats.
  files.erase(std::unique(files.begin(), files.end()), files.end());
  entries_.insert(entries_.end(), files.begin(), files.end());
  Invalidate();
}

void CFileDialog::Pick(size_t entry) {
  if (entry >= entries_.size()) return;
  const std::string& name = entries_[entry];
  if (EndsInSeparator(name)) {
    // "../" also ends in a separator, so picking it appends it to folder_: "data/" becomes
    // "data/../".
    List(folder_ + name);
    return;
  }
  edit_.SetWindowText(name);
  // The whole name is selected so that typing replaces it.
  edit_.SetSel(0, -1);
  edit_.SetFocus();
}

BOOL CFileDialog::OnEraseBkgnd(CDC* dc) {
  CRect c;
  GetClientRect(&c);
  ui::DrawBoxFrame(dc, c);
  CRect list = ListRect();
  CBrush edge(RGB(64, 64, 64));
  dc->FillSolidRect(list, RGB(255, 255, 255));
  dc->FrameRect(&list, &edge);
  return TRUE;
}

void CFileDialog::OnPaint() {
  CPaintDC dc(this);
  CRect c;
  GetClientRect(&c);
  ui::DrawBoxTitle(&dc, &font_, c, open_ ? "打开" : "另存为");
  CRect where(16, kCaption + 10, kWidth - 16, kCaption + 34);
  dc.DrawText("查找范围: " + (folder_.empty() ? std::string(".") : folder_), &where, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  for (size_t i = first_; i < entries_.size() && i < first_ + kRows; ++i) {
    CRect r = EntryRect(i);
    // EntryRect is in screen coordinates; subtracting rect_ brings it back to client coordinates
    // for painting.
    r.OffsetRect(-rect_.left, -rect_.top);
    dc.DrawText(entries_[i], &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
}

void CFileDialog::OnLButtonDown(UINT flags, CPoint point) {
  CPoint screen = point;
  // Rows are hit-tested in screen coordinates, the same space EntryRect uses.
  ClientToScreen(&screen);
  for (size_t i = first_; i < entries_.size() && i < first_ + kRows; ++i)
    if (EntryRect(i).PtInRect(screen)) {
      Pick(i);
      return;
    }
  CDialog::OnLButtonDown(flags, point);
}

BOOL CFileDialog::OnCommand(UINT id) {
  if (id == kUpId) {
    // Up stops at 0, and Down advances only when another page exists, so first_ stays within
    // entries_.
    first_ = first_ >= kRows ? first_ - kRows : 0;
    Invalidate();
    return TRUE;
  }
  if (id == kDownId) {
    if (first_ + kRows < entries_.size()) first_ += kRows;
    Invalidate();
    return TRUE;
  }
  return CDialog::OnCommand(id);
}

void CFileDialog::OnOK() {
  std::string typed = edit_.GetWindowText();
  if (typed.empty()) return;
  // A bare name lies in the folder listed; a path from the root or a drive is whole.
  bool whole = typed[0] == '/' || typed[0] == '\\' || (typed.size() > 1 && typed[1] == ':');
  if (!whole) typed = folder_ + typed;
  // A folder typed is opened, not returned.
  if (IsFolder(typed) || EndsInSeparator(typed)) {
    // Text that ends in a separator but is not a folder is ignored. An existing folder is listed,
    // with "/" added so List can use it as a prefix.
    if (IsFolder(typed)) {
      List(EndsInSeparator(typed) ? typed : typed + "/");
      edit_.SetWindowText("");
    }
    return;
  }
  path_ = typed;
  // The default extension is added only when the name part has no dot; a dot in a folder name does
  // not count. Example: "report" with extension "txt" becomes "report.txt".
  if (!defaultExt_.empty() && typed.find('.', NameStart(typed)) == std::string::npos) path_ += "." + defaultExt_;
  EndDialog(IDOK);
}
