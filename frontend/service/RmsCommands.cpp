// What the room map does with a press on a tile or an area, a key, typed room and bill
// numbers and a card swipe: open or view a table, page, filter floors, log in and out,
// leave for another screen, and the commands the main menu also offers.
#include <cstdio>

#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "common/core/Money.h"
#include "frontend/core/Images.h"
#include "frontend/core/Session.h"
#include "common/core/StationIdentity.h"
#include "common/core/RoomFiles.h"
#include "frontend/service/Rms.h"
#include "frontend/service/Rooms.h"
#include "frontend/shell/Login.h"
#include "frontend/shell/MenuCommands.h"
#include "frontend/shell/Threads.h"
#include "platform/file/File.h"
#include "storage/FieldText.h"

namespace {

constexpr int kLoginMode = 3;
constexpr int kGuestsMode = 4;
constexpr int kConfirmMode = 24;
constexpr int kTypedLimit = 15;
// Card completions are held off while a prompt runs over the map.
constexpr int kBurstHeld = -999999999;
constexpr int kBurstAfterPrompt = -1000;

enum Key : UINT {
  kEnter = 13, kEsc = 27, kHelp = 28, kPageUp = 33, kPageDown = 34, kStar = '*', kSlash = '/', kDelete = 127,
};

bool Holds(const std::atomic<int>& right) { return right.load() != 0; }
bool LoggedIn() { return oper.logged_in.load() != 0; }

}  // namespace

// ---- leaving ----

void CRms::EndMap() {
  if (ended_) return;
  ended_ = true;
  KillTimer(kSecondTimer);
  KillTimer(kBurstTimer);
  EndDialog(IDOK);
}

void CRms::LeaveFor(int level) {
  menu_level = level;
  menu_step = 1;
  EndMap();
}

// ---- log-in ----

bool CRms::AskLogin() {
  CLogin dlg(this);
  dlg.prompt_mode = kLoginMode;
  dlg.message_text = "输入用名和密码.";
  dlg.DoModal();
  return LoggedIn();
}

int CRms::AskGuests() {
  CLogin dlg(this);
  dlg.prompt_mode = kGuestsMode;
  dlg.message_text = "输入客人数.";
  dlg.DoModal();
  return dlg.guest_count;
}

bool CRms::LoginPrompt() {
  burst_ticks_ = kBurstHeld;
  const bool ok = AskLogin();
  burst_ticks_ = kBurstAfterPrompt;
  if (ok) AfterLogin(false);
  return ok;
}

void CRms::AfterLogin(bool withCashMode) {
  LoginUpdate();
  area_page_ = area_page_ % 2 == 1 ? 1 : 2;
  if (withCashMode && oper.cash_mode.load() != 0) area_page_ += 2;
  DrawSidePanel();
}

// ---- mouse ----

void CRms::OnLButtonDown(UINT flags, CPoint point) {
  idle_seconds_ = 0;
  if (grid_.PtInRect(point)) {
    selected_ = 0;
    const int dx = point.x - left_, dy = point.y - top_;
    const int column = dx / (width_ + gapx_), row = dy / (hight_ + gapy_);
    if (dx % (width_ + gapx_) <= width_ && dy % (hight_ + gapy_) <= hight_ && column < tabx_ && row < taby_) {
      const int i = row * tabx_ + column;
      selected_ = i + 1;
      if (tiles_[i].picture != 0) {
        CClientDC dc(this);
        DrawTile(&dc, i, true);
      }
    }
  } else if (side_.PtInRect(point)) {
    for (int i = 0; i < area_count_; ++i) {
      const SoftKey& a = areas_[i];
      if (!OnAreaPage(a) || !AreaShown(a) || !a.Contains(point)) continue;
      CClientDC dc(this);
      DrawArea(&dc, a, true);
      selected_ = -(i + 1);
      break;
    }
  }
  if (feature.faster.load() != 0) OnLButtonUp(flags, point);
}

