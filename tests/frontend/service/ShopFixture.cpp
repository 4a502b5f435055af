/*
 * Builds one station's view of a shop for the tests. The demo installation is built in a temporary
 * folder, drive Y: is mapped onto it, the day is emptied, the folder globals are pointed into it,
 * and the room, floor, readroom and station table images are loaded. The destructor undoes that
 * shared state. OtherStation answers text requests through a StationServer whose handler keeps one
 * CProc and one CFile in statics, so a claim or a held lock lasts from one request to the next
 * until "unlock" or "release". The free helpers read readroom.KUV and table columns through CDbf.
 */
#include "tests/frontend/service/ShopFixture.h"

#include <filesystem>
#include <stdexcept>

#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "frontend/core/Session.h"
#include "frontend/service/Rooms.h"
#include "frontend/shell/Threads.h"
#include "platform/file/File.h"
#include "platform/file/FileSystem.h"
#include "platform/system/StationConfig.h"
#include "platform/ui/Headless.h"
#include "storage/Dbf.h"
#include "tools/demo/DemoInstallation.h"

// The handler is called once per request; its static CProc and CFile outlive each call, which is
// what lets a hold or a claim persist between requests.
OtherStation::OtherStation()
    : server_([](const std::string& request) {
        static CProc station;
        static CFile held;
        if (request.rfind("hold ", 0) == 0) {
          // Answers "1" when the file does not open, "2" when byte 0 is already locked, and "0"
          // when locked; Hold counts only "0" as held.
          if (!held.Open(request.substr(5), CFile::modeReadWrite | CFile::shareDenyNone)) return std::string("1");
          return std::string(held.TryLock(0, 1) == 0 ? "0" : "2");
        }
        if (request == "release") {
          held.Close();
          return std::string("0");
        }
        if (request.rfind("lock ", 0) == 0) {
          // The hold flags and the lock handle are zeroed and the station number set to 0002
          // before each claim, so the claim is made as station 0002 with no hold recorded.
          hold_held = 0;
          hold_request = 0;
          room_lock_handle = 0;
          station_no = "0002";
          return std::to_string(station.LockRoom(request.substr(5)));
        }
        // Any other request, "unlock" included, ends the claim.
        station.UnlockRoom();
        return std::string("0");
      }) {}

int OtherStation::Lock(const std::string& room) {
  const std::string answer = server_.Ask("lock " + room);
  // An answer of "<no answer>" becomes -1; anything else is parsed as LockRoom's result, so the
  // answer "2" gives 2.
  return answer == "<no answer>" ? -1 : std::atoi(answer.c_str());
}

void OtherStation::Unlock() { server_.Ask("unlock"); }

bool OtherStation::Hold(const std::string& windowsPath) { return server_.Ask("hold " + windowsPath) == "0"; }

void OtherStation::Release() { server_.Ask("release"); }

ShopInstallation::ShopInstallation() {
  std::string error;
  if (!demo::BuildDemoInstallation(SourceDir() + "/data", dir_.path(), &error))
    throw std::runtime_error("demo installation: " + error);
  StationConfig::LoadText("drive.Y = " + dir_.path() + "\n");
  ResetRoomState();
  EmptyBusinessDay(dir_.path());
  run_path = "Y:\\zovur\\run";
  food_path = "Y:\\zovur\\food";
  day_path = "Y:\\zovur\\day";
  work_path = "Y:\\zovur\\work";
  tmp_path = "Y:\\zovur\\tmp";
  bat_path = "Y:\\zovur\\flags";
  system_dir = "Y:\\zovur\\shop";
  station_no = "0001";
  // The chained comparison picks each name's image, so "roomstyl" loads work_path\roomstyl.KUV
  // into images.roomstyl.
  for (const char* f : {"roomstyl", "roomserv", "floor", "room"}) {
    TableImage* image = f == std::string("roomstyl") ? &images.roomstyl
                        : f == std::string("roomserv") ? &images.roomserv
                        : f == std::string("floor")    ? &images.floor
                                                       : &images.room;
    CProc::LoadFileImage(image, work_path + "\\" + f + ".KUV", 1);
  }
  CProc::LoadFileImage(&images.readroom, run_path + "\\readroom.KUV", 1);
  CProc::LoadFileImage(&images.station, system_dir + "\\station.KUV", 1);
  ui::headless::Use();
}

