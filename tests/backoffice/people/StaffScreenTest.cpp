// The staff screen on the demo shop: its three views, its editors with their edge
// cases, and pictures of the list, the rights and the kinds.
#include <gtest/gtest.h>

#include "backoffice/people/Worker.h"
#include "backoffice/shell/Login.h"
#include "platform/file/FileSystem.h"
#include "storage/FieldText.h"
#include "tests/backoffice/people/StaffFixture.h"

namespace {

using namespace stafftest;
using Msgs = std::vector<std::string>;

class StaffScreen : public StaffScreens {
 protected:
  // Opens the staff screen, clicks the worker's list line (line from 0) and runs the
  // script; the check runs before Esc.
  void OnWorker(int line, const Script& script, const std::function<void(bex::CWorker&)>& check = nullptr) {
    bex::CWorker w;
    const CPoint at = LineCentre(131, line);
    RunDialog<bex::CWorker>(
        w,
        [&] {
          hl::Click(at.x, at.y);
          script();
        },
        check);
  }
  std::string Liu(const std::string& field) { return FileField(kWorkerPath, kLiu, field); }
};

// The list line of a worker with a discount amount, the cash right and a lost card; her
// rights page with the amount, the state and the rights; the pictures.
TEST_F(StaffScreen, ListAndRights) {
  SetFileFields(kWorkerPath, kLiu,
                {{"agio_bamt", "1250"}, {"cash", "1"}, {"finish", "0"}, {"removebill", "0"}, {"lossed", "1"}});
  bex::CWorker w;
  std::vector<std::pair<std::string, std::string>> lines;
  std::vector<int> lineSkins;
  std::string current, bamt, unst, cash, fini, lock, usno;
  int cashSkin = 0, finiSkin = 0;
  const CPoint liu = LineCentre(131, 1);
  RunDialog<bex::CWorker>(w, [&] {
    hl::Advance(1000);
    hl::Call([&] {
      lines = Lines(w.proc);
      for (size_t i = 101; i < 200; ++i)
        if (w.proc.slots[i].code.substr(0, 4) == "FOOD") lineSkins.push_back(w.proc.slots[i].show);
      current = w.proc.view.selection[0];
      EXPECT_TRUE(hl::SaveScreen(BinaryDir() + "/staff_list.png"));
    });
    hl::Click(liu.x, liu.y);
    hl::Key(VK_F2);
    hl::Call([&] {
      bamt = CaptionOf(w.proc, "BAMT");
      unst = CaptionOf(w.proc, "UNST");
      cash = CaptionOf(w.proc, "CASH");
      fini = CaptionOf(w.proc, "FINI");
      lock = CaptionOf(w.proc, "LOCK");
      usno = CaptionOf(w.proc, "USNO");
      cashSkin = SkinOf(w.proc, "CASH");
      finiSkin = SkinOf(w.proc, "FINI");
      EXPECT_TRUE(hl::SaveScreen(BinaryDir() + "/staff_rights_liu.png"));
    });
    hl::Key(VK_UP);  // her assessment kinds
    hl::Call([&] { EXPECT_TRUE(hl::SaveScreen(BinaryDir() + "/staff_kinds_liu.png")); });
  });
  EXPECT_EQ(current, "*");  // nobody chosen at opening
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines[1].second, kLiu);
  const std::string tail = "     12.50 收银" + std::string(10, ' ') + " 已挂失";
  ASSERT_GE(lines[1].first.size(), tail.size());
  EXPECT_EQ(lines[1].first.substr(lines[1].first.size() - tail.size()), tail);
  EXPECT_EQ(lines[1].first.substr(0, 11), std::string(kLiu) + " ");
  EXPECT_EQ(lineSkins[1], 55);
  EXPECT_EQ(lineSkins[5], 55);  // 吴实习's card is lost in the demo
  EXPECT_EQ(lineSkins[0], 51);
  EXPECT_EQ(lines[6].first, " ");  // after the last worker
  EXPECT_EQ(lines[6].second, "");
  EXPECT_EQ(bamt, "优惠额      :  12.50元");
  EXPECT_EQ(unst, "状      态  :  已挂失");
  EXPECT_EQ(cash, "收银权      :  有");
  EXPECT_EQ(fini, "清机权      :  无");
  EXPECT_EQ(lock, "锁台权      :  无");
  EXPECT_EQ(usno, std::string("用 户 编 号 :  ") + kLiu);
  EXPECT_EQ(cashSkin, 53);
  EXPECT_EQ(finiSkin, 51);
}

