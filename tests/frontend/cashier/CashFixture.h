#pragma once
// The cashier screen on the demo shop, on the headless screen: day logs written bill by
// bill, the cashier 刘收银 logged in at station 0001, and helpers to read rows and panel.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "frontend/cashier/Cash.h"
#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "frontend/core/Session.h"
#include "common/core/StationIdentity.h"
#include "frontend/shell/Threads.h"
#include "platform/file/FileSystem.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Headless.h"
#include "storage/Dbf.h"
#include "storage/FieldText.h"
#include "tests/frontend/billing/RvwFixture.h"
#include "tests/frontend/service/RmsFixture.h"
#include "tests/frontend/service/ShopFixture.h"
#include "tests/support/KuvTables.h"

namespace cashtest {

namespace h = ui::headless;
using rvwtest::Value;
using rmstest::PromptMode;
using rmstest::PromptText;
using rmstest::TypeKeys;

inline const std::string kBillLog = "Y:\\zovur\\day\\bill_log.KUV";
inline const std::string kPayLog = "Y:\\zovur\\day\\pay_log.KUV";
inline const std::string kFoodLog = "Y:\\zovur\\day\\food_log.KUV";
inline const std::string kFeelLog = "Y:\\zovur\\day\\feel_log.KUV";

// Writes the values into the current record of a disk table.
inline void PutDisk(CDbf& t, const std::vector<Value>& values) {
  for (const Value& v : values) {
    if (v.number) EXPECT_TRUE(t.SetMoney(v.field, v.n)) << v.field;
    else t.SetString(v.field, v.text);
  }
}

// Appends one record to a day log.
inline void AppendTo(const std::string& path, const std::vector<Value>& values) {
  CDbf t;
  ASSERT_EQ(t.Open(path), 0) << path;
  t.AppendBlank();
  PutDisk(t, values);
  t.Close();
}

inline void EmptyLog(const std::string& path) {
  CDbf t;
  ASSERT_EQ(t.Open(path), 0) << path;
  t.Zap();
  t.Close();
}

// The bill view's fixture loads the layout, payment and menu tables of the demo shop.
class CashTest : public rvwtest::RvwTest {
 public:
  void SetUp() override {
    rvwtest::RvwTest::SetUp();
    for (auto [image, path] : {std::pair{&images.foodkind, "Y:\\zovur\\food\\foodkind.KUV"},
                               std::pair{&images.room, "Y:\\zovur\\work\\room.KUV"}})
      ASSERT_EQ(CProc::LoadFileImage(image, path, 0), 0) << path;
    images.cur_bill.Replace(DemoTableBytes("day/bill_tmp.csv"));
    cur_room_no = "";
    images.bill_buffer.Replace(DemoTableBytes("work/printinf.csv"));
    cashtitle = "收银";
    grpstr = "福满楼餐饮管理系统";
    LogInOperator("0000100002", "刘收银");
    oper.cash = 1;
    oper.nocash = 1;
    oper.systemer = 0;
    area_list = "";
    for (auto* f : {&feature.faster, &feature.invoice, &feature.print, &feature.lptbill, &feature.press5,
                    &feature.press9, &feature.nobillno, &feature.sqn, &feature.addspace})
      *f = 0;
    menu_level = 4;
    menu_step = 1;
    capture_text = "";
    round_amt = 10;
    round_add = 5;
  }
  void TearDown() override {
    rvwtest::RvwTest::TearDown();
    oper.cash = oper.nocash = oper.systemer = 0;
    area_list = "";
    round_amt = 100;
    round_add = 50;
  }

  // A settled bill of room A01 at 11:30 with the given changes; its number is n.
  static void AddBill(int n, const std::vector<Value>& values) {
    char no[8];
    std::snprintf(no, sizeof no, "%05d", n);
    AppendTo(kBillLog, {{"bill_no", no}, {"bill_mode", "0"}, {"room_no", "A01"}, {"room_name", "大厅1号"},
                        {"floor_no", "01"}, {"bill_date", "2024.06.01"}, {"bill_time", "11:30:00"},
                        {"check_name", "刘收银"}, {"poll", 2}, {"bill_sum", 10000}, {"book_amt", 10000}});
    CDbf t;
    ASSERT_EQ(t.Open(kBillLog), 0);
    t.GoTop();
    t.Skip(t.RecordCount() - 1);
    PutDisk(t, values);
  }
  // A settled payment line of a bill in pay_log.KUV.
  static void AddPayLine(const char* billNo, const char* payNo, const char* namc, int rate, int64_t sum,
                         int64_t money, const char* card = "") {
    AppendTo(kPayLog, {{"bill_no", billNo}, {"room_no", "A01"}, {"pay_no", payNo}, {"pay_namc", namc},
                       {"pay_name", namc}, {"pay_mode", "1"}, {"pay_rate", rate}, {"pay_sum", sum},
                       {"pay_money", money}, {"have_card", card[0] ? 1 : 0}, {"pay_id", card}});
  }

  // Runs the screen as the main window does; the script queued before ends it.
  using rvwtest::RvwTest::Run;
  static int Run(CCash& cash) {
    cash.LoadResources();
    return cash.DoModal();
  }
  // The list rows (BILL areas) in page order.
  static std::vector<int> Rows(const CCash& cash) {
    std::vector<int> rows;
    for (int n = CCash::kCaption + 1; n < CCash::kAreas; ++n)
      if (cash.list_area(n).code == "BILL") rows.push_back(n);
    return rows;
  }
  // What each row shows, trailing blanks dropped (UTF-8, for readable failures).
  static std::vector<std::string> Shown(const CCash& cash) {
    std::vector<std::string> out;
    for (int n : Rows(cash)) out.push_back(GbkToUtf8(TrimRight(cash.list_area(n).caption)));
    return out;
  }
  static std::string TrimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  // The centre of the first area of a page with that key.
  static CPoint KeyCentre(const CCash& cash, bool payPage, int key) {
    for (int n = 0; n < CCash::kButtons; ++n) {
      const SoftKey& a = payPage ? cash.pay_area(n) : cash.list_area(n);
      if (a.key == key) return CPoint((a.left + a.right) / 2, (a.top + a.bottom) / 2);
    }
    ADD_FAILURE() << "no key " << key;
    return CPoint(0, 0);
  }
};

}  // namespace cashtest
