// Transfers with order lines, tastes and payments into free and open rooms, and the
// daily dish quota under several stations.
#include <gtest/gtest.h>

#include <numeric>

#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "frontend/service/Rooms.h"
#include "frontend/shell/Threads.h"
#include "platform/ui/Headless.h"
#include "storage/Dbf.h"
#include "tests/frontend/service/ShopFixture.h"
#include "tests/support/Process.h"

namespace {

// Builds the path of a per-room table: for example, Kind("bill", "201") gives
// Y:\zovur\tmp\bill\bill201.KUV. The tests read these files directly with CDbf rather than through
// proc.
std::string Kind(const char* kind, const std::string& room) {
  return std::string("Y:\\zovur\\tmp\\") + kind + "\\" + kind + room + ".KUV";
}

// Adds up a column that was read as strings. atoi turns a cell that is not a number into 0, so
// such a cell adds nothing instead of failing.
int Sum(const std::vector<std::string>& values) {
  int total = 0;
  for (const std::string& v : values) total += std::atoi(v.c_str());
  return total;
}

// Each test starts with an operator logged in. The destructor releases whatever room proc still
// has locked when the test ends.
class TransferTest : public ::testing::Test {
 protected:
  TransferTest() { LogInOperator(); }
  ~TransferTest() override { proc.UnlockRoom(); }

  // Opens a table with order lines (key, money), a taste per line and payments.
  void OpenWithLines(const std::string& room, const std::vector<std::pair<std::string, int>>& lines,
                     const std::vector<int>& payments) {
    // The room must be locked before it becomes the current room. LoadRoomInfo only has to return
    // a non-negative value.
    ASSERT_EQ(proc.LockRoom(room), 0);
    cur_room_no = room;
    ASSERT_GE(proc.LoadRoomInfo(room), 0);
    ASSERT_EQ(proc.OpenTable(room), 0);
    // The order lines are written only after hold_held reads 1. The later assertions on hold_path
    // and other.Lock depend on that flag.
    ASSERT_TRUE(WaitFor([] { return hold_held.load() == 1; }));
    ASSERT_EQ(proc.OpenRoomTablesIfLocked(room), 0);
    // Each order line gets a taste row with the same key and a price of a tenth of its money. For
    // example, 1200 gives 120, which the open-room test reads back after the key changes.
    for (const auto& [key, money] : lines) {
      CDbf& food = proc.dbf[CProc::kRoomFood];
      // GoBottom after AppendBlank moves the cursor onto the new blank record, so the Set calls
      // below fill that record.
      food.AppendBlank();
      food.GoBottom();
      food.SetString("no", key);
      food.SetString("food_no", "0101");
      food.SetInt("money", money);
      CDbf& feel = proc.dbf[CProc::kRoomFeel];
      feel.AppendBlank();
      feel.GoBottom();
      feel.SetString("no", key);
      feel.SetString("feel_no", "01");
      feel.SetInt("price", money / 10);
    }
    // Payment rows get only pay_sum. They carry no line key.
    for (int amount : payments) {
      CDbf& pay = proc.dbf[CProc::kRoomPay];
      pay.AppendBlank();
      pay.GoBottom();
      pay.SetInt("pay_sum", amount);
    }
    // The tables are closed and room_files_open is cleared before LoadRoomFiles reads the room
    // back from the files just written.
    proc.CloseRoomTables();
    proc.room_files_open = 0;
    // SetRoomStatus returns the value it set. The tests later compare source and target status
    // fields against this 3.
    ASSERT_EQ(proc.SetRoomStatus(room, 3), 3);
    ASSERT_EQ(proc.LoadRoomFiles(room), 0);
  }

