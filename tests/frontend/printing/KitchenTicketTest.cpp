// What every kitchen ticket shares: dish and taste lines, routing, the floor line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/core/Images.h"
#include "frontend/core/Session.h"
#include "frontend/printing/KitchenTicket.h"
#include "platform/file/FileSystem.h"
#include "tests/support/KuvTables.h"

namespace {

using V = std::vector<std::string>;

// Each dish line begins with " 16 0". Money is given in cents and printed with two decimals (1234
// gives 12.34, 5 gives 0.05, -50 gives -0.50) so that it ends at byte 24. With a 19-byte dish, the
// money goes on a second line, padded with spaces so it ends at the same byte.
TEST(KitchenTicket, DishLinesWithMoneyEndAtByte24) {
  struct Case {
    std::string dish;
    int64_t money;
    bool withMoney;
    V lines;
  } cases[] = {
      {"1份 宫保鸡丁xxx", 1234, true, {" 16 01份 宫保鸡丁xxx    12.34"}},         // 15 + 5
      {"1份 宫保鸡丁xxxxxxx", 1234, true, {" 16 01份 宫保鸡丁xxxxxxx", " 16 0                   12.34"}},  // 19 + 5
      {"1份 米饭", 5, true, {" 16 01份 米饭            0.05"}},
      {"1份 米饭", -50, true, {" 16 01份 米饭           -0.50"}},
      {"1份 米饭", 1234, false, {" 16 01份 米饭"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ticket::DishLines(c.dish, c.money, c.withMoney), c.lines) << c.dish;
    if (c.withMoney) {
      // Only a line that carries money has the fixed length of 5 bytes of prefix plus 24 bytes of
      // text.
      EXPECT_EQ(c.lines.back().size(), 5u + 24u) << c.dish;
    }
  }
}

// Worked example: "/" plus a 10-byte taste takes 11 bytes, and adding a second one would make 22,
// which is over 20, so it wraps. In summary mode the continuation line drops its leading slash. A
// single text over 20 bytes follows an empty line, a lead comes before the first slash, and no
// texts give no lines.
TEST(KitchenTicket, TasteLinesWrapAt20Bytes) {
  const std::string ten = "少辣多葱xx";  // 10 bytes
  struct Case {
    std::string lead;
    V texts;
    bool summary;
    V lines;
  } cases[] = {
      {"", {ten, ten, "ab"}, false, {" 16 1   /" + ten, " 16 1   /" + ten + "/ab"}},
      {"", {ten, ten, "ab"}, true, {" 16 1   /" + ten, " 16 1   " + ten + "/ab"}},
      {"", {std::string(22, 'x')}, false, {" 16 1   ", " 16 1   /" + std::string(22, 'x')}},  // first over 20
      {"共2份", {"少辣"}, false, {" 16 1   共2份/少辣"}},
      {"", {}, false, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ticket::TasteLines(c.lead, c.texts, c.summary), c.lines);
}

// The name is right-aligned to end at byte 24. A 21-byte floor before a 6-byte name is cut to 17
// bytes, not 18, so that a double-byte character is not split, and a space fills the gap. A name
// longer than 24 bytes comes back alone.
TEST(KitchenTicket, FloorLineCarriesThePrinterNameEndingAtByte24) {
  struct Case {
    std::string floor, name, line;
  } cases[] = {
      {"一楼", "热菜档", "一楼              热菜档"},  // name in bytes 19-24
      {"一楼大厅", "", "一楼大厅                "},
      {"x一楼大厅一楼大厅一楼", "热菜档", "x一楼大厅一楼大厅 热菜档"},  // cut before a half character
      {"一楼", std::string(26, 'n'), std::string(26, 'n')},
  };
  for (const Case& c : cases) {
    const std::string got = ticket::FloorLineWithName(c.floor, c.name);
    EXPECT_EQ(got, c.line) << c.floor << "/" << c.name;
  }
}

// Groups replaces printgrp with the header and the given rows, and TearDown clears it so the other
// tests do not see these printers.
class RoutingTest : public ::testing::Test {
 protected:
  void Groups(const std::string& rows) {
    images.printgrp.Replace(
        TableBytes(GbkToUtf8("print_no:C:2,prt_namc:C:10,prt_name:C:10,re_beam:L:1,re_str:C:20,re_rule:C:20\n" + rows)));
  }
  void TearDown() override { images.printgrp.Clear(); }
};

// The cases show that a printer marked T in re_beam is taken over by a record whose re_str lists
// its number and whose re_rule lists the floor, with both read as two-character codes. Takeovers
// chain, a cycle ends at the starting number, and an unknown number keeps itself with no name
// unless fallback picks the first record.
TEST_F(RoutingTest, TakeOversByFloor) {
  struct Case {
    const char* name;
    std::string table;
    std::string from, floor;
    bool fallback;
    std::string to, printer;
  } cases[] = {
      {"taken over on its floor", "01,热菜,Hot,T,,\n05,收银,Cash,F,0103,0203\n", "01", "03", false, "05", "收银"},
      {"other floor: no taker, number kept", "01,热菜,Hot,T,,\n05,收银,Cash,F,0103,0203\n", "01", "01", false, "01", "热菜"},
      {"empty floor matches every rule", "01,热菜,Hot,T,,\n05,收银,Cash,F,0103,0203\n", "01", "", false, "05", "收银"},
      {"redirection off", "01,热菜,Hot,F,,\n05,收银,Cash,F,0103,03\n", "01", "03", false, "01", "热菜"},
      {"chain", "01,热菜,Hot,T,,\n02,凉菜,Cold,T,01,03\n03,点心,Dim,F,02,03\n", "01", "03", false, "03", "点心"},
      {"back to the start", "01,热菜,Hot,T,02,03\n02,凉菜,Cold,T,01,03\n", "01", "03", false, "01", "热菜"},
      {"cycle missing the start", "01,热菜,Hot,T,03,03\n02,凉菜,Cold,T,01,03\n03,点心,Dim,T,02,03\n", "01", "03", false, "01",
       "热菜"},
      {"0110 holds 01 and 10, not 11", "11,十一,Eleven,T,,\n05,收银,Cash,F,0110,03\n", "11", "03", false, "11", "十一"},
      {"0110 holds 10", "10,十,Ten,T,,\n05,收银,Cash,F,0110,03\n", "10", "03", false, "05", "收银"},
      {"floor rule of whole codes", "01,热菜,Hot,T,,\n05,收银,Cash,F,01,0130\n", "01", "13", false, "01", "热菜"},
      {"unknown number stays", "01,热菜,Hot,T,,\n", "07", "03", false, "07", ""},
      {"unknown number: first record", "01,热菜,Hot,F,,\n", "07", "03", true, "01", "热菜"},
  };
  for (const Case& c : cases) {
    Groups(c.table);
    // r.record is the record the route ends on, and PrinterName gives an empty name when no record
    // was found.
    const ticket::Route r = ticket::Redirect(c.from, c.floor, c.fallback);
    EXPECT_EQ(r.number, c.to) << c.name;
    EXPECT_EQ(ticket::PrinterName(r.record), c.printer) << c.name;
  }
}

}  // namespace