// F2 with nobody chosen shows the first worker and makes him the current one.
TEST_F(StaffScreen, DetailWithNobodyChosenShowsTheFirst) {
  bex::CWorker w;
  std::string current, usno, name;
  RunDialog<bex::CWorker>(w, [&] {
    hl::Key(VK_F2);
    hl::Call([&] {
      current = w.proc.view.selection[0];
      usno = CaptionOf(w.proc, "USNO");
      name = CaptionOf(w.proc, "UNMC");
    });
  });
  EXPECT_EQ(current, kAdmin);
  EXPECT_EQ(usno, std::string("用 户 编 号 :  ") + kAdmin);
  EXPECT_EQ(name.substr(0, 15), "姓   名   1 :  ");
  EXPECT_NE(name.find("张经理"), std::string::npos);
}

// The kinds: each line the number and the category's name; the heading names her. Both
// names are taken in the other language than the captions (lang_no 0: the second).
TEST_F(StaffScreen, KindsView) {
  SetFileFields(kWorkerPath, kLiu, {{"book_kind", "02/77/"}});
  std::vector<std::pair<std::string, std::string>> lines;
  std::string title;
  OnWorker(1, [&] { hl::Key(VK_UP); }, [&](bex::CWorker& w) {
    lines = Lines(w.proc);
    title = w.proc.slots[100].caption;
  });
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0].first, "  02  Hot");
  EXPECT_EQ(lines[0].second, "02");
  EXPECT_EQ(lines[1].first, "  77");  // no such category: the number only
  EXPECT_EQ(lines[2].first, " ");
  EXPECT_EQ(title, std::string(kLiu) + "Cashier Liu的考核大类");
}

