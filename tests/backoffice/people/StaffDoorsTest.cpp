// Every door of the two screens: each writing key, typed and clicked as its soft key,
// followed by the answers its prompts would take. Without its right the table stays
// byte for byte as it was; with it, the same script changes it.
#include <gtest/gtest.h>

#include "backoffice/app/BexDlg.h"
#include "backoffice/people/Manager.h"
#include "backoffice/people/Worker.h"
#include "tests/backoffice/people/StaffFixture.h"

namespace {

using namespace stafftest;
using O = bex::Operator;

void TypeAndConfirm() {
  hl::Type("X");
  hl::Click(kEnterhzConfirm.x, kEnterhzConfirm.y);
}

struct Door {
  bool staff;         // the staff screen, else the user screen
  int page;
  UINT key;
  std::string soft;   // its soft key's code on the page
  Script answer;      // what its prompts would take
};

std::vector<Door> WorkerDoors() {
  std::vector<Door> doors;
  const std::pair<UINT, Script> keys[] = {
      {VK_INSERT, [] { Keys("0000100091"); Enter(); }},
      {VK_DELETE, Enter},
      {'A', [] { Keys("0000100092"); Enter(); Enter(); }},
      {'B', [] {}},
      {'C', TypeAndConfirm},
      {'D', TypeAndConfirm},
      {'E', TypeAndConfirm},
      {'F', [] { Keys("8"); }},
      {'G', [] { Keys("8"); }},
      {'H', [] { Keys("8"); }},
      {'I', [] { Keys("54321"); Enter(); }},
      {'K', Enter},
      {'L', [] { Keys("5"); Enter(); }},
  };
  for (int page : {31, 32})
    for (const auto& [key, answer] : keys) {
      const std::string soft = key == VK_INSERT ? "INSE" : key == VK_DELETE ? "DELE" : std::string("K_") + char(key);
      doors.push_back({true, page, key, soft, answer});
    }
  doors.push_back({true, 32, 'P', "K_P", TypeAndConfirm});
  return doors;
}

std::vector<Door> UserDoors() {
  std::vector<Door> doors;
  for (int page : {41, 42}) {
    doors.push_back({false, page, VK_INSERT, "INSE", [] { Keys("0000100091"); Enter(); }});
    doors.push_back({false, page, VK_DELETE, "DELE", Enter});
    doors.push_back({false, page, 'A', "K_A", [] { Keys("0000100092"); Enter(); Enter(); }});
    doors.push_back({false, page, page == 41 ? UINT{'B'} : UINT{'C'}, page == 41 ? "K_B" : "K_C", TypeAndConfirm});
    doors.push_back({false, page, 'D', "K_D", TypeAndConfirm});
    doors.push_back({false, page, 'E', "K_E", TypeAndConfirm});
  }
  doors.push_back({false, 42, 'K', "K_K", Enter});
  return doors;
}

class StaffDoors : public StaffScreens {
 protected:
  // Runs the door on the screen, from the keyboard or by its soft key, on the record of
  // the list's line 1 (on the detail page with its row CASH or GIFT).
  void Knock(const Door& d, bool click) {
    const CPoint soft = AreaCentre(d.page, d.soft);
    ASSERT_GE(soft.x, 0) << d.soft;
    OnLineOne(d.staff, d.page == 32 || d.page == 42, [&] {
      if (click) hl::Click(soft.x, soft.y);
      else hl::Key(d.key);
      d.answer();
    });
  }
  std::string Name(const Door& d, bool click) {
    return std::string(d.staff ? "staff" : "users") + " page " + std::to_string(d.page) + " key " +
           std::to_string(d.key) + (click ? " clicked" : " typed");
  }
};

// Without the right each door leaves the table as it was; with it, it changes.
TEST_F(StaffDoors, WritingKeys) {
  struct User {
    const char* name;
    std::vector<int O::*> withdrawn;
    std::vector<Door> doors;
  };
  std::vector<Door> password;
  for (const Door& d : WorkerDoors())
    if (d.key == 'I') password.push_back(d);
  const User users[] = {
      {"without staff_repl", {&O::staff_repl}, WorkerDoors()},
      {"without pass_repl", {&O::pass_repl}, password},
      {"without bexe_repl", {&O::bexe_repl}, UserDoors()},
  };
  for (const User& u : users) {
    for (const Door& d : u.doors) {
      for (bool click : {false, true}) {
        SCOPED_TRACE(std::string(u.name) + ": " + Name(d, click));
        const char* path = d.staff ? kWorkerPath : kManagerPath;
        const std::string before = FileBytes(inst_, path);
        GrantAll();
        for (int O::*right : u.withdrawn) state().oper.*right = 0;
        Knock(d, click);
        EXPECT_TRUE(FileBytes(inst_, path) == before) << "the door opened without its right";
        // The same knock with the right changes the table (K on the list page has no
        // right row chosen).
        GrantAll();
        Knock(d, click);
        if (!(d.page == 31 && d.key == 'K')) {
          EXPECT_FALSE(FileBytes(inst_, path) == before) << "the door stays shut with its right";
        }
        RestoreFile(inst_, path, before);
      }
    }
  }
}

// Page 33 needs nothing beyond opening the screen: kinds are added and removed with
// staff_read alone.
TEST_F(StaffDoors, KindsWithReadAlone) {
  state().oper = O{};
  state().oper.logged_in = 1;
  state().oper.staff_read = 1;
  SetFileFields(kWorkerPath, kLiu, {{"book_kind", "02/"}});
  bex::CWorker w;
  RunDialog<bex::CWorker>(w, [] {
    hl::Click(LineCentre(131, 1).x, LineCentre(131, 1).y);
    hl::Key(VK_UP);
    hl::Key(VK_INSERT);
    Keys("05");
    Enter();
    hl::Click(LineCentre(133, 0).x, LineCentre(133, 0).y);
    const CPoint del = AreaCentre(33, "DELE");
    hl::Click(del.x, del.y);
  });
  EXPECT_EQ(FileField(kWorkerPath, kLiu, "book_kind"), "05/");
}

// The main menu opens neither screen without its read right.
TEST_F(StaffDoors, MainMenuCodes) {
  struct Case {
    int code;
    int O::*right;
    CPoint key;
  } cases[] = {{31, &O::staff_read, {257, 249}}, {41, &O::bexe_read, {542, 249}}};
  for (const Case& c : cases) {
    for (bool granted : {false, true}) {
      SCOPED_TRACE(std::to_string(c.code) + (granted ? " granted" : " withdrawn"));
      hl::Use();
      state().oper = O{};
      state().oper.logged_in = 1;
      state().oper.*c.right = granted ? 1 : 0;
      bex::CBexDlg dlg;
      int level = -1;
      hl::Advance(1100);
      hl::Click(c.key.x, c.key.y);
      hl::Call([&] { level = state().menu_level; });
      hl::Key(VK_ESCAPE);
      hl::Key(VK_ESCAPE);
      dlg.DoModal();
      EXPECT_EQ(level, granted ? c.code : 0);
    }
  }
}

}  // namespace
