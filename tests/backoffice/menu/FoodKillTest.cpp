// The food editors killed at each of their writes: every menu table loads whole, no
// food number is doubled, and the edited records hold the old state or the new one.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "backoffice/menu/Foodcard.h"
#include "backoffice/shell/Proc.h"
#include "backoffice/shell/State.h"
#include "common/core/Proc.h"
#include "platform/file/File.h"
#include "tests/backoffice/menu/FoodFixture.h"
#include "tests/support/Process.h"

namespace {

using namespace foodtest;
using bex::state;
using P = bex::CProc;

class FoodKill : public BexScreenTest {};

// A table as it loads: its records' fields by record; false when it does not load.
using Records = std::vector<std::map<std::string, std::string>>;
bool Load(const std::string& table, const std::vector<std::string>& fields, Records* out) {
  TableImage image;
  if (::CProc::LoadFileImage(&image, FoodPath(table), 1) != 0) return false;
  CMemDbf t;
  t.Attach(&image);
  for (t.GoTop(); t.GetCount() > 0 && !t.IsEof(); t.Skip(1)) {
    std::map<std::string, std::string> r;
    for (const std::string& f : fields) r[f] = t.GetString(f, true);
    out->push_back(r);
  }
  return true;
}
int Count(const Records& rs, const std::string& field, const std::string& value) {
  int n = 0;
  for (const auto& r : rs) n += r.at(field) == value ? 1 : 0;
  return n;
}
const std::map<std::string, std::string>* Find(const Records& rs, const std::string& field, const std::string& value) {
  for (const auto& r : rs)
    if (r.at(field) == value) return &r;
  return nullptr;
}

struct Tables {
  Records food, groups, tastes, counts;
};
// The four tables; no food number twice in food.kuv, no food twice in foodnum.kuv.
bool Sound(Tables* t, std::string* why) {
  if (!Load("food.kuv", {"food_no", "food_namc", "food_name", "pause", "food_max", "deal", "rich", "price"}, &t->food) ||
      !Load("foodgrp.kuv", {"grp_no", "food_no", "no"}, &t->groups) ||
      !Load("foodfeel.kuv", {"food_no", "feel_no", "feel_namc"}, &t->tastes) ||
      !Load("foodnum.kuv", {"food_no", "food_num"}, &t->counts)) {
    *why = "a table does not load";
    return false;
  }
  std::set<std::string> seen;
  for (const auto& r : t->food)
    if (!r.at("food_no").empty() && !seen.insert(r.at("food_no")).second) *why = "food " + r.at("food_no") + " twice";
  seen.clear();
  for (const auto& r : t->counts)
    if (!seen.insert(r.at("food_no")).second) *why = "count of " + r.at("food_no") + " twice";
  std::set<std::pair<std::string, std::string>> links;
  for (const auto& r : t->tastes)
    if (r.at("food_no") != "****" && !links.insert({r.at("food_no"), r.at("feel_no")}).second)
      *why = "taste " + r.at("food_no") + "/" + r.at("feel_no") + " twice";
  return why->empty();
}

struct Operation {
  const char* name;
  std::function<void()> before;  // in the test, before the fork
  std::function<void(P&)> run;   // queues its answers and edits, in the child
  std::function<bool(const Tables&)> oldOrNew;
};

const std::vector<Operation>& Operations() {
  static const std::vector<Operation> ops = {
      {"toggle", nullptr,
       [](P& p) {
         Keys("0201\r\r")();
         p.ToggleFoodPause("");
       },
       [](const Tables& t) { return Count(t.food, "food_no", "0201") == 1; }},
      {"names", nullptr,
       [](P& p) {
         Text(U(u8"新名"))();
         p.EditFoodName1("0201");
       },
       [](const Tables& t) {
         const auto* r = Find(t.food, "food_no", "0201");
         return r && ((r->at("food_namc") == "宫保鸡丁" && r->at("food_name") == "Kung pao chicken") ||
                      (r->at("food_namc") == "新名" && r->at("food_name") == "新名"));
       }},
      {"quota over two tables", nullptr,
       [](P& p) {
         Keys("0201\r\r15\r")();
         p.EditFoodDailyQuota("");
       },
       [](const Tables& t) {
         const auto* r = Find(t.food, "food_no", "0201");
         const auto* c = Find(t.counts, "food_no", "0201");
         // The day's count is written first: a maximum never stands without it.
         return r && (r->at("food_max") == "0" || (r->at("food_max") == "15" && c && c->at("food_num") == "15"));
       }},
      {"add", nullptr, [](P& p) { p.AddFood("0990"); },
       [](const Tables& t) {
         const auto* r = Find(t.food, "food_no", "0990");
         return !r || (r->at("deal") == "1" && r->at("rich") == "1");
       }},
      {"delete",
       [] {
         SetOnDisk("0208", "pause", 1);
         ::CProc::LoadFileImage(&state().images.food, FoodPath("food.kuv"), 0);
         SetAllOnDisk("foodgrp.kuv", "food_no", "0208", "****", &state().images.foodgrp);
       },
       [](P& p) {
         Enter()();
         p.DeleteFood("0208");
       },
       [](const Tables& t) {
         const auto* r = Find(t.food, "food_no", "0208");
         return t.food.size() == 45 && (!r || r->at("food_namc") == "脆皮烧鹅");
       }},
      {"copy", nullptr,
       [](P& p) {
         Keys("0298\r")();
         p.CopyFood("0201");
       },
       [](const Tables& t) {
         const auto* r = Find(t.food, "food_no", "0298");
         return Count(t.food, "food_no", "0201") == 1 && (!r || r->at("price") == "4200") &&
                Count(t.groups, "food_no", "0298") <= 1 && Count(t.groups, "food_no", "0201") == 2 &&
                Count(t.tastes, "food_no", "0201") == 21;
       }},
      {"sort", nullptr,
       [](P&) {
         Enter()();
         bex::CFoodcard card;
         card.SortFoods();
       },
       [](const Tables& t) {
         return t.food.size() == 45 && Count(t.groups, "grp_no", "****") <= 1 && t.groups.size() >= 54;
       }},
  };
  return ops;
}

// A station loading food.kuv: 1 when it found a torn table (cut short, or a number
// twice); a load refused while the sort holds the table is a station's file error, not a
// torn table.
int TornLoad() {
  TableImage image;
  const int cause = ::CProc::LoadFileImage(&image, FoodPath("food.kuv"), 1);
  if (cause != 0) return cause != causeSharingViolation && cause != causeFileNotFound ? 1 : 0;
  CMemDbf t;
  t.Attach(&image);
  std::set<std::string> seen;
  for (t.GoTop(); t.GetCount() > 0 && !t.IsEof(); t.Skip(1)) {
    const std::string no = t.GetString("food_no", true);
    if (!no.empty() && !seen.insert(no).second) return 1;
  }
  return 0;
}

TEST_F(FoodKill, EveryWrite) {
  hl::Use();
  RestoreMenu(inst_);
  Tables demo;
  std::string why;
  ASSERT_TRUE(Sound(&demo, &why)) << why;
  ASSERT_EQ(demo.food.size(), 45u);
  RepeatingChild reader(TornLoad);
  for (const Operation& op : Operations()) {
    SCOPED_TRACE(op.name);
    auto body = [&op] {
      hl::Use();
      P proc;
      op.run(proc);
      return 0;
    };
    RestoreMenu(inst_);
    if (op.before) op.before();
    const uint64_t total = CountWrites(body);
    ASSERT_GT(total, 0u);
    for (uint64_t n : SpreadOver(total, 12)) {
      SCOPED_TRACE(n);
      RestoreMenu(inst_);
      if (op.before) op.before();
      const StationEnd end = RunKilledAt(n, body);
      ASSERT_TRUE(end.killed || end.exitCode == 0);
      Tables t;
      std::string unsound;
      ASSERT_TRUE(Sound(&t, &unsound)) << unsound;
      EXPECT_TRUE(op.oldOrNew(t));
    }
  }
  EXPECT_EQ(reader.Stop(), 0);
}

// The renumber over food, foodgrp, foodfeel and foodnum killed at each write: after the
// menu screen's next opening every table holds the old number, or every one the new,
// and a finished renumber is published.
TEST_F(FoodKill, RenumberFinishedByTheNextOpening) {
  hl::Use();
  auto prepare = [this] {
    RestoreMenu(inst_);
    CDbf t;
    ASSERT_EQ(t.Open(FoodPath("foodnum.kuv")), 0);
    t.AppendBlank();
    t.SetString("food_no", "0201");
    t.SetInt("food_num", 9);
    t.Close();
  };
  auto body = [] {
    hl::Use();
    P proc;
    Enter()();
    return proc.RenumberFood("0201", "0299") ? 0 : 1;
  };
  prepare();
  const uint64_t total = CountWrites(body);
  ASSERT_GT(total, 4u);
  for (uint64_t n : SpreadOver(total, 30)) {
    SCOPED_TRACE(n);
    prepare();
    const std::vector<int> before = {Published("food.kuv"), Published("foodgrp.kuv"), Published("foodfeel.kuv"),
                                     Published("foodnum.kuv")};
    const StationEnd end = RunKilledAt(n, body);
    ASSERT_TRUE(end.killed || end.exitCode == 0);
    { bex::CFoodcard opened; }
    Tables t;
    std::string why;
    ASSERT_TRUE(Sound(&t, &why)) << why;
    const bool moved = Count(t.food, "food_no", "0299") == 1;
    const std::string from = moved ? "0299" : "0201", gone = moved ? "0201" : "0299";
    EXPECT_EQ(Count(t.food, "food_no", from), 1);
    EXPECT_EQ(Count(t.food, "food_no", gone), 0);
    EXPECT_EQ(Count(t.groups, "food_no", from), 2);
    EXPECT_EQ(Count(t.groups, "food_no", gone), 0);
    EXPECT_EQ(Count(t.tastes, "food_no", from), 21);
    EXPECT_EQ(Count(t.tastes, "food_no", gone), 0);
    ASSERT_NE(Find(t.counts, "food_no", from), nullptr);
    EXPECT_EQ(Find(t.counts, "food_no", from)->at("food_num"), "9");
    EXPECT_EQ(Find(t.counts, "food_no", gone), nullptr);
    const std::vector<int> after = {Published("food.kuv"), Published("foodgrp.kuv"), Published("foodfeel.kuv"),
                                    Published("foodnum.kuv")};
    for (size_t i = 0; i < after.size(); ++i) {
      if (moved) EXPECT_GT(after[i], before[i]) << i;
      else EXPECT_EQ(after[i], before[i]) << i;
    }
  }
}

// The copy of 0201 (one food record, one group membership, 21 taste links) killed at
// each write, then the menu screen opened: the copy is whole or absent, never part of
// its links, and the operator is told when the opening finished it.
TEST_F(FoodKill, CopyFinishedByTheNextOpening) {
  hl::Use();
  auto body = [] {
    hl::Use();
    P proc;
    Keys("0298\r")();
    return proc.CopyFood("0201") == "0298" ? 0 : 1;
  };
  RestoreMenu(inst_);
  const uint64_t total = CountWrites(body);
  ASSERT_GT(total, 22u);
  for (uint64_t n : SpreadOver(total, 40)) {
    SCOPED_TRACE(n);
    RestoreMenu(inst_);
    const StationEnd end = RunKilledAt(n, body);
    ASSERT_TRUE(end.killed || end.exitCode == 0);
    Tables half;
    std::string why;
    ASSERT_TRUE(Sound(&half, &why)) << why;
    const bool begun = Count(half.food, "food_no", "0298") == 1;
    const bool pending = !inst_.Read(FoodPath("foodcopy.jnl")).empty();
    P::MessagesShown().clear();
    { bex::CFoodcard opened; }
    Tables t;
    ASSERT_TRUE(Sound(&t, &why)) << why;
    const bool copied = Count(t.food, "food_no", "0298") == 1;
    EXPECT_EQ(Count(t.food, "food_no", "0201"), 1);
    EXPECT_EQ(Count(t.tastes, "food_no", "0201"), 21);
    EXPECT_EQ(Count(t.groups, "food_no", "0201"), 2);
    EXPECT_EQ(Count(t.tastes, "food_no", "0298"), copied ? 21 : 0);
    EXPECT_EQ(Count(t.groups, "food_no", "0298"), copied ? 1 : 0);
    if (copied) {
      EXPECT_EQ(Find(t.food, "food_no", "0298")->at("price"), "4200");
    }
    // Told exactly when the opening finished a copy cut short.
    const std::vector<std::string> told = pending
                                              ? std::vector<std::string>{"上次中断的食品复制已经完成!\n食品编号0298"}
                                              : std::vector<std::string>{};
    EXPECT_EQ(P::MessagesShown(), told);
    EXPECT_FALSE(begun && !copied) << "a copy begun was lost";
    EXPECT_EQ(inst_.Read(FoodPath("foodcopy.jnl")), "");
  }
}

// A station pausing and resuming 0202 and another taking portions of quota dish 0207,
// each as a station writes (a field under its write lock, a count under the header
// lock), while the back office sorts the menu and sets 0207's quota over and over:
// every write a station reported done is in the file, and foodnum.kuv holds one record
// per dish.
TEST_F(FoodKill, RaceWithStations) {
  constexpr int kRounds = 150, kOffice = 15;
  hl::Use();
  RestoreMenu(inst_);
  ProcessSignal go1, go2, go3;
  // The last pause it wrote and read back, as 10 + value; the writes refused count as
  // reported (the station shows its file error).
  ChildProcess pauser([&go1] {
    if (!go1.Wait()) return 90;
    int last = -1;
    for (int i = 0; i < kRounds; ++i) {
      const int pause = i % 2 == 0 ? 1 : 0;
      CDbf t;
      if (t.Open(FoodPath("food.kuv")) != 0) continue;
      t.GoTop();
      if (t.Locate("food_no", '=', "0202") == 0 && t.SetInt("pause", pause) && t.GetInt("pause") == pause) last = pause;
      t.Close();
    }
    return last < 0 ? 2 : 10 + last;
  });
  // One portion at a time under the header lock; 0 when every count it read was sound.
  ChildProcess orders([&go2] {
    if (!go2.Wait()) return 90;
    for (int i = 0; i < kRounds; ++i) {
      CDbf t;
      if (t.Open(FoodPath("foodnum.kuv")) != 0) continue;
      if (t.TryLockHeader()) {
        CDbf::HeaderLockGuard lock(t, CDbf::HeaderLockGuard::Adopt{});
        t.ReadCount();
        t.GoTop();
        if (t.Locate("food_no", '=', "0207") == 0) {
          const int left = t.GetInt("food_num");
          if (left < 0 || left > 20) return 3;
          if (left > 0) t.SetInt("food_num", left - 1);
        }
      }
      t.Close();
    }
    return 0;
  });
  ChildProcess office([&go3] {
    if (!go3.Wait()) return 90;
    hl::Use();
    P proc;
    for (int i = 0; i < kOffice; ++i) {
      Enter()();
      bex::CFoodcard card;
      card.SortFoods();
      Keys("20\r")();
      proc.EditFoodDailyQuota("0207");
    }
    return 0;
  });
  go1.Send();
  go2.Send();
  go3.Send();
  const int paused = pauser.Wait();
  EXPECT_EQ(orders.Wait(), 0);
  EXPECT_EQ(office.Wait(), 0);
  ASSERT_GE(paused, 10);
  Tables t;
  std::string why;
  ASSERT_TRUE(Sound(&t, &why)) << why;
  EXPECT_EQ(t.food.size(), 45u);
  EXPECT_EQ(Find(t.food, "food_no", "0202")->at("pause"), std::to_string(paused - 10));
  EXPECT_EQ(Find(t.food, "food_no", "0208")->at("pause"), "1");
  EXPECT_EQ(Count(t.counts, "food_no", "0207"), 1);
  EXPECT_EQ(Find(t.food, "food_no", "0207")->at("food_max"), "20");
}

}  // namespace
