// The table image as cursors see it.
#include <gtest/gtest.h>

#include <thread>

#include "common/core/TableImage.h"
#include "storage/MemDbf.h"
#include "tests/support/DbfImage.h"

namespace {

// Builds a one-field table whose records hold the codes "1" up to records.
std::string Table(int records) {
  DbfImage t({{"CODE", 'C', 4}});
  for (int i = 1; i <= records; ++i) t.Add({std::to_string(i)});
  return t.Bytes();
}

// A fresh TableImage is already open and grows on write. A seek from the end counts back, and a
// negative absolute seek throws CFileException.
TEST(TableImage, BehavesAsAMemoryFile) {
  TableImage image;
  EXPECT_TRUE(image.IsOpen());
  EXPECT_EQ(image.GetLength(), 0u);
  image.Write("hello", 5);
  EXPECT_EQ(image.GetPosition(), 5u);
  image.Seek(-3, CFile::end);
  char buf[8] = {};
  EXPECT_EQ(image.Read(buf, 8), 3u);
  EXPECT_EQ(std::string(buf, 3), "llo");
  // After reading three bytes the position is 5, and shrinking to 2 pulls it back to 2.
  image.SetLength(2);
  EXPECT_EQ(image.GetPosition(), 2u);
  EXPECT_EQ(image.Bytes(), "he");
  EXPECT_THROW(image.Seek(-1, CFile::begin), CFileException);
  image.Seek(10, CFile::begin);
  image.Write("x", 1);  // writing past the end fills with zeros
  EXPECT_EQ(image.Bytes(), std::string("he\0\0\0\0\0\0\0\0x", 11));
}

// A cursor sees a Replace through Refresh, which returns the new record count. After two Replace
// calls, Generation is 2.
TEST(TableImage, ACursorSeesAReloadByItsLength) {
  TableImage image;
  image.Replace(Table(3));
  CMemDbf cursor;
  cursor.Attach(&image);
  EXPECT_EQ(cursor.GetCount(), 3);
  image.Replace(Table(8));
  EXPECT_EQ(cursor.Refresh(), 8);
  cursor.Go(8);
  EXPECT_EQ(cursor.GetString("code"), "8");
  EXPECT_EQ(image.Generation(), 2u);
}

// The position belongs to each thread. The new thread starts at 0, and its seek to 2 leaves the
// main thread's 7 intact.
TEST(TableImage, EachThreadKeepsItsOwnPosition) {
  TableImage image;
  image.Replace("0123456789");
  image.Seek(7, CFile::begin);
  std::thread other([&] {
    EXPECT_EQ(image.GetPosition(), 0u);
    image.Seek(2, CFile::begin);
    char c = 0;
    image.Read(&c, 1);
    EXPECT_EQ(c, '2');
  });
  other.join();
  char c = 0;
  image.Read(&c, 1);
  EXPECT_EQ(c, '7');
}

// Copy yields a separate image, so a later Replace on the original leaves the copy holding "abc".
TEST(TableImage, CopyIsPrivate) {
  TableImage image;
  image.Replace("abc");
  auto copy = image.Copy();
  image.Replace("xyz");
  EXPECT_EQ(copy->Bytes(), "abc");
}

}  // namespace
