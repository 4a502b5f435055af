// The member editors through the member screen's keys on the demo shop: what each
// writes to leaguer.kuv and leagrp.kuv, what it refuses, and what it publishes.
#include <vector>

#include "tests/backoffice/people/MemberFixture.h"

namespace members {
namespace {

struct Case {
  const char* name;
  bool detail;  // on page 22 (line 0, then F2), else page 21 with line 0 clicked
  std::function<void(std::vector<std::string>* messages)> script;
  std::function<void(bex::CLeaguer&, const std::vector<std::string>& messages)> check;
};

void RunCases(bex::CBexApp& app, const std::vector<Case>& cases,
              const std::function<int(const std::function<void(bex::CLeaguer&)>&)>& run) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case on a fresh copy of the demo shop.
    BexInstallation fresh("station = 1\n");
    fresh.Start(app);
    auto& o = state().oper;
    // Only login and the member read and replace rights are set. Without leag_repl the editors
    // would have no right to write.
    o.logged_in = o.leag_read = o.leag_repl = 1;
    std::vector<std::string> messages;
    const int result = run([&](bex::CLeaguer& s) {
      ClickLine(0);
      if (c.detail) hl::Key(VK_F2);
      c.script(&messages);
      // hl::Call queues the check, so it runs when the queue reaches it. That is after every key
      // the script queued, with the screen still open.
      hl::Call([&] { c.check(s, messages); });
    });
    EXPECT_EQ(result, IDCANCEL) << "a prompt was left open";
  }
}

// The soft key of the detail page that sends the code (11 to 16), in the second row.
void DetailKey(int code) { hl::Click(20 + (code - 11) * 128 + 60, 540 + 19); }

const std::string kChen = "8800000001";

