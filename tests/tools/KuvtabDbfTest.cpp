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

// A table the engine has changed (appends without an end marker, a pack, GBK text cut
// at the field width, a NUL written into a text field) dumps to the values the cursor
// reads, and that CSV builds back into a table that dumps the same.
TEST(KuvtabWithDbf, TablesTheEngineChangedDumpAndBuildBack) {
  TempDir dir;
  WriteTextFile(dir / "food.csv", U8(u8"food_no:C:4,food_namc:C:5,price:N:8:2,pause:L:1\n"
                                     u8"0101,鱼,18.00,F\n"
                                     u8"0102,肉,8.50,T\n"));
  std::string error;
  ASSERT_TRUE(kuvtab::BuildKuvFile(dir / "food.csv", dir / "food.KUV", &error)) << error;
  {
    CDbf dbf;
    ASSERT_EQ(dbf.Open(dir / "food.KUV"), 0);
    dbf.GoTop();
    EXPECT_TRUE(dbf.Delete());
    dbf.AppendBlank();
    dbf.SetString("food_no", "0103");
    dbf.SetString("food_namc", "\xC7\xE5\xD5\xF4\xD3\xE3");  // 清蒸鱼, cut to 清蒸 and a blank
    dbf.SetInt("price", 12);
    dbf.SetInt("pause", 1);
    dbf.AppendRecords(std::string(" 0104") + std::string("ab\0cd", 5) + "    1.25" + "F", 1);
    EXPECT_EQ(dbf.GetString("food_namc"), "ab");
    EXPECT_TRUE(dbf.Pack());
  }
  std::string dumped;
  ASSERT_TRUE(kuvtab::DumpKuvFile(dir / "food.KUV", &dumped, &error)) << error;
  EXPECT_EQ(dumped, U8(u8"food_no:C:4,food_namc:C:5,price:N:8:2,pause:L:1\n"
                       u8"0102,肉,8.50,T\n"
                       u8"0103,清蒸,12,T\n"
                       u8"0104,ab,1.25,F\n"));
  WriteTextFile(dir / "again.csv", dumped);
  ASSERT_TRUE(kuvtab::BuildKuvFile(dir / "again.csv", dir / "again.KUV", &error)) << error;
  std::string again;
  ASSERT_TRUE(kuvtab::DumpKuvFile(dir / "again.KUV", &again, &error)) << error;
  EXPECT_EQ(again, U8(u8"food_no:C:4,food_namc:C:5,price:N:8:2,pause:L:1\n"
                     u8"0102,肉,8.50,T\n"
                     u8"0103,清蒸,12.00,T\n"
                     u8"0104,ab,1.25,F\n"));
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
