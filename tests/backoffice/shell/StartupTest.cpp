// The back office's start-up on small fixtures: which station this machine is, its
// parameter record, its shop, the title, and what a failure does.
#include <gtest/gtest.h>

#include "backoffice/app/App.h"
#include "backoffice/shell/State.h"
#include "common/core/MessageHook.h"
#include "common/core/Proc.h"
#include "platform/file/File.h"
#include "platform/file/FileSystem.h"
#include "platform/system/StationConfig.h"
#include "storage/MemDbf.h"
#include "tests/backoffice/shell/BexFixture.h"
#include "tests/support/UnknownFields.h"

namespace {

using bex::state;

// The shop folder's settings tables, named as start-up looks for them on the Y: drive; each case
// overwrites one of them through the installation's Write before starting the app.
const char* const kStation = "Y:\\zovur\\shop\\station.KUV";
const char* const kParam = "Y:\\zovur\\shop\\param.KUV";
const char* const kShop = "Y:\\zovur\\shop\\shop.KUV";
const char* const kSource = "Y:\\zovur\\shop\\source.KUV";

TEST(BexStartup, Station) {
  // Each case gives the adapters the machine reports, an optional station table and an optional
  // netcard.KUV, and names the mac_list and station_no that start-up must produce.
  struct Case {
    const char* name;
    // Colon-separated addresses; in the list they appear upper-cased with the colons dropped, so
    // 0a:00:00:00:12:34 becomes 0A0000001234.
    std::vector<std::string> adapters;
    std::vector<std::vector<std::string>> stations;  // empty: the demo's (0001-0003 on 02..01-03)
    const char* netcard;                             // nullptr: no netcard.kuv
    // A '|' before each 12-character address. netcard.KUV is only looked at when no adapter is
    // reported: in the first case its 020000000001 is ignored in favour of the adapter.
    std::string list;
    // The work_no of the first station record whose work_mac occurs in the list, else the list's
    // last four characters: 5678 from |0A0000001234|0B0000005678, four blanks from |AB padded to
    // twelve.
    std::string number;
  } cases[] = {
      {"one adapter", {"02:00:00:00:00:02"}, {}, "020000000001", "|020000000002", "0002"},
      {"two adapters, no record: the number from the second address",
       {"0a:00:00:00:12:34", "0b:00:00:00:56:78"}, {}, nullptr, "|0A0000001234|0B0000005678", "5678"},
      {"a work_mac that is part of an address", {"00:e0:68:ab:cd:ef"},
       {{"0007", "", "", "", "68ABCDEF"}, {"0001", "", "", "", "00E068ABCDEF"}}, nullptr, "|00E068ABCDEF", "0007"},
      {"a blank work_mac first matches every list", {"02:00:00:00:00:01"},
       {{"0005", "", "", "", ""}, {"0001", "", "", "", "020000000001"}}, nullptr, "|020000000001", "0005"},
      {"netcard.kuv with trailing blanks", {}, {}, "AB", "|AB          ", "    "},
      {"neither adapters nor netcard.kuv", {}, {}, nullptr, "|000000000000", "0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case builds a new installation, so a station table or netcard.KUV written by one case
    // does not reach the next.
    BexInstallation inst;
    inst.SetAdapters(c.adapters);
    // Without rows of its own a case keeps the demo's station table, in which 020000000002 is
    // station 0002.
    if (!c.stations.empty()) {
      DbfImage t = StationTable();
      for (const auto& r : c.stations) t.Add(r);
      inst.Write(kStation, t.Bytes());
    }
    // Removed first so that netcard.KUV exists only for the cases that name one.
    inst.Remove("Y:\\program\\netcard.KUV");
    // A one-field table whose MAC column is 12 characters wide; the two-character "AB" is stored
    // padded with blanks, which is where the trailing blanks of that case's list come from.
    if (c.netcard) inst.Write("Y:\\program\\netcard.KUV", DbfImage({{"MAC", 'C', 12}}).Add({c.netcard}).Bytes());
    bex::CBexApp app;
    inst.Start(app);
    EXPECT_EQ(state().station.mac_list, c.list);
    EXPECT_EQ(state().station.station_no, c.number);
  }
}

// A station number in the configuration is taken even though the adapter is station 0001 in the
// demo table, and it is padded to four digits: 3 becomes 0003.
TEST(BexStartup, ConfiguredStationComesFirst) {
  BexInstallation inst("station = 3\n");
  inst.SetAdapters({"02:00:00:00:00:01"});
  bex::CBexApp app;
  inst.Start(app);
  EXPECT_EQ(state().station.station_no, "0003");
  EXPECT_EQ(state().lang_no, 1);  // 0003 runs in the second language
}

TEST(BexStartup, Parameters) {
  struct Case {
    const char* name;
    // Cells in the order work_no, shop_grp, shop_no, lang_no, billport, baudrate, as the "found"
    // case reads them back.
    std::vector<std::vector<std::string>> params;
    std::vector<std::vector<std::string>> source;  // empty: the demo's
    // A lang_no of 2 in a found record is kept as language 0 with lang_flag2 set to 1; every other
    // case expects a flag of 0.
    int lang_no, flag2;
    // When start-up has to append a record, it carries a shop_no of five blanks, billport COM3 and
    // a baud rate of 19200.
    std::string grp, shop_no, billport;
    int baud;
    std::string title;
  } cases[] = {
      {"found", {{"0002", "00001", "00001", "1", "COM2", "9600"}, {"0001", "00002", "00001", "0", "COM4", "4800"}},
       {}, 0, 0, "00002", "00001", "COM4", 4800, "福满楼餐饮管理系统"},
      {"appended with the last record's language and group",
       {{"0002", "00009", "00001", "1", "COM2", "9600"}}, {}, 1, 0, "00009", "     ", "COM3", 19200,
       "Fortune House Restaurant System"},
      {"appended: a lang_no above 1 gives 0", {{"0002", "00001", "00001", "2", "COM2", "9600"}}, {}, 0, 0, "00001",
       "     ", "COM3", 19200, "福满楼餐饮管理系统"},
      {"appended: a blank group is kept as read", {{"0002", "", "00001", "0", "COM2", "9600"}}, {}, 0, 0, "     ",
       "     ", "COM3", 19200, "福满楼餐饮管理系统"},
      {"appended to an empty table: the first language", {}, {}, 0, 0, "00001", "     ", "COM3", 19200,
       "福满楼餐饮管理系统"},
      {"lang_no 2: language 0, the flag, the title from info_2",
       {{"0001", "00001", "00001", "2", "COM1", "9600"}},
       {{"grpstr", "第一", "Second", "第三语言标题"}}, 0, 1, "00001", "00001", "COM1", 9600, "第三语言标题"},
      {"no grpstr: the built-in title", {{"0001", "00001", "00001", "0", "COM1", "9600"}},
       {{"ltdstr", "x", "y", "z"}}, 0, 0, "00001", "00001", "COM1", 9600, "青木屿餐饮管理系统"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Station 1 is configured, so the record sought is work_no 0001; cases holding only 0002, or
    // no rows at all, make start-up append one.
    BexInstallation inst("station = 1\n");
    DbfImage p = ParamTable();
    for (const auto& r : c.params) p.Add(r);
    inst.Write(kParam, p.Bytes());
    // Rows are info_name followed by three texts; the lang_no 2 case takes its title from the last
    // of them, and without a grpstr row the title is built in.
    if (!c.source.empty()) {
      DbfImage s = SourceTable();
      for (const auto& r : c.source) s.Add(r);
      inst.Write(kSource, s.Bytes());
    }
    bex::CBexApp app;
    inst.Start(app);
    EXPECT_EQ(state().lang_no, c.lang_no);
    EXPECT_EQ(state().lang_flag2, c.flag2);
    EXPECT_EQ(state().station.shop_grp, c.grp);
    EXPECT_EQ(state().station.shop_no, c.shop_no);
    EXPECT_EQ(state().station.billport, c.billport);
    EXPECT_EQ(state().station.baudrate, c.baud);
    EXPECT_EQ(state().title, c.title);
  }
}

TEST(BexStartup, Shop) {
  struct Case {
    const char* name;
    std::string shop_no;  // of the parameter record
    std::vector<std::vector<std::string>> shops;
    // The matched record's work_path with its outer blanks trimmed; when no record matches, the
    // default y:\kuvtar\work in lower case.
    std::string work;
  } cases[] = {
      {"exact", "00001", {{"00001", "00001", "  Y:\\zovur\\work  "}}, "Y:\\zovur\\work"},
      {"equal by '=' but not in case", "AB001", {{"ab001", "00001", "Y:\\zovur\\work"}}, "y:\\kuvtar\\work"},
      {"equal by '=' but not in blanks", "0001", {{" 0001", "00001", "Y:\\zovur\\work"}}, "y:\\kuvtar\\work"},
      {"two records of one shop_no: the first only", "00001",
       {{"00001", "00002", "Y:\\other"}, {"00001", "00001", "Y:\\zovur\\work"}}, "y:\\kuvtar\\work"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BexInstallation inst("station = 1\n");
    // One parameter record for station 0001 in group 00001, carrying the case's shop_no.
    inst.Write(kParam, ParamTable().Add({"0001", "00001", c.shop_no, "0", "COM1", "9600"}).Bytes());
    DbfImage s = ShopTable();
    for (const auto& r : c.shops) s.Add(r);
    inst.Write(kShop, s.Bytes());
    std::vector<std::string> boxes;
    // Message boxes are collected instead of shown, so the cases that fall back to the default
    // folder can check what was reported.
    SetMessageBoxHook([&](const std::string& text, const std::string&) { boxes.push_back(text); });
    bex::CBexApp app;
    inst.Start(app);
    EXPECT_EQ(state().folders.work, c.work);
    // The default folder has no workshop.kuv: start-up ends there, naming it.
    if (c.work == "y:\\kuvtar\\work") {
      EXPECT_NE(LastErrorCode(), 0);
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_NE(boxes[0].find("y:\\kuvtar\\work\\workshop.kuv"), std::string::npos);
    } else {
      EXPECT_EQ(LastErrorCode(), 0);
    }
  }
}

// A parameter table without shop_grp: an appended record, and the station, take the
// group "00001", five characters like every group.
TEST(BexStartup, ParameterTableWithoutGroup) {
  BexInstallation inst("station = 1\n");
  inst.Write(kParam, DbfImage({{"WORK_NO", 'C', 4}, {"SHOP_NO", 'C', 5}, {"LANG_NO", 'N', 1}, {"BILLPORT", 'C', 4},
                               {"BAUDRATE", 'N', 6}})
                         .Add({"0002", "00001", "0", "COM1", "9600"})
                         .Bytes());
  const ExpectUnknownField group("SHOP_GRP");
  std::vector<std::string> boxes;
  // Text and caption are joined so that the field's name is found in either.
  SetMessageBoxHook([&](const std::string& text, const std::string& caption) { boxes.push_back(text + caption); });
  bex::CBexApp app;
  inst.Start(app);
  EXPECT_EQ(state().station.shop_grp, "00001");
  // The missing field is named, since the debug switch is on for the whole run.
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes[0].find("SHOP_GRP"), std::string::npos);
}

// A missing settings table or workshop.kuv: the start-up ends before the main window,
// with the path and the cause.
TEST(BexStartup, MissingSettingsTableEndsWithoutWindow) {
  // Each of these six files is removed in turn, each time from a new installation.
  for (const char* file : {"Y:\\zovur\\shop\\station.KUV", "Y:\\zovur\\shop\\param.KUV", "Y:\\zovur\\shop\\shop.KUV",
                           "Y:\\zovur\\shop\\source.KUV", "Y:\\zovur\\shop\\system.KUV",
                           "Y:\\zovur\\work\\workshop.KUV"}) {
    SCOPED_TRACE(file);
    BexInstallation inst("station = 1\n");
    inst.Remove(file);
    bex::CBexApp app;
    // InitInstance is called directly here, so the folders are set by hand and run_main_window is
    // replaced to tell whether the main window would have been opened.
    app.sysfs_root = inst.sysfs();
    app.program_folder = inst.program();
    bool ran = false;
    app.run_main_window = [&] { ran = true; };
    bex::ResetState();
    // The failure is read from standard error, so it is captured around InitInstance alone.
    testing::internal::CaptureStderr();
    app.InitInstance();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ran);
    EXPECT_EQ(app.outcome(), bex::CBexApp::startFailed);
    EXPECT_EQ(app.ExitStatus(), 1);
    // The report is expected to name the file without its folder and in lower case:
    // Y:\zovur\shop\station.KUV is looked for as station.kuv.
    std::string lower = std::string(file).substr(std::string(file).rfind('\\') + 1);
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_NE(err.find(lower), std::string::npos) << err;
    EXPECT_NE(err.find(GbkToUtf8("文件没有找到!")), std::string::npos) << err;
  }
}

TEST(BexStartup, UnreadableConfigurationEndsWithoutWindow) {
  BexInstallation inst;
  // KUV_CONF points at a file that does not exist; the configuration is reset after setting it,
  // and the variable is removed again before the checks so that later tests do not see it.
  setenv("KUV_CONF", (inst.root() + "/missing.conf").c_str(), 1);
  StationConfig::Reset();
  bex::CBexApp app;
  bool ran = false;
  app.run_main_window = [&] { ran = true; };
  testing::internal::CaptureStderr();
  app.InitInstance();
  const std::string err = testing::internal::GetCapturedStderr();
  unsetenv("KUV_CONF");
  EXPECT_FALSE(ran);
  EXPECT_EQ(app.ExitStatus(), 1);
  EXPECT_NE(err.find("missing.conf"), std::string::npos) << err;
}

// Nothing is written at start-up, also on a PC whose station and parameter records
// are only appended in memory.
TEST(BexStartup, NothingWritten) {
  // With station 1 configured the demo records are found. Without it, adapter 0a:00:00:00:99:99
  // matches no demo station, so the station and parameter records are appended.
  for (const char* extra : {"station = 1\n", ""}) {
    SCOPED_TRACE(extra);
    BexInstallation inst(extra);
    inst.SetAdapters({"0a:00:00:00:99:99"});
    // Snapshot is taken before start-up and compared whole afterwards, so a write to any file
    // fails the test.
    const auto before = inst.Snapshot();
    bex::CBexApp app;
    inst.Start(app);
    EXPECT_TRUE(inst.Snapshot() == before);
    if (*extra != '\0') {
      EXPECT_EQ(LastErrorCode(), 0);
    } else {
      // The appended records are in the images only.
      CMemDbf station;
      station.Attach(&state().images.station);
      EXPECT_EQ(station.GetCount(), 4);
      station.Detach();
      EXPECT_EQ(state().station.station_no, "9999");
    }
  }
}

}  // namespace
