// The demo installation built from data/: every file and field the programs use is
// there, every table reads back as its CSV says, and the demo shop hangs together.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tools/demo/DemoInstallation.h"
#include "tools/kuvtab/Csv.h"
#include "tools/kuvtab/KuvTable.h"

namespace fs = std::filesystem;
using kuvtab::Table;

namespace {

std::string U8(const char8_t* s) { return std::string(reinterpret_cast<const char*>(s)); }

// The demo installation is built once for the whole suite into a temporary folder; when that build
// fails, every test stops in SetUp with the builder's error.
class DemoData : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    std::string error;
    // The build's outcome and message are kept in statics so that each test's SetUp can report
    // them.
    built_ = demo::BuildDemoInstallation(SourceDir() + "/data", dir_->path() + "/inst", &error);
    error_ = error;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  // ASSERT in SetUp keeps a test body from running against an installation that was not built.
  void SetUp() override { ASSERT_TRUE(built_) << error_; }

  // rel is relative to the installation root and uses forward slashes, e.g. "zovur/shop/shop.KUV".
  static std::string Inst(const std::string& rel) { return dir_->path() + "/inst/" + rel; }

  // The installed table, decoded once.
  static const Table& Installed(const std::string& rel) {
    // A function-level static keyed by the relative path, so each table is read and decoded at
    // most once in the process. Failures are reported through EXPECT rather than ASSERT so the
    // caller still gets a reference back.
    static std::map<std::string, Table> cache;
    auto it = cache.find(rel);
    if (it != cache.end()) return it->second;
    std::string bytes, error;
    Table t;
    EXPECT_TRUE(kuvtab::ReadFileBytes(Inst(rel), &bytes, &error)) << error;
    EXPECT_TRUE(kuvtab::DecodeKuv(bytes, &t, &error)) << rel << ": " << error;
    // References into a std::map stay valid as entries are added, so a test may hold several
    // installed tables at once.
    return cache.emplace(rel, std::move(t)).first->second;
  }

  static std::string Value(const Table& t, size_t record, const std::string& field) {
    int k = kuvtab::FindField(t, field);
    // A missing field yields a "<no field ...>" marker instead of an index of -1, so comparisons
    // fail with a readable value. The record index is not checked.
    return k < 0 ? "<no field " + field + ">" : t.records[record].values[k];
  }

  // The distinct values of one field over all records; a blank cell shows up as an empty string.
  static std::set<std::string> Values(const std::string& rel, const std::string& field) {
    std::set<std::string> out;
    const Table& t = Installed(rel);
    for (size_t r = 0; r < t.records.size(); ++r) out.insert(Value(t, r, field));
    return out;
  }

  // Shared by every test of the suite and set only in SetUpTestSuite.
  static TempDir* dir_;
  static bool built_;
  static std::string error_;
};
TempDir* DemoData::dir_ = nullptr;
bool DemoData::built_ = false;
std::string DemoData::error_;

// Each row after the header names a file, its folder and a field. An empty field requires only
// that the file exist, and all gaps are collected so that one failure lists every one of them.
TEST_F(DemoData, EveryFileAndFieldTheProgramsUseIsThere) {
  std::vector<kuvtab::CsvRow> rows;
  std::string error;
  ASSERT_TRUE(kuvtab::ParseCsv(ReadTextFile(SourceDir() + "/tests/data/required_fields.csv"), &rows, &error)) << error;
  // More than 100 rows guards against a truncated or empty list passing unnoticed.
  ASSERT_GT(rows.size(), 100u);
  std::string missing;
  for (size_t r = 1; r < rows.size(); ++r) {
    ASSERT_EQ(rows[r].cells.size(), 3u) << "line " << rows[r].line;
    // Folder first, then file: cells "shop.KUV", "zovur/shop" give "zovur/shop/shop.KUV".
    const std::string rel = rows[r].cells[1] + "/" + rows[r].cells[0];
    const std::string& field = rows[r].cells[2];
    if (!fs::is_regular_file(Inst(rel))) {
      missing += rel + " (file)\n";
      continue;
    }
    if (!field.empty() && kuvtab::FindField(Installed(rel), field) < 0) missing += rel + ": " + field + "\n";
  }
  EXPECT_EQ(missing, "");
}

