// Split bill on two rooms of the demo shop: the source A01 (its images equal to its
// files) and a target that is free, in use, settled or held elsewhere. After each split
// both rooms are read back from their files and recomputed: nothing made, nothing lost.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "frontend/billing/RoomFileSync.h"
#include "frontend/printing/PrintHooks.h"
#include "frontend/shell/Login.h"
#include "platform/ui/Kit.h"
#include "common/core/RoomFiles.h"
#include "frontend/service/Rooms.h"
#include "storage/Dbf.h"
#include "tests/frontend/billing/RvwItemsFixture.h"
#include "tests/support/LockHolder.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace rvwtest {
namespace {

const std::string kNotice = "|ISOK|通知|ISNO|否|MSGI|转台提示|MES1|是否通知厨房?|MES2||";

struct RoomSums {
  int64_t lines = 0, book = 0, sum = 0;
  int tastes = 0;
};

class RvwSplitTest : public RvwItemsTest {
 public:
  void SetUp() override {
    RvwItemsTest::SetUp();
    ASSERT_EQ(CProc::LoadFileImage(&images.readroom, "Y:\\zovur\\run\\readroom.KUV", 0), 0);
    prn_path = "Y:\\zovur\\print";
    images.ticket_buffer.Replace(DemoTableBytes("work/printinf.csv"));
  }
  void TearDown() override {
    feature.trunprt = 0;
    SetUnitsMode(0);
    RvwItemsTest::TearDown();
  }
  static void SetStatus(const std::string& room, int status) {
    CDbf t;
    ASSERT_EQ(t.Open("Y:\\zovur\\run\\readroom.KUV"), 0);
    for (t.GoTop(); !t.IsEof() && t.RecordCount() > 0; t.Skip(1)) {
      if (t.GetString("room_no") == room) {
        ASSERT_TRUE(t.SetInt("status", status));
      }
    }
  }
  static std::string File(const char* kind, const std::string& room) {
    return std::string("Y:\\zovur\\tmp\\") + kind + "\\" + kind + room + ".KUV";
  }
  // Writes the image's records over the file.
  static void Save(TableImage& image, const std::string& path) {
    CDbf file;
    ASSERT_EQ(file.Open(path), 0) << path;
    file.Zap();
    CMemDbf t;
    t.Attach(&image);
    if (t.GetCount() == 0) return;
    t.GoTop();
    file.AppendRecords(t.ReadRecords(t.GetCount()), t.GetCount());
  }
  static void SaveRoom(const std::string& room) {
    Save(images.cur_bill, File("bill", room));
    Save(images.cur_food, File("food", room));
    Save(images.cur_feel, File("feel", room));
  }
  // A fresh room A01 with the images as its files; the target free or with one line of
  // key 00000001 (10.00) when in use. No split is under way.
  void Rooms(const std::string& target, int targetStatus, int64_t discount) {
    std::filesystem::remove_all(shop.Local("Y:\\zovur\\tmp\\split"));
    images.cur_bill.Replace(DemoTableBytes("day/bill_tmp.csv"));
    images.cur_food.Replace(DemoTableBytes("day/food_tmp.csv"));
    images.cur_feel.Replace(DemoTableBytes("day/feel_tmp.csv"));
    CProc proc;
    if (!target.empty() && target != "A01") {
      ASSERT_EQ(proc.CreateRoomFiles(target), 0);
      SetStatus(target, targetStatus);
      if (targetStatus >= 3) {
        Bill({{"room_no", target}, {"poll", 2}});
        Line({{"price", 1000}, {"money", 1000}, {"amount", 1}, {"rate", 100}, {"room_no", target}});
        Taste(1, "少辣", 0);
        SaveRoom(target);
        images.cur_bill.Replace(DemoTableBytes("day/bill_tmp.csv"));
        images.cur_food.Replace(DemoTableBytes("day/food_tmp.csv"));
        images.cur_feel.Replace(DemoTableBytes("day/feel_tmp.csv"));
      }
    }
    ASSERT_EQ(proc.CreateRoomFiles("A01"), 0);
    cur_room_no = "A01";
    Bill({{"room_no", "A01"}, {"poll", 4}, {"agio_bamt", discount}});
  }
  // The room read back from its files and its bill computed.
  RoomSums Read(const std::string& room) {
    RoomSums t;
    if (!shop.Exists(File("food", room))) return t;
    CProc proc;
    const std::string keep = cur_room_no.Get();
    TableImage* room_images[] = {&images.cur_bill, &images.cur_food, &images.cur_feel, &images.cur_pay, &images.cur_work};
    std::vector<std::string> kept;
    for (TableImage* i : room_images) kept.push_back(i->Bytes());
    cur_room_no = room;
    EXPECT_EQ(proc.LoadRoomFiles(room), 0);
    CMemDbf food, feel, bill;
    food.Attach(&images.cur_food);
    feel.Attach(&images.cur_feel);
    bill.Attach(&images.cur_bill);
    for (food.GoTop(); !food.IsEof(); food.Skip(1)) t.lines += food.GetMoney("money");
    t.tastes = feel.GetCount();
    if (bill.GetCount() > 0) {
      EXPECT_EQ(proc.ComputeBill(false), 0);
      bill.GoTop();
      t.book = bill.GetMoney("book_amt");
      t.sum = bill.GetMoney("bill_sum");
    }
    cur_room_no = keep;
    for (size_t i = 0; i < kept.size(); ++i) room_images[i]->Replace(kept[i]);
    return t;
  }
  // A money field of the last record of a room file.
  static int64_t LastMoney(const char* kind, const std::string& room, const char* field) {
    CDbf t;
    EXPECT_EQ(t.Open(File(kind, room)), 0);
    t.GoBottom();
    return t.GetMoney(field);
  }
  // One field of each record of a room file.
  static std::vector<std::string> Field(const char* kind, const std::string& room, const char* field) {
    return Column(File(kind, room), field);
  }
  // The printers (folder names) that got a print job, sorted.
  std::vector<std::string> Jobs() const {
    std::vector<std::string> jobs;
    if (shop.Exists("Y:\\zovur\\print"))
      for (const auto& e : std::filesystem::recursive_directory_iterator(shop.Local("Y:\\zovur\\print")))
        if (e.is_regular_file() && e.path().extension() == ".KUV") jobs.push_back(e.path().parent_path().filename());
    std::sort(jobs.begin(), jobs.end());
    return jobs;
  }
};

struct Case {
  const char* name;
  std::vector<Value> line;
  int tastes;     // taste lines of the split line
  int unitsMode;  // of the line's unit
  std::string target;
  int targetStatus;  // 1 free, 3 in use (with a line of the same key), 5 settled
  const char* portions;  // typed at the quantity prompt, "" when none is asked
  bool moves;
  int64_t targetAmount, targetMoney, sourceAmount, sourceMoney;  // sourceAmount -1: removed
  std::string targetKey;
  enum { kPrompted, kNoTargetPrompt, kMessage, kUnknown } flow = kPrompted;
  bool heldElsewhere = false;
  int64_t discount = 0;  // the source bill's discount amount
};

TEST_F(RvwSplitTest, PortionsMoveAndBothBillsAddUpToTheOriginal) {
  const std::vector<Case> cases = {
      {"2 of 5 portions, tastes per portion",
       {{"amount", 5}, {"price", 1000}, {"feel_money", 100}, {"feel_rate", 100}, {"money", 5500}},
       2, 0, "A02", 1, "2", true, 2, 2200, 3, 3300, "00000001", Case::kPrompted, false, 500},
      {"2 of 5, the tastes priced once go with them",
       {{"amount", 5}, {"price", 1000}, {"feel_money", 300}, {"feel_rate", 100}, {"money", 5300}},
       1, 1, "A02", 1, "2", true, 2, 2300, 3, 3000, "00000001"},
      {"1 of 3 at 95 %: the staying part keeps the hundredth",
       {{"amount", 3}, {"price", 333}, {"rate", 95}, {"money", 949}}, 0, 0, "A02", 1, "1", true, 1, 316, 2, 633,
       "00000001"},
      // 900 x 1000000 x 100 passes 32 bits on the way.
      {"900 of 999 portions at 10000.00", {{"amount", 999}, {"price", 1000000}, {"money", 999000000}}, 0, 0, "A02",
       1, "900", true, 900, 900000000, 99, 99000000, "00000001"},
      {"one portion moves without a prompt, to a room whose line has the same key",
       {{"amount", 1}, {"price", 6800}, {"money", 6800}}, 2, 0, "A03", 3, "", true, 1, 6800, -1, 0, "0000   2"},
      {"all portions of two, deal 2", {{"amount", 4}, {"deal", 2}, {"price", 1000}, {"money", 2000}}, 1, 0, "A02",
       1, "2", true, 4, 2000, -1, 0, "00000001"},
      {"a line with a cancelled portion: the open one moves",
       {{"amount", 2}, {"annul", -1}, {"price", 1000}, {"money", 2000}}, 0, 0, "A03", 3, "", true, 1, 1000, 1, 1000,
       "0000   2"},
      {"nothing open", {{"amount", 2}, {"annul", -2}, {"money", 0}}, 0, 0, "A02", 1, "", false, 0, 0, 2, 0, "",
       Case::kNoTargetPrompt},
      {"not yet summarised", {{"sent", 2}}, 0, 0, "A02", 1, "", false, 0, 0, 2, 13600, "", Case::kNoTargetPrompt},
      {"settled target", {{"amount", 2}, {"money", 13600}}, 1, 0, "A04", 5, "1", false, 0, 0, 2, 13600, ""},
      {"the source itself", {{"amount", 2}, {"money", 13600}}, 1, 0, "A01", 3, "1", false, 0, 0, 2, 13600, ""},
      {"an unknown room", {{"amount", 2}, {"money", 13600}}, 1, 0, "Z99", 0, "1", false, 0, 0, 2, 13600, "",
       Case::kUnknown},
      {"a target another station holds", {{"amount", 2}, {"money", 13600}}, 1, 0, "A05", 1, "1", false, 0, 0, 2,
       13600, "", Case::kPrompted, true},
      {"a set line is refused", {{"amount", 2}, {"money", 13600}, {"food_mode", 1}}, 0, 0, "A02", 1, "", false, 0,
       0, 2, 13600, "", Case::kMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h::Use();
    Rooms(c.target, c.targetStatus, c.discount);
    // Values given later win: the case's rate replaces the default.
    std::vector<Value> values = {{"rate", 100}};
    values.insert(values.end(), c.line.begin(), c.line.end());
    const int line = Line(values);
    for (int i = 0; i < c.tastes; ++i) Taste(line, i == 0 ? "少辣" : "走葱", 0);
    SetUnitsMode(c.unitsMode);
    SaveRoom("A01");
    const RoomSums before = Read("A01"), targetBefore = Read(c.target);

    std::unique_ptr<CFile> held;
    if (c.heldElsewhere) {  // another claim on the target's lock file
      held = std::make_unique<CFile>();
      ASSERT_TRUE(held->Open(File("lock", c.target), CFile::modeReadWrite | CFile::modeCreate | CFile::shareExclusive));
    }
    const std::string targetStatus = ReadroomField(c.target, "status");
    std::string shown;
    if (c.portions[0]) Type(c.portions);
    if (c.flow == Case::kMessage) {
      ReadAndClose(&shown);
    } else if (c.flow != Case::kNoTargetPrompt) {
      Type(c.target);
    }
    if (c.flow == Case::kUnknown) ReadAndClose(&shown);
    bool ranOut = false;
    h::Call([&] { ranOut = true; });
    CRvw view;
    view.set_selected_line(line);
    view.SplitBill();
    EXPECT_FALSE(ranOut) << "a prompt waited for more input";
    held.reset();
    EXPECT_EQ(view.closed(), c.moves);

    // The source's images equal its files.
    {
      CMemDbf image;
      image.Attach(&images.cur_food);
      EXPECT_EQ(Field("food", "A01", "no").size(), static_cast<size_t>(image.GetCount()));
    }
    if (c.flow == Case::kMessage) {
      EXPECT_EQ(shown, "暂不允许分单!");
    } else if (c.flow == Case::kUnknown) {
      EXPECT_EQ(shown, "Z99 号房间或桌台不存在!");
    }
    const RoomSums after = Read("A01"), target = Read(c.target);
    if (c.target != "A01") {
      EXPECT_EQ(after.lines + target.lines, before.lines + targetBefore.lines);
      EXPECT_EQ(after.book + target.book, before.book + targetBefore.book);
      // A discount amount is granted once, to the bill that had it.
      if (c.discount == 0) {
        EXPECT_EQ(after.sum + target.sum, before.sum + targetBefore.sum);
      }
      EXPECT_EQ(after.tastes + target.tastes, before.tastes + targetBefore.tastes);
    }
    const std::vector<std::string> amounts = Field("food", "A01", "amount");
    if (c.sourceAmount < 0) {
      EXPECT_TRUE(amounts.empty());
    } else {
      ASSERT_EQ(amounts.size(), 1u);
      EXPECT_EQ(amounts[0], std::to_string(c.sourceAmount));
      EXPECT_EQ(LastMoney("food", "A01", "money"), c.sourceMoney) << "source money";
    }
    if (!c.moves) {
      EXPECT_EQ(ReadroomField(c.target, "status"), targetStatus);
      EXPECT_EQ(after.tastes, c.tastes);
      continue;
    }
    EXPECT_EQ(after.tastes, 0) << "every taste of the line moves";
    EXPECT_EQ(ReadroomField(c.target, "status"), "3");
    const std::vector<std::string> keys = Field("food", c.target, "no");
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.back(), c.targetKey);
    EXPECT_EQ(Field("food", c.target, "amount").back(), std::to_string(c.targetAmount));
    EXPECT_EQ(LastMoney("food", c.target, "money"), c.targetMoney);
    // The tastes follow the line's key, renewed or not.
    const std::vector<std::string> tasteKeys = Field("feel", c.target, "no");
    EXPECT_EQ(std::count(tasteKeys.begin(), tasteKeys.end(), c.targetKey), c.tastes);
    if (c.targetStatus < 3) {
      EXPECT_EQ(Field("bill", c.target, "room_no"), std::vector<std::string>{c.target});
      EXPECT_EQ(LastMoney("bill", c.target, "agio_bamt"), 0);
    }
  }
}

}  // namespace
}  // namespace rvwtest

