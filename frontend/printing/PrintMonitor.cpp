// The print monitor screen: resources, painting, station choice and the exit behind a
// log-in. The reading of Pstatus.KUV is in RpsRefresh.cpp.
#include "frontend/printing/PrintMonitor.h"

#include <cstdio>

#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "frontend/core/Session.h"
#include "frontend/shell/Login.h"
#include "storage/FieldText.h"

namespace {

constexpr COLORREF kText = RGB(248, 248, 240);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kErrorText = RGB(255, 96, 96);
constexpr int kLoginMode = 3;

constexpr UINT kBackgroundId = 130;
constexpr UINT kEmptyPlace = 136;
constexpr UINT kStateNormal = 139, kStateProblem = 141;
constexpr UINT kClockField = 147;
constexpr UINT kChosenButton = 178;
constexpr UINT kFieldNormal = 179, kFieldProblem = 181;
constexpr UINT kBoxNormal = 189, kBoxProblem = 191;
constexpr UINT kJobPanel = 207;
constexpr UINT kSkinIds[] = {kEmptyPlace, kStateNormal, kStateProblem, kClockField, kChosenButton,
                             kFieldNormal, kFieldProblem, kBoxNormal, kBoxProblem, kJobPanel};
constexpr int kSkinCount = sizeof kSkinIds / sizeof kSkinIds[0];

int SlotOf(UINT id) {
  for (int i = 0; i < kSkinCount; ++i)
    if (kSkinIds[i] == id) return i;
  return -1;
}

// Station buttons: the column, and the rows of station i (1 to 4) from i x 120 - 45.
constexpr int kStationX = 615;
constexpr int kStationWidth = 175;
constexpr int kStationBlock = 120;
constexpr int kStationTop = 45;
constexpr int kStations = 4;
constexpr int kBox = 40;
constexpr int kBoxStep = 45;
// Mouse: the station bands start at y 75, 120 high; below 555 lies the exit button.
constexpr int kPanelLeft = 600;
constexpr int kBandTop = 75;
constexpr int kExitTop = 555;

// The job panel's lines: one header line each, as wide as the panel.
constexpr size_t kSliceLength = 36;

// A port's job: the last 12 characters of its file path (the file's name).
std::string JobName(const std::string& path) { return path.size() > 12 ? path.substr(path.size() - 12) : path; }

}  // namespace

CRps::CRps(CWnd* parent)
    : CBitmapDialog(IDD, parent, nullptr, 0, 0, nullptr), skins_(kSkinCount), capture_(capture_text) {
  RegisterDialogTemplate(IDD, kScreenWidth, kScreenHeight, false);
  for (auto& row : state_)
    for (int& cell : row) cell = -1;
  ports_.Attach(&images.printsvr);
}

CRps::~CRps() {
  status_.Close();
  ports_.Detach();
}

void CRps::LoadResources() {
  font32_.Create(32, 16);
  font24_.Create(24, 12);
  font16_.Create(16, 8);
  background_.LoadBitmap(kBackgroundId);
  for (int i = 0; i < kSkinCount; ++i) skins_.Load(i, kSkinIds[i]);
}

BOOL CRps::OnInitDialog() {
  CBitmapDialog::OnInitDialog();
  LoadResources();
  // This station's ports first, when it has any.
  chosen_ = station_no.Get();
  LookUpDisplayedStation();
  for (auto& row : state_)
    for (int& cell : row) cell = -1;
  capture_.Reset();
  SetTimer(kRefreshTimer, kRefreshPeriod);
  return TRUE;
}

// ---- station choice ----

void CRps::LookUpDisplayedStation() {
  ports_.GoTop();
  if (ports_.GetCount() == 0) {
    displayed_.clear();
    return;
  }
  if (ports_.Locate("ps_no", '=', chosen_) != 0) ports_.GoTop();
  displayed_ = ports_.GetString("ps_no");
}

void CRps::ChooseStation(const std::string& station) {
  chosen_ = station;
  const std::string before = displayed_;
  LookUpDisplayedStation();
  // Another station's ports leave no panels of the last one behind.
  if (displayed_ != before) {
    CClientDC dc(this);
    PaintAll(&dc);
  }
}

