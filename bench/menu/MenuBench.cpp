// The menu screen on a generated menu of 5,000 dishes (three tastes each, a set meal of
// four members in every twentieth, requirement tastes in proportion): what the editors
// do after a structural change (reload the food, taste-link and group images, run the
// food list with and without a search text and a set meal's members) against reading the
// same three files whole. Goal: at most 2x. A structural change adds or removes records,
// so each reload reads a menu of another length than the one before: the images of 5,000
// and of 5,001 dishes take turns, and so do the raw reads. Then the full repaint of the
// food list alone (goal: 1 ms a frame).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "backoffice/app/App.h"
#include "backoffice/menu/Foodcard.h"
#include "backoffice/shell/State.h"
#include "bench/FrameTimer.h"
#include "bench/RatioReporter.h"
#include "bench/catalogue/LargeShop.h"
#include "common/core/MessageHook.h"
#include "common/core/Proc.h"
#include "platform/file/FileSystem.h"
#include "platform/system/StationConfig.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Headless.h"
#include "tools/demo/DemoInstallation.h"

namespace fs = std::filesystem;

namespace {

// The size of the generated menu; the changed menu has one dish more, and the set meals and group
// rows are derived from this count.
constexpr int kDishes = 5000;

// The local file of the folder whose name matches without regard to case.
std::string LocalFile(const fs::path& folder, const std::string& name) {
  // Lower-cases byte by byte with std::tolower, so names that differ only in case compare equal.
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  // Returns the first directory entry whose name equals the wanted one in either case. With no
  // match, the name is joined to the folder as given, so a file that does not exist yet still gets
  // a path.
  for (const auto& e : fs::directory_iterator(folder))
    if (lower(e.path().filename().string()) == lower(name)) return e.path().string();
  return (folder / name).string();
}

// Four-digit, zero-padded dish numbers taken modulo 10000: 7 gives "0007", 5001 gives "5001" and
// 10003 would give "0003".
std::string Number(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%04d", n % 10000);
  return b;
}

// The generated menu of the number of dishes, in the folder under the demo's file names.
void WriteMenu(const fs::path& demoFolder, const fs::path& folder, int dishes) {
  // Names each output file after the demo's own file, case included, so the generated files
  // replace the demo's tables instead of sitting beside them.
  auto file = [&](const std::string& name) {
    return (folder / fs::path(LocalFile(demoFolder, name)).filename()).string();
  };
  WriteLocal(file("food.kuv"),
             BuildTable({{"food_no", 'C', 4}, {"food_namc", 'C', 20}, {"food_name", 'C', 20}, {"kind_no", 'C', 2},
                         {"print_no", 'C', 2}, {"food_mode", 'N', 1}, {"deal", 'N', 3}, {"price", 'N', 8},
                         {"current", 'N', 1}, {"pause", 'N', 1}, {"food_max", 'N', 4}, {"units", 'C', 4},
                         {"charge", 'N', 1}, {"can_tend", 'N', 1}, {"discount", 'N', 1}, {"rich", 'N', 1},
                         {"rehow", 'N', 1}, {"print", 'N', 1}},
                        dishes, [](int r, int f) -> std::string {
                          switch (f) {
                            // Dish numbers run from 0001; the kind cycles through 01 to 08 and the
                            // print number through 01 to 04.
                            case 0: return Number(r + 1);
                            case 1: return "菜品" + std::to_string(r);
                            case 2: return "Dish " + std::to_string(r);
                            case 3: return "0" + std::to_string(1 + r % 8);
                            case 4: return "0" + std::to_string(1 + r % 4);
                            // Every twentieth dish, from the first (0001, 0021, 0041, ...), is a
                            // set meal, and every fiftieth is paused.
                            case 5: return r % 20 == 0 ? "2" : "0";
                            case 7: return std::to_string(1000 + r);
                            case 9: return r % 50 == 0 ? "1" : "0";
                            case 11: return "0001";
                            default: return "1";
                          }
                        }));
  WriteLocal(file("foodfeel.kuv"),
             BuildTable({{"food_no", 'C', 4}, {"feel_no", 'C', 4}, {"feel_namc", 'C', 10}, {"feel_name", 'C', 10},
                         {"feel_price", 'N', 8}, {"deal", 'N', 3}, {"units", 'C', 4}, {"print", 'N', 1},
                         {"print_no", 'C', 2}, {"feel_mode", 'N', 1}, {"method", 'N', 1}, {"seat", 'C', 4},
                         {"taste_no", 'C', 4}},
                        3 * dishes, [](int r, int f) -> std::string {
                          switch (f) {
                            // Three taste rows per dish: r / 3 + 1 gives the dish, and r % 3 gives
                            // tastes 01 to 03 priced 0, 100 and 200. Rows 3 to 5 belong to dish
                            // 0002.
                            case 0: return Number(r / 3 + 1);
                            case 1: return "0" + std::to_string(r % 3 + 1);
                            case 2: return "口味" + std::to_string(r % 3);
                            case 3: return "Taste " + std::to_string(r % 3);
                            case 4: return std::to_string(100 * (r % 3));
                            case 9: return std::to_string(r % 6);
                            case 12: return Number(r % 8 + 1);
                            default: return "1";
                          }
                        }));
  WriteLocal(file("foodgrp.kuv"),
             BuildTable({{"grp_no", 'C', 4}, {"food_no", 'C', 4}, {"no", 'N', 6}, {"units", 'C', 4}, {"deal", 'N', 3}},
                        dishes / 20 * 4, [](int r, int f) -> std::string {
                          // Four member rows per set meal: rows 0 to 3 give set meal 0001 with
                          // members 0002 to 0005, and rows 4 to 7 give set meal 0021 with 0022 to
                          // 0025, matching the dishes marked as set meals above. Both 5,000 and
                          // 5,001 dishes give 5000 / 20 * 4 = 1000 rows.
                          const int group = (r / 4) * 20 + 1, member = group + 1 + r % 4;
                          switch (f) {
                            case 0: return Number(group);
                            case 1: return Number(member);
                            case 2: return std::to_string(member);
                            case 3: return "0001";
                            default: return "1";
                          }
                        }));
  WriteLocal(file("needfeel.kuv"),
             BuildTable({{"need_no", 'C', 1}, {"feel_no", 'C', 2}, {"feel_namc", 'C', 10}, {"feel_name", 'C', 10},
                         {"print", 'N', 1}, {"method", 'C', 1}, {"feel_mode", 'C', 1}, {"deal", 'N', 8},
                         {"feel_price", 'N', 8}, {"style_no", 'C', 1}, {"print_no", 'C', 2}, {"units", 'C', 4},
                         {"seat", 'C', 4}},
                        500, [](int r, int f) -> std::string {
                          // Five requirement groups of 100 rows each, with taste numbers 10 to 99
                          // repeating within a group.
                          return f == 0 ? std::to_string(1 + r / 100) : f == 1 ? std::to_string(10 + r % 90) : "1";
                        }));
}

}  // namespace