namespace rvwtest {
namespace {

// A file of either room that another holder keeps closed to this station: the split ends
// with the file-error text, both rooms unchanged and the target free to claim again.
TEST_F(RvwSplitTest, AFileThatCannotBeOpenedLeavesBothRoomsUnchanged) {
  for (const char* kind : {"food", "feel"}) {
    for (const std::string room : {"A01", "A03"}) {
      SCOPED_TRACE(std::string(kind) + room);
      h::Use();
      Rooms("A03", 3, 0);
      const int line = Line({{"amount", 3}, {"price", 1000}, {"money", 3000}, {"rate", 100}});
      Taste(line, "少辣", 0);
      SaveRoom("A01");
      const std::string foodA01 = ReadTextFile(shop.Local(File("food", "A01")));
      const std::string feelA01 = ReadTextFile(shop.Local(File("feel", "A01")));
      const std::string foodA03 = ReadTextFile(shop.Local(File("food", "A03")));
      const std::string feelA03 = ReadTextFile(shop.Local(File("feel", "A03")));
      CFile holder;
      ASSERT_TRUE(holder.Open(File(kind, room), CFile::modeReadWrite | CFile::shareExclusive));
      std::string shown;
      Type("1");
      Type("A03");
      ReadAndClose(&shown);
      CRvw view;
      view.set_selected_line(line);
      view.SplitBill();
      holder.Close();
      EXPECT_EQ(shown.rfind(kind + room + ".KUV ", 0), 0u) << shown;
      EXPECT_FALSE(view.closed());
      EXPECT_EQ(ReadTextFile(shop.Local(File("food", "A01"))), foodA01);
      EXPECT_EQ(ReadTextFile(shop.Local(File("feel", "A01"))), feelA01);
      EXPECT_EQ(ReadTextFile(shop.Local(File("food", "A03"))), foodA03);
      EXPECT_EQ(ReadTextFile(shop.Local(File("feel", "A03"))), feelA03);
      CMemDbf image;
      image.Attach(&images.cur_food);
      image.Go(line);
      EXPECT_EQ(image.GetMoney("amount"), 3);
      CFile claim;
      EXPECT_TRUE(claim.Open(File("lock", "A03"), CFile::modeReadWrite | CFile::shareExclusive)) << "target released";
    }
  }
}

// The kitchen question under trunprt.bat: 否 moves the portions without a ticket, 通知
// prints the split ticket for the line's printer and for T1. The prompts are kept as
// pictures in the build folder.
TEST_F(RvwSplitTest, TheKitchenIsToldOnlyWhenTheOperatorSaysSo) {
  ASSERT_EQ(CProc::LoadFileImage(&images.printgrp, "Y:\\zovur\\work\\printgrp.KUV", 0), 0);
  feature.trunprt = 1;
  for (const bool tell : {false, true}) {
    SCOPED_TRACE(tell);
    h::Use();
    std::filesystem::remove_all(shop.Local("Y:\\zovur\\print"));
    Rooms("A02", 1, 0);
    const int line = Line({{"amount", 2}, {"price", 1000}, {"money", 2000}, {"rate", 100}, {"print_no", "01"}});
    SaveRoom("A01");
    std::vector<std::string> fills;
    Type("1");
    h::Call([&] { h::SaveScreen(BinaryDir() + "/split-target-prompt.png"); });
    Type("A02");
    h::Call([&] {
      if (auto* d = dynamic_cast<CLogin*>(ui::Kit::Get().Top())) fills.push_back(d->message_fill);
      h::SaveScreen(BinaryDir() + "/split-kitchen-question.png");
    });
    h::Key(tell ? VK_RETURN : VK_ESCAPE);
    CRvw view;
    view.set_selected_line(line);
    view.SplitBill();
    EXPECT_TRUE(view.closed());
    EXPECT_EQ(fills, std::vector<std::string>{kNotice});
    EXPECT_EQ(Field("food", "A02", "amount"), std::vector<std::string>{"1"});
    const std::vector<std::string> told = {"01", "T1"};
    EXPECT_EQ(Jobs(), tell ? told : std::vector<std::string>());
  }
}

}  // namespace
}  // namespace rvwtest

