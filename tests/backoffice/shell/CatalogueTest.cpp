// The back office's table catalogue: its 64 entries, the backup fallback, the twin
// images, and the failures that end the start-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "backoffice/app/App.h"
#include "backoffice/shell/State.h"
#include "common/core/MessageHook.h"
#include "common/core/Proc.h"
#include "platform/file/File.h"
#include "storage/MemDbf.h"
#include "tests/backoffice/shell/BexFixture.h"

namespace {

using bex::state;

// Collects every message box text while it lives. Its hook is cleared by BexInstallation's
// destructor, not by Boxes.
struct Boxes {
  std::vector<std::string> texts;
  Boxes() {
    SetMessageBoxHook([this](const std::string& text, const std::string&) { texts.push_back(text); });
  }
};

// One text per line, for the failure output.
std::string Join(const std::vector<std::string>& v) {
  std::string out;
  for (const std::string& s : v) out += s + "\n";
  return out;
}

TEST(BexCatalogue, TheSixtyFourEntries) {
  // description|file|folder key, in load order.
  const char* const kExpected[] = {
      "数据库更新文件|renewal.kuv|run_path", "数据库更新文件|renewal.kuv|run_path", "实时房台状态|readroom.kuv|run_path",
      "工作站实时工作状态库|workroom.kuv|run_path", "单号决策库|accounts.kuv|run_path", "锁台信息库|lockroom.kuv|run_path",
      "功能库|showroom.kuv|work_path", "功能库|showfood.kuv|work_path", "功能库|showuser.kuv|work_path",
      "功能库|showmsg.kuv|work_path", "功能库|showbex.kuv|work_path", "房间库|room.kuv|work_path",
      "房间类型参数库|roomstyl.kuv|work_path", "房间服务费拓展参数库|roomserv.kuv|work_path",
      "房间类型参数库|floor.kuv|work_path", "管理员工库|manager.kuv|work_path", "前台员工库|worker.kuv|work_path",
      "会员类型参数库|leagrp.kuv|work_path", "会员库|leaguer.kuv|work_path", "会员详细资料库|leagdat.kuv|work_path",
      "会员积分资料库|integral.kuv|work_path", "打印机类型信息库|printer.kuv|work_path",
      "打印机档口信息库|printgrp.kuv|work_path", "打印机安排信息库|printsvr.kuv|work_path",
      "出品单信息模板库|printinf.kuv|work_path", "帐单信息模板库|printinf.kuv|work_path",
      "付款方式参数库|payment.kuv|work_path", "时段信息参数库|worktime.kuv|work_path", "天气参数库|weather.kuv|work_path",
      "理由原因参数库|reason.kuv|work_path", "折扣类型参数库|agiotype.kuv|work_path", "食品部门库|fooddept.kuv|food_path",
      "食品大类库|foodkind.kuv|food_path", "食品库|food.kuv|food_path", "价格信息库|foodterm.kuv|food_path",
      "食品口味库|foodfeel.kuv|food_path", "食品组别库|foodgrp.kuv|food_path", "食品显示库|fooddisp.kuv|food_path",
      "食品套餐库|foodform.kuv|food_path", "分时打印库|foodtime.kuv|food_path", "食品扣炖库|foodnum.kuv|food_path",
      "开台赠送食品库|foodopen.kuv|food_path", "要求类型参数库|need.kuv|food_path", "要求口味参数库|needfeel.kuv|food_path",
      "计量单位信息库|units.kuv|food_path", "大类折扣信息库|foodagio.kuv|food_path", "全部口味库|feel.kuv|food_path",
      "帐单信息库1|bill_log.kuv|day_path", "帐单信息库2|bill_tmp.kuv|day_path", "帐单信息库1|bill_tmp.kuv|day_path",
      "食品信息库1|food_log.kuv|day_path", "食品信息库2|food_tmp.kuv|day_path", "食品信息库2|food_tmp.kuv|day_path",
      "口味信息库1|feel_log.kuv|day_path", "口味信息库2|feel_tmp.kuv|day_path", "口味信息库2|feel_tmp.kuv|day_path",
      "付款信息库1|pay_log.kuv|day_path", "付款信息库2|pay_tmp.kuv|day_path", "付款信息库2|pay_tmp.kuv|day_path",
      "日志信息库1|work_log.kuv|day_path", "日志信息库1|work_tmp.kuv|day_path", "日志信息库1|work_tmp.kuv|day_path",
      "锁台文件|room_tmp.kuv|day_path", "清机信息库|finish.kuv|day_path",
  };
  // The sizes are checked first, so the indexed comparison below cannot run past kExpected.
  const auto& table = bex::TableCatalogue();
  ASSERT_EQ(std::size(kExpected), table.size());

  BexInstallation inst("station = 1\n");
  bex::CBexApp app;
  inst.Start(app);
  ASSERT_EQ(LastErrorCode(), 0);
  std::set<const TableImage*> images;
  for (size_t i = 0; i < table.size(); ++i) {
    const bex::CatalogueEntry& e = table[i];
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(std::string(e.description) + "|" + e.file + "|" + e.folder_key, kExpected[i]);
    // Each entry fills its own image from its folder's file, found whatever its case.
    const std::string folder = state().folders.*e.folder;
    std::string file = e.file;
    // The copies on disk end in upper-case "KUV", so the catalogue's lower-case name is changed
    // before reading.
    file.replace(file.size() - 3, 3, "KUV");
    EXPECT_EQ((state().images.*e.image).Bytes(), inst.Read(folder + "\\" + file));
    // insert fails on a repeat, so two entries sharing one image, such as the two renewal.kuv
    // rows, would be caught here.
    EXPECT_TRUE(images.insert(&(state().images.*e.image)).second);
  }
  EXPECT_EQ(state().folders.run_path, "Y:\\zovur\\run");
  EXPECT_EQ(state().folders.food_path, "Y:\\zovur\\food");
  EXPECT_EQ(state().folders.day_path, "Y:\\zovur\\day");
  EXPECT_EQ(state().folders.work, "Y:\\zovur\\work");
}

TEST(BexCatalogue, FinishMissingEverywhereEndsStartupAfterSixtyThree) {
  BexInstallation inst("station = 1\n");
  inst.Remove("Y:\\zovur\\day\\finish.KUV");
  Boxes boxes;
  bex::CBexApp app;
  bool ran = false;
  app.run_main_window = [&] { ran = true; };
  app.sysfs_root = inst.sysfs();
  app.program_folder = inst.program();
  bex::ResetState();
  app.InitInstance();
  // Set again before the second start-up, whose box must reach boxes.texts.
  SetMessageBoxHook([&](const std::string& text, const std::string&) { boxes.texts.push_back(text); });
  EXPECT_FALSE(ran);
  EXPECT_EQ(app.ExitStatus(), 1);
  ASSERT_EQ(boxes.texts.size(), 0u);  // the program's own box took it
  // The same start-up, its box captured.
  inst.Start(app);
  EXPECT_NE(LastErrorCode(), 0);
  ASSERT_EQ(boxes.texts.size(), 1u) << Join(boxes.texts);
  // The box names the entry, gives its path in the catalogue's lower case, and then shows two file
  // error texts, each on its own line.
  EXPECT_EQ(boxes.texts[0], std::string("清机信息库\nY:\\zovur\\day\\finish.kuv\n") + ::CProc::GetFileErrorText(2) +
                                "\n" + ::CProc::GetFileErrorText(3));
  int loaded = 0;
  // finish.kuv is the last of the 64 entries, so 63 loaded means every entry before the failing
  // one was filled.
  for (const bex::CatalogueEntry& e : bex::TableCatalogue()) loaded += (state().images.*e.image).GetLength() > 0;
  EXPECT_EQ(loaded, 63);
}

TEST(BexCatalogue, RenewalOnlyInTheBackupFillsBothImages) {
  BexInstallation inst("station = 1\n");
  const std::string bytes = inst.Read("Y:\\zovur\\run\\renewal.KUV") + "";
  inst.Remove("Y:\\zovur\\run\\renewal.KUV");
  // The backup's copy differs from the demo's, so the test sees which one was read.
  DbfImage renewal({{"FILENAME", 'C', 12}, {"COUNTER", 'N', 8}});
  renewal.Add({"food.kuv", "7"});
  inst.Write("Y:\\zovur\\run.bak\\renewal.KUV", renewal.Bytes());
  Boxes boxes;
  bex::CBexApp app;
  inst.Start(app);
  EXPECT_EQ(LastErrorCode(), 0);
  EXPECT_TRUE(boxes.texts.empty()) << Join(boxes.texts);
  // Both renewal entries must carry the backup's bytes.
  EXPECT_EQ(state().images.renewal.Bytes(), renewal.Bytes());
  EXPECT_EQ(state().images.renewal2.Bytes(), renewal.Bytes());
  // Guards the test itself: if the two copies matched, the checks above could not tell which file
  // was read.
  EXPECT_NE(bytes, renewal.Bytes());
}

TEST(BexCatalogue, TwinImagesAreIndependent) {
  BexInstallation inst("station = 1\n");
  bex::CBexApp app;
  inst.Start(app);
  ASSERT_EQ(LastErrorCode(), 0);
  struct Twin {
    TableImage bex::Images::*first;
    TableImage bex::Images::*second;
  } twins[] = {{&bex::Images::renewal, &bex::Images::renewal2}, {&bex::Images::printinf, &bex::Images::bill_buffer},
               {&bex::Images::bill_tmp, &bex::Images::bill_tmp2}, {&bex::Images::food_tmp, &bex::Images::food_tmp2},
               {&bex::Images::feel_tmp, &bex::Images::feel_tmp2}, {&bex::Images::pay_tmp, &bex::Images::pay_tmp2},
               {&bex::Images::work_tmp, &bex::Images::work_tmp2}};
  for (const Twin& t : twins) {
    TableImage& a = state().images.*t.first;
    TableImage& b = state().images.*t.second;
    // Twins start with equal bytes; a blank record appended to one changes only that one, which
    // shows each holds its own copy.
    const std::string before = b.Bytes();
    ASSERT_EQ(a.Bytes(), before);
    CMemDbf cursor;
    cursor.Attach(&a);
    cursor.AppendBlank();
    cursor.Detach();
    EXPECT_NE(a.Bytes(), before);
    EXPECT_EQ(b.Bytes(), before);
  }
}

// A catalogue file that reads short is not counted as loaded: nobody could log in on
// an empty manager.kuv.
TEST(BexCatalogue, AShortReadFailsItsEntry) {
  BexInstallation inst("station = 1\n");
  // A kernel attribute file claims a page and yields a few bytes: a short read.
  const char* const kShort = "/sys/class/net/lo/address";
  // Skipped where the machine has no loopback address file.
  if (!std::filesystem::exists(kShort)) GTEST_SKIP() << "no " << kShort;
  inst.Remove("Y:\\zovur\\work\\manager.KUV");
  // manager.KUV now reads through the link to the short file.
  std::filesystem::create_symlink(kShort, inst.Local("Y:\\zovur\\work\\manager.KUV"));
  Boxes boxes;
  bex::CBexApp app;
  inst.Start(app);
  EXPECT_NE(LastErrorCode(), 0);
  ASSERT_EQ(boxes.texts.size(), 1u) << Join(boxes.texts);
  EXPECT_EQ(boxes.texts[0], std::string("管理员工库\nY:\\zovur\\work\\manager.kuv\n") + ::CProc::GetFileErrorText(10));
  // Empty later entries show the start-up stopped at manager.kuv.
  EXPECT_EQ(state().images.worker.GetLength(), 0u);  // later entries stay empty
}

// An empty folder key fails its entries at once, naming the key; nothing outside the
// installation is looked at.
TEST(BexCatalogue, AnEmptyFolderKeyFailsItsEntries) {
  // Each key gets a fresh installation, so only one key is blank per run.
  for (const char* key : {"food_path", "run_path", "day_path"}) {
    SCOPED_TRACE(key);
    BexInstallation inst("station = 1\n");
    TableImage workshop;
    workshop.Replace(inst.Read("Y:\\zovur\\work\\workshop.KUV"));
    CMemDbf cursor;
    cursor.Attach(&workshop);
    cursor.GoTop();
    // Blanks the key in the first record of workshop.kuv, the record GoTop selects.
    cursor.SetString(key, "");
    cursor.Detach();
    inst.Write("Y:\\zovur\\work\\workshop.KUV", workshop.Bytes());
    Boxes boxes;
    bex::CBexApp app;
    inst.Start(app);
    EXPECT_NE(LastErrorCode(), 0);
    ASSERT_EQ(boxes.texts.size(), 1u) << Join(boxes.texts);
    EXPECT_NE(boxes.texts[0].find(std::string("workshop.kuv: ") + key), std::string::npos) << boxes.texts[0];
    // The first "Y:\\zovur\\" in the text must be the start of workshop.kuv's own path, so no
    // table path appears before it.
    EXPECT_EQ(boxes.texts[0].find("Y:\\zovur\\"), boxes.texts[0].find("Y:\\zovur\\work\\workshop.kuv"));
  }
}

}  // namespace
