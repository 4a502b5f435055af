#pragma once
// The bill view on the demo shop, on the headless screen: table A01 open, its bill,
// order, taste and payment images built line by line, and helpers to read the areas.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "frontend/billing/Rvw.h"
#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "frontend/core/Session.h"
#include "common/core/StationIdentity.h"
#include "frontend/shell/Threads.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Headless.h"
#include "storage/FieldText.h"
#include "tests/frontend/service/RmsFixture.h"
#include "tests/frontend/service/ShopFixture.h"
#include "tests/support/KuvTables.h"
#include "tests/support/TempDir.h"

namespace rvwtest {

namespace h = ui::headless;

// One field value: text as it is written, a number right-aligned.
struct Value {
  std::string field;
  std::string text;
  bool number = false;
  int64_t n = 0;
  Value(const char* f, const char* t) : field(f), text(t) {}
  Value(const char* f, const std::string& t) : field(f), text(t) {}
  Value(const char* f, int64_t v) : field(f), number(true), n(v) {}
  Value(const char* f, int v) : field(f), number(true), n(v) {}
};

inline void Put(CMemDbf& t, const std::vector<Value>& values) {
  for (const Value& v : values) {
    if (v.number) EXPECT_TRUE(t.SetMoney(v.field, v.n)) << v.field;
    else t.SetString(v.field, v.text);
  }
}

class RvwTest : public ::testing::Test {
 public:
  void SetUp() override {
    ui::SetResourceFolder(shop.root() + "/res");
    ui::SetResourceSpace("kuv");
    SetStartupDefaults(false);
    struct Load {
      TableImage* image;
      const char* path;
    } loads[] = {
        {&images.showuser, "Y:\\zovur\\work\\showuser.KUV"}, {&images.payment, "Y:\\zovur\\work\\payment.KUV"},
        {&images.units, "Y:\\zovur\\food\\units.KUV"},       {&images.food, "Y:\\zovur\\food\\food.KUV"},
        {&images.foodnum, "Y:\\zovur\\food\\foodnum.KUV"},   {&images.workshop, "Y:\\zovur\\work\\workshop.KUV"},
        {&images.agiotype, "Y:\\zovur\\work\\agiotype.KUV"}, {&images.foodagio, "Y:\\zovur\\food\\foodagio.KUV"},
        {&images.reason, "Y:\\zovur\\work\\reason.KUV"},     {&images.worker, "Y:\\zovur\\work\\worker.KUV"},
        {&images.staff, "Y:\\zovur\\work\\staff.KUV"},       {&images.showmsg, "Y:\\zovur\\work\\showmsg.KUV"},
        {&images.showroom, "Y:\\zovur\\work\\showroom.KUV"}, {&images.worktime, "Y:\\zovur\\work\\worktime.KUV"},
    };
    for (const Load& l : loads) ASSERT_EQ(CProc::LoadFileImage(l.image, l.path, 0), 0) << l.path;
    images.cur_bill.Replace(DemoTableBytes("day/bill_tmp.csv"));
    images.cur_food.Replace(DemoTableBytes("day/food_tmp.csv"));
    images.cur_feel.Replace(DemoTableBytes("day/feel_tmp.csv"));
    images.cur_pay.Replace(DemoTableBytes("day/pay_tmp.csv"));
    images.cur_work.Replace(DemoTableBytes("day/work_tmp.csv"));
    cur_room_no = "A01";
    cur_style_disp = "大厅";
    viewtitle = "查看帐单";
    LogInOperator("0000100001", "张三");
    for (auto* f : {&feature.single, &feature.account, &feature.faster, &feature.oldsys}) *f = 0;
    oper.cash_mode = 0;
    menu_level = 2;
    menu_step = 1;
    escatime = 60;
    capture_text = "";
    Bill({{"room_no", "A01"}, {"poll", 4}});
  }
  void TearDown() override {
    oper.cash_mode = 0;
    escatime = 60;
    for (auto* f : {&feature.single, &feature.account, &feature.faster}) *f = 0;
  }

  // The bill record (made on the first call).
  static void Bill(const std::vector<Value>& values) {
    CMemDbf t;
    t.Attach(&images.cur_bill);
    if (t.GetCount() == 0) t.AppendBlank();
    t.GoTop();
    Put(t, values);
  }

