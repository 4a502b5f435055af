// Print-line records: the two printers' reading of the codes, and byte-width cuts.
#include <gtest/gtest.h>

#include "frontend/core/Images.h"
#include "common/printing/PrintLine.h"
#include "tests/support/KuvTables.h"

// As the cases show, a record's first three characters give the size and the next two give the
// color; the rest is text, read as a number. For example, " -1-115" reads as size -1, color -1 and
// text "15", which is 15.
TEST(PrintLine, ReadingRules) {
  struct Case {
    const char* record;
    int size, color, number;
  } cases[] = {
      {" -1-1", -1, -1, 0},      // end of job: empty text reads 0
      {" -1-115", -1, -1, 15},   // feed 15 and cut
      {" -1 0", -1, 0, 0},       // break
      {"  1-110 ", 1, -1, 10},   // feed without cut, trailing blank ignored
      {" 8 1 ", 8, 1, 0},        // one position left of "  8 1"
      {"  8 1", 8, 1, 0},
      {" 17 1", 17, 1, 0},
      {"  0 5", 0, 5, 0},
  };
  for (const Case& c : cases) {
    const printline::Codes codes = printline::Read(c.record);
    EXPECT_EQ(codes.size, c.size) << c.record;
    EXPECT_EQ(codes.color, c.color) << c.record;
    EXPECT_EQ(printline::TextNumber(codes.text), c.number) << c.record;
  }
  // Prefix right-aligns the size in three characters and the color in two, so Prefix(16, 0) gives
  // " 16 0".
  EXPECT_EQ(printline::Prefix(16, 0), " 16 0");
  EXPECT_EQ(printline::Prefix(-1, -1), " -1-1");
  EXPECT_EQ(printline::Prefix(0, 5), "  0 5");
}

// The widths count bytes, and the expected results treat each Chinese character as two bytes.
// "ab出" fills 4 bytes, so cutting at 5 would split 品 and drops it instead. Fit pads the cut with
// blanks, and Right leaves text longer than the width whole.
TEST(PrintLine, CutsKeepWholeCharacters) {
  EXPECT_EQ(printline::Cut("ab出品单", 5), "ab出");
  EXPECT_EQ(printline::Cut("ab出品单", 4), "ab出");
  EXPECT_EQ(printline::Cut("a出", 2), "a");
  EXPECT_EQ(printline::Fit("a出", 2), "a ");
  EXPECT_EQ(printline::Right("12.34", 8), "   12.34");
  EXPECT_EQ(printline::Right("123456789", 8), "123456789");
}

// Start drops records added before it, so "old" is not counted. Records are numbered from 1. Text
// longer than the hzstr field is cut to the field's 60 bytes.
TEST(PrintLine, DocumentAppendsRawRecordsCutToTheRecord) {
  TableImage buffer;
  buffer.Replace(DemoTableBytes("work/printinf.csv"));
  printline::Document doc(buffer);
  doc.Add(" 16 0", "old");
  doc.Start();
  doc.Add(" 34 1", "福满楼");
  doc.Add(" -1-1");
  doc.Add(" 16 0", std::string(70, 'x'));
  ASSERT_EQ(doc.count(), 3);
  CMemDbf& c = doc.cursor();
  c.Go(1);
  printline::Codes first = printline::Read(c);
  EXPECT_EQ(first.size, 34);
  EXPECT_EQ(first.color, 1);
  EXPECT_EQ(c.GetString("hzstr"), "福满楼");
  c.Go(2);
  EXPECT_EQ(printline::Read(c).size, -1);
  c.Go(3);
  EXPECT_EQ(c.GetString("hzstr").size(), 60u);  // cut to the record
}