// Every CSV under each mapped data folder, except the demo bookings file, has an installed .KUV of
// the same stem; dumping it must give back the CSV text exactly.
TEST_F(DemoData, EveryTableDumpsBackToItsCsv) {
  int tables = 0;
  for (const demo::FolderMapping& m : demo::DataFolders()) {
    const fs::path from = fs::path(SourceDir()) / "data" / m.dataFolder;
    // A data folder that does not exist is skipped; the count at the end keeps such skips from
    // passing silently.
    if (!fs::is_directory(from)) continue;
    for (const fs::directory_entry& e : fs::directory_iterator(from)) {
      if (e.path().extension() != ".csv" || e.path().filename() == demo::kDemoBookings) continue;
      const std::string kuv = Inst(std::string(m.installFolder) + "/" + e.path().stem().string() + ".KUV");
      std::string dumped, error;
      ASSERT_TRUE(kuvtab::DumpKuvFile(kuv, &dumped, &error)) << error;
      EXPECT_EQ(dumped, ReadTextFile(e.path().string())) << e.path();
      ++tables;
    }
  }
  EXPECT_GE(tables, 70);
}

TEST_F(DemoData, WidthsTheProgramsDependOn) {
  struct Case {
    const char* file;
    const char* field;
    char type;
    int minWidth, maxWidth;
  };
  // Type letter and allowed width range per field; where the two bounds are equal, the width must
  // be exactly that.
  const Case cases[] = {
      {"zovur/food/food.KUV", "food_no", 'C', 4, 4},        {"zovur/food/food.KUV", "print_no", 'C', 2, 2},
      {"zovur/day/food_tmp.KUV", "no", 'C', 8, 8},          {"zovur/day/food_log.KUV", "no", 'C', 8, 8},
      {"zovur/day/food_tmp.KUV", "food_no", 'C', 4, 4},     {"zovur/day/food_tmp.KUV", "print_no", 'C', 2, 2},
      {"zovur/food/need.KUV", "need_no", 'C', 1, 1},        {"zovur/food/needfeel.KUV", "need_no", 'C', 1, 1},
      {"zovur/food/needfeel.KUV", "feel_no", 'C', 2, 2},    {"zovur/food/foodfeel.KUV", "feel_no", 'C', 2, 4},
      {"zovur/day/feel_tmp.KUV", "feel_no", 'C', 3, 4},     {"zovur/day/feel_log.KUV", "feel_no", 'C', 3, 4},
      {"zovur/shop/shop.KUV", "shop_no", 'C', 5, 5},        {"zovur/shop/param.KUV", "shop_no", 'C', 5, 5},
      {"zovur/work/workshop.KUV", "shop_no", 'C', 5, 5},    {"zovur/work/agiotype.KUV", "agio_no", 'C', 2, 2},
      {"zovur/work/worktime.KUV", "period_no", 'C', 2, 2},  {"zovur/day/bill_tmp.KUV", "bill_no", 'C', 5, 5},
      {"zovur/run/readroom.KUV", "bill_no", 'C', 5, 5},     {"zovur/run/accounts.KUV", "bill_no", 'C', 5, 5},
      {"zovur/run/readroom.KUV", "room_no", 'C', 4, 4},     {"zovur/work/room.KUV", "room_no", 'C', 4, 4},
      {"zovur/work/showroom.KUV", "soft_no", 'C', 4, 4},    {"zovur/work/printinf.KUV", "size", 'N', 2, 2},
      {"zovur/work/printinf.KUV", "color", 'N', 2, 2},      {"zovur/work/printinf.KUV", "hzstr", 'C', 50, 254},
      {"zovur/work/workshop.KUV", "food_path", 'C', 80, 254}, {"zovur/shop/shop.KUV", "work_path", 'C', 80, 254},
      {"zovur/run/renewal.KUV", "filename", 'C', 113, 254}, {"zovur/run/Pstatus.KUV", "work_file", 'C', 113, 254},
      {"zovur/food/units.KUV", "units", 'C', 4, 4},         {"program/netcard.KUV", "mac", 'C', 12, 12},
      {"zovur/run/readroom.KUV", "disp_flag", 'L', 1, 1},   {"zovur/run/readroom.KUV", "status", 'N', 1, 1},
      {"zovur/work/worker.KUV", "user_no", 'C', 10, 10},    {"zovur/work/worker.KUV", "work_level", 'C', 1, 1},
      {"zovur/work/worker.KUV", "undo_level", 'C', 1, 1},   {"zovur/work/worker.KUV", "gift_level", 'C', 1, 1},
      {"zovur/work/worker.KUV", "agio_level", 'C', 1, 1},   {"zovur/work/worker.KUV", "book_food", 'N', 1, 1},
  };
  for (const Case& c : cases) {
    const Table& t = Installed(c.file);
    int k = kuvtab::FindField(t, c.field);
    ASSERT_GE(k, 0) << c.file << " " << c.field;
    EXPECT_EQ(t.fields[k].type, c.type) << c.file << " " << c.field;
    EXPECT_GE(t.fields[k].length, c.minWidth) << c.file << " " << c.field;
    EXPECT_LE(t.fields[k].length, c.maxWidth) << c.file << " " << c.field;
  }
}

