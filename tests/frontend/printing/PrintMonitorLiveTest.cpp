// The print monitor watching real spoolers: each printer port a pseudo-terminal read by
// a stand-in printer, the spoolers run pass by pass on a virtual clock between the
// monitor's ticks.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "common/printing/PrintLine.h"
#include "frontend/printing/PrintMonitor.h"
#include "frontend/printing/Spooler.h"
#include "platform/device/SerialPort.h"
#include "platform/file/FileSystem.h"
#include "platform/system/StationConfig.h"
#include "platform/ui/Headless.h"
#include "storage/Dbf.h"
#include "storage/MemDbf.h"
#include "tests/frontend/printing/VirtualClock.h"
#include "tests/frontend/service/ShopFixture.h"
#include "tests/support/KuvTables.h"
#include "tests/frontend/printing/PrintStations.h"

namespace fs = std::filesystem;
namespace h = ui::headless;

namespace {

class PrintMonitorLiveTest : public ::testing::Test {
 protected:
  // Spoolers by their number, each on a port of its own.
  struct Port {
    const char* spooler;
    const char* name;
  };
  static constexpr Port kPorts[] = {{"01", "COM2"}, {"02", "COM3"}, {"03", "COM5"}, {"04", "COM4"}};

  void SetUp() override {
    std::string config = "drive.Y = " + shop.root() + "\n";
    for (const Port& p : kPorts) {
      printers.push_back(std::make_unique<StandInPrinter>(shop.root(), p.name));
      config += std::string("port.") + p.name + " = " + printers.back()->link + "\n";
    }
    StationConfig::LoadText(config);
    prn_path = "Y:\\zovur\\print";
    hzk_path = "Y:\\zovur\\hzk";
    for (auto [image, file] : {std::pair{&images.printsvr, "printsvr.KUV"}, std::pair{&images.printer, "printer.KUV"},
                               std::pair{&images.printgrp, "printgrp.KUV"}, std::pair{&images.showmsg, "showmsg.KUV"}})
      ASSERT_EQ(CProc::LoadFileImage(image, work_path + "\\" + file, 1), 0);
    images.ticket_buffer.Replace(DemoTableBytes("work/printinf.csv"));
    ui::SetResourceFolder(shop.root() + "/res");
    ui::SetResourceSpace("kuv");
    grpstr = "岚泽川餐饮管理软件";
  }

  // Ports opened and spoolers started, after the test's edits of their settings.
  void StartSpoolers() {
    for (size_t i = 0; i < std::size(kPorts); ++i) {
      ports.push_back(std::make_unique<SerialPort>());
      ASSERT_TRUE(ports.back()->Open(kPorts[i].name, 19200)) << kPorts[i].name;
      spoolers.push_back(std::make_unique<spool::Spooler>(*ports.back(), kPorts[i].spooler));
      ASSERT_TRUE(spoolers.back()->Start()) << kPorts[i].spooler;
    }
  }
  spool::Spooler& spooler(int i) { return *spoolers[static_cast<size_t>(i)]; }

  // A kitchen ticket of lines lines for the printer number.
  std::string Save(const std::string& number, const std::string& room, const std::string& dish, int lines = 1) {
    printline::Document doc(images.ticket_buffer);
    doc.Start();
    doc.Add("  0 5", room + "   张三");
    doc.Add("  0 4", room + "   " + dish);
    doc.Add(" 16 0", "一楼大厅          热菜档");
    for (int i = 1; i <= lines; ++i) doc.Add("  8 1", dish + " 第" + std::to_string(i) + "行");
    doc.Add(" -1-1");
    std::string path;
    EXPECT_EQ(proc.SavePrintJob(&images.ticket_buffer, number, "", &path), 0);
    return path;
  }

  // One second of the shop: every spooler runs passes through it.
  void Second(int passes = 20) {
    for (int p = 0; p < passes; ++p) {
      clock.Advance(1000 / passes);
      for (auto& s : spoolers) s->Pass();
    }
  }

