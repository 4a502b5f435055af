// Money fields: 64-bit hundredths read and written by both cursors, never cut.
#include <gtest/gtest.h>

#include "storage/MemDbf.h"
#include "tests/storage/DbfTestTables.h"
#include "tests/support/DbfImage.h"
#include "tests/support/UnknownFields.h"

using namespace dbftest;

namespace {

// Bill builds a table image with a 10-character numeric AMT, a 12-character text CODE and a
// one-character logical FLAG; AMT's width of ten sets which values in kWrites fit.
DbfImage Bill() { return DbfImage({{"NO", 'C', 4}, {"AMT", 'N', 10}, {"CODE", 'C', 12}, {"FLAG", 'L', 1}}); }

// One case for SetMoney on AMT: the value to write, whether SetMoney should report success, and
// the field's raw text afterwards.
struct Write {
  int64_t value;
  bool stored;
  const char* bytes;  // the AMT field after the write
};

// Ten nines fill all ten characters and are accepted, but a minus sign takes one character, so
// negatives stop at nine digits; a refused value shows the 777 each loop pass writes first.
const Write kWrites[] = {
    {0, true, "         0"},
    {123456, true, "    123456"},
    {-50, true, "       -50"},
    {9999999999LL, true, "9999999999"},
    {-999999999LL, true, "-999999999"},
    {10000000000LL, false, "       777"},   // one digit too many: refused, old value kept
    {-1000000000LL, false, "       777"},
};

}  // namespace

TEST_F(DbfTest, MoneyOnTheDiskCursor) {
  std::string path = Put("m.KUV", Bill().Add({"1", "777", "12345678901", "T"}));
  CDbf d;
  ASSERT_EQ(d.Open(path), 0);
  d.GoTop();
  EXPECT_EQ(d.GetMoney("AMT"), 777);
  // CODE is a text field, yet GetMoney still parses its digits.
  EXPECT_EQ(d.GetMoney("CODE"), 12345678901LL);  // beyond int: no clamp at 2^31
  // FLAG holds "T", which reads as 0, and writing money into it is refused.
  EXPECT_EQ(d.GetMoney("FLAG"), 0);
  EXPECT_FALSE(d.SetMoney("FLAG", 1));
  {
    // The guard expects NOPE to be reported as an unknown field while it is in scope.
    const ExpectUnknownField unknown("NOPE");
    EXPECT_FALSE(d.SetMoney("NOPE", 1));
  }
  for (const Write& w : kWrites) {
    // Resetting to 777 before each case lets a refused write show the old value untouched.
    ASSERT_TRUE(d.SetMoney("AMT", 777));
    EXPECT_EQ(d.SetMoney("AMT", w.value), w.stored) << w.value;
    // The expected text keeps its leading spaces, so right alignment within the ten characters is
    // checked as well as the digits.
    EXPECT_EQ(d.GetString("AMT", false), w.bytes) << w.value;
    if (w.stored) {
      EXPECT_EQ(d.GetMoney("AMT"), w.value);
    }
  }
}

TEST(MemDbfMoney, ReadsAndWritesLikeTheDiskCursor) {
  // The memory cursor reads the same layout from an in-memory image, here with a negative CODE
  // wider than 32 bits.
  CMemFile image(Bill().Add({"1", "777", "-12345678901", "T"}).Bytes(true));
  CMemDbf m;
  m.Attach(&image, 0);
  m.GoTop();
  EXPECT_EQ(m.GetMoney("AMT"), 777);
  EXPECT_EQ(m.GetMoney("CODE"), -12345678901LL);
  for (const Write& w : kWrites) {
    ASSERT_TRUE(m.SetMoney("AMT", 777));
    EXPECT_EQ(m.SetMoney("AMT", w.value), w.stored) << w.value;
    EXPECT_EQ(m.GetString("AMT", false), w.bytes) << w.value;
  }
}
