// A day of service with the back office editing the master data live: station 0002
// serves its tables while station 0001 takes the office's edits at its screens, settles,
// takes the payments and closes the day. Each office action is one short bex run (log
// in, open a screen, one edit, publish or not, leave). A publication is the moment the
// table's counter in renewal.KUV moves on disk; the station waits for it through a file
// the driver writes, then one poll period on its ordering screen, then acts on the
// screen that reads the table. Before the publication it sees the old state, after it
// the new. The files alone must then show nothing lost, doubled or torn.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <cstdlib>
#include <random>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

#include "storage/Dbf.h"
#include "storage/FieldText.h"
#include "tests/backoffice/report/SheetFixture.h"
#include "tests/day/DayBex.h"
#include "tests/day/DayCashier.h"
#include "tests/day/DayChecks.h"
#include "tests/day/DayFaults.h"
#include "tests/day/DayRig.h"
#include "tests/day/DayWrites.h"

namespace {

namespace fs = std::filesystem;
using day::DayRig;
using day::Table;

const char* const kManager = "0000188888";  // 张经理
const char* const kZhao = "0000311111";     // 赵楼面 (0000100003)

// The counters of renewal.KUV by the table file's name (lower case, no folder).
std::map<std::string, int> Counters() {
  std::map<std::string, int> counters;
  CDbf renewal;
  if (renewal.Open("Y:\\zovur\\run\\renewal.KUV") != 0) return counters;
  for (uint32_t r = 1; r <= renewal.RecordCount(); ++r) {
    renewal.Go(static_cast<int>(r));
    if (renewal.GetRecords(1).substr(0, 1) == "*") continue;
    std::string name = renewal.GetString("filename");
    name = name.substr(name.find_last_of("\\/") + 1);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    counters[name] += renewal.GetInt("status");
  }
  return counters;
}

// One field of the record whose key field holds key, trimmed ("<none>" without it).
std::string Field(const std::string& path, const std::string& keyField, const std::string& key,
                  const std::string& field) {
  CDbf t;
  if (t.Open(path) != 0) return "<no file>";
  t.GoTop();
  if (t.RecordCount() == 0 || t.Locate(keyField, '=', key) != 0) return "<none>";
  return fieldtext::Trim(t.GetString(field, false));
}

// The price of each line of dish in the room's working food file, in order.
std::vector<int64_t> LinePrices(const std::string& room, const std::string& dish) {
  CDbf lines;
  std::vector<int64_t> prices;
  if (lines.Open("Y:\\zovur\\tmp\\food\\food" + room + ".KUV") != 0) return prices;
  for (uint32_t r = 1; r <= lines.RecordCount(); ++r) {
    lines.Go(static_cast<int>(r));
    if (lines.GetString("food_no") == dish) prices.push_back(lines.GetMoney("price"));
  }
  return prices;
}

// A master table the office wrote: it opens undamaged, no live record is blank or holds
// a byte a field never holds (torn), and every key is unique.
void CheckMasterTable(const std::string& path, const std::string& keyField, day::Tally* t) {
  CDbf table;
  if (table.Open(path) != 0 || table.Damaged()) {
    t->Fail(path + " does not open whole");
    return;
  }
  std::set<std::string> keys;
  int live = 0;
  for (uint32_t r = 1; r <= table.RecordCount(); ++r) {
    table.Go(static_cast<int>(r));
    const std::string raw = table.GetRecords(1);
    if (raw.empty() || raw[0] == '*') continue;
    ++live;
    ++t->checked;
    if (raw.size() != static_cast<size_t>(table.RecordLength()) || raw.find('\0') != std::string::npos ||
        raw.find_first_not_of(' ', 1) == std::string::npos) {
      t->Fail(path + ": record " + std::to_string(r) + " is blank or torn");
      continue;
    }
    const std::string key = table.GetString(keyField);
    if (key.empty()) t->Fail(path + ": record " + std::to_string(r) + " has no key");
    if (!keys.insert(key).second) {
      ++t->doubled;
      t->Fail(path + ": key " + key + " twice");
    }
  }
  std::printf("day: %s: %d records, %zu keys\n", path.c_str(), live, keys.size());
}

// The office's steps: the administrator's password at the log-in; 会员管理 or 员工管理;
// both Escapes back out.
const char* const kOfficeLogin = "wait 1100\nkeys 0000147193\nwait 1000\n";
const char* const kMembersScreen = "click 540 170\nwait 500\n";
const char* const kStaffScreen = "click 257 249\nwait 500\n";
const char* const kMenuScreen = "click 257 169\nwait 500\n";
// 系统设置, then its 付款方式 page.
const char* const kPaymentsScreen = "click 542 329\nwait 500\nclick 356 554\nwait 500\n";
// 系统设置, then its 折扣类型 page.
const char* const kDiscountsScreen = "click 542 329\nwait 500\nclick 453 554\nwait 500\n";
// 九折 (the second type): 比率 12; published with its write.
const char* const kNinetyRate = "click 400 113\nwait 200\nclick 647 458\nwait 300\nkeys 12\nkey Return\nwait 500\n";
const char* const kLeave = "key Escape\nwait 500\nkey Escape\n";
// 陈建国 (the first member) reported lost (Delete, confirmed); 发布 (47).
const char* const kChenLost = "click 400 91\nwait 200\nvk 46\nwait 500\nkey Return\nwait 500\n";
const char* const kPublishKey = "vk 47\nwait 500\n";
// On the menu screen's tastes of the dish found (F3), the catalogue (Ins), 中辣 (0002)
// 选中 and confirmed; the link editor publishes foodfeel.KUV by itself.
const char* const kMediumHot =
    "key F3\nwait 500\nvk 45\nwait 500\nclick 300 117\nwait 200\nclick 307 414\nwait 300\nkey Return\nwait 500\n"
    "key Escape\nwait 300\nkey Escape\nwait 300\n";

// The new dish 0209's fields: each with its value in food.kuv and its editor's keys on
// the menu screen's dish: name 干煸豆角 (C, 正确), category 02 热菜 (B), printer 01 热菜档
// (P), price 32.00 (H). (The script's text is UTF-8.)
struct DishField {
  const char* field;
  std::string value;
  std::string keys;
};
const std::vector<DishField> kNewDishFields = {
    {"food_namc", "干煸豆角",
     "vk 67\nwait 300\ntype " + std::string(reinterpret_cast<const char*>(u8"干煸豆角")) + "\nclick 476 416\nwait 500\n"},
    {"kind_no", "02", "vk 66\nwait 300\nkeys 02\nkey Return\nwait 500\n"},
    {"print_no", "01", "vk 80\nwait 300\nkeys 1\nkey Return\nwait 500\n"},
    {"price", "3200", "vk 72\nwait 300\nkeys 32\nkey Return\nwait 500\n"},
};
const char* const kFood = "Y:\\zovur\\food\\food.kuv";

// The editors' keys of the new dish's fields food.kuv does not hold (all when missing).
std::string DishFieldKeys(bool missingOnly) {
  std::string keys;
  for (const DishField& f : kNewDishFields)
    if (!missingOnly || Field(kFood, "food_no", "0209", f.field) != f.value) keys += f.keys;
  return keys;
}

// On the menu screen: the new dish 0209 (Ins), its fields, 发布.
const std::string kNewDish = "vk 45\nwait 500\nkeys 0209\nkey Return\nwait 500\n" + DishFieldKeys(false) + "vk 47\nwait 500\n";

// Whether the table holds a live record whose fields hold the values.
bool HasRecord(const std::string& path, const std::map<std::string, std::string>& values) {
  return day::CountRecords(path, values) > 0;
}

// 港币 (the second method): 比率, the rate's text replaced by 9300, 正确; the code
// table publishes payment.KUV by itself.
const char* const kHkdRate =
    "click 400 113\nwait 200\nclick 550 458\nwait 300\nkey BackSpace\nkey BackSpace\nkey BackSpace\nkey BackSpace\n"
    "type 9300\nclick 476 416\nwait 500\n";
// 赵楼面 (the third worker): his rights (F2), 改价格权 toggled (K), kept, then 发布.
const char* const kZhaoRepriceWithdrawn =
    "click 399 128\nwait 200\nkey F2\nwait 300\nclick 659 172\nwait 200\nvk 75\nkey Return\nwait 300\n"
    "click 444 531\nwait 500\n";

// On the menu screen: the dish found by its number (the find key, 111).
std::string FindDish(const std::string& dish) { return "vk 111\nwait 200\nkeys " + dish + "\nkey Return\nwait 300\n"; }

// A report of the 报表 dialog: its key's point and the stem of its files.
struct Report {
  const char* key;
  const char* stem;
};
// 会员, 员工, 食品, 口味 (the foods' tastes) and 付款.
const std::vector<Report> kOfficeReports = {{"649 145", "office-members"}, {"649 101", "office-staff"},
                                            {"649 233", "office-foods"},   {"745 233", "office-tastes"},
                                            {"745 365", "office-payments"}};

// On 报表: each report printed to PDF (打印, the dialog's PDF choice, the file's name) and
// exported (导出, the name). The files land in the program folder.
std::string ReportsScript(const std::vector<Report>& reports) {
  std::string s = "click 257 409\nwait 1000\n";
  for (const Report& r : reports)
    s += std::string("click ") + r.key + "\nwait 1000\nclick 745 409\nwait 300\nkey Return\nwait 300\ntype " + r.stem +
         ".pdf\nkey Return\nwait 500\nclick 649 453\nwait 500\ntype " + r.stem + ".xlsx\nkey Return\nwait 500\nkey Escape\nwait 300\n";
  return s;
}

// UTF-8 text, as the outside tools give it (the build's strings are GBK).
std::string U(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// The workbook's rows, the headings first, its cells read with openpyxl.
using Sheet = std::vector<std::vector<std::string>>;
Sheet WorkbookRows(const std::string& path) {
  const std::string out = reporttest::Tool(
      "/usr/bin/python3",
      {"-c",
       "import openpyxl,sys\n"
       "s=openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
       "for r in s.iter_rows(values_only=True):\n"
       "  print('\\t'.join(('' if c is None else str(c).strip()) for c in r))\n",
       path});
  Sheet rows;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> cells;
    std::istringstream fields(line);
    for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

// The cell of the row under its heading ("" when the row is shorter).
std::string SheetCell(const Sheet& sheet, size_t row, const std::string& heading) {
  for (size_t c = 0; !sheet.empty() && c < sheet[0].size(); ++c)
    if (sheet[0][c] == heading) return c < sheet[row].size() ? sheet[row][c] : "";
  return "";
}

// The first row below the headings whose cell under the heading is key (0: none).
size_t SheetRow(const Sheet& sheet, const std::string& heading, const std::string& key) {
  for (size_t r = 1; r < sheet.size(); ++r)
    if (SheetCell(sheet, r, heading) == key) return r;
  return 0;
}

// The cells of the workbook's row whose first column holds key, by their heading.
std::map<std::string, std::string> WorkbookRow(const std::string& path, const std::string& key) {
  const Sheet sheet = WorkbookRows(path);
  std::map<std::string, std::string> row;
  const size_t r = sheet.empty() || sheet[0].empty() ? 0 : SheetRow(sheet, sheet[0][0], key);
  for (size_t c = 0; r != 0 && c < sheet[0].size(); ++c) row[sheet[0][c]] = SheetCell(sheet, r, sheet[0][c]);
  return row;
}

// The PDF text's lines, as pdftotext lays the rows out, from the one that holds key to the
// one before the line that holds next (just the key's line when next is ""); "" when none.
// A row whose cell runs over several lines has its other cells centred among them.
std::string PdfRows(const std::string& text, const std::string& key, const std::string& next = "") {
  std::istringstream lines(text);
  std::string rows;
  for (std::string line; std::getline(lines, line);) {
    if (rows.empty() ? line.find(key) == std::string::npos : next.empty() || line.find(next) != std::string::npos) {
      if (!rows.empty()) break;
      continue;
    }
    rows += line + "\n";
  }
  return rows;
}

// 送单看帐 from the ordering screen (what was keyed goes out as its own lines), and 点菜
// from the bill view back to it.
const char* const kSendView = "click 751 103\nwait 1000\nsleep 1000\n";
const char* const kOrderAgain = "click 751 103\nwait 1000\n";

// On the bill view: 会员, 陈建国's card swiped, the member panel pictured and closed.
std::string SwipeChen(const std::string& shot) {
  return "click 751 539\nwait 1000\nkeys ;3405691582?\nkey Return\nwait 1000\nshot " + shot +
         "\nkey Return\nwait 1000\n";
}

// From the map: the free table opened for 4 guests (with the log-in keys when given), dish
// 0101 keyed; when given, the office's moment waited for and one poll period on the
// ordering screen (freshtime 2: three watcher passes); 送单看帐.
std::string OrderFromMap(int x, int y, const std::string& login, const std::string& waitFor) {
  return "click " + std::to_string(x) + " " + std::to_string(y) + "\nwait 1000\n" +
         (login.empty() ? "" : "keys " + login + "\n") + "keys 4\nkey Return\nwait 1000\nkeys 0101\nwait 200\n" +
         (waitFor.empty() ? "" : "until " + waitFor + " 300000\nsleep 6000\n") + "click 751 103\nwait 1000\nsleep 1000\n";
}

// 赵楼面 opens the free table, keys the market-price fish 0301 at 120.00, views the bill
// (送单看帐) and asks its first line's price to be 99.00 (改价); the view pictured; 台图,
// 注销.
std::string ZhaoReprices(int x, int y, const std::string& shot) {
  return "click " + std::to_string(x) + " " + std::to_string(y) + "\nwait 1000\nkeys " + kZhao +
         "\nkeys 4\nkey Return\nwait 1000\nkeys 0301\nwait 500\nkeys 120\nkey Return\nwait 500\n"
         "click 751 103\nwait 1000\nsleep 1000\nclick 751 379\nwait 500\nkeys 99\nkey Return\nwait 1000\nshot " +
         shot + "\nclick 751 63\nwait 1000\nclick 640 151\nwait 500\n";
}

// One office action: its keys after the log-in, the table it writes, whether the files
// show its edit landed, and (for an edit that publishes) the keys that only publish.
struct Action {
  std::string name;
  std::string keys;
  std::string table;  // "leaguer.kuv"
  std::function<bool()> landed;  // null: landed when the counter moved
  std::string publishKeys;  // "" : the action does not publish
  // The keys that finish an edit a kill left half made, judged from the files ("": none
  // is half made, the action runs again whole).
  std::function<std::string()> repair = nullptr;
  std::string go = "";  // a file the keys wait for ("": none)
  int alongside = 0;    // publications of the table a station makes during the first run
};

class Office {
 public:
  // faulted: each action's run is killed before a write drawn from its count.
  Office(DayRig& rig, bool faulted, std::mt19937* random, day::DayWrites* writes)
      : rig_(rig), faulted_(faulted), random_(random), writes_(writes) {}

  // One bex run of keys to its end (or its kill): its exit code. The counters that moved
  // are logged and added up.
  // meanwhile runs while bex does.
  int Run(const std::string& name, const std::string& keys, const std::vector<std::string>& env = {},
          const std::function<void(pid_t)>& meanwhile = nullptr) {
    const std::map<std::string, int> before = Counters();
    const pid_t bex =
        rig_.StartBackOffice(std::string(kOfficeLogin) + keys + kLeave, "office-" + name + std::to_string(++runs_), env);
    if (meanwhile && bex > 0) meanwhile(bex);
    const int rc = DayRig::Wait(bex, 120000);
    const std::map<std::string, int> after = Counters();
    for (const auto& [table, n] : after) {
      const int was = before.count(table) ? before.at(table) : 0;
      if (n == was) continue;
      std::printf("day: office %s: %s counter %d -> %d\n", name.c_str(), table.c_str(), was, n);
      moved_[table] += n - was;
    }
    std::printf("day: office %s exited %d\n", name.c_str(), rc);
    return rc;
  }

  // The action run; when faulted, killed first, and then run again (or only published)
  // where the files show it did not take effect. False when a run failed.
  // A station's publications of the table during the first run (a.alongside) are not
  // the office's. mayKill false: not killed even when faulted.
  bool Act(const Action& a, const std::function<void(pid_t)>& meanwhile = nullptr, bool mayKill = true) {
    const bool armed = faulted_ && mayKill;
    const int published = Moved(a.table);
    const uint64_t at = armed ? writes_->Draw(a.name, *random_) : 0;
    const int rc = armed ? Run(a.name + "-armed", a.keys, {"KUV_WRITE_KILL_AT=" + std::to_string(at)}, meanwhile)
                         : Run(a.name, a.keys, {}, meanwhile);
    moved_[a.table] -= a.alongside;
    if (!armed || rc != 128 + SIGKILL) return rc == 0;
    ++kills_;
    writes_->Hit(a.name, at);
    const bool moved = Moved(a.table) > published, landed = a.landed ? a.landed() : moved;
    std::printf("day: kill %d: office before write %llu of %llu of %s; landed %d, published %d\n", kills_,
                static_cast<unsigned long long>(at), static_cast<unsigned long long>(writes_->Count(a.name)),
                a.name.c_str(), landed, moved);
    if (!landed) {
      ++redone_;
      const std::string rest = a.repair ? a.repair() : "";
      if (!rest.empty()) {
        ++finished_;
        std::printf("day: %s half made: finished with its editors\n", a.name.c_str());
      }
      return rest.empty() ? Run(a.name + "-again", a.keys) == 0 : Run(a.name + "-finish", rest) == 0;
    }
    if (!a.publishKeys.empty() && !moved) {
      ++redone_;
      return Run(a.name + "-publish", a.publishKeys) == 0;
    }
    return true;
  }

  // Each action's writes counted on this (fresh) shop: the runs to their ends in order.
  void Count(const std::vector<Action>& actions) {
    for (const Action& a : actions) {
      const std::string file = rig_.root() + "/writes-" + a.name + ".txt";
      if (!a.go.empty()) std::ofstream(a.go) << "counting";
      Run(a.name + "-counted", a.keys, {"KUV_WRITE_COUNT_FILE=" + file});
      if (!a.go.empty()) fs::remove(a.go);
      writes_->Learn(a.name, std::strtoull(ReadTextFile(file).c_str(), nullptr, 10));
      std::printf("day: office %s counted: %llu writes\n", a.name.c_str(),
                  static_cast<unsigned long long>(writes_->Count(a.name)));
    }
  }

  int Moved(const std::string& table) const { return moved_.count(table) ? moved_.at(table) : 0; }
  int kills() const { return kills_; }
  int redone() const { return redone_; }
  int finished() const { return finished_; }

 private:
  DayRig& rig_;
  bool faulted_;
  std::mt19937* random_;
  day::DayWrites* writes_;
  std::map<std::string, int> moved_;
  int runs_ = 0, kills_ = 0, redone_ = 0, finished_ = 0;
};

// The new dish 0209 with its fields, published. A run killed after the add leaves the
// record with some fields unset: found and finished with their editors.
Action NewDish() {
  const std::string menu = kMenuScreen;
  return {"new-dish", menu + kNewDish, "food.kuv", [] { return DishFieldKeys(true).empty(); }, menu + kPublishKey,
          [menu] {
            return Field(kFood, "food_no", "0209", "food_no") == "0209"
                       ? menu + FindDish("0209") + DishFieldKeys(true) + kPublishKey
                       : std::string();
          }};
}

// The files of the sold-out race's round in the folder sync: the office's confirmation
// and the station's pause page up, the moment both confirm, the station's pause done.
std::string OfficeReady(const std::string& sync, int round) { return sync + "/office-ready-" + std::to_string(round) + ".png"; }
std::string PausePage(const std::string& sync, int round) { return sync + "/pause-page-" + std::to_string(round) + ".png"; }
std::string Go(const std::string& sync, int round) { return sync + "/go-" + std::to_string(round); }
std::string Paused(const std::string& sync, int round) { return sync + "/paused-" + std::to_string(round) + ".png"; }

// 0104's sale toggled (W) in round (sold out in even rounds, back on sale in odd ones)
// and published at once: its confirmation waits for the round's moment.
Action SoldOut(int round, const std::string& sync) {
  const std::string menu = kMenuScreen, mark = round % 2 == 0 ? "1" : "0";
  return {"food-soldout",
          menu + FindDish("0104") + "vk 87\nwait 300\nshot " + OfficeReady(sync, round) + "\nuntil " + Go(sync, round) +
              " 300000\nkey Return\n" + kPublishKey,
          "food.kuv",
          [mark] { return Field(kFood, "food_no", "0104", "pause") == mark; },
          menu + kPublishKey,
          nullptr,
          Go(sync, round),
          1};
}

// The station's part of rounds: from the bill view to the main menu (台图, 主菜单); each
// round 暂停菜品 for 0105, its page pictured, confirmed at the round's moment; 餐台.
std::string PauseRounds(int rounds, const std::string& sync) {
  std::string s = "click 751 63\nwait 1000\nclick 735 452\nwait 1000\n";
  for (int r = 0; r < rounds; ++r)
    s += "click 530 293\nwait 1000\nkeys 0105\nkey Return\nwait 500\nshot " + PausePage(sync, r) + "\nuntil " +
         Go(sync, r) + " 300000\nkey Return\nwait 1000\nshot " + Paused(sync, r) + "\n";
  return s + "click 110 183\nwait 1000\n";
}

// The office's actions of the day, in order (the sold-out race's files in sync).
std::vector<Action> Actions(const std::string& sync) {
  auto lost = [] { return Field("Y:\\zovur\\work\\leaguer.KUV", "leag_no", "8800000001", "lossed") == "T"; };
  auto withdrawn = [] { return Field("Y:\\zovur\\work\\worker.KUV", "user_no", "0000100003", "reprice") == "0"; };
  auto hkd = [] { return Field("Y:\\zovur\\work\\payment.KUV", "pay_no", "1002", "pay_rate") == "9300"; };
  auto ninety = [] { return Field("Y:\\zovur\\work\\agiotype.KUV", "agio_no", "02", "agio_rate") == "12"; };
  const std::string members = kMembersScreen, staff = kStaffScreen, menu = kMenuScreen, payments = kPaymentsScreen,
                    discounts = kDiscountsScreen;
  return {
      {"member-lost", members + kChenLost, "leaguer.kuv", lost, ""},
      // Only a publication: it landed when the counter moved.
      {"member-publish", members + kPublishKey, "leaguer.kuv", nullptr, ""},
      {"staff-right", staff + kZhaoRepriceWithdrawn, "worker.kuv", withdrawn, staff + "click 444 531\nwait 500\n"},
      // 0201's price 46.00 (H), saved, not published; then 发布 on its own.
      {"food-price", menu + FindDish("0201") + "vk 72\nwait 300\nkeys 46\nkey Return\nwait 500\n", "food.kuv",
       [] { return Field(kFood, "food_no", "0201", "price") == "4600"; }, ""},
      {"food-publish", menu + kPublishKey, "food.kuv", nullptr, ""},
      SoldOut(0, sync),
      // 中辣 linked to 0202; entered again it would be unlinked, so a link that landed
      // unpublished is only published (发布 on the dish's tastes, which publishes
      // foodfeel.KUV; the catalogue's publishes foodgrp.kuv).
      {"taste-link", menu + FindDish("0202") + kMediumHot, "foodfeel.kuv",
       [] { return HasRecord("Y:\\zovur\\food\\foodfeel.KUV", {{"food_no", "0202"}, {"taste_no", "0002"}}); },
       menu + FindDish("0202") + "key F3\nwait 500\n" + kPublishKey + "key Escape\nwait 300\n"},
      // 港币's rate 9200 -> 9300, published with its write; entered again where the kill
      // fell between the two.
      {"payment-rate", payments + kHkdRate, "payment.kuv", hkd, payments + kHkdRate},
      // 九折's rate 10 -> 12, likewise.
      {"discount-rate", discounts + kNinetyRate, "agiotype.kuv", ninety, discounts + kNinetyRate},
      NewDish(),
  };
}

// Whether the process still runs (not yet ended, or ended and not yet waited for).
bool Running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t paren = text.rfind(')');
  return paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] != 'Z';
}

void Touch(const std::string& path, const std::string& what) {
  std::ofstream(path) << what;
  std::printf("day: moment %s\n", what.c_str());
}

// A station of 0001 plays before, pictured, waits for the office's publication, then one
// poll period, and plays after; meanwhile the office acts and its table's counter moves
// once. The station's exit code.
int AfterPublication(DayRig& rig, Office& office, const Action& a, const std::string& before,
                     const std::string& after, const std::string& moment) {
  const std::string up = rig.root() + "/" + a.name + "-up.png", published = rig.root() + "/" + a.name + "-published";
  const pid_t station = rig.StartStation("0001", before + "shot " + up + "\nuntil " + published + " 300000\nsleep 7000\n" + after,
                                         a.name + "-after");
  if (station <= 0 || !day::WaitForFile(up)) {
    ADD_FAILURE() << "the station never came up before " << a.name;
    return -1;
  }
  const int was = office.Moved(a.table);
  EXPECT_TRUE(office.Act(a)) << a.name;
  EXPECT_EQ(office.Moved(a.table), was + 1) << a.name;
  Touch(published, moment);
  return DayRig::Wait(station, 300000);
}

// The day; faulted: every office action killed once at a seeded write first.
void OfficeDay(bool faulted) {
  const char* given = std::getenv("KUV_DAY_SEED");
  const unsigned seed = given != nullptr ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : std::random_device{}();
  if (faulted) std::printf("day: seed %u\n", seed);
  std::mt19937 random(seed);
  const char* kept = std::getenv("KUV_DAY_WRITES");
  day::DayWrites writes(kept != nullptr ? kept : "");
  // The sold-out race's files, apart from both shops; three rounds when faulted, the
  // office killed in the second.
  const std::string sync = (fs::temp_directory_path() / ("kuv-office-" + std::to_string(getpid()))).string();
  fs::remove_all(sync);
  fs::create_directories(sync);
  const int rounds = faulted ? 3 : 1;
  const std::vector<Action> actions = Actions(sync);
  const bool counted = std::all_of(actions.begin(), actions.end(), [&](const Action& a) { return writes.Count(a.name) > 0; });
  if (faulted && !counted) {
    // The writes of each action, counted on a fresh shop of their own.
    DayRig copy;
    Office counting(copy, false, &random, &writes);
    counting.Count(actions);
  }
  DayRig rig;
  {
    CDbf shop;
    ASSERT_EQ(shop.Open("Y:\\zovur\\work\\workshop.KUV"), 0);
    shop.GoTop();
    ASSERT_TRUE(shop.SetInt("freshtime", 2));
  }
  const std::string dir = rig.root() + "/", shots = BinaryDir() + "/day_office_";
  const std::vector<pid_t> spoolers = {rig.StartSpoolers("0001"), rig.StartSpoolers("0002")};
  const std::map<std::string, int> start = Counters();

  // Station 0002 serves its tables meanwhile, as in the clean day.
  const std::vector<Table> served = {{"0002", "201", 55, 74, "", kManager, {"0201+", "0101", "0801"}},
                                     {"0002", "202", 153, 74, "", kManager, {"0207", "0103", "0502"}},
                                     {"0002", "A05", 447, 74, "639 236", kManager, {"0105", "0201", "0101"}}};
  std::vector<int> servedResults(served.size(), -1);
  std::thread second([&] {
    for (size_t i = 0; i < served.size(); ++i)
      servedResults[i] = rig.RunStation("0002", day::OrderAndSettleScript(served[i]), "t" + served[i].room, 300000);
  });

  // Station 0001: 陈建国 granted at A01; after the loss saved, still at A02; after its
  // publication refused at A03. Then 赵楼面 changes a price at A04; 张经理 waits at A06
  // while the right is withdrawn; after it 赵楼面's price change at A07 does nothing.
  const std::string granted = dir + "granted.png", stale = dir + "stale.png", refused = dir + "refused.png";
  const std::string repriced = dir + "repriced.png", waiting = dir + "waiting.png";
  const std::string lostSaved = dir + "lost-saved", lostPublished = dir + "lost-published",
                    withdrawn = dir + "right-withdrawn";
  const std::string priceBefore = dir + "price-before.png", priceStale = dir + "price-stale.png",
                    priceNew = dir + "price-new.png", priceSaved = dir + "price-saved",
                    pricePublished = dir + "price-published", soldOut = dir + "sold-out";
  const Table a01 = {"0001", "A01", 55, 74, "", kManager, {"0101"}};
  const std::string station =
      day::OpenAndKeyScript(a01) + "click 751 103\nwait 1000\nsleep 1000\n" + SwipeChen(shots + "1-granted.png") +
      "shot " + granted + "\nclick 751 63\nwait 1000\n" + OrderFromMap(153, 74, "", lostSaved) +
      SwipeChen(shots + "2-stale.png") + "shot " + stale + "\nclick 751 63\nwait 1000\n" +
      OrderFromMap(251, 74, "", lostPublished) + SwipeChen(shots + "3-refused.png") + "shot " + refused +
      "\nclick 751 63\nwait 1000\nclick 640 151\nwait 500\n" + ZhaoReprices(349, 74, shots + "4-repriced.png") +
      "shot " + repriced + "\n" +
      "click 545 74\nwait 1000\nkeys " + kManager + "\nkeys 4\nkey Return\nwait 1000\nkeys 0101\nwait 200\nshot " +
      waiting + "\nuntil " + withdrawn + " 300000\nsleep 6000\nclick 751 103\nwait 1000\nsleep 1000\nclick 751 63\nwait 1000\nclick 640 151\nwait 500\n" +
      ZhaoReprices(55, 130, shots + "5-not-repriced.png") +
      // 张经理 keys 0201 at A08 before the price changes, two poll periods after it was
      // saved unpublished, and one after its publication; 0104 one after its sold-out mark.
      "click 153 130\nwait 1000\nkeys " + kManager + "\nkeys 4\nkey Return\nwait 1000\nkeys 0201\nwait 500\n" + kSendView +
      "shot " + priceBefore + "\nuntil " + priceSaved + " 300000\n" + kOrderAgain + "sleep 12000\nkeys 0201\nwait 500\n" +
      kSendView + "shot " + priceStale + "\nuntil " + pricePublished + " 300000\n" + kOrderAgain +
      "sleep 6000\nkeys 0201\nwait 500\nshot " + shots + "6-new-price.png\n" + kSendView + "shot " + priceNew + "\n" +
      // 0105 paused from the main menu while the office marks 0104; a poll period after,
      // both refused at 203.
      PauseRounds(rounds, sync) + "click 153 186\nwait 1000\nkeys 4\nkey Return\nwait 1000\nkeys 0101\nwait 200\nuntil " +
      soldOut + " 300000\nsleep 6000\nkeys 0104\nwait 500\nshot " + shots + "7-sold-out.png\nkey Return\nwait 500\n" +
      "keys 0105\nwait 500\nshot " + shots + "11-paused.png\nkey Return\nwait 500\n" + kSendView;
  const pid_t s1 = rig.StartStation("0001", station, "office-station");
  ASSERT_GT(s1, 0);

  Office office(rig, faulted, &random, &writes);
  // 5: 陈建国's card lost, saved; published once the station saw it still granted.
  ASSERT_TRUE(day::WaitForFile(granted)) << "station 0001 never swiped at A01";
  EXPECT_TRUE(office.Act(actions[0]));
  EXPECT_EQ(Field("Y:\\zovur\\work\\leaguer.KUV", "leag_no", "8800000001", "lossed"), "T");
  EXPECT_EQ(office.Moved("leaguer.kuv"), 0) << "saved, not published";
  Touch(lostSaved, "leaguer.KUV saved, unpublished");
  ASSERT_TRUE(day::WaitForFile(stale)) << "station 0001 never swiped at A02";
  EXPECT_TRUE(office.Act(actions[1]));
  EXPECT_EQ(office.Moved("leaguer.kuv"), 1);
  Touch(lostPublished, "leaguer.KUV published");
  // 6: 改价格权 withdrawn from 赵楼面 and worker.KUV published while 张经理 waits.
  ASSERT_TRUE(day::WaitForFile(waiting)) << "station 0001 never reached A06";
  EXPECT_TRUE(office.Act(actions[2]));
  EXPECT_EQ(Field("Y:\\zovur\\work\\worker.KUV", "user_no", "0000100003", "reprice"), "0");
  EXPECT_EQ(office.Moved("worker.kuv"), 1);
  Touch(withdrawn, "worker.KUV published");
  // 1: 0201's price saved, left unpublished for two poll periods, then published.
  ASSERT_TRUE(day::WaitForFile(priceBefore)) << "station 0001 never keyed 0201 at A08";
  EXPECT_TRUE(office.Act(actions[3]));
  EXPECT_EQ(office.Moved("food.kuv"), 0) << "saved, not published";
  Touch(priceSaved, "food.KUV saved, unpublished");
  ASSERT_TRUE(day::WaitForFile(priceStale)) << "station 0001 never keyed 0201 again";
  EXPECT_EQ(office.Moved("food.kuv"), 0) << "no publication of food.KUV in the unpublished price's window";
  EXPECT_TRUE(office.Act(actions[4]));
  EXPECT_EQ(office.Moved("food.kuv"), 1);
  Touch(pricePublished, "food.KUV published (price)");
  // 3: 0104 sold out by the office while station 0001 pauses 0105 from its main menu:
  // each round both confirm at one moment, and both write food.KUV and publish it.
  // (Station 0002 has ordered its 0105 by then.)
  ASSERT_TRUE(day::WaitForFile(priceNew)) << "station 0001 never keyed 0201 after the publication";
  second.join();
  for (size_t i = 0; i < served.size(); ++i) EXPECT_EQ(servedResults[i], 0) << served[i].room;
  for (int r = 0; r < rounds; ++r) {
    fs::remove(OfficeReady(sync, r));
    ASSERT_TRUE(day::WaitForFile(PausePage(sync, r))) << "station 0001 never showed 0105's pause page";
    const int was = office.Moved("food.kuv"), counter = Counters()["food.kuv"];
    EXPECT_TRUE(office.Act(SoldOut(r, sync), [&](pid_t bex) {
      // bex at its confirmation, or killed before it.
      for (int i = 0; i < 12000 && !fs::exists(OfficeReady(sync, r)) && Running(bex); ++i) usleep(10000);
      Touch(Go(sync, r), "round " + std::to_string(r) + ": the office marks 0104 and the station pauses 0105 at once");
      EXPECT_TRUE(day::WaitForFile(Paused(sync, r))) << "the station's pause, round " << r;
    }, r == 1));
    EXPECT_EQ(office.Moved("food.kuv"), was + 1) << "the office's publication, round " << r;
    std::printf("day: food.KUV: round %d: counter %d -> %d; 0104 pause %s, 0105 pause %s\n", r, counter,
                Counters()["food.kuv"], Field(kFood, "food_no", "0104", "pause").c_str(),
                Field(kFood, "food_no", "0105", "pause").c_str());
  }
  Touch(soldOut, "food.KUV published (0104 sold out, 0105 paused)");
  EXPECT_EQ(DayRig::Wait(s1, 400000), 0) << "station 0001";

  // What the station showed, from its working files.
  auto member = [](const std::string& room) {
    CDbf bill;
    if (bill.Open("Y:\\zovur\\tmp\\bill\\bill" + room + ".KUV") != 0) return std::string("<no bill>");
    bill.GoTop();
    return bill.RecordCount() > 0 ? fieldtext::Trim(bill.GetString("agior", false)) : std::string("<empty>");
  };
  // Each publication with the station's actions before and after it.
  std::printf("day: leaguer.KUV: before, A01 and A02 (saved, unpublished) granted to %s, %s; after, A03 granted to '%s'\n",
              member("A01").c_str(), member("A02").c_str(), member("A03").c_str());
  auto prices = [](const std::string& room, const std::string& dish) {
    std::string text;
    for (int64_t p : LinePrices(room, dish)) text += std::to_string(p) + " ";
    return text;
  };
  std::printf("day: worker.KUV: before, Zhao's 0301 at A04 %s; after, at A07 %s\n", prices("A04", "0301").c_str(),
              prices("A07", "0301").c_str());
  std::printf("day: food.KUV: 0201 at A08 before, while unpublished and after: %s; 0104 after its mark: %zu lines\n",
              prices("A08", "0201").c_str(), LinePrices("A08", "0104").size());
  EXPECT_EQ(member("A01"), "8800000001");
  EXPECT_EQ(member("A02"), "8800000001") << "granted while the loss was unpublished";
  EXPECT_EQ(member("A03"), "") << "refused a poll period after the publication";
  EXPECT_EQ(LinePrices("A04", "0301"), (std::vector<int64_t>{9900})) << "repriced with the right";
  EXPECT_EQ(LinePrices("A07", "0301"), (std::vector<int64_t>{12000})) << "the right withdrawn and published";
  EXPECT_EQ(LinePrices("A08", "0201"), (std::vector<int64_t>{4200, 4200, 4600})) << "old, old while unpublished, new";
  EXPECT_EQ(LinePrices("203", "0101").size(), 1u) << "203 ordered after the sold-out marks";
  EXPECT_TRUE(LinePrices("203", "0104").empty()) << "0104 sold out";
  EXPECT_TRUE(LinePrices("203", "0105").empty()) << "0105 paused";

  // Station 0001 settles its tables, takes every bill's payment and closes the day.
  std::vector<Table> own = {a01,
                                  {"0001", "A02", 153, 74, "", kManager, {"0101"}},
                                  {"0001", "A03", 251, 74, "", kManager, {"0101"}},
                                  {"0001", "A04", 349, 74, "", kZhao, {"0301"}},
                                  {"0001", "A06", 545, 74, "", kManager, {"0101"}},
                                  {"0001", "A07", 55, 130, "", kZhao, {"0301"}},
                                  {"0001", "A08", 153, 130, "", kManager, {"0201", "0201", "0201"}},
                                  {"0001", "203", 153, 186, "", kManager, {"0101"}}};
  for (const Table& t : own) {
    const day::TableFiles f = day::ReadTable(t);
    std::printf("day: %s open %d, lines %d, unsent %d, room status %s\n", t.room.c_str(), f.open, f.lines, f.unsent,
                Field("Y:\\zovur\\run\\readroom.kuv", "room_no", t.room, "status").c_str());
    if (f.open) {
      EXPECT_EQ(rig.RunStation("0001", day::ResumeScript(t, f, true), "settle-" + t.room), 0) << t.room;
    }
  }
  // 8: A09 ordered and sent; 九折's rate set to 12 and published while the cashier waits
  // on the map; a poll period after, 九折 chosen for A09 and the bill settled.
  const Table a09 = {"0001", "A09", 251, 130, "", kManager, {"0101", "0102"}};
  EXPECT_EQ(rig.RunStation("0001", day::OpenAndKeyScript(a09) + kSendView, "order-a09"), 0);
  EXPECT_EQ(AfterPublication(rig, office, actions[8], "wait 1000\n",
                             std::string(day::kOpenMap) + "click 251 130\nwait 1000\nkeys ;9000000002?\n"
                             "key Return\nwait 500\nclick 751 419\nwait 500\nshot " + shots +
                                 "8-discounts.png\nclick 300 245\nwait 500\nclick 751 179\nwait 500\nkey Return\n"
                                 "wait 2000\nsleep 2500\nwait 2000\n",
                             "agiotype.KUV published (02 at 12)"),
            0)
      << "the chooser after the rate";
  EXPECT_EQ(Field("Y:\\zovur\\work\\agiotype.KUV", "agio_no", "02", "agio_rate"), "12");
  {
    CDbf log;
    ASSERT_EQ(log.Open("Y:\\zovur\\day\\bill_log.KUV"), 0);
    ASSERT_EQ(log.Locate("room_no", '=', "A09"), 0) << "A09 settled";
    const int64_t book = log.GetMoney("book_amt"), agio = log.GetMoney("agio_amt");
    std::printf("day: agiotype.KUV: after, A09 settled with %s at %s: book %lld, discount %lld, bill %lld\n",
                fieldtext::Trim(log.GetString("agio_no")).c_str(), fieldtext::Trim(log.GetString("agio_rate")).c_str(),
                static_cast<long long>(book), static_cast<long long>(agio),
                static_cast<long long>(log.GetMoney("bill_sum")));
    EXPECT_EQ(fieldtext::Trim(log.GetString("agio_no")), "02");
    EXPECT_EQ(fieldtext::Trim(log.GetString("agio_rate")), "12");
    EXPECT_EQ(agio, book * 12 / 100) << "the bill computes with 12";
  }

  // 4: A10 opened on its ordering screen; 中辣 linked to 0202 meanwhile; a poll period
  // after the publication 0202 keyed, its sixth taste (中辣) chosen and sent.
  const Table a10 = {"0001", "A10", 349, 130, "", kManager, {"0202"}};
  EXPECT_EQ(AfterPublication(rig, office, actions[6], day::OpenAndKeyScript({"0001", "A10", 349, 130, "", kManager, {}}),
                             "keys 0202\nwait 500\nshot " + shots + "9-taste-offered.png\nclick 657 485\nwait 300\n" +
                                 kSendView,
                             "foodfeel.KUV published (0202 with 0002)"),
            0)
      << "the station after the taste";
  const bool tasted = HasRecord("Y:\\zovur\\tmp\\feel\\feelA10.KUV", {{"food_no", "0202"}, {"feel_name", "中辣"}}) ||
                      HasRecord("Y:\\zovur\\tmp\\feel\\feelA10.KUV", {{"food_no", "0202"}, {"feel_namc", "中辣"}});
  std::printf("day: foodfeel.KUV: after, A10's 0202 with the new taste: %d\n", tasted);
  EXPECT_TRUE(tasted) << "the new taste offered with 0202";
  // 2: A11 opened on its ordering screen; the new dish 0209 added and published
  // meanwhile; a poll period after, 0209 keyed by its number and sent.
  const Table a11 = {"0001", "A11", 447, 130, "", kManager, {"0209"}};
  EXPECT_EQ(AfterPublication(rig, office, actions[9], day::OpenAndKeyScript({"0001", "A11", 447, 130, "", kManager, {}}),
                             "keys 0209\nwait 500\nshot " + shots + "10-new-dish.png\n" + kSendView,
                             "food.KUV published (0209 added)"),
            0)
      << "the station after the new dish";
  for (const DishField& f : kNewDishFields) {
    EXPECT_EQ(Field(kFood, "food_no", "0209", f.field), f.value) << f.field;
  }
  EXPECT_EQ(day::CountRecords(kFood, {{"food_no", "0209"}}), 1) << "0209 added once";
  EXPECT_EQ(LinePrices("A11", "0209"), (std::vector<int64_t>{3200})) << "0209 ordered by its number";
  own.push_back(a10);
  own.push_back(a11);
  for (const Table& t : {a10, a11}) {
    const day::TableFiles f = day::ReadTable(t);
    if (f.open) {
      EXPECT_EQ(rig.RunStation("0001", day::ResumeScript(t, f, true), "settle-" + t.room), 0) << t.room;
    }
  }

  std::vector<day::Payment> payments;
  for (const day::LoggedBill& b : day::LoggedBills())
    if (b.mode == 0 && b.paid < b.sum) payments.push_back({b.no, day::Method::Cash, b.sum - b.paid});
  // 7: one bill paid in 港币 at 9200; its rate set to 9300 and published while the
  // cashier waits; the next bill paid in 港币 a poll period after.
  ASSERT_GE(payments.size(), 3u);
  const std::string hkdBefore = payments[0].billNo, hkdAfter = payments[1].billNo;
  payments[0].method = payments[1].method = day::Method::Foreign;
  payments[1].shot = shots + "12-hkd-at-9300.png";
  EXPECT_EQ(rig.RunStation("0001", day::PayBillsScript({payments[0]}), "pay-hkd-before"), 0);
  EXPECT_EQ(AfterPublication(rig, office, actions[7], "wait 1000\n", day::PayBillsScript({payments[1]}),
                             "payment.KUV published (1002 at 9300)"),
            0)
      << "the cashier after the rate";
  EXPECT_EQ(Field("Y:\\zovur\\work\\payment.KUV", "pay_no", "1002", "pay_rate"), "9300");
  const std::string rateBefore = day::PayLineRate(hkdBefore, "1002"), rateAfter = day::PayLineRate(hkdAfter, "1002");
  std::printf("day: payment.KUV: 1002 before, bill %s at %s; after, bill %s at %s\n", hkdBefore.c_str(),
              rateBefore.c_str(), hkdAfter.c_str(), rateAfter.c_str());
  EXPECT_EQ(rateBefore, "9200") << "a payment taken before keeps its rate";
  EXPECT_EQ(rateAfter, "9300") << "港币 after the publication";
  payments.erase(payments.begin(), payments.begin() + 2);
  if (!payments.empty()) {
    EXPECT_EQ(rig.RunStation("0001", day::PayBillsScript(payments), "pay"), 0);
  }
  EXPECT_TRUE(rig.PrintFoldersEmpty(90000));
  // 0209's ticket, on its printer.
  // (Each routed line on one order ticket is checked below; the bill goes to 05.)
  {
    std::map<std::string, int> byPrinter;
    for (const auto& [key, bytes] : rig.Jobs())
      if (bytes.find("干煸豆角") != std::string::npos) {
        ++byPrinter[key.substr(0, 2)];
        std::printf("day: food.KUV: 0209 on job %s\n", key.c_str());
      }
    EXPECT_GT(byPrinter["01"], 0) << "0209 on its printer 01 热菜档";
    for (const char* other : {"02", "03", "04"}) EXPECT_EQ(byPrinter[other], 0) << "0209 on printer " << other;
  }

  std::vector<std::string> rooms;
  for (const Table& t : served) rooms.push_back(t.room);
  for (const Table& t : own) rooms.push_back(t.room);
  rooms.push_back(a09.room);
  day::Tally t;
  day::CheckBills(rooms, &t);
  day::CheckTickets(rig.Jobs(), rig.root(), 0, &t);
  day::CheckRooms(rooms, rig.root(), &t);
  day::CheckPayments({"1001"}, &t);
  const day::LogRecords logs = day::DayLogRecords(rig.root() + "/zovur/day");
  EXPECT_EQ(rig.RunStation("0001", day::CloseDayScript(), "close"), 0);
  for (pid_t pid : spoolers) {
    kill(pid, SIGKILL);
    DayRig::Wait(pid, 10000);
  }
  day::CheckHistory(logs, rig.root(), "2024/06/01", &t);
  day::CheckRooms(rooms, rig.root(), &t);

  // The office's reports of the edited tables after the close: PDF pages as pictures and
  // text, the workbooks read back.
  EXPECT_EQ(office.Run("reports", ReportsScript(kOfficeReports)), 0);
  const std::string program = rig.root() + "/program/";
  // Large enough to read the cells.
  for (const Report& r : kOfficeReports)
    EXPECT_GT(reporttest::RenderPages(program + r.stem + ".pdf", std::string("day_") + r.stem, 100), 0) << r.stem;
  // The members report has no column for a lost card: 陈建国's row is there in both.
  const std::string members = reporttest::PdfText(program + "office-members.pdf");
  EXPECT_NE(members.find("8800000001"), std::string::npos) << members;
  EXPECT_NE(members.find(U(u8"陈建国")), std::string::npos) << members;
  EXPECT_EQ(WorkbookRow(program + "office-members.xlsx", "8800000001")[U(u8"会员名称")], U(u8"陈建国"));
  // 赵楼面's withdrawn right (改价钱权 0) in the staff workbook, his row in the PDF.
  EXPECT_NE(reporttest::PdfText(program + "office-staff.pdf").find(U(u8"赵楼面")), std::string::npos);
  std::map<std::string, std::string> zhao = WorkbookRow(program + "office-staff.xlsx", "0000100003");
  std::printf("day: workbook office-staff.xlsx: 0000100003 reprice %s\n", zhao[U(u8"改价钱权")].c_str());
  EXPECT_EQ(zhao[U(u8"改价钱权")], "0") << "赵楼面's right in the workbook";
  EXPECT_EQ(zhao[U(u8"收银权")], "0") << "his other rights kept";
  EXPECT_EQ(zhao[U(u8"改数量权")], "1") << "his other rights kept";
  // The foods report: 0201 at its new price; 0209 with its name, printer and price, under
  // its category. The report has no column for a dish sold out or paused.
  const std::string foods = reporttest::PdfText(program + "office-foods.pdf");
  const Sheet foodSheet = WorkbookRows(program + "office-foods.xlsx");
  std::printf("day: office-foods.pdf:\n%s%s", PdfRows(foods, "0201", "0202").c_str(), PdfRows(foods, "0209").c_str());
  EXPECT_NE(PdfRows(foods, "0201", "0202").find("46.00"), std::string::npos) << foods;
  for (const std::string& value : {U(u8"干煸豆角"), U(u8"热菜档"), std::string("32.00")})
    EXPECT_NE(PdfRows(foods, "0209").find(value), std::string::npos) << value << "\n" << foods;
  EXPECT_NE(PdfRows(foods, U(u8"02热菜"), U(u8"03海鲜")).find("0209"), std::string::npos) << "0209 under 02热菜";
  const size_t gongbao = SheetRow(foodSheet, U(u8"编号"), "0201");
  const size_t beans = SheetRow(foodSheet, U(u8"编号"), "0209");
  ASSERT_NE(gongbao, 0u) << "0201 in the foods workbook";
  ASSERT_NE(beans, 0u) << "0209 in the foods workbook";
  // A category's name stands on its first dish's row only.
  std::string kind;
  for (size_t r = beans; r > 0 && kind.empty(); --r) kind = SheetCell(foodSheet, r, U(u8"大类"));
  std::printf("day: office-foods.xlsx: 0201 %s; 0209 %s %s %s under %s\n",
              SheetCell(foodSheet, gongbao, U(u8"默认价格")).c_str(), SheetCell(foodSheet, beans, U(u8"名称")).c_str(),
              SheetCell(foodSheet, beans, U(u8"印机")).c_str(), SheetCell(foodSheet, beans, U(u8"默认价格")).c_str(),
              kind.c_str());
  EXPECT_EQ(SheetCell(foodSheet, gongbao, U(u8"默认价格")), "46.00");
  EXPECT_EQ(SheetCell(foodSheet, beans, U(u8"名称")), U(u8"干煸豆角"));
  EXPECT_EQ(SheetCell(foodSheet, beans, U(u8"印机")), U(u8"热菜档"));
  EXPECT_EQ(SheetCell(foodSheet, beans, U(u8"默认价格")), "32.00");
  EXPECT_EQ(kind, U(u8"02热菜"));
  // The tastes report: 中辣 among 0202's tastes, whose lines follow its row.
  const std::string tastes = PdfRows(reporttest::PdfText(program + "office-tastes.pdf"), "0202", "0203");
  std::printf("day: office-tastes.pdf:\n%s", tastes.c_str());
  EXPECT_NE(tastes.find(U(u8"06 中辣")), std::string::npos) << tastes;
  const Sheet tasteSheet = WorkbookRows(program + "office-tastes.xlsx");
  std::string linked;
  for (size_t r = SheetRow(tasteSheet, U(u8"食品"), U(u8"0202鱼香肉丝")); r != 0 && r < tasteSheet.size(); ++r) {
    if (!linked.empty() && !SheetCell(tasteSheet, r, U(u8"食品")).empty()) break;
    linked += SheetCell(tasteSheet, r, U(u8"口味内容")) + " ";
  }
  std::printf("day: office-tastes.xlsx: 0202 %s\n", linked.c_str());
  EXPECT_NE(linked.find(U(u8"06 中辣")), std::string::npos) << linked;
  // The payments report: 港币's rate, in ten-thousandths.
  const std::string hkd = PdfRows(reporttest::PdfText(program + "office-payments.pdf"), "1002");
  const std::string hkdRate = WorkbookRow(program + "office-payments.xlsx", "1002")[U(u8"汇率")];
  std::printf("day: office-payments.pdf: %sday: office-payments.xlsx: 1002 %s\n", hkd.c_str(), hkdRate.c_str());
  EXPECT_NE(hkd.find("0.9300"), std::string::npos) << hkd;
  EXPECT_EQ(hkdRate, "0.9300");

  // The master tables the office wrote, whole; each edit once; each publication counted once.
  CheckMasterTable("Y:\\zovur\\work\\leaguer.KUV", "leag_no", &t);
  CheckMasterTable("Y:\\zovur\\work\\worker.KUV", "user_no", &t);
  CheckMasterTable(kFood, "food_no", &t);
  CheckMasterTable("Y:\\zovur\\work\\payment.KUV", "pay_no", &t);
  CheckMasterTable("Y:\\zovur\\work\\agiotype.KUV", "agio_no", &t);
  CheckMasterTable("Y:\\zovur\\run\\renewal.KUV", "filename", &t);
  // food.kuv: the price, the new dish and each round's mark by the office, each round's
  // pause by the station.
  const std::map<std::string, int> end = Counters();
  for (const auto& [table, wanted] : std::map<std::string, int>{{"leaguer.kuv", 1}, {"worker.kuv", 1}, {"food.kuv", 2 + 2 * rounds}, {"payment.kuv", 1}, {"agiotype.kuv", 1}, {"foodfeel.kuv", 1}}) {
    const int moved = end.count(table) ? end.at(table) - (start.count(table) ? start.at(table) : 0) : 0;
    std::printf("day: %s published %d, counter moved %d\n", table.c_str(), wanted, moved);
    if (moved != wanted) t.Fail(table + "'s counter moved " + std::to_string(moved));
  }
  // Each round's sold-out mark and pause once, their last state standing.
  for (const char* dish : {"0104", "0105"}) {
    const int n = day::CountRecords(kFood, {{"food_no", dish}, {"pause", "1"}});
    std::printf("day: food.kuv: %s sold out in %d record(s)\n", dish, n);
    if (n != 1) t.Fail(std::string(dish) + " sold out in " + std::to_string(n) + " records");
  }
  fs::remove_all(sync);
  writes.Save();
  std::printf("day: kills survived %d\nday: edits redone %d (%d half made, finished)\n", office.kills(), office.redone(),
              office.finished());
  std::printf("day: in all, checked %d records, lost %d, doubled %d\n", t.checked, t.lost, t.doubled);
  for (const std::string& f : t.failures) ADD_FAILURE() << f;
  EXPECT_EQ(t.lost, 0);
  EXPECT_EQ(t.doubled, 0);
}

TEST(Day, Office) { OfficeDay(false); }

// The same day with the office's actions killed while they write (seeded).
TEST(Day, OfficeFaulted) { OfficeDay(true); }

// The new dish's run killed before each of its writes in turn, each on a fresh shop: the
// driver reads the files and adds the dish again, finishes a half-made one with the
// editors, or only publishes; the dish then stands once, whole, published once.
TEST(Day, OfficeNewDishKilledAtEachWrite) {
  std::mt19937 random(20261213);
  day::DayWrites writes("");
  const Action dish = NewDish();
  {
    DayRig copy;
    Office counting(copy, false, &random, &writes);
    counting.Count({dish});
  }
  const uint64_t count = writes.Count(dish.name);
  ASSERT_GT(count, 0u);
  int finished = 0;
  for (uint64_t i = 0; i < count; ++i) {
    DayRig rig;
    Office office(rig, true, &random, &writes);
    EXPECT_TRUE(office.Act(dish));
    finished += office.finished();
    EXPECT_EQ(office.Moved("food.kuv"), 1) << "published once";
    for (const DishField& f : kNewDishFields) EXPECT_EQ(Field(kFood, "food_no", "0209", f.field), f.value) << f.field;
    EXPECT_EQ(day::CountRecords(kFood, {{"food_no", "0209"}}), 1) << "0209 once";
    day::Tally t;
    CheckMasterTable(kFood, "food_no", &t);
    for (const std::string& f : t.failures) ADD_FAILURE() << f;
  }
  const std::set<uint64_t>& hit = writes.All().at(dish.name).second;
  std::printf("day: new-dish: %zu of %llu writes killed before, %d half-made dishes finished\n", hit.size(),
              static_cast<unsigned long long>(count), finished);
  EXPECT_EQ(hit.size(), count) << "each write killed before once";
  EXPECT_GT(finished, 0) << "a kill between the add and the last field";
}

}  // namespace

