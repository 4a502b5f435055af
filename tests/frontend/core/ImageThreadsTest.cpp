// Images reloaded on one thread while others read them, and the shared texts written
// from several threads. Built a second time under ThreadSanitizer (KUV_TSAN).
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "platform/file/File.h"
#include "storage/MemDbf.h"
#include "tests/frontend/core/CoreFixture.h"
#include "tests/support/DbfImage.h"

namespace {

// Two versions of one table with the same layout and different record counts.
std::string Version(const std::string& tag, int records) {
  // Each record i, counting from 1, gets NAME tag followed by i and NO i. Version("a", 40) gives
  // a1 to a40, and Version("b", 7) gives b1 to b7.
  DbfImage table({{"NAME", 'C', 12}, {"NO", 'N', 6}});
  for (int i = 1; i <= records; ++i) table.Add({tag + std::to_string(i), std::to_string(i)});
  return table.Bytes();
}

bool Valid(const std::string& name) {
  if (name.empty()) return true;  // past the end of a shorter version
  if (name[0] != 'a' && name[0] != 'b') return false;
  for (size_t i = 1; i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  // A lone letter with no digits is refused. "a" gives false, while "b7" and "a40" give true.
  return name.size() > 1;
}

TEST(ImageThreads, ReaderCursorsSurviveReloads) {
  CoreInstallation inst;
  // The two versions differ in record count, 40 against 7, so a reader can catch the image growing
  // or shrinking between its Refresh and its walk.
  const std::string a = Version("a", 40), b = Version("b", 7);
  inst.WriteFile("Y:\\zovur\\food\\food.KUV", a);
  inst.WriteFile("Y:\\zovur\\food\\food2.KUV", b);
  TableImage& image = images.food;
  // The image holds version a before the readers attach, so their first Refresh already sees
  // records.
  image.Replace(a);

  std::atomic<bool> stop{false};
  std::atomic<int> bad{0}, reads{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t) {
    readers.emplace_back([&] {
      CMemDbf cursor;
      cursor.Attach(&image);
      while (!stop.load()) {
        // Refresh runs before each pass so the cursor takes up whichever version was loaded last.
        cursor.Refresh();
        for (cursor.GoTop(); !cursor.IsEof(); cursor.Skip(1)) {
          if (!Valid(cursor.GetString("name"))) bad.fetch_add(1);
          reads.fetch_add(1);
        }
        // Only version a has a record named a3. When LocateFirst returns 0, the record it landed
        // on must also carry NO 3. Under version b nothing is checked.
        if (cursor.LocateFirst("name", '=', "a3") == 0 && cursor.GetInt("no") != 3) bad.fetch_add(1);
      }
    });
  }
  for (int i = 0; i < 200; ++i) {
    // Odd rounds load food.KUV, which is version a, and even rounds load food2.KUV, which is
    // version b.
    const char* path = i % 2 ? "Y:\\zovur\\food\\food.KUV" : "Y:\\zovur\\food\\food2.KUV";
    EXPECT_EQ(CProc::LoadFileImage(&image, path, 1), 0);
    // Every tenth round also replaces the bytes directly. Round 0 gives b, 10 gives a, 20 gives b,
    // and so on.
    if (i % 10 == 0) image.Replace(i % 20 ? a : b);
    std::this_thread::yield();
  }
  stop = true;
  for (auto& r : readers) r.join();
  EXPECT_EQ(bad.load(), 0);
  // This proves the readers really walked records rather than only looping on Refresh.
  EXPECT_GT(reads.load(), 0);
}

TEST(ImageThreads, SnapshotsStayWhileTheImageIsReloaded) {
  TableImage image;
  image.Replace(Version("a", 5));
  // The copy is taken before the writer starts. The cursor reads the copy, so all 100 passes must
  // keep seeing the five a records.
  std::unique_ptr<CMemFile> copy = image.Copy();
  std::thread writer([&] {
    // i % 9 gives 0 to 8 records, so some replacements are empty tables.
    for (int i = 0; i < 100; ++i) image.Replace(Version("b", i % 9));
  });
  CMemDbf cursor;
  cursor.Attach(copy.get());
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(cursor.Refresh(), 5);
    cursor.Go(5);
    EXPECT_EQ(cursor.GetString("name"), "a5");
  }
  writer.join();
  // The first Replace and the writer's 100 make 101, so each Replace must count as one generation.
  EXPECT_EQ(image.Generation(), 101u);
}

TEST(ImageThreads, CatalogueReloadWhileBackgroundThreadsRead) {
  CoreInstallation inst;
  inst.WriteCatalogueTables();
  CProc ui;
  ui.LoadAllTables();
  ASSERT_EQ(LastErrorCode(), 0);

  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::thread watcher([&] {
    CProc own;
    CMemDbf fresh, seen;
    fresh.Attach(&images.renewal);
    // The watcher compares each reloaded renewal record by name with the same position in
    // renewal_seen, walking both in step and stopping at the end of fresh.
    seen.Attach(&images.renewal_seen);
    while (!stop.load()) {
      if (CProc::LoadFileImage(&images.renewal, run_path + "\\renewal.KUV", 0) != 0) bad.fetch_add(1);
      fresh.Refresh();
      seen.Refresh();
      for (fresh.GoTop(), seen.GoTop(); !fresh.IsEof(); fresh.Skip(1), seen.Skip(1))
        if (fresh.GetString("name") != seen.GetString("name")) bad.fetch_add(1);
      own.GetDateString();
      own.GetWeekdayString();
    }
  });
  std::thread spooler([&] {
    CProc own;
    CMemDbf groups;
    groups.Attach(&images.printgrp);
    while (!stop.load()) {
      groups.Refresh();
      // The print group table must keep a record named printgrp.KUV while the UI thread reloads
      // all tables.
      if (groups.LocateFirst("name", '=', "printgrp.KUV") != 0) bad.fetch_add(1);
      own.GetTimeString();
      (void)run_path.Get();
      (void)work_path.Get();
    }
  });
  for (int i = 0; i < 30; ++i) {
    ui.LoadAllTables();  // the shop change
    EXPECT_EQ(LastErrorCode(), 0);
    run_path = "Y:\\zovur\\run";  // replaced whole while the threads read it
    ui.GetDateString();
    (void)date_text.Get();
  }
  stop = true;
  watcher.join();
  spooler.join();
  EXPECT_EQ(bad.load(), 0);
}

TEST(ImageThreads, WritersOnSeveralThreadsKeepEachWriteWhole) {
  TableImage image;
  image.Replace(Version("a", 20));
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([&image, t] {
      CMemDbf cursor;
      cursor.Attach(&image);
      for (int i = 0; i < 200; ++i) {
        // This spreads the writes over records 1 to 20 with overlap between threads. For example,
        // t = 1 and i = 0 gives record 6, as does t = 0 and i = 5.
        cursor.Go(1 + (i + t * 5) % 20);
        // The names b0 to b3 pass Valid, so a mixed or cut write from two threads would fail the
        // final check.
        cursor.SetString("name", "b" + std::to_string(t));
      }
    });
  }
  for (auto& w : writers) w.join();
  CMemDbf cursor;
  cursor.Attach(&image);
  // SetString only overwrites fields, so the count must stay at the 20 records first loaded.
  EXPECT_EQ(cursor.GetCount(), 20);
  for (cursor.GoTop(); !cursor.IsEof(); cursor.Skip(1)) EXPECT_TRUE(Valid(cursor.GetString("name")));
}

}  // namespace
