// The code-table screen's pages on the demo shop: the lists, their pictures, the page
// changes and their highlights, paging.
#include "backoffice/report/ReportSink.h"
#include "platform/file/FileSystem.h"
#include "storage/MemDbf.h"
#include "tests/backoffice/report/ReportFixture.h"
#include "tests/backoffice/people/SystemFixture.h"

namespace systemtest {
namespace {

TEST_F(SystemScreen, PagesOfTheDemoShop) {
  Run([](bex::CSystem& s) {
    hl::Call([&] {
      EXPECT_EQ(state().menu_level, 81);
      EXPECT_EQ(s.current_key(), "*");
      EXPECT_EQ(s.last_selection(), "*");
      EXPECT_EQ(s.proc.slots[100].caption, "   公司编号   名 称1    名 称2          简称");
      EXPECT_EQ(Line(s, 0), "00001:00001   福满楼酒家          Fortune Ho福满楼    ");
      EXPECT_EQ(LineKey(s, 0), "00001");
      EXPECT_EQ(LineKey(s, 1), "");
      EXPECT_TRUE(hl::SaveScreen(Png("bex_system_81")));
    });
    hl::Key(VK_F2);
    hl::Call([&] {
      EXPECT_EQ(state().menu_level, 82);
      EXPECT_EQ(s.proc.slots[100].caption, "编号   理由名称1  理由名称2  取消 消单 赠送 ");
      // The demo's flags are logical fields, marked as the stations read them.
      EXPECT_EQ(Line(s, 0), "  01   点错菜     Wrong dish  √          ");
      EXPECT_EQ(Line(s, 2), "  03   菜品质量   Quality     √        √");
      EXPECT_EQ(Line(s, 4), "  05   结错帐     Wrong bill       √     ");
      EXPECT_EQ(LineKey(s, 6), "");
      EXPECT_TRUE(hl::SaveScreen(Png("bex_system_82")));
    });
    hl::Key(VK_F3);
    hl::Call([&] {
      EXPECT_EQ(s.proc.slots[100].caption, "编号   时段名称1  时段名称2  开始时间  终止时间  关闭设置 ");
      EXPECT_EQ(Line(s, 1), "02      午市       Lunch      11:00      14:30     可用");
      EXPECT_EQ(Line(s, 4), "05      夜宵       Supper     21:30      02:00     关闭");
      EXPECT_TRUE(hl::SaveScreen(Png("bex_system_83")));
    });
    hl::Key(VK_F4);
    hl::Call([&] {
      EXPECT_EQ(s.proc.slots[100].caption, "编号   天气名称1   天气名称2");
      EXPECT_EQ(Line(s, 1), " 2      多云        Cloudy    ");
      EXPECT_TRUE(hl::SaveScreen(Png("bex_system_84")));
    });
    hl::Key(VK_F5);
    hl::Call([&] {
      EXPECT_EQ(s.proc.slots[100].caption,
                "编号   方式名称1   方式名称2      比率      方式     卡号    找赎  卡号长度");
      EXPECT_EQ(Line(s, 1), "1002   港币        HK dollar     0.9200     现金              √      0");
      EXPECT_EQ(Line(s, 3), "2001   会员卡      Member        1.0000     会员卡    有      ×     10");
      EXPECT_TRUE(hl::SaveScreen(Png("bex_system_85")));
    });
    hl::Key(VK_F6);
    hl::Call([&] {
      EXPECT_EQ(s.proc.slots[100].caption,
                "编号   折扣类型1   折扣类型2    折扣级别   折扣比率   折扣范围   拓展标记");
      EXPECT_EQ(Line(s, 1), " 02    九折        10% off         3          10%                  0");
      EXPECT_TRUE(hl::SaveScreen(Png("bex_system_86")));
    });
    ClickLine(5);  // 06 会员折扣, extended
    hl::Key('0');
    hl::Call([&] {
      EXPECT_EQ(state().menu_level, 87);
      EXPECT_EQ(s.parent_discount(), "06");
      EXPECT_EQ(s.proc.slots[100].caption, "折扣编号   大类编号   折扣比率");
      EXPECT_EQ(Line(s, 0), " 06           01        20%");
      EXPECT_EQ(LineKey(s, 1), "0602");
      EXPECT_EQ(Line(s, 3), " ");
      EXPECT_TRUE(hl::SaveScreen(Png("bex_system_87")));
    });
  });
}

// The payment-method flags of every demo method read alike on page 85 and in report 51:
// a method that gives change is ticked in both, one that takes a card marked in both.
TEST_F(SystemScreen, PaymentFlagsReadAlikeOnThePageAndInTheReport) {
  struct Shown {
    std::string no;
    bool change;
    bool card;
  };
  std::vector<Shown> page;
  Run([&](bex::CSystem& s) {
    hl::Key(VK_F5);
    hl::Call([&] {
      for (int n = 0; n < 16 && !LineKey(s, n).empty(); ++n) {
        const std::string line = Line(s, n);
        const bool tick = line.find("√") != std::string::npos, cross = line.find("×") != std::string::npos;
        EXPECT_NE(tick, cross) << GbkToUtf8(line);
        page.push_back({LineKey(s, n), tick, line.find("有") != std::string::npos});
      }
    });
  });
  reporttest::VectorSink sink;
  bex::report::Frame frame;
  bex::CProc proc;
  ASSERT_TRUE(bex::report::Run(51, proc, sink, frame));
  ASSERT_EQ(page.size(), 8u);
  ASSERT_EQ(sink.rows.size(), page.size());
  int giving = 0;
  for (size_t r = 0; r < page.size(); ++r) {
    SCOPED_TRACE(page[r].no);
    EXPECT_EQ(sink.Cell(r, 0), page[r].no);
    EXPECT_EQ(sink.Cell(r, 7), page[r].change ? "√" : "不要");
    EXPECT_EQ(sink.Cell(r, 5), page[r].card ? "需要" : "");
    giving += page[r].change;
  }
  // The demo's cash methods (have_tips 1) give change; the cards and the rest do not.
  EXPECT_EQ(giving, 3);
  EXPECT_TRUE(page[0].change);
  EXPECT_FALSE(page[3].change);
}

}  // namespace
}  // namespace systemtest

namespace systemtest {
namespace {

// Twenty payment methods on two pages of sixteen lines: the page keys wrap both ways.
TEST_F(SystemScreen, PagingWraps) {
  {
    CMemDbf m;
    m.Attach(&state().images.payment);
    for (int n = m.GetCount(); n < 20; ++n) {
      m.AppendBlank();
      m.SetString("pay_no", std::to_string(7000 + n));
    }
  }
  struct Step {
    UINT key;
    int page;
    const char* first;  // the key of the first line
  } steps[] = {{VK_NEXT, 1, "7016"}, {VK_NEXT, 0, "1001"}, {VK_PRIOR, 1, "7016"}, {VK_PRIOR, 0, "1001"}};
  Run([&](bex::CSystem& s) {
    hl::Key(VK_F5);
    for (const Step& step : steps) {
      hl::Key(step.key);
      hl::Call([&] {
        EXPECT_EQ(s.paging().page, step.page);
        EXPECT_EQ(LineKey(s, 0), step.first);
      });
    }
    hl::Key(VK_NEXT);
    hl::Call([&] {
      EXPECT_EQ(LineKey(s, 4), "");
      EXPECT_TRUE(hl::SaveScreen(Png("bex_system_85_page2")));
    });
  });
}

}  // namespace
}  // namespace systemtest