// The demo installation carries a settled day; tests start from a day with no bill:
// empty day logs, the bill counter at 00000 and every room of the demo day free.
void EmptyBusinessDay(const std::string& root) {
  namespace fs = std::filesystem;
  // Each day log is overwritten with its _tmp file, for bill, food, feel and pay alike.
  for (const char* log : {"bill", "food", "feel", "pay"}) {
    const fs::path from = fs::path(root) / "zovur/day" / (std::string(log) + "_tmp.KUV");
    const fs::path to = fs::path(root) / "zovur/day" / (std::string(log) + "_log.KUV");
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  }
  CDbf accounts;
  // When accounts.KUV does not open, the counter is left as it is and no error is reported.
  if (accounts.Open("Y:\\zovur\\run\\accounts.KUV") == 0) {
    accounts.GoTop();
    accounts.SetString("bill_no", "00000");
  }
  CDbf rooms;
  if (rooms.Open("Y:\\zovur\\run\\readroom.KUV") == 0)
    for (rooms.GoTop(); rooms.RecordCount() > 0 && !rooms.IsEof(); rooms.Skip(1))
      if (rooms.GetInt("status") == 5) {
        rooms.SetInt("status", 1);
        rooms.SetInt("poll", 0);
        rooms.SetString("bill_no", "");
        rooms.SetString("bill_amt", "");
        rooms.SetMoney("bill_sum", 0);
      }
}

ShopInstallation::~ShopInstallation() {
  // The unlock runs before ResetRoomState zeroes the hold and lock globals.
  CProc proc;
  proc.UnlockRoom();
  ResetRoomState();
  // Images are cleared so the next installation loads its own tables.
  for (TableImage* image : AllTableImages()) image->Clear();
  StationConfig::Reset();
}

std::string ShopInstallation::Local(const std::string& windowsPath) const { return MapPath(windowsPath); }

bool ShopInstallation::Exists(const std::string& windowsPath) const {
  return std::filesystem::exists(MapPath(windowsPath));
}

TableLockRunner::TableLockRunner() : thread_(StartTableLockThread()) {
  if (!thread_.joinable()) throw std::runtime_error("no table-lock thread");
}

TableLockRunner::~TableLockRunner() {
  // The stop flag is cleared again after the join, so a thread started by a later runner is not
  // told to stop at once.
  BackgroundThreadsStop() = true;
  thread_.join();
  BackgroundThreadsStop() = false;
}

void ResetRoomState() {
  hold_request = 0;
  hold_held = 0;
  room_lock_handle = 0;
  hold_path = "";
  for (auto& c : change_count) c = 0;
  refresh_tick = 0;
  refresh_period = 3;
  renewal_period = 3;
  BackgroundThreadsStop() = false;
  oper.logged_in = 0;
  oper.room_open = 0;
  oper.removebill = 0;
  lang_flag = 0;
  cur_guests = 0;
  for (SharedText* t : {&cur_room_no, &cur_room_name, &cur_room_namc, &cur_room_disp, &cur_style_no,
                        &cur_style_disp, &cur_floor_no, &cur_floor_disp, &cur_style_name, &cur_style_namc,
                        &cur_floor_name, &cur_floor_namc, &user_no, &disp_name})
    t->Set("");
  feature.trunprt = 0;
  LastErrorCode() = 0;
}

void LogInOperator(const std::string& userNo, const std::string& name) {
  oper.logged_in = 1;
  oper.room_open = 1;
  user_no = userNo;
  disp_name = name;
}

std::string ReadroomField(const std::string& room, const std::string& field) {
  CDbf t;
  // The sentinels "<not opened>" and "<no room>" let a caller compare a missing room as a value;
  // the first record whose room_no matches wins.
  if (t.Open(run_path + "\\readroom.KUV") != 0) return "<not opened>";
  for (t.GoTop(); t.RecordCount() > 0 && !t.IsEof(); t.Skip(1))
    if (t.GetString("room_no") == room) return t.GetString(field);
  return "<no room>";
}

std::vector<std::string> Column(const std::string& windowsPath, const std::string& field, bool trim) {
  std::vector<std::string> values;
  CDbf t;
  // A file that does not open gives the same empty result as a table with no records.
  if (t.Open(windowsPath) != 0) return values;
  for (t.GoTop(); t.RecordCount() > 0 && !t.IsEof(); t.Skip(1)) values.push_back(t.GetString(field, trim));
  return values;
}
