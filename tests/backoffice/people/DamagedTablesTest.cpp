// A damaged table (its header and its bytes disagree, or no bytes at all) is said in the
// back office as at the stations: with its name and the file-error text at start-up and
// again when a screen that reads it opens. It is read, and nothing is written through it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "backoffice/app/App.h"
#include "backoffice/menu/Foodcard.h"
#include "backoffice/people/Leaguer.h"
#include "backoffice/people/Manager.h"
#include "backoffice/people/Room.h"
#include "backoffice/people/System.h"
#include "backoffice/shell/Proc.h"
#include "backoffice/shell/State.h"
#include "common/core/MessageHook.h"
#include "common/core/Proc.h"
#include "platform/file/FileSystem.h"
#include "platform/ui/Headless.h"
#include "tests/backoffice/shell/BexFixture.h"
#include "tests/support/DbfImage.h"
#include "tests/support/TempDir.h"

namespace {

namespace hl = ui::headless;
using bex::state;

// Opens the screen, lets it show, leaves it with Esc.
template <class Screen>
void Open() {
  Screen screen;
  hl::Advance(100);
  hl::Key(VK_ESCAPE);
  screen.DoModal();
}

TEST(BexDamagedTables, SaidAtStartUpAndWhenAScreenOpensThemNeverWritten) {
  const struct {
    const char* path;
    const char* file;  // as the messages name it
    std::function<void()> open;
  } tables[] = {
      {"Y:\\zovur\\food\\food.KUV", "food.kuv", Open<bex::CFoodcard>},
      {"Y:\\zovur\\food\\needfeel.KUV", "needfeel.kuv", Open<bex::CFoodcard>},
      {"Y:\\zovur\\food\\foodgrp.KUV", "foodgrp.kuv", Open<bex::CFoodcard>},
      {"Y:\\zovur\\work\\room.KUV", "room.kuv", Open<bex::CRoom>},
      {"Y:\\zovur\\run\\readroom.KUV", "readroom.kuv", Open<bex::CRoom>},
      {"Y:\\zovur\\run\\accounts.KUV", "accounts.kuv", Open<bex::CSystem>},
      {"Y:\\zovur\\work\\leaguer.KUV", "leaguer.kuv", Open<bex::CLeaguer>},
      {"Y:\\zovur\\work\\payment.KUV", "payment.kuv", Open<bex::CSystem>},
      {"Y:\\zovur\\work\\manager.KUV", "manager.kuv", Open<bex::CManager>},
  };
  BexInstallation inst("station = 1\n");
  std::vector<std::string> boxes;
  SetMessageBoxHook([&](const std::string& text, const std::string&) { boxes.push_back(text); });
  const std::string said = ::CProc::GetFileErrorText(causeInvalidFile);
  for (const auto& t : tables) {
    const std::string whole = inst.Read(t.path);
    ASSERT_GT(whole.size(), 100u) << t.path;
    for (const DbfImage::Damage& d : DbfImage::DamageWays()) {
      SCOPED_TRACE(std::string(t.file) + ": " + d.name);
      std::string bytes = whole;
      d.apply(bytes);
      inst.Write(t.path, bytes);
      boxes.clear();
      bex::CBexApp app;
      inst.Start(app);
      EXPECT_EQ(LastErrorCode(), 0) << "a damaged table is read, not refused";
      ASSERT_EQ(boxes.size(), 1u) << (boxes.empty() ? std::string() : GbkToUtf8(boxes.front()));
      EXPECT_NE(boxes[0].find(t.file), std::string::npos) << boxes[0];
      EXPECT_NE(boxes[0].find(said), std::string::npos) << boxes[0];

      inst.UseScreen();
      bex::Operator& o = state().oper;
      o.logged_in = 1;
      o.food_read = o.food_repl = o.room_read = o.room_repl = o.leag_read = o.leag_repl = 1;
      o.sys_read = o.sys_repl = o.bexe_read = o.bexe_repl = o.staff_read = o.staff_repl = 1;
      bex::CProc::MessagesShown().clear();
      const auto before = inst.Snapshot();
      t.open();
      // Nothing but the damage is said: no box names a field the image lacks.
      EXPECT_EQ(boxes.size(), 1u) << GbkToUtf8(boxes.back());
      EXPECT_EQ(inst.Snapshot(), before);
      const std::vector<std::string> shown = bex::CProc::MessagesShown();
      EXPECT_EQ(shown, std::vector<std::string>{std::string(t.file) + "\n" + said});
    }
    inst.Write(t.path, whole);
  }
  SetMessageBoxHook(nullptr);
}

// The login says a damaged manager.kuv before asking: otherwise nobody can log in and
// the prompt only says the entry was wrong.
TEST(BexDamagedTables, TheLoginSaysADamagedUserTable) {
  BexInstallation inst("station = 1\n");
  inst.Write("Y:\\zovur\\work\\manager.KUV", "");
  std::vector<std::string> boxes;
  SetMessageBoxHook([&](const std::string& text, const std::string&) { boxes.push_back(text); });
  bex::CBexApp app;
  inst.Start(app);
  inst.UseScreen();
  bex::CProc::MessagesShown().clear();
  bex::CProc proc;
  const std::string picture = BinaryDir() + "/bex_damaged_manager.png";
  hl::Advance(100);
  hl::Call([&] { EXPECT_TRUE(hl::SaveScreen(picture)); });
  EXPECT_FALSE(proc.LoginLoop());  // the script runs out at the prompt
  EXPECT_EQ(bex::CProc::MessagesShown(),
            std::vector<std::string>{"manager.kuv\n" + ::CProc::GetFileErrorText(causeInvalidFile)});
  SetMessageBoxHook(nullptr);
}

}  // namespace
