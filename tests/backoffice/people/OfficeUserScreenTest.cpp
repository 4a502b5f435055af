// The back-office user screen on the demo shop: the list and the rights, the editors,
// the password key that only the user's own record takes, and pictures.
#include <gtest/gtest.h>

#include "backoffice/people/Manager.h"
#include "tests/backoffice/people/StaffFixture.h"

namespace {

using namespace stafftest;
using Msgs = std::vector<std::string>;

class OfficeUserScreen : public StaffScreens {
 protected:
  void OnUser(int line, const Script& script, const std::function<void(bex::CManager&)>& check = nullptr) {
    bex::CManager m;
    const CPoint at = LineCentre(141, line);
    RunDialog<bex::CManager>(
        m,
        [&] {
          hl::Click(at.x, at.y);
          script();
        },
        check);
  }
  std::string User(const std::string& number, const std::string& field) {
    return FileField(kManagerPath, number, field);
  }
};

TEST_F(OfficeUserScreen, ListAndRights) {
  bex::CManager m;
  std::vector<std::pair<std::string, std::string>> lines;
  std::string usno, unst, gift, card, food;
  int giftSkin = 0, lostSkin = 0;
  // Captions and skins are copied out inside hl::Call and asserted only after the dialog has
  // closed.
  RunDialog<bex::CManager>(m, [&] {
    hl::Advance(1000);
    hl::Call([&] {
      lines = Lines(m.proc);
      EXPECT_TRUE(hl::SaveScreen(BinaryDir() + "/office_users.png"));
    });
    hl::Click(LineCentre(141, 0).x, LineCentre(141, 0).y);
    hl::Key(VK_F2);
    hl::Call([&] {
      usno = CaptionOf(m.proc, "USNO");
      unst = CaptionOf(m.proc, "UNST");
      gift = CaptionOf(m.proc, "GIFT");
      food = CaptionOf(m.proc, "USGP");
      giftSkin = SkinOf(m.proc, "GIFT");
      EXPECT_TRUE(hl::SaveScreen(BinaryDir() + "/office_rights_admin.png"));
    });
    // Four PgDn on the detail page walk from user 0 to user 4, the one the list shows as lost.
    hl::Key(VK_NEXT);
    hl::Key(VK_NEXT);
    hl::Key(VK_NEXT);
    hl::Key(VK_NEXT);  // 失卡主管, her card lost
    hl::Call([&] {
      card = CaptionOf(m.proc, "UNST");
      lostSkin = SkinOf(m.proc, "UNST");
    });
  });
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0].second, kAdmin);
  EXPECT_EQ(lines[0].first.substr(0, 11), std::string(kAdmin) + " ");
  EXPECT_EQ(lines[4].first.substr(lines[4].first.size() - 6), "已挂失");
  EXPECT_EQ(lines[5].first, " ");
  EXPECT_EQ(usno, std::string("用 户 编 号 :  ") + kAdmin);
  EXPECT_EQ(unst, "状      态  :  可使用");
  EXPECT_EQ(gift, "后台管理读权      :  有");
  EXPECT_EQ(food, "食品功能读权      :  有");
  // Skin 53 marks a right that is held, and 55 a lost card, as on the member screen.
  EXPECT_EQ(giftSkin, 53);
  EXPECT_EQ(card, "状      态  :  已挂失");
  EXPECT_EQ(lostSkin, 55);
}

// A new user: every right blank, the password "47193", her detail page shown.
TEST_F(OfficeUserScreen, NewUser) {
  bex::CManager m;
  int page = 0;
  RunDialog<bex::CManager>(m, [&] {
    // Insert asks for a number; Enter on a new one creates the user and opens its detail page,
    // level 42.
    hl::Key(VK_INSERT);
    Keys("0000100088");
    Enter();
    hl::Call([&] { page = state().menu_level; });
  });
  EXPECT_EQ(page, 42);
  EXPECT_TRUE(User("0000100088", "password") == "47193") << "a new user's password is not the starting one";
  for (const char* field : {"food_read", "staff_repl", "bexe_read", "bexe_repl", "lossed", "user_namc"})
    EXPECT_EQ(User("0000100088", field), "") << field;
  // A number that exists is named; a blank one refused.
  m.proc.MessagesShown().clear();
  bex::CManager again;
  RunDialog<bex::CManager>(again, [&] {
    hl::Key(VK_INSERT);
    Keys("0000100088");
    Enter();
    Enter();
    hl::Key(VK_INSERT);
    Enter();
    Enter();
  });
  EXPECT_EQ(bex::CProc::MessagesShown(), (Msgs{"后台用户编号0000100088已经存在", "后台用户编号不能为空!"}));
}