  // Members are built in declaration order, so the installation exists before proc and the other
  // station are built, and it is destroyed after them.
  ShopInstallation shop;
  CProc proc;
  OtherStation other;
  TableLockRunner thread_;  // started once the other station is forked
};

TEST_F(TransferTest, IntoAFreeRoomEverythingFollows) {
  ASSERT_NO_FATAL_FAILURE(OpenWithLines("A01", {{"0001   1", 1800}, {"0001   2", 2500}}, {1000}));
  // The guests are set to 5 and the room is reloaded, so the target bill's poll field can show
  // that the count moved.
  ASSERT_EQ(proc.SetGuestsAndWaiter("A01", 5), 0);
  ASSERT_EQ(proc.LoadRoomFiles("A01"), 0);

  ASSERT_EQ(MoveTableTo(proc, "201", nullptr), 0);
  EXPECT_EQ(cur_room_no.Get(), "201");
  EXPECT_EQ(cur_room_disp.Get(), "牡丹厅");
  // After the move the source reads status 1, and the target holds the 3 that the source had.
  EXPECT_EQ(ReadroomField("A01", "status"), "1");
  EXPECT_EQ(ReadroomField("201", "status"), "3");

  CDbf bill;
  ASSERT_EQ(bill.Open(Kind("bill", "201")), 0);
  ASSERT_EQ(bill.LiveCount(), 1);
  bill.GoTop();
  EXPECT_EQ(bill.GetString("room_no"), "201");
  EXPECT_EQ(bill.GetString("room_name"), "牡丹厅");
  EXPECT_EQ(bill.GetString("floor_no"), "02");
  EXPECT_EQ(bill.GetString("style_no"), "2");
  // The target's own room data replaces the source's in the bill record: name, floor, style and
  // charge settings.
  EXPECT_EQ(bill.GetInt("charge"), 1);  // the private room type bears a service charge
  EXPECT_EQ(bill.GetInt("chargerate"), 10);
  EXPECT_EQ(bill.GetInt("poll"), 5);
  bill.Close();
  // The target was empty, so the keys arrive unchanged, and 1800 + 2500 gives the money total of
  // 4300.
  EXPECT_EQ(Column(Kind("food", "201"), "no"), (std::vector<std::string>{"0001   1", "0001   2"}));
  EXPECT_EQ(Sum(Column(Kind("food", "201"), "money")), 4300);
  EXPECT_EQ(Column(Kind("feel", "201"), "no"), (std::vector<std::string>{"0001   1", "0001   2"}));
  EXPECT_EQ(Sum(Column(Kind("pay", "201"), "pay_sum")), 1000);

  // The current-room images are the target's, and the claim moved with the table.
  CMemDbf food;
  food.Attach(&images.cur_food);
  EXPECT_EQ(food.GetCount(), 2);
  ASSERT_TRUE(WaitFor([] { return hold_held.load() == 1; }));
  EXPECT_EQ(hold_path.Get(), Kind("room", "201"));
  // The other station gets 2 on a room held elsewhere and 0 on a free one. It unlocks at once so
  // it holds nothing afterwards.
  EXPECT_EQ(other.Lock("201"), 2);
  EXPECT_EQ(other.Lock("A01"), 0);
  other.Unlock();
}

TEST_F(TransferTest, IntoAnOpenRoomBothBillsAddUp) {
  ASSERT_NO_FATAL_FAILURE(OpenWithLines("A02", {{"0001   1", 700}, {"0002   1", 300}}, {500}));
  // A03 is opened second, so it is the current room, and MoveTableTo carries A03 into A02. The
  // food total is 3000 and the payments are 500 + 2000 + 100 = 2600.
  ASSERT_NO_FATAL_FAILURE(OpenWithLines("A03", {{"0001   1", 1200}, {"0001   2", 800}}, {2000, 100}));
  const int before = 700 + 300 + 1200 + 800;

  ASSERT_EQ(MoveTableTo(proc, "A02", nullptr), 0);
  EXPECT_EQ(ReadroomField("A03", "status"), "1");
  EXPECT_EQ(ReadroomField("A02", "status"), "3");
  // A02 keeps its own bill record; the moved lines follow its own.
  EXPECT_EQ(Column(Kind("bill", "A02"), "room_no"), std::vector<std::string>{"A02"});
  const std::vector<std::string> keys = Column(Kind("food", "A02"), "no");
  // A02's lines keep their keys. A03's two 0001 lines continue after A02's existing "0001   1",
  // and "0002   1" is untouched.
  EXPECT_EQ(keys, (std::vector<std::string>{"0001   1", "0002   1", "0001   2", "0001   3"}));
  EXPECT_EQ(Sum(Column(Kind("food", "A02"), "money")), before);
  EXPECT_EQ(Sum(Column(Kind("pay", "A02"), "pay_sum")), 2600);
  // Each moved taste follows its line's new key: the 1200 line became "0001   2".
  const std::vector<std::string> tastes = Column(Kind("feel", "A02"), "no");
  const std::vector<std::string> prices = Column(Kind("feel", "A02"), "price");
  ASSERT_EQ(tastes.size(), 4u);
  EXPECT_EQ(tastes[2], "0001   2");
  EXPECT_EQ(prices[2], "120");
  EXPECT_EQ(tastes[3], "0001   3");
  EXPECT_EQ(prices[3], "80");
}

// Three refusals, each with its own code. The current room and its claim stay on A04 throughout.
TEST_F(TransferTest, RefusedTargetsLeaveTheSourceClaimed) {
  ASSERT_NO_FATAL_FAILURE(OpenWithLines("A04", {{"0001   1", 100}}, {}));
  // A05 is given status 5 directly. The move returns the same 5 and leaves A05's status and
  // work_no as they were.
  ASSERT_EQ(proc.SetRoomStatus("A05", 5), 5);
  EXPECT_EQ(MoveTableTo(proc, "A05", nullptr), 5);
  EXPECT_EQ(ReadroomField("A05", "status"), "5");
  EXPECT_EQ(ReadroomField("A05", "work_no"), "0001");
  EXPECT_EQ(ReadroomField("A04", "status"), "3");

  // A room another station holds.
  ASSERT_EQ(other.Lock("A06"), 0);
  // A room locked by the other station is refused with 2, the same value other.Lock returns for a
  // held room.
  EXPECT_EQ(MoveTableTo(proc, "A06", nullptr), 2);
  other.Unlock();

  // An unknown room number is refused with 1.
  EXPECT_EQ(MoveTableTo(proc, "ZZ", nullptr), 1);
  EXPECT_EQ(cur_room_no.Get(), "A04");
  // The source is still this station's: nobody else can lock it.
  EXPECT_EQ(other.Lock("A04"), 2);
}

TEST_F(TransferTest, AnAppendThatFailsHalfWayTakesBackWhatItMoved) {
  ASSERT_NO_FATAL_FAILURE(OpenWithLines("A07", {{"0001   1", 400}}, {}));
  ASSERT_NO_FATAL_FAILURE(OpenWithLines("A08", {{"0001   1", 900}, {"0001   2", 600}}, {300}));
  const std::vector<std::string> foodBefore = Column(Kind("food", "A07"), "no");
  const std::vector<std::string> feelBefore = Column(Kind("feel", "A07"), "no");

  // The order and taste lines are appended; the payment append fails.
  int appends = 0;
  // The hook runs on every CDbf append and throws a disk-full CFileException on its third call.
  CDbf::SetAppendHook([&appends] {
    if (++appends == 3) throw CFileException(causeDiskFull, sysDiskFull, "hook");
  });
  const int failed = MoveTableTo(proc, "A07", nullptr);
  // The hook is cleared straight after the call, so the retry below appends normally.
  CDbf::SetAppendHook({});
  // The failed move returns 6. A07's food and taste keys equal the snapshots taken before, A07 has
  // no payments, and A08 stays current with status 3.
  EXPECT_EQ(failed, 6);
  EXPECT_EQ(Column(Kind("food", "A07"), "no"), foodBefore);
  EXPECT_EQ(Column(Kind("feel", "A07"), "no"), feelBefore);
  EXPECT_TRUE(Column(Kind("pay", "A07"), "pay_sum").empty());
  EXPECT_EQ(ReadroomField("A08", "status"), "3");
  EXPECT_EQ(cur_room_no.Get(), "A08");

  // Tried again, every line arrives once.
  ASSERT_EQ(MoveTableTo(proc, "A07", nullptr), 0);
  EXPECT_EQ(Sum(Column(Kind("food", "A07"), "money")), 400 + 900 + 600);
  EXPECT_EQ(Column(Kind("food", "A07"), "no"),
            (std::vector<std::string>{"0001   1", "0001   2", "0001   3"}));
  EXPECT_EQ(Column(Kind("feel", "A07"), "no").size(), 3u);
  EXPECT_EQ(Sum(Column(Kind("pay", "A07"), "pay_sum")), 300);
}

class FoodStockTest : public ::testing::Test {
 protected:
  // Returns food_num of the first record for the dish. It returns -1000 when the table cannot be
  // opened and -999 when there is no record, which is what the 0902 case expects.
  static int Left(const std::string& dish) {
    CDbf t;
    if (t.Open("Y:\\zovur\\food\\foodnum.KUV") != 0) return -1000;
    for (t.GoTop(); t.RecordCount() > 0 && !t.IsEof(); t.Skip(1))
      if (t.GetString("food_no") == dish) return t.GetInt("food_num");
    return -999;
  }
  // Counts the records for a dish, so the checks can require that no dish ever gets a second
  // record.
  static int Records(const std::string& dish) {
    int n = 0;
    for (const std::string& d : Column("Y:\\zovur\\food\\foodnum.KUV", "food_no")) n += d == dish;
    return n;
  }
  ShopInstallation shop;
  CProc proc;
};

TEST_F(FoodStockTest, CountsAndRefusals) {
  // foodnumstr is set so that the sold-out refusal message can be compared literally.
  foodnumstr = "扣炖食品已沽清!";
  struct Case {
    const char* dish;
    int stock;  // -1: no record
    int count, initial;
    int result, left;
    const char* message;  // second line shown on a refusal
  };
  // Traces through the rows: stock 2 asked for 3 is refused and stays 2. Stock 5 minus 5 leaves 0,
  // and a count of -2 adds back to 7. Without a record, initial 10 minus 2 leaves 8; initial 0 is
  // refused and creates nothing. Initial 10 asked for 12 is refused and leaves a record of 10.
  const Case cases[] = {
      {"0207", 2, 3, 0, 1, 2, "扣炖余量:2"},
      {"0207", 0, 1, 0, 1, 0, "扣炖食品已沽清!"},
      {"0207", 5, 5, 0, 0, 0, nullptr},
      {"0207", 5, -2, 0, 0, 7, nullptr},
      {"0901", -1, 2, 10, 0, 8, nullptr},
      {"0902", -1, 2, 0, 1, -999, nullptr},
      {"0903", -1, 12, 10, 1, 10, "扣炖余量:10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dish + std::string(" ") + std::to_string(c.count));
    // Only rows with a stock value overwrite food_num, and only on a record the installation
    // already has. Rows with -1 leave the table as it is.
    if (c.stock >= 0) {
      CDbf t;
      ASSERT_EQ(t.Open("Y:\\zovur\\food\\foodnum.KUV"), 0);
      for (t.GoTop(); !t.IsEof(); t.Skip(1))
        if (t.GetString("food_no") == c.dish) t.SetInt("food_num", c.stock);
    }
    // Before each call, messages is reset to a single first line. A refusal appends its text after
    // a newline, so the comparison below is exact.
    proc.messages = "菜品";
    EXPECT_EQ(proc.DeductFoodStock(c.dish, c.count, c.initial), c.result);
    EXPECT_EQ(Left(c.dish), c.left);
    if (c.message) {
      EXPECT_EQ(proc.messages, std::string("菜品\n") + c.message);
    }
    EXPECT_LE(Records(c.dish), 1);
  }
}

// Four stations try 12 times each, 48 attempts on a quota of 20. Exactly 20 succeed, nothing is
// left, and there is one record. For 0999 that record is created from initial 20 by whichever
// station comes first.
TEST_F(FoodStockTest, StationsTogetherNeverOversellTheQuota) {
  constexpr int kStations = 4, kTries = 12;
  struct Dish {
    const char* no;
    int initial;  // 0: an existing record of 20
  };
  for (const Dish dish : {Dish{"0207", 0}, Dish{"0999", 20}}) {
    SCOPED_TRACE(dish.no);
    if (dish.initial == 0) {
      CDbf t;
      ASSERT_EQ(t.Open("Y:\\zovur\\food\\foodnum.KUV"), 0);
      for (t.GoTop(); !t.IsEof(); t.Skip(1))
        if (t.GetString("food_no") == dish.no) t.SetInt("food_num", 20);
    }
    // Each child blocks in start.Wait. The parent sends one signal per station, so the deductions
    // start together.
    ProcessSignal start;
    std::vector<std::unique_ptr<ChildProcess>> stations;
    for (int i = 0; i < kStations; ++i)
      stations.push_back(std::make_unique<ChildProcess>([&] {
        ui::headless::Use();
        CProc station;
        start.Wait();
        int granted = 0;
        // A deduction counts as granted only when it returns 0.
        for (int k = 0; k < kTries; ++k) granted += station.DeductFoodStock(dish.no, 1, dish.initial) == 0;
        return granted;
      }));
    for (int i = 0; i < kStations; ++i) start.Send();
    int granted = 0;
    // Wait gives back each child's granted count, and the counts are summed.
    for (auto& s : stations) granted += s->Wait();
    EXPECT_EQ(granted, 20);
    EXPECT_EQ(Left(dish.no), 0);
    EXPECT_EQ(Records(dish.no), 1);
  }
}

}  // namespace