namespace rvwtest {
namespace {

// Two stations split into the same free room A05: while the other station's split holds
// it, this one's ends with its source unchanged; tried again after the other is done,
// the target holds both moved lines, their tastes and nothing twice.
TEST_F(RvwSplitTest, TwoStationsSplitIntoOneFreeRoom) {
  Rooms("A02", 3, 0);  // the other station's table: one portion of 10.00 and a taste
  const int line = Line({{"amount", 1}, {"price", 1500}, {"money", 1500}, {"rate", 100}});
  Taste(line, "走葱", 0);
  SaveRoom("A01");
  const std::string sourceFood = ReadTextFile(shop.Local(File("food", "A01")));

  ProcessSignal inSplit, goOn;
  ChildProcess other([&] {
    station_no = "0002";
    cur_room_no = "A02";
    CProc p;
    if (p.LoadRoomFiles("A02") != 0) return 2;
    // Stops inside its first write to the target, the target claimed.
    bool stopped = false;
    CDbf::SetAppendHook([&] {
      if (stopped) return;
      stopped = true;
      inSplit.Send();
      goOn.Wait(60000);
    });
    h::Use();
    Type("A05");
    CRvw view;
    view.set_selected_line(1);
    view.SplitBill();
    CDbf::SetAppendHook(nullptr);
    return view.closed() && stopped ? 0 : 1;
  });
  ASSERT_TRUE(inSplit.Wait(60000));
  {
    Type("A05");
    CRvw view;
    view.set_selected_line(line);
    view.SplitBill();
    EXPECT_FALSE(view.closed());
  }
  EXPECT_EQ(ReadTextFile(shop.Local(File("food", "A01"))), sourceFood);
  goOn.Send();
  ASSERT_EQ(other.Wait(60000), 0);

  h::Use();
  Type("A05");
  CRvw view;
  view.set_selected_line(line);
  view.SplitBill();
  EXPECT_TRUE(view.closed());
  EXPECT_TRUE(Field("food", "A01", "no").empty());
  EXPECT_TRUE(Field("food", "A02", "no").empty());
  EXPECT_EQ(Field("food", "A05", "no"), (std::vector<std::string>{"00000001", "0000   2"}));
  EXPECT_EQ(Field("feel", "A05", "no"), (std::vector<std::string>{"00000001", "0000   2"}));
  EXPECT_EQ(Read("A05").lines, 1000 + 1500);
  EXPECT_EQ(Field("bill", "A05", "room_no"), std::vector<std::string>{"A05"});
  EXPECT_EQ(ReadroomField("A05", "status"), "3");
}

}  // namespace
}  // namespace rvwtest

