// The ordering screen repainting itself whole: 40 dish keys, 12 order rows and the 19
// bottom keys filled, full repaints through the screen's own painting. Prints the time
// of a frame as a fraction of a 16 ms display frame (goal: at most 1/16).
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "bench/FrameTimer.h"
#include "bench/ui/DemoStation.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "frontend/service/Rfd.h"
#include "platform/system/StationConfig.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Headless.h"
#include "storage/MemDbf.h"


int main() {
  const std::filesystem::path dir = StartDemoStation("kuv_order_bench");
  if (dir.empty()) return 1;
  pagedown = "PgDn";
  work_path = "Y:\\zovur\\work";
  food_path = "Y:\\zovur\\food";
  struct Load {
    TableImage* image;
    const char* path;
  } loads[] = {
      {&images.showfood, "Y:\\zovur\\work\\showfood.KUV"}, {&images.food, "Y:\\zovur\\food\\food.KUV"},
      {&images.foodgrp, "Y:\\zovur\\food\\foodgrp.KUV"},   {&images.fooddisp, "Y:\\zovur\\food\\fooddisp.KUV"},
      {&images.foodfeel, "Y:\\zovur\\food\\foodfeel.KUV"}, {&images.units, "Y:\\zovur\\food\\units.KUV"},
      {&images.cur_food, "Y:\\zovur\\day\\food_tmp.KUV"},  {&images.cur_feel, "Y:\\zovur\\day\\feel_tmp.KUV"},
      {&images.cur_bill, "Y:\\zovur\\day\\bill_tmp.KUV"},
  };
  // Loads nine tables from the demo folders: the screen's layout, the food tables, and the current
  // day's order tables.
  for (const Load& l : loads) CProc::LoadFileImage(l.image, l.path, 0);
  // One display group of 40 dishes, so the whole grid is filled.
  {
    CMemDbf food, members;
    food.Attach(&images.food);
    members.Attach(&images.foodgrp);
    int n = 0;
    // Adds food records to group 9999 until it holds 40 entries, counting only food_mode 0 and
    // wrapping to the top at end of table. A table with fewer than 40 such foods therefore repeats
    // them.
    for (food.GoTop(); n < 40; food.Skip(1)) {
      if (food.IsEof()) food.GoTop();
      if (food.GetInt("food_mode") != 0) continue;
      members.AppendBlank();
      // AppendBlank is followed by GoBottom, so the writes below go to the new blank record.
      members.GoBottom();
      members.SetString("grp_no", "9999");
      members.SetString("food_no", food.GetString("food_no"));
      // Stores the food's record number alongside its code in the group entry.
      members.SetInt("no", food.GetRecNo());
      ++n;
    }
  }

  CRfd screen;
  // page_level is set before OpenTables so the screen opens its tables at that level.
  screen.page_level = 1;
  screen.OpenTables();
  FrameTimes frames;
  int dishes = 0, rows = 0, bottom = 0;
  ui::headless::Call([&] {
    // Orders twelve dish numbers, then builds the order list and shows group 9999. Repaints
    // therefore have order rows and a filled dish grid to draw.
    for (const char* dish : {"0101", "0102", "0103", "0104", "0501", "0202", "0203", "0204", "0205", "0206",
                             "0401", "0201"})
      screen.OrderByNumber(dish);
    screen.BuildOrderList();
    screen.ShowGroupPage("9999");
    // These counts of non-empty captions (dish keys, bottom keys, and panel rows coded BOOK) only
    // feed the printed label; nothing checks them against the numbers the file header promises.
    for (int i = CRfd::kFirstGrid; i <= CRfd::kLastGrid; ++i) dishes += screen.key(i).caption.empty() ? 0 : 1;
    for (int i = CRfd::kFirstBottom; i < CRfd::kKeys; ++i) bottom += screen.key(i).caption.empty() ? 0 : 1;
    for (int i = 0; i < CRfd::kPanel; ++i) rows += screen.panel(i).code == "BOOK" && !screen.panel(i).caption.empty();
    frames = TimeFrames([&] {
      CClientDC dc(&screen);
      screen.PaintAll(&dc);
    });
  });
  // DoModal runs the queued measurement. DetachRoom comes after it and before the installation
  // folder is removed.
  screen.DoModal();
  screen.DetachRoom();
  std::filesystem::remove_all(dir);
  const std::string label = "ordering screen, full repaint of " + std::to_string(dishes) + " dish keys, " +
                            std::to_string(rows) + " order rows and " + std::to_string(bottom) + " bottom keys";
  PrintFrames(label.c_str(), frames, 1.0);
  return 0;
}