void CRms::OnLButtonUp(UINT, CPoint point) {
  const int pressed = selected_;
  selected_ = 0;
  if (pressed > 0) {
    ReleaseTile(pressed - 1);
  } else if (pressed < 0) {
    idle_seconds_ = 0;
    ReleaseArea(-pressed - 1, point);
    idle_seconds_ = 0;
  }
}

void CRms::ReleaseTile(int i) {
  // The timer may rebuild the tiles while a prompt runs: act on the tile as pressed.
  const Tile t = tiles_[i];
  if (t.paging != 0) {
    TurnPage(t.paging);
    return;
  }
  if (t.picture != 0 && t.picture != kEmptyTile) {
    cur_room_no = t.number;
    cur_room_name = t.name;
    if (ClaimRoom(t.number)) OpenOrViewRoom();
    if (menu_level.load() != opening_level_) {
      EndMap();
      return;
    }
  }
  if (!ended_ && t.picture != 0) {
    CClientDC dc(this);
    DrawTile(&dc, i, false);
  }
}

void CRms::ReleaseArea(int i, CPoint point) {
  const SoftKey a = areas_[i];
  {
    CClientDC dc(this);
    DrawArea(&dc, a, false);
  }
  if (!a.Contains(point)) return;
  if (a.level != menu_level.load()) {
    if (!LoggedIn()) {
      // The operator logs in first; the switch waits for the next press.
      LoginPrompt();
      return;
    }
    menu_level = a.level;
    menu_step = a.action;
    EndMap();
    return;
  }
  RunAreaCommand(a);
}

void CRms::TurnPage(int direction) {
  int found = -1;
  for (int i = 0; i < page_size_; ++i)
    if (tiles_[i].paging == direction) found = i;
  if (found < 0) return;
  page_ += direction;
  RefreshRooms();
  DrawRooms();
}

// ---- area commands ----

void CRms::RunAreaCommand(const SoftKey& a) {
  switch (a.action) {
    case 5:
      AfxMessageBox("查看帐单!");
      break;
    case 6:
      proc.SelectPeriod();
      DrawSidePanel();
      break;
    case 7:
      HandleKey(static_cast<UINT>(a.key), FALSE);
      break;
    case 8:
      if (!LoggedIn()) break;
      for (int page = 1; page <= kAreaPages; ++page) {
        const int u = named_[page][kUser];
        if (u < 0) continue;
        areas_[u].show = 0;
        areas_[u].caption.clear();
        areas_[u].memo.clear();
      }
      oper.cash_mode = 0;
      area_page_ = area_page_ % 2 == 1 ? 1 : 2;
      proc.Logout();
      DrawSidePanel();
      break;
    case 9:
      // The timer runs on this thread too, so it is never half way through here; the
      // flag keeps its message line off the panel until the redraw below.
      busy_ = true;
      FindNamedAreas();
      area_page_ = (area_page_ % 2 == 1 ? 2 : 1) + (oper.cash_mode.load() != 0 ? 2 : 0);
      DrawSidePanel();
      break;
    case 11:
      if (Holds(oper.ganger)) proc.PrintShiftReport();
      break;
    case 12:
      if (Holds(oper.finish)) menucommand::CloseDay(proc);
      break;
    case 13:
      if (Holds(oper.removebill)) menucommand::VoidSettledBill(proc);
      break;
    case 14:
      if (Holds(oper.pause_food)) proc.PauseFood();
      break;
    case 15:
      proc.SelectArea();
      RefreshRooms();
      DrawRooms();
      break;
    case 16:
      if (Holds(oper.nocash)) menucommand::ClearPayment(proc);
      break;
    case 17:
      if (Holds(oper.prn_bill)) proc.ReprintBill("");
      break;
    case 18:
      menucommand::FloorList(proc);
      break;
    case 21: {
      std::string floors = a.memo;
      if (floors.size() <= 1) floors += " ";
      area_list = fieldtext::Trim(area_list.Get()) == fieldtext::Trim(floors) ? std::string() : floors;
      RefreshRooms();
      DrawRooms();
      break;
    }
    case 31:
      AfxMessageBox("显示红色的台");
      break;
    default:
      break;
  }
}

// ---- keys ----