namespace rvwtest {
namespace {

// A split killed before each of its writes to disk: no portion and no taste is ever
// lost; at worst the target already holds what the source still shows.
TEST_F(RvwSplitTest, AKilledSplitLosesNothing) {
  auto prepare = [this] {
    Rooms("A05", 1, 0);
    const int line = Line({{"amount", 3}, {"price", 1000}, {"money", 3000}, {"rate", 100}});
    Taste(line, "少辣", 0);
    Taste(line, "走葱", 0);
    SaveRoom("A01");
  };
  auto split = [] {
    h::Use();
    Type("2");
    Type("A05");
    CRvw view;
    view.set_selected_line(1);
    view.SplitBill();
    return view.closed() ? 0 : 1;
  };
  struct Held {
    int64_t portions = 0, money = 0;
    size_t tastes = 0;
  };
  auto held = [this] {
    Held h;
    for (const char* room : {"A01", "A05"}) {
      if (!shop.Exists(File("food", room))) continue;
      CDbf food;
      EXPECT_EQ(food.Open(File("food", room)), 0);
      for (food.GoTop(); rooms::OnRecord(food); food.Skip(1)) {
        h.portions += food.GetMoney("amount");
        h.money += food.GetMoney("money");
      }
      h.tastes += Field("feel", room, "no").size();
    }
    return h;
  };
  prepare();
  const uint64_t total = CountWrites(split);
  const Held done = held();
  EXPECT_EQ(done.portions, 3);
  EXPECT_EQ(done.money, 3000);
  EXPECT_EQ(done.tastes, 2u);
  ASSERT_GT(total, 5u);
  for (uint64_t n = 1; n <= total; ++n) {
    SCOPED_TRACE("killed before write " + std::to_string(n) + " of " + std::to_string(total));
    prepare();
    const StationEnd end = RunKilledAt(n, split);
    ASSERT_TRUE(end.killed || end.exitCode == 0);
    const Held h = held();
    EXPECT_GE(h.portions, 3);
    EXPECT_GE(h.money, 3000);
    EXPECT_GE(h.tastes, 2u);
  }
}

}  // namespace
}  // namespace rvwtest

