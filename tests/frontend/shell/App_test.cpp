// Start-up on copies of the demo installation: tables, station configuration, texts,
// the single instance and the end of the program.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "frontend/app/App.h"
#include "platform/system/StationConfig.h"
#include "tests/frontend/shell/AppStartup.h"
#include "tests/support/Process.h"

namespace fs = std::filesystem;

namespace {

std::string Outcome(CKUVApp::Outcome o) { return std::to_string(o); }

TEST(AppStartup, FullStartOnTheDemoShop) {
  DemoCopy demo;
  // The shutdown command only touches a marker, so whether it ran can be checked without stopping
  // the machine.
  demo.Configure("shutdown = touch " + demo.scratch("shutdown-ran") + "\n");
  StartupReport r = RunStartup(demo);
  EXPECT_EQ(r["outcome"], Outcome(CKUVApp::finished));
  EXPECT_EQ(r["last_error"], "0");
  EXPECT_EQ(r["station_no"], "0001");
  EXPECT_EQ(r["shop_grp"], "00001");
  EXPECT_EQ(r["shop_no"], "00001");
  EXPECT_EQ(r["shop_jc"], "福满楼    ");  // untrimmed
  // These paths come from the shop record in upper case; where no shop record is found, the other
  // tests expect a lower-case default.
  EXPECT_EQ(r["work_path"], "Y:\\zovur\\work");
  EXPECT_EQ(r["sys_path"], "Y:\\zovur\\shop");
  EXPECT_EQ(r["food_path"], "Y:\\zovur\\food");
  EXPECT_EQ(r["book_dir"], "Y:\\zovur\\book");
  EXPECT_EQ(r["program_dir"], demo.Local("program/"));
  EXPECT_EQ(r["billport"], "COM1");
  EXPECT_EQ(r["baudrate"], "19200");
  EXPECT_EQ(r["lang_flag"], "0");
  EXPECT_EQ(r["round"], "10,5");
  EXPECT_EQ(r["grpstr"], "福满楼餐饮管理系统");
  EXPECT_EQ(r["title_order"], "   出品单");
  EXPECT_EQ(r["codes"], "XX,LL");
  EXPECT_EQ(r["handover"], "0,");
  EXPECT_FALSE(r["date_text"].empty());
  // The demo's exit.bat keeps the machine running.
  EXPECT_FALSE(fs::exists(demo.scratch("shutdown-ran")));
}

TEST(AppStartup, AMissingSettingsOrWorkshopTableEndsTheStart) {
  struct Case {
    const char* table;
    bool configRead;  // the station's configuration was read before the end
  } cases[] = {
      {"zovur/shop/source.KUV", false},
      {"zovur/work/workshop.KUV", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    DemoCopy demo;
    fs::remove(demo.Local(c.table));
    // A main-window hook that does nothing: "main_window" would read "1" had start-up reached it.
    StartupReport r = RunStartup(demo, {nullptr, [](StartupReport&) {}});
    EXPECT_EQ(r["outcome"], Outcome(CKUVApp::tablesFailed));
    EXPECT_NE(r["last_error"], "0");
    EXPECT_EQ(r["main_window"], "0");
    // Without source.KUV the start ends before the station's configuration is read, so the bill
    // port and shop group stay empty; without workshop.KUV they are already set.
    EXPECT_EQ(r["billport"], c.configRead ? "COM1" : "");
    EXPECT_EQ(r["shop_grp"], c.configRead ? "00001" : "");
    // Neither got as far as the folders.
    EXPECT_EQ(r["food_path"], "");
    // Nine slots, none of them opened.
    EXPECT_EQ(r["ports"], "000000000");
  }
}

// Columns of param.KUV: station, shop group and number, start command (sys_func, sys_proc),
// language, bill port, rate and floor list.
const char* const kParamHeader =
    "work_no:C:4,shop_grp:C:5,shop_no:C:5,sys_func:N:2,sys_proc:N:2,lang_no:N:1,billport:C:4,baudrate:N:6,"
    "disp_floor:C:40\n";

TEST(AppStartup, AStationWithoutParamRecordGetsTheDefaultRecord) {
  struct Case {
    int lastLang;         // lang_no of the table's last record
    const char* langNo;   // what the default record gets
    const char* langFlag;
  } cases[] = {{1, "1", "1"}, {2, "0", "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lastLang);
    DemoCopy demo;
    // Station 9 has no record; both rows written below belong to other stations.
    demo.Configure("station = 9\n");
    demo.WriteTable("zovur/shop/param.KUV", std::string(kParamHeader) + "0001,00001,00001,3,4,0,COM1,9600,01\n" +
                                                "0002,00007,00001,0,0," + std::to_string(c.lastLang) + ",COM2,9600,02\n");
    std::string before = ReadTextFile(demo.Local("zovur/shop/param.KUV"));
    // Two starts in a row show that the default record is rebuilt each time and never saved.
    for (int start = 0; start < 2; ++start) {
      StartupReport r = RunStartup(demo);
      EXPECT_EQ(r["outcome"], Outcome(CKUVApp::finished));
      EXPECT_EQ(r["station_no"], "0009");
      // Two records from the file plus the default one appended in memory.
      EXPECT_EQ(r["param_count"], "3");
      EXPECT_EQ(r["param_last.work_no"], "0009");
      // The group is copied from the last record, 00007, while the shop number stays blank.
      EXPECT_EQ(r["param_last.shop_grp"], "00007");
      EXPECT_EQ(r["param_last.shop_no"], "     ");
      EXPECT_EQ(r["param_last.billport"], "COM3");
      EXPECT_EQ(std::stoi(r["param_last.baudrate"]), 19200);
      // A last language of 1 carries over; 2 becomes 0, so lang_flag2 stays 0 in both cases.
      EXPECT_EQ(r["param_last.lang_no"], c.langNo);
      EXPECT_EQ(r["lang_flag"], c.langFlag);
      EXPECT_EQ(r["lang_flag2"], "0");
      EXPECT_EQ(r["menu"], "0,0");
      EXPECT_EQ(r["billport"], "COM3");
      EXPECT_EQ(r["baudrate"], "19200");
      // The empty disp_floor is padded to its 40 columns.
      EXPECT_EQ(r["area_list"], std::string(40, ' '));
      // A blank shop number finds no shop: the default work folder.
      EXPECT_EQ(r["work_path"], "y:\\zovur\\work");
      EXPECT_EQ(r["sys_path"], "y:\\zovur\\shop");
      // The file itself is never written: the next start makes the same record again.
      EXPECT_EQ(ReadTextFile(demo.Local("zovur/shop/param.KUV")), before);
    }
  }
}

// Only the first shop.KUV record of the station's shop number counts, and only when its
// number and group are exactly the station's; otherwise the shop's values keep their
// defaults and the work folder is the default one.
TEST(AppStartup, OnlyAnExactFirstShopRecordIsTaken) {
  const std::string header = U8(
      u8"shop_no:C:5,shop_grp:C:5,shop_namc:C:20,shop_name:C:20,shop_jc:C:10,work_path:C:100,sys_path:C:100,"
      u8"round_amt:N:10,round_add:N:6\n");
  struct Case {
    const char* name;
    const char* paramShopNo;
    const char8_t* shops;
    const char* shopJc, *workPath, *round;
  } cases[] = {
      {"another shop first, then the station's", "00001",
       u8"00002,00001,甲,A,甲,Y:\\zovur\\elsewhere,,1,1\n00001,00001,乙,B,乙店,Y:\\zovur\\work,,10,5\n",
       "乙店      ", "Y:\\zovur\\work", "10,5"},
      {"first record of the number in another group", "00001",
       u8"00001,00002,甲,A,甲,Y:\\zovur\\elsewhere,,1,1\n00001,00001,乙,B,乙店,Y:\\zovur\\work,,10,5\n",
       "", "y:\\zovur\\work", "100,50"},
      {"number found but spelled otherwise", "a0001",
       u8"A0001,00001,甲,A,甲,Y:\\zovur\\elsewhere,,1,1\n", "", "y:\\zovur\\work", "100,50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DemoCopy demo;
    demo.WriteTable("zovur/shop/param.KUV", std::string(kParamHeader) + "0001,00001," + c.paramShopNo + ",0,0,0,COM1,19200,\n");
    demo.WriteTable("zovur/shop/shop.KUV", header + U8(c.shops));
    StartupRun run;
    run.main_window = [](StartupReport&) {};
    StartupReport r = RunStartup(demo, run);
    EXPECT_EQ(r["outcome"], Outcome(CKUVApp::finished));
    // Where no record matches, shop_jc stays empty, the work folder is the lower-case default and
    // rounding keeps 100,50.
    EXPECT_EQ(r["shop_jc"], c.shopJc);
    EXPECT_EQ(r["work_path"], c.workPath);
    EXPECT_EQ(r["round"], c.round);
  }
}

TEST(AppStartup, LanguageChoosesTheTextColumn) {
  struct Case {
    int langNo;
    const char* langFlag;
    const char* langFlag2;
    const char* grpstr;
    const char* ltdstr;
    const char* clostr;
  } cases[] = {
      {0, "0", "0", "标题零", "脚注零", "再见零"},
      {1, "1", "0", "Title one", "", "Bye one"},
      {2, "0", "1", "标题二", "", "再见二"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.langNo);
    DemoCopy demo;
    // sys_func 2 and sys_proc 5 become menu "2,5"; "01 02" becomes the floor list padded to 40
    // characters.
    demo.WriteTable("zovur/shop/param.KUV", std::string(kParamHeader) + "0001,00001,00001,2,5," +
                                                std::to_string(c.langNo) + ",COM1,19200,01 02\n");
    // ltdstr has no text in columns 1 and 2: the text becomes empty; invoice is missing: it keeps its default.
    demo.WriteTable("zovur/shop/source.KUV",
                    U8(u8"info_name:C:20,info_0:C:60,info_1:C:60,info_2:C:60\n"
                       u8"grpstr,标题零,Title one,标题二\n"
                       u8"ltdstr,脚注零,,\n"
                       u8"clostr,再见零,Bye one,再见二\n"));
    // The main menu would run the start command 2,5; only what start-up read counts here.
    StartupRun run;
    run.main_window = [](StartupReport&) {};
    StartupReport r = RunStartup(demo, run);
    EXPECT_EQ(r["outcome"], Outcome(CKUVApp::finished));
    // Language 0 reads info_0 and sets neither flag; 1 reads info_1 and sets lang_flag; 2 reads
    // info_2 and sets lang_flag2.
    EXPECT_EQ(r["lang_flag"], c.langFlag);
    EXPECT_EQ(r["lang_flag2"], c.langFlag2);
    EXPECT_EQ(r["grpstr"], c.grpstr);
    EXPECT_EQ(r["ltdstr"], c.ltdstr);
    EXPECT_EQ(r["clostr"], c.clostr);
    // invoice is absent from source.KUV, so its text keeps its built-in value.
    EXPECT_EQ(r["invoice"], "发票:");
    EXPECT_EQ(r["menu"], "2,5");
    EXPECT_EQ(r["area_list"], "01 02" + std::string(35, ' '));
  }
}

TEST(AppStartup, ASecondStartEndsAtOnceAndLeavesTheFirstRunning) {
  DemoCopy demo;
  demo.Configure("shutdown = touch " + demo.scratch("first-ended") + "\n");
  // Without exit.bat, the first instance's normal end runs the shutdown command, which leaves the
  // marker.
  fs::remove(demo.Local("program/exit.bat"));
  ProcessSignal up, go;
  StartupRun run;
  // Holds the first instance in its main window until the second start has finished.
  run.main_window = [&](StartupReport&) {
    up.Send();
    go.Wait();
  };
  const std::string firstReport = demo.scratch("first.txt");
  ChildProcess first([&] { return StartupInThisProcess(demo, run, firstReport); });
  ASSERT_TRUE(up.Wait());

  // Same DemoCopy, so both instances share one lock folder.
  StartupReport second = RunStartup(demo, {nullptr, [](StartupReport&) {}}, "second.txt");
  EXPECT_EQ(second["outcome"], Outcome(CKUVApp::alreadyRunning));
  EXPECT_EQ(second["main_window"], "0");
  EXPECT_EQ(second["station_no"], "");  // it read nothing

  go.Send();
  EXPECT_EQ(first.Wait(), 0);
  StartupReport r = ReadReport(firstReport);
  EXPECT_EQ(r["outcome"], Outcome(CKUVApp::finished));
  EXPECT_EQ(r["main_window"], "1");
  // The first one ended normally, through its own end.
  EXPECT_TRUE(fs::exists(demo.scratch("first-ended")));
}

TEST(AppStartup, ExitBatDecidesTheShutdown) {
  enum ExitBat { present, absent, readOnly };
  struct Case {
    ExitBat exitBat;
    bool command;  // a shutdown command is configured
    bool shutdown;
  } cases[] = {
      {present, true, false},
      {absent, true, true},
      {readOnly, true, true},
      {absent, false, false},
  };
  for (const Case& c : cases) {
    // The trace is exitBat times ten plus the command flag, for example 10 for absent with no
    // command.
    SCOPED_TRACE(static_cast<int>(c.exitBat) * 10 + c.command);
    DemoCopy demo;
    std::string marker = demo.scratch("shutdown-ran");
    demo.Configure(c.command ? "shutdown = touch " + marker + "\n" : "");
    std::string exitBat = demo.Local("program/exit.bat");
    if (c.exitBat == absent) fs::remove(exitBat);
    // A read-only exit.bat is expected to act like a missing one: the shutdown runs.
    if (c.exitBat == readOnly) chmod(exitBat.c_str(), 0444);
    StartupReport r = RunStartup(demo);
    EXPECT_EQ(r["outcome"], Outcome(CKUVApp::finished));
    // Shutdown happens only when exit.bat is missing or read-only and a command is configured.
    EXPECT_EQ(fs::exists(marker), c.shutdown);
  }
}

}  // namespace
