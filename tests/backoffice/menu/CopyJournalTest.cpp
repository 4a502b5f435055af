// The journal of a dish copy (0201 to 0299) as the menu screen of a real bex finds it:
// left by a copy killed at each stage, whole, or damaged. The screen finishes the copy
// only from a journal that is whole and its own; any other is set aside and the operator
// is told the file and the cause, no dish changed. Two offices: a copy killed after its
// journal, the number then added by another office: that dish gets none of the links.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "backoffice/menu/Foodcard.h"
#include "backoffice/shell/Proc.h"
#include "backoffice/shell/State.h"
#include "common/core/Journal.h"
#include "common/core/Proc.h"
#include "platform/file/FileSystem.h"
#include "platform/file/WriteHook.h"
#include "platform/ui/Canvas.h"
#include "storage/RecordFields.h"
#include "tests/backoffice/menu/FoodFixture.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

using namespace foodtest;
using P = bex::CProc;

// The message panel, centred on the 800 x 600 screen.
const CRect kMessagePanel((800 - 408) / 2, (600 - 328) / 2, (800 + 408) / 2, (600 + 328) / 2);

// The administrator logs in and opens the menu screen (菜谱管理).
const char* const kOpenMenu = "wait 1100\nkeys 0000147193\nwait 1000\nclick 257 169\nwait 500\n";

Canvas Panel(const Canvas& screen) {
  Canvas panel(kMessagePanel.Width(), kMessagePanel.Height());
  panel.Copy(0, 0, kMessagePanel.Width(), kMessagePanel.Height(), screen, kMessagePanel.left, kMessagePanel.top);
  return panel;
}

// Every record of a menu table as the file holds it, raw, in file order.
std::vector<std::string> Rows(const std::string& table) {
  TableImage image;
  if (::CProc::LoadFileImage(&image, FoodPath(table), 0) != 0) return {"<not loaded>"};
  CMemDbf t;
  t.Attach(&image);
  std::vector<std::string> rows;
  for (t.GoTop(); t.GetCount() > 0 && !t.IsEof(); t.Skip(1)) rows.push_back(t.ReadRecords(1));
  return rows;
}

// The dishes, group links and taste links.
struct Menu {
  std::vector<std::string> food, groups, tastes;
  bool operator==(const Menu&) const = default;
};
Menu MenuOnDisk() { return {Rows("food.kuv"), Rows("foodgrp.kuv"), Rows("foodfeel.kuv")}; }

// Dishes of a blank number (deleted ones) among raw food records.
int BlankNumbers(const std::vector<std::string>& food) {
  CMemDbf t;
  t.Attach(&bex::state().images.food);
  const recordfields::Slot slot = recordfields::Locate(t, "food_no");
  int n = 0;
  for (const std::string& r : food) n += recordfields::Text(r, slot).empty() ? 1 : 0;
  return n;
}

// What differs, readably: the records one has and the other lacks.
std::string Difference(const Menu& got, const Menu& want) {
  std::string out;
  auto side = [&out](const char* name, const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::multiset<std::string> rest(b.begin(), b.end());
    for (const std::string& r : a) {
      auto at = rest.find(r);
      if (at != rest.end()) rest.erase(at);
      else out += std::string(name) + " extra: " + GbkToUtf8(r.substr(0, 60)) + "\n";
    }
    for (const std::string& r : rest) out += std::string(name) + " missing: " + GbkToUtf8(r.substr(0, 60)) + "\n";
  };
  side("food", got.food, want.food);
  side("foodgrp", got.groups, want.groups);
  side("foodfeel", got.tastes, want.tastes);
  return out.empty() ? "same records in another order" : out;
}

// Where a copy was when it was killed, in the order it gets there.
enum class Stage { kNothing, kTemporary, kJournal, kFoodRecord, kGroupLink, kSomeTastes, kWhole, kDone };

struct JournalCase;