// Field positions and the total record width that raw-text writes rely on.
TEST_F(DemoData, FieldOrderOfRawRecords) {
  // Records written as raw text depend on where their fields sit.
  EXPECT_EQ(Installed("zovur/run/renewal.KUV").fields[0].name, "FILENAME");
  const Table& inf = Installed("zovur/work/printinf.KUV");
  ASSERT_GE(inf.fields.size(), 3u);
  EXPECT_EQ(inf.fields[0].name, "SIZE");
  EXPECT_EQ(inf.fields[1].name, "COLOR");
  EXPECT_EQ(inf.fields[2].name, "HZSTR");
  for (const char* file : {"zovur/food/needfeel.KUV", "zovur/food/needfeelone.KUV"}) {
    const Table& nf = Installed(file);
    // Starts at 1, so the fields themselves must add up to 53 characters.
    int length = 1;
    for (const kuvtab::Field& f : nf.fields) length += f.length;
    EXPECT_EQ(length, 54) << file;
    EXPECT_EQ(nf.fields[0].name, "NEED_NO");
    EXPECT_EQ(nf.fields[1].name, "FEEL_NO");
    EXPECT_EQ(nf.fields.back().name, "SEAT");
  }
}

// Each day log has exactly the fields, types and widths of its _tmp template, and every template
// is empty.
TEST_F(DemoData, DayLogsShareTheLayoutOfTheirTemplates) {
  for (const char* kind : {"bill", "food", "feel", "pay", "work"}) {
    const Table& tmp = Installed(std::string("zovur/day/") + kind + "_tmp.KUV");
    const Table& log = Installed(std::string("zovur/day/") + kind + "_log.KUV");
    ASSERT_EQ(tmp.fields.size(), log.fields.size()) << kind;
    for (size_t k = 0; k < tmp.fields.size(); ++k) {
      EXPECT_EQ(tmp.fields[k].name, log.fields[k].name) << kind;
      EXPECT_EQ(tmp.fields[k].type, log.fields[k].type) << kind << " " << tmp.fields[k].name;
      EXPECT_EQ(tmp.fields[k].length, log.fields[k].length) << kind << " " << tmp.fields[k].name;
    }
    EXPECT_TRUE(tmp.records.empty()) << kind;
    // The demo day is settled: its logs hold bills, order lines and payments.
    if (std::string(kind) == "work") {
      EXPECT_TRUE(log.records.empty()) << kind;
    }
  }
  // These three tables must also ship without records.
  for (const char* file : {"zovur/day/room_tmp.KUV", "zovur/day/log_tmp.KUV", "zovur/work/printinf.KUV"})
    EXPECT_TRUE(Installed(file).records.empty()) << file;
}