void CRms::OnKeyDown(UINT nChar, UINT, UINT) {
  burst_ticks_ = 0;
  if (capture_.Key(nChar)) return;
  HandleKey(nChar, TRUE);
}

void CRms::OnCancel() { HandleKey(kEsc, FALSE); }

BOOL CRms::OnHelpInfo(HELPINFO*) {
  HandleKey(kHelp, FALSE);
  return TRUE;
}

void CRms::HandleKey(UINT key, BOOL fromKeyboard) {
  if (ended_) return;
  if (fromKeyboard) {
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) key = '0' + (key - VK_NUMPAD0);
    else if (key == VK_OEM_2 || key == VK_DIVIDE || key == VK_F2) key = kSlash;
    else if (key == VK_MULTIPLY) key = kStar;
  }
  if ((key == kHelp || key == kSlash || key == kStar) && !LoggedIn() && !LoginPrompt()) return;

  switch (key) {
    case kEnter:
      ActOnTypedText();
      typed_.clear();
      break;
    case kEsc:
      cid_count = 0;
      typed_.clear();
      break;
    case kHelp:
    case kSlash:
      LeaveFor(4);
      return;
    case kPageUp:
      TurnPage(-1);
      return;
    case kPageDown:
      TurnPage(1);
      return;
    case kStar:
      LeaveFor(0);
      return;
    case kDelete:
      typed_.clear();
      break;
    default:
      if (key > 32 && key < 256) typed_ += static_cast<char>(key);
      break;
  }
  if (ended_) return;

  if (!LoggedIn() && typed_.size() == 10) {
    if (proc.OperatorLogin(typed_.substr(0, 5), typed_.substr(5, 5), false) == 0 && LoggedIn()) {
      AfterLogin(true);
      typed_.clear();
    }
  }
  if (typed_.size() > kTypedLimit) typed_.erase(0, 1);
  SecondTick();
}

void CRms::ActOnTypedText() {
  const std::string typed = typed_;
  if (typed.empty()) return;
  if (typed.size() < 5) {
    ClaimAndOpen((typed + "    ").substr(0, 4));
  } else if (typed.size() == 5) {
    proc.OpenSettledBill(typed);
    if (menu_level.load() != 1) EndMap();
  } else if (Holds(oper.cash) && Holds(oper.cashed)) {
    proc.PrintChangeReceipt(typed);
  }
}

void CRms::ClaimAndOpen(const std::string& room) {
  cur_room_no = room;
  if (ClaimRoom(room)) OpenOrViewRoom();
}

bool CRms::ClaimRoom(const std::string& room) {
  LastErrorCode() = 0;
  const int claimed = proc.LockRoom(room);
  if (claimed == 0) return true;
  // An unfinished split or transfer has been told already.
  if (claimed == 5) return false;
  // A room another station holds shows its holder; a claim that failed on a file (a
  // folder, readroom.KUV, the lock file, the holder mark) shows the file with its
  // error instead.
  const std::string& file = rooms::LockFailureFile();
  if ((claimed == 2 && file.empty()) || LastErrorCode() == 0)
    proc.ShowRoomHolder(room);
  else
    ShowFileError(file);
  return false;
}

void CRms::ShowFileError(const std::string& file) {
  LastErrorCode() = FailureCause();
  error_file_ = file;
  DrawMessageLine();
}

// ---- card swipe ----

void CRms::OnOK() {
  if (ended_) return;
  if (capture_.starts() == 1) EndSingleCapture();
  if (capture_.starts() < 2) {
    HandleKey(kEnter, FALSE);
    return;
  }
  const std::string digits = CardCapture::CardNumber(capture_.End());
  if (digits.empty()) return;
  if (proc.OperatorLogin(digits, "", true) == 0 && LoggedIn()) {
    typed_.clear();
    AfterLogin(true);
  }
}

// ---- opening and viewing a room ----

