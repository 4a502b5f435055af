// The demo builder: the installation tree, the station configuration, and failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/core/Globals.h"
#include "common/core/Proc.h"
#include "common/core/TableImage.h"
#include "frontend/core/FeatureFlags.h"
#include "frontend/core/Images.h"
#include "frontend/core/Session.h"
#include "platform/file/FileSystem.h"
#include "platform/system/Program.h"
#include "storage/MemDbf.h"
#include "tests/support/KuvTables.h"
#include "tests/support/TempDir.h"
#include "tools/demo/DemoInstallation.h"
#include "tools/kuvtab/KuvTable.h"

namespace fs = std::filesystem;

namespace {

std::string U8(const char8_t* s) { return std::string(reinterpret_cast<const char*>(s)); }

// A small data folder of the same shape as data/.
void WriteMiniData(const TempDir& d) {
  WriteTextFile(d / "data/shop/param.csv", "work_no:C:3,lang_no:N:1\n001,1\n");
  WriteTextFile(d / "data/food/food.csv", U8(u8"food_no:C:4,food_namc:C:20,print_no:C:2\n0101,鱼,01\n0102,汤,03\n0103,饭,01\n"));
  WriteTextFile(d / "data/day/bill_tmp.csv", "bill_no:C:5\n");
  WriteTextFile(d / "data/flags/flags.txt", "# flags of the demo\nfaster.bat   # keys act on press\n\ncheck.bat\n");
}

TEST(DemoInstallation, BuildsTheTree) {
  TempDir d;
  WriteMiniData(d);
  std::string error;
  ASSERT_TRUE(demo::BuildDemoInstallation(d / "data", d / "inst", &error)) << error;
  for (const char* file : {"zovur/shop/param.KUV", "zovur/food/food.KUV", "zovur/day/bill_tmp.KUV",
                           "zovur/flags/faster.bat", "zovur/flags/check.bat", "program/exit.bat", "station.conf"})
    EXPECT_TRUE(fs::is_regular_file(d / "inst/" + file)) << file;
  for (const std::string& folder : demo::EmptyFolders()) EXPECT_TRUE(fs::is_directory(d / "inst/" + folder)) << folder;
  for (const auto& m : demo::DataFolders()) EXPECT_TRUE(fs::is_directory(d / "inst/" + m.installFolder));
  // Print-job folders for the printer numbers the menu uses.
  EXPECT_TRUE(fs::is_directory(d / "inst/zovur/print/01"));
  EXPECT_TRUE(fs::is_directory(d / "inst/zovur/print/03"));
  EXPECT_FALSE(fs::exists(d / "inst/zovur/print/02"));
  EXPECT_EQ(fs::file_size(d / "inst/zovur/flags/faster.bat"), 0u);
  EXPECT_FALSE(fs::exists(d / "inst/zovur/flags/flags.txt"));

  std::string csv;
  ASSERT_TRUE(kuvtab::DumpKuvFile(d / "inst/zovur/food/food.KUV", &csv, &error)) << error;
  EXPECT_EQ(csv, ReadTextFile(d / "data/food/food.csv"));
}

// Every folder the installation's tables name is there: the folders of the `*_path`
// fields on drive Y:, the print-job folder of each printer number the menu, the printer
// groups, the categories' summaries and the spoolers route to, and the working folders
// of tmp (the split journals' among them).
TEST(DemoInstallation, MakesEveryFolderItsTablesName) {
  TempDir d;
  WriteMiniData(d);
  WriteTextFile(d / "data/work/workshop.csv",
                "shop_no:C:5,tmp_path:C:100,his_path:C:100,help_path:C:100,bat_path:C:100\n"
                "00001,Y:\\zovur\\tmp,Y:\\zovur\\archive\\days,C:\\elsewhere,Y:\\..\\escape\n");
  WriteTextFile(d / "data/shop/shop.csv", "shop_no:C:5,work_path:C:100,sys_path:C:100\n00001,Y:\\zovur\\work,y:\\sys\n");
  WriteTextFile(d / "data/work/printsvr.csv", "no:C:2,ps_prt_no:C:20,ps_prt_bk:C:20\n01,05PT,04\n02,A1T1,\n");
  WriteTextFile(d / "data/work/printgrp.csv", "print_no:C:2\n06\n");
  WriteTextFile(d / "data/food/foodkind.csv", "kind_no:C:2,prt_sum:C:4\n01,0708\n");
  std::string error;
  ASSERT_TRUE(demo::BuildDemoInstallation(d / "data", d / "inst", &error)) << error;
  for (const char* folder : {"zovur/tmp", "zovur/tmp/split", "zovur/tmp/lock", "zovur/archive/days", "zovur/work", "sys",
                             "zovur/print/01", "zovur/print/03", "zovur/print/04", "zovur/print/05", "zovur/print/PT",
                             "zovur/print/A1", "zovur/print/T1", "zovur/print/06", "zovur/print/07",
                             "zovur/print/08"})
    EXPECT_TRUE(fs::is_directory(d / "inst/" + folder)) << folder;
  EXPECT_FALSE(fs::exists(d / "inst/elsewhere"));
  EXPECT_FALSE(fs::exists(d / "escape"));
  EXPECT_FALSE(fs::exists(d / "inst/zovur/print/02"));
}

TEST(DemoInstallation, StationConfigurationMapsDriveY) {
  TempDir d;
  WriteMiniData(d);
  std::string error;
  ASSERT_TRUE(demo::BuildDemoInstallation(d / "data", d / "inst", &error)) << error;
  const std::string conf = ReadTextFile(d / "inst/station.conf");
  const std::string root = fs::path(d / "inst").lexically_normal().string();
  EXPECT_NE(conf.find("drive.Y = " + root + "\n"), std::string::npos) << conf;
  EXPECT_NE(conf.find("station = 1\n"), std::string::npos) << conf;
  EXPECT_NE(conf.find("resources = " + root + "/res\n"), std::string::npos) << conf;
  EXPECT_NE(conf.find("port.LPT1 = " + root + "/lpt1.txt\n"), std::string::npos);
  EXPECT_NE(conf.find("cardreader = simulated\ncardreader.file = " + root + "/cardreader.txt\n"), std::string::npos)
      << conf;
}

// A room the demo leaves in use or settled has the working set its station would have
// left; a free or booked room has none.
TEST(DemoInstallation, OccupiedRoomsHaveTheirWorkingFiles) {
  TempDir d;
  WriteMiniData(d);
  WriteTextFile(d / "data/run/readroom.csv",
                "room_no:C:4,status:N:1\nA01,1\nA02,2\nA03,3\n204,5\n205,6\n*,301,5\n../x,5\n");
  for (const char* kind : {"room", "bill", "food", "feel", "pay", "work"})
    WriteTextFile(d / "data/day/" + kind + "_tmp.csv", std::string(kind) + "_no:C:5\n");
  std::string error;
  ASSERT_TRUE(demo::BuildDemoInstallation(d / "data", d / "inst", &error)) << error;
  const struct {
    const char* room;
    bool files;
  } cases[] = {{"A01", false}, {"A02", false}, {"A03", true}, {"204", true}, {"205", true}, {"301", false}};
  for (const auto& c : cases) {
    for (const std::string kind : {"room", "bill", "food", "feel", "pay", "work"}) {
      const std::string file = d / "inst/zovur/tmp/" + kind + "/" + kind + c.room + ".KUV";
      EXPECT_EQ(fs::is_regular_file(file), c.files) << file;
      if (c.files) {
        EXPECT_EQ(ReadTextFile(file), ReadTextFile(d / "inst/zovur/day/" + kind + "_tmp.KUV")) << file;
      }
    }
  }
  EXPECT_FALSE(fs::exists(d / "inst/zovur/tmp/x.KUV"));
  EXPECT_FALSE(fs::exists(d / "inst/zovur/tmp/room/room../x.KUV"));
}

TEST(DemoInstallation, RebuildReplacesTables) {
  TempDir d;
  WriteMiniData(d);
  std::string error, csv;
  ASSERT_TRUE(demo::BuildDemoInstallation(d / "data", d / "inst", &error)) << error;
  WriteTextFile(d / "data/shop/param.csv", "work_no:C:3,lang_no:N:1\n002,2\n");
  ASSERT_TRUE(demo::BuildDemoInstallation(d / "data", d / "inst", &error)) << error;
  ASSERT_TRUE(kuvtab::DumpKuvFile(d / "inst/zovur/shop/param.KUV", &csv, &error)) << error;
  EXPECT_EQ(csv, "work_no:C:3,lang_no:N:1\n002,2\n");
}

TEST(DemoInstallation, FailuresAreReported) {
  TempDir d;
  std::string error;
  EXPECT_FALSE(demo::BuildDemoInstallation(d / "nothing", d / "inst", &error));
  EXPECT_NE(error.find("nothing"), std::string::npos) << error;

  WriteMiniData(d);
  WriteTextFile(d / "data/work/floor.csv", U8(u8"floor_namc:C:2\n一楼\n"));
  EXPECT_FALSE(demo::BuildDemoInstallation(d / "data", d / "inst2", &error));
  EXPECT_NE(error.find("floor.csv"), std::string::npos) << error;
  EXPECT_NE(error.find("FLOOR_NAMC"), std::string::npos) << error;

  fs::remove(d / "data/work/floor.csv");
  WriteTextFile(d / "data/flags/flags.txt", "../escape.bat\n");
  EXPECT_FALSE(demo::BuildDemoInstallation(d / "data", d / "inst3", &error));
  EXPECT_FALSE(fs::exists(d / "inst3/zovur/escape.bat"));
}

TEST(DemoProgram, MakesTheInstallation) {
  TempDir d;
  WriteMiniData(d);
  const std::string tool = BinaryDir() + "/tools/demo/kuvdemo";
  ASSERT_EQ(std::system((tool + " " + d / "inst" + " " + d / "data").c_str()), 0);
  EXPECT_TRUE(fs::is_regular_file(d / "inst/zovur/food/food.KUV"));
  EXPECT_NE(std::system((tool + " 2>/dev/null").c_str()), 0);
}

// The live records of a table file, each as field -> value (blanks trimmed).
std::vector<std::map<std::string, std::string>> Rows(const std::string& path) {
  std::string bytes, error;
  kuvtab::Table t;
  EXPECT_TRUE(kuvtab::ReadFileBytes(path, &bytes, &error) && kuvtab::DecodeKuv(bytes, &t, &error)) << error;
  std::vector<std::map<std::string, std::string>> rows;
  for (const kuvtab::Record& r : t.records) {
    if (r.deleted) continue;
    std::map<std::string, std::string> row;
    for (size_t i = 0; i < t.fields.size() && i < r.values.size(); ++i) {
      const std::string& v = r.values[i];
      const size_t b = v.find_first_not_of(' '), e = v.find_last_not_of(' ');
      std::string name = t.fields[i].name;
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      row[name] = b == std::string::npos ? "" : v.substr(b, e - b + 1);
    }
    rows.push_back(row);
  }
  return rows;
}

int Pictures(const std::string& folder, const std::string& port) {
  int n = 0;
  while (fs::is_regular_file(folder + "/" + port + "-" + std::to_string(n + 1) + ".png")) ++n;
  return n;
}

// Each printer port of the demo's stations has its spooler's status row: a spooler
// without one never prints, it only logs that it found none.
TEST(DemoData, EverySpoolerHasItsStatusRow) {
  auto table = [](const std::string& csv) {
    kuvtab::Table t;
    std::string error;
    EXPECT_TRUE(kuvtab::TableFromCsv(ReadTextFile(SourceDir() + "/data/" + csv), &t, &error)) << error;
    return t;
  };
  const kuvtab::Table spoolers = table("work/printsvr.csv"), status = table("run/Pstatus.csv");
  const int no = kuvtab::FindField(spoolers, "no"), printers = kuvtab::FindField(spoolers, "ps_prt_no");
  const int statusNo = kuvtab::FindField(status, "no"), statusPrinters = kuvtab::FindField(status, "ps_prt_no");
  ASSERT_TRUE(no >= 0 && printers >= 0 && statusNo >= 0 && statusPrinters >= 0);
  ASSERT_FALSE(spoolers.records.empty());
  for (const kuvtab::Record& s : spoolers.records) {
    int rows = 0;
    for (const kuvtab::Record& r : status.records)
      if (r.values[statusNo] == s.values[no] && r.values[statusPrinters] == s.values[printers]) ++rows;
    EXPECT_EQ(rows, 1) << "spooler " << s.values[no];
  }
}

// The demo's day is what the stations would have written: each taste row carries its
// name in the first language (the station's), each bill every total field with the
// food, service and discount adding up to its sum and a settled bill its payments, and
// each payment line credits what its tender is worth at its rate.
TEST(DemoData, DayRecordsAreWhatTheStationsWrite) {
  auto rows = [](const std::string& csv) {
    kuvtab::Table t;
    std::string error;
    EXPECT_TRUE(kuvtab::TableFromCsv(ReadTextFile(SourceDir() + "/data/" + csv), &t, &error)) << error;
    std::vector<std::map<std::string, std::string>> out;
    for (const kuvtab::Record& r : t.records) {
      std::map<std::string, std::string> row;
      for (size_t i = 0; i < t.fields.size() && i < r.values.size(); ++i) {
        std::string name = t.fields[i].name;
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        row[name] = r.values[i];
      }
      if (!r.deleted) out.push_back(row);
    }
    return out;
  };
  auto number = [](const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); };
  for (const auto& taste : rows("day/feel_log.csv")) {
    const std::string& first = taste.at("feel_namc");
    EXPECT_TRUE(std::any_of(first.begin(), first.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        << "taste of line " << taste.at("no") << ": " << first;
    EXPECT_EQ(taste.at("feel_name"), first) << "the station's language is the first";
  }
  std::map<std::string, long long> credited;
  for (const auto& pay : rows("day/pay_log.csv")) {
    const long long worth = number(pay.at("pay_sum")) * number(pay.at("pay_rate"));
    EXPECT_EQ(worth % 10000, 0) << pay.at("bill_no") << " " << pay.at("pay_namc");
    EXPECT_EQ(number(pay.at("pay_money")), worth / 10000) << pay.at("bill_no") << " " << pay.at("pay_namc");
    credited[pay.at("bill_no")] += number(pay.at("pay_money"));
  }
  for (const auto& bill : rows("day/bill_log.csv")) {
    SCOPED_TRACE(bill.at("bill_no"));
    for (const char* field : {"agio_rate", "agio_bamt", "book_amt", "chargebook", "agio_book", "charge_amt", "agio_ramt",
                              "agio_amt", "bill_sum", "tail", "tips", "pay_sum", "invoice"})
      EXPECT_FALSE(bill.at(field).empty()) << field;
    EXPECT_EQ(number(bill.at("agio_amt")), number(bill.at("agio_ramt")) + number(bill.at("agio_bamt")));
    EXPECT_EQ(number(bill.at("bill_sum")),
              number(bill.at("book_amt")) + number(bill.at("charge_amt")) - number(bill.at("agio_amt")));
    EXPECT_EQ(number(bill.at("pay_sum")), credited[bill.at("bill_no")]);
  }

  // Each order line carries what the ordering screen takes from its dish, in the fields
  // the bill computation reads.
  std::map<std::string, std::map<std::string, std::string>> dishes;
  for (const auto& dish : rows("food/food.csv")) dishes[dish.at("food_no")] = dish;
  for (const auto& line : rows("day/food_log.csv")) {
    SCOPED_TRACE("line " + line.at("no") + " of bill " + line.at("bill_no"));
    const auto dish = dishes.find(line.at("food_no"));
    ASSERT_NE(dish, dishes.end());
    EXPECT_EQ(line.at("kind_no"), dish->second.at("kind_no"));
    for (auto [lineField, dishField] : {std::pair{"food_mode", "food_mode"}, {"charge", "charge"}, {"agio_no", "discount"}})
      EXPECT_EQ(number(line.at(lineField)), number(dish->second.at(dishField))) << lineField;
  }

  // Every bill holds what the bill computation makes of its lines, with the shop's
  // rounding and discount types; the demo's flags switch no single-item discounts on.
  // A reversing bill is no computation: it holds the voided bill's amounts negated.
  const auto shop = rows("shop/shop.csv").at(0);
  round_amt = static_cast<int>(number(shop.at("round_amt")));
  round_add = static_cast<int>(number(shop.at("round_add")));
  EXPECT_EQ(ReadTextFile(SourceDir() + "/data/flags/flags.txt").find("single.bat"), std::string::npos);
  feature.single = 0;
  images.agiotype.Replace(DemoTableBytes("work/agiotype.csv"));
  images.foodagio.Replace(DemoTableBytes("food/foodagio.csv"));
  TableImage billLog, voidedLog, foodLog;
  billLog.Replace(DemoTableBytes("day/bill_log.csv"));
  voidedLog.Replace(billLog.Bytes());
  foodLog.Replace(DemoTableBytes("day/food_log.csv"));
  CMemDbf logged, voided, lines;
  logged.Attach(&billLog);
  voided.Attach(&voidedLog);
  lines.Attach(&foodLog);
  for (logged.GoTop(); !logged.IsEof(); logged.Skip(1)) {
    const std::string no = logged.GetString("bill_no");
    if (logged.GetInt("bill_mode") == 2) {
      SCOPED_TRACE("reversing bill " + no);
      ASSERT_EQ(voided.LocateFirst("bill_no", '=', logged.GetString("void_bill")), 0);
      for (const char* field : {"book_amt", "chargebook", "agio_book", "charge_amt", "agio_ramt", "agio_amt", "bill_sum",
                                "tail"})
        EXPECT_EQ(logged.GetMoney(field), -voided.GetMoney(field)) << field;
      continue;
    }
    SCOPED_TRACE("bill " + no + " computed again");
    images.cur_bill.Replace(billLog.Bytes());
    images.cur_food.Replace(foodLog.Bytes());
    CMemDbf bill, food;
    bill.Attach(&images.cur_bill);
    bill.Zap();
    bill.AppendRecords(logged.ReadRecords(1), 1);
    food.Attach(&images.cur_food);
    food.Zap();
    for (lines.GoTop(); !lines.IsEof(); lines.Skip(1))
      if (lines.GetString("bill_no") == no) food.AppendRecords(lines.ReadRecords(1), 1);
    CProc proc;
    proc.ComputeBill(false);
    bill.GoTop();
    for (const char* field : {"book_amt", "chargebook", "agio_book", "charge_amt", "agio_ramt", "agio_bamt", "agio_amt",
                              "chargerate", "bill_sum", "tail", "tips"})
      EXPECT_EQ(logged.GetMoney(field), bill.GetMoney(field)) << field;
  }
  round_amt = 100;
  round_add = 50;
}

// Plays a sample script of the back office through scripts/demo --bex on a fresh demo
// shop and checks the pictures it saves.
// What a shell command line writes on its standard output.
std::string Output(const std::string& command) { return RunProgramOutput("sh", {"-c", command}).out; }

// check, when given, looks at the program folder before it goes.
void PlayBackOfficeSample(const std::string& script, const std::vector<std::string>& screens,
                          const std::function<void(const std::string& program)>& check = nullptr) {
  TempDir d;
  fs::create_directories(d / "build");
  for (const char* part : {"programs", "tools"}) fs::create_directory_symlink(BinaryDir() + "/" + part, d / "build/" + part);
  const std::string command = SourceDir() + "/scripts/demo --bex --no-build --build " + d / "build" + " --script " +
                              SourceDir() + "/scripts/samples/" + script + " >" + d / "demo.log" + " 2>&1 </dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadTextFile(d / "demo.log");
  for (const std::string& screen : screens)
    EXPECT_TRUE(fs::is_regular_file(d / "build/demo/program/" + screen)) << screen;
  if (check) check(d / "build/demo/program");
}

// scripts/demo --bex plays the back office's sample: a card logs in, the members area
// opens and closes, and Esc ends bex.
TEST(DemoProgram, BackOfficeSampleLogsInAndOpensAnArea) {
  PlayBackOfficeSample("bex-login.txt", {"bex-1-login.png", "bex-2-menu.png", "bex-3-members.png", "bex-4-menu.png"});
}

// The reports sample: a card logs in, 报表 opens the report page, 食品 runs the food
// report into its list, and the menu comes back.
TEST(DemoProgram, BackOfficeReportsSampleRunsTheFoodReport) {
  PlayBackOfficeSample("bex-reports.txt",
                       {"bex-reports-1-page.png", "bex-reports-2-foods.png", "bex-reports-3-menu.png"});
}

// The menu screen's sample: the menu clerk searches, finds a dish, and shows its tastes
// and the taste catalogue.
TEST(DemoProgram, BackOfficeMenuSampleWalksTheMenuScreen) {
  PlayBackOfficeSample("bex-menu.txt", {"bex-menu-1-search.png", "bex-menu-2-detail.png", "bex-menu-3-tastes.png",
                                        "bex-menu-4-catalogue.png"});
}

// The walk through the back office for the README: a price set and published, a card
// reported lost, a right withdrawn, the members report printed and exported; played to
// its end, every picture saved and both files made.
TEST(DemoProgram, BackOfficeWalkSamplePlaysToItsEnd) {
  PlayBackOfficeSample("backoffice.txt",
                       {"backoffice-1-login.png", "backoffice-2-menu.png", "backoffice-3-menu-screen.png",
                        "backoffice-4-price.png", "backoffice-5-published.png", "backoffice-6-lost.png",
                        "backoffice-7-members.png", "backoffice-8-right.png", "backoffice-9-staff.png",
                        "backoffice-10-report.png", "backoffice-11-exported.png"},
                       [](const std::string& program) {
                         EXPECT_TRUE(fs::is_regular_file(program + "/members.pdf"));
                         EXPECT_TRUE(fs::is_regular_file(program + "/members.xlsx"));
                       });
}

// The printing sample: the staff and food reports printed to PDF files through 打印,
// the staff report and the food groups exported from page 92 through 导出.
TEST(DemoProgram, BackOfficePrintSamplePrintsAndExportsReports) {
  PlayBackOfficeSample(
      "bex-print.txt", {"bex-print-1-dialog.png", "bex-print-2-chooser.png", "bex-print-3-exported.png"},
      [](const std::string& program) {
        const struct {
          const char* file;
          const char* title;
        } pdfs[] = {{"staff-report.pdf", "员工资料报表"}, {"food-report.pdf", "食品资料报表"}};
        for (const auto& p : pdfs) {
          const std::string path = program + "/" + p.file;
          ASSERT_TRUE(fs::is_regular_file(path)) << p.file;
          const std::string pages = Output("pdfinfo " + path + " | grep '^Pages:'");
          EXPECT_NE(pages, "") << p.file;
          const std::string text = Output("pdftotext -layout " + path + " -");
          for (const std::string& want : {std::string(p.title), std::string("操作员工:"), std::string("第1页")})
            EXPECT_NE(text.find(GbkToUtf8(want)), std::string::npos) << p.file << ": " << GbkToUtf8(want);
        }
        for (const char* book : {"staff-report.xlsx", "food-groups.xlsx"}) {
          const std::string path = program + "/" + book;
          ASSERT_TRUE(fs::is_regular_file(path)) << book;
          const std::string check = Output(
              "/usr/bin/python3 -c \"import openpyxl,sys; b=openpyxl.load_workbook(sys.argv[1]); s=b.worksheets[0]; "
              "print(b.sheetnames, s.max_row > 1, all(c.data_type == 's' for r in s.iter_rows() for c in r if c.value is not None))\" " +
              path);
          EXPECT_EQ(check, "['Exceldemo'] True True\n") << book;
        }
      });
}

// scripts/demo plays the sample day on a fresh demo shop with its printers standing in:
// every ticket of the day comes out once as a picture on its port, and the closed
// day's logs in the history folder hold the table's bill, its dishes, taste and payment.
TEST(DemoProgram, ScriptedDayPrintsItsTicketsAndClosesTheDay) {
  TempDir d;
  // The demo runs on a build folder; this one borrows the programs already built.
  fs::create_directories(d / "build");
  for (const char* part : {"programs", "tools"}) fs::create_directory_symlink(BinaryDir() + "/" + part, d / "build/" + part);
  const std::string command = SourceDir() + "/scripts/demo --no-build --build " + d / "build" + " --script " +
                              SourceDir() + "/scripts/samples/day.txt >" + d / "demo.log" + " 2>&1 </dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadTextFile(d / "demo.log");
  const std::string shop = d / "build/demo";

  const std::string tickets = shop + "/tickets";
  const struct {
    const char* port;
    int pictures;
    const char* what;
  } printed[] = {
      {"COM1", 6, "the bill, three payment receipts, the close report and the close food list"},
      {"COM2", 2, "hot kitchen: the chicken's order ticket and summary"},
      {"COM3", 2, "cold kitchen: the cucumber's order ticket and summary"},
      {"COM4", 1, "the cashier's summary of the whole order"},
      {"COM5", 0, "transfer tickets: none today"},
  };
  for (const auto& p : printed) {
    EXPECT_EQ(Pictures(tickets, p.port), p.pictures) << p.port << ": " << p.what;
    if (p.pictures > 0) {
      EXPECT_GT(fs::file_size(tickets + "/" + p.port + "-1.png"), 1000u) << p.port;
    }
  }
  for (const char* screen : {"day-1-ordering.png", "day-5-cashier.png", "day-9-closed.png"})
    EXPECT_TRUE(fs::is_regular_file(shop + "/program/" + screen)) << screen;

  // The day was closed: its logs went to the history folder of the business date.
  const std::string history = shop + "/zovur/history/2024/06/01/";
  std::map<std::string, std::string> bill;
  for (const auto& r : Rows(history + "bill_log.KUV"))
    if (r.at("room_no") == "A03" && r.at("bill_no") == "00010") bill = r;
  ASSERT_FALSE(bill.empty()) << "table A03's bill 00010 is not in the closed day";
  EXPECT_EQ(bill["bill_sum"], "6000");
  EXPECT_EQ(bill["pay_sum"], "6000");
  EXPECT_EQ(bill["poll"], "4");
  std::vector<std::string> dishes;
  for (const auto& r : Rows(history + "food_log.KUV"))
    if (r.at("bill_no") == "00010") dishes.push_back(r.at("food_no") + " " + r.at("money"));
  EXPECT_EQ(dishes, (std::vector<std::string>{"0101 1800", "0201 4200"}));
  std::vector<std::string> tastes;
  for (const auto& r : Rows(history + "feel_log.KUV"))
    if (r.at("bill_no") == "00010") tastes.push_back(r.at("feel_name"));  // in the station's language
  EXPECT_EQ(tastes, std::vector<std::string>{U8(u8"少辣")});
  std::vector<std::string> payments;
  for (const auto& r : Rows(history + "pay_log.KUV"))
    if (r.at("bill_no") == "00010") payments.push_back(r.at("pay_no") + " " + r.at("pay_sum") + " " + r.at("pay_money"));
  EXPECT_EQ(payments, std::vector<std::string>{"1001 10000 6000"});
  for (const char* no : {"00006", "00007"}) {
    bool paid = false;
    for (const auto& r : Rows(history + "bill_log.KUV"))
      if (r.at("bill_no") == no) paid = r.at("pay_sum") == r.at("bill_sum");
    EXPECT_TRUE(paid) << no;
  }
  EXPECT_TRUE(Rows(shop + "/zovur/day/bill_log.KUV").empty());
  EXPECT_EQ(Rows(shop + "/zovur/run/accounts.KUV").at(0).at("today"), "2024.06.02");
}

}  // namespace