namespace rvwtest {
namespace {

// The source's food file refuses the write that lowers the line (another station holds
// its write lock): the moved part is taken back from the target, which is free again,
// and the kitchen hears of no split.
TEST_F(RvwSplitTest, ASourceThatRefusesItsWriteTakesTheMovedPartBack) {
  ASSERT_EQ(CProc::LoadFileImage(&images.printgrp, "Y:\\zovur\\work\\printgrp.KUV", 0), 0);
  std::filesystem::remove_all(shop.Local("Y:\\zovur\\print"));
  Rooms("A02", 1, 0);
  const int line = Line({{"amount", 3}, {"price", 1000}, {"money", 3000}, {"rate", 100}, {"print_no", "01"}});
  Taste(line, "少辣", 0);
  SaveRoom("A01");
  const std::string food = ReadTextFile(shop.Local(File("food", "A01")));
  const std::string feel = ReadTextFile(shop.Local(File("feel", "A01")));
  TableLockHolder other(File("food", "A01"));
  ASSERT_TRUE(other.Holding());
  std::string shown;
  Type("1");
  Type("A02");
  ReadAndClose(&shown);
  CRvw view;
  view.set_selected_line(line);
  view.SplitBill();
  EXPECT_EQ(other.Release(), 0);
  EXPECT_EQ(shown.rfind("foodA01.KUV ", 0), 0u) << shown;
  EXPECT_FALSE(view.closed());
  EXPECT_EQ(ReadTextFile(shop.Local(File("food", "A01"))), food);
  EXPECT_EQ(ReadTextFile(shop.Local(File("feel", "A01"))), feel);
  EXPECT_TRUE(Field("food", "A02", "no").empty());
  EXPECT_TRUE(Field("feel", "A02", "no").empty());
  EXPECT_EQ(ReadroomField("A02", "status"), "1");
  CMemDbf image;
  image.Attach(&images.cur_food);
  image.Go(line);
  EXPECT_EQ(image.GetMoney("amount"), 3);
  EXPECT_EQ(Jobs(), std::vector<std::string>{}) << "a split ticket for a split taken back";
}

// A line split from a private room (service 10 %, six guests) to a free hall table: the
// hall table's bill is its own room's, name, floor, type and guests, without service
// charge; the moved line is the hall table's. Each bill computed from its files.
TEST_F(RvwSplitTest, TheTargetBillIsTheTargetRoomsOwn) {
  const std::string styles = images.roomstyl.Bytes();
  ASSERT_EQ(CProc::LoadFileImage(&images.roomstyl, "Y:\\zovur\\work\\roomstyl.KUV", 0), 0);
  std::filesystem::remove_all(shop.Local("Y:\\zovur\\tmp\\split"));
  CProc proc;
  ASSERT_EQ(proc.CreateRoomFiles("201"), 0);
  cur_room_no = "201";
  cur_style_no = "2";
  images.cur_bill.Replace(DemoTableBytes("day/bill_tmp.csv"));
  images.cur_food.Replace(DemoTableBytes("day/food_tmp.csv"));
  images.cur_feel.Replace(DemoTableBytes("day/feel_tmp.csv"));
  Bill({{"room_no", "201"}, {"room_name", "牡丹厅"}, {"floor_no", "02"}, {"style_no", "2"}, {"charge", 1},
        {"chargerate", 10}, {"poll", 6}});
  const int line = Line({{"amount", 3}, {"price", 1000}, {"money", 3000}, {"rate", 100}, {"room_no", "201"}});
  SaveRoom("201");
  Type("1");
  Type("A05");
  CRvw view;
  view.set_selected_line(line);
  view.SplitBill();
  cur_style_no = "";
  images.roomstyl.Replace(styles);
  EXPECT_TRUE(view.closed());
  const std::vector<std::pair<const char*, const char*>> own = {
      {"room_no", "A05"}, {"room_name", "大厅5号"}, {"floor_no", "01"}, {"style_no", "1"},
      {"charge", "0"},    {"chargerate", "0"},    {"poll", "0"},      {"bill_mode", "0"}};
  for (const auto& [field, value] : own) {
    EXPECT_EQ(Field("bill", "A05", field), std::vector<std::string>{value}) << field;
  }
  EXPECT_EQ(Field("food", "A05", "room_no"), std::vector<std::string>{"A05"});
  EXPECT_EQ(Field("food", "201", "room_no"), std::vector<std::string>{"201"});
  const RoomSums target = Read("A05"), source = Read("201");
  EXPECT_EQ(target.book, 1000);
  EXPECT_EQ(target.sum, 1000) << "no service charge at a hall table";
  EXPECT_EQ(source.book, 2000);
  EXPECT_EQ(source.sum, 2200);
}

}  // namespace
}  // namespace rvwtest