void CRps::OnLButtonDown(UINT, CPoint point) {
  if (ended_ || point.x <= kPanelLeft) return;
  if (point.y > kExitTop) {
    Exit();
    return;
  }
  std::string station = chosen_;
  for (int i = 1; i <= kStations; ++i) {
    const int top = kBandTop + (i - 1) * kStationBlock;
    if (point.y > top && point.y < top + kStationBlock) station = "000" + std::to_string(i);
  }
  ChooseStation(station);
}

void CRps::OnKeyDown(UINT nChar, UINT, UINT) {
  if (ended_) return;
  keys_since_tick_ = true;
  if (capture_.Key(nChar)) return;
  UINT key = nChar;
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) key = '0' + (key - VK_NUMPAD0);
  if (key >= '1' && key <= '9') ChooseStation(std::string("000") + static_cast<char>(key));
  else if (key == '0') Exit();
}

// Esc is the exit, behind the same log-in.
void CRps::OnCancel() {
  if (!ended_) Exit();
}

// Enter would leave without the log-in the exit asks for: it does nothing here.
void CRps::OnOK() {}

bool CRps::AskLogin() {
  CLogin dlg(this);
  dlg.prompt_mode = kLoginMode;
  dlg.message_text = "输入用名和密码.";
  dlg.DoModal();
  return oper.logged_in.load() != 0;
}

void CRps::Exit() {
  if (oper.logged_in.load() == 0 && !AskLogin()) return;
  ended_ = true;
  KillTimer(kRefreshTimer);
  EndDialog(IDCANCEL);
}

// ---- timer ----

void CRps::OnTimer(UINT_PTR id) {
  if (id != kRefreshTimer || ended_ || busy_) return;
  busy_ = true;
  Tick();
  busy_ = false;
}

void CRps::Tick() {
  // A card swipe means nothing here: a capture no key has followed for a whole tick
  // ends, so the station keys work again.
  if (capture_.starts() > 0 && !keys_since_tick_) capture_.End();
  keys_since_tick_ = false;
  status_error_ = RefreshStatus();
  CClientDC dc(this);
  PaintStatus(&dc);
}

// ---- painting ----

void CRps::OnPaint() {
  CPaintDC dc(this);
  PaintAll(&dc);
}

void CRps::PaintAll(CDC* dc) {
  ui::BlitBitmap(dc, 0, 0, kScreenWidth - 1, kScreenHeight - 1, &background_, 0, 0);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(kWhite);
  dc->SelectObject(&font32_);
  dc->TextOut(75, 5, grpstr.Get() + "        打印监控台");
  DrawField(dc, kFieldProblem, kStationX, kExitTop, kStationWidth, kBox);
  TextIn(dc, "退出", kStationX, kExitTop, kStationWidth, kBox, &font24_);
  PaintStatus(dc);
}

void CRps::DrawField(CDC* dc, UINT id, int x, int y, int width, int height) {
  const int slot = SlotOf(id);
  const CBitmap* bitmap = skins_.Get(slot);
  if (bitmap == nullptr) return;
  const int rows = bitmap->GetSize().cy;
  if (rows <= height) {
    skins_.Draw(dc, slot, x, y, width, height);
    return;
  }
  // A taller picture keeps its bottom edge: its top rows, then its last row.
  skins_.Draw(dc, slot, x, y, width, height - 1);
  skins_.Draw(dc, slot, x, y + height - 1, width, 1, 0, rows - 1);
}

