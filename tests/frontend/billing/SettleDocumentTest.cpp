// The printed bill under each set of flags, on the bill printer and as a "PT" job, and
// the plain-text bill on the parallel port.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "frontend/printing/PrintBuffers.h"
#include "frontend/shell/Ports.h"
#include "platform/file/FileSystem.h"
#include "platform/system/StationConfig.h"
#include "storage/MemDbf.h"
#include "tests/frontend/billing/SettleFixture.h"
#include "tests/support/Golden.h"
#include "tests/support/Pty.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace settletest;

// A named set of flags to turn on; the name also picks the golden file the records are compared
// with.
struct FlagSet {
  const char* name;
  std::vector<std::atomic<int>*> flags;
};

class SettleDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Room A01 is opened for 4 with the standard lines and tastes plus discount fields, which the
    // discount-line checks below read.
    ASSERT_TRUE(s.OpenRoom("A01", 4, StandardLines(), StandardTastes(),
                           {{"agio_bamt", "500"}, {"agio_name", "李经理"}, {"agior", "0000100009"}, {"agio_nm", "会员折"}}));
    feature.print = 0;
  }
  // Use zeroes all nine listed flags before raising the set's own, so each case sees exactly its
  // set whatever the previous case left. Flags outside this list, such as demo, are not touched.
  void Use(const FlagSet& set) {
    for (std::atomic<int>* f : {&feature.print, &feature.oldtruec, &feature.bigmoney, &feature.nobillno,
                                &feature.agiouser, &feature.agioname, &feature.noavoid, &feature.fooditem, &feature.sqn})
      f->store(0);
    for (std::atomic<int>* f : set.flags) f->store(1);
  }
  SettleShop s;
};

const std::vector<FlagSet>& FlagSets() {
  // Built once on the first call; the pointers refer to the global feature flags, so Use writes
  // through them.
  static const std::vector<FlagSet> sets = {
      {"none", {}},
      {"print", {&feature.print}},
      {"oldtruec", {&feature.oldtruec}},
      {"bigmoney", {&feature.bigmoney}},
      {"nobillno", {&feature.nobillno}},
      {"print-nobillno", {&feature.print, &feature.nobillno}},
      {"agiouser-agioname", {&feature.agiouser, &feature.agioname}},
      {"print-agiouser-agioname", {&feature.print, &feature.agiouser, &feature.agioname}},
      {"noavoid", {&feature.noavoid}},
      {"print-noavoid", {&feature.print, &feature.noavoid}},
      {"fooditem", {&feature.fooditem}},
      {"fooditem-sqn", {&feature.fooditem, &feature.sqn}},
      {"print-fooditem", {&feature.print, &feature.fooditem}},
  };
  return sets;
}

TEST_F(SettleDocumentTest, RecordsForEachFlagSet) {
  // The bill is computed once, and the document is rebuilt for each set, always with bill number
  // 00012.
  ASSERT_EQ(s.proc.ComputeBill(false), 0);
  for (const FlagSet& set : FlagSets()) {
    SCOPED_TRACE(set.name);
    Use(set);
    s.proc.BuildBillDocument("00012");
    const std::string got = Records(printline::BillPrintBuffer());
    EXPECT_TRUE(MatchesGolden(std::string("frontend/billing/golden/") + set.name + ".txt", got)) << got;
  }
}

// The first record of the default layout: number, time and amount in 10 characters;
// with a discount and agioname but no discount name, the plain discount line.
TEST_F(SettleDocumentTest, BillLineAndDiscountNameFallback) {
  ASSERT_EQ(s.proc.ComputeBill(false), 0);
  CMemDbf bill;
  bill.Attach(&images.cur_bill);
  bill.GoTop();
  // bill_sum 12345 shows as 123.45 at the end of the first record, with two decimal places taken
  // from the stored value.
  bill.SetMoney("bill_sum", 12345);
  bill.SetString("agio_nm", "");
  feature.agioname = 1;
  s.proc.BuildBillDocument("00012");
  const std::string got = Records(printline::BillPrintBuffer());
  EXPECT_EQ(got.substr(0, got.find('\n')), " 17 100012 19:05    123.45");
  // With agio_nm emptied and agioname on, the discount line falls back to its plain text, with
  // agio_bamt 500 shown as 5.00. The discount name set in SetUp does not appear.
  EXPECT_NE(got.find(GbkToUtf8(" 17 1折扣5.00元\n")), std::string::npos) << got;
  EXPECT_EQ(got.find(GbkToUtf8("会员折")), std::string::npos);
}