class CopyJournal : public BexScreenTest {
 protected:
  void SetUp() override {
    BexScreenTest::SetUp();
    // Copied before any child starts (a child holding the copy open would keep it busy).
    fs::copy_file(BinaryDir() + "/programs/bex", inst_.program() + "bex", fs::copy_options::overwrite_existing);
    renewal_ = ReadTextFile(RenewalFile(inst_));
  }

  std::string Local(const std::string& name) const { return inst_.Local(FoodPath(name)); }
  std::string Journal() const { return FoodPath("foodcopy.jnl"); }

  // bex as one office of the shop: a single-instance folder, a configuration and a
  // script of its own; env arms the write hook.
  std::unique_ptr<ChildProcess> StartOffice(const std::string& office, const std::string& script,
                                            const std::vector<std::string>& env = {}) {
    const std::string root = inst_.root();
    const std::string lock = root + "/lock-" + office, scriptPath = root + "/script-" + office + ".txt",
                      conf = root + "/station-" + office + ".conf", log = root + "/out-" + office + ".txt";
    fs::create_directories(lock);
    WriteTextFile(scriptPath, script);
    WriteTextFile(conf, ReadTextFile(inst_.conf()) + "lockdir = " + lock + "\nbex.script = " + scriptPath + "\n");
    std::vector<std::string> entries = {"KUV_CONF=" + conf, "LANG=C.UTF-8"};
    entries.insert(entries.end(), env.begin(), env.end());
    const std::string program = inst_.program() + "bex", folder = inst_.program();
    return std::make_unique<ChildProcess>([entries, program, folder, log]() mutable {
      std::vector<char*> envp;
      for (std::string& e : entries) envp.push_back(e.data());
      envp.push_back(nullptr);
      if (chdir(folder.c_str()) != 0) return 126;
      if (!std::freopen(log.c_str(), "w", stderr)) return 126;
      char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
      execve(program.c_str(), argv, envp.data());
      return 127;
    });
  }
  int RunOffice(const std::string& office, const std::string& script, const std::vector<std::string>& env = {}) {
    return StartOffice(office, script, env)->Wait(120000);
  }
  // Waits (real time, two minutes at most) for a file a script makes.
  static bool WaitForFile(const std::string& path) {
    for (int i = 0; i < 1200 && !fs::exists(path); ++i) usleep(100 * 1000);
    return fs::exists(path);
  }

  // The menu screen opened in bex, with its screen pictured as it opened: the message
  // panel of the picture.
  Canvas OpenMenu(const std::string& office, int* exit) {
    const std::string shot = inst_.root() + "/opened-" + office + ".png";
    fs::remove(shot);
    *exit = RunOffice(office, std::string(kOpenMenu) + "shot " + shot + "\n");
    Canvas screen;
    if (!screen.LoadPng(shot)) return Canvas();
    return Panel(screen);
  }
  // The message panel as this build draws the text.
  Canvas Drawn(const std::string& text) {
    inst_.UseScreen();
    Canvas panel;
    hl::Call([&panel] { panel = Panel(hl::Screen()); });
    hl::Key(VK_RETURN);
    P proc;
    proc.ShowMessage(text);
    return panel;
  }

