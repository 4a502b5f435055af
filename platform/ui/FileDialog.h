#pragma once
// The file chooser: a path edit (keys and the input method) over a list of the folder's
// entries, its sub-folders first, then the files that match the filter's pattern; OK and
// Cancel. The path comes back as typed or chosen (program text; the file layer maps it
// to the disk's UTF-8 names); no extension is added unless a default one is given.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/Wnd.h"

namespace ui {
// The kit's own boxes (file chooser, print dialog): a grey face with a dark edge and a
// blue caption bar of kBoxCaption pixels holding the title in white. DrawBoxTitle
// leaves the context drawing black text on a transparent background in font.
constexpr int kBoxCaption = 28;
void DrawBoxFrame(CDC* dc, const CRect& client);
void DrawBoxTitle(CDC* dc, CFont* font, const CRect& client, const std::string& title);
}  // namespace ui

enum : DWORD {
  OFN_READONLY = 0x1,
  OFN_OVERWRITEPROMPT = 0x2,
  OFN_HIDEREADONLY = 0x4,
};

class CFileDialog : public CDialog {
 public:
  // filter: "text|pattern|...|" pairs; the first pair's pattern filters the files
  // ("*.xlsx;*.XLSX" holds several). Without a filter every file shows.
  explicit CFileDialog(BOOL openFileDialog, LPCTSTR defaultExt = nullptr, LPCTSTR fileName = nullptr,
                       DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR filter = nullptr,
                       CWnd* parent = nullptr);
  ~CFileDialog() override;

  // IDOK with a path, IDCANCEL.
  int DoModal() override;
  std::string GetPathName() const { return path_; }
  // The folder listed (ends in '/' or '\', empty for the working folder).
  const std::string& Folder() const { return folder_; }
  // The entries listed: folders end in '/'; ".." leads up.
  const std::vector<std::string>& Entries() const { return entries_; }
  // Screen rectangle of the listed entry i (empty when it is scrolled out of sight).
  CRect EntryRect(size_t i) const;

  BOOL OnInitDialog() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnPaint() override;
  void OnOK() override;
  BOOL OnCommand(UINT id) override;
  void OnLButtonDown(UINT flags, CPoint point) override;

  static constexpr int kWidth = 560, kHeight = 440;
  static constexpr int kRows = 13;

 private:
  void List(const std::string& folder);
  void Pick(size_t entry);
  CRect ListRect() const;

  bool open_;
  std::string defaultExt_;
  std::string path_;
  std::vector<std::string> patterns_;
  std::string folder_;
  std::vector<std::string> entries_;
  size_t first_ = 0;
  CFont font_;
  CEdit edit_;
  CStatic label_;
  CButton ok_, cancel_, up_, down_;
};