namespace {

// One station on A01's ordering screen keys 0201 and sends it (送单) about every 250 ms while
// bex sets 0201's price and publishes it, ten times. For each: the time from the moment
// renewal.KUV's counter moved to the first line at the new price in the room's food
// file, and bex's run from its start to the publication. Latencies in seconds.
// The station's poll period as it runs: the median time between its watcher's opens of
// renewal.KUV (no other process opens it meanwhile), over seconds of watching; 0 when
// fewer than three opens were seen.
double MeasurePollPeriod(const std::string& renewal, double seconds) {
  const int fd = inotify_init1(IN_CLOEXEC);
  if (fd < 0 || inotify_add_watch(fd, renewal.c_str(), IN_OPEN) < 0) {
    if (fd >= 0) close(fd);
    return 0;
  }
  std::vector<double> opens;
  const double start = day::Seconds();
  while (day::Seconds() - start < seconds) {
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[4096];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0 && (opens.empty() || day::Seconds() - opens.back() > 0.05)) opens.push_back(day::Seconds());
  }
  close(fd);
  std::vector<double> gaps;
  for (size_t i = 1; i < opens.size(); ++i) gaps.push_back(opens[i] - opens[i - 1]);
  if (gaps.size() < 2) return 0;
  std::sort(gaps.begin(), gaps.end());
  return gaps[gaps.size() / 2];
}

