#pragma once
// The room map on the demo shop, on the headless screen: the installation, the images
// the map and its prompts read, and helpers to find tiles and areas, read the prompt
// on top and build readroom tables of any shape.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "frontend/core/Session.h"
#include "common/core/StationIdentity.h"
#include "frontend/service/Rms.h"
#include "frontend/shell/Login.h"
#include "frontend/shell/LoginCore.h"
#include "frontend/shell/Threads.h"
#include "platform/file/File.h"
#include "platform/file/FileSystem.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Kit.h"
#include "storage/FieldText.h"
#include "tests/frontend/service/ShopFixture.h"
#include "tests/support/KuvTables.h"
#include "tests/support/TempDir.h"

namespace rmstest {

namespace h = ui::headless;

inline const char* kReadroomFields =
    "room_no:C:4,room_namc:C:10,room_name:C:10,floor_no:C:2,style_no:C:1,status:N:1,poll:N:6,"
    "poll_sum:N:10,bill_amt:N:10,bill_sum:N:10,bill_no:C:5,bill_name:C:20,bill_time:C:8,work_no:C:4,"
    "user_name:C:20,disp_flag:L:1,disp_mode:C:1,old_time:C:8,room_grp:C:4\n";

// One readroom record.
struct RoomRow {
  std::string no, namc, floor = "01";
  int status = 1;
  int amount = 0;
  bool shown = true;
  int mode = 3;
  std::string bill_no = "";
};

// CSV is UTF-8; the names here are GBK literals.
inline std::string ReadroomCsv(const std::vector<RoomRow>& rows) {
  std::string csv = kReadroomFields;
  for (const RoomRow& r : rows)
    csv += r.no + "," + GbkToUtf8(r.namc) + ",," + r.floor + ",1," + std::to_string(r.status) + ",0,0," +
           std::to_string(r.amount) + ",0," + r.bill_no + ",,,,," + (r.shown ? "T" : "F") + "," +
           std::to_string(r.mode) + ",,\n";
  return csv;
}

// n rooms "R1".."Rn" on floor 01, all open with their number as amount.
inline std::vector<RoomRow> NumberedRooms(int n, int status = 3) {
  std::vector<RoomRow> rows;
  for (int i = 1; i <= n; ++i) rows.push_back({"R" + std::to_string(i), "", "01", status, i});
  return rows;
}

// Writes the rows as run_path\readroom.KUV and loads its image.
inline void InstallReadroom(const std::vector<RoomRow>& rows) {
  const std::string bytes = TableBytes(ReadroomCsv(rows));
  CFile file;
  ASSERT_TRUE(file.Open(run_path + "\\readroom.KUV", CFile::modeCreate | CFile::modeWrite));
  file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  file.Close();
  images.readroom.Replace(bytes);
}

// Sets fields of the workshop image's first record.
inline void SetWorkshop(const std::vector<std::pair<std::string, int>>& values) {
  CMemDbf shop;
  shop.Attach(&images.workshop);
  shop.GoTop();
  for (const auto& [field, value] : values) shop.SetInt(field, value);
}

// The prompt on top: its message (or the USER caption its page moved it into), every
// caption of its page and its key/value text, so a test can look for a text wherever it shows.
inline std::string PromptText() {
  auto* prompt = dynamic_cast<CLogin*>(ui::Kit::Get().Top());
  if (!prompt) return "";
  std::string out = prompt->message_text + "|" + prompt->message_fill;
  for (int i = 0; i < prompt->key_count; ++i) out += "|" + prompt->keys[i].caption;
  return out;
}
inline int PromptMode() {
  auto* prompt = dynamic_cast<CLogin*>(ui::Kit::Get().Top());
  return prompt ? prompt->prompt_mode : 0;
}

inline void TypeKeys(const std::string& keys) {
  for (char c : keys) h::Key(static_cast<unsigned char>(c));
}

// A staff card through the keyboard-wedge reader: ';', the digits, '?' (with Shift).
inline void SwipeCard(const std::string& digits) {
  h::Key(VK_OEM_1);
  TypeKeys(digits);
  h::KeyDown(VK_SHIFT);
  h::Key(VK_OEM_2);
  h::KeyUp(VK_SHIFT);
  h::Advance(100);
}

inline COLORREF SkinPixel(UINT id, int x, int y) {
  CBitmap bitmap;
  EXPECT_TRUE(bitmap.LoadBitmap(id)) << id;
  return ColorFromPixel(bitmap.Pixels().At(x, y));
}

class RmsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::SetResourceFolder(shop.root() + "/res");
    ui::SetResourceSpace("kuv");
    SetStartupDefaults(false);
    shop_grp = "00001";
    struct Load {
      TableImage* image;
      const char* path;
    } loads[] = {
        {&images.workshop, "Y:\\zovur\\work\\workshop.KUV"}, {&images.showroom, "Y:\\zovur\\work\\showroom.KUV"},
        {&images.showmsg, "Y:\\zovur\\work\\showmsg.KUV"},   {&images.worker, "Y:\\zovur\\work\\worker.KUV"},
        {&images.staff, "Y:\\zovur\\work\\staff.KUV"},       {&images.worktime, "Y:\\zovur\\work\\worktime.KUV"},
    };
    for (const Load& l : loads) ASSERT_EQ(CProc::LoadFileImage(l.image, l.path, 0), 0) << l.path;
    prompt_hooks() = DefaultPromptHooks();
    Reset();
  }
  void TearDown() override { Reset(); }

  static void Reset() {
    CProc proc;
    proc.Logout();
    oper.cash_mode = 0;
    menu_level = 1;
    menu_step = 1;
    area_list = "";
    for (auto* f : {&feature.demo, &feature.faster, &feature.oldsys, &feature.kindfood}) *f = 0;
    period_no = 0;
    cid_count = 0;
    cid_found = 0;
    capture_text = "";
    status_text = "";
    refresh_tick = 0;
    LastErrorCode() = 0;
  }

  // A map built as the main window builds it, for reading tiles and areas before a run.
  struct Probe {
    CRms map;
    Probe() {
      map.LoadLayout();
      map.RefreshRooms();
    }
  };

  static CPoint Centre(int x0, int y0, int x1, int y1) { return CPoint((x0 + x1) / 2, (y0 + y1) / 2); }
  static CPoint TileCentre(const std::string& room) {
    Probe p;
    const int i = p.map.TileOfRoom(room);
    EXPECT_GE(i, 0) << room;
    if (i < 0) return CPoint(0, 0);
    const CRms::Tile& t = p.map.tile(i);
    return Centre(t.x0, t.y0, t.x1, t.y1);
  }
  static CPoint AreaCentre(const std::string& code, int page) {
    Probe p;
    for (int i = 0; i < p.map.area_count(); ++i) {
      const SoftKey& a = p.map.area(i);
      if (a.code == code && a.page == page) return Centre(a.left, a.top, a.right, a.bottom);
    }
    ADD_FAILURE() << "no area " << code << " on page " << page;
    return CPoint(0, 0);
  }
  static void ClickTile(const std::string& room) {
    const CPoint p = TileCentre(room);
    h::Click(p.x, p.y);
  }
  static void ClickArea(const std::string& code, int page = 1) {
    const CPoint p = AreaCentre(code, page);
    h::Click(p.x, p.y);
  }

  // Runs the map as the main window does; the script queued before ends it.
  static int RunMap(CRms& map) {
    map.LoadLayout();
    map.OpenReadroom();
    const int result = map.DoModal();
    map.CloseReadroom();
    return result;
  }

  // Notes what the prompt on top shows at this point of the script ("" for none).
  static void NotePrompt(std::vector<std::string>* seen) {
    h::Call([seen] { seen->push_back(PromptText()); });
  }

  ShopInstallation shop;
};

// Where the map draws a table, for tests of other screens that start from the map.
struct MapPoints : RmsTest {
  using RmsTest::TileCentre;
};

}  // namespace rmstest
