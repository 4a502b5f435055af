/*
 * Runs the print dialog. DoModal collects the choices ("PDF" plus at most nine lpstat queues),
 * sizes and centres the dialog for their count, and runs the modal loop. OnInitDialog makes one
 * button per choice, with ids counting up from kFirstChoiceId. Choose turns a choice into a
 * CPrintDC held in dc_ and ends the dialog with IDOK. Cancelling the file chooser leaves the
 * dialog open, and DoModal reports IDOK only when a context exists.
 */
#include "platform/ui/PrintDialog.h"

#include "platform/file/FileSystem.h"
#include "platform/system/Program.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Text.h"

namespace {

constexpr int kCaption = ui::kBoxCaption;
// kTop is the top of the first choice button; each later one sits kButtonH + kGap = 40 dots lower.
constexpr int kButtonH = 32, kGap = 8, kTop = kCaption + 44;
// Choice i has id 200 + i.
constexpr UINT kFirstChoiceId = 200;

}  // namespace

std::vector<std::string> PrinterQueues() {
  std::vector<std::string> queues;
  ProgramOutput out = RunProgramOutput("lpstat", {"-e"});
  // A failing lpstat, for example one not installed, gives no queues.
  if (out.exitCode != 0) return queues;
  size_t from = 0;
  while (from < out.out.size()) {
    size_t end = out.out.find('\n', from);
    // A last line without a newline still counts.
    if (end == std::string::npos) end = out.out.size();
    std::string line = out.out.substr(from, end - from);
    from = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    std::string gbk;
    // Empty lines and lines GBK cannot hold are skipped.
    if (!line.empty() && Utf8ToGbk(line, &gbk)) queues.push_back(gbk);
  }
  return queues;
}

CPrintDialog::CPrintDialog(BOOL, DWORD flags, CWnd* parent) : CDialog(0u, parent) {
  m_pd.Flags = flags;
  font_.Create(16, 8);
  SetFont(&font_);
}

CPrintDialog::~CPrintDialog() = default;

// Three choices give kTop + 3 * 40 + 24 + 32 + 16, that is kTop + 192.
int CPrintDialog::Height() const {
  int n = static_cast<int>(choices_.size());
  return kTop + n * (kButtonH + kGap) + 24 + kButtonH + 16;
}

int CPrintDialog::DoModal() {
  // Drops the context of any earlier run.
  dc_.reset();
  choices_ = {"PDF"};
  for (const std::string& q : PrinterQueues())
    if (static_cast<int>(choices_.size()) < kMaxChoices) choices_.push_back(q);
  int h = Height();
  SetDialogRect(CRect((kScreenWidth - kWidth) / 2, (kScreenHeight - h) / 2, (kScreenWidth + kWidth) / 2,
                      (kScreenHeight - h) / 2 + h));
  int r = CDialog::DoModal();
  buttons_.clear();
  // Any end but IDOK, or IDOK without a context, counts as cancel and leaves no context.
  if (r != IDOK || !dc_) {
    dc_.reset();
    return IDCANCEL;
  }
  return IDOK;
}

CRect CPrintDialog::ChoiceRect(size_t i) const {
  int top = kTop + static_cast<int>(i) * (kButtonH + kGap);
  CRect r(24, top, kWidth - 24, top + kButtonH);
  // Screen coordinates; OnInitDialog shifts them back into the client area.
  r.OffsetRect(rect_.left, rect_.top);
  return r;
}

BOOL CPrintDialog::OnInitDialog() {
  buttons_.clear();
  for (size_t i = 0; i < choices_.size(); ++i) {
    CRect r = ChoiceRect(i);
    r.OffsetRect(-rect_.left, -rect_.top);
    auto b = std::make_unique<CButton>();
    b->Create(choices_[i].c_str(), WS_CHILD | WS_VISIBLE | (i == 0 ? static_cast<DWORD>(BS_DEFPUSHBUTTON) : 0ul), r,
              this, kFirstChoiceId + static_cast<UINT>(i));
    buttons_.push_back(std::move(b));
  }
  // Cancel sits at the bottom right, on the row Height reserves below the choices.
  int y = Height() - 16 - kButtonH;
  cancel_.Create("取消", WS_CHILD | WS_VISIBLE, CRect(kWidth - 112, y, kWidth - 24, y + kButtonH), this, IDCANCEL);
  // "PDF" takes the focus; FALSE keeps it.
  buttons_.front()->SetFocus();
  return FALSE;
}

BOOL CPrintDialog::OnEraseBkgnd(CDC* dc) {
  CRect c;
  GetClientRect(&c);
  ui::DrawBoxFrame(dc, c);
  return TRUE;
}

void CPrintDialog::OnPaint() {
  CPaintDC dc(this);
  CRect c;
  GetClientRect(&c);
  ui::DrawBoxTitle(&dc, &font_, c, "打印");
  CRect label(24, kCaption + 12, kWidth - 24, kTop - 8);
  dc.DrawText("打印到:", &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

void CPrintDialog::Choose(size_t i) {
  if (i >= choices_.size()) return;
  // Choice 0 asks for a PDF path. Cancelling or an empty path returns and leaves the dialog open.
  if (i == 0) {
    CFileDialog file(FALSE, nullptr, nullptr, OFN_HIDEREADONLY, "PDF (*.pdf)|*.pdf||", this);
    if (file.DoModal() != IDOK || file.GetPathName().empty()) return;
    dc_ = CPrintDC::ForFile(file.GetPathName());
  } else {
    // The queue name goes on as shown, in program text.
    dc_ = CPrintDC::ForQueue(choices_[i]);
  }
  EndDialog(IDOK);
}

BOOL CPrintDialog::OnCommand(UINT id) {
  // Only ids within the current choices; IDCANCEL and others fall to the base class.
  if (id >= kFirstChoiceId && id < kFirstChoiceId + choices_.size()) {
    Choose(id - kFirstChoiceId);
    return TRUE;
  }
  return CDialog::OnCommand(id);
}

void CPrintDialog::OnOK() {
  CWnd* focus = GetFocus();
  for (size_t i = 0; i < buttons_.size(); ++i)
    if (buttons_[i].get() == focus) return Choose(i);
  // Focus on neither a choice nor Cancel falls back to "PDF".
  if (focus == &cancel_) return OnCancel();
  Choose(0);
}