// The settled demo day: each paid bill's live payment lines add up to what it was paid
// less its change, every unpaid ordinary bill keeps its room waiting for payment, and the
// day's bill counter stands at the last bill.
TEST_F(DemoData, DemoDayBillsPaymentsAndRoomsAgree) {
  // Blanks are stripped before parsing, so " 1 250" gives 1250 and an all-blank cell gives 0.
  auto money = [](const std::string& v) {
    std::string t;
    for (char c : v)
      if (c != ' ') t += c;
    return t.empty() ? 0LL : std::stoll(t);
  };
  const Table& bills = Installed("zovur/day/bill_log.KUV");
  const Table& pays = Installed("zovur/day/pay_log.KUV");
  const Table& rooms = Installed("zovur/run/readroom.KUV");
  ASSERT_FALSE(bills.records.empty());
  std::set<std::string> floors, modes;
  // Each bill is checked against the pay_log lines carrying its number; only lines with a nonzero
  // pay_sum count as live. With pay_sum 120 and tips 20, the live pay_money must add up to 100,
  // and for a paid bill bill_sum must also be 100.
  for (size_t b = 0; b < bills.records.size(); ++b) {
    const std::string no = Value(bills, b, "bill_no");
    floors.insert(Value(bills, b, "floor_no"));
    modes.insert(Value(bills, b, "bill_mode"));
    long long live = 0;
    for (size_t p = 0; p < pays.records.size(); ++p)
      if (Value(pays, p, "bill_no") == no && money(Value(pays, p, "pay_sum")) != 0)
        live += money(Value(pays, p, "pay_money"));
    const long long paid = money(Value(bills, b, "pay_sum"));
    EXPECT_EQ(live, paid - money(Value(bills, b, "tips"))) << no;
    if (paid != 0) {
      EXPECT_EQ(paid - money(Value(bills, b, "tips")), money(Value(bills, b, "bill_sum"))) << no;
    }
    // An unpaid bill_mode 0 bill needs its room in readroom with status 5 and this bill_no; if the
    // room appears more than once, the last matching record decides.
    if (paid == 0 && Value(bills, b, "bill_mode") == "0") {
      bool waiting = false;
      for (size_t r = 0; r < rooms.records.size(); ++r)
        if (Value(rooms, r, "room_no") == Value(bills, b, "room_no"))
          waiting = Value(rooms, r, "status") == "5" && Value(rooms, r, "bill_no") == no;
      EXPECT_TRUE(waiting) << no;
    }
  }
  // The demo bills cover all three floors and all three bill modes.
  EXPECT_EQ(floors, (std::set<std::string>{"01", "02", "03"}));
  EXPECT_EQ(modes, (std::set<std::string>{"0", "1", "2"}));
  // The counter in the first accounts record equals the bill_no of the last bill in bill_log.
  EXPECT_EQ(Value(Installed("zovur/run/accounts.KUV"), 0, "bill_no"), Value(bills, bills.records.size() - 1, "bill_no"));
}