// Adding and removing kinds on page 33, with the messages and the full field.
TEST_F(StaffScreen, Kinds) {
  const std::string full = "01/02/04/05/06/07/08/09/01/02/";  // 30 characters: the field is full
  struct Case {
    const char* name;
    const char* before;
    Script keys;
    const char* after;
    Msgs messages;
  } cases[] = {
      {"03 to none", "", [] { hl::Key(VK_INSERT); Keys("03"); Enter(); }, "03/", {}},
      {"03 again", "03/", [] { hl::Key(VK_INSERT); Keys("03"); Enter(); Enter(); }, "03/", {"03大类编号已存在"}},
      {"99 is no category", "", [] { hl::Key(VK_INSERT); Keys("99"); Enter(); Enter(); }, "", {"99大类编号不存在"}},
      {"one character", "", [] { hl::Key(VK_INSERT); Keys("3"); Enter(); }, "", {}},
      {"cancelled", "", [] { hl::Key(VK_INSERT); Keys("03"); Esc(); }, "", {}},
      {"a full field", full.c_str(), [] { hl::Key(VK_INSERT); Keys("03"); Enter(); Enter(); }, full.c_str(),
       {"考核大类已满, 03大类未加入!"}},
      {"remove 03 from 03/11/", "03/11/",
       [] {
         hl::Call([] {});
         hl::Click(LineCentre(133, 0).x, LineCentre(133, 0).y);
         hl::Key(VK_DELETE);
       },
       "11/", {}},
      {"remove a kind she lacks", "03/11/",
       [] {
         hl::Click(LineCentre(133, 5).x, LineCentre(133, 5).y);  // a blank line: no kind
         hl::Key(VK_DELETE);
         Keys("05");
         Enter();
         Enter();
       },
       "03/11/", {"没包含该大类"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetFileFields(kWorkerPath, kLiu, {{"book_kind", c.before}});
    bex::CProc::MessagesShown().clear();
    OnWorker(1, [&] {
      hl::Key(VK_UP);
      c.keys();
    });
    EXPECT_EQ(Liu("book_kind"), c.after);
    EXPECT_EQ(bex::CProc::MessagesShown(), c.messages);
  }
}

// The card-loss confirmation: the card's line "为<card>" under the number's line, inside
// the number's key, the name's line below them (bex_staff_card_loss_confirmation.png).
TEST_F(StaffScreen, CardLossConfirmationShowsEachLine) {
  SetFileFields(kWorkerPath, kLiu, {{"user_icno", "9000000077"}});
  const std::string lossed = Liu("lossed");
  std::string number;
  OnWorker(1, [&] {
    hl::Key(VK_DELETE);
    hl::Call([&] {
      auto* prompt = dynamic_cast<bex::CLogin*>(ui::Kit::Get().Top());
      if (!prompt) return;
      for (const SoftKey& k : prompt->keys)
        if (fieldtext::Trim(k.code) == "FDNO") number = k.caption;
      EXPECT_TRUE(hl::SaveScreen(BinaryDir() + "/bex_staff_card_loss_confirmation.png"));
    });
    Esc();
  });
  EXPECT_NE(number.find("的IC卡号\n为9000000077"), std::string::npos) << GbkToUtf8(number);
  EXPECT_EQ(Liu("lossed"), lossed);  // Esc: unchanged
}

// Delete on page 33 with no kind chosen asks for the category's number in those words
// (bex_staff_kind_remove_prompt.png).
TEST_F(StaffScreen, RemovingAKindWithNoneChosenAsksForTheCategoryNumber) {
  SetFileFields(kWorkerPath, kLiu, {{"book_kind", "03/11/"}});
  std::string asked = "<no prompt>";
  OnWorker(1, [&] {
    hl::Key(VK_UP);
    hl::Click(LineCentre(133, 5).x, LineCentre(133, 5).y);  // a blank line: no kind
    hl::Key(VK_DELETE);
    hl::Call([&] {
      auto* prompt = dynamic_cast<bex::CLogin*>(ui::Kit::Get().Top());
      if (!prompt) return;
      for (const SoftKey& k : prompt->keys)
        if (fieldtext::Trim(k.code) == "USER") asked = k.caption;
      EXPECT_TRUE(hl::SaveScreen(BinaryDir() + "/bex_staff_kind_remove_prompt.png"));
    });
    Esc();
  });
  EXPECT_EQ(asked, "大类编号");
  EXPECT_EQ(Liu("book_kind"), "03/11/");
}

// The page 31 editors with their edge cases, as the file holds the worker afterwards.
TEST_F(StaffScreen, Editors) {
  struct Case {
    const char* name;
    Script keys;
    const char* field;
    std::string want;  // "" with keep: as before
    bool keep = false;
    Msgs messages = {};
  } cases[] = {
      {"gift level 7", [] { hl::Key('G'); Keys("8"); }, "gift_level", "7"},
      {"gift level chooser cancelled", [] { hl::Key('G'); Esc(); }, "gift_level", "", true},
      {"undo level 0", [] { hl::Key('F'); Keys("1"); }, "undo_level", "0"},
      {"agio level 9", [] { hl::Key('H'); Keys("0"); }, "agio_level", "9"},
      {"amount 12.5", [] { hl::Key('L'); Keys("12.5"); Enter(); }, "agio_bamt", "1250"},
      {"amount 0", [] { hl::Key('L'); Keys("0"); Enter(); }, "agio_bamt", "0"},
      {"amount Esc", [] { hl::Key('L'); Keys("3"); Esc(); }, "agio_bamt", "", true},
      {"work level", [] { hl::Key('B'); }, "work_level", "1"},
      {"card emptied keeps the old one", [] { hl::Key('E'); ReplaceText(""); }, "user_icno", "", true},
      {"card cancelled", [] { hl::Key('E'); CancelText(); }, "user_icno", "", true},
      {"a new card", [] { hl::Key('E'); ReplaceText("9000000077"); }, "user_icno", "9000000077"},
      {"孙服务's card is refused",
       [] {
         hl::Key('E');
         ReplaceText("9000000004");
         Enter();
       },
       "user_icno", "", true, {"IC卡号9000000004\n已属于0000100004 孙服务!"}},
      {"name 1 sets both names", [] { hl::Key('C'); ReplaceText(Utf8(u8"刘敏")); }, "user_name", "刘敏"},
      {"name 2 alone", [] { hl::Key('D'); ReplaceText("Min Liu"); }, "user_namc", "", true},
      {"card loss", [] { hl::Key(VK_DELETE); Enter(); }, "lossed", "1"},
      {"card loss declined", [] { hl::Key(VK_DELETE); Esc(); }, "lossed", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = Liu(c.field);
    bex::CProc::MessagesShown().clear();
    OnWorker(1, c.keys);
    EXPECT_EQ(Liu(c.field), c.keep ? before : c.want);
    EXPECT_EQ(bex::CProc::MessagesShown(), c.messages);
  }
  EXPECT_EQ(Liu("user_namc"), "刘敏");
}

// Passwords: five characters stored, fewer refused with a message, Esc keeps the old
// one. No password is printed: only whether it matched.
TEST_F(StaffScreen, Password) {
  const std::string old = Liu("password");
  OnWorker(1, [] {
    hl::Key('I');
    Keys("123");
    Enter();
    Enter();
  });
  EXPECT_TRUE(Liu("password") == old) << "a three-character password was stored";
  EXPECT_EQ(bex::CProc::MessagesShown(), Msgs{"密码必须是5位, 未作修改!"});
  OnWorker(1, [] {
    hl::Key('I');
    Keys("54");
    Esc();
  });
  EXPECT_TRUE(Liu("password") == old) << "Esc changed the password";
  OnWorker(1, [] {
    hl::Key('I');
    Keys("54321");
    Enter();
  });
  EXPECT_TRUE(Liu("password") == "54321") << "the new password was not stored";
}

// K acts only on a right the screen may change: LOCK, CLOS, USNO and a kind do nothing
// (no box: the Enter that would confirm one changes nothing).
TEST_F(StaffScreen, ToggleRight) {
  struct Case {
    const char* row;
    const char* field;
    bool flips;
  } cases[] = {{"CASH", "cash", true},        {"CHEC", "check_bill", true}, {"LOCK", "room_lock", false},
               {"CLOS", "room_close", false}, {"USNO", "cash", false},      {"02", "cash", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const std::string before = Liu(c.field);
    OnWorker(1, [&] {
      hl::Key(VK_F2);
      const CPoint at = AreaCentre(132, c.row);
      if (at.x >= 0) hl::Click(at.x, at.y);
      else {
        // A kind clicked on page 33 is the row code on page 32 too.
        hl::Key(VK_UP);
        hl::Click(LineCentre(133, 0).x, LineCentre(133, 0).y);
        hl::Key(VK_F2);
      }
      hl::Key('K');
      Enter();
    });
    const std::string flipped = before == "1" ? "0" : "1";
    EXPECT_EQ(Liu(c.field), c.flips ? flipped : before);
  }
}

// Renumbering: the refusals in order (the new number first), then a change that makes
// the new number the current worker.
TEST_F(StaffScreen, Renumber) {
  struct Case {
    const char* name;
    int line;  // -1: nobody chosen
    Script keys;
    Msgs messages;
  } cases[] = {
      {"the new number exists", 1, [] { hl::Key('A'); Keys(kSun); Enter(); Enter(); },
       {std::string("前台用户编号") + kSun + "已存在!"}},
      {"a blank number", 1, [] { hl::Key('A'); Enter(); Enter(); }, {"前台用户编号不能为空!"}},
      {"nobody chosen", -1, [] { hl::Key('A'); Keys("0000100077"); Enter(); Enter(); }, {"前台用户编号*不存在!"}},
      {"nobody chosen and the new number exists: the new number first", -1,
       [] { hl::Key('A'); Keys(kSun); Enter(); Enter(); }, {std::string("前台用户编号") + kSun + "已存在!"}},
      {"declined", 1, [] { hl::Key('A'); Keys("0000100077"); Enter(); Esc(); }, {}},
      {"cancelled", 1, [] { hl::Key('A'); Keys("0000100077"); Esc(); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bex::CProc::MessagesShown().clear();
    const std::string before = FileBytes(inst_, kWorkerPath);
    bex::CWorker w;
    RunDialog<bex::CWorker>(w, [&] {
      if (c.line >= 0) hl::Click(LineCentre(131, c.line).x, LineCentre(131, c.line).y);
      c.keys();
    });
    EXPECT_EQ(bex::CProc::MessagesShown(), c.messages);
    EXPECT_TRUE(FileBytes(inst_, kWorkerPath) == before);
  }
  std::string current;
  OnWorker(1, [] { hl::Key('A'); Keys("0000100077"); Enter(); Enter(); },
           [&](bex::CWorker& w) { current = w.proc.view.selection[0]; });
  EXPECT_EQ(current, "0000100077");
  EXPECT_EQ(FileField(kWorkerPath, "0000100077", "user_namc"), "刘收银");
  EXPECT_EQ(FileField(kWorkerPath, kLiu, "user_namc"), "<none>");
}

// Adding: a blank number is refused, an existing one named; a new worker has only her
// number and the screen shows her detail.
TEST_F(StaffScreen, Add) {
  const int before = RecordCount(kWorkerPath);
  bex::CWorker w;
  int page = 0;
  std::string current, cash;
  RunDialog<bex::CWorker>(w, [&] {
    hl::Key(VK_INSERT);
    Enter();  // nothing typed: ten blanks
    Enter();
    hl::Key(VK_INSERT);
    Keys(kSun);
    Enter();
    Enter();
    hl::Key(VK_INSERT);
    Keys("0000100012");
    Enter();
    hl::Call([&] {
      page = state().menu_level;
      current = w.proc.view.selection[0];
      cash = CaptionOf(w.proc, "CASH");
    });
  });
  EXPECT_EQ(bex::CProc::MessagesShown(), (Msgs{"前台用户编号不能为空!", std::string("用户编号") + kSun + "\n已经存在!"}));
  EXPECT_EQ(RecordCount(kWorkerPath), before + 1);
  EXPECT_EQ(page, 32);
  EXPECT_EQ(current, "0000100012");
  EXPECT_EQ(cash, "收银权      :  无");
  for (const char* field : {"user_namc", "password", "cash", "lossed", "book_kind", "agio_bamt"})
    EXPECT_EQ(FileField(kWorkerPath, "0000100012", field), "") << field;
}

// Find: a missing number named with the page's text; a found one becomes current.
TEST_F(StaffScreen, Find) {
  bex::CWorker w;
  std::string current;
  RunDialog<bex::CWorker>(w, [&] {
    hl::Key(111);
    Keys("55");
    Enter();
    Enter();
    hl::Key(VK_F2);
    hl::Key(111);
    Keys("55");
    Enter();
    Enter();
    hl::Key(111);
    Keys(kSun);
    Enter();
    hl::Call([&] { current = w.proc.view.selection[0]; });
  });
  EXPECT_EQ(bex::CProc::MessagesShown(), (Msgs{"用户编号55        不存在", "编号55        不存在"}));
  EXPECT_EQ(current, kSun);
}

// The detail page walks the workers with wrap.
TEST_F(StaffScreen, DetailWalk) {
  bex::CWorker w;
  std::vector<std::string> seen;
  const auto note = [&] { hl::Call([&] { seen.push_back(w.proc.view.selection[0]); }); };
  RunDialog<bex::CWorker>(w, [&] {
    hl::Key(VK_F2);
    note();
    hl::Key(VK_PRIOR);  // before the first: the last
    note();
    hl::Key(VK_NEXT);  // after the last: the first
    note();
    hl::Key(VK_END);
    note();
    hl::Key(VK_HOME);
    note();
  });
  EXPECT_EQ(seen, (std::vector<std::string>{kAdmin, "0000100006", kAdmin, "0000100006", kAdmin}));
}

}  // namespace
