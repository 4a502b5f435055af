// The food list's whole-table commands on the demo menu: the sort of the food and group
// tables, and the statistics categories of a food.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "backoffice/menu/Foodcard.h"
#include "backoffice/shell/Proc.h"
#include "backoffice/shell/State.h"
#include "common/core/Proc.h"
#include "platform/file/File.h"
#include "tests/backoffice/menu/FoodFixture.h"
#include "tests/support/DbfImage.h"
#include "tests/support/Process.h"

namespace {

using namespace foodtest;
using bex::state;

// Every test starts with the headless kit in use and the demo menu tables restored on disk and in
// the images, so no test sees another's edits.
class FoodHousekeeping : public BexScreenTest {
 protected:
  void SetUp() override {
    BexScreenTest::SetUp();
    hl::Use();
    RestoreMenu(inst_);
  }
};

// Appends one blank record and sets only the listed string fields; the fields left out stay blank.
// The tests use it to plant out-of-order or duplicate numbers.
void Append(const std::string& table, const std::vector<std::pair<const char*, std::string>>& fields) {
  CDbf t;
  ASSERT_EQ(t.Open(FoodPath(table)), 0);
  t.AppendBlank();
  for (const auto& [f, v] : fields) t.SetString(f, v);
  t.Close();
}

// Every record's fields on disk, in record order.
std::vector<std::vector<std::string>> Rows(const std::string& table, const std::vector<std::string>& fields) {
  std::vector<std::vector<std::string>> rows;
  CDbf t;
  // A table that does not open gives no rows, so the callers' size checks fail rather than read a
  // closed table.
  if (t.Open(FoodPath(table)) != 0) return rows;
  for (t.GoTop(); t.RecordCount() > 0 && !t.IsEof(); t.Skip(1)) {
    std::vector<std::string> row;
    for (const std::string& f : fields) row.push_back(t.GetString(f, true));
    rows.push_back(row);
  }
  t.Close();
  return rows;
}

// Sets up the cases the sort must handle: 0202's number blanked as a deleted food, a second 0101
// after the first, 0150 appended out of order and linked into set meal 0801, and a group 0150
// whose member 0999 has no food record.
TEST_F(FoodHousekeeping, SortDropsBlanksKeepsOrderAndPointsLinks) {
  // A deleted food (blank number), a second 0101 after the first, a food out of order.
  SetAllOnDisk("food.kuv", "food_no", "0202", "", nullptr);
  Append("food.kuv", {{"food_no", "0101"}, {"food_namc", "重复"}});
  Append("food.kuv", {{"food_no", "0150"}, {"food_namc", "新"}});
  Append("foodgrp.kuv", {{"grp_no", "0801"}, {"food_no", "0150"}, {"no", "1"}});
  Append("foodgrp.kuv", {{"grp_no", "0150"}, {"food_no", "0999"}, {"no", "7"}});
  const auto foodsBefore = Rows("food.kuv", {"food_no"});
  // Maps each link's (grp_no, food_no) to its no before the sort. A link whose food is missing,
  // such as 0150/0999 with no 7, must still hold 7 afterwards.
  std::map<std::pair<std::string, std::string>, std::string> kept;  // a link whose food is gone keeps its no
  for (const auto& l : Rows("foodgrp.kuv", {"grp_no", "food_no", "no"})) kept[{l[0], l[1]}] = l[2];
  // The sum of the two counters; the check at the end expects the sort to publish nothing.
  const int published = Published("food.kuv") + Published("foodgrp.kuv");

  bex::CFoodcard card;
  std::vector<Seen> seen;
  // The answer is queued before SortFoods runs, because the call waits on its prompt; Enter
  // confirms the mode 24 question.
  Answer(&seen, Enter());
  card.SortFoods();
  ASSERT_EQ(Modes(seen), std::vector<int>{24});
  EXPECT_EQ(seen[0].text, "|ISOK|是|ISNO|否|MSGI|信息|MES1|排序将以升序排列食品编号|MES2|是否需要立即排序? |");

  // The sorted numbers, the blank one first as the sort counts it.
  std::vector<std::string> sorted;
  for (const auto& r : foodsBefore) sorted.push_back(r[0]);
  // The expected order: a stable sort keeps the two 0101 records in file order (凉拌黄瓜, then 重复),
  // and the blank number sorts first.
  std::stable_sort(sorted.begin(), sorted.end());
  ASSERT_EQ(sorted.front(), "");
  const auto foods = Rows("food.kuv", {"food_no", "food_namc"});
  // One record fewer than before: the blank-numbered record is dropped.
  ASSERT_EQ(foods.size(), foodsBefore.size() - 1);
  // i + 1 skips the blank number at sorted[0].
  for (size_t i = 0; i < foods.size(); ++i) EXPECT_EQ(foods[i][0], sorted[i + 1]) << i;
  EXPECT_EQ(foods[0], (std::vector<std::string>{"0101", "凉拌黄瓜"}));
  EXPECT_EQ(foods[1], (std::vector<std::string>{"0101", "重复"}));
  EXPECT_EQ(state().images.food.Bytes(), inst_.Read(FoodPath("food.kuv")));

  const auto links = Rows("foodgrp.kuv", {"grp_no", "food_no", "no"});
  // A link's no: its member's record in the sorted file.
  std::map<std::string, int> position;
  // emplace keeps the first position of a duplicate number, so links to 0101 must point at record
  // 1, the first 0101.
  for (size_t i = 0; i < foods.size(); ++i) position.emplace(foods[i][0], static_cast<int>(i) + 1);
  std::vector<std::string> setMeal;
  std::string previous;
  for (const auto& l : links) {
    // Links marked "****" must not survive the sort, and the links must come out ordered by
    // grp_no.
    EXPECT_NE(l[0], "****");
    EXPECT_LE(previous, l[0]);
    previous = l[0];
    if (l[0] == "0801") setMeal.push_back(l[1]);
    const auto at = position.find(l[1]);
    // Example: the link 0150/0999 finds no 0999 in position, so its expected no is
    // kept[{"0150","0999"}], which is "7".
    const std::string no = at == position.end() ? kept[std::make_pair(l[0], l[1])] : std::to_string(at->second);
    EXPECT_EQ(l[2], no) << l[0] << "/" << l[1];
  }
  // 0150 is still the last member of 0801 though it sorts before 0201: within a group the links
  // keep their file order.
  EXPECT_EQ(setMeal, (std::vector<std::string>{"0201", "0202", "0402", "0501", "0702", "0150"}));
  EXPECT_EQ(state().images.foodgrp.Bytes(), inst_.Read(FoodPath("foodgrp.kuv")));
  EXPECT_EQ(Published("food.kuv") + Published("foodgrp.kuv"), published);
}

TEST_F(FoodHousekeeping, SortDeclinedChangesNothing) {
  const auto before = inst_.Snapshot();
  bex::CFoodcard card;
  std::vector<Seen> seen;
  // Escape declines the sort question; the whole installation snapshot must be unchanged.
  Answer(&seen, Esc());
  card.SortFoods();
  EXPECT_EQ(inst_.Snapshot(), before);
}

TEST_F(FoodHousekeeping, StatisticsAddedThenBlankedAndCancelled) {
  bex::CProc proc;
  // The richfood.kuv record count before the three calls; only the add in the second call may grow
  // it.
  const size_t records = Rows("richfood.kuv", {"food_no"}).size();
  // Cancelled: nothing written.
  std::vector<Seen> seen;
  Answer(&seen, Esc());
  const std::string untouched = inst_.Read(FoodPath("richfood.kuv"));
  proc.ToggleFoodStatistics("0201");
  EXPECT_EQ(Modes(seen), std::vector<int>{11});
  EXPECT_EQ(inst_.Read(FoodPath("richfood.kuv")), untouched);
  // rich.kuv holds 0002 twice: offered once.
  EXPECT_EQ(seen[0].text, "|0001|海鲜提成|0002|酒水提成|");

  seen.clear();
  // "2" picks the second offered category, 0002 酒水提成, and the new link becomes the last record.
  Answer(&seen, Keys("2"));
  proc.ToggleFoodStatistics("0201");
  EXPECT_EQ(Rows("richfood.kuv", {"grow_no", "grow_name", "food_no", "food_name"}).back(),
            (std::vector<std::string>{"0002", "酒水提成", "0201", "宫保鸡丁"}));

  seen.clear();
  // The third call finds 0201 already counted and asks mode 17. Enter stops the count by blanking
  // the record in place, so the record count stays one above the start and the last row is empty.
  Answer(&seen, Enter());
  proc.ToggleFoodStatistics("0201");
  EXPECT_EQ(Modes(seen), std::vector<int>{17});
  EXPECT_EQ(seen[0].text, "|FDNO|:0201|FDNM|:宫保鸡丁|STOP|暂停统计|FDST|:已在统计中!|");
  const auto rows = Rows("richfood.kuv", {"grow_no", "grow_name", "food_no", "food_name"});
  EXPECT_EQ(rows.size(), records + 1);
  EXPECT_EQ(rows.back(), (std::vector<std::string>{"", "", "", ""}));
  EXPECT_EQ(CountOnDisk("richfood.kuv", "0201"), 0);
}

}  // namespace