TEST_F(DemoData, CodesReferToExistingRecords) {
  struct Ref {
    const char* file;
    const char* field;
    const char* target;
    const char* targetField;
  };
  // Source field, then the table and field it must exist in. room and readroom are listed both
  // ways, so each room has a readroom record and each readroom record has a room.
  const Ref refs[] = {
      {"zovur/food/food.KUV", "kind_no", "zovur/food/foodkind.KUV", "kind_no"},
      {"zovur/food/food.KUV", "units", "zovur/food/units.KUV", "units"},
      {"zovur/food/food.KUV", "print_no", "zovur/work/printgrp.KUV", "print_no"},
      {"zovur/food/foodkind.KUV", "dept_no", "zovur/food/fooddept.KUV", "dept_no"},
      {"zovur/food/foodfeel.KUV", "food_no", "zovur/food/food.KUV", "food_no"},
      {"zovur/food/foodnum.KUV", "food_no", "zovur/food/food.KUV", "food_no"},
      {"zovur/food/fooddisp.KUV", "food_no", "zovur/food/food.KUV", "food_no"},
      {"zovur/food/foodname.KUV", "food_no", "zovur/food/food.KUV", "food_no"},
      {"zovur/food/needfeel.KUV", "need_no", "zovur/food/need.KUV", "need_no"},
      {"zovur/food/foodagio.KUV", "agio_no", "zovur/work/agiotype.KUV", "agio_no"},
      {"zovur/food/foodagio.KUV", "kind_no", "zovur/food/foodkind.KUV", "kind_no"},
      {"zovur/work/room.KUV", "floor_no", "zovur/work/floor.KUV", "floor_no"},
      {"zovur/work/room.KUV", "style_no", "zovur/work/roomstyl.KUV", "style_no"},
      {"zovur/run/readroom.KUV", "room_no", "zovur/work/room.KUV", "room_no"},
      {"zovur/work/room.KUV", "room_no", "zovur/run/readroom.KUV", "room_no"},
      {"zovur/work/roomserv.KUV", "style_no", "zovur/work/roomstyl.KUV", "style_no"},
      {"zovur/work/staff.KUV", "user_no", "zovur/work/worker.KUV", "user_no"},
      {"zovur/work/leaguer.KUV", "leagrp_no", "zovur/work/leagrp.KUV", "leagrp_no"},
      {"zovur/shop/param.KUV", "work_no", "zovur/shop/station.KUV", "work_no"},
      {"zovur/shop/param.KUV", "shop_no", "zovur/shop/shop.KUV", "shop_no"},
      {"zovur/work/workshop.KUV", "shop_no", "zovur/shop/shop.KUV", "shop_no"},
      {"zovur/work/printsvr.KUV", "ps_no", "zovur/shop/station.KUV", "work_no"},
      {"zovur/work/printsvr.KUV", "pr_no", "zovur/work/printer.KUV", "pr_no"},
      {"zovur/run/Pstatus.KUV", "no", "zovur/work/printsvr.KUV", "no"},
      {"zovur/shop/telphone.KUV", "leag_no", "zovur/shop/leaguer.KUV", "lea_no"},
  };
  for (const Ref& r : refs) {
    const std::set<std::string> have = Values(r.target, r.targetField);
    for (const std::string& v : Values(r.file, r.field)) {
      // A blank cell or "****" refers to nothing and is not looked up.
      if (v.empty() || v == "****") continue;
      // "XX" (never printed) and "LL" (the station's bill printer) are no kitchen printers.
      if (std::string(r.field) == "print_no" && (v == "XX" || v == "LL")) continue;
      EXPECT_TRUE(have.count(v)) << r.file << " " << r.field << " \"" << v << "\" is not in " << r.target;
    }
  }
  // Set meals and groups list existing dishes, each at its record number in food.KUV.
  const Table& food = Installed("zovur/food/food.KUV");
  const Table& grp = Installed("zovur/food/foodgrp.KUV");
  // Each foodgrp "no" is a 1-based record number in food.KUV: no 3 must be food.records[2], with
  // the same food_no as the member. The range is checked before indexing.
  for (size_t r = 0; r < grp.records.size(); ++r) {
    const std::string member = Value(grp, r, "food_no");
    if (member == "****") continue;
    int no = std::stoi(Value(grp, r, "no"));
    ASSERT_GE(no, 1);
    ASSERT_LE(no, static_cast<int>(food.records.size()));
    EXPECT_EQ(Value(food, no - 1, "food_no"), member);
  }
}

