// The record edit pattern when the back office is killed at each of its writes, and
// when two back offices and a station change one table at once: every record is the
// old one or the new one, never blank, torn or doubled, and no change is lost.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "backoffice/app/App.h"
#include "backoffice/shell/Proc.h"
#include "backoffice/shell/State.h"
#include "common/core/Proc.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Kit.h"
#include "storage/Dbf.h"
#include "storage/FieldText.h"
#include "tests/backoffice/shell/BexFixture.h"
#include "tests/backoffice/shell/EditPatternFixture.h"
#include "tests/support/Process.h"

namespace {

namespace hl = ui::headless;
using bex::state;
using namespace editfixture;

void Keys(const std::string& keys) {
  for (char c : keys) hl::Key(static_cast<UINT>(c));
}

class BexEditKill : public BexScreenTest {
 protected:
  void SetUp() override {
    BexScreenTest::SetUp();
    WriteDishes(inst_);
  }
};

// Every record of the dish table: key -> (both names, pause, price); an empty key, a
// key twice or names that differ make it unsound (the reason in *why).
struct Dish {
  std::string namc, name;
  int pause = 0;
  std::string price;
};
bool ReadDishes(std::map<std::string, Dish>* dishes, std::string* why) {
  TableImage image;
  if (::CProc::LoadFileImage(&image, DishPath(), 1) != 0) {
    *why = "not loaded";
    return false;
  }
  CMemDbf t;
  t.Attach(&image);
  for (t.GoTop(); t.GetCount() > 0 && !t.IsEof(); t.Skip(1)) {
    const std::string key = t.GetString("food_no", true);
    Dish d{t.GetString("food_namc", true), t.GetString("food_name", true), t.GetInt("pause"),
           t.GetString("price", true)};
    if (key.empty()) *why = "a blank record";
    else if (dishes->count(key)) *why = "key " + key + " twice";
    else if (d.namc != d.name) *why = "torn names of " + key;
    if (!why->empty()) return false;
    (*dishes)[key] = d;
  }
  return true;
}

struct Operation {
  const char* name;
  std::function<void(DishEditor&)> run;  // queues its answers and edits
  // The edited dish as it may be found: old or new.
  std::function<bool(const std::map<std::string, Dish>&)> oldOrNew;
  bool publishes;
};

bool Holds(const std::map<std::string, Dish>& d, const std::string& key) { return d.count(key) != 0; }

const Operation kOperations[] = {
    {"field write",
     [](DishEditor& e) {
       Keys("0201\r55\r");
       e.SetPrice("");
     },
     [](const std::map<std::string, Dish>& d) {
       return Holds(d, "0201") && (d.at("0201").price == "300" || d.at("0201").price == "55");
     },
     true},
    {"whole-record write",
     [](DishEditor& e) {
       for (int i = 0; i < 6; ++i) hl::Key(VK_BACK);
       hl::Type(Utf8(u8"新名"));
       hl::Click(kConfirm.x, kConfirm.y);
       e.Rename("0201");
       e.proc.Publish(e.table);
     },
     [](const std::map<std::string, Dish>& d) {
       return Holds(d, "0201") && (d.at("0201").namc == "鸡" || d.at("0201").namc == "新名");
     },
     true},
    {"toggle",
     [](DishEditor& e) {
       Keys("0201\r\r");
       e.TogglePause("");
     },
     [](const std::map<std::string, Dish>& d) { return Holds(d, "0201"); },
     true},
    {"append",
     [](DishEditor& e) { e.Add("0777"); },
     [](const std::map<std::string, Dish>& d) {
       return !Holds(d, "0777") || (d.at("0777").namc == "新菜" && d.at("0777").price == "9");
     },
     true},
    {"reload and publish",
     [](DishEditor& e) {
       e.Reload();
       e.proc.Publish(e.table);
     },
     [](const std::map<std::string, Dish>& d) { return d.size() == 4; },
     true},
};

// Another station loading the table over and over until told to stop: the number of
// loads that found the table unsound.
int UnsoundLoad() {
  std::map<std::string, Dish> d;
  std::string why;
  return !ReadDishes(&d, &why) && why != "not loaded" ? 1 : 0;
}

TEST_F(BexEditKill, EveryWrite) {
  RepeatingChild reader(UnsoundLoad);
  for (const Operation& op : kOperations) {
    SCOPED_TRACE(op.name);
    auto body = [&op] {
      hl::Use();
      DishEditor e;
      op.run(e);
      return 0;
    };
    WriteDishes(inst_);
    const uint64_t total = CountWrites(body);
    ASSERT_GT(total, 0u);
    for (uint64_t n : SpreadOver(total, 20)) {
      SCOPED_TRACE(n);
      WriteDishes(inst_);
      const int published = PublishedCount();
      const StationEnd end = RunKilledAt(n, body);
      ASSERT_TRUE(end.killed || end.exitCode == 0);
      std::map<std::string, Dish> d;
      std::string why;
      ASSERT_TRUE(ReadDishes(&d, &why)) << why;
      EXPECT_TRUE(op.oldOrNew(d));
      for (const char* key : {"0012", "12", "0300"}) EXPECT_TRUE(Holds(d, key)) << key;
      const int now = PublishedCount();
      EXPECT_TRUE(now == published || (op.publishes && now == published + 1)) << published << " -> " << now;
    }
  }
  EXPECT_EQ(reader.Stop(), 0);
}

// Two back offices flip one flag 200 times each and add the same 50 keys, while a
// station pauses and resumes another dish of the table: the flag ends where 400 flips
// leave it, each key is there once, and every pause the station reported done is in
// the file.
TEST_F(BexEditKill, Race) {
  constexpr int kFlips = 200, kKeys = 50;
  ProcessSignal go1, go2, go3;
  auto office = [](ProcessSignal* go) {
    return [go] {
      if (!go->Wait()) return 90;
      hl::Use();
      DishEditor e;
      for (int i = 0; i < kFlips; ++i) {
        if (!e.proc.FindInImage(e.table, {"0201"})) return 91;
        if (!e.proc.ToggleField(e.table, {"0201"}, "pause", [](int) { return true; })) return 92;
      }
      // A key the other added first is refused with a message, which the empty script closes.
      for (int i = 0; i < kKeys; ++i) e.Add(std::to_string(5000 + i));
      return 0;
    };
  };
  // The station's pause write: open, find, write, read back; the last value it reported
  // done as its exit code (10 + value), 1 when a write it reported done is not there.
  auto station = [](ProcessSignal* go) {
    return [go] {
      if (!go->Wait()) return 90;
      int last = -1;
      for (int i = 0; i < kFlips; ++i) {
        const int pause = i % 2 == 0 ? 1 : 0;
        CDbf t;
        if (t.Open(DishPath()) != 0) continue;
        t.GoTop();
        if (t.Locate("food_no", '=', "0300") == 0) {
          t.SetInt("pause", pause);
          if (t.GetInt("pause") == pause) last = pause;
        }
        t.Close();
      }
      return last < 0 ? 2 : 10 + last;
    };
  };
  ChildProcess a(office(&go1)), b(office(&go2)), s(station(&go3));
  go1.Send();
  go2.Send();
  go3.Send();
  EXPECT_EQ(a.Wait(), 0);
  EXPECT_EQ(b.Wait(), 0);
  const int stationEnd = s.Wait();
  ASSERT_GE(stationEnd, 10);
  std::map<std::string, Dish> d;
  std::string why;
  ASSERT_TRUE(ReadDishes(&d, &why)) << why;
  EXPECT_EQ(d.at("0201").pause, 0);  // 400 flips from 0
  EXPECT_EQ(d.at("0300").pause, stationEnd - 10);
  for (int i = 0; i < kKeys; ++i) EXPECT_EQ(RecordsOnDisk(std::to_string(5000 + i)), 1) << 5000 + i;
  EXPECT_EQ(d.size(), 4u + kKeys);
}

}  // namespace