void MeasureLatency(int freshtime, std::vector<double>* latencies, std::vector<double>* bexRuns,
                    double* period) {
  DayRig rig;
  {
    CDbf shop;
    ASSERT_EQ(shop.Open("Y:\\zovur\\work\\workshop.KUV"), 0);
    shop.GoTop();
    ASSERT_TRUE(shop.SetInt("freshtime", freshtime));
  }
  const std::string up = rig.root() + "/up.png";
  std::string script = day::OpenAndKeyScript({"0001", "A01", 55, 74, "", kManager, {}}) + "shot " + up + "\n";
  // 送单 sends the keyed line into the room's food file and stays on the ordering screen,
  // whose poll period is measured (the bill view compares only every 300 passes).
  for (int i = 0; i < 3000; ++i) script += "keys 0201\nwait 100\nclick 751 65\nwait 100\nsleep 150\n";
  const pid_t station = rig.StartStation("0001", script, "bench");
  ASSERT_GT(station, 0);
  ASSERT_TRUE(day::WaitForFile(up));
  *period = MeasurePollPeriod(rig.root() + "/zovur/run/renewal.KUV", (freshtime + 1) * 5.5);
  const double begun = day::Seconds();
  for (int i = 1; i <= 10; ++i) {
    const int price = 42 + i;
    const int before = Counters()["food.kuv"];
    const double start = day::Seconds();
    const pid_t bex = rig.StartBackOffice(std::string(kOfficeLogin) + kMenuScreen + FindDish("0201") +
                                              "vk 72\nwait 300\nkeys " + std::to_string(price) +
                                              "\nkey Return\nwait 500\n" + kPublishKey + kLeave,
                                          "bench-" + std::to_string(i));
    double published = 0, seen = 0;
    while (day::Seconds() - start < 120 && published == 0) {
      if (Counters()["food.kuv"] > before) published = day::Seconds();
      usleep(5000);
    }
    // The last line at the old price before it: how long the station's keying paused.
    size_t lines = 0;
    double lastOld = published;
    while (published > 0 && day::Seconds() - published < 120 && seen == 0) {
      const std::vector<int64_t> prices = LinePrices("A01", "0201");
      if (std::find(prices.begin(), prices.end(), price * 100) != prices.end()) seen = day::Seconds();
      else if (prices.size() > lines) lastOld = day::Seconds();
      lines = std::max(lines, prices.size());
      usleep(5000);
    }
    EXPECT_EQ(DayRig::Wait(bex, 60000), 0);
    ASSERT_GT(seen, 0) << "price " << price << " never reached the station";
    std::printf("bench: freshtime %d: edit %d: %.2f s, the last line at the old price %.2f s after the publication\n",
                freshtime, i, seen - published, lastOld - published);
    latencies->push_back(seen - published);
    bexRuns->push_back(published - start);
  }
  const double keyed = static_cast<double>(LinePrices("A01", "0201").size());
  std::printf("bench: freshtime %d: the station keyed and sent 0201 %.0f times, %.2f s apart\n", freshtime, keyed,
              (day::Seconds() - begun) / keyed);
  kill(station, SIGKILL);
  DayRig::Wait(station, 10000);
}