  ShopInstallation shop;
  VirtualClock clock;
  CProc proc;
  std::vector<std::unique_ptr<StandInPrinter>> printers;
  std::vector<std::unique_ptr<SerialPort>> ports;
  std::vector<std::unique_ptr<spool::Spooler>> spoolers;
};

TEST_F(PrintMonitorLiveTest, AJobHeldOverSixtyHeartbeatsIsReleasedAndPrintedOnce) {
  // Spooler 03 serves printer 01 as well, so it is there to take a released job.
  EditPort("03", "ps_prt_no", "01");
  SetStatus("03", "ps_prt_no", "01");
  const std::string job = Save("01", "A01", "宫保鸡丁", 400);
  StartSpoolers();
  spool::Spooler& holder = spooler(0);
  spool::Spooler& other = spooler(2);
  for (int i = 0; i < 2000 && !holder.holding(); ++i) holder.Pass();
  ASSERT_TRUE(holder.holding());
  ASSERT_EQ(holder.held_path(), job);

  // One heartbeat, one line and one monitor tick a second.
  CRps monitor;
  int releasedAfter = 0;
  for (int beat = 1; beat <= 70 && releasedAfter == 0; ++beat) {
    clock.Advance(1000);
    holder.Pass();
    other.Pass();
    ASSERT_EQ(monitor.RefreshStatus(), 0);
    ASSERT_TRUE(holder.holding()) << beat;
    if (StatusField("01", "work_file").empty()) releasedAfter = beat;
  }
  // The first tick sees the job; 61 more heartbeats with it release it.
  EXPECT_EQ(releasedAfter, 62);

  // The holder prints on to the end; the other spooler, finding the job free in the
  // table, cannot open it.
  bool otherTried = false;
  for (int i = 0; i < 4000 && fs::exists(shop.Local(job)); ++i) {
    clock.Advance(250);
    holder.Pass();
    other.Pass();
    otherTried = otherTried || StatusField("03", "ps_prt_nm").find('E') != std::string::npos;
  }
  EXPECT_FALSE(fs::exists(shop.Local(job)));
  EXPECT_TRUE(otherTried) << "the other spooler found the released job and was refused it";
  EXPECT_NE(printers[0]->Received("宫保鸡丁 第400行").find("宫保鸡丁 第400行"), std::string::npos);
  EXPECT_EQ(printers[2]->Received().find("宫保鸡丁"), std::string::npos) << "printed by the holder only";
}

TEST_F(PrintMonitorLiveTest, TwoStationsWithAStoppedPrinterAndItsBackup) {
  // Station 0002's spooler backs up printer 02; station 0001's COM2 does not.
  EditPort("01", "ps_prt_bk", "");
  EditPort("03", "ps_prt_bk", "02");
  for (const char* room : {"A01", "A02"}) Save("01", room, "清蒸鲈鱼");
  const std::string longJob = Save("01", "A03", "宫保鸡丁", 400);
  for (const char* room : {"A05", "A06"}) Save("05", room, "结帐单");
  printers[1]->Stop();
  const std::string backedUp = Save("02", "201", "凉拌黄瓜");
  StartSpoolers();

  CRps monitor;
  for (int s = 0; s < 9; ++s) {
    h::Call([this] { Second(); });
    h::Advance(1000);
  }
  int stopped = -1, live = -1, second = -1;
  h::Call([&] {
    stopped = monitor.state(1, 3);
    live = monitor.state(1, 2);
    second = monitor.state(2, 2);
    h::SaveScreen(BinaryDir() + "/print_monitor_live_station1.png");
  });
  h::Click(700, 250);
  h::Call([this] { Second(); });
  h::Advance(1000);
  h::Call([&] { h::SaveScreen(BinaryDir() + "/print_monitor_live_station2.png"); });
  monitor.DoModal();

  EXPECT_GT(stopped, CRps::kProblemTicks) << "COM3 of station 1 has stopped";
  EXPECT_LE(live, CRps::kProblemTicks);
  EXPECT_LE(second, CRps::kProblemTicks);
  EXPECT_EQ(spooler(0).held_path(), longJob) << "a current job on station 1";
  EXPECT_FALSE(fs::exists(shop.Local(backedUp)));
  EXPECT_NE(printers[2]->Received("凉拌黄瓜").find("凉拌黄瓜"), std::string::npos) << "printed by station 2 as a backup";
  EXPECT_NE(StatusField("01", "out_str2").find("清蒸鲈鱼"), std::string::npos) << "recent jobs";
}

}  // namespace
