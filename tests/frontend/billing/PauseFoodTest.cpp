// Stopping and resuming a dish on the demo shop: the prompts on the headless screen, the
// flag in food.KUV and the menu's announcement in renewal.KUV, seen by other stations.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "frontend/core/Session.h"
#include "frontend/shell/Login.h"
#include "frontend/shell/LoginCore.h"
#include "frontend/shell/Threads.h"
#include "platform/file/FileSystem.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Kit.h"
#include "storage/Dbf.h"
#include "storage/MemDbf.h"
#include "tests/frontend/service/ShopFixture.h"
#include "tests/support/Process.h"

namespace h = ui::headless;

namespace {

const char* const kFood = "Y:\\zovur\\food\\food.KUV";
const char* const kRenewal = "Y:\\zovur\\run\\renewal.KUV";
const char* const kDish = "0012";

using Rows = std::vector<std::pair<std::string, int>>;  // filename, status

// A prompt as it stood when the script looked at it.
struct Shown {
  int mode = 0;
  std::string kv;
  std::string title;  // the caller's text, shown on the page's title area
};

void Look(std::vector<Shown>* seen) {
  h::Call([seen] {
    auto* d = dynamic_cast<CLogin*>(ui::Kit::Get().Top());
    if (d == nullptr) return;
    Shown s{d->prompt_mode, d->message_fill, ""};
    for (int i = 0; i < d->key_count; ++i)
      if (d->keys[i].code == "USER") s.title = d->keys[i].caption;
    seen->push_back(s);
  });
}

// Types the number and leaves the number prompt with Enter (or Esc), then answers the
// pause page: the script of one PauseFood. Every prompt is looked at first.
void Script(const std::string& typed, bool enterNumber, bool confirm, std::vector<Shown>* seen) {
  Look(seen);
  for (char c : typed) h::Key(static_cast<UINT>(c));
  h::Key(enterNumber ? VK_RETURN : VK_ESCAPE);
  Look(seen);
  h::Key(confirm ? VK_RETURN : VK_ESCAPE);
  Look(seen);  // a message after the page, if any
  h::Key(VK_RETURN);
}

// The dish's field in the file.
int FilePause(const std::string& foodNo = kDish) {
  CDbf t;
  if (t.Open(kFood) != 0) return -9;
  t.GoTop();
  if (t.Locate("food_no", '=', foodNo) != 0) return -8;
  return t.GetInt("pause");
}

void SetFilePause(int pause) {
  CDbf t;
  ASSERT_EQ(t.Open(kFood), 0);
  t.GoTop();
  ASSERT_EQ(t.Locate("food_no", '=', kDish), 0);
  t.SetInt("pause", pause);
}

int ImagePause() {
  CMemDbf t;
  t.Attach(&images.food);
  t.GoTop();
  if (t.Locate("food_no", '=', kDish) != 0) return -8;
  return t.GetInt("pause");
}

Rows RenewalRows() {
  Rows rows;
  CDbf t;
  if (t.Open(kRenewal) != 0) return rows;
  for (t.GoTop(); t.RecordCount() > 0 && !t.IsEof(); t.Skip(1))
    rows.emplace_back(t.GetString("filename"), t.GetInt("status"));
  return rows;
}

void WriteRenewal(const Rows& rows) {
  CDbf t;
  ASSERT_EQ(t.Open(kRenewal), 0);
  t.Zap();
  for (const auto& [filename, status] : rows) {
    t.AppendBlank();
    t.GoBottom();
    t.SetString("filename", filename);
    t.SetInt("status", status);
  }
}

class PauseFoodTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::SetResourceFolder(shop.root() + "/res");
    ui::SetResourceSpace("kuv");
    prompt_hooks() = DefaultPromptHooks();
    // The demo's first dish becomes 0012, so a number typed short can miss it.
    {
      CDbf t;
      ASSERT_EQ(t.Open(kFood), 0);
      t.GoTop();
      t.SetString("food_no", kDish);
    }
    ASSERT_EQ(CProc::LoadFileImage(&images.showmsg, work_path + "\\showmsg.KUV", 0), 0);
    ASSERT_EQ(CProc::LoadFileImage(&images.food, kFood, 0), 0);
    ASSERT_EQ(CProc::LoadFileImage(&images.foodname, food_path + "\\foodname.KUV", 0), 0);
    h::Use();
  }
  void TearDown() override {
    feature.oldsys = 0;
    lang_flag = 0;
  }

  ShopInstallation shop;
  CProc proc;
};

const std::string kMenu = "Y:\\zovur\\food\\food.KUV";