// Not in the gate (bench/office/run runs it): latency over the ordering screen's poll
// period, measured on the running station, at freshtime 2 and 9.
TEST(OfficeBench, Latency) {
  for (int freshtime : {2, 9}) {
    std::vector<double> latencies, bexRuns;
    double period = 0;
    MeasureLatency(freshtime, &latencies, &bexRuns, &period);
    if (latencies.empty()) continue;
    ASSERT_GT(period, 0) << "the station's polls of renewal.KUV were not seen";
    double sum = 0, max = 0, bexSum = 0;
    for (double l : latencies) sum += l, max = std::max(max, l);
    for (double b : bexRuns) bexSum += b;
    std::vector<double> ratios;
    for (double l : latencies) ratios.push_back(l / period);
    std::sort(ratios.begin(), ratios.end());
    const double median = ratios[ratios.size() / 2];
    const double spread = (ratios[ratios.size() * 3 / 4] - ratios[ratios.size() / 4]) / 2 / median;
    std::printf("bench: freshtime %d: poll period measured %.3f s; latency / period median %.2f, spread +-%.1f%%, mean "
                "%.2f, max %.2f (goal max <= 1.1) over %zu edits %s\n",
                freshtime, period, median, spread * 100, sum / latencies.size() / period, max / period,
                latencies.size(), max / period <= 1.1 ? "met" : "NOT met");
    std::printf("bench: freshtime %d: bex from its start to the publication mean %.2f s\n", freshtime,
                bexSum / bexRuns.size());
  }
}

}  // namespace
