// A table written by kuvtab opens and reads right through the disk cursor.
#include <gtest/gtest.h>

#include <string>

#include "storage/Dbf.h"
#include "tests/support/TempDir.h"
#include "tools/kuvtab/KuvTable.h"

namespace {

std::string U8(const char8_t* s) { return std::string(reinterpret_cast<const char*>(s)); }

TEST(KuvtabWithDbf, DiskCursorReadsWhatKuvtabWrote) {
  TempDir dir;
  WriteTextFile(dir / "food.csv", U8(u8"food_no:C:4,food_namc:C:20,price:N:10:2,food_max:N:4,pause:L:1,open_date:D:8\n"
                                     u8"0101,清蒸石斑鱼,188.00,5,F,20240102\n"
                                     u8"*,0102,红烧肉,48.50,,T,\n"
                                     u8"0103,麻婆豆腐,-1.25,0,T,19991231\n"));
  std::string error;
  ASSERT_TRUE(kuvtab::BuildKuvFile(dir / "food.csv", dir / "food.KUV", &error)) << error;

  CDbf dbf;
  ASSERT_EQ(dbf.Open(dir / "food.KUV"), 0);
  EXPECT_EQ(dbf.FieldCount(), 6);
  EXPECT_EQ(dbf.RecordCount(), 3u);
  EXPECT_EQ(dbf.LiveCount(), 2);
  EXPECT_EQ(dbf.RecordLength(), 1 + 4 + 20 + 10 + 4 + 1 + 8);
  EXPECT_EQ(dbf.FieldName(2), "FOOD_NAMC");
  EXPECT_EQ(dbf.FieldOffset(3), 25u);

  dbf.GoTop();
  ASSERT_FALSE(dbf.IsEof());
  EXPECT_EQ(dbf.GetString("food_no"), "0101");
  EXPECT_EQ(dbf.GetString("FOOD_NAMC"), "清蒸石斑鱼");  // GBK, as the program holds text
  EXPECT_EQ(dbf.GetString("price"), "188.00");
  EXPECT_EQ(dbf.GetInt("food_max"), 5);
  EXPECT_EQ(dbf.GetString("pause"), "F");
  EXPECT_EQ(dbf.GetString("open_date"), "20240102");

  dbf.Skip(1);  // the deleted record is passed over
  ASSERT_FALSE(dbf.IsEof());
  EXPECT_EQ(dbf.RecNo(), 3u);
  EXPECT_EQ(dbf.GetString("food_namc"), "麻婆豆腐");
  EXPECT_EQ(dbf.GetString("price"), "-1.25");
  EXPECT_EQ(dbf.GetInt("food_max"), 0);
  EXPECT_EQ(dbf.GetString("pause"), "T");
  dbf.Skip(1);
  EXPECT_TRUE(dbf.IsEof());

  EXPECT_EQ(dbf.LocateFirst("food_no", '=', "0103"), 0);
  EXPECT_EQ(dbf.RecNo(), 3u);
  dbf.Close();
}

TEST(KuvtabWithDbf, EmptyTemplateOpens) {
  TempDir dir;
  WriteTextFile(dir / "t.csv", "bill_no:C:5,bill_sum:N:10\n");
  std::string error;
  ASSERT_TRUE(kuvtab::BuildKuvFile(dir / "t.csv", dir / "t.KUV", &error)) << error;
  CDbf dbf;
  ASSERT_EQ(dbf.Open(dir / "t.KUV"), 0);
  EXPECT_EQ(dbf.RecordCount(), 0u);
  EXPECT_EQ(dbf.LiveCount(), 0);
  EXPECT_EQ(dbf.FindField("bill_sum"), 0);
}

}  // namespace