int main(int argc, char** argv) {
  // Called first, before the installation and the tables are built.
  SteadyAllocator();
  // A fresh folder for this run, removed again at the end.
  const fs::path root = UniqueBenchFolder("kuv-menu-bench");
  std::string error;
  if (!demo::BuildDemoInstallation(KUV_DATA_DIR, root.string(), &error)) {
    std::fprintf(stderr, "demo installation: %s\n", error.c_str());
    return 1;
  }
  const fs::path foodFolder = root / "zovur" / "food";
  const fs::path changedFolder = root / "zovur" / "food2";  // the menu after a food was added
  fs::create_directories(changedFolder);
  // The 5,000-dish menu overwrites the demo's food tables. The 5,001-dish menu goes to food2, also
  // under the demo's file names, which are taken from the food folder in both calls.
  WriteMenu(foodFolder, foodFolder, kDishes);
  WriteMenu(foodFolder, changedFolder, kDishes + 1);
  // Message box texts are printed to standard error.
  SetMessageBoxHook([](const std::string& text, const std::string&) { std::fprintf(stderr, "message: %s\n", text.c_str()); });
  StationConfig::LoadText(demo::StationConfText(root.string()));
  ui::headless::Use();
  ui::SetResourceFolder((root / "res").string());
  ui::SetResourceSpace("bex");
  // The shared state is reset before the app loads its startup tables into it.
  bex::ResetState();
  bex::CBexApp app;
  app.program_folder = (root / "program").string() + "/";
  app.LoadStartupTables();
  bex::State& s = bex::state();
  // Marks the operator as logged in, with the food read and replace flags set to 1.
  s.oper.logged_in = s.oper.food_read = s.oper.food_repl = 1;

  // Raw-read lists for the two menus: index 0 for the food folder and index 1 for food2, each with
  // the same three file names.
  std::vector<std::string> files[2];
  for (const char* name : {"food.kuv", "foodfeel.kuv", "foodgrp.kuv"}) {
    files[0].push_back(LocalFile(foodFolder, name));
    files[1].push_back((changedFolder / fs::path(files[0].back()).filename()).string());
  }
  // The two folders a reload alternates between, in the back office's own path form; the second is
  // the first with "2" appended.
  const std::string folders[2] = {s.folders.food_path, s.folders.food_path + "2"};
  struct Reload {
    TableImage* image;
    const char* path;
    // Pointer to the CProc member that is attached to the reloaded image.
    CMemDbf bex::CProc::*cursor;
  };
  const Reload reloads[] = {{&s.images.food, "\\food.kuv", &bex::CProc::food},
                            {&s.images.foodfeel, "\\foodfeel.kuv", &bex::CProc::foodfeel},
                            {&s.images.foodgrp, "\\foodgrp.kuv", &bex::CProc::foodgrp}};

  bex::CFoodcard screen;
  RatioReporter reporter;
  FrameTimes frameStats;
  int lines = 0;
  ui::headless::Call([&] {
    bex::CProc& proc = screen.proc;
    auto repaint = [&] {
      screen.Invalidate();
      screen.UpdateWindow();
    };
    int turn = 0;
    auto reload = [&] {
      // A new listing cache for each reload, living only for that reload.
      FolderListingCache listings;  // as a menu command keeps its folder's listing
      // Flips between 1 and 0, so the first reload reads the 5,001-dish menu in folders[1] and the
      // next reads the 5,000-dish one. No two reloads in a row read menus of the same length.
      turn ^= 1;
      for (const Reload& r : reloads) {
        ::CProc::LoadFileImage(r.image, folders[turn] + r.path, 0);
        (proc.*r.cursor).Attach(r.image);
      }
    };
    auto views = [&] {
      proc.menu.search = "Dish 12";  // a clerk looking for one dish
      proc.ShowFoodList();
      proc.menu.search.clear();
      proc.view.selection[0] = "0021";  // a set meal
      // After set meal 0021 is selected, its members are shown and the food list is run again with
      // the search cleared.
      proc.ShowGroupContents(-1);
      proc.ShowFoodList();
    };
    // Reload and views together form the pair compared with raw_read; reload and views alone give
    // the split between them.
    benchmark::RegisterBenchmark("reload_views", [&](benchmark::State& st) {
      for (auto _ : st) {
        reload();
        views();
      }
    });
    benchmark::RegisterBenchmark("reload", [&](benchmark::State& st) {
      for (auto _ : st) reload();
    });
    benchmark::RegisterBenchmark("views", [&](benchmark::State& st) {
      for (auto _ : st) views();
    });
    int rawTurn = 0;
    benchmark::RegisterBenchmark("raw_read", [&](benchmark::State& st) {
      // rawTurn flips like turn, so the raw reads alternate between the two menus' files in the
      // same order. DoNotOptimize keeps the byte total, and with it the reads, from being
      // discarded.
      for (auto _ : st) benchmark::DoNotOptimize(PlainRead(files[rawTurn ^= 1]));
    });
    // Runs until steady, comparing reload_views with raw_read as a pair.
    steady::RunUntilSteady(argc, argv, &reporter, {{"reload_views", "raw_read"}});
    // The full repaint alone, against its own frame goal.
    proc.ShowFoodList();
    // Counts the food list's lines: the slots after kFirstGroup up to 2 * kFirstGroup - 1 whose
    // code is FOOD and whose caption is longer than one character. The count only labels the
    // printed frame result.
    for (int i = bex::CProc::kFirstGroup + 1; i < 2 * bex::CProc::kFirstGroup; ++i)
      lines += proc.slots[static_cast<size_t>(i)].code == "FOOD" && proc.slots[static_cast<size_t>(i)].caption.size() > 1;
    // Times the full repaint of the screen, invalidate then update, after the list has been shown
    // once.
    frameStats = TimeFrames(repaint);
  });
  // Escape is queued before the screen's modal run begins.
  ui::headless::Key(VK_ESCAPE);
  screen.DoModal();
  // Each ratio is judged against a goal of 2x, with all three measured against the same raw reads.
  steady::PrintRatio(reporter, "reload_views", "raw_read", "reload and views / raw read of the three files", 2);
  steady::PrintRatio(reporter, "reload", "raw_read", "reload alone / raw read", 2);
  steady::PrintRatio(reporter, "views", "raw_read", "views alone / raw read", 2);
  const std::string label = "food list, full repaint of its keys and " + std::to_string(lines) + " lines";
  // Frames are judged against a goal of 1 ms.
  PrintFrames(label.c_str(), frameStats, 1.0);
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing; the exit status stays 0 either
  // way.
  fs::remove_all(root, ec);
  return 0;
}
