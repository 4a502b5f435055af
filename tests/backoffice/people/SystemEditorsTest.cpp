// The code-table screen's editors on the demo shop: adds, renumbers, texts, toggles, the
// payment rate and kind, the discount types and their category discounts, rights, and
// the page changes' highlights.
#include "tests/backoffice/people/SystemFixture.h"

#include "backoffice/shell/State.h"
#include "storage/MemDbf.h"

namespace systemtest {
namespace {

TEST(SystemRules, PayRates) {
  struct Case {
    const char* typed;
    bool ok;
    int64_t rate;
  } cases[] = {
      {"9200", true, 9200},   {"0.93", true, 9300},  {"1.5", true, 15000},   {"7.1", true, 71000},
      {" 10000 ", true, 10000}, {"0", false, 0},   {"0.0", false, 0},      {"-1", false, 0},
      {"abc", false, 0},      {"", false, 0},       {"1.23456", false, 0},  {"1.", false, 0},
      {"123456789", false, 0}, {"99999999", true, 99999999}, {"9999.9999", true, 99999999}, {"10000.0000", false, 0}, {"1,5", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    int64_t rate = 0;
    EXPECT_EQ(bex::ParsePayRate(c.typed, 8, &rate), c.ok);
    if (c.ok) {
      EXPECT_EQ(rate, c.rate);
    }
  }
}

TEST(SystemRules, DiscountRatesAndKinds) {
  for (const auto& [typed, rate] : std::vector<std::pair<const char*, int>>{
           {"150", 100}, {"-5", 0}, {"abc", 0}, {"12", 12}, {"100", 100}, {"0", 0}, {"18%", 18}}) {
    SCOPED_TRACE(typed);
    EXPECT_EQ(bex::ParseDiscountRate(typed), rate);
  }
  EXPECT_EQ(bex::PayKindText("2000"), "会员卡");
  EXPECT_EQ(bex::PayKindText("1000"), "现金  ");
  EXPECT_EQ(bex::PayKindText("    "), "      ");
  EXPECT_EQ(bex::PayKindText("9000"), "      ");
}

// The last selection after each step: page changes, clicks, the branch to page 87.
TEST_F(SystemScreen, PageChangeHighlights) {
  struct Step {
    std::function<void()> input;
    int page;
    const char* current;
    const char* last;
  };
  const Step steps[] = {
      {[] { ClickLine(0); }, 81, "00001", "00001"},
      {[] { hl::Key(VK_F2); }, 82, "00001", "*"},  // from the companies: nothing
      {[] { ClickLine(1); }, 82, "02", "02"},
      {[] { hl::Key(VK_F3); }, 83, "02", "02"},  // among 82-85: the current key
      {[] { hl::Key(VK_F6); }, 86, "02", "*"},   // to 86: nothing
      {[] { hl::Key(VK_F5); }, 85, "02", "02"},
      {[] { hl::Key(28); }, 81, "02", "02"},
      {[] { hl::Key(VK_F6); }, 86, "02", "*"},
      {[] { ClickLine(5); }, 86, "06", "06"},
      {[] { hl::Key('0'); }, 87, "06", "06"},  // to a type's categories: unchanged
      {[] { hl::Key(28); }, 87, "06", "06"},   // 87 has no first-page key
      {[] { hl::Key(VK_F2); }, 87, "06", "06"},  // nor page keys
      {[] { ClickLine(1); }, 87, "0602", "0602"},
      {[] { hl::Key('2'); }, 86, "0602", "*"},  // back: nothing
  };
  Run([&](bex::CSystem& s) {
    for (size_t i = 0; i < std::size(steps); ++i) {
      steps[i].input();
      hl::Call([&, i] {
        SCOPED_TRACE(i);
        EXPECT_EQ(state().menu_level, steps[i].page);
        EXPECT_EQ(s.current_key(), steps[i].current);
        EXPECT_EQ(s.last_selection(), steps[i].last);
      });
    }
    hl::Call([] { EXPECT_TRUE(hl::SaveScreen(Png("bex_system_back_to_86"))); });
  });
}

// A blank line (or none chosen) makes A and B do nothing; without sys_repl no writing key
// changes a table, paging still works.
TEST_F(SystemScreen, NothingChosenAndNoRight) {
  const auto before = inst_.Snapshot();
  std::vector<std::string> seen;
  Run([&](bex::CSystem&) {
    hl::Key('A');
    hl::Key('B');
    Front(&seen);
    ClickLine(3);
    hl::Key('A');
    hl::Key('B');
    Front(&seen);
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"screen", "screen"}));
  EXPECT_EQ(inst_.Snapshot(), before);

  Rights(0);
  seen.clear();
  Run([&](bex::CSystem& s) {
    ClickLine(0);
    for (UINT k : {'A', 'B'}) hl::Key(k);
    Front(&seen);
    hl::Key(VK_F2);
    ClickLine(0);
    for (UINT k = 33; k <= 39; ++k) hl::Key(k);
    Front(&seen);
    hl::Key(VK_F5);
    for (UINT k = 35; k <= 43; ++k) hl::Key(k);
    Front(&seen);
    hl::Key(VK_F6);
    ClickLine(5);
    for (UINT k = 40; k <= 48; ++k) hl::Key(k);
    Front(&seen);
    hl::Call([&] { EXPECT_EQ(state().menu_level, 86); });
    // Paging needs no right: PgDn past the only page comes back to it, PgUp wraps.
    hl::Key(VK_PRIOR);
    hl::Call([&] { EXPECT_EQ(s.paging().page, 0); });
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"screen", "screen", "screen", "screen"}));
  EXPECT_EQ(inst_.Snapshot(), before);
}

TEST_F(SystemScreen, PaymentMethods) {
  const std::string payment = Work("payment.kuv");
  const int published = Counter(payment);
  std::vector<std::string> seen;
  Run([&](bex::CSystem& s) {
    hl::Key(VK_F5);
    // A new method: the line shows 0.0000, no kind, no card, ×, and no card length.
    hl::Key(43);
    Keys("6001");
    Enter();
    hl::Call([&] {
      EXPECT_EQ(s.current_key(), "6001");
      EXPECT_EQ(s.last_selection(), "6001");
      EXPECT_EQ(Line(s, 8), "6001" + std::string(26, ' ') + "   0.0000" + std::string(23, ' ') + "×" + std::string(7, ' '));
      EXPECT_TRUE(hl::SaveScreen(Png("bex_system_85_added")));
    });
    // The number exists; Enter with nothing typed; one wider than pay_no.
    for (const char* typed : {"6001", "", "10011"}) {
      hl::Key(43);
      Keys(typed);
      Enter();
      Front(&seen);
      Enter();
    }
    // Rates: refused entries say so and change nothing; a decimal is read with four places.
    ClickLine(1);  // 1002 港币
    for (const char* typed : {"1.5", "0", "-1", "abc", "123456789", "0.93"}) {
      hl::Key(38);
      EntryText(typed);
      Front(&seen);
      if (std::string(typed) == "1.5") hl::Call([&] { EXPECT_EQ(Line(s, 1).substr(30, 9), "   1.5000"); });
      else if (std::string(typed) != "0.93") Enter();
    }
    hl::Call([&] { EXPECT_EQ(Line(s, 1).substr(30, 9), "   0.9300"); });
    // Kind 2000 shows 会员卡; the flags flip after their question.
    hl::Key(39);
    EntryText("2000");
    hl::Key(40);
    Front(&seen);
    Enter();
    hl::Key(41);
    Enter();
    hl::Call([&] {
      EXPECT_EQ(Line(s, 1).substr(44, 6), "会员卡");
      EXPECT_EQ(Line(s, 1).substr(54, 2), "有");
      EXPECT_EQ(Line(s, 1).substr(62, 2), "×");
    });
    // Renumber refusals: a number in use, then a missing one.
    hl::Key(35);
    Keys("1001");
    Enter();
    Front(&seen);
    Enter();
  });
  const std::vector<std::string> expected = {
      "message:付款方式编号6001      已经存在",
      "message:付款方式编号不能为空!",
      "message:付款方式编号10011太长,最多4位!",
      "screen",
      "message:比率\"0\"不正确!\n请输入万分之几的整数(10000为1.0000),\n或最多四位小数(如0.93)。",
      "message:比率\"-1\"不正确!\n请输入万分之几的整数(10000为1.0000),\n或最多四位小数(如0.93)。",
      "message:比率\"abc\"不正确!\n请输入万分之几的整数(10000为1.0000),\n或最多四位小数(如0.93)。",
      "message:比率\"123456789\"不正确!\n请输入万分之几的整数(10000为1.0000),\n或最多四位小数(如0.93)。",
      "screen",
      "mode 24:|ISOK|是|ISNO|否|MSGI|信息|MES1|修改卡号是否存在|MES2|是否现在修改? |",
      "message:付款方式编号1001 已存在!",
  };
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(Records(payment, {"pay_no"}), "1001;1002;1003;2001;3001;4001;4002;5001;6001;");
  EXPECT_EQ(Field(payment, "pay_no", "1002", "pay_rate"), "9300");
  EXPECT_EQ(Field(payment, "pay_no", "1002", "pay_wise"), "2000");
  EXPECT_EQ(Field(payment, "pay_no", "1002", "have_card"), "1");
  EXPECT_EQ(Field(payment, "pay_no", "1002", "have_tips"), "0");
  // The add, the two rates, the kind and the two flags were each published.
  EXPECT_EQ(Counter(payment) - published, 6);
}

}  // namespace
}  // namespace systemtest