  // The menu tables as shipped, and nothing of a journal in the food folder (a temporary
  // left would be one more write of the next run, which removes it).
  void Fresh() {
    RestoreMenu(inst_);
    // The counters as installed: a first publication of a table writes more than a later one.
    WriteTextFile(RenewalFile(inst_), renewal_);
    for (const auto& e : fs::directory_iterator(inst_.Local(bex::state().folders.food_path))) {
      const std::string name = e.path().filename().string();
      for (const char* journal : {"foodcopy.jnl", "foodno.jnl"})
        if (name.starts_with(journal) || name.starts_with("." + std::string(journal) + ".tmp.")) fs::remove_all(e.path());
    }
  }
  // The copy as the plus key makes it.
  static int CopyDish() {
    hl::Use();
    P proc;
    Keys("0299\r")();
    return proc.CopyFood("0201") == "0299" ? 0 : 1;
  }
  // The same in a station of its own killed just before its n-th write (0: not killed).
  static StationEnd Copy(uint64_t n) { return RunKilledAt(n, CopyDish); }
  std::vector<std::string> Temporaries() const {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(inst_.Local(bex::state().folders.food_path)))
      if (e.path().filename().string().starts_with(".foodcopy.jnl.tmp.")) found.push_back(e.path().filename());
    return found;
  }
  // How far a killed copy got, by what it left on disk: its stage, kNothing before it
  // left anything, kDone once its journal is gone again.
  Stage Progress() const {
    const bool journal = fs::is_regular_file(Local("foodcopy.jnl"));
    const int food = CountOnDisk("food.kuv", "0299"), groups = CountOnDisk("foodgrp.kuv", "0299"),
              tastes = CountOnDisk("foodfeel.kuv", "0299");
    bool temporary = false;
    for (const std::string& t : Temporaries()) temporary = temporary || fs::file_size(Local(t)) > 0;
    if (!journal) return food > 0 ? Stage::kDone : temporary ? Stage::kTemporary : Stage::kNothing;
    if (tastes == 21 && groups == 1) return Stage::kWhole;
    if (tastes >= 10) return Stage::kSomeTastes;
    if (groups > 0) return Stage::kGroupLink;
    return food > 0 ? Stage::kFoodRecord : Stage::kJournal;
  }

  // Each case's journal, then the menu screen opened in bex: the tables, the message and
  // the journal checked.
  void Opened(const std::vector<JournalCase>& cases);
  // The writes before which a copy is killed to stop at each stage: the first that
  // leaves it there (a later kill gets further), found from the last one found on, in
  // steps that double and then halve; for the whole copy the last write, its journal's
  // removal.
  std::map<Stage, uint64_t> KillPoints(std::set<Stage> stages) {
    Fresh();
    const uint64_t total = CountWrites(CopyDish);
    std::map<uint64_t, Stage> seen;
    auto at = [&](uint64_t n) {
      if (!seen.count(n)) {
        Fresh();
        Copy(n);
        seen[n] = Progress();
      }
      return seen[n];
    };
    std::map<Stage, uint64_t> points;
    uint64_t low = 1;
    for (Stage stage : stages) {
      if (stage == Stage::kWhole) {
        points[stage] = total;
        continue;
      }
      uint64_t high = low;
      for (uint64_t step = 1; high < total && at(high) < stage; step *= 2) {
        low = high + 1;
        high = std::min(total, high + step);
      }
      while (low < high) {
        const uint64_t n = (low + high) / 2;
        if (at(n) >= stage) high = n;
        else low = n + 1;
      }
      points[stage] = low;
    }
    return points;
  }

  std::string renewal_;  // renewal.kuv as installed
};

// A journal and the copy as a killed copy left them, damaged or not; then the menu
// screen opened in bex.
struct JournalCase {
  const char* name;
  Stage stage;
  // Done to the journal the killed copy left (its text, its local path); null: nothing.
  std::function<void(const std::string& text, const std::string& local)> damage;
  bool copied;       // the whole copy at 0299 afterwards; else no record of any dish changed
  std::string told;  // the message shown as the screen opened ("" none)
};

