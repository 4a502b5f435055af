#pragma once
// CRps: the print monitor (main menu command 8). Once a second it reads the spoolers'
// status table Pstatus.KUV into the status columns of the printsvr.KUV image, releases
// a job a live spooler has held too long, and shows the chosen station's ports with
// their jobs, the clock and up to four station buttons with a box per port. Leaving
// needs a logged-in operator.
#include <string>

#include "common/core/Proc.h"
#include "common/screen/BitmapDialog.h"
#include "common/screen/CardCapture.h"
#include "common/screen/SoftKeys.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Font.h"
#include "storage/Dbf.h"
#include "storage/MemDbf.h"

class CRps : public CBitmapDialog {
 public:
  static constexpr UINT IDD = 197;
  static constexpr UINT_PTR kRefreshTimer = 1;
  static constexpr int kRefreshPeriod = 1000;
  // Rows: stations 0 to 10 (0 for every number outside 1 to 10); columns: 0 the
  // station's best port, 1 to 8 the ports COM1 to COM8. -1: no spooler seen there.
  static constexpr int kStationRows = 11;
  static constexpr int kPortColumns = 9;
  // A spooler whose heartbeat has not moved for more ticks than this has a problem.
  static constexpr int kProblemTicks = 4;
  // A job held over more heartbeats than this is released for another spooler.
  static constexpr int kHeldBeats = 60;

  explicit CRps(CWnd* parent = nullptr);
  ~CRps() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnPaint() override;
  void OnTimer(UINT_PTR id) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT, CPoint) override {}
  void OnLButtonDblClk(UINT, CPoint) override {}
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  void OnKeyUp(UINT, UINT, UINT) override {}

  // One tick's reading of Pstatus.KUV into the image and the state table: 0, or the
  // cause of a failed open (the values then stay as they were).
  int RefreshStatus();
  // The port index 0 to 7 of a port name; a name that is not COM1 to COM8 counts as COM1.
  static int PortIndex(const std::string& port);

  // ---- what tests read ----
  int state(int row, int column) const { return state_[row][column]; }
  const std::string& chosen_station() const { return chosen_; }
  const std::string& displayed_station() const { return displayed_; }
  int status_error() const { return status_error_; }

 protected:
  // The log-in prompt; whether an operator is logged in afterwards.
  virtual bool AskLogin();

 private:
  void LoadResources();
  void ChooseStation(const std::string& station);
  void LookUpDisplayedStation();
  void Exit();
  void Tick();
  // The whole screen, and the parts the refresh paints.
  void PaintAll(CDC* dc);
  void PaintStatus(CDC* dc);
  void PaintPort(CDC* dc);
  void PaintClock(CDC* dc);
  void PaintStations(CDC* dc);
  // A button or field picture drawn height rows high, whatever its bitmap's height.
  void DrawField(CDC* dc, UINT id, int x, int y, int width, int height);
  void TextIn(CDC* dc, const std::string& text, int x, int y, int width, int height, CFont* font);

  CProc proc;
  CMemDbf ports_;  // the printsvr.KUV image
  CDbf status_;    // Pstatus.KUV, open during a refresh
  CFont font32_, font24_, font16_;
  CBitmap background_;
  SkinSet skins_;
  int state_[kStationRows][kPortColumns];
  std::string chosen_;
  std::string displayed_;
  int status_error_ = 0;
  bool busy_ = false;
  bool ended_ = false;
  bool keys_since_tick_ = false;
  CardCapture capture_;  // in the program-wide capture text
};
