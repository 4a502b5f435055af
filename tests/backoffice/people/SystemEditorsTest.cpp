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
      // One reading: the rate as the list shows it, a decimal (7 is 7.0000).
      {"7", true, 70000},      {"7.0", true, 70000},   {"0.92", true, 9200},   {"7.25", true, 72500},
      {"0.93", true, 9300},    {"1.5", true, 15000},   {"7.1", true, 71000},   {" 10 ", true, 100000},
      {"0", false, 0},         {"0.0", false, 0},      {"-1", false, 0},       {"abc", false, 0},
      {"", false, 0},          {"1.23456", false, 0},  {"1.", false, 0},       {"123456789", false, 0},
      {"9999.9999", true, 99999999}, {"10000", false, 0}, {"1,5", false, 0},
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
      "message:比率\"0\"不正确!\n请输入比率, 最多四位小数\n(如7.1或0.93)。",
      "message:比率\"-1\"不正确!\n请输入比率, 最多四位小数\n(如7.1或0.93)。",
      "message:比率\"abc\"不正确!\n请输入比率, 最多四位小数\n(如7.1或0.93)。",
      "message:比率\"123456789\"不正确!\n请输入比率, 最多四位小数\n(如7.1或0.93)。",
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

namespace systemtest {
namespace {

// The rate is asked as the list shows it and what is typed is read as that decimal; the
// file keeps ten-thousandths.
TEST_F(SystemScreen, PaymentRateHasOneReading) {
  const std::string payment = Work("payment.kuv");
  std::vector<std::string> prefilled;
  const char* const typed[] = {"7", "7.0", "0.92", "7.25"};
  std::vector<std::string> stored;
  Run([&](bex::CSystem&) {
    hl::Key(VK_F5);
    ClickLine(1);  // 1002 港币
    for (const char* text : typed) {
      hl::Key(38);
      hl::Call([&] {
        auto* e = dynamic_cast<bex::CEnterhz*>(ui::Kit::Get().Top());
        prefilled.push_back(e != nullptr ? e->edit_text : "<no entry>");
      });
      EntryText(text);
      hl::Call([&] { stored.push_back(Field(payment, "pay_no", "1002", "pay_rate")); });
    }
  });
  EXPECT_EQ(prefilled, (std::vector<std::string>{"0.9200", "7.0000", "7.0000", "0.9200"}));
  EXPECT_EQ(stored, (std::vector<std::string>{"70000", "70000", "9200", "72500"}));
}

TEST_F(SystemScreen, DiscountTypesAndCategories) {
  const std::string agiotype = Work("agiotype.kuv");
  const int typesPublished = Counter(agiotype), ratesPublished = Counter(kFoodagio);
  std::vector<std::string> seen;
  Run([&](bex::CSystem& s) {
    hl::Key(VK_F6);
    // A new type: its line, and 48 refused until its extend flag is set.
    hl::Key(45);
    Keys("07");
    Enter();
    hl::Call([&] {
      EXPECT_EQ(s.current_key(), "07");
      EXPECT_EQ(Line(s, 7), " 07" + std::string(4 + 8 + 4 + 8 + 8, ' ') + "0" + std::string(9, ' ') + "  0%" +
                                std::string(18, ' ') + "0");
    });
    hl::Key('0');
    Front(&seen);
    Enter();
    // Rates: 150 is held to 100, -5 to 0, letters are 0, 12 is 12.
    // (-5 cannot be typed here: the prompt takes digits and capitals.)
    for (const char* typed : {"150", "ABC", "12"}) {
      hl::Key(44);
      Keys(typed);
      Enter();
      hl::Call([&, typed] {
        const int want = std::string(typed) == "150" ? 100 : std::string(typed) == "12" ? 12 : 0;
        EXPECT_EQ(Field(agiotype, "agio_no", "07", "agio_rate"), std::to_string(want)) << typed;
      });
    }
    // Renumber refusals: a number in use, one too wide, a blank one.
    for (const char* typed : {"01", ""}) {
      hl::Key(40);
      Keys(typed);
      Enter();
      Front(&seen);
      Enter();
    }
    hl::Key(47);
    Enter();
    hl::Key('0');
    hl::Call([&] {
      EXPECT_EQ(state().menu_level, 87);
      EXPECT_EQ(Line(s, 0), " ");
    });
    // A row, its category chosen after its line, its rate.
    hl::Key('8');
    ClickLine(0);
    hl::Key('7');
    Keys("2");  // 热菜
    hl::Key('5');
    Keys("18");
    Enter();
    hl::Call([&] {
      EXPECT_EQ(Line(s, 0), " 07           02        18%");
      EXPECT_EQ(s.current_key(), "0702");
    });
    // Back, then a row for 06 after 07's rows in the file: 06 lists all of its rows.
    hl::Key('2');
    hl::Call([&] { EXPECT_EQ(s.last_selection(), "*"); });
    ClickLine(5);
    hl::Key('0');
    hl::Key('8');
    hl::Call([&] {
      EXPECT_EQ(Line(s, 3), " 06" + std::string(20, ' ') + "  0%");
      EXPECT_EQ(Line(s, 0), " 06           01        20%");
      EXPECT_TRUE(hl::SaveScreen(Png("bex_system_87_rows")));
    });
    // Delete 02 from page 86: its line blank, its name in the question.
    hl::Key('2');
    ClickLine(1);
    hl::Key(46);
    Front(&seen);
    Enter();
    hl::Call([&] {
      EXPECT_EQ(Line(s, 1), "   " + std::string(4 + 8 + 4 + 8 + 8, ' ') + "0" + std::string(9, ' ') + "  0%" +
                                std::string(18, ' ') + "0");
    });
  });
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "message:拓展标记为0,不能使用!",
                      "message:折扣编号01已存在!",
                      "message:折扣编号不能为空!",
                      "mode 24:|ISOK|是|ISNO|否|MSGI|信息提示|MES1|删除02折扣?|MES2|折扣名称:九折|",
                  }));
  EXPECT_EQ(Records(agiotype, {"agio_no", "agio_rate", "extend"}),
            "01|5|0;|0|0;03|12|0;04|20|0;05|50|0;06|10|1;1|10|0;07|12|1;");
  EXPECT_EQ(Records(kFoodagio, {"agio_no", "kind_no", "agio_rate"}), "06|01|20;06|02|15;06|07|0;07|02|18;06||;");
  // add, three rates, extend, delete; two category writes and two adds.
  EXPECT_EQ(Counter(agiotype) - typesPublished, 6);
  EXPECT_EQ(Counter(kFoodagio) - ratesPublished, 4);
}