// Settled with print.bat: the "PT" job holds the same records as the document.
TEST_F(SettleDocumentTest, PrintJobHoldsTheDocument) {
  feature.print = 1;
  s.Settle();
  // Exactly one .KUV job must be in the PT folder under prn_path; it is loaded as a table image
  // and read with the same Records helper as the buffer.
  std::vector<fs::path> jobs;
  for (const auto& e : fs::directory_iterator(s.shop().Local(prn_path.Get() + "\\PT")))
    if (e.path().extension() == ".KUV") jobs.push_back(e.path());
  ASSERT_EQ(jobs.size(), 1u);
  TableImage job;
  ASSERT_EQ(CProc::LoadFileImage(&job, prn_path.Get() + "\\PT\\" + jobs[0].filename().string(), 1), 0);
  const std::string got = Records(job);
  std::string want = GoldenBytes("frontend/billing/golden/print.txt");
  // The golden bill carries number 00012; this one is the day's first.
  want.replace(want.find("00012"), 5, "00001");
  EXPECT_EQ(got, want);
}

// Without print.bat the document goes to the bill printer: its bytes on the line.
TEST_F(SettleDocumentTest, BytesOnTheBillPrinter) {
  Pty pty;
  ASSERT_FALSE(pty.slave().empty());
  TempDir dir;
  const std::string link = dir / "COM1";
  ASSERT_EQ(::symlink(pty.slave().c_str(), link.c_str()), 0);
  StationConfig::LoadText("drive.Y = " + s.shop().root() + "\nport.COM1 = " + link + "\n");
  billport = "COM1";
  port_handles[kBillPortSlot].Close();
  feature.demo = 0;
  s.Settle();
  std::string got;
  // Reads from the pty master until 300 ms pass with nothing to read, or until read returns 0 or
  // less. This takes the whole printout without knowing its length.
  for (;;) {
    struct pollfd p = {pty.master(), POLLIN, 0};
    if (poll(&p, 1, 300) <= 0) break;
    char buf[4096];
    const ssize_t n = read(pty.master(), buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  port_handles[kBillPortSlot].Close();
  // Alongside the bytes, the room must end settled with the day's first bill number.
  EXPECT_EQ(Outcome("A01", 5, 1), "settled 00001");
  EXPECT_TRUE(MatchesGolden("frontend/billing/golden/bill-printer.txt", ShowBytes(got))) << ShowBytes(got);
}

// ---- the parallel-port bill ----

Row Dish(const std::string& no, const std::string& foodNo, const std::string& name, const std::string& kind,
         int amount, int64_t price, Row more = {}) {
  // Every dish gets units 0001, rate 100 and sent 3, with money = amount * price; amount -1 at
  // 1800 gives -1800. Any extra fields are appended after these.
  Row row = {{"no", no},     {"food_no", foodNo}, {"food_namc", name}, {"kind_no", kind},
             {"units", "0001"}, {"price", std::to_string(price)}, {"rate", "100"}, {"sent", "3"},
             {"amount", std::to_string(amount)}, {"money", std::to_string(amount * price)}};
  row.insert(row.end(), more.begin(), more.end());
  return row;
}

class LptBillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lpt = dir / "lp0";
    // lp0 starts as an empty file, so whatever SettleOn reads back is only what the settle wrote.
    WriteTextFile(lpt, "");
    StationConfig::LoadText("drive.Y = " + s.shop().root() + "\nport.LPT1 = " + lpt + "\n");
    feature.demo = 0;  // no bill printer: the parallel port settles all the same
    feature.print = 0;
    feature.vuzariv = 1;
  }
  // Settles the order and returns what reached the port.
  std::string SettleOn(const std::vector<Row>& lines) {
    // Returns a marker rather than an empty string, so a room that fails to open is not mistaken
    // for a port that printed nothing.
    if (!s.OpenRoom("A01", 4, lines, {})) return "<room not opened>";
    s.Settle();
    return ReadTextFile(lpt);
  }
  SettleShop s;
  TempDir dir;
  std::string lpt;
};