int CRms::OpenTableDialog(const std::string& room) {
  if (!LoggedIn()) {
    LoginPrompt();
    if (!LoggedIn()) return 0;
  }
  if (!Holds(oper.room_open)) return 0;
  const int guests = AskGuests();
  if (guests < 1) return 0;
  if (!readroom_.IsOpen()) {
    LastErrorCode() = OpenReadroom();
    if (LastErrorCode() != 0) {
      error_file_ = "readroom.KUV";
      return 0;
    }
  }
  // The table stays open between openings: a room another station or the office added
  // since is found only with the count as the file holds it now.
  readroom_.ReadCount();
  if (!rooms::FindRoom(readroom_, room)) {
    readroom_.Close();
    return 0;
  }
  // Each write that does not happen ends the opening: the room is let go and the message
  // line shows the file-error text, so no table is shown open that is not.
  auto failed = [this](const std::string& file) {
    const int error = LastErrorCode();
    readroom_.Close();
    proc.UnlockRoom();
    LastErrorCode() = error;
    if (error != 0) LastErrorCode() = FailureCause();
    error_file_ = file;
    DrawMessageLine();
    return 0;
  };
  if (proc.SetWorkroomStatus(1) != 0) return failed("workroom.KUV");
  if (!readroom_.SetString("work_no", station_no.Get()) || !readroom_.SetString("user_name", disp_name.Get()))
    return failed("readroom.KUV");
  if (proc.OpenTable(room) != 0) return failed("");
  if (proc.SetGuestsAndWaiter(room, guests) != 0) return failed("bill" + fieldtext::Trim(room) + ".KUV");
  if (!readroom_.SetInt("poll", guests) || !readroom_.SetInt("status", 3)) return failed("readroom.KUV");
  readroom_.Close();
  return 1;
}

void CRms::OpenOrViewRoom() {
  const std::string room = cur_room_no.Get();
  const int status = proc.LoadRoomInfo(room);
  if (status == 0 || status == 1) {
    if (OpenTableDialog(room) == 1 && proc.LoadRoomFiles(room) == 0) {
      LeaveFor(LoggedIn() && Holds(oper.food_down) ? 3 : 2);
      return;
    }
  } else if (status == 3 || status == 4) {
    if (proc.OpenRoomTables(room) == 0 && proc.LoadRoomFiles(room) == 0) {
      oper.cash_mode = 0;
      LeaveFor(2);
      return;
    }
  } else if (status > 4) {
    // The row as the file holds it now: the claim may just have finished a settlement
    // this map never saw, and the bill to take up is the number it wrote.
    CProc::LoadFileImage(&images.readroom, run_path + "\\readroom.KUV", 0);
    rooms_.Attach(&images.readroom);
    CMemDbf record;
    record.Attach(&images.readroom);
    const bool found = rooms::FindRoom(record, room);
    auto field = [&](const char* name) { return found ? record.GetString(name) : std::string(); };
    if (LoggedIn() && (Holds(oper.cash) || Holds(oper.view_bill) || Holds(oper.removebill) || Holds(oper.prn_bill))) {
      proc.UnlockRoom();
      proc.OpenSettledBill(field("bill_no"));
      if (menu_level.load() != 1) {
        oper.cash_mode = Holds(oper.cash) ? 1 : 0;
        EndMap();
        return;
      }
    } else {
      proc.UnlockRoom();
      const std::string amount = money::Text(found ? record.GetMoney("bill_amt") : 0);
      proc.ShowMessage("房间编号:" + room + "\n房间名称:" + cur_room_disp.Get() + "\n结帐单号:" + field("bill_no") +
                       "!\n\n" + "结帐员工:" + field("bill_name") + "\n" + "结帐时间:" + field("bill_time") + "\n" +
                       "帐单金额:" + amount + "\n");
    }
  }
  proc.UnlockRoom();
  if (LoggedIn() && Holds(oper.room_close) && status > 4 && feature.demo.load() == 0) {
    const std::string kv = "|ISOK|是|ISNO|否|MSGI|信息提示|MES1|" + room + "已超时!|MES2|是否现在关台? |";
    if (proc.ShowInfo(kConfirmMode, kv, "") == 1 && proc.SetRoomStatus(room, 1) < 0) ShowFileError("readroom.KUV");
  }
}
