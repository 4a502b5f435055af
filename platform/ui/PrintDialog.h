#pragma once
// The print dialog: where a document goes. Its choices are "PDF" (a file named through
// the file chooser) and each queue of the print system that lpstat lists, where the
// print system's client is installed. OK on a choice gives a printer device context;
// Cancel gives none.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/PrintDC.h"
#include "platform/ui/Wnd.h"

enum : DWORD {
  PD_ALLPAGES = 0x0,
  PD_NOSELECTION = 0x4,
  PD_NOPAGENUMS = 0x8,
  PD_RETURNDC = 0x100,
  PD_HIDEPRINTTOFILE = 0x100000,
  PD_USEDEVMODECOPIES = 0x40000,
};

struct PRINTDLG {
  DWORD Flags = 0;
  int nFromPage = 1, nToPage = 1, nMinPage = 1, nMaxPage = 1, nCopies = 1;
  CWnd* hwndOwner = nullptr;
};

// The print system's queues, as lpstat lists them (program text); none when its client
// is missing or no queue is set up.
std::vector<std::string> PrinterQueues();

class CPrintDialog : public CDialog {
 public:
  explicit CPrintDialog(BOOL printSetupOnly, DWORD flags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS |
                                                          PD_HIDEPRINTTOFILE | PD_NOSELECTION,
                        CWnd* parent = nullptr);
  ~CPrintDialog() override;

  PRINTDLG m_pd;

  // IDOK with a device context, IDCANCEL without.
  int DoModal() override;
  // The device context of the choice (owned by the dialog), null after Cancel.
  CPrintDC* GetPrinterDC() const { return dc_.get(); }
  // The choices shown: "PDF" first, then the queues.
  const std::vector<std::string>& Choices() const { return choices_; }
  // Screen rectangle of choice i's button.
  CRect ChoiceRect(size_t i) const;

  BOOL OnInitDialog() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnPaint() override;
  BOOL OnCommand(UINT id) override;
  // Enter takes the choice that has the focus ("PDF" when the dialog opens).
  void OnOK() override;

  static constexpr int kWidth = 360;
  static constexpr int kMaxChoices = 10;

 private:
  void Choose(size_t i);
  int Height() const;

  std::vector<std::string> choices_;
  std::vector<std::unique_ptr<CButton>> buttons_;
  CButton cancel_;
  CFont font_;
  std::unique_ptr<CPrintDC> dc_;
};