namespace {

// A table a station holds open: the sort tries a while, then shows the file error and
// changes nothing.
TEST_F(FoodHousekeeping, SortRefusedWhileAStationHoldsTheTable) {
  for (const char* table : {"food.kuv", "foodgrp.kuv"}) {
    SCOPED_TRACE(table);
    RestoreMenu(inst_);
    // An out-of-order 0150, so a sort allowed to run would change food.kuv.
    Append("food.kuv", {{"food_no", "0150"}});
    const auto before = inst_.Snapshot();
    ProcessSignal held, done;
    // The child opens the table and keeps it open until done is sent; held proves the open
    // happened before the sort starts.
    ChildProcess station([&] {
      CDbf t;
      if (t.Open(FoodPath(table)) != 0) return 1;
      held.Send();
      done.Wait(60000);
      t.Close();
      return 0;
    });
    ASSERT_TRUE(held.Wait());
    bex::CProc::MessagesShown().clear();
    bex::CFoodcard card;
    std::vector<Seen> seen;
    // Two answers are queued: one confirms the sort question (24), the other dismisses the file
    // error (91).
    Answer(&seen, Enter());
    Answer(&seen, Enter());
    card.SortFoods();
    // The holder is released only after SortFoods has returned.
    done.Send();
    EXPECT_EQ(station.Wait(), 0);
    EXPECT_EQ(Modes(seen), (std::vector<int>{24, 91}));
    ASSERT_FALSE(bex::CProc::MessagesShown().empty());
    EXPECT_EQ(bex::CProc::MessagesShown().back(),
              std::string(table) + "\n" + ::CProc::GetFileErrorText(causeSharingViolation) + "\n未作修改!");
    // Holding food.kuv must leave the whole snapshot unchanged; holding foodgrp.kuv is checked on
    // foodgrp.kuv alone, which must still hold the demo bytes.
    if (std::string(table) == "food.kuv") {
      EXPECT_EQ(inst_.Snapshot(), before);
    } else {
      EXPECT_EQ(inst_.Read(FoodPath("foodgrp.kuv")), DemoTableBytes("food/foodgrp.csv"));
    }
  }
}

// A damaged food or group table is refused before either is written: both files stay
// byte for byte as they were and the message names the damaged table.
TEST_F(FoodHousekeeping, SortRefusesADamagedTable) {
  for (const char* table : {"food.kuv", "foodgrp.kuv"}) {
    for (const DbfImage::Damage& d : DbfImage::DamageWays()) {
      SCOPED_TRACE(std::string(table) + ": " + d.name);
      RestoreMenu(inst_);
      Append("food.kuv", {{"food_no", "0150"}});  // out of order: a sort would move it
      std::string bytes = inst_.Read(FoodPath(table));
      // The damage is applied to the bytes read back from disk; a file under 100 bytes stops this
      // case before any damage.
      ASSERT_GT(bytes.size(), 100u);
      d.apply(bytes);
      inst_.Write(FoodPath(table), bytes);
      const auto before = inst_.Snapshot();
      bex::CProc::MessagesShown().clear();
      bex::CFoodcard card;
      std::vector<Seen> seen;
      Answer(&seen, Enter());
      Answer(&seen, Enter());
      card.SortFoods();
      EXPECT_EQ(inst_.Snapshot(), before);
      ASSERT_FALSE(bex::CProc::MessagesShown().empty());
      EXPECT_EQ(bex::CProc::MessagesShown().back(),
                std::string(table) + "\n" + ::CProc::GetFileErrorText(causeInvalidFile) + "\n未作修改!");
    }
  }
}

}  // namespace