  // An order line of dish 0102 (two portions at 68.00, sent), changed by values; its
  // record number.
  static int Line(const std::vector<Value>& values = {}) {
    CMemDbf t;
    t.Attach(&images.cur_food);
    t.AppendBlank();
    const int n = t.GetCount();
    char no[16];
    std::snprintf(no, sizeof no, "%08d", n);
    Put(t, {{"no", no}, {"food_no", "0102"}, {"food_namc", "白切鸡"}, {"food_name", "Poached chicken"},
            {"amount", 2}, {"price", 6800}, {"money", 13600}, {"units", "0001"}, {"sent", 3},
            {"user_name", "张三"}, {"enter_time", "12:00:00"}, {"charge", 1}, {"room_no", "A01"}});
    Put(t, values);
    return n;
  }
  // n plain lines.
  static void Lines(int n) {
    for (int i = 0; i < n; ++i) Line();
  }
  // A taste line of the order line with that record number.
  static void Taste(int line, const char* namc, int amount, const char* units = "") {
    char no[16];
    std::snprintf(no, sizeof no, "%08d", line);
    CMemDbf t;
    t.Attach(&images.cur_feel);
    t.AppendBlank();
    // The ordering screen writes the taste's name into feel_name only.
    Put(t, {{"no", no}, {"feel_name", namc}, {"amount", amount}, {"units", units}});
  }
  // A payment line.
  static void Payment(const char* payNo, const char* namc, int rate, int64_t sum, int64_t money,
                      const char* card = "") {
    CMemDbf t;
    t.Attach(&images.cur_pay);
    t.AppendBlank();
    Put(t, {{"pay_no", payNo}, {"pay_namc", namc}, {"pay_name", namc}, {"pay_rate", rate}, {"pay_sum", sum},
            {"pay_money", money}, {"have_card", card[0] ? 1 : 0}, {"pay_id", card}});
  }

  // The order rows (FOOD areas) of the view, top to bottom.
  static std::vector<int> Rows(const CRvw& view) {
    std::vector<int> rows;
    for (int slot = CRvw::kFirstDisplaySlot; slot < CRvw::kAreas; ++slot)
      if (view.area(slot).code == "FOOD") rows.push_back(slot);
    return rows;
  }
  // What each order row shows: the line's record number, "" for an empty row, or
  // "pay:<code>" for a payment line.
  static std::vector<std::string> Shown(const CRvw& view) {
    std::vector<std::string> out;
    for (int slot : Rows(view)) {
      const SoftKey& a = view.area(slot);
      if (a.caption.empty()) out.push_back("");
      else if (a.memo.find(" * ") != std::string::npos) out.push_back("pay:" + a.caption.substr(0, 4));
      else out.push_back(std::to_string(a.hide));
    }
    return out;
  }
  static std::string MemoOf(const CRvw& view, const std::string& code, int nth = 0) {
    for (int slot = CRvw::kFirstDisplaySlot; slot < CRvw::kAreas; ++slot)
      if (view.area(slot).code == code && nth-- == 0) return view.area(slot).memo;
    return "<none>";
  }

  // Runs the view as the main window does; the script queued before ends it.
  static int Run(CRvw& view) {
    view.CreateResources();
    return view.DoModal();
  }
  // The station on the table map with nobody logged in, as start-up leaves it: the
  // whole catalogue loaded (the ordering screen needs the menu) and the room's hold held
  // by the table-lock thread.
  static void StartAtTheMap() {
    {
      CProc proc;
      proc.LoadAllTables();
      ASSERT_EQ(LastErrorCode(), 0);
    }
    images.readroom.Replace(DemoTableBytes("run/readroom.csv"));
    oper.logged_in = 0;
    hold_held = 1;
    menu_level = 1;
    menu_step = 1;
  }
  // Queued from the map: table A03 opened for four by the operator of that log-in, two
  // dishes typed by number on the ordering screen, then 看帐 to the bill.
  static void OpenAndOrderA03(const std::string& login) {
    const CPoint tile = rmstest::MapPoints::TileCentre("A03");
    h::Click(tile.x, tile.y);
    h::Advance(500);
    rmstest::TypeKeys(login);
    rmstest::TypeKeys("4");
    h::Key(VK_RETURN);
    h::Advance(200);
    rmstest::TypeKeys("0102");
    rmstest::TypeKeys("0701");
    h::Advance(200);
    h::Click(751, 528);
  }
  static CPoint Centre(const SoftKey& a) { return CPoint((a.left + a.right) / 2, (a.top + a.bottom) / 2); }

  ShopInstallation shop;
};

}  // namespace rvwtest
