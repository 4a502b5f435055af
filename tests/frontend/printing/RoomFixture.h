#pragma once
// The demo shop with room A01 open and locked by this station, its images loaded, and
// helpers that enter order and taste lines into the current-room images as the ordering
// screen does (state blank or 0).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "frontend/printing/PrintHooks.h"
#include "frontend/shell/Threads.h"
#include "storage/Dbf.h"
#include "storage/MemDbf.h"
#include "tests/frontend/service/ShopFixture.h"

class RoomTest : public ::testing::Test {
 public:
  void SetUp() override {
    SetStartupDefaults(false);
    LogInOperator("1001", "张三");
    ASSERT_EQ(proc.LockRoom(room), 0);
    hold_held = 1;
    cur_room_no = room;
    ASSERT_GE(proc.LoadRoomInfo(room), 0);
    ASSERT_EQ(proc.OpenTable(room), 0);
    ASSERT_EQ(proc.LoadRoomFiles(room), 0);
    prn_path = "Y:\\zovur\\print";
    // The documents being built, as the catalogue loads them at the start.
    for (TableImage* buffer : {&images.ticket_buffer, &images.bill_buffer})
      ASSERT_EQ(CProc::LoadFileImage(buffer, "Y:\\zovur\\work\\printinf.KUV", 1), 0);
    printing::Prompts().message = [this](CProc&, const std::string& text) { messages.push_back(text); };
  }
  void TearDown() override {
    CDbf::SetAppendHook(nullptr);
    printing::Prompts() = printing::DefaultPrompts();
    hold_held = 0;
  }
  struct Line {
    std::string no{}, food_no{}, name{}, print_no{}, kind_no{};
    int amount = 1;
    std::string units = "0001";
    int64_t money = 0;
  };
  struct Taste {
    std::string no{}, name{};
    int amount = 0;
    std::string print_no{};
    int print = 1, method = 0, feel_mode = 0;
  };
  // Appends to the current-room images; sent stays blank unless given.
  static int AddLine(const Line& l, const char* sent = "") {
    CMemDbf c;
    c.Attach(&images.cur_food);
    c.AppendBlank();
    c.SetString("no", l.no);
    c.SetString("food_no", l.food_no);
    c.SetString("food_namc", l.name);
    c.SetString("food_name", l.name);
    c.SetString("print_no", l.print_no);
    c.SetString("kind_no", l.kind_no);
    c.SetInt("amount", l.amount);
    c.SetString("units", l.units);
    c.SetMoney("money", l.money);
    c.SetString("room_no", room);
    c.SetString("user_name", "张三");
    c.SetString("enter_date", "2024.03.04");
    c.SetString("enter_time", "10:00:00");
    c.SetString("sent", sent);
    return c.GetRecNo();
  }
  static int AddTaste(const Taste& t, const char* sent = "") {
    CMemDbf c;
    c.Attach(&images.cur_feel);
    c.AppendBlank();
    c.SetString("no", t.no);
    c.SetString("feel_name", t.name);
    c.SetString("feel_namc", t.name);
    c.SetInt("amount", t.amount);
    c.SetString("print_no", t.print_no);
    c.SetInt("print", t.print);
    c.SetInt("method", t.method);
    c.SetInt("feel_mode", t.feel_mode);
    c.SetString("room_no", room);
    c.SetString("sent", sent);
    return c.GetRecNo();
  }
  // One field of every live record, of an image or of a room file ("food", "feel").
  static std::vector<std::string> ImageColumn(TableImage& image, const char* field) {
    std::vector<std::string> out;
    CMemDbf c;
    c.Attach(&image);
    for (c.GoTop(); !c.IsEof(); c.Skip(1)) out.push_back(c.GetString(field));
    return out;
  }
  static std::string RoomFile(const char* kind) {
    return std::string("Y:\\zovur\\tmp\\") + kind + "\\" + kind + room + ".KUV";
  }
  static std::vector<std::string> FileColumn(const char* kind, const char* field) {
    return Column(RoomFile(kind), field);
  }

  static constexpr const char* room = "A01";
  ShopInstallation shop;
  CProc proc;
  std::vector<std::string> messages;
};
