/*
 * Prints the per-floor sales list and the per-floor category list from a seven-line food_log, and
 * compares what reaches a captured bill printer with golden text files. The fixture loads the
 * floor, category and food images and writes the log before each test. Each test queues a headless
 * key that answers the print routine's prompt: return prints and escape prints nothing. The global
 * cutfloor flag decides whether lists are cut, and TearDown clears it so later tests start uncut.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <tuple>
#include <vector>

#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "platform/file/FileSystem.h"
#include "platform/ui/Headless.h"
#include "tests/frontend/billing/SettleFixture.h"
#include "tests/frontend/close/PrinterCapture.h"
#include "tests/frontend/service/ShopFixture.h"
#include "tests/support/Golden.h"

namespace {

using namespace settletest;

// Builds one food_log row. Fields in more are appended after the defaults rather than replacing
// them, so a row given bill_mode 1 still holds the default bill_mode 0 earlier in the list.
Row Line(const std::string& food, const std::string& name, const std::string& kind, const std::string& floor,
         int amount, int64_t money, const std::string& units, Row more = {}) {
  Row r = {{"food_no", food}, {"food_namc", name}, {"kind_no", kind}, {"floor_no", floor}, {"amount", std::to_string(amount)},
           {"money", std::to_string(money)}, {"units", units}, {"bill_mode", "0"}};
  r.insert(r.end(), more.begin(), more.end());
  return r;
}

// A day on three floors: a dish sold on two floors in two units, a voided line, a dish
// only given away, and a category not counted per floor.
class FloorLists : public ::testing::Test {
 protected:
  void SetUp() override {
    // Loads each file into its global image. The streamed file name shows which load failed, and a
    // fatal failure here ends SetUp so the test body does not run.
    for (auto [image, folder, file] : {std::tuple{&images.floor, work_path.Get(), "floor.KUV"},
                                       {&images.foodkind, food_path.Get(), "foodkind.KUV"},
                                       {&images.food, food_path.Get(), "food.KUV"}})
      ASSERT_EQ(CProc::LoadFileImage(image, folder + "\\" + file, 1), 0) << file;
    // Dish 0201 has five lines. Three are on floor 01: two in unit 0001 and one in 0002. One is on
    // floor 02, and one with blank units is on floor 03. The bill_mode 1 line is the voided one,
    // and the money 0 tend line is the giveaway.
    const std::vector<Row> lines = {
        Line("0201", "宫保鸡丁", "02", "01", 2, 7600, "0001"),
        Line("0201", "宫保鸡丁", "02", "02", 1, 3800, "0001"),
        Line("0202", "鱼香肉丝", "02", "01", 1, 0, "0001", {{"tend", "1"}}),
        Line("0201", "宫保鸡丁", "02", "01", 1, 2000, "0002"),
        Line("0201", "宫保鸡丁", "02", "01", 5, 19000, "0001", {{"bill_mode", "1"}}),
        Line("0201", "宫保鸡丁", "02", "03", 1, 3800, "    "),
        Line("0401", "酸辣汤", "04", "01", 1, 2800, "0001"),
    };
    for (const Row& r : lines) ASSERT_TRUE(AddRow(Log("food_log"), r));
    disp_name = "王小二";
    // The printer has to be linked to the pseudo-terminal, or every Printed() below would read
    // nothing.
    ASSERT_TRUE(printer_.ok());
  }
  // cutfloor is a global flag, so it is cleared here for the tests that follow.
  void TearDown() override { feature.cutfloor = 0; }
  std::string Printed() { return printer_.Printed(); }
  // Declared before printer_, so the shop and its root exist when the capture points drive Y: at
  // it.
  SettleShop s;
  BillPrinterCapture printer_{s.shop().root()};
};

TEST_F(FloorLists, BothVariantsWithAndWithoutCutting) {
  struct Case {
    const char* golden;
    bool byMenu;
    bool cut;
  };
  const Case cases[] = {{"floor-sales", false, false},
                        {"floor-sales-cut", false, true},
                        {"floor-kind", true, false},
                        {"floor-kind-cut", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    feature.cutfloor = c.cut ? 1 : 0;
    // Return answers the print routine's prompt. Printed() drains everything received since the
    // last read, so each case compares only its own output.
    ui::headless::Key(VK_RETURN);
    if (c.byMenu)
      s.proc.PrintFloorKindList();
    else
      s.proc.PrintFloorSalesList();
    const std::string got = ShowBytes(Printed());
    EXPECT_TRUE(MatchesGolden(std::string("frontend/close/golden/") + c.golden + ".txt", got)) << got;
  }
}

// With cutfloor only a list of more than ten lines ends itself; the run always ends once.
TEST_F(FloorLists, CuttingEndsOnlyLongLists) {
  feature.cutfloor = 1;
  // The sequence counted as the end of a list, in the same ShowBytes form as the captured output.
  const std::string end = ShowBytes(std::string("\x1b" "d\x0f"));
  struct Case {
    int seafood;  // one line each, after the hot dishes' short lists
    size_t ends;
  };
  // written carries over between cases, so the second case adds just one line to the ten already
  // logged: 10 lines print one end and 11 print two.
  int written = 0;
  for (const Case& c : {Case{10, 1}, Case{11, 2}}) {
    for (; written < c.seafood; ++written) {
      // Codes stay four digits: written 3 gives 0303 and written 10 gives 0310.
      const std::string no = "03" + std::string(written < 10 ? "0" : "") + std::to_string(written);
      ASSERT_TRUE(AddRow(Log("food_log"), Line(no, "鱼" + no, "03", "01", 1, 1000, "    ")));
    }
    ui::headless::Key(VK_RETURN);
    s.proc.PrintFloorSalesList();
    const std::string got = ShowBytes(Printed());
    size_t ends = 0;
    // Counts every occurrence by searching again one byte past each hit.
    for (size_t at = got.find(end); at != std::string::npos; at = got.find(end, at + 1)) ++ends;
    EXPECT_EQ(ends, c.ends) << c.seafood << "\n" << got;
  }
}

TEST_F(FloorLists, NoPrintsNothing) {
  // Escape refuses the prompt, so nothing at all may reach the printer.
  ui::headless::Key(VK_ESCAPE);
  s.proc.PrintFloorSalesList();
  EXPECT_EQ(Printed(), "");
}

// An unreadable log stops instead of listing what the image held before.
TEST_F(FloorLists, UnreadableLogListsNothing) {
  // The food image is filled from the log first and then the file is removed. A list that fell
  // back on the image would therefore still print something.
  ASSERT_EQ(CProc::LoadFileImage(&images.cur_food, Log("food_log"), 1), 0);
  ASSERT_EQ(::unlink(s.shop().Local(Log("food_log")).c_str()), 0);
  ui::headless::Key(VK_RETURN);
  s.proc.PrintFloorSalesList();
  EXPECT_EQ(Printed(), "");
}

}  // namespace