TEST_F(MemberScreen, Editors) {
  const std::vector<Case> cases = {
      {"name 1 replaces name 2", false,
       [](auto*) {
         // 'C' edits name 1. The check expects leag_namc and leag_name both to hold it, and the
         // line's name column from offset 11 to show it.
         hl::Key('C');
         EntryText(Utf8(u8"张三"));
       },
       [](bex::CLeaguer& s, auto&) {
         EXPECT_EQ(MemberField(kChen, "leag_namc"), "张三");
         EXPECT_EQ(MemberField(kChen, "leag_name"), "张三");
         EXPECT_EQ(Line(s, 0).substr(11, 4), "张三");
       }},
      {"name 2 alone leaves name 1", false,
       [](auto*) {
         // 'D' writes leag_name alone, so leag_namc keeps the demo name.
         hl::Key('D');
         EntryText("Zhang");
       },
       [](bex::CLeaguer&, auto&) {
         EXPECT_EQ(MemberField(kChen, "leag_namc"), "陈建国");
         EXPECT_EQ(MemberField(kChen, "leag_name"), "Zhang");
       }},
      {"a confirmed empty text clears the birthday", true,
       [](auto*) {
         // On the detail page, code 11 edits the birthday. An empty entry that is confirmed clears
         // son_day and blanks the date in the MSON row.
         DetailKey(11);
         EntryText("");
       },
       [](bex::CLeaguer& s, auto&) {
         EXPECT_EQ(MemberField(kChen, "son_day"), "");
         EXPECT_EQ(Row(s, "MSON").substr(0, 19), "出生日期:          ");
       }},
      {"but not the phone", false,
       [](auto*) {
         // The same empty entry on the phone is not written, and the demo number stays.
         hl::Key('F');
         EntryText("");
       },
       [](bex::CLeaguer&, auto&) { EXPECT_EQ(MemberField(kChen, "phone"), "13800138001"); }},
      {"a cancelled text changes nothing", false,
       [](auto*) {
         hl::Key('I');
         hl::Type("x");
         EntryCancel();
       },
       [](bex::CLeaguer&, auto&) { EXPECT_EQ(MemberField(kChen, "remark"), "老客户"); }},
      {"the phone", false,
       [](auto*) {
         hl::Key('F');
         EntryText("020-1234");
       },
       [](bex::CLeaguer&, auto&) { EXPECT_EQ(MemberField(kChen, "phone"), "020-1234"); }},
      {"postal code: Esc keeps it", true,
       [](auto*) {
         // Code 15 edits the postal code. Esc discards the keyed digits, so mail keeps 510000.
         DetailKey(15);
         Keys("123");
         Esc();
       },
       [](bex::CLeaguer&, auto&) { EXPECT_EQ(MemberField(kChen, "mail"), "510000"); }},
      {"postal code: Enter with nothing clears it", true,
       [](auto*) {
         DetailKey(15);
         Enter();
       },
       [](bex::CLeaguer& s, auto&) {
         EXPECT_EQ(MemberField(kChen, "mail"), "");
         EXPECT_EQ(Row(s, "MAIL"), "邮  编 :        ");
       }},
      {"postal code: 5 is stored", true,
       [](auto*) {
         DetailKey(15);
         Keys("5");
         Enter();
       },
       [](bex::CLeaguer&, auto&) { EXPECT_EQ(MemberField(kChen, "mail"), "5"); }},
      {"postal code: at most 8 digits", true,
       [](auto*) {
         DetailKey(15);
         // Ten digits are keyed and eight kept: the prompt takes no more than 8.
         Keys("1234567890");
         Enter();
       },
       [](bex::CLeaguer&, auto&) { EXPECT_EQ(MemberField(kChen, "mail"), "12345678"); }},
      {"an amount of 0 is written", false,
       [](auto*) {
         // 'K' edits shop_tax. A 0 is stored as "0" rather than being treated as no entry.
         hl::Key('K');
         Keys("0");
         Enter();
       },
       [](bex::CLeaguer&, auto&) { EXPECT_EQ(MemberField(kChen, "shop_tax"), "0"); }},
      {"a cancelled amount keeps the old one", false,
       [](auto*) {
         hl::Key('L');
         Keys("7");
         Esc();
       },
       [](bex::CLeaguer&, auto&) { EXPECT_EQ(MemberField(kChen, "sum_tax"), "568000"); }},
      {"an amount with decimals, in hundredths", false,
       [](auto*) {
         // Amounts are stored in hundredths: 123.45 is written as 12345. The line shows it back as
         // 123.45, right-aligned in 11 columns from offset 53.
         hl::Key('M');
         Keys("123.45");
         Enter();
       },
       [](bex::CLeaguer& s, auto&) {
         EXPECT_EQ(MemberField(kChen, "over_tax"), "12345");
         EXPECT_EQ(Line(s, 0).substr(53, 11), "     123.45");
       }},
      {"the amount prompt takes at most what the field holds", false,
       [](auto*) {
         // From 123456789.12 the prompt keeps seven whole digits (1234567) and the decimals .12.
         // The 8 and 9 are dropped, giving 123456712 hundredths.
         hl::Key('K');
         Keys("123456789.12");
         Enter();
       },
       [](bex::CLeaguer&, auto&) { EXPECT_EQ(MemberField(kChen, "shop_tax"), "123456712"); }},
      {"card state 2 turns every member of the type 不可用, and leagrp.kuv is published", false,
       [](auto*) {
         // 'J' item 2 marks the member's type 01 unusable in leagrp.kuv. The member's own
         // used_flag stays 1, yet the line reads 不可用. Only leagrp.kuv is published.
         hl::Key('J');
         Item(2);
       },
       [](bex::CLeaguer& s, auto&) {
         EXPECT_EQ(fieldtext::Trim(FileField(kTypes, "leagrp_no", "01", "used_flag")), "0");
         EXPECT_EQ(MemberField(kChen, "used_flag"), "1");
         EXPECT_EQ(Line(s, 0).substr(Line(s, 0).size() - 6), "不可用");
         EXPECT_EQ(Renewed("leagrp.kuv"), 1);
         EXPECT_EQ(Renewed("leaguer.kuv"), 0);
       }},
      {"card state 3 restores them", false,
       [](auto*) {
         // Item 3 after item 2 makes type 01 usable again. Each state change publishes leagrp.kuv,
         // so the count is 2.
         hl::Key('J');
         Item(2);
         hl::Key('J');
         Item(3);
       },
       [](bex::CLeaguer& s, auto&) {
         EXPECT_EQ(fieldtext::Trim(FileField(kTypes, "leagrp_no", "01", "used_flag")), "1");
         EXPECT_EQ(Line(s, 0).substr(Line(s, 0).size() - 6), "可使用");
         EXPECT_EQ(Renewed("leagrp.kuv"), 2);
       }},
      {"card state 0 on the member alone", false,
       [](auto*) {
         hl::Key('J');
         Item(0);
       },
       [](bex::CLeaguer& s, auto&) {
         EXPECT_EQ(MemberField(kChen, "used_flag"), "0");
         EXPECT_EQ(fieldtext::Trim(FileField(kTypes, "leagrp_no", "01", "used_flag")), "1");
         EXPECT_EQ(Line(s, 0).substr(Line(s, 0).size() - 6), "不可用");
         EXPECT_EQ(Line(s, 1).substr(Line(s, 1).size() - 6), "可使用");
       }},
      {"the loss toggled once", false,
       [](auto*) {
         // Delete asks before toggling the loss, and Enter confirms. Two confirmed toggles leave
         // lossed other than T; Esc declines and writes nothing.
         hl::Key(VK_DELETE);
         Enter();
       },
       [](bex::CLeaguer& s, auto&) {
         EXPECT_EQ(MemberField(kChen, "lossed"), "T");
         EXPECT_EQ(Line(s, 0).substr(Line(s, 0).size() - 6), "已挂失");
       }},
      {"the loss toggled twice", false,
       [](auto*) {
         hl::Key(VK_DELETE);
         Enter();
         hl::Key(VK_DELETE);
         Enter();
       },
       [](bex::CLeaguer& s, auto&) {
         EXPECT_NE(MemberField(kChen, "lossed"), "T");
         EXPECT_EQ(Line(s, 0).substr(Line(s, 0).size() - 6), "可使用");
       }},
      {"the loss declined", false,
       [](auto*) {
         hl::Key(VK_DELETE);
         Esc();
       },
       [](bex::CLeaguer&, auto&) { EXPECT_NE(MemberField(kChen, "lossed"), "T"); }},
      {"the gender toggled from the detail", true,
       [](auto*) {
         // Code 12 toggles the gender after Enter confirms. The field becomes T and the MSON row
         // ends in 女.
         DetailKey(12);
         Enter();
       },
       [](bex::CLeaguer& s, auto&) {
         EXPECT_EQ(MemberField(kChen, "gender"), "T");
         EXPECT_EQ(Row(s, "MSON").substr(Row(s, "MSON").size() - 2), "女");
       }},
      {"the type from the chooser, published", false,
       [](auto*) {
         // 'B' opens the type chooser, and item 1 gives type 02, shown as 银卡. The check expects
         // leaguer.kuv to be published once.
         hl::Key('B');
         Item(1);
       },
       [](bex::CLeaguer& s, auto&) {
         EXPECT_EQ(MemberField(kChen, "leagrp_no"), "02");
         EXPECT_EQ(Line(s, 0).substr(21, 4), "银卡");
         EXPECT_EQ(Renewed("leaguer.kuv"), 1);
       }},
      {"renumbered", false,
       [](auto*) {
         // 'A' renumbers. The first Enter answers the number prompt and the second the prompt
         // after it. The record moves to the new number, the old one is gone, and the screen
         // follows the member.
         hl::Key('A');
         Keys("8800000055");
         Enter();
         Enter();
       },
       [](bex::CLeaguer& s, auto&) {
         EXPECT_EQ(MemberField("8800000055", "leag_namc"), "陈建国");
         EXPECT_EQ(MemberField(kChen, "leag_namc"), "<none>");
         EXPECT_EQ(s.current_member(), "8800000055");
         EXPECT_EQ(Line(s, 0).substr(0, 10), "8800000055");
       }},
      {"renumber to a taken number: refused before the old one is looked up", false,
       [](auto* m) {
         // The taken number is refused at once, and the message is the only one shown. The old
         // record keeps its name.
         hl::Key('A');
         Keys("8800000002");
         Enter();
         Message(m);
       },
       [](bex::CLeaguer&, const std::vector<std::string>& m) {
         EXPECT_EQ(m, std::vector<std::string>{"会员用户编号8800000002已存在!"});
         EXPECT_EQ(MemberField(kChen, "leag_namc"), "陈建国");
       }},
      {"renumber to a blank number: refused, as every blank number", false,
       [](auto* m) {
         // A blank number gets its own message. No record with a blank number appears, and the
         // chosen member stays kChen.
         hl::Key('A');
         Enter();
         Message(m);
       },
       [](bex::CLeaguer& s, const std::vector<std::string>& m) {
         EXPECT_EQ(m, std::vector<std::string>{"会员用户编号不能为空!"});
         EXPECT_EQ(MemberField(kChen, "leag_namc"), "陈建国");
         EXPECT_EQ(MemberField("", "leag_namc"), "<none>");
         EXPECT_EQ(s.current_member(), kChen);
       }},
      {"adding an existing number", false,
       [](auto* m) {
         // Insert adds a member. An existing number is refused: the screen stays on page 21 and
         // the image still counts 4 members.
         hl::Key(VK_INSERT);
         Keys("8800000002");
         Enter();
         Message(m);
       },
       [](bex::CLeaguer& s, const std::vector<std::string>& m) {
         EXPECT_EQ(m, std::vector<std::string>{"会员用户编号8800000002已经存在"});
         EXPECT_EQ(state().menu_level, 21);
         EXPECT_EQ(s.proc.leaguer.GetCount(), 4);
       }},
      {"adding a blank number: refused, as every blank number", false,
       [](auto* m) {
         hl::Key(VK_INSERT);
         Enter();
         Message(m);
       },
       [](bex::CLeaguer& s, const std::vector<std::string>& m) {
         EXPECT_EQ(m, std::vector<std::string>{"会员用户编号不能为空!"});
         EXPECT_EQ(state().menu_level, 21);
         EXPECT_EQ(MemberField("", "leag_no"), "<none>");
         EXPECT_EQ(s.proc.leaguer.GetCount(), 4);
       }},
      {"adding a member opens its detail", false,
       [](auto*) {
         // A free number is added with an empty name, and the screen moves to page 22 on the new
         // member.
         hl::Key(VK_INSERT);
         Keys("8800000009");
         Enter();
       },
       [](bex::CLeaguer& s, auto&) {
         EXPECT_EQ(state().menu_level, 22);
         EXPECT_EQ(s.current_member(), "8800000009");
         EXPECT_EQ(Row(s, "MSNO"), "会员编号:8800000009");
         EXPECT_EQ(MemberField("8800000009", "leag_no"), "8800000009");
         EXPECT_EQ(MemberField("8800000009", "leag_namc"), "");
       }},
      {"a card number another member carries is refused", false,
       [](auto* m) {
         // 'E' edits the card number. One already held by 8800000002 is refused with the holder
         // named, and the old card number stays.
         hl::Key('E');
         EntryText("2864434397");
         Message(m);
       },
       [](bex::CLeaguer&, const std::vector<std::string>& m) {
         ASSERT_EQ(m.size(), 1u);
         EXPECT_NE(m[0].find("8800000002"), std::string::npos) << m[0];
         EXPECT_EQ(MemberField(kChen, "leag_icno"), "3405691582");
       }},
      {"a card number of no other member", false,
       [](auto*) {
         hl::Key('E');
         EntryText("7777777777");
       },
       [](bex::CLeaguer&, auto&) { EXPECT_EQ(MemberField(kChen, "leag_icno"), "7777777777"); }},
  };
  RunCases(app_, cases, [this](const auto& script) { return Run(script); });
}

