// The room map itself repainting a floor of 100 tables: the demo installation, a
// readroom of 100 rooms in every status on a 10 x 10 grid, full repaints through the
// map's own painting. Prints ms per frame.
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "bench/FrameTimer.h"
#include "bench/ui/DemoStation.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "frontend/service/Rms.h"
#include "platform/file/File.h"
#include "platform/system/StationConfig.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Headless.h"
#include "tools/kuvtab/KuvTable.h"

namespace {

// Writes a column spec line and 100 room rows as CSV, then encodes them into table bytes. If
// either step fails, it prints the error and returns an empty string.
std::string ReadroomBytes() {
  std::string csv =
      "room_no:C:4,room_namc:C:10,room_name:C:10,floor_no:C:2,style_no:C:1,status:N:1,poll:N:6,"
      "poll_sum:N:10,bill_amt:N:10,bill_sum:N:10,bill_no:C:5,bill_name:C:20,bill_time:C:8,work_no:C:4,"
      "user_name:C:20,disp_flag:L:1,disp_mode:C:1,old_time:C:8,room_grp:C:4\n";
  const char* names[] = {"\xE5\xA4\xA7\xE5\x8E\x85", "\xE5\x8C\x85\xE9\x97\xB4", "\xE9\x9B\x85\xE5\xBA\xA7"};
  for (int i = 0; i < 100; ++i) {
    // Status cycles through 0..6, so every status appears across the floor. The bill amount is
    // 1234 × (i + 1): for example, room T004 gets status 4 and bill 6170. Only rows with status 5
    // carry bill number "00001".
    const int status = i % 7;
    char row[160];
    std::snprintf(row, sizeof row, "T%03d,%s%d,,01,1,%d,4,0,%d,0,%s,,,,,T,3,,\n", i, names[i % 3], i, status,
                  1234 * (i + 1), status == 5 ? "00001" : "");
    csv += row;
  }
  kuvtab::Table table;
  std::string error, bytes;
  if (!kuvtab::TableFromCsv(csv, &table, &error) ||
      !kuvtab::EncodeKuv(table, kuvtab::Date{2024, 1, 1}, &bytes, &error)) {
    std::fprintf(stderr, "readroom: %s\n", error.c_str());
    return std::string();
  }
  return bytes;
}

struct Result {
  FrameTimes frames;
  // The number of tables visible on the first page; it is used only in the printed label.
  int tiles = 0;
};

void Measure(CRms* map, Result* result) {
  // Counts the page's tiles that have a picture and a paging value of 0, meaning the tables
  // actually drawn, before the timed repaints begin.
  for (int i = 0; i < map->page_size(); ++i)
    if (map->tile(i).picture != CRms::kEmptyTile && map->tile(i).paging == 0) ++result->tiles;
  result->frames = TimeFrames([&] {
    CClientDC dc(map);  // released: composed onto the screen
    map->PaintAll(&dc);
  });
}

}  // namespace

int main() {
  const std::filesystem::path dir = StartDemoStation("kuv_map_bench");
  if (dir.empty()) return 1;
  run_path = "Y:\\zovur\\run";
  work_path = "Y:\\zovur\\work";
  CProc::LoadFileImage(&images.workshop, "Y:\\zovur\\work\\workshop.KUV", 0);
  CProc::LoadFileImage(&images.showroom, "Y:\\zovur\\work\\showroom.KUV", 0);
  // The room table comes from the generated bytes, not from a file, so the map shows the hundred
  // rooms built above.
  images.readroom.Replace(ReadroomBytes());
  // 100 tables on one page: ten columns of ten rows, 56 x 50 pixels each.
  {
    // The layout values are written into the first workshop record while the map does not yet
    // exist. The scope closes this handle before the map is created and loads its layout.
    CMemDbf shop;
    shop.Attach(&images.workshop);
    shop.GoTop();
    for (auto [field, value] : {std::pair<const char*, int>{"tabx", 10}, {"taby", 10}, {"width", 55},
                                {"hight", 50}, {"gapx", 3}, {"gapy", 3}, {"top", 45}, {"left", 8}})
      shop.SetInt(field, value);
  }

  CRms map;
  Result result;
  map.LoadLayout();
  // The measurement is handed to the headless loop before DoModal is entered; the order screen and
  // paint benchmarks follow the same order.
  ui::headless::Call([&] { Measure(&map, &result); });
  map.DoModal();
  // The temporary installation is removed before the results are printed, so a failed print leaves
  // nothing behind.
  std::filesystem::remove_all(dir);
  const std::string label = "room map, full repaint of " + std::to_string(result.tiles) + " tables and the side panel";
  PrintFrames(label.c_str(), result.frames, 1.0);
  return 0;
}