TEST_F(DemoData, TheDemoShopHasWhatANewcomerNeeds) {
  const Table& food = Installed("zovur/food/food.KUV");
  // Each count grows by one per matching record, since a bool adds 0 or 1.
  int sets = 0, groups = 0, market = 0, quota = 0, paused = 0;
  for (size_t r = 0; r < food.records.size(); ++r) {
    const std::string mode = Value(food, r, "food_mode");
    sets += mode == "2" || mode == "3";
    groups += mode == "1";
    market += Value(food, r, "current") == "1";
    // A dish has a quota when food_max is neither blank nor "0".
    quota += Value(food, r, "food_max") != "0" && !Value(food, r, "food_max").empty();
    paused += Value(food, r, "pause") == "1";
    EXPECT_FALSE(Value(food, r, "food_name").empty()) << "second-language name of " << Value(food, r, "food_no");
  }
  EXPECT_GE(food.records.size(), 24u);
  EXPECT_GE(sets, 2);
  EXPECT_GE(groups, 1);
  EXPECT_GE(market, 1);
  EXPECT_GE(quota, 1);
  EXPECT_GE(paused, 1);
  EXPECT_GE(Values("zovur/work/floor.KUV", "floor_no").size(), 2u);
  EXPECT_GE(Values("zovur/work/roomstyl.KUV", "style_no").size(), 3u);

  // Payment: cash, a card that asks for its number, a foreign currency.
  const Table& pay = Installed("zovur/work/payment.KUV");
  // Cash is pay_no 1001, a card is have_card 1, and a foreign currency is any pay_rate other than
  // 10000; the three may come from different records.
  bool cash = false, card = false, foreign = false;
  for (size_t r = 0; r < pay.records.size(); ++r) {
    cash |= Value(pay, r, "pay_no") == "1001";
    card |= Value(pay, r, "have_card") == "1";
    foreign |= Value(pay, r, "pay_rate") != "10000";
  }
  EXPECT_TRUE(cash && card && foreign);

  // Staff numbers start with the shop group; one worker holds every right.
  const std::string group = Value(Installed("zovur/shop/param.KUV"), 0, "shop_grp");
  // The group is shop_grp of the first parameter record, and each worker's and manager's user_no
  // must begin with those five characters.
  const Table& worker = Installed("zovur/work/worker.KUV");
  bool allRights = false;
  std::set<std::string> levels;
  for (size_t r = 0; r < worker.records.size(); ++r) {
    EXPECT_EQ(Value(worker, r, "user_no").substr(0, 5), group);
    levels.insert(Value(worker, r, "work_level"));
    // A worker holds every right only with systemer "7" and each of the six flags set to "1".
    bool all = Value(worker, r, "systemer") == "7";
    for (const char* right : {"room_open", "cash", "finish", "removebill", "split_bill", "view_bill"})
      all = all && Value(worker, r, right) == "1";
    allRights |= all;
  }
  EXPECT_TRUE(allRights);
  EXPECT_GE(levels.size(), 3u);
  for (const std::string& no : Values("zovur/work/manager.KUV", "user_no")) EXPECT_EQ(no.substr(0, 5), group);

  // The shop points at the default folders; the station is configured.
  EXPECT_EQ(Value(Installed("zovur/shop/shop.KUV"), 0, "work_path"), "Y:\\zovur\\work");
  // The shop and workshop records point at the default Y: folders, which the folder test below
  // maps into the installation.
  EXPECT_EQ(Value(Installed("zovur/work/workshop.KUV"), 0, "food_path"), "Y:\\zovur\\food");
  EXPECT_TRUE(Values("zovur/shop/param.KUV", "work_no").count("0001"));
  EXPECT_TRUE(Values("zovur/shop/source.KUV", "info_name").count("grpstr"));
  EXPECT_TRUE(Values("zovur/food/food.KUV", "food_namc").count(U8(u8"北京烤鸭")));
}

// Each way of discounting (by level alone, on a category range, per category) has a
// type that an operator below the manager may choose, at a rate given as percent off.
TEST_F(DemoData, EachKindOfDiscountTypeCanBeChosen) {
  const Table& worker = Installed("zovur/work/worker.KUV");
  // Blank levels parse as 0 because of the "0" prefix. With levels 1, 2, 3 and 9, top is 9 and
  // chooser is 3.
  int top = 0;      // the manager's discount level
  int chooser = 0;  // the highest level below it
  for (size_t r = 0; r < worker.records.size(); ++r) top = std::max(top, std::stoi("0" + Value(worker, r, "agio_level")));
  for (size_t r = 0; r < worker.records.size(); ++r) {
    const int level = std::stoi("0" + Value(worker, r, "agio_level"));
    if (level < top) chooser = std::max(chooser, level);
  }
  const Table& types = Installed("zovur/work/agiotype.KUV");
  bool byLevel = false, byRange = false, perCategory = false;
  for (size_t r = 0; r < types.records.size(); ++r) {
    const int rate = std::stoi(Value(types, r, "agio_rate"));
    // Percent off, not percent paid: no demo type takes more than half.
    EXPECT_TRUE(rate >= 0 && rate <= 50) << Value(types, r, "agio_no");
    // Types above the chooser's level are skipped, so only types that operator may pick count
    // towards the three kinds.
    if (std::stoi(Value(types, r, "agio_level")) > chooser) continue;
    // No agio_range and extend "0" is a discount by level; a non-blank range is a range discount;
    // any extend other than "0" is per category.
    const bool range = !Value(types, r, "agio_range").empty(), extend = Value(types, r, "extend") != "0";
    byLevel |= !range && !extend;
    byRange |= range;
    perCategory |= extend;
  }
  EXPECT_GT(chooser, 0);
  EXPECT_TRUE(byLevel && byRange && perCategory);
  for (const std::string& rate : Values("zovur/food/foodagio.KUV", "agio_rate")) EXPECT_LE(std::stoi(rate), 50);
}