TEST_F(PauseFoodTest, PauseAndResumeAsConfirmed) {
  struct Case {
    const char* name;
    std::string typed;
    bool enter_number;
    int file_before, image_before;  // the dish's flag in the file and in this station's image
    Rows renewal_before;
    bool confirm;
    std::string page;  // the pause page's text; "" when no page is shown
    int file_after;
    Rows renewal_after;
  };
  const Rows other = {{"Y:\\zovur\\work\\floor.KUV", 4}};
  const std::string pausePage = "|FDNO|:0012|FDNM|:凉拌黄瓜|STOP|暂停供应|FDST|:食品在热售!|";
  const std::string resumePage = "|FDNO|:0012|FDNM|:凉拌黄瓜|STOP|恢复供应|FDST|:食品已暂停!|";
  const std::vector<Case> cases = {
      {"12 is not 0012", "12", true, 0, 0, {}, true, "", 0, {}},
      {"Esc at the number", "0012", false, 0, 0, {}, true, "", 0, {}},
      {"pause, first announcement", "0012", true, 0, 0, {}, true, pausePage, 1, {{kMenu, 1}}},
      {"resume", "0012", true, 1, 1, {{kMenu, 6}}, true, resumePage, 0, {{kMenu, 7}}},
      {"declined", "0012", true, 0, 0, {{kMenu, 6}}, false, pausePage, 0, {{kMenu, 6}}},
      {"renewal without the menu's record", "0012", true, 0, 0, other, true, pausePage, 1,
       {other[0], {kMenu, 1}}},
      {"lower-case record rewritten", "0012", true, 0, 0, {other[0], {"y:\\zovur\\food\\food.kuv", 9}}, true,
       pausePage, 1, {other[0], {kMenu, 10}}},
      // Another station paused it a moment ago; this one still shows it on sale.
      {"confirmed pause of a dish already paused", "0012", true, 1, 0, {{kMenu, 2}}, true, pausePage, 1,
       {{kMenu, 3}}},
      {"confirmed resume of a dish already resumed", "0012", true, 0, 1, {{kMenu, 2}}, true, resumePage, 0,
       {{kMenu, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetFilePause(c.file_before);
    ASSERT_EQ(CProc::LoadFileImage(&images.food, kFood, 0), 0);
    {
      CMemDbf t;
      t.Attach(&images.food);
      t.GoTop();
      ASSERT_EQ(t.Locate("food_no", '=', kDish), 0);
      t.SetInt("pause", c.image_before);
    }
    WriteRenewal(c.renewal_before);
    change_count[watchFood] = 0;
    const uint64_t generation = images.food.Generation();

    std::vector<Shown> seen;
    h::Use();
    Script(c.typed, c.enter_number, c.confirm, &seen);
    proc.PauseFood();

    ASSERT_GE(seen.size(), 1u);
    EXPECT_EQ(seen[0].mode, 16);
    EXPECT_EQ(GbkToUtf8(seen[0].title), GbkToUtf8("食品编号"));
    EXPECT_EQ(seen[0].kv, "");
    if (c.page.empty()) {
      // Nothing after the number: no page, no write, no reload.
      for (size_t i = 1; i < seen.size(); ++i) EXPECT_NE(seen[i].mode, 17);
      EXPECT_EQ(images.food.Generation(), generation);
    } else {
      ASSERT_GE(seen.size(), 2u);
      EXPECT_EQ(seen[1].mode, 17);
      EXPECT_EQ(GbkToUtf8(seen[1].kv), GbkToUtf8(c.page));
      EXPECT_EQ(GbkToUtf8(seen[1].title), GbkToUtf8("食品供应")) << "the page keeps its own title";
      EXPECT_EQ(seen.size(), 2u) << "no message on success";
      // Reloaded whether or not anything was written.
      EXPECT_GT(images.food.Generation(), generation);
      EXPECT_EQ(ImagePause(), c.file_after);
    }
    EXPECT_EQ(FilePause(), c.file_after);
    EXPECT_EQ(RenewalRows(), c.renewal_after);
    EXPECT_EQ(change_count[watchFood].load(), 0);
  }
}

TEST_F(PauseFoodTest, NamesInTheStationsLanguageAndFromTheOldNameTable) {
  struct Case {
    const char* name;
    int second_language, oldsys;
    std::string shown;
  };
  // The old name table says otherwise for the dish, so its use shows.
  {
    CMemDbf names;
    names.Attach(&images.foodname);
    names.Go(3);
    names.SetString("food_no", kDish);
    names.SetString("food_namc", "老凉瓜");
    names.SetString("food_name", "Old cucumber");
  }
  const std::vector<Case> cases = {
      {"first language", 0, 0, "凉拌黄瓜"},
      {"second language", 1, 0, "Cucumber salad"},
      {"old name table", 0, 1, "老凉瓜"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lang_flag = c.second_language;
    feature.oldsys = c.oldsys;
    std::vector<Shown> seen;
    h::Use();
    Script(kDish, true, false, &seen);
    proc.PauseFood();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(GbkToUtf8(seen[1].kv),
              GbkToUtf8("|FDNO|:0012|FDNM|:" + c.shown + "|STOP|暂停供应|FDST|:食品在热售!|"));
  }
  // Each record now holds the other's record number (read before the reload dropped them
  // from the menu's image: the name table's image is not reloaded).
  CMemDbf names;
  names.Attach(&images.foodname);
  names.Go(3);
  EXPECT_EQ(names.GetInt("no"), 1);
}

TEST_F(PauseFoodTest, TablesThatCannotBeOpenedAreReported) {
  struct Case {
    const char* name;
    const char* held;  // the file another holder keeps open exclusively
    int file_after;
    std::string message;  // "" when none
    Rows renewal_after;
  };
  const std::vector<Case> cases = {
      {"menu held", kFood, 0, "food.KUV 共享冲突!", {}},
      // The pause stands; only the other stations are not told.
      {"renewal held", kRenewal, 1, "renewal.KUV 共享冲突!", {}},
      {"renewal missing", nullptr, 1, "renewal.KUV 文件没有找到!", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetFilePause(0);
    ASSERT_EQ(CProc::LoadFileImage(&images.food, kFood, 0), 0);
    WriteRenewal({});
    CDbf holder;
    if (c.held != nullptr) ASSERT_EQ(holder.Open(c.held, true), 0);
    else std::filesystem::rename(shop.Local(kRenewal), shop.Local(kRenewal) + ".away");
    std::vector<Shown> seen;
    h::Use();
    Script(kDish, true, true, &seen);
    proc.PauseFood();
    holder.Close();
    if (c.held == nullptr) std::filesystem::rename(shop.Local(kRenewal) + ".away", shop.Local(kRenewal));

    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].mode, 91);
    EXPECT_EQ(GbkToUtf8(seen[2].title), GbkToUtf8(c.message));
    EXPECT_EQ(FilePause(), c.file_after);
    EXPECT_EQ(RenewalRows(), c.renewal_after);
    // The image follows the file; a menu that cannot be read keeps the image it had.
    EXPECT_EQ(ImagePause(), c.file_after);
  }
}

// Two stations confirm the pause of one dish at the same moment; each saw it on sale.
TEST_F(PauseFoodTest, TwoStationsPausingAtOnceLeaveItPaused) {
  ProcessSignal ready[2], go[2];
  auto station = [&](int i) {
    return [&, i] {
      h::Use();
      std::vector<Shown> seen;
      Look(&seen);
      for (char c : std::string(kDish)) h::Key(static_cast<UINT>(c));
      h::Key(VK_RETURN);
      // Both pages are up before either station confirms.
      h::Call([&, i] {
        ready[i].Send();
        go[i].Wait();
      });
      h::Key(VK_RETURN);
      CProc proc;
      proc.PauseFood();
      return 0;
    };
  };
  ChildProcess a(station(0)), b(station(1));
  ASSERT_TRUE(ready[0].Wait());
  ASSERT_TRUE(ready[1].Wait());
  go[0].Send();
  go[1].Send();
  EXPECT_EQ(a.Wait(), 0);
  EXPECT_EQ(b.Wait(), 0);
  EXPECT_EQ(FilePause(), 1);
  // Both announcements counted, on one record.
  EXPECT_EQ(RenewalRows(), (Rows{{kMenu, 2}}));
}

// A second station's watcher sees the announcement and its menu shows the dish paused.
TEST_F(PauseFoodTest, SecondStationReloadsItsMenuAfterThePause) {
  WriteRenewal({{kMenu, 3}});
  ProcessSignal seenOnce, paused;
  ChildProcess second([&] {
    CProc::LoadFileImage(&images.renewal_seen, kRenewal, 1);
    seenOnce.Send();
    if (!paused.Wait()) return 10;
    CompareRenewal();
    if (change_count[watchFood].load() != 1) return 11;
    // The next lookup of a dish on that station takes the reloaded menu.
    h::Use();
    std::vector<Shown> seen;
    Script(kDish, true, false, &seen);
    CProc proc;
    proc.PauseFood();
    if (seen.size() < 2 || seen[1].kv.find("恢复供应") == std::string::npos) return 12;
    return change_count[watchFood].load() == 0 ? 0 : 13;
  });
  ASSERT_TRUE(seenOnce.Wait());
  std::vector<Shown> seen;
  Script(kDish, true, true, &seen);
  proc.PauseFood();
  paused.Send();
  EXPECT_EQ(second.Wait(), 0);
  EXPECT_EQ(RenewalRows(), (Rows{{kMenu, 4}}));
}

TEST_F(PauseFoodTest, PausePagePicture) {
  bool saved = false;
  h::Use();
  for (char c : std::string(kDish)) h::Key(static_cast<UINT>(c));
  h::Key(VK_RETURN);
  h::Call([&] { saved = h::SaveScreen(BinaryDir() + "/pause_food_page.png"); });
  h::Key(VK_ESCAPE);
  proc.PauseFood();
  EXPECT_TRUE(saved);
}

}  // namespace
