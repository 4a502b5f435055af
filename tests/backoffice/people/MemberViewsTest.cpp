// The member screen's views on the demo shop: the list, the detail, paging and walking,
// the pictures.
#include <vector>

#include "common/core/Money.h"
#include "tests/backoffice/people/MemberFixture.h"

namespace members {
namespace {

// Sets fields of a member in the image (the views read only the image).
void SetInImage(const std::string& no, const std::vector<std::pair<const char*, std::string>>& fields) {
  // The fields change only in the in-memory member image, not in leaguer.kuv. GoTop first makes
  // Locate search from the first record. A number that is not there fails the test and leaves the
  // helper before any field is set.
  CMemDbf m;
  m.Attach(&state().images.leaguer);
  m.GoTop();
  ASSERT_EQ(m.Locate("leag_no", '=', no), 0) << no;
  for (const auto& [f, v] : fields) m.SetString(f, v);
}

// Members 8800000101 onward in the image only, so the list has count members.
void GrowTo(int count) {
  CMemDbf m;
  m.Attach(&state().images.leaguer);
  // Appends members from the image's current count up to count, numbering each 8800000101 plus its
  // index. With the demo's 4 members and a count of 44, indexes 4 to 43 give 8800000105 to
  // 8800000144. A count at or below the current one appends nothing.
  for (int n = m.GetCount(); n < count; ++n) {
    m.AppendBlank();
    m.SetString("leag_no", std::to_string(8800000101LL + n));
    m.SetString("leagrp_no", "01");
    m.SetString("used_flag", "1");
  }
}

TEST_F(MemberScreen, ListOfTheDemoShop) {
  Run([](bex::CLeaguer& s) {
    hl::Call([&] {
      // Opening chose no member, and the last selection matches no line.
      EXPECT_EQ(s.current_member(), "");
      EXPECT_EQ(s.proc.view.last_selection, "*");
      EXPECT_EQ(state().menu_level, 21);
      EXPECT_EQ(s.proc.slots[100].caption,
                " 会员编号  姓名      会员类型     会费金额   累计金额   信用限额     卡状态");
      // List line n is slot 101 + n, and its columns are fixed byte ranges: number 0–9, name
      // 11–20, type 21–30, then the amounts. The card state is the last 6 bytes, which hold three
      // characters.
      EXPECT_EQ(Line(s, 0), "8800000001 陈建国    金卡          1000.00    5680.00     500.00     可使用");
      EXPECT_EQ(Line(s, 1).substr(Line(s, 1).size() - 6), "可使用");
      EXPECT_EQ(Line(s, 2).substr(11, 10), "王强      ");
      EXPECT_EQ(Line(s, 2).substr(Line(s, 2).size() - 6), "已挂失");
      EXPECT_EQ(s.proc.slots[103].show, 55);
      EXPECT_EQ(s.proc.slots[101].show, 51);
      // 黄丽's type 停用卡 is not usable.
      EXPECT_EQ(Line(s, 3).substr(21, 6), "停用卡");
      EXPECT_EQ(Line(s, 3).substr(Line(s, 3).size() - 6), "不可用");
      EXPECT_EQ(Line(s, 4), " ");
      EXPECT_EQ(s.proc.slot_texts[105].line_key, "");
      EXPECT_TRUE(hl::SaveScreen(BinaryDir() + "/bex_members.png"));
    });
  });
}

TEST_F(MemberScreen, DetailPictures) {
  Run([](bex::CLeaguer& s) {
    ClickLine(0);
    hl::Key(VK_F2);
    hl::Call([&] {
      EXPECT_EQ(state().menu_level, 22);
      EXPECT_EQ(Row(s, "MSNO"), "会员编号:8800000001");
      EXPECT_EQ(Row(s, "MNMC"), "姓  名 1:陈建国       姓  名 2:J.G. Chen ");
      EXPECT_EQ(Row(s, "MSON"), "出生日期:1975.03.12   性  别 :男");
      EXPECT_EQ(Row(s, "MSTY"), "会员类型:01金卡      ");
      EXPECT_EQ(Row(s, "MNST"), "状    态:已发行  可使用");
      EXPECT_EQ(Row(s, "MTAX"), "会费金额:   1000.00");
      EXPECT_EQ(Row(s, "MOUT"), "信用限额:    500.00");
      EXPECT_TRUE(hl::SaveScreen(BinaryDir() + "/bex_member_chen.png"));
    });
    // On the detail page PgDn walks to the next member, so two presses go from 8800000001 to
    // 8800000003, the lost card.
    hl::Key(VK_NEXT);
    hl::Key(VK_NEXT);
    hl::Call([&] {
      EXPECT_EQ(s.current_member(), "8800000003");
      EXPECT_EQ(Row(s, "MNST"), "状    态:已挂失");
      EXPECT_EQ(RowSkin(s, "MNST"), 55);
      EXPECT_TRUE(hl::SaveScreen(BinaryDir() + "/bex_member_wang_lost.png"));
    });
    hl::Key(VK_NEXT);
    hl::Call([&] {
      EXPECT_EQ(Row(s, "MNST"), "状    态:不可使用");
      EXPECT_EQ(Row(s, "MSTY"), "会员类型:04停用卡    ");
      EXPECT_EQ(Row(s, "MSON"), "出生日期:1995.01.30   性  别 :女");
      EXPECT_TRUE(hl::SaveScreen(BinaryDir() + "/bex_member_huang.png"));
    });
    // Find a number that is not there: the message, and the member shown stays.
    hl::Key(111);
    // Key 111 opened the number entry, and Enter submits the number. The screenshot catches the
    // not-found message in front, and the next Enter closes it.
    Keys("8800000099");
    Enter();
    hl::Call([&] { EXPECT_TRUE(hl::SaveScreen(BinaryDir() + "/bex_member_find_missing.png")); });
    Enter();
    hl::Call([&] {
      EXPECT_EQ(state().menu_level, 22);
      // The failed search keeps 8800000004, the member shown before it.
      EXPECT_EQ(s.current_member(), "8800000004");
    });
    // Found: page 22 stays and shows it.
    hl::Key(111);
    Keys("8800000002");
    Enter();
    hl::Call([&] {
      EXPECT_EQ(state().menu_level, 22);
      EXPECT_EQ(Row(s, "MSNO"), "会员编号:8800000002");
    });
  });
}

// Paging of the list, and walking the members on the detail page.
TEST_F(MemberScreen, PagingAndWalking) {
  struct Case {
    const char* name;
    int members;
    int page;  // 21 or 22
    std::vector<UINT> keys;
    int listPage;          // the list's current page afterwards
    std::string current;   // the current member afterwards ("" : not checked)
  } cases[] = {
      {"PgDn on the last page wraps to the first", 44, 21, {VK_NEXT, VK_NEXT, VK_NEXT}, 0, ""},
      {"PgUp on the first page wraps to the last", 44, 21, {VK_PRIOR}, 2, ""},
      {"End then Home", 44, 21, {VK_END}, 2, ""},
      {"Home", 44, 21, {VK_NEXT, VK_HOME}, 0, ""},
      {"all on one page: PgDn stays", 4, 21, {VK_NEXT}, 0, ""},
      {"all on one page: PgUp stays", 4, 21, {VK_PRIOR}, 0, ""},
      {"detail: PgUp on the first member shows the last", 44, 22, {VK_PRIOR}, 2, "8800000144"},
      {"detail: PgDn on the last member shows the first", 44, 22, {VK_END, VK_NEXT}, 0, "8800000001"},
      {"detail: End", 44, 22, {VK_END}, 2, "8800000144"},
      {"detail: Home", 44, 22, {VK_END, VK_HOME}, 0, "8800000001"},
      {"detail: PgDn", 4, 22, {VK_NEXT}, 0, "8800000002"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state().images.leaguer.Replace(state().images.leaguer.Bytes());
    GrowTo(c.members);
    Run([&](bex::CLeaguer& s) {
      if (c.page == 22) {
        ClickLine(0);
        hl::Key(VK_F2);
      }
      for (UINT k : c.keys) hl::Key(k);
      hl::Call([&] {
        // On the detail page the list's page follows the member: 8800000144, the 44th member, is
        // on page 2.
        EXPECT_EQ(s.proc.view.paging[0].page, c.listPage);
        if (!c.current.empty()) {
          EXPECT_EQ(s.current_member(), c.current);
        }
        if (c.page == 21) {
          // The first line shows the page's first member.
          const int first = c.listPage * 18 + 1;
          // The page's first member is number listPage*18+1. Page 2 gives 37, which is beyond the
          // demo's 4, so the number is 8800000100+37 = 8800000137, the member GrowTo appended at
          // index 36.
          const std::string no =
              first <= 4 ? "880000000" + std::to_string(first) : std::to_string(8800000100LL + first);
          EXPECT_EQ(Line(s, 0).substr(0, 10), no);
        } else {
          EXPECT_EQ(Row(s, "MSNO"), "会员编号:" + c.current);
        }
      });
    });
    // The next case starts from the demo's members.
    inst_.Start(app_);
    // Sets the same three rights SetUp gives, again after the restart.
    state().oper.logged_in = state().oper.leag_read = state().oper.leag_repl = 1;
  }
}

// What the views show of particular values.
TEST_F(MemberScreen, Values) {
  // list may be null and is then skipped; detail is always called, so every case needs one.
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, std::string>> fields;
    std::function<void(bex::CLeaguer&)> list, detail;
  } cases[] = {
      {"a missing type: ten blanks, the label alone, not usable",
       {{"leagrp_no", "99"}},
       [](bex::CLeaguer& s) {
         // Bytes 21–30 of the line hold the type name. Type 99 has no record, so they stay blank
         // and the card counts as not usable.
         EXPECT_EQ(Line(s, 0).substr(21, 10), std::string(10, ' '));
         EXPECT_EQ(Line(s, 0).substr(Line(s, 0).size() - 6), "不可用");
       },
       [](bex::CLeaguer& s) {
         EXPECT_EQ(Row(s, "MSTY"), "会员类型:");
         EXPECT_EQ(Row(s, "MNST"), "状    态:不可使用");
       }},
      {"12345 hundredths show 123.45",
       {{"shop_tax", "12345"}},
       [](bex::CLeaguer& s) { EXPECT_EQ(Line(s, 0).substr(31, 11), "     123.45"); },
       [](bex::CLeaguer& s) { EXPECT_EQ(Row(s, "MTAX"), "会费金额:    123.45"); }},
      {"amounts beyond an int", {{"sum_tax", "9999999999"}},
       [](bex::CLeaguer& s) { EXPECT_EQ(Line(s, 0).substr(42, 11), money::Text(9999999999LL, 11)); },
       [](bex::CLeaguer& s) { EXPECT_EQ(Row(s, "MSUM"), "累计消费:" + money::Text(9999999999LL, 10)); }},
      {"gender T is female", {{"gender", "T"}}, nullptr,
       [](bex::CLeaguer& s) { EXPECT_EQ(Row(s, "MSON").substr(Row(s, "MSON").size() - 2), "女"); }},
      {"gender blank is male", {{"gender", " "}}, nullptr,
       [](bex::CLeaguer& s) { EXPECT_EQ(Row(s, "MSON").substr(Row(s, "MSON").size() - 2), "男"); }},
      {"own state 1 but the type's 0", {{"leagrp_no", "04"}, {"used_flag", "1"}},
       [](bex::CLeaguer& s) { EXPECT_EQ(Line(s, 0).substr(Line(s, 0).size() - 6), "不可用"); },
       [](bex::CLeaguer& s) { EXPECT_EQ(Row(s, "MNST"), "状    态:不可使用"); }},
  };
  // Amounts are hundredths: 12345 shows as 123.45 in the 11-byte list column and the 10-byte
  // detail field. 9999999999 is beyond a 32-bit int, so it is compared with money::Text at the
  // same width.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case restarts the installation first, so the previous case's change does not carry over
    // into the image.
    inst_.Start(app_);
    state().oper.logged_in = state().oper.leag_read = state().oper.leag_repl = 1;
    SetInImage("8800000001", c.fields);
    Run([&](bex::CLeaguer& s) {
      hl::Call([&] {
        if (c.list) c.list(s);
      });
      ClickLine(0);
      hl::Key(VK_F2);
      hl::Call([&] { c.detail(s); });
    });
  }
}

}  // namespace
}  // namespace members