TEST_F(SystemScreen, ReasonsPeriodsWeather) {
  const std::string reason = Work("reason.kuv"), worktime = Work("worktime.kuv"), weather = Work("weather.kuv");
  const std::string renewal = inst_.Read(kRenewalPath);
  std::vector<std::string> seen;
  Run([&](bex::CSystem& s) {
    hl::Key(VK_F2);
    hl::Key(39);
    Keys("07");
    Enter();
    hl::Call([&] { EXPECT_EQ(Line(s, 6), "  07" + std::string(38, ' ')); });
    ClickLine(6);
    for (UINT k : {36, 37, 38}) {
      hl::Key(k);
      Enter();
    }
    hl::Call([&] { EXPECT_EQ(Line(s, 6).substr(30), "√   √   √"); });
    hl::Key(34);
    EntryText(Utf8(u8"上错菜"));
    // Renumber to a number in use.
    hl::Key(33);
    Keys("01");
    Enter();
    Front(&seen);
    Enter();
    // A period closed, made available.
    hl::Key(VK_F3);
    ClickLine(4);
    hl::Key(38);
    Front(&seen);
    Enter();
    hl::Call([&] { EXPECT_EQ(Line(s, 4).substr(Line(s, 4).size() - 4), "可用"); });
    hl::Key(36);
    EntryText("abc");
    // The weather renumber takes one character.
    hl::Key(VK_F4);
    ClickLine(0);
    hl::Key(33);
    Keys("67");
    Enter();
    Front(&seen);
    Enter();
    hl::Key(36);
    Keys("2");
    Enter();
    Front(&seen);
    Enter();
  });
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "message:原因编号01        已存在!",
                      "mode 24:|ISOK|是|ISNO|否|MSGI|信息|MES1|修改关闭设置|MES2|是否现在修改? |",
                      "mode 23:|FDNO|:1|FDNM|:Sunny|STOP|修改|FDST|:新编号为6!|",
                      "message:天气编号2         已经存在",
                  }));
  const std::string reasons = Records(reason, {"reason_no", "reasonnamc", "avoid", "remove", "gift"});
  EXPECT_EQ(reasons.substr(reasons.rfind(";07|")), ";07|上错菜|T|T|T;");
  EXPECT_EQ(Field(worktime, "period_no", "05", "no"), "1");
  EXPECT_EQ(Field(worktime, "period_no", "05", "start_time"), "abc");
  EXPECT_EQ(Records(weather, {"tq_no"}), "6;2;3;4;5;");
  // These tables are read at a station's start: nothing published.
  EXPECT_EQ(inst_.Read(kRenewalPath), renewal);
}

}  // namespace
}  // namespace systemtest

namespace systemtest {
namespace {

// Page 87 takes a whole key (agio_no + kind_no), never a part of one, and no empty key;
// a delete whose file cannot be opened says so and publishes nothing.
TEST_F(SystemScreen, CategoryKeysAndAFailedDelete) {
  const std::string agiotype = Work("agiotype.kuv");
  const int published = Counter(agiotype), ratesPublished = Counter(kFoodagio);
  std::vector<std::string> seen;
  Run([&](bex::CSystem& s) {
    hl::Key(VK_F6);
    ClickLine(5);
    hl::Key('0');
    ClickLine(4);  // a blank line: no key
    for (UINT k : {'5', '6', '7'}) hl::Key(k);
    Front(&seen);
    // "06" is a part of every key of the type, and the whole of none.
    hl::Call([&] { s.RenumberCategoryDiscount("06", ""); });
    Front(&seen);
    Enter();
    hl::Call([&] { s.RenumberCategoryDiscount("0601", "07"); });
    Front(&seen);
    Esc();
    hl::Key('2');
    ClickLine(1);
    hl::Call([&] { inst_.Remove("Y:\\zovur\\work\\agiotype.KUV"); });
    hl::Key(46);
    Enter();
    Front(&seen);
    Enter();
  });
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], "screen");
  EXPECT_EQ(seen[1], "message:折扣编号06不存在!");
  EXPECT_EQ(seen[2], "mode 23:|FDNO|:06|FDNM|:06|STOP|修改|FDST|:新编号为07!|");
  EXPECT_EQ(seen[3].substr(0, 21), "message:agiotype.kuv\n");
  EXPECT_EQ(Counter(agiotype), published);
  EXPECT_EQ(Counter(kFoodagio), ratesPublished);
  EXPECT_EQ(Records(kFoodagio, {"agio_no", "kind_no", "agio_rate"}), "06|01|20;06|02|15;06|07|0;");
}

}  // namespace
}  // namespace systemtest