TEST_F(LptBillTest, RepeatsMergedAndCancelledQuantity) {
  // Dish 0207 is ordered three times under different numbers (1, 2 and 1), and 0101 is ordered 3
  // and then cancelled by 1. The expected text shows 3 minus 1 leaving 2.
  const std::vector<Row> lines = {
      Dish("00000001", "0207", "宫保鸡丁", "02", 1, 3800),
      Dish("00000002", "0101", "凉拌黄瓜", "01", 3, 1800, {{"annul", "-1"}}),
      Dish("00000003", "0207", "宫保鸡丁", "02", 2, 3800),
      Dish("00000002", "0101", "凉拌黄瓜", "01", -1, 1800, {{"annul", "1"}}),
      Dish("00000004", "0207", "宫保鸡丁", "02", 1, 3800),
  };
  const std::string got = SettleOn(lines);
  EXPECT_EQ(Outcome("A01", 5, 0), "settled 00001");
  EXPECT_TRUE(MatchesGolden("frontend/billing/golden/lpt-merged.txt", ShowBytes(got))) << ShowBytes(got);
  EXPECT_NE(got.find("3-1(取消)=2份"), std::string::npos);
  // The logs and the image keep the lines as ordered.
  EXPECT_EQ(Values(Log("food_log"), "no"),
            (std::vector<std::string>{"00000001", "00000002", "00000003", "00000002", "00000004"}));
  EXPECT_EQ(Values(Log("food_log"), "amount"), (std::vector<std::string>{"1", "3", "2", "-1", "1"}));
  CMemDbf food;
  food.Attach(&images.cur_food);
  // Refresh returns the record count: five, with the cancel line still fourth at -1.
  ASSERT_EQ(food.Refresh(), 5);
  food.Go(4);
  EXPECT_EQ(food.GetInt("amount"), -1);
}

TEST_F(LptBillTest, ThirtyFiveLinesOverTwoPages) {
  std::vector<Row> lines;
  for (int i = 0; i < 35; ++i) {
    char no[16], food[8];
    std::snprintf(no, sizeof no, "%08d", i + 1);
    std::snprintf(food, sizeof food, "9%03d", i);
    // Line numbers run 00000001 to 00000035, food numbers 9000 to 9034 and prices 1000 to 1034, so
    // no two lines share a dish.
    lines.push_back(Dish(no, food, "菜" + std::to_string(i + 1), "05", 1, 1000 + i));
  }
  const std::string got = SettleOn(lines);
  EXPECT_TRUE(MatchesGolden("frontend/billing/golden/lpt-two-pages.txt", ShowBytes(got))) << ShowBytes(got);
  // Two pages, each begun with the line spacing command.
  size_t pages = 0;
  // Searching again from at + 1 counts each occurrence once.
  for (size_t at = got.find("\x1b\x33\x1c"); at != std::string::npos; at = got.find("\x1b\x33\x1c", at + 1)) ++pages;
  EXPECT_EQ(pages, 2u);
}

TEST_F(LptBillTest, PortThatFailsPrintsNothingAndKeepsTheRawLines) {
  // LPT1 now points to a path that does not exist, while SettleOn still reads lp0, which stays
  // empty.
  StationConfig::LoadText("drive.Y = " + s.shop().root() + "\nport.LPT1 = " + dir / "missing" + "\n");
  const std::vector<Row> lines = {Dish("00000001", "0207", "宫保鸡丁", "02", 1, 3800),
                                  Dish("00000002", "0207", "宫保鸡丁", "02", 2, 3800)};
  EXPECT_EQ(SettleOn(lines), "");
  EXPECT_EQ(Outcome("A01", 2, 0), "settled 00001");
  EXPECT_EQ(Values(Log("food_log"), "amount"), (std::vector<std::string>{"1", "2"}));
  CMemDbf food;
  food.Attach(&images.cur_food);
  EXPECT_EQ(food.Refresh(), 2);  // not merged into one
}

// The merge starts its sums from the first sorted line as it is, even an adjustment line;
// later lines add their quantities only when they ordered something.
TEST_F(LptBillTest, FirstSortedLineCountsFully) {
  // Worked example: 0101 starts from its -1 line as it is and then adds 3, giving 2 portions and
  // -1800 + 5400 = 3600. 0207 starts at 2, and its -1 line adds no quantity, so it stays at 2,
  // while the expected 38.00 matches 7600 - 3800. No cancel marker appears for either dish.
  const std::vector<Row> lines = {
      Dish("00000002", "0101", "凉拌黄瓜", "01", -1, 1800, {{"annul", "1"}}),
      Dish("00000002", "0101", "凉拌黄瓜", "01", 3, 1800, {{"annul", "-1"}}),
      Dish("00000003", "0207", "宫保鸡丁", "02", 2, 3800),
      Dish("00000003", "0207", "宫保鸡丁", "02", -1, 3800, {{"annul", "1"}}),
  };
  const std::string got = SettleOn(lines);
  EXPECT_NE(got.find("2份     18.00     36.00"), std::string::npos) << ShowBytes(got);
  EXPECT_NE(got.find("2份     38.00     38.00"), std::string::npos) << ShowBytes(got);
  EXPECT_EQ(got.find("(取消)"), std::string::npos) << ShowBytes(got);
}

}  // namespace