// An amount wider than its field is refused with a message before the file is opened,
// never cut (a one-digit field stands in for a full one).
TEST_F(MemberScreen, AnAmountTooWideIsRefused) {
  std::vector<std::string> m;
  inst_.UseScreen();
  // The box that the refused write shows is caught into m.
  Message(&m);
  bex::CProc proc;
  bex::EditTable t = proc.MemberTable();
  ASSERT_TRUE(proc.FindInImage(t, {kChen}));
  // The amount 12 does not fit the one-digit used_flag. It is refused, and both the file and the
  // cursor keep 1.
  EXPECT_FALSE(proc.WriteMoney(t, {kChen}, "used_flag", 12));
  ASSERT_EQ(m.size(), 1u);
  EXPECT_NE(m[0].find("金额超出字段宽度"), std::string::npos) << m[0];
  EXPECT_EQ(MemberField(kChen, "used_flag"), "1");
  EXPECT_EQ(proc.leaguer.GetInt("used_flag"), 1);
  // Ten nines fit shop_tax. They are written and read back unchanged from both the file and the
  // cursor.
  EXPECT_TRUE(proc.WriteMoney(t, {kChen}, "shop_tax", 9999999999LL));
  EXPECT_EQ(MemberField(kChen, "shop_tax"), "9999999999");
  EXPECT_EQ(proc.leaguer.GetMoney("shop_tax"), 9999999999LL);
}

// Renumbering with no member chosen: the new number is asked, then the old one is missing.
TEST_F(MemberScreen, RenumberWithoutAMember) {
  std::vector<std::string> m;
  // No line is clicked, so no member is chosen. The first renumber passes the new-number check and
  // then finds the old number missing.
  Run([&](bex::CLeaguer&) {
    hl::Key('A');
    Keys("8800000077");
    Enter();
    Message(&m);
    // A taken number with no member chosen gets the taken message, not the missing one. The check
    // for the new number comes before the lookup of the old.
    hl::Key('A');
    Keys("8800000003");
    Enter();
    Message(&m);
  });
  EXPECT_EQ(m, (std::vector<std::string>{"会员用户编号不存在!", "会员用户编号8800000003已存在!"}));
}

}  // namespace
}  // namespace members