// K on GIFT flips bexe_read; K on USNO or before any row is chosen does nothing.
TEST_F(OfficeUserScreen, ToggleRight) {
  // The cases run in order on one file, each starting from what the previous one left. The first K
  // sets T, the second flips it back to F, and the last two must leave that F alone.
  struct Case {
    const char* row;
    const char* field;
    const char* after;
  } cases[] = {{"GIFT", "bexe_read", "T"}, {"GIFT", "bexe_read", "F"}, {"USNO", "bexe_read", "F"},
               {"", "bexe_read", "F"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    OnUser(2, [&] {
      hl::Key(VK_F2);
      // An empty row means no detail row is clicked before K.
      if (*c.row) hl::Click(AreaCentre(142, c.row).x, AreaCentre(142, c.row).y);
      hl::Key('K');
      Enter();
    });
    EXPECT_EQ(User(kHr, c.field), c.after);
  }
}

// N: only the logged-in user's own record; there the password is asked masked, and a
// short one refused.
TEST_F(OfficeUserScreen, Password) {
  const std::string hr = User(kHr, "password");
  OnUser(2, [] {
    hl::Key('N');
    Keys("13579");
    Enter();
  });
  EXPECT_TRUE(User(kHr, "password") == hr) << "N changed another user's password";
  const std::string own = User(kAdmin, "password");
  std::vector<std::uint32_t> entry;
  // On the admin's own record, 246 is too short and gives one message, which the second Enter
  // closes. Then 24 is typed and Esc cancels; this stores nothing and adds no message.
  OnUser(0, [&] {
    hl::Key('N');
    Keys("246");
    Enter();
    Enter();
    hl::Key('N');
    Keys("24");
    hl::Call([&] { EXPECT_TRUE(hl::SaveScreen(BinaryDir() + "/office_password_entry.png")); });
    Esc();
    hl::Call([&] { EXPECT_TRUE(hl::SaveScreen(BinaryDir() + "/office_after_prompt.png")); });
  });
  EXPECT_TRUE(User(kAdmin, "password") == own) << "a short or cancelled password was stored";
  EXPECT_EQ(bex::CProc::MessagesShown(), Msgs{"密码必须是5位, 未作修改!"});
  OnUser(0, [] {
    hl::Key('N');
    Keys("24680");
    Enter();
  });
  EXPECT_TRUE(User(kAdmin, "password") == "24680") << "the own password was not stored";
}

TEST_F(OfficeUserScreen, Editors) {
  // The cases share one user and run in order. "C on the list" and "name 2 alone" expect the 人资
  // stored by the case before them. "card back in use" undoes the loss before it, and "M only
  // redraws" finds 0.
  struct Case {
    const char* name;
    bool detail;
    Script keys;
    const char* field;
    std::string want;
    Msgs messages = {};
  } cases[] = {
      {"name 1 on the list is B", false, [] { hl::Key('B'); ReplaceText(Utf8(u8"人事")); }, "user_name", "人事"},
      {"name 1 on the detail is C", true, [] { hl::Key('C'); ReplaceText(Utf8(u8"人资")); }, "user_namc", "人资"},
      {"C on the list does nothing", false, [] { hl::Key('C'); ReplaceText(Utf8(u8"错")); }, "user_namc", "人资"},
      {"name 2 alone", true, [] { hl::Key('D'); ReplaceText("HR"); }, "user_namc", "人资"},
      {"an empty card keeps the old one", false, [] { hl::Key('E'); ReplaceText(""); }, "user_icno", "9100000003"},
      {"another user's card is refused", true, [] { hl::Key('E'); ReplaceText("9100000001"); Enter(); },
       "user_icno", "9100000003", {"IC卡号9100000001\n已属于0000100001 系统管理员!"}},
      {"card loss", false, [] { hl::Key(VK_DELETE); Enter(); }, "lossed", "1"},
      {"card back in use", true, [] { hl::Key(VK_DELETE); Enter(); }, "lossed", "0"},
      {"M only redraws", false, [] { hl::Key('M'); }, "lossed", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bex::CProc::MessagesShown().clear();
    OnUser(2, [&] {
      if (c.detail) hl::Key(VK_F2);
      c.keys();
    });
    EXPECT_EQ(User(kHr, c.field), c.want);
    EXPECT_EQ(bex::CProc::MessagesShown(), c.messages);
  }
}

TEST_F(OfficeUserScreen, Renumber) {
  struct Case {
    const char* name;
    Script keys;
    Msgs messages;
  } cases[] = {
      {"the new number exists", [] { hl::Key('A'); Keys(kAdmin); Enter(); Enter(); },
       {std::string("后台用户编号") + kAdmin + "已存在!"}},
      {"a blank number", [] { hl::Key('A'); Enter(); Enter(); }, {"后台用户编号不能为空!"}},
      {"declined", [] { hl::Key('A'); Keys("0000100066"); Enter(); Esc(); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bex::CProc::MessagesShown().clear();
    // Each refused or declined renumber must leave the file byte for byte as it was.
    const std::string before = FileBytes(inst_, kManagerPath);
    OnUser(2, c.keys);
    EXPECT_EQ(bex::CProc::MessagesShown(), c.messages);
    EXPECT_TRUE(FileBytes(inst_, kManagerPath) == before);
  }
  // This renumber is confirmed, and the user_namc 人事文员 is then found under 0000100066.
  OnUser(2, [] { hl::Key('A'); Keys("0000100066"); Enter(); Enter(); });
  EXPECT_EQ(User("0000100066", "user_namc"), "人事文员");
}

}  // namespace
