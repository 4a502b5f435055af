// The temporary bill: its records for each flag against golden files, and once as the
// bytes the bill printer receives. It writes no file.
#include <unistd.h>

#include <string>
#include <vector>

#include "frontend/billing/TempBill.h"
#include "frontend/printing/PrintBuffers.h"
#include "frontend/shell/Ports.h"
#include "platform/system/StationConfig.h"
#include "tests/frontend/billing/RvwFixture.h"
#include "tests/frontend/printing/VirtualClock.h"
#include "tests/support/Golden.h"
#include "tests/support/Pty.h"

namespace rvwtest {
namespace {

// Each test starts from one bill with five lines: a money-only line, a dish with a long name, a
// cancel line, a zero-money line, and a dish in unit 0099, whose name is set wider than the 4
// bytes the bill gives it.
class RvwTempBillTest : public RvwTest {
 public:
  void SetUp() override {
    RvwTest::SetUp();
    // The bill_buffer image is filled from the demo shop's printinf table before any line is
    // added, so every build in these tests reads that demo layout.
    images.bill_buffer.Replace(DemoTableBytes("work/printinf.csv"));
    shop_jc = "小城饭店";
    station_no = "0001";
    disp_name = "张三";
    Bill({{"room_name", "大厅1号"}, {"bill_time", "19:30:05"}, {"bill_date", "2026.12.12"},
          {"agio_name", "八折卡"}, {"agior", "张经理"}});
    Line({{"money", 13600}});
    Line({{"food_namc", "特别长的名字超过二十字节的菜"}, {"amount", 1}, {"units", "0004"}, {"money", 3800}});
    Line({{"amount", -1}, {"annul", 1}, {"money", -6800}});  // a cancel line
    Line({{"food_namc", "米饭"}, {"money", 0}});              // free
    // A unit whose name is wider than its 4 bytes on the bill.
    CMemDbf units;
    units.Attach(&images.units);
    units.AppendBlank();
    units.SetString("units", "0099");
    units.SetString("units_namc", "大例牌");
    units.SetString("units_name", "Big");
    Line({{"food_namc", "例汤"}, {"amount", 1}, {"units", "0099"}, {"money", 2800}});
  }
  void TearDown() override {
    // The first test writes these three globals in each case; zeroing them here keeps them from
    // carrying into later tests.
    for (auto* f : {&feature.bigmoney, &feature.agiouser, &feature.fooditem}) *f = 0;
    RvwTest::TearDown();
  }
  // Reads the bill print buffer record by record from the top and drops each record's trailing
  // spaces before ending it with a newline. A record "ab  " comes out as "ab\n", and the whole
  // text then goes through ShowBytes.
  static std::string Records() {
    CMemDbf c;
    c.Attach(&printline::BillPrintBuffer());
    std::string out;
    for (c.GoTop(); !c.IsEof(); c.Skip(1)) {
      std::string r = c.ReadRecords(1);
      while (!r.empty() && r.back() == ' ') r.pop_back();
      out += r + "\n";
    }
    return ShowBytes(out);
  }
};

TEST_F(RvwTempBillTest, RecordsForEachFlag) {
  struct Case {
    const char* name;
    int bigmoney, agiouser, fooditem;
    int64_t charge, agio;
  } cases[] = {
      {"plain", 0, 0, 0, 0, 80},  // no service charge, a discount below one unit
      {"bigmoney", 1, 0, 0, 50, 1230},
      {"agiouser", 0, 1, 0, 50, 1230},
      {"fooditem", 0, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    feature.bigmoney = c.bigmoney;
    feature.agiouser = c.agiouser;
    feature.fooditem = c.fooditem;
    // bill_sum follows the other three amounts: for "bigmoney", 12345 + 50 - 1230 = 11165, the
    // same total the printer test below uses.
    Bill({{"book_amt", 12345}, {"charge_amt", c.charge}, {"agio_amt", c.agio},
          {"bill_sum", 12345 + c.charge - c.agio}});
    CProc proc;
    tempbill::Build(proc);
    const std::string got = Records();
    EXPECT_TRUE(MatchesGolden(std::string("frontend/billing/golden/tempbill-") + c.name + ".txt", got)) << got;
  }
}

TEST_F(RvwTempBillTest, PrintsOnTheBillPrinterAndWritesNothing) {
  Pty pty;
  ASSERT_FALSE(pty.slave().empty());
  const std::string link = shop.root() + "/COM1";
  ASSERT_EQ(::symlink(pty.slave().c_str(), link.c_str()), 0);
  StationConfig::LoadText("drive.Y = " + shop.root() + "\nport.COM1 = " + link + "\n");
  billport = "COM1";
  // The bill slot's handle is closed here and again after printing, so the test starts and ends
  // with that port closed.
  port_handles[kBillPortSlot].Close();
  VirtualClock clock;
  Bill({{"book_amt", 12345}, {"charge_amt", 50}, {"agio_amt", 1230}, {"bill_sum", 11165}});
  CProc maker;
  ASSERT_EQ(maker.CreateRoomFiles("A01"), 0);
  // The room's food and bill files are read before printing and compared afterwards, to show
  // PrintTempBill leaves both as they were.
  const std::string food = ReadTextFile(shop.Local("Y:\\zovur\\tmp\\food\\foodA01.KUV"));
  const std::string bill = ReadTextFile(shop.Local("Y:\\zovur\\tmp\\bill\\billA01.KUV"));
  CRvw view;
  view.PrintTempBill();
  port_handles[kBillPortSlot].Close();
  CMemDbf buffer;
  buffer.Attach(&printline::BillPrintBuffer());
  EXPECT_EQ(buffer.GetCount(), 0) << "printed whole";
  const std::string got = pty.Receive(4000);
  EXPECT_TRUE(MatchesGolden("frontend/billing/golden/tempbill-escpos.txt", ShowBytes(got))) << ShowBytes(got);
  EXPECT_EQ(ReadTextFile(shop.Local("Y:\\zovur\\tmp\\food\\foodA01.KUV")), food);
  EXPECT_EQ(ReadTextFile(shop.Local("Y:\\zovur\\tmp\\bill\\billA01.KUV")), bill);
}

}  // namespace
}  // namespace rvwtest