TEST_F(DemoData, BookingTemplateHoldsTheRoomsAndDemoBookingsBecomeDayFiles) {
  const Table& rooms = Installed("zovur/work/room.KUV");
  const Table& templ = Installed("zovur/book/bookroom.KUV");
  // The template holds one record per room, in the same order as room.KUV, with book_com left
  // blank.
  ASSERT_EQ(templ.records.size(), rooms.records.size());
  for (size_t r = 0; r < rooms.records.size(); ++r) {
    for (const char* f : {"room_no", "room_namc", "room_name"}) EXPECT_EQ(Value(templ, r, f), Value(rooms, r, f)) << f;
    EXPECT_EQ(Value(templ, r, "book_com"), "");
  }

  // Dated from the day the builder runs: across the end of a year here.
  TempDir out;
  std::string error;
  // The date is fixed so the expected folder names hold; some bookings fall on the following day,
  // across the year end.
  ASSERT_TRUE(demo::WriteDemoBookings(SourceDir() + "/data", out.path(), kuvtab::Date{2026, 12, 31}, &error)) << error;
  struct Day {
    const char* folder;
    std::vector<std::string> booked;  // room_no of the booked rooms, in file order
  };
  // Folders are named by date plus a suffix. Each lists its booked rooms in file order, a room
  // counting as booked when its book_com is not blank.
  const Day days[] = {{"20261231.1", {"A05", "201"}}, {"20261231.2", {"A03", "205", "301"}}, {"20270101.2", {"A07", "202"}}};
  std::set<std::string> folders;
  for (const fs::directory_entry& e : fs::directory_iterator(out.path() + "/zovur/book")) folders.insert(e.path().filename());
  EXPECT_EQ(folders, (std::set<std::string>{"20261231.1", "20261231.2", "20270101.2"}));
  for (const Day& d : days) {
    std::string bytes;
    Table t;
    ASSERT_TRUE(kuvtab::ReadFileBytes(out.path() + "/zovur/book/" + d.folder + "/bookroom.KUV", &bytes, &error)) << error;
    ASSERT_TRUE(kuvtab::DecodeKuv(bytes, &t, &error)) << error;
    // Every day file keeps all rooms, booked or not, in the room table's order.
    ASSERT_EQ(t.records.size(), rooms.records.size()) << d.folder;
    std::vector<std::string> booked;
    for (size_t r = 0; r < t.records.size(); ++r) {
      EXPECT_EQ(Value(t, r, "room_namc"), Value(rooms, r, "room_namc"));
      if (!Value(t, r, "book_com").empty()) booked.push_back(Value(t, r, "room_no"));
    }
    EXPECT_EQ(booked, d.booked) << d.folder;
  }
}

TEST_F(DemoData, FoldersOfTheWorkshopRecordExist) {
  const Table& ws = Installed("zovur/work/workshop.KUV");
  // Each path must start with "Y:\"; the remainder, with backslashes turned into slashes, is taken
  // relative to the installation root, so Y:\zovur\food is checked as zovur/food.
  for (const char* key : {"food_path", "run_path", "day_path", "prn_path", "tmp_path", "his_path", "hzk_path", "help_path", "bat_path"}) {
    std::string path = Value(ws, 0, key);
    ASSERT_EQ(path.substr(0, 3), "Y:\\") << key;
    std::string rel = path.substr(3);
    for (char& c : rel)
      if (c == '\\') c = '/';
    EXPECT_TRUE(fs::is_directory(Inst(rel))) << key << " " << path;
  }
  // The lock folder under zovur/tmp must exist too.
  EXPECT_TRUE(fs::is_directory(Inst("zovur/tmp/lock")));
}

}  // namespace
