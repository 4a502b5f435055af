// Message boxes drawn by the kit: a caption bar, the text and one or two buttons.
#include <unistd.h>

#include <mutex>

#include "platform/ui/Controls.h"
#include "platform/ui/Kit.h"
#include "platform/ui/Wnd.h"

namespace {

// Guarded by g_titleMutex: SetAppTitle writes it, and AppTitle reads it and fills it from the
// executable's name while it is empty.
std::mutex g_titleMutex;
std::string g_title;

constexpr int kBoxWidth = 400;
constexpr int kCaption = 28;
constexpr int kButtonW = 88, kButtonH = 30;
constexpr COLORREF kCaptionColor = RGB(10, 39, 122);

class CMessageBox : public CDialog {
 public:
  // The type is masked with MB_TYPEMASK, so other flag bits never change which buttons appear. The
  // text is measured word-wrapped at 360 dots wide to size the box. For example, a text 48 high
  // gives 28 + 24 + 48 + 24 + 30 + 16 = 170 dots. An empty text still reserves 16, which gives
  // 138. The box is centred on the screen.
  CMessageBox(CWnd* parent, std::string text, std::string caption, UINT type)
      : CDialog(0u, parent), text_(std::move(text)), caption_(std::move(caption)), type_(type & MB_TYPEMASK) {
    boxFont_.Create(16, 8);
    SetFont(&boxFont_);
    CDC measure;
    measure.SelectObject(&boxFont_);
    CRect r(0, 0, kBoxWidth - 40, 0);
    measure.DrawText(text_, &r, DT_CALCRECT | DT_WORDBREAK);
    int h = kCaption + 24 + std::max(r.Height(), 16) + 24 + kButtonH + 16;
    SetDialogRect(CRect((kScreenWidth - kBoxWidth) / 2, (kScreenHeight - h) / 2,
                        (kScreenWidth + kBoxWidth) / 2, (kScreenHeight - h) / 2 + h));
  }

  // Any type other than MB_OKCANCEL or MB_YESNO gets the single OK button. Two buttons span 2 * 88
  // + 24 = 200 dots, so in a 400-wide client they start at x = 100, and they sit 16 dots above the
  // bottom. The first button is the default and takes the focus; FALSE keeps that focus.
  BOOL OnInitDialog() override {
    CRect c;
    GetClientRect(&c);
    std::vector<std::pair<UINT, const char*>> buttons;
    if (type_ == MB_OKCANCEL)
      buttons = {{IDOK, "确定"}, {IDCANCEL, "取消"}};
    else if (type_ == MB_YESNO)
      buttons = {{IDYES, "是"}, {IDNO, "否"}};
    else
      buttons = {{IDOK, "确定"}};
    int gap = 24;
    int total = static_cast<int>(buttons.size()) * kButtonW + (static_cast<int>(buttons.size()) - 1) * gap;
    int x = (c.Width() - total) / 2, y = c.Height() - 16 - kButtonH;
    buttonObjects_.resize(buttons.size());
    for (size_t i = 0; i < buttons.size(); ++i) {
      buttonObjects_[i] = std::make_unique<CButton>();
      buttonObjects_[i]->Create(buttons[i].second, WS_CHILD | WS_VISIBLE | (i == 0 ? static_cast<DWORD>(BS_DEFPUSHBUTTON) : 0ul),
                                CRect(x, y, x + kButtonW, y + kButtonH), this, buttons[i].first);
      x += kButtonW + gap;
    }
    buttonObjects_[0]->SetFocus();
    return FALSE;
  }

  // Grey fill, a dark one-dot frame, then the caption strip inside the frame from row 1 down to
  // kCaption.
  BOOL OnEraseBkgnd(CDC* dc) override {
    CRect c;
    GetClientRect(&c);
    dc->FillSolidRect(c, RGB(212, 208, 200));
    CBrush edge(RGB(64, 64, 64));
    dc->FrameRect(&c, &edge);
    dc->FillSolidRect(CRect(1, 1, c.right - 1, kCaption), kCaptionColor);
    return TRUE;
  }

  // The caption is drawn in white over the strip painted by OnEraseBkgnd. The body stops 8 dots
  // above the buttons. It is centred only when it has no newline and fits on one line; otherwise
  // it wraps from the left.
  void OnPaint() override {
    CPaintDC dc(this);
    CRect c;
    GetClientRect(&c);
    dc.SelectObject(&boxFont_);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(255, 255, 255));
    CRect cap(8, 1, c.right - 8, kCaption);
    dc.DrawText(caption_, &cap, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    dc.SetTextColor(RGB(0, 0, 0));
    CRect body(20, kCaption + 24, c.right - 20, c.bottom - 16 - kButtonH - 8);
    dc.DrawText(text_, &body, DT_WORDBREAK | (text_.find('\n') == std::string::npos && body.Width() >= dc.GetTextExtent(text_).cx ? DT_CENTER : DT_LEFT));
  }

  // Every command ends the box with its own id, so a button's id becomes DoModal's result.
  BOOL OnCommand(UINT id) override {
    EndDialog(static_cast<int>(id));
    return TRUE;
  }
  void OnOK() override {
    CWnd* f = GetFocus();
    // The focused control's id, or the affirmative answer when nothing or the box itself has the
    // focus.
    EndDialog(f && f != this ? f->GetDlgCtrlID() : (type_ == MB_YESNO ? IDYES : IDOK));
  }
  // Esc answers the negative button (the only one of a plain box).
  void OnCancel() override { EndDialog(type_ == MB_YESNO ? IDNO : type_ == MB_OKCANCEL ? IDCANCEL : IDOK); }

 private:
  std::string text_, caption_;
  UINT type_;
  CFont boxFont_;
  // Filled by OnInitDialog; buttonObjects_[0] is the default button.
  std::vector<std::unique_ptr<CButton>> buttonObjects_;
};

// readlink does not add a terminator, so the returned length builds the string. With no '/', rfind
// gives npos and npos + 1 is 0, which keeps the whole path.
std::string ProgramName() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "KUV";
  std::string path(buf, static_cast<size_t>(n));
  return path.substr(path.rfind('/') + 1);
}

}  // namespace

void SetAppTitle(const std::string& title) {
  std::lock_guard<std::mutex> lock(g_titleMutex);
  g_title = title;
}

// The program name is stored on first use. A later SetAppTitle("") makes the next call fall back
// to the program name again.
std::string AppTitle() {
  std::lock_guard<std::mutex> lock(g_titleMutex);
  if (g_title.empty()) g_title = ProgramName();
  return g_title;
}

int MessageBox(CWnd* parent, const std::string& text, const std::string& caption, UINT type) {
  // An empty caption falls back to the application title. DoModal returns the id given to
  // EndDialog.
  CMessageBox box(parent, text, caption.empty() ? AppTitle() : caption, type);
  return box.DoModal();
}

// Always without a parent and always under the application title.
int AfxMessageBox(const std::string& text, UINT type) { return MessageBox(nullptr, text, AppTitle(), type); }
