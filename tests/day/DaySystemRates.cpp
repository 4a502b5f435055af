// A payment rate the back office changes and publishes reaches a running station: its
// cashier's 港币 payment taken afterwards converts at the new rate and its line carries
// it, while a payment taken before keeps the rate it was taken at.
#include <gtest/gtest.h>


#include "backoffice/shell/Proc.h"
#include "backoffice/shell/State.h"
#include "common/core/MessageHook.h"
#include "common/core/Proc.h"
#include "storage/Dbf.h"
#include "storage/FieldText.h"
#include "storage/MemDbf.h"
#include "tests/day/DayBex.h"
#include "tests/day/DayCashier.h"
#include "tests/day/DayRig.h"
#include "tests/support/TempDir.h"

namespace {


const char* const kManager = "0000188888";

// The back office's editor of a rate: one field of the record of the keys, then the
// table published; no message shown.
void SetRate(const std::string& path, const std::vector<std::string>& keyFields,
             const std::vector<std::string>& keys, const char* field, int rate) {
  day::BexOnShopFolders();
  std::vector<std::string> boxes;
  SetMessageBoxHook([&](const std::string& text, const std::string&) { boxes.push_back(text); });
  bex::CProc proc;
  TableImage image;
  CMemDbf cursor;
  bex::EditTable table{&cursor, &image, path, keyFields};
  proc.ReloadImage(table);
  ASSERT_TRUE(proc.FindInImage(table, keys));
  EXPECT_TRUE(proc.WriteField(table, keys, field, rate, bex::FindIn::kAtImageRecord));
  EXPECT_TRUE(proc.Publish(table));
  SetMessageBoxHook(nullptr);
  EXPECT_TRUE(boxes.empty());
}

TEST(Day, PublishedPaymentRateReachesARunningStation) {
  day::DayRig rig;
  const day::Table a01 = {"0001", "A01", 55, 74, "", kManager, {"0101"}};
  const day::Table a03 = {"0001", "A03", 251, 74, "", kManager, {"0102"}};
  ASSERT_EQ(rig.RunStation("0001", day::OrderAndSettleScript(a01), "a01"), 0);
  ASSERT_EQ(rig.RunStation("0001", day::OrderAndSettleScript(a03), "a03"), 0);
  const std::vector<day::LoggedBill> bills = day::LoggedBills();
  ASSERT_EQ(bills.size(), 2u);
  // The first bill paid in 港币 at 9200.
  ASSERT_EQ(rig.RunStation("0001", day::PayBillsScript({{bills[0].no, day::Method::Foreign, bills[0].sum}}), "pay1"), 0);

  // A station up and waiting while the rate changes.
  const std::string up = rig.root() + "/up.png", published = rig.root() + "/published";
  const pid_t station = rig.StartStation(
      "0001",
      "wait 1000\nshot " + up + "\nuntil " + published + " 120000\nsleep 7000\n" +
          day::PayBillsScript({{bills[1].no, day::Method::Foreign, bills[1].sum}}),
      "pay2");
  ASSERT_GT(station, 0);
  ASSERT_TRUE(day::WaitForFile(up)) << "the station never came up";

  // The rate editor's write and publication.
  SetRate("Y:\\zovur\\work\\payment.kuv", {"pay_no"}, {"1002"}, "pay_rate", 9300);
  WriteTextFile(published, "");
  EXPECT_EQ(day::DayRig::Wait(station, 180000), 0);

  EXPECT_EQ(day::PayLineRate(bills[0].no, "1002"), "9200");
  EXPECT_EQ(day::PayLineRate(bills[1].no, "1002"), "9300");
}

// The bill fields of the room in bill_log.KUV, "agio_no|agio_rate|book_amt|agio_amt|bill_sum".
std::string BillOf(const std::string& room) {
  CDbf log;
  if (log.Open("Y:\\zovur\\day\\bill_log.KUV") != 0) return "<no file>";
  std::string out = "<none>";
  for (uint32_t r = 1; r <= log.RecordCount(); ++r) {
    log.Go(static_cast<int>(r));
    if (fieldtext::Trim(log.GetString("room_no")) != room) continue;
    out.clear();
    for (const char* f : {"agio_no", "agio_rate", "book_amt", "agio_amt", "bill_sum"})
      out += (out.empty() ? "" : "|") + fieldtext::Trim(log.GetString(f));
  }
  log.Close();
  return out;
}

// A0x ordered and sent (送单看帐) on station 0001, not settled.
std::string OrderAndSend(const day::Table& t) {
  return day::OpenAndKeyScript(t) + "click 751 108\nwait 1000\nsleep 3000\n";
}

// A station up, waiting for published, then the table from the map with the cashier's
// card, 打折, the type clicked in the list, 结帐.
pid_t DiscountAndSettle(day::DayRig& rig, const day::Table& t, const std::string& typeClick,
                        const std::string& up, const std::string& published, const std::string& listShot) {
  return rig.StartStation("0001",
                          "wait 1000\nshot " + up + "\nuntil " + published +
                              " 120000\nsleep 7000\n" + day::kOpenMap + "click " +
                              std::to_string(t.x) + " " + std::to_string(t.y) +
                              "\nwait 1000\nkeys ;9000000002?\nkey Return\nwait 500\nclick 751 419\nwait 500\nshot " +
                              listShot + "\nclick " + typeClick +
                              "\nwait 500\nclick 751 179\nwait 500\nkey Return\nwait 2000\nsleep 2500\nwait 2000\n",
                          "discount");
}

// Discount rates changed and published while a station runs: a type chosen afterwards
// puts the new rate in the bill, which computes with it; a category's rate likewise.
TEST(Day, PublishedDiscountRateReachesARunningStation) {
  struct Case {
    const char* name;
    day::Table table;
    const char* typeClick;  // the type's line in the discount list
    std::string path;
    std::vector<std::string> keyFields, keys;
    int rate;
    std::string bill;  // agio_no|agio_rate|book_amt|agio_amt|bill_sum
  } cases[] = {
      {"九折 10 -> 12", {"0001", "A01", 55, 74, "", kManager, {"0101", "0102"}}, "300 245",
       "Y:\\zovur\\work\\agiotype.kuv", {"agio_no"}, {"02"}, 12, "02|12|8600|1032|7570"},
      {"会员折扣's hot dishes 15 -> 18", {"0001", "A03", 251, 74, "", kManager, {"0101", "0202"}}, "300 333",
       // 20 % of the cold 18.00, 18 % of the hot 38.00.
       "Y:\\zovur\\food\\foodagio.kuv", {"agio_no", "kind_no"}, {"06", "02"}, 18, "06|10|5600|1044|4560"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    day::DayRig rig;
    ASSERT_EQ(rig.RunStation("0001", OrderAndSend(c.table), "order"), 0);
    const std::string up = rig.root() + "/up.png", published = rig.root() + "/published";
    const pid_t station = DiscountAndSettle(rig, c.table, c.typeClick, up, published,
                                            BinaryDir() + "/day_discount_list.png");
    ASSERT_GT(station, 0);
    ASSERT_TRUE(day::WaitForFile(up)) << "the station never came up";
    SetRate(c.path, c.keyFields, c.keys, "agio_rate", c.rate);
    WriteTextFile(published, "");
    EXPECT_EQ(day::DayRig::Wait(station, 180000), 0);
    EXPECT_EQ(BillOf(c.table.room), c.bill);
  }
}

}  // namespace
