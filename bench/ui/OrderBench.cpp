// The ordering screen repainting itself whole: 40 dish keys, 12 order rows and the 19
// bottom keys filled, full repaints through the screen's own painting. Prints the time
// of a frame as a fraction of a 16 ms display frame (goal: at most 1/16).
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "bench/ui/DemoStation.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "frontend/service/Rfd.h"
#include "platform/system/StationConfig.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Headless.h"
#include "storage/MemDbf.h"

namespace {

double Now() {
  // <chrono> does not build with GBK literals; timespec_get is the wall clock.
  std::timespec t{};
  std::timespec_get(&t, TIME_UTC);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

}  // namespace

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
  for (const Load& l : loads) CProc::LoadFileImage(l.image, l.path, 0);
  // One display group of 40 dishes, so the whole grid is filled.
  {
    CMemDbf food, members;
    food.Attach(&images.food);
    members.Attach(&images.foodgrp);
    int n = 0;
    for (food.GoTop(); n < 40; food.Skip(1)) {
      if (food.IsEof()) food.GoTop();
      if (food.GetInt("food_mode") != 0) continue;
      members.AppendBlank();
      members.GoBottom();
      members.SetString("grp_no", "9999");
      members.SetString("food_no", food.GetString("food_no"));
      members.SetInt("no", food.GetRecNo());
      ++n;
    }
  }

  CRfd screen;
  screen.page_level = 1;
  screen.OpenTables();
  double msPerFrame = 0;
  const int frames = 200;
  int dishes = 0, rows = 0, bottom = 0;
  ui::headless::Call([&] {
    for (const char* dish : {"0101", "0102", "0103", "0104", "0501", "0202", "0203", "0204", "0205", "0206",
                             "0401", "0201"})
      screen.OrderByNumber(dish);
    screen.BuildOrderList();
    screen.ShowGroupPage("9999");
    for (int i = CRfd::kFirstGrid; i <= CRfd::kLastGrid; ++i) dishes += screen.key(i).caption.empty() ? 0 : 1;
    for (int i = CRfd::kFirstBottom; i < CRfd::kKeys; ++i) bottom += screen.key(i).caption.empty() ? 0 : 1;
    for (int i = 0; i < CRfd::kPanel; ++i) rows += screen.panel(i).code == "BOOK" && !screen.panel(i).caption.empty();
    {
      CClientDC warm(&screen);
      screen.PaintAll(&warm);  // fills the glyph cache
    }
    const double start = Now();
    for (int i = 0; i < frames; ++i) {
      CClientDC dc(&screen);
      screen.PaintAll(&dc);
    }
    msPerFrame = (Now() - start) / frames;
  });
  screen.DoModal();
  screen.DetachRoom();
  std::filesystem::remove_all(dir);
  std::printf("ordering screen, full repaint of %d dish keys, %d order rows and %d bottom keys: %.3f ms per frame, "
              "%.4f of a 16 ms frame (goal at most 1/16 = 0.0625)\n",
              dishes, rows, bottom, msPerFrame, msPerFrame / 16.0);
  return 0;
}
