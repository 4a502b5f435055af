#pragma once
// The ordering screen on the demo shop: a table opened and held for an operator, the
// menu and layout images loaded, and helpers that find keys, run the screen on the
// headless back end and read the room's images.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "frontend/core/Session.h"
#include "common/core/StationIdentity.h"
#include "frontend/service/Rfd.h"
#include "common/core/RoomFiles.h"
#include "frontend/service/Rooms.h"
#include "platform/file/FileSystem.h"
#include "frontend/shell/Login.h"
#include "frontend/shell/LoginCore.h"
#include "frontend/shell/Threads.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Kit.h"
#include "storage/FieldText.h"
#include "tests/frontend/service/ShopFixture.h"
#include "tests/support/TempDir.h"

namespace rfdtest {

namespace h = ui::headless;

// The prompt on top: its message, key/value text and captions ("" for none).
inline std::string TopPrompt() {
  auto* prompt = dynamic_cast<CLogin*>(ui::Kit::Get().Top());
  if (!prompt) return "";
  std::string out = prompt->message_text + "|" + prompt->message_fill;
  for (int i = 0; i < prompt->key_count; ++i) out += "|" + prompt->keys[i].caption;
  return out;
}
inline bool Shows(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A screen whose memo prompt answers from the test.
class TestRfd : public CRfd {
 public:
  int memo_answer = 0;
  std::string discount_answer;
  int discount_asks = 0;

 protected:
  int AskMemo() override { return memo_answer; }
  std::string AskDiscountType() override {
    ++discount_asks;
    return discount_answer;
  }
};

class RfdTest : public ::testing::Test {
 public:
  void SetUp() override {
    ui::SetResourceFolder(shop.root() + "/res");
    ui::SetResourceSpace("kuv");
    SetStartupDefaults(false);
    pagedown = "下一页";
    pageup = "上一页";
    shop_grp = "00001";
    struct Load {
      TableImage* image;
      const char* file;
    } loads[] = {
        {&images.workshop, "work\\workshop"}, {&images.showfood, "work\\showfood"}, {&images.showmsg, "work\\showmsg"},
        {&images.worker, "work\\worker"},     {&images.staff, "work\\staff"},       {&images.agiotype, "work\\agiotype"},
        {&images.food, "food\\food"},         {&images.foodname, "food\\foodname"}, {&images.foodfeel, "food\\foodfeel"},
        {&images.foodgrp, "food\\foodgrp"},   {&images.fooddisp, "food\\fooddisp"}, {&images.fooddept, "food\\fooddept"},
        {&images.foodkind, "food\\foodkind"}, {&images.foodtime, "food\\foodtime"}, {&images.foodform, "food\\foodform"},
        {&images.foodterm, "food\\foodterm"}, {&images.need, "food\\need"},         {&images.needfeel, "food\\needfeel"},
        {&images.units, "food\\units"},
    };
    for (const Load& l : loads) {
      const std::string path = std::string("Y:\\zovur\\") + l.file + ".KUV";
      ASSERT_EQ(CProc::LoadFileImage(l.image, path, 0), 0) << path;
    }
    prompt_hooks() = DefaultPromptHooks();
    // Sends print: their jobs go to the shop's print folders.
    prn_path = "Y:\\zovur\\print";
    ASSERT_EQ(CProc::LoadFileImage(&images.ticket_buffer, "Y:\\zovur\\work\\printinf.KUV", 0), 0);
    ASSERT_EQ(CProc::LoadFileImage(&images.printgrp, "Y:\\zovur\\work\\printgrp.KUV", 0), 0);
    for (auto* f : {&feature.faster, &feature.oldsys, &feature.zjfood, &feature.quick, &feature.fristjcy,
                    &feature.nofdisp, &feature.oldneed, &feature.single})
      *f = 0;
    feature.mode_no = 5;
    escatime = 60;
    LogIn("00003", "11111");  // 赵楼面: page level 3, ordering and pausing
    OpenRoom("A03");
  }
  void TearDown() override {
    CProc proc;
    proc.Logout();
    menu_level = 1;
    menu_step = 1;
    capture_text = "";
  }

  static void LogIn(const std::string& user, const std::string& password) {
    CProc proc;
    ASSERT_EQ(proc.WorkerLogin(user, password, false), 0) << user;
  }

  void OpenRoom(const std::string& room) {
    CProc proc;
    oper.room_open = 1;
    ASSERT_EQ(proc.LockRoom(room), 0);
    cur_room_no = room;
    ASSERT_GE(proc.LoadRoomInfo(room), 0);
    ASSERT_EQ(proc.OpenTable(room), 0);
    ASSERT_EQ(proc.SetGuestsAndWaiter(room, 4), 0);
    ASSERT_EQ(proc.LoadRoomFiles(room), 0);
    hold_held = 1;  // as the table-lock thread sets it
    menu_level = 3;
    menu_step = 1;
  }

  // A screen prepared as the opener prepares it (without running it).
  static void Prepare(CRfd& screen, int pageLevel = 0) {
    screen.page_level = pageLevel > 0 ? pageLevel : std::max(1, oper.work_level.load());
    screen.panel_page = 98;
    screen.OpenTables();
  }
  // Prepared, laid out and run until the script queued before ends.
  static int Run(CRfd& screen, int pageLevel = 0) {
    Prepare(screen, pageLevel);
    const int result = screen.DoModal();
    screen.DetachRoom();
    return result;
  }

  // The centre of the first key (0-99) of the page with that code and caption ("" any).
  static CPoint KeyCentre(const std::string& code, const std::string& caption = "", int pageLevel = 0) {
    CRfd probe;
    Prepare(probe, pageLevel);
    probe.LoadLayout();
    for (int i = 0; i < CRfd::kKeys; ++i) {
      const RfdKey& k = probe.key(i);
      if (fieldtext::Trim(k.code) == code && (caption.empty() || k.caption == caption))
        return CPoint((k.left + k.right) / 2, (k.top + k.bottom) / 2);
    }
    ADD_FAILURE() << "no key " << code;
    return CPoint(0, 0);
  }
  // The centre of the dish key of the first category page.
  static CPoint DishCentre(const std::string& foodNo) {
    CRfd probe;
    Prepare(probe);
    probe.LoadLayout();
    for (int i = CRfd::kFirstGrid; i <= CRfd::kLastGrid; ++i)
      if (probe.key(i).memo == foodNo) return CPoint((probe.key(i).left + probe.key(i).right) / 2, probe.key(i).top + 10);
    ADD_FAILURE() << "no dish key " << foodNo;
    return CPoint(0, 0);
  }
  static void Click(CPoint p) { h::Click(p.x, p.y); }
  // Sets a field of every layout record with that code.
  static void SetLayout(const std::string& code, const std::string& field, int value) {
    CMemDbf layout;
    layout.Attach(&images.showfood);
    for (layout.GoTop(); rooms::OnRecord(layout); layout.Skip(1))
      if (layout.GetString("soft_no") == code) layout.SetInt(field, value);
  }
  static void Digits(const std::string& digits) {
    for (char c : digits) h::Key(static_cast<unsigned char>(c));
  }
  // Runs fn inside the screen's loop at this point of the script.
  static void At(std::function<void()> fn) { h::Call(std::move(fn)); }

  // The order lines of the current-room image: one field of each.
  static std::vector<std::string> Lines(const std::string& field) {
    CMemDbf lines;
    lines.Attach(&images.cur_food);
    std::vector<std::string> out;
    for (lines.GoTop(); rooms::OnRecord(lines); lines.Skip(1)) out.push_back(lines.GetString(field));
    return out;
  }
  static std::string Line(int record, const std::string& field) {
    CMemDbf lines;
    lines.Attach(&images.cur_food);
    lines.Go(record);
    return rooms::OnRecord(lines) ? lines.GetString(field) : "(none)";
  }
  static void SetLine(int record, const std::string& field, const std::string& value) {
    CMemDbf lines;
    lines.Attach(&images.cur_food);
    lines.Go(record);
    lines.SetString(field, value);
  }

  ShopInstallation shop;
};

}  // namespace rfdtest