void CopyJournal::Opened(const std::vector<JournalCase>& cases) {
  std::set<Stage> stages;
  for (const JournalCase& c : cases) stages.insert(c.stage);
  const std::map<Stage, uint64_t> points = KillPoints(stages);
  // The whole copy, as a copy never stopped leaves the tables.
  Fresh();
  ASSERT_EQ(Copy(0).exitCode, 0);
  const Menu copied = MenuOnDisk();
  ASSERT_EQ(CountOnDisk("foodfeel.kuv", "0299"), 21);
  // The screen with nothing to finish.
  Fresh();
  const Menu shipped = MenuOnDisk();
  int exit = -1;
  const Canvas plain = OpenMenu("office", &exit);
  ASSERT_EQ(exit, 0);
  ASSERT_FALSE(plain.Empty());
  const int tastes0101 = CountOnDisk("foodfeel.kuv", "0101"), groups0101 = CountOnDisk("foodgrp.kuv", "0101");
  const std::string jnl = Journal(), local = Local("foodcopy.jnl");
  for (const JournalCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    ASSERT_TRUE(Copy(points.at(c.stage)).killed);
    ASSERT_EQ(Progress(), c.stage);
    if (c.damage) c.damage(inst_.Read(jnl), local);
    const std::string kept = fs::is_regular_file(local) ? inst_.Read(jnl) : "";
    const Menu before = MenuOnDisk();
    const Canvas shown = OpenMenu("office", &exit);
    EXPECT_EQ(exit, 0);
    const Menu after = MenuOnDisk();
    const Menu& want = c.copied ? copied : before;
    EXPECT_TRUE(after == want) << Difference(after, want);
    // No dish of a blank or cut number, no link given to another dish.
    EXPECT_EQ(BlankNumbers(after.food), BlankNumbers(shipped.food));
    EXPECT_EQ(CountOnDisk("food.kuv", "02"), 0);
    EXPECT_EQ(CountOnDisk("foodfeel.kuv", "0101"), tastes0101);
    EXPECT_EQ(CountOnDisk("foodgrp.kuv", "0101"), groups0101);
    EXPECT_TRUE(shown == (c.told.empty() ? plain : Drawn(c.told)))
        << "the message panel differs from \"" << GbkToUtf8(c.told) << "\"";
    // The journal gone: finished, or kept aside as it was found; no temporary of it left.
    EXPECT_FALSE(fs::exists(local));
    if (c.copied || c.told.empty()) EXPECT_FALSE(fs::exists(local + ".bad"));
    else if (fs::is_directory(local + ".bad")) EXPECT_TRUE(fs::exists(local + ".bad/inside"));
    else EXPECT_EQ(inst_.Read(jnl + ".bad"), kept);
    EXPECT_TRUE(Temporaries().empty());
  }
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

const char* const kFinished = "上次中断的食品复制已经完成!\n食品编号0299";

// A copy killed at each stage: the opened screen finishes it and says so; a temporary
// the journal's dead writer left goes without a word.
TEST_F(CopyJournal, CopyCutShortFinishedByTheOpenedMenu) {
  Opened({
      {"a temporary of the journal, its writer dead", Stage::kTemporary, nullptr, false, ""},
      {"pending after the journal", Stage::kJournal, nullptr, true, kFinished},
      {"pending after the food record", Stage::kFoodRecord, nullptr, true, kFinished},
      {"pending after the group link", Stage::kGroupLink, nullptr, true, kFinished},
      {"pending after ten taste links", Stage::kSomeTastes, nullptr, true, kFinished},
      {"whole, its journal not yet removed", Stage::kWhole, nullptr, true, kFinished},
  });
}

// A journal damaged after the copy wrote it (before any dish was written): set aside,
// the file and the cause said, no dish changed.
TEST_F(CopyJournal, DamagedJournalSetAsideByTheOpenedMenu) {
  const std::string jnl = Journal();
  auto aside = [&jnl](const std::string& cause) {
    return jnl + "\n" + cause + "\n日志已另存为foodcopy.jnl.bad\n未作修改!";
  };
  auto edit = [](std::function<std::string(const std::string&)> change) {
    return [change](const std::string& text, const std::string& local) { WriteTextFile(local, change(text)); };
  };
  auto to = [&edit](const std::string& number) {
    return edit([number](const std::string& t) { return Replace(t, "to=0299", "to=" + number); });
  };
  Opened({
      {"record= missing", Stage::kJournal, edit([](const std::string& t) { return t.substr(0, t.find("record=")); }),
       false, aside("缺少record行")},
      {"to cut", Stage::kJournal, to("02"), false, aside("record行的食品编号不是02")},
      {"to blank", Stage::kJournal, to("    "), false, aside("to行:食品编号不能为空!")},
      {"to too wide", Stage::kJournal, to("02999"), false, aside("to行:食品编号02999太长,最多4位!")},
      {"to naming another dish", Stage::kJournal, to("0101"), false, aside("record行的食品编号不是0101")},
      {"zero bytes", Stage::kJournal, edit([](const std::string&) { return std::string(); }), false,
       aside("文件为空")},
      {"garbage", Stage::kJournal,
       edit([](const std::string&) { return std::string("\x89PNG\r\n\x1a\n\x01\x02", 10); }), false,
       aside("第1行格式错误")},
      {"a folder of the journal's name", Stage::kJournal,
       [](const std::string&, const std::string& local) {
         fs::remove(local);
         fs::create_directories(local + "/inside");
       },
       false, aside("不是文件")},
  });
}

// Office B has its menu screen open; office A finds 0201 and copies it to 0299 and is
// killed just after the copy's journal is written; B then adds dish 0299 (Insert); A
// opens its menu screen again: B's dish gets none of 0201's links, A is told so, and
// the journal is set aside.
TEST_F(CopyJournal, AnotherOfficesDishOfTheNumberGetsNoLinks) {
  Fresh();
  const std::string root = inst_.root();
  const std::string opened = root + "/b-opened.png", go = root + "/go", found = root + "/a-found.png",
                    counted = root + "/a-count.txt";
  std::unique_ptr<ChildProcess> b = StartOffice(
      "b", std::string(kOpenMenu) + "shot " + opened + "\nuntil " + go + " 120000\nvk 45\nwait 300\nkeys 0299\nkey Return\nwait 500\n");
  ASSERT_TRUE(WaitForFile(opened)) << "office B never opened its menu screen";
  // A's changes up to the moment 0201 is found, counted in a run stopped there.
  const std::string findDish = "vk 111\nwait 200\nkeys 0201\nkey Return\nwait 300\nshot " + found + "\n";
  {
    std::unique_ptr<ChildProcess> a = StartOffice("a", std::string(kOpenMenu) + findDish + "until " + root +
                                                           "/never 120000\n",
                                                  {"KUV_WRITE_COUNT_FILE=" + counted});
    const bool reached = WaitForFile(found);
    kill(a->pid(), SIGKILL);
    a->Wait();
    ASSERT_TRUE(reached) << "office A never found 0201";
  }
  const uint64_t before = std::stoull(ReadTextFile(counted));
  // The changes that write a journal.
  writehook::Reset();
  journal::Entries probe;
  probe.Set("from", "0201");
  ASSERT_TRUE(journal::Write(root + "/probe.jnl", probe));
  const uint64_t journalWrites = writehook::Count();
  std::unique_ptr<ChildProcess> a =
      StartOffice("a", std::string(kOpenMenu) + findDish + "vk 107\nwait 300\nkeys 0299\nkey Return\nwait 500\n",
                  {"KUV_WRITE_KILL_AT=" + std::to_string(before + journalWrites + 1)});
  EXPECT_EQ(a->Wait(120000), 128 + SIGKILL);
  ASSERT_EQ(Progress(), Stage::kJournal) << "A was not stopped right after its journal";
  const std::string journal = inst_.Read(Journal());

  WriteTextFile(go, "go");
  EXPECT_EQ(b->Wait(120000), 0);
  ASSERT_EQ(CountOnDisk("food.kuv", "0299"), 1) << "office B did not add 0299";
  const Menu added = MenuOnDisk();

  int exit = -1;
  const Canvas shown = OpenMenu("a", &exit);
  EXPECT_EQ(exit, 0);
  const Menu after = MenuOnDisk();
  EXPECT_TRUE(after == added) << Difference(after, added);
  EXPECT_EQ(CountOnDisk("foodfeel.kuv", "0299"), 0);
  EXPECT_EQ(CountOnDisk("foodgrp.kuv", "0299"), 0);
  const std::string told = Journal() + "\n食品编号0299已被另一个食品占用\n日志已另存为foodcopy.jnl.bad\n未作修改!";
  EXPECT_TRUE(shown == Drawn(told)) << "the message panel differs from \"" << GbkToUtf8(told) << "\"";
  EXPECT_FALSE(fs::exists(Local("foodcopy.jnl")));
  EXPECT_EQ(inst_.Read(Journal() + ".bad"), journal);
}

// The renumber's journal (0201 to 0299) shares the rules: one left by a renumber killed
// after it is finished by the menu screen; a damaged one, or one of a blank or too wide
// number, is set aside with the file and the cause said, and no dish moves.
TEST_F(CopyJournal, RenumberJournalFinishedOnlyWhenWhole) {
  auto renumber = [] {
    hl::Use();
    P proc;
    Enter()();
    return proc.RenumberFood("0201", "0299") ? 0 : 1;
  };
  const std::string jnl = FoodPath("foodno.jnl"), local = Local("foodno.jnl");
  // The first write after which the journal lies there.
  uint64_t afterJournal = 0;
  for (uint64_t n = 1; n < 10 && afterJournal == 0; ++n) {
    Fresh();
    if (RunKilledAt(n, renumber).killed && fs::exists(local)) afterJournal = n;
  }
  ASSERT_GT(afterJournal, 0u);
  struct Case {
    const char* name;
    std::function<std::string(const std::string&)> change;  // of the journal left
    bool moved;
    std::string told;
  };
  auto aside = [&jnl](const std::string& cause) {
    return jnl + "\n" + cause + "\n日志已另存为foodno.jnl.bad\n未作修改!";
  };
  const std::vector<Case> cases = {
      {"whole", nullptr, true, ""},
      {"to blank", [](const std::string& t) { return Replace(t, "to=0299", "to=    "); }, false,
       aside("to行:食品编号不能为空!")},
      {"to too wide", [](const std::string& t) { return Replace(t, "to=0299", "to=02999"); }, false,
       aside("to行:食品编号02999太长,最多4位!")},
      {"to missing", [](const std::string& t) { return Replace(t, "to=0299\n", ""); }, false, aside("缺少to行")},
      {"cut short", [](const std::string& t) { return t.substr(0, t.size() - 1); }, false, aside("最后一行不完整")},
      {"zero bytes", [](const std::string&) { return std::string(); }, false, aside("文件为空")},
  };
  const int blanks = BlankNumbers(Rows("food.kuv"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    ASSERT_TRUE(RunKilledAt(afterJournal, renumber).killed);
    const std::string left = inst_.Read(jnl);
    if (c.change) WriteTextFile(local, c.change(left));
    const std::string kept = inst_.Read(jnl);
    P::MessagesShown().clear();
    { bex::CFoodcard opened; }
    EXPECT_EQ(CountOnDisk("food.kuv", "0299"), c.moved ? 1 : 0);
    EXPECT_EQ(CountOnDisk("food.kuv", "0201"), c.moved ? 0 : 1);
    EXPECT_EQ(CountOnDisk("foodfeel.kuv", "0201"), c.moved ? 0 : 21);
    EXPECT_EQ(BlankNumbers(Rows("food.kuv")), blanks);
    EXPECT_EQ(P::MessagesShown(), c.told.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.told});
    EXPECT_FALSE(fs::exists(local));
    if (c.moved) EXPECT_FALSE(fs::exists(local + ".bad"));
    else EXPECT_EQ(inst_.Read(jnl + ".bad"), kept);
  }
  // A journal set aside after an earlier one lies beside it, never over it.
  Fresh();
  ASSERT_TRUE(RunKilledAt(afterJournal, renumber).killed);
  WriteTextFile(local, "");
  WriteTextFile(local + ".bad", "earlier");
  P::MessagesShown().clear();
  { bex::CFoodcard opened; }
  EXPECT_EQ(P::MessagesShown(), std::vector<std::string>{jnl + "\n文件为空\n日志已另存为foodno.jnl.bad1\n未作修改!"});
  EXPECT_EQ(inst_.Read(jnl + ".bad"), "earlier");
  EXPECT_TRUE(fs::is_regular_file(local + ".bad1"));
  EXPECT_FALSE(fs::exists(local));
}

}  // namespace
