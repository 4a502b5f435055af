// The menu tables as the installation ships them: every field the menu code touches is
// there with the width the code fixes, flags read as numbers, needfeel's records are 54
// bytes in their fixed ranges, and removed records keep their place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/core/TableImage.h"
#include "storage/MemDbf.h"
#include "tests/support/KuvTables.h"

namespace {

std::string Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

struct Field {
  const char* table;  // relative to data/
  const char* name;
  int width;          // 0: any width
  const char* types;  // the storage types allowed
};

// N or L: a flag or count is read as a number; C: text.
constexpr const char* kText = "C";
constexpr const char* kNumber = "NL";
constexpr const char* kFlag = "NL";
constexpr const char* kDigit = "CN";  // a one-digit code, written as text or number

const std::vector<Field>& MenuFields() {
  static const std::vector<Field> fields = {
      {"food/food.csv", "food_no", 4, kText},        {"food/food.csv", "food_namc", 0, kText},
      {"food/food.csv", "food_name", 0, kText},      {"food/food.csv", "kind_no", 2, kText},
      {"food/food.csv", "deal", 0, kNumber},         {"food/food.csv", "units", 4, kText},
      {"food/food.csv", "price", 0, "N"},            {"food/food.csv", "current", 0, kFlag},
      {"food/food.csv", "print_no", 2, kText},       {"food/food.csv", "print", 0, kFlag},
      {"food/food.csv", "food_mode", 1, kDigit},     {"food/food.csv", "pause", 0, kFlag},
      {"food/food.csv", "food_max", 0, kNumber},     {"food/food.csv", "charge", 0, kFlag},
      {"food/food.csv", "discount", 1, kDigit},      {"food/food.csv", "can_tend", 1, kDigit},
      {"food/food.csv", "rehow", 0, kFlag},          {"food/food.csv", "rich", 0, kFlag},
      {"food/foodkind.csv", "kind_no", 0, kText},    {"food/foodkind.csv", "kind_namc", 0, kText},
      {"food/foodkind.csv", "kind_name", 0, kText},  {"food/foodkind.csv", "dept_no", 2, kText},
      {"food/foodkind.csv", "kind_level", 1, kDigit}, {"food/foodkind.csv", "floor_stat", 0, kFlag},
      {"food/foodkind.csv", "prt_sum", 4, kText},    {"food/foodgrp.csv", "grp_no", 4, kText},
      {"food/foodgrp.csv", "food_no", 4, kText},     {"food/foodgrp.csv", "no", 0, kNumber},
      {"food/foodgrp.csv", "units", 4, kText},       {"food/foodgrp.csv", "deal", 0, kNumber},
      {"food/foodfeel.csv", "food_no", 4, kText},    {"food/foodfeel.csv", "feel_no", 4, kText},
      {"food/foodfeel.csv", "taste_no", 4, kText},   {"food/foodfeel.csv", "feel_namc", 0, kText},
      {"food/foodfeel.csv", "feel_name", 0, kText},  {"food/foodfeel.csv", "print", 0, kFlag},
      {"food/foodfeel.csv", "print_no", 2, kText},   {"food/foodfeel.csv", "units", 4, kText},
      {"food/foodfeel.csv", "deal", 0, kNumber},     {"food/foodfeel.csv", "feel_price", 0, "N"},
      {"food/foodfeel.csv", "method", 0, kNumber},   {"food/foodfeel.csv", "feel_mode", 1, kDigit},
      {"food/foodfeel.csv", "seat", 0, kText},       {"food/feel.csv", "taste_no", 4, kText},
      {"food/feel.csv", "feel_namc", 0, kText},      {"food/feel.csv", "feel_name", 0, kText},
      {"food/feel.csv", "print", 0, kText},          {"food/need.csv", "need_no", 1, kText},
      {"food/need.csv", "need_namc", 0, kText},      {"food/need.csv", "need_name", 0, kText},
      {"food/foodnum.csv", "food_no", 4, kText},     {"food/foodnum.csv", "food_num", 0, kNumber},
      {"food/rich.csv", "grow_no", 4, kText},        {"food/rich.csv", "grow_name", 0, kText},
      {"food/richfood.csv", "grow_no", 4, kText},    {"food/richfood.csv", "grow_name", 0, kText},
      {"food/richfood.csv", "food_no", 4, kText},    {"food/richfood.csv", "food_name", 0, kText},
      {"food/units.csv", "units", 4, kText},         {"food/units.csv", "units_namc", 0, kText},
      {"food/units.csv", "units_name", 0, kText},    {"work/printgrp.csv", "print_no", 2, kText},
      {"work/printgrp.csv", "prt_namc", 0, kText},   {"work/printgrp.csv", "prt_name", 0, kText},
      {"food/fooddept.csv", "dept_no", 2, kText},    {"food/fooddept.csv", "dept_namc", 0, kText},
      {"food/fooddept.csv", "dept_name", 0, kText},  {"food/foodname.csv", "food_no", 4, kText},
      {"food/foodname.csv", "food_namc", 0, kText},  {"food/foodname.csv", "food_name", 0, kText},
  };
  return fields;
}

// A cursor over a table of the installation data.
struct Shipped {
  explicit Shipped(const std::string& relative) {
    image.Replace(DemoTableBytes(relative));
    cursor.Attach(&image);
  }
  explicit Shipped(const std::string& csv, bool) {
    image.Replace(TableBytes(csv));
    cursor.Attach(&image);
  }
  TableImage image;
  CMemDbf cursor;
};

TEST(MenuTables, EveryFieldTheMenuCodeTouchesHasItsWidthAndKind) {
  for (const Field& f : MenuFields()) {
    SCOPED_TRACE(std::string(f.table) + " " + f.name);
    Shipped t(f.table);
    ASSERT_EQ(t.cursor.FindField(f.name), 0);
    EXPECT_NE(std::string(f.types).find(t.cursor.FieldType()), std::string::npos) << t.cursor.FieldType();
    if (f.width > 0) {
      EXPECT_EQ(t.cursor.FieldLength(), f.width);
    }
  }
}

// The requirement-taste sort writes raw 54-byte records; the shipped field order is the
// mapping of its ranges (data/README.md).
TEST(MenuTables, NeedfeelRecordsAreFiftyFourBytesInTheirRanges) {
  struct Range {
    const char* field;
    int offset, width;
  };
  const Range ranges[] = {{"need_no", 1, 1},   {"feel_no", 2, 2},    {"feel_namc", 4, 10}, {"feel_name", 14, 10},
                          {"print", 24, 1},    {"method", 25, 1},    {"feel_mode", 26, 1}, {"deal", 27, 8},
                          {"feel_price", 35, 8}, {"style_no", 43, 1}, {"print_no", 44, 2},  {"units", 46, 4},
                          {"seat", 50, 4}};
  for (const char* table : {"food/needfeel.csv", "food/needfeelone.csv"}) {
    SCOPED_TRACE(table);
    Shipped t(table);
    EXPECT_EQ(t.cursor.GetRecordLength(), 54);
    EXPECT_EQ(t.cursor.GetFieldCount(), 13);
    for (const Range& r : ranges) {
      SCOPED_TRACE(r.field);
      ASSERT_EQ(t.cursor.FindField(r.field), 0);
      EXPECT_EQ(t.cursor.FieldOffset(), r.offset);
      EXPECT_EQ(t.cursor.FieldLength(), r.width);
    }
  }
}

// A flag stored as a number reads its digit; one shipped as a logical field reads 'T' as 1.
TEST(MenuTables, FlagsReadAsNumbers) {
  Shipped t(Utf8(u8"food_no:C:4,pause:L:1,charge:N:1,current:L:1\n"
                 u8"0101,T,1,F\n"
                 u8"0102,F,0,\n"),
            true);
  struct Case {
    int record;
    const char* field;
    int value;
  };
  const Case cases[] = {{1, "pause", 1}, {1, "charge", 1}, {1, "current", 0},
                        {2, "pause", 0}, {2, "charge", 0}, {2, "current", 0}};
  for (const Case& c : cases) {
    t.cursor.Go(c.record);
    EXPECT_EQ(t.cursor.GetInt(c.field), c.value) << c.record << " " << c.field;
  }
}

// Removed records stay where they were with their keys overwritten; the deletion mark is
// not how the menu removes anything, so a removed record is still read in its place.
TEST(MenuTables, RemovedRecordsKeepTheirPlace) {
  Shipped food(Utf8(u8"food_no:C:4,food_namc:C:20\n0101,甲\n,\n0103,丙\n"), true);
  Shipped link(Utf8(u8"food_no:C:4,feel_no:C:4\n0101,01\n****,****\n0101,03\n"), true);
  Shipped need(Utf8(u8"need_no:C:1,feel_no:C:2\n1,01\n*,**\n1,03\n"), true);
  ASSERT_EQ(food.cursor.GetCount(), 3);
  food.cursor.Go(2);
  EXPECT_EQ(food.cursor.GetString("food_no", false), "    ");
  food.cursor.Go(3);
  EXPECT_EQ(food.cursor.GetString("food_no", false), "0103");
  link.cursor.Go(2);
  EXPECT_EQ(link.cursor.GetString("feel_no", false), "****");
  need.cursor.Go(2);
  EXPECT_EQ(need.cursor.GetString("need_no", false) + need.cursor.GetString("feel_no", false), "***");
  for (CMemDbf* c : {&food.cursor, &link.cursor, &need.cursor}) {
    c->Go(2);
    EXPECT_EQ(c->ReadRecords(1).substr(0, 1), " ");  // not marked deleted
  }
  // The shipped menu holds no record marked deleted.
  for (const char* table : {"food/food.csv", "food/foodfeel.csv", "food/foodgrp.csv", "food/feel.csv",
                            "food/needfeel.csv", "food/foodkind.csv"}) {
    Shipped t(table);
    for (int r = 1; r <= t.cursor.GetCount(); ++r) {
      t.cursor.Go(r);
      EXPECT_EQ(t.cursor.ReadRecords(1).substr(0, 1), " ") << table << " record " << r;
    }
  }
}

}  // namespace