void CRps::TextIn(CDC* dc, const std::string& text, int x, int y, int width, int height, CFont* font) {
  dc->SelectObject(font);
  CRect r(x, y, x + width, y + height);
  dc->DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CRps::PaintStatus(CDC* dc) {
  dc->SetBkMode(TRANSPARENT);
  for (ports_.GoTop(); !ports_.IsEof(); ports_.Skip(1))
    if (ports_.GetString("ps_no") == displayed_) PaintPort(dc);
  PaintClock(dc);
  PaintStations(dc);
}

// The port panel of the current image record.
void CRps::PaintPort(CDC* dc) {
  const std::string port = ports_.GetString("ps_port");
  const int index = PortIndex(port);
  const int x = index % 2 == 0 ? 5 : 310;
  const int y = index / 2 * 140 + 35;
  const bool problem = ports_.GetInt("run_time") > kProblemTicks;
  dc->SetTextColor(kText);

  DrawField(dc, problem ? kBoxProblem : kBoxNormal, x, y, kBox, kBox);
  TextIn(dc, port.size() >= 4 ? port.substr(3, 1) : "", x, y, kBox, kBox, &font32_);
  DrawField(dc, problem ? kStateProblem : kStateNormal, x + 42, y, 80, kBox);
  TextIn(dc, problem ? "有问题" : "正常", x + 42, y, 80, kBox, &font24_);
  DrawField(dc, problem ? kFieldProblem : kFieldNormal, x + 124, y, 180, kBox);
  dc->SelectObject(&font24_);
  CRect name(x + 124, y, x + 300, y + kBox);
  dc->DrawText(ports_.GetString("pr_namc"), &name, DT_CENTER);

  dc->SelectObject(&font16_);
  std::string numbers = ports_.GetString("ps_prt_no");
  const std::string backups = ports_.GetString("ps_prt_bk");
  if (!backups.empty()) numbers += "(" + backups + ")";
  dc->TextOut(x + 126, y + 20, numbers);
  const std::string job = ports_.GetString("work_file");
  if (job.empty()) {
    dc->TextOut(x + 210, y + 20, ports_.GetString("run_time"));
    dc->TextOut(x + 210, y, ports_.GetString("on_line"));
  } else {
    dc->TextOut(x + 190, y + 20, JobName(job));
  }

  DrawField(dc, kJobPanel, x, y + kBox, 300, 100);
  dc->TextOut(x + 5, y + 42, fieldtext::FitText(ports_.GetString("out_str1", false), kSliceLength));
  const std::string recent = ports_.GetString("out_str2", false);
  for (int i = 0; i < 5; ++i) {
    const size_t from = static_cast<size_t>(i) * kSliceLength;
    if (from < recent.size())
      dc->TextOut(x + 5, y + 60 + 16 * i, fieldtext::FitText(recent.substr(from), kSliceLength));
  }
}

void CRps::PaintClock(CDC* dc) {
  DrawField(dc, kClockField, kStationX, 35, kStationWidth, kBox);
  // While the status table cannot be read, the panels are not current: say why.
  if (status_error_ != 0) {
    dc->SetTextColor(kErrorText);
    TextIn(dc, CProc::GetFileErrorText(status_error_), kStationX, 35, kStationWidth, kBox, &font16_);
    return;
  }
  dc->SetTextColor(kText);
  TextIn(dc, proc.GetTimeString(), kStationX, 35, kStationWidth, kBox, &font32_);
}

void CRps::PaintStations(CDC* dc) {
  dc->SetTextColor(kText);
  for (int i = 1; i <= kStations; ++i) {
    const int y = i * kStationBlock - kStationTop;
    const int best = state_[i][0];
    // The station's place, under its button and boxes when it has spoolers.
    DrawField(dc, kEmptyPlace, kStationX, y, kStationWidth, kStationBlock);
    if (best == -1) continue;
    const std::string station = "000" + std::to_string(i);
    const UINT button = station == displayed_ ? kChosenButton : best > kProblemTicks ? kFieldProblem : kFieldNormal;
    DrawField(dc, button, kStationX, y, kStationWidth, kBox);
    char caption[32];
    std::snprintf(caption, sizeof caption, "打印服务器%d", i);
    TextIn(dc, caption, kStationX, y, kStationWidth, kBox, &font24_);
    for (int j = 1; j <= 8; ++j) {
      const int bx = kStationX + kBoxStep * ((j - 1) % 4);
      const int by = j <= 4 ? i * kStationBlock - 5 : i * kStationBlock + 35;
      const int cell = state_[i][j];
      if (cell == -1) continue;
      DrawField(dc, cell > kProblemTicks ? kBoxProblem : kBoxNormal, bx, by, kBox, kBox);
      TextIn(dc, std::to_string(j), bx, by, kBox, kBox, &font32_);
    }
  }
}