namespace rvwtest {
namespace {

// Two rooms read back from their files after a split was killed and the rooms claimed.
class RvwSplitKillTest : public RvwSplitTest {
 public:
  void SetUp() override {
    RvwSplitTest::SetUp();
    printing::Prompts().message = [this](CProc&, const std::string& text) { told.push_back(text); };
  }
  void TearDown() override {
    printing::Prompts() = printing::DefaultPrompts();
    RvwSplitTest::TearDown();
  }
  // 2 of the 3 portions of A01's line (30.00, two tastes) move to the target.
  void Prepare(const std::string& target, int status) {
    Rooms(target, status, 0);
    const int line = Line({{"amount", 3}, {"price", 1000}, {"money", 3000}, {"rate", 100}});
    Taste(line, "少辣", 0);
    Taste(line, "走葱", 0);
    SaveRoom("A01");
  }
  static std::function<int()> Split(const std::string& target, const std::string& portions = "2") {
    return [target, portions] {
      h::Use();
      Type(portions);
      Type(target);
      CRvw view;
      view.set_selected_line(1);
      view.SplitBill();
      return view.closed() ? 0 : 1;
    };
  }
  // Claimed as an operator opens the room, then let go.
  static void Claim(const std::string& room) {
    CProc proc;
    ASSERT_EQ(proc.LockRoom(room), 0) << room;
    proc.UnlockRoom();
  }
  // A room's lines as "key amount money tastes", tastes counted by the line's key; a taste
  // whose key no line has shows as "orphan".
  static std::vector<std::string> Lines(const std::string& room) {
    std::vector<std::string> lines;
    const std::vector<std::string> keys = Field("food", room, "no"), amounts = Field("food", room, "amount"),
                                   money = Field("food", room, "money");
    std::vector<std::string> tastes = Field("feel", room, "no");
    for (size_t i = 0; i < keys.size(); ++i) {
      const auto n = std::count(tastes.begin(), tastes.end(), keys[i]);
      lines.push_back(keys[i] + " " + amounts[i] + " " + money[i] + " " + std::to_string(n));
    }
    for (const std::string& t : tastes)
      if (std::find(keys.begin(), keys.end(), t) == keys.end()) lines.push_back("orphan " + t);
    return lines;
  }
  static bool Free(const std::string& room) {
    CFile lock;
    return lock.Open(File("lock", room), CFile::modeReadWrite | CFile::shareExclusive);
  }
  std::vector<std::string> told;
};

// The split into a free room and into a room in use, killed before each of its writes;
// then the source and the target are claimed (in either order). The portions stand once,
// in the source or the target, each with its tastes, both rows right, nothing held, and
// the operator told whenever the claim finished a split.
TEST_F(RvwSplitKillTest, TheNextClaimFinishesAKilledSplit) {
  struct Target {
    std::string room;
    int status;
    std::vector<std::string> before, after;  // its lines unmoved and moved
  };
  const std::vector<std::string> unmoved = {"00000001 3 3000 2"}, lowered = {"00000001 1 1000 0"};
  const std::vector<Target> targets = {
      {"A05", 1, {}, {"00000001 2 2000 2"}},
      {"A03", 3, {"00000001 1 1000 1"}, {"00000001 1 1000 1", "0000   2 2 2000 2"}},
  };
  for (const Target& t : targets) {
    SCOPED_TRACE(t.room);
    Prepare(t.room, t.status);
    const uint64_t total = CountWrites(Split(t.room));
    ASSERT_GT(total, 10u);
    EXPECT_EQ(Lines("A01"), lowered);
    EXPECT_EQ(Lines(t.room), t.after);
    std::set<std::string> outcomes;
    for (uint64_t n = 1; n <= total; ++n) {
      SCOPED_TRACE("killed before write " + std::to_string(n) + " of " + std::to_string(total));
      Prepare(t.room, t.status);
      const std::string food = ReadTextFile(shop.Local(File("food", "A01")));
      const std::string feel = ReadTextFile(shop.Local(File("feel", "A01")));
      const std::string sourceStatus = ReadroomField("A01", "status");
      told.clear();
      const StationEnd end = RunKilledAt(n, Split(t.room));
      ASSERT_TRUE(end.killed || end.exitCode == 0);
      if (n % 2) {
        Claim("A01");
        Claim(t.room);
      } else {
        Claim(t.room);
        Claim("A01");
      }
      const bool moved = Lines("A01") == lowered;
      outcomes.insert(moved ? "moved" : "unmoved");
      EXPECT_EQ(Lines("A01"), moved ? lowered : unmoved);
      EXPECT_EQ(Lines(t.room), moved ? t.after : t.before);
      EXPECT_EQ(ReadroomField("A01", "status"), sourceStatus);
      EXPECT_EQ(ReadroomField(t.room, "status"), std::to_string(moved ? 3 : t.status));
      if (moved && t.status < 3) {
        EXPECT_EQ(Field("bill", t.room, "room_no"), std::vector<std::string>{t.room});
      }
      EXPECT_TRUE(Free("A01"));
      EXPECT_TRUE(Free(t.room));
      // Told once, by the claim that finished it; a split ended before its journal is gone.
      EXPECT_EQ(told.size(), end.killed && moved ? 1u : 0u);
      if (!told.empty()) {
        EXPECT_NE(told[0].find("A01 分单到 " + t.room), std::string::npos) << told[0];
      }
      if (n == 1) {
        EXPECT_EQ(ReadTextFile(shop.Local(File("food", "A01"))), food);
        EXPECT_EQ(ReadTextFile(shop.Local(File("feel", "A01"))), feel);
      }
      // Claimed again, nothing is left to finish.
      told.clear();
      Claim("A01");
      Claim(t.room);
      EXPECT_TRUE(told.empty());
    }
    EXPECT_EQ(outcomes.size(), 2u);
  }
}

// The whole line (all 3 portions) split into a free room and into a room in use, killed
// before each write, then both rooms claimed: the line is counted once, in one room, by
// the bills as each room's screen loads them, and no record marked deleted is left in
// either room's files for a screen to load.
TEST_F(RvwSplitKillTest, AWholeLineSplitKilledIsCountedOnceByBothBills) {
  for (const auto& [target, status, already] : {std::tuple{"A05", 1, int64_t{0}}, {"A03", 3, int64_t{1000}}}) {
    SCOPED_TRACE(target);
    Prepare(target, status);
    const uint64_t total = CountWrites(Split(target, "3"));
    ASSERT_GT(total, 10u);
    EXPECT_EQ(Read("A01").lines, 0);
    EXPECT_EQ(Read(target).lines, already + 3000);
    for (uint64_t n = 1; n <= total; ++n) {
      SCOPED_TRACE("killed before write " + std::to_string(n) + " of " + std::to_string(total));
      Prepare(target, status);
      const StationEnd end = RunKilledAt(n, Split(target, "3"));
      ASSERT_TRUE(end.killed || end.exitCode == 0);
      Claim("A01");
      Claim(target);
      const RoomSums source = Read("A01"), into = Read(target);
      EXPECT_EQ(source.lines + into.lines, already + 3000);
      EXPECT_EQ(source.lines == 0 ? 0 : 3000, source.lines);
      for (const auto& [kind, key] : {std::pair{"bill", "room_no"}, {"food", "no"}, {"feel", "no"}})
        for (const std::string room : {"A01", target}) {
          CDbf file;
          ASSERT_EQ(file.Open(File(kind, room)), 0);
          EXPECT_EQ(Field(kind, room, key).size(), file.RecordCount()) << kind << room << " holds a deleted record";
        }
    }
  }
}

}  // namespace
}  // namespace rvwtest

