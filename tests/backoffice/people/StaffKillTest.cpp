// Every editor of the two screens runs in a child killed at each of its writes. Each
// record of worker.KUV and manager.KUV then holds its old bytes or its new ones, and no
// blank record is left. Meanwhile a forked station logs in by card and by number in a
// loop, the front end against worker.KUV and the back office against manager.KUV, and
// never logs in through a torn record.
#include <gtest/gtest.h>

#include "backoffice/people/Manager.h"
#include "backoffice/people/Worker.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "frontend/core/Session.h"
#include "tests/backoffice/people/StaffFixture.h"
#include "tests/support/DbfImage.h"
#include "tests/support/Process.h"

namespace {

using namespace stafftest;

struct Edit {
  const char* name;
  bool staff;
  bool detail;  // on the detail page (the row CASH or GIFT clicked)
  Script keys;
};


// The station's loop: logins by card and by number until told to stop; 0 when every
// one logged in the person whole, else the number of bad logins (at most 100).
int StationLogins(ProcessSignal& ready, ProcessSignal& stop) {
  work_path = "Y:\\zovur\\work";
  shop_grp = "";
  int bad = 0;
  ready.Send();
  bex::CProc office;
  do {
    // The front end reads worker.KUV afresh, as after a publication.
    worker_changes = 1;
    ::CProc station;
    if (station.WorkerLogin("9000000004", "", true) != 0 || user_namc.Get() != "孙服务") ++bad;
    if (station.WorkerLogin("0000100001", "88888", false) != 0 || user_namc.Get() != "张经理") ++bad;
    // The back office reads manager.KUV as at its start.
    if (::CProc::LoadFileImage(&state().images.manager, kManagerPath, 0) == 0) {
      if (office.StaffLogin("9100000001", "", true) != 0 || state().oper.disp_name != "系统管理员") ++bad;
      if (office.StaffLogin("00001", "47193", false) != 0) ++bad;
    }
  } while (!stop.Wait(0) && bad < 100);
  return bad;
}

class StaffKill : public StaffScreens {
 protected:
  std::function<int()> Body(const Edit& e) {
    return [e] {
      hl::Use();
      OnLineOne(e.staff, e.detail, e.keys);
      return 0;
    };
  }
};

TEST_F(StaffKill, EveryEditorAtEachWrite) {
  const Edit edits[] = {
      {"add a worker", true, false, [] { hl::Key(VK_INSERT); Keys("0000100091"); Enter(); }},
      {"renumber a worker", true, false, [] { hl::Key('A'); Keys("0000100092"); Enter(); Enter(); }},
      {"work level", true, false, [] { hl::Key('B'); }},
      {"both names", true, false, [] { hl::Key('C'); ReplaceText("Liu"); }},
      {"name 2", true, false, [] { hl::Key('D'); ReplaceText("Liu"); }},
      {"card", true, false, [] { hl::Key('E'); ReplaceText("9000000077"); }},
      {"undo level", true, false, [] { hl::Key('F'); Keys("8"); }},
      {"gift level", true, false, [] { hl::Key('G'); Keys("8"); }},
      {"agio level", true, false, [] { hl::Key('H'); Keys("8"); }},
      {"password", true, false, [] { hl::Key('I'); Keys("54321"); Enter(); }},
      {"amount", true, false, [] { hl::Key('L'); Keys("12.5"); Enter(); }},
      {"card loss", true, false, [] { hl::Key(VK_DELETE); Enter(); }},
      {"right", true, true, [] { hl::Key('K'); Enter(); }},
      {"job", true, true, [] { hl::Key('P'); ReplaceText("Boss"); }},
      {"add a kind", true, false, [] { hl::Key(VK_UP); hl::Key(VK_INSERT); Keys("05"); Enter(); }},
      {"remove a kind", true, false,
       [] {
         hl::Key(VK_UP);
         hl::Click(LineCentre(133, 0).x, LineCentre(133, 0).y);
         hl::Key(VK_DELETE);
       }},
      {"add a user", false, false, [] { hl::Key(VK_INSERT); Keys("0000100091"); Enter(); }},
      {"renumber a user", false, false, [] { hl::Key('A'); Keys("0000100092"); Enter(); Enter(); }},
      {"user's names", false, false, [] { hl::Key('B'); ReplaceText("Menu"); }},
      {"user's name 2", false, false, [] { hl::Key('D'); ReplaceText("Menu"); }},
      {"user's card", false, false, [] { hl::Key('E'); ReplaceText("9100000077"); }},
      {"user's card loss", false, false, [] { hl::Key(VK_DELETE); Enter(); }},
      {"user's right", false, true, [] { hl::Key('K'); Enter(); }},
  };
  const std::string workers = FileBytes(inst_, kWorkerPath), users = FileBytes(inst_, kManagerPath);
  const auto restore = [&] {
    RestoreFile(inst_, kWorkerPath, workers);
    RestoreFile(inst_, kManagerPath, users);
  };
  ProcessSignal ready, stop;
  ChildProcess station([&] { return StationLogins(ready, stop); });
  ASSERT_TRUE(ready.Wait());
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.name);
    const char* path = e.staff ? kWorkerPath : kManagerPath;
    restore();
    const std::vector<std::string> before = DbfImage::Records(FileBytes(inst_, path));
    const uint64_t total = CountWrites(Body(e));
    ASSERT_GT(total, 0u);
    const std::vector<std::string> after = DbfImage::Records(FileBytes(inst_, path));
    ASSERT_NE(before, after) << "the edit changed nothing";
    for (uint64_t n : SpreadOver(total)) {
      SCOPED_TRACE("killed before write " + std::to_string(n) + " of " + std::to_string(total));
      restore();
      const StationEnd end = RunKilledAt(n, Body(e));
      EXPECT_TRUE(end.killed);
      const std::vector<std::string> left = DbfImage::Records(FileBytes(inst_, path));
      ASSERT_TRUE(left.size() == before.size() || left.size() == after.size()) << left.size();
      for (size_t i = 0; i < left.size(); ++i) {
        const bool old = i < before.size() && left[i] == before[i];
        const bool now = i < after.size() && left[i] == after[i];
        EXPECT_TRUE(old || now) << "record " << i + 1 << " is neither its old bytes nor its new";
        EXPECT_NE(left[i].find_first_not_of(' '), std::string::npos) << "record " << i + 1 << " is blank";
      }
    }
  }
  stop.Send();
  EXPECT_EQ(station.Wait(), 0) << "the station logged in through a torn record";
}

}  // namespace
