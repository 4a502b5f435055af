#pragma once
// The bill view's order-line and bill commands on a small bill of table A01 whose images
// are also the room's files: helpers to save the images as the files, compare the two
// record by record, compute the bill from the files, and hold a file from another station.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "frontend/billing/RoomFileSync.h"
#include "frontend/shell/Login.h"
#include "platform/file/File.h"
#include "platform/file/FileSystem.h"
#include "platform/ui/Kit.h"
#include "storage/Dbf.h"
#include "tests/frontend/billing/RvwFixture.h"
#include "tests/support/Process.h"

namespace rvwtest {

class RvwItemsTest : public RvwTest {
 public:
  void SetUp() override {
    RvwTest::SetUp();
    ASSERT_EQ(CProc::LoadFileImage(&images.foodkind, "Y:\\zovur\\food\\foodkind.KUV", 0), 0);
    CProc proc;
    ASSERT_EQ(proc.CreateRoomFiles("A01"), 0);
    oper.undo_level = 9;
    oper.gift_level = 9;
    oper.reprice = 1;
    oper.agio_bamt = 3000;
    Bill({{"charge", 1}, {"chargerate", 10}});
    h::Use();
  }
  void TearDown() override {
    for (auto* r : {&oper.undo_level, &oper.gift_level, &oper.reprice, &oper.agio_bamt}) *r = 0;
    RvwTest::TearDown();
  }

  // The room's files made equal to the images.
  static void SaveRoomFiles() {
    for (auto [image, path] : {std::pair{&images.cur_food, RoomFoodPath()}, {&images.cur_bill, RoomBillPath()}}) {
      CDbf file;
      ASSERT_EQ(file.Open(path), 0) << path;
      file.Zap();
      CMemDbf t;
      t.Attach(image);
      if (t.GetCount() == 0) continue;
      t.GoTop();
      file.AppendRecords(t.ReadRecords(t.GetCount()), t.GetCount());
    }
  }
  // The file's records differ from the image's: the first record that does, or "".
  static std::string Mismatch(TableImage& image, const std::string& path, bool skipTimes = false) {
    CDbf file;
    if (file.Open(path) != 0) return "not opened";
    file.ReadCount();
    CMemDbf t;
    t.Attach(&image);
    if (static_cast<int>(file.RecordCount()) != t.GetCount())
      return "count " + std::to_string(file.RecordCount()) + " against " + std::to_string(t.GetCount());
    for (int n = 1; n <= t.GetCount(); ++n) {
      t.Go(n);
      file.GoTop();
      file.Go(n);
      std::string a = t.ReadRecords(1), b = file.GetRecords(1);
      if (skipTimes) {
        for (const char* f : {"enter_date", "enter_time"}) {
          file.FindField(f);
          const size_t at = file.CurrentFieldOffset(), len = file.CurrentFieldLength();
          a.replace(at, len, len, ' ');
          b.replace(at, len, len, ' ');
        }
      }
      if (a != b) return "record " + std::to_string(n);
    }
    return "";
  }
  static int64_t FoodMoney(int n, const char* field) {
    CMemDbf t;
    t.Attach(&images.cur_food);
    t.Go(n);
    return t.GetMoney(field);
  }
  static int FoodCount() {
    CMemDbf t;
    t.Attach(&images.cur_food);
    return t.GetCount();
  }
  static int64_t BillMoney(const char* field) {
    CMemDbf t;
    t.Attach(&images.cur_bill);
    t.GoTop();
    return t.GetMoney(field);
  }
  // The mode of the fixture lines' unit 0001.
  static void SetUnitsMode(int mode) {
    CMemDbf u;
    u.Attach(&images.units);
    u.GoTop();
    ASSERT_EQ(u.Locate("units", '=', "0001"), 0);
    u.SetInt("units_mode", mode);
  }
  static void Type(const std::string& keys) {
    for (char c : keys) h::Key(static_cast<UINT>(c));
    h::Key(VK_RETURN);
  }
  // The room's files read back equal the images left, record by record (the entry
  // stamps of appended lines aside): "" or what differs.
  static std::string FilesDiffer() {
    const std::string food = Mismatch(images.cur_food, RoomFoodPath(), true);
    if (!food.empty()) return RoomFoodName() + ": " + food;
    const std::string bill = Mismatch(images.cur_bill, RoomBillPath());
    return bill.empty() ? "" : RoomBillName() + ": " + bill;
  }
  struct Totals {
    int64_t book, charge, discount, sum;
    bool operator==(const Totals&) const = default;
  };
  // The room's files loaded into the images again and the bill computed from them.
  static Totals ComputedFromFiles() {
    CProc proc;
    EXPECT_EQ(proc.LoadRoomFiles("A01"), 0);
    EXPECT_EQ(proc.ComputeBill(false), 0);
    return {BillMoney("book_amt"), BillMoney("charge_amt"), BillMoney("agio_amt"), BillMoney("bill_sum")};
  }
  // A text field of an order line.
  static std::string FoodText(int n, const char* field) {
    CMemDbf t;
    t.Attach(&images.cur_food);
    t.Go(n);
    return t.GetString(field);
  }
  static std::string BillText(const char* field) {
    CMemDbf t;
    t.Attach(&images.cur_bill);
    t.GoTop();
    return t.GetString(field);
  }
  // The caption of the prompt on top (its USER area), "" when none is up. Call it from
  // a queued call, while the prompt runs.
  static std::string TopPromptText() {
    auto* d = dynamic_cast<CLogin*>(ui::Kit::Get().Top());
    if (d == nullptr) return "";
    for (int i = 0; i < d->key_count; ++i)
      if (d->keys[i].code == "USER") return d->keys[i].caption;
    return "";
  }
  // Queues a look at the prompt then up and the Enter that closes it.
  static void ReadAndClose(std::string* text) {
    h::Call([text] { *text = TopPromptText(); });
    h::Key(VK_RETURN);
  }
};

// Another station that has a file open with sharing refused, from construction until it
// is destroyed. Make it before the test starts a thread.
class ExclusiveHolder {
 public:
  explicit ExclusiveHolder(const std::string& windowsPath)
      : child_([this, windowsPath] {
          CFile file;
          if (!file.Open(windowsPath, CFile::modeReadWrite | CFile::shareExclusive)) return 1;
          held_.Send();
          return done_.Wait(60000) ? 0 : 2;
        }) {
    holding_ = held_.Wait(20000);
  }
  ~ExclusiveHolder() { Release(); }
  bool Holding() const { return holding_; }
  int Release() {
    if (released_) return code_;
    released_ = true;
    done_.Send();
    code_ = child_.Wait(20000);
    return code_;
  }

 private:
  ProcessSignal held_, done_;
  ChildProcess child_;
  bool holding_ = false, released_ = false;
  int code_ = -1;
};

}  // namespace rvwtest