namespace rvwtest {
namespace {

namespace fs = std::filesystem;

// A table moved into the free target of a split killed before its first target write:
// the split is finished first, so its moved portions stay and the moved table's line of
// the same key takes a fresh one.
TEST_F(RvwSplitKillTest, ATransferIntoAHalfMadeTargetFinishesTheSplitFirst) {
  const std::string journal = shop.Local("Y:\\zovur\\tmp\\split\\splitA01.jnl");
  const auto prepare = [this] {
    Rooms("A03", 3, 0);  // A03 in use: one line of key 00000001 with one taste
    Prepare("A05", 1);
  };
  prepare();
  const uint64_t total = CountWrites(Split("A05"));
  bool found = false;
  for (uint64_t n = 1; n <= total && !found; ++n) {
    prepare();
    ASSERT_TRUE(RunKilledAt(n, Split("A05")).killed);
    found = fs::exists(journal) && Lines("A05").empty() && ReadroomField("A05", "status") == "1";
  }
  ASSERT_TRUE(found) << "no kill leaves the journal with the target untouched";
  told.clear();
  CProc proc;
  ASSERT_EQ(proc.LockRoom("A03"), 0);
  cur_room_no = "A03";
  ASSERT_EQ(proc.LoadRoomFiles("A03"), 0);
  ASSERT_EQ(::MoveTableTo(proc, "A05", nullptr), 0);
  proc.UnlockRoom();
  EXPECT_EQ(told.size(), 1u);
  if (!told.empty()) {
    EXPECT_NE(told[0].find("A01 分单到 A05"), std::string::npos) << told[0];
  }
  EXPECT_FALSE(fs::exists(journal));
  Claim("A01");  // whatever was left is finished now
  Claim("A05");
  EXPECT_EQ(Lines("A01"), std::vector<std::string>{"00000001 1 1000 0"});
  const std::vector<std::string> a05 = Lines("A05");
  ASSERT_EQ(a05.size(), 2u);
  EXPECT_EQ(a05[0], "00000001 2 2000 2");
  EXPECT_NE(a05[1].substr(0, 8), "00000001");
  EXPECT_EQ(a05[1].substr(8), " 1 1000 1");
}

// A split killed at each write that leaves its journal, with the room it still needs
// then held by another station (the target while the target's steps are to make, else
// the source): the claim of the other room says which room holds the split and refuses,
// so neither room can be edited. Once that room is let go the claim finishes the split;
// a portion cancelled in the source afterwards stays cancelled, each portion billed once.
TEST_F(RvwSplitKillTest, AnUnfinishedSplitBlocksItsRoomsUntilItIsFinished) {
  const std::string journal = shop.Local("Y:\\zovur\\tmp\\split\\splitA01.jnl");
  Prepare("A05", 1);
  const uint64_t total = CountWrites(Split("A05"));
  std::set<std::string> seen;
  for (uint64_t n = 1; n <= total; ++n) {
    Prepare("A05", 1);
    ASSERT_TRUE(RunKilledAt(n, Split("A05")).killed);
    if (!fs::exists(journal)) continue;
    SCOPED_TRACE("killed before write " + std::to_string(n) + " of " + std::to_string(total));
    const bool targetSteps = ReadTextFile(journal).find("state=target") != std::string::npos;
    const std::string held = targetSteps ? "A05" : "A01", claimed = targetSteps ? "A01" : "A05";
    seen.insert(held);
    told.clear();
    {
      CFile other;  // another station's claim
      ASSERT_TRUE(other.Open(File("lock", held), CFile::modeReadWrite | CFile::modeCreate | CFile::shareExclusive));
      CProc proc;
      EXPECT_EQ(proc.LockRoom(claimed), 5) << claimed << " workable with its split unfinished";
      proc.UnlockRoom();
      ASSERT_EQ(told.size(), 1u);
      EXPECT_NE(told[0].find("房台 " + held + " 正在使用"), std::string::npos) << told[0];
      EXPECT_TRUE(Free(claimed));
      EXPECT_TRUE(fs::exists(journal));
    }
    told.clear();
    Claim(claimed);
    EXPECT_EQ(told.size(), 1u);
    EXPECT_FALSE(fs::exists(journal));
    // The staying portion cancelled in the source's file.
    {
      CProc proc;
      ASSERT_EQ(proc.LockRoom("A01"), 0);
      CDbf food;
      ASSERT_EQ(food.Open(File("food", "A01")), 0);
      food.GoTop();
      ASSERT_TRUE(food.SetMoney("annul", -1));
      ASSERT_TRUE(food.SetMoney("money", 0));
      food.Close();
      proc.UnlockRoom();
    }
    Claim("A05");
    Claim("A01");
    EXPECT_EQ(Field("food", "A01", "amount"), std::vector<std::string>{"1"});
    EXPECT_EQ(Field("food", "A01", "annul"), std::vector<std::string>{"-1"}) << "the finishing wrote over the edit";
    EXPECT_EQ(Lines("A05"), std::vector<std::string>{"00000001 2 2000 2"});
    EXPECT_EQ(Read("A01").lines + Read("A05").lines, 2000);
  }
  EXPECT_EQ(seen, (std::set<std::string>{"A01", "A05"}));
}

// A split killed with the moved line in the free target but not yet its tastes; the
// target's claim that finishes it is itself killed before each of its writes. The next
// claims still finish it once: the line and its tastes in the target, the source lowered.
TEST_F(RvwSplitKillTest, AFinishingClaimKilledIsFinishedByTheNext) {
  Prepare("A05", 1);
  const uint64_t splitWrites = CountWrites(Split("A05"));
  const std::vector<std::string> lineOnly = {"00000001 2 2000 0"};
  bool found = false;
  for (uint64_t n = 1; n <= splitWrites && !found; ++n) {
    Prepare("A05", 1);
    ASSERT_TRUE(RunKilledAt(n, Split("A05")).killed);
    found = Lines("A05") == lineOnly;
  }
  ASSERT_TRUE(found) << "no write stands between the moved line and its tastes";
  TempDir saved;
  fs::copy(shop.root(), saved.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const auto restore = [&] {
    fs::remove_all(shop.root());
    fs::copy(saved.path(), shop.root(), fs::copy_options::recursive);
  };
  auto claimTarget = [] {
    CProc proc;
    return proc.LockRoom("A05") == 0 ? 0 : 3;
  };
  const uint64_t total = CountWrites(claimTarget);
  ASSERT_GT(total, 3u);
  for (uint64_t n = 1; n <= total; ++n) {
    SCOPED_TRACE("claim killed before write " + std::to_string(n) + " of " + std::to_string(total));
    restore();
    const StationEnd end = RunKilledAt(n, claimTarget);
    ASSERT_TRUE(end.killed || end.exitCode == 0);
    Claim("A05");
    Claim("A01");
    EXPECT_EQ(Lines("A01"), std::vector<std::string>{"00000001 1 1000 0"});
    EXPECT_EQ(Lines("A05"), std::vector<std::string>{"00000001 2 2000 2"});
    EXPECT_EQ(Field("bill", "A05", "room_no"), std::vector<std::string>{"A05"});
    EXPECT_EQ(ReadroomField("A05", "status"), "3");
    EXPECT_TRUE(Free("A01"));
    EXPECT_TRUE(Free("A05"));
  }
}

}  // namespace
}  // namespace rvwtest
