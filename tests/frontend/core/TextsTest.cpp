// File-error texts, order-state texts and the program-wide defaults.
#include <gtest/gtest.h>

#include "common/core/Globals.h"
#include "common/core/Proc.h"

namespace {

// Causes 1 to 14 each have their own text, while 0, 15, negative and large causes all give an
// empty string.
TEST(FileErrorText, EveryCause) {
  const struct {
    int cause;
    const char* text;
  } cases[] = {
      {0, ""},
      {1, "不可预知的错误!"},
      {2, "文件没有找到!"},
      {3, "路径不对!"},
      {4, "打开的文件太多!"},
      {5, "拒绝访问!"},
      {6, "无效文件!"},
      {7, "当前目录存在同名文件!"},
      {8, "目录已满!"},
      {9, "无效定位!"},
      {10, "存取错误或网络故障!"},
      {11, "共享冲突!"},
      {12, "已经锁定!"},
      {13, "储存空间不够!"},
      {14, "文件已结束!"},
      {15, ""},
      {-1, ""},
      {1000, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CProc::GetFileErrorText(c.cause), c.text) << c.cause;
}

// Each state text is padded with blanks to eight bytes. Only states 0, 1 and 2 add one to
// unsent_count, and unknown states give eight blanks without counting.
TEST(OrderStateText, EightBytesAndTheUnsentCount) {
  const struct {
    int state;
    const char* text;  // exactly 8 bytes in GBK
    int unsent;        // added to the count
  } cases[] = {
      {0, "未上传  ", 1}, {1, "未出单  ", 1}, {2, "无总单  ", 1}, {3, "已送单  ", 0},
      {4, "叫起    ", 0}, {5, "来得    ", 0}, {6, "追单1次 ", 0}, {7, "追单2次 ", 0},
      {8, "追单3次 ", 0}, {9, "已出品  ", 0}, {10, "        ", 0}, {-1, "        ", 0},
  };
  for (const auto& c : cases) {
    CProc proc;
    // Starting the count at 5 shows that the call adds to it rather than setting it.
    proc.unsent_count = 5;
    const std::string text = proc.GetOrderStateText(c.state);
    EXPECT_EQ(text, c.text) << c.state;
    EXPECT_EQ(text.size(), 8u) << c.state;
    EXPECT_EQ(proc.unsent_count, 5 + c.unsent) << c.state;
  }
}

// Of the listed states, 0, 1, 2 and 2 are unsent, so the count ends at 4.
TEST(OrderStateText, CountsEveryUnsentLineOfAListing) {
  CProc proc;
  proc.unsent_count = 0;
  for (int state : {0, 3, 1, 9, 2, 2, 5}) proc.GetOrderStateText(state);
  EXPECT_EQ(proc.unsent_count, 4);
}

// The fixed cash and unit codes and system_dir hold before any setup. SetStartupDefaults(false)
// fills the titles and message texts, and SetStartupDefaults(true) changes clostr and empties
// ltdstr.
TEST(ProgramTexts, FixedCodesAndStartupDefaults) {
  EXPECT_EQ(cash_pay_no, "1001");
  EXPECT_EQ(cash_pay_namc, "人民币");
  EXPECT_EQ(cash_pay_name, "RMB");
  EXPECT_EQ(poll_unit_namc, "人");
  EXPECT_EQ(poll_unit_name, "Poll");
  EXPECT_EQ(system_dir.Get(), "y:\\zovur\\shop");

  SetStartupDefaults(false);
  // the leading and inner blanks belong to the titles
  EXPECT_EQ(title_order.Get(), "   出品单");
  EXPECT_EQ(title_transfer.Get(), "   转台单");
  EXPECT_EQ(title_total.Get(), "   总  单");
  EXPECT_EQ(title_cancel.Get(), "   取消单");
  EXPECT_EQ(title_cancel_total.Get(), "  取消总单");
  EXPECT_EQ(noticket_no.Get(), "XX");
  EXPECT_EQ(billprn_no.Get(), "LL");
  EXPECT_EQ(grpstr.Get(), "岚泽川餐饮管理软件");
  EXPECT_EQ(clostr.Get(), "谢谢使用");
  EXPECT_FALSE(ltdstr.Get().empty());
  EXPECT_EQ(foodnumstr.Get(), "扣炖食品已沽清!");
  EXPECT_EQ(openfileerrstr.Get(), "打开文件失败!");
  EXPECT_EQ(fileisunlockerrstr.Get(), "文件没有锁定!");
  EXPECT_EQ(invoice.Get(), "发票:");

  SetStartupDefaults(true);
  EXPECT_EQ(clostr.Get(), "Bye Bye.");
  EXPECT_EQ(ltdstr.Get(), "");

  // LanguageText finds a text by its key and returns nullptr for a key it does not know.
  ASSERT_NE(LanguageText("foodnostr"), nullptr);
  EXPECT_EQ(LanguageText("foodnostr")->Get(), "食品编号:");
  EXPECT_EQ(LanguageText("nosuchkey"), nullptr);
}

}  // namespace
