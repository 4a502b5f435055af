// Path mapping, attributes and the folder and whole-file operations.
#include "platform/file/FileSystem.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/file/File.h"
#include "platform/system/Measuring.h"
#include "platform/system/StationConfig.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// UTF-8 bytes of a u8 literal (string literals of the program are GBK).
std::string U8(const char8_t* s) { return std::string(reinterpret_cast<const char*>(s)); }

class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StationConfig::LoadText("drive.Y = " + dir_.path() + "/srv/\n");
    fs::create_directories(dir_ / "srv/zovur/Shop");
    WriteTextFile(dir_ / "srv/zovur/Shop/param.KUV", "P");
    LastErrorCode() = 0;
  }
  void TearDown() override { StationConfig::Reset(); }
  std::string Srv(const std::string& rest) const { return dir_ / ("srv/" + rest); }
  TempDir dir_;
};

}  // namespace

TEST_F(FileSystemTest, MapPathTable) {
  struct Case {
    std::string windows;
    std::string local;
  } cases[] = {
      {"Y:\\zovur\\Shop\\param.KUV", Srv("zovur/Shop/param.KUV")},
      {"y:\\ZOVUR\\shop\\PARAM.kuv", Srv("zovur/Shop/param.KUV")},   // case ignored when missing
      {"Y:/zovur/shop/param.KUV", Srv("zovur/Shop/param.KUV")},
      {"Y:\\zovur\\shop\\new.KUV", Srv("zovur/Shop/new.KUV")},       // a new file keeps its spelling
      {"Y:\\zovur\\nodir\\New.KUV", Srv("zovur/nodir/New.KUV")},
      {"Y:zovur\\Shop", Srv("zovur/Shop")},
      {"Y:\\", Srv("")},
      {"relative\\x.KUV", "relative/x.KUV"},
      {"Q:\\a.KUV", "/nonexistent-kuv-drive/Q/a.KUV"},
  };
  for (const Case& c : cases) EXPECT_EQ(MapPath(c.windows), c.local) << c.windows;
}

TEST_F(FileSystemTest, GbkNamesBecomeUtf8OnDisk) {
  // "菜单" in GBK is B2 CB B5 A5; "表" is B1 ED; a trail byte of 0x5C ('\') must not split.
  std::string gbkName = "Y:\\zovur\\\xB2\xCB\xB5\xA5.KUV";
  EXPECT_EQ(MapPath(gbkName), Srv("zovur/" + U8(u8"菜单") + ".KUV"));
  std::string withBackslashTrail = "Y:\\zovur\\\x95\x5C.KUV";  // 昞? a GBK character ending in 0x5C
  std::string mapped = MapPath(withBackslashTrail);
  EXPECT_EQ(mapped.find("zovur/") + 6 + 0, mapped.rfind('/') + 1);  // one component, not two
  CFile f;
  ASSERT_TRUE(f.Open(gbkName, CFile::modeWrite | CFile::modeCreate | CFile::shareDenyNone));
  f.Write("x", 1);
  f.Close();
  EXPECT_TRUE(fs::exists(Srv("zovur/" + U8(u8"菜单") + ".KUV")));
  std::vector<std::string> names = ListFolder("Y:\\zovur\\*.kuv");
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0], "\xB2\xCB\xB5\xA5.KUV");  // names come back in GBK
}

TEST_F(FileSystemTest, CaseInsensitiveMatchPrefersExactName) {
  WriteTextFile(Srv("zovur/Shop/PARAM.KUV"), "Q");  // both spellings exist
  EXPECT_EQ(MapPath("Y:\\zovur\\Shop\\param.KUV"), Srv("zovur/Shop/param.KUV"));
  EXPECT_EQ(MapPath("Y:\\zovur\\Shop\\PARAM.KUV"), Srv("zovur/Shop/PARAM.KUV"));
  EXPECT_EQ(MapPath("Y:\\zovur\\Shop\\Param.KUV"), Srv("zovur/Shop/PARAM.KUV"));  // first in byte order
}

// A load that keeps its folder listings still sees what changed in the folder, and an
// exact name still wins.
TEST_F(FileSystemTest, KeptListingsFollowTheFolder) {
  FolderListingCache listings;
  EXPECT_EQ(MapPath("Y:\\zovur\\Shop\\PARAM.kuv"), Srv("zovur/Shop/param.KUV"));
  WriteTextFile(Srv("zovur/Shop/food.KUV"), "F");  // made after the folder was listed
  EXPECT_EQ(MapPath("Y:\\zovur\\shop\\FOOD.kuv"), Srv("zovur/Shop/food.KUV"));
  WriteTextFile(Srv("zovur/Shop/PARAM.KUV"), "Q");
  EXPECT_EQ(MapPath("Y:\\zovur\\Shop\\PARAM.KUV"), Srv("zovur/Shop/PARAM.KUV"));
  fs::remove(Srv("zovur/Shop/param.KUV"));  // the name the listing held goes
  EXPECT_EQ(MapPath("Y:\\zovur\\Shop\\Param.KUV"), Srv("zovur/Shop/PARAM.KUV"));
  fs::remove(Srv("zovur/Shop/food.KUV"));
  EXPECT_EQ(MapPath("Y:\\zovur\\Shop\\Food.KUV"), Srv("zovur/Shop/Food.KUV"));  // missing: as spelled
}

// The case rules, as an opener and MapPath apply them, with and without kept listings:
// the name as spelled wins, else each missing component matches without regard to case
// (the first in byte order), and a missing folder stays missing.
TEST_F(FileSystemTest, CaseRulesTable) {
  WriteTextFile(Srv("zovur/Shop/food.KUV"), "F");
  WriteTextFile(Srv("zovur/Shop/Twin.KUV"), "a");
  WriteTextFile(Srv("zovur/Shop/twin.KUV"), "b");
  WriteTextFile(Srv("zovur/Deep/a/b/Leaf.KUV"), "L");
  struct Case {
    const char* windows;
    const char* local;  // what MapPath gives, under the drive root
    const char* bytes;  // what a whole read finds, or nullptr
    int error;          // the failure's system error
  } cases[] = {
      {"Y:\\zovur\\Shop\\param.KUV", "zovur/Shop/param.KUV", "P", 0},      // exact name
      {"y:\\ZOVUR\\shop\\PARAM.kuv", "zovur/Shop/param.KUV", "P", 0},      // other case, every component
      {"Y:\\zovur\\Shop\\FOOD.kuv", "zovur/Shop/food.KUV", "F", 0},        // only the name's case differs
      {"Y:\\zovur\\Shop\\Twin.KUV", "zovur/Shop/Twin.KUV", "a", 0},        // two names differing in case:
      {"Y:\\zovur\\Shop\\twin.KUV", "zovur/Shop/twin.KUV", "b", 0},        // each exact name wins,
      {"Y:\\zovur\\Shop\\TWIN.kuv", "zovur/Shop/Twin.KUV", "a", 0},        // else the first in byte order
      {"Y:\\ZOVUR\\deep\\A\\b\\leaf.kuv", "zovur/Deep/a/b/Leaf.KUV", "L", 0},  // a folder matched, then exact
      {"Y:\\zovur\\nodir\\param.KUV", "zovur/nodir/param.KUV", nullptr, sysPathNotFound},  // a missing folder
      {"Y:\\zovur\\NODIR\\x\\Param.KUV", "zovur/NODIR/x/Param.KUV", nullptr, sysPathNotFound},
      {"Y:\\zovur\\shop\\none.KUV", "zovur/Shop/none.KUV", nullptr, sysFileNotFound},     // a missing file
  };
  for (bool kept : {false, true}) {
    std::unique_ptr<FolderListingCache> listings;
    if (kept) listings = std::make_unique<FolderListingCache>();
    for (int round = 0; round < 2; ++round)  // with kept listings, the second round is answered from them
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.windows) + (kept ? " kept" : "") + " round " + std::to_string(round));
        EXPECT_EQ(MapPath(c.windows), Srv(c.local));
        std::string bytes;
        LastErrorCode() = 0;
        EXPECT_EQ(ReadWholeFile(c.windows, &bytes), c.bytes != nullptr);
        if (c.bytes) {
          EXPECT_EQ(bytes, c.bytes);
        }
        EXPECT_EQ(LastErrorCode(), c.error);
      }
  }
  // Opening for creation takes the file of another case, never a new one beside it.
  CFile f;
  ASSERT_TRUE(f.Open("Y:\\zovur\\SHOP\\Food.kuv", CFile::modeReadWrite | CFile::modeCreate |
                                                     CFile::modeNoTruncate | CFile::shareDenyNone));
  EXPECT_EQ(f.LengthAtOpen(), 1u);
  f.Close();
  EXPECT_FALSE(fs::exists(Srv("zovur/Shop/Food.kuv")));
  ASSERT_TRUE(f.Open("Y:\\zovur\\SHOP\\New.KUV", CFile::modeWrite | CFile::modeCreate | CFile::shareDenyNone));
  f.Close();
  EXPECT_TRUE(fs::exists(Srv("zovur/Shop/New.KUV")));  // a new file in the matched folder
}

// A folder renamed between two loads, and during one: each load finds the folder as it
// stands, whatever a listing kept before the rename held.
TEST_F(FileSystemTest, AFolderRenamedBetweenLoads) {
  WriteTextFile(Srv("zovur/Shop/food.KUV"), "F");
  auto load = [](const char* windows) {
    FolderListingCache listings;
    std::string bytes;
    std::string a = ReadWholeFile("Y:\\zovur\\shop\\PARAM.kuv", &bytes) ? bytes : "-";
    std::string b = ReadWholeFile(windows, &bytes) ? bytes : "-";
    return a + b;
  };
  EXPECT_EQ(load("Y:\\zovur\\Shop\\FOOD.kuv"), "PF");
  fs::rename(Srv("zovur/Shop"), Srv("zovur/SHOP"));
  EXPECT_EQ(load("Y:\\zovur\\Shop\\FOOD.kuv"), "PF");
  EXPECT_EQ(MapPath("Y:\\zovur\\Shop\\food.KUV"), Srv("zovur/SHOP/food.KUV"));
  fs::rename(Srv("zovur/SHOP"), Srv("zovur/Other"));
  EXPECT_EQ(load("Y:\\zovur\\Shop\\FOOD.kuv"), "--");

  // During one load: the kept listing of the folder answered before the rename.
  fs::rename(Srv("zovur/Other"), Srv("zovur/Shop"));
  FolderListingCache listings;
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile("Y:\\zovur\\Shop\\PARAM.kuv", &bytes));
  fs::rename(Srv("zovur/Shop"), Srv("zovur/shop"));
  ASSERT_TRUE(ReadWholeFile("Y:\\zovur\\Shop\\FOOD.kuv", &bytes));
  EXPECT_EQ(bytes, "F");
  EXPECT_EQ(MapPath("Y:\\zovur\\Shop\\Param.kuv"), Srv("zovur/shop/param.KUV"));
}

// What a whole read of a catalogue file costs in system calls: the open, its one look at
// the file, the share lock, the read and the close, however deep its folder; a name in
// another case costs the open as spelled and one listing of its folder (an open, two
// directory reads and a close) more, and no more at all once the load has listed it.
TEST_F(FileSystemTest, AWholeReadCostsFewSystemCalls) {
  fs::create_directories(Srv("a/b/c/d/e/f/g/h"));
  WriteTextFile(Srv("a/b/c/d/e/f/g/h/one.KUV"), std::string(1000, 'x'));
  WriteTextFile(Srv("a/b/c/d/e/f/g/h/two.KUV"), std::string(2000, 'y'));
  auto readCost = [](const char* windows, uint64_t* length) {
    SyscallCounter counter;
    CFile f;
    if (!f.Open(windows, CFile::modeRead | CFile::shareDenyNone)) return uint64_t{1000};
    std::string block(f.LengthAtOpen(), '\0');
    *length = f.Read(block.data(), static_cast<unsigned>(block.size()));
    f.Close();
    return counter.Count();
  };
  if (!SyscallCounter().Available()) GTEST_SKIP() << "the kernel does not let this process count its calls";
  uint64_t length = 0;
  // The first conversion of a name loads the character set tables once per process: not
  // a cost of any one read.
  WriteTextFile(Srv("warm.KUV"), "w");
  readCost("Y:\\warm.KUV", &length);
  EXPECT_LE(readCost("Y:\\a\\b\\c\\d\\e\\f\\g\\h\\one.KUV", &length), 5u);  // deep, named exactly
  EXPECT_EQ(length, 1000u);
  FolderListingCache listings;
  EXPECT_LE(readCost("Y:\\a\\b\\c\\d\\e\\f\\g\\h\\ONE.kuv", &length), 10u);  // lists the folder once
  EXPECT_LE(readCost("Y:\\a\\b\\c\\d\\e\\f\\g\\h\\TWO.kuv", &length), 5u);
  EXPECT_EQ(length, 2000u);
}

// A listing kept by one load is taken by the next while a look at its folder shows the
// folder as it was (one call instead of the open as spelled and the listing); a name made,
// removed or renamed in the folder since is seen, an exact name still wins, and a folder
// changed just before it was listed is listed again by the next load.
TEST_F(FileSystemTest, AListingIsKeptFromOneLoadToTheNextWhileItsFolderStaysAsItWas) {
  if (!SyscallCounter().Available()) GTEST_SKIP() << "the kernel does not let this process count its calls";
  const std::string folder = Srv("menu");
  fs::create_directories(folder);
  WriteTextFile(folder + "/food.KUV", "F");
  WriteTextFile(folder + "/feel.KUV", "T");
  WriteTextFile(Srv("warm.KUV"), "w");  // the character set tables, loaded once per process
  ReadWholeFile("Y:\\warm.KUV", nullptr);
  // The folder's names last changed an hour ago.
  auto settle = [&] {
    const struct timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
  };
  // One load: what it reads, and the calls it made.
  auto load = [](const char* windows, uint64_t* calls) {
    FolderListingCache listings;
    SyscallCounter counter;
    std::string bytes;
    const std::string got = ReadWholeFile(windows, &bytes) ? bytes : "-";
    *calls = counter.Count();
    return got;
  };
  uint64_t first = 0, again = 0;
  settle();
  EXPECT_EQ(load("Y:\\menu\\food.kuv", &first), "F");  // listed
  EXPECT_EQ(load("Y:\\menu\\food.kuv", &first), "F");  // looked at, then listed: kept with its stamp
  EXPECT_EQ(load("Y:\\menu\\food.kuv", &again), "F");  // looked at, not listed
  EXPECT_LE(again + 4, first);
  const uint64_t reused = again;
  EXPECT_EQ(load("Y:\\menu\\FEEL.kuv", &again), "T");

  struct Change {
    const char* label;
    std::function<void()> change;
    const char* windows;
    const char* bytes;
  } changes[] = {
      {"an exact name made", [&] { WriteTextFile(folder + "/food.kuv", "E"); }, "Y:\\menu\\food.kuv", "E"},
      {"the exact name removed", [&] { fs::remove(folder + "/food.kuv"); }, "Y:\\menu\\food.kuv", "F"},
      {"a name renamed to another case", [&] { fs::rename(folder + "/feel.KUV", folder + "/FEEL.KUV"); },
       "Y:\\menu\\Feel.kuv", "T"},
      {"a name made that comes first in byte order", [&] { WriteTextFile(folder + "/FOOD.KUV", "U"); },
       "Y:\\menu\\Food.kuv", "U"},
      {"a name removed", [&] { fs::remove(folder + "/FOOD.KUV"); }, "Y:\\menu\\Food.kuv", "F"},
  };
  // The folder's time put back after the change (its change time still moves) or not.
  for (bool putBack : {false, true}) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    WriteTextFile(folder + "/food.KUV", "F");
    WriteTextFile(folder + "/feel.KUV", "T");
    for (const Change& c : changes) {
      SCOPED_TRACE(std::string(c.label) + (putBack ? ", the folder's time put back" : ""));
      settle();
      load(c.windows, &first);  // the settled folder looked at and listed, or its listing taken
      load(c.windows, &first);
      c.change();
      if (putBack) settle();
      EXPECT_EQ(load(c.windows, &first), c.bytes);
      EXPECT_EQ(load(c.windows, &again), c.bytes);
    }
  }
  // A folder changed just now is listed by every load until it has settled.
  WriteTextFile(folder + "/new.KUV", "N");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(load("Y:\\menu\\NEW.kuv", &again), "N");
    EXPECT_GT(again, reused);
  }
}

TEST_F(FileSystemTest, AttributeRuleTable) {
  WriteTextFile(Srv("flags/debug.bat"), "");
  WriteTextFile(Srv("flags/ro.bat"), "");
  chmod(Srv("flags/ro.bat").c_str(), 0444);
  WriteTextFile(Srv("flags/.hidden.bat"), "");
  fs::create_directories(Srv("flags/dir"));
  fs::create_directories(Srv("flags/rodir"));
  chmod(Srv("flags/rodir").c_str(), 0555);
  fs::create_directories(Srv("flags/.hdir"));
  struct Case {
    const char* path;
    long attr;
  } cases[] = {
      {"Y:\\flags\\debug.bat", attrArchive},
      {"Y:\\FLAGS\\DEBUG.BAT", attrArchive},
      {"Y:\\flags\\ro.bat", attrArchive | attrReadOnly},  // read-only: not exactly archive
      {"Y:\\flags\\.hidden.bat", attrArchive | attrHidden},
      {"Y:\\flags\\dir", attrDirectory},
      {"Y:\\flags\\dir\\", attrDirectory},
      {"Y:\\flags\\rodir", attrDirectory | attrReadOnly},
      {"Y:\\flags\\.hdir", attrDirectory | attrHidden},
      {"Y:\\flags\\none.bat", kNoFile},
  };
  int before = LastErrorCode() = 7;
  for (const Case& c : cases) EXPECT_EQ(GetFileAttributes(c.path), c.attr) << c.path;
  EXPECT_EQ(LastErrorCode(), before);  // flag tests never disturb the last-error code
  chmod(Srv("flags/rodir").c_str(), 0755);
}

TEST_F(FileSystemTest, CopyFile) {
  EXPECT_TRUE(CopyFile("Y:\\zovur\\shop\\param.KUV", "Y:\\zovur\\shop\\copy.KUV", true));
  EXPECT_EQ(ReadTextFile(Srv("zovur/Shop/copy.KUV")), "P");
  EXPECT_FALSE(CopyFile("Y:\\zovur\\shop\\param.KUV", "Y:\\zovur\\shop\\copy.KUV", true));
  EXPECT_EQ(LastErrorCode(), sysFileExists);
  WriteTextFile(Srv("zovur/Shop/long.KUV"), std::string(100000, 'L'));
  EXPECT_TRUE(CopyFile("Y:\\zovur\\shop\\long.KUV", "Y:\\zovur\\shop\\copy.KUV", false));
  EXPECT_EQ(ReadTextFile(Srv("zovur/Shop/copy.KUV")).size(), 100000u);
  EXPECT_TRUE(CopyFile("Y:\\zovur\\shop\\param.KUV", "Y:\\zovur\\shop\\copy.KUV", false));
  EXPECT_EQ(ReadTextFile(Srv("zovur/Shop/copy.KUV")), "P");  // overwritten and cut
  EXPECT_FALSE(CopyFile("Y:\\zovur\\shop\\none.KUV", "Y:\\zovur\\shop\\c2.KUV", false));
  EXPECT_EQ(LastErrorCode(), sysFileNotFound);
  EXPECT_FALSE(CopyFile("Y:\\zovur\\shop\\param.KUV", "Y:\\zovur\\nodir\\c2.KUV", false));
  EXPECT_EQ(LastErrorCode(), sysPathNotFound);
  EXPECT_FALSE(CopyFile("Y:\\zovur\\shop\\param.KUV", "Y:\\zovur\\shop\\PARAM.KUV", false));
  EXPECT_EQ(ReadTextFile(Srv("zovur/Shop/param.KUV")), "P");  // never a copy onto itself
}

TEST_F(FileSystemTest, CopyOntoAFileHeldExclusivelyFails) {
  CFile lock;
  ASSERT_TRUE(lock.Open("Y:\\zovur\\shop\\param.KUV", CFile::modeReadWrite | CFile::shareExclusive));
  WriteTextFile(Srv("zovur/Shop/tmpl.KUV"), "T");
  EXPECT_FALSE(CopyFile("Y:\\zovur\\shop\\tmpl.KUV", "Y:\\zovur\\shop\\param.KUV", false));
  EXPECT_EQ(LastErrorCode(), sysSharingViolation);
  EXPECT_FALSE(DeleteFile("Y:\\zovur\\shop\\param.KUV"));
  EXPECT_EQ(LastErrorCode(), sysSharingViolation);
  std::string bytes;
  EXPECT_FALSE(ReadWholeFile("Y:\\zovur\\shop\\param.KUV", &bytes));
  EXPECT_EQ(LastErrorCode(), sysSharingViolation);
  EXPECT_FALSE(WriteWholeFile("Y:\\zovur\\shop\\param.KUV", "new"));
  EXPECT_EQ(LastErrorCode(), sysSharingViolation);
  lock.Close();
  EXPECT_TRUE(CopyFile("Y:\\zovur\\shop\\tmpl.KUV", "Y:\\zovur\\shop\\param.KUV", false));
  EXPECT_EQ(ReadTextFile(Srv("zovur/Shop/param.KUV")), "T");
}

TEST_F(FileSystemTest, FoldersDeleteAndMove) {
  EXPECT_TRUE(CreateDirectory("Y:\\zovur\\tmp"));
  EXPECT_FALSE(CreateDirectory("Y:\\zovur\\TMP"));
  EXPECT_EQ(LastErrorCode(), sysAlreadyExists);
  EXPECT_FALSE(CreateDirectory("Y:\\zovur\\no\\lock"));
  EXPECT_EQ(LastErrorCode(), sysPathNotFound);
  EXPECT_TRUE(CreateDirectory("Y:\\zovur\\tmp\\lock"));
  EXPECT_EQ(GetFileAttributes("Y:\\zovur\\tmp\\lock"), attrDirectory);
  EXPECT_FALSE(RemoveDirectory("Y:\\zovur\\tmp"));
  EXPECT_EQ(LastErrorCode(), sysDirNotEmpty);
  EXPECT_TRUE(RemoveDirectory("Y:\\zovur\\tmp\\LOCK"));

  EXPECT_TRUE(MoveFile("Y:\\zovur\\shop\\param.KUV", "Y:\\zovur\\tmp\\moved.KUV"));
  EXPECT_EQ(ReadTextFile(Srv("zovur/tmp/moved.KUV")), "P");
  WriteTextFile(Srv("zovur/tmp/other.KUV"), "O");
  EXPECT_FALSE(MoveFile("Y:\\zovur\\tmp\\moved.KUV", "Y:\\zovur\\tmp\\other.KUV"));
  EXPECT_EQ(LastErrorCode(), sysAlreadyExists);
  EXPECT_FALSE(MoveFile("Y:\\zovur\\tmp\\none.KUV", "Y:\\zovur\\tmp\\x.KUV"));
  EXPECT_EQ(LastErrorCode(), sysFileNotFound);

  EXPECT_TRUE(DeleteFile("Y:\\zovur\\tmp\\MOVED.kuv"));
  EXPECT_FALSE(fs::exists(Srv("zovur/tmp/moved.KUV")));
  EXPECT_FALSE(DeleteFile("Y:\\zovur\\tmp\\moved.KUV"));
  EXPECT_EQ(LastErrorCode(), sysFileNotFound);
  chmod(Srv("zovur/tmp/other.KUV").c_str(), 0444);
  EXPECT_FALSE(DeleteFile("Y:\\zovur\\tmp\\other.KUV"));  // read-only attribute
  EXPECT_EQ(LastErrorCode(), sysAccessDenied);
}

TEST_F(FileSystemTest, ListFolderPatterns) {
  for (const char* n : {"bill1.KUV", "bill2.kuv", "food1.KUV", "bill10.KUV", "readme.txt", "bill"})
    WriteTextFile(Srv("work/") + n, "");
  fs::create_directories(Srv("work/sub.KUV"));
  struct Case {
    const char* pattern;
    std::vector<std::string> names;
  } cases[] = {
      {"Y:\\work\\*.KUV", {"bill1.KUV", "bill10.KUV", "bill2.kuv", "food1.KUV", "sub.KUV"}},
      {"Y:\\WORK\\bill?.kuv", {"bill1.KUV", "bill2.kuv"}},
      {"Y:\\work\\b*", {"bill", "bill1.KUV", "bill10.KUV", "bill2.kuv"}},
      {"Y:\\work\\*.*", {"bill", "bill1.KUV", "bill10.KUV", "bill2.kuv", "food1.KUV", "readme.txt", "sub.KUV"}},
      {"Y:\\work\\none*", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ListFolder(c.pattern), c.names) << c.pattern;
  EXPECT_TRUE(ListFolder("Y:\\nowhere\\*.KUV").empty());
  EXPECT_EQ(LastErrorCode(), sysPathNotFound);
}

TEST_F(FileSystemTest, WholeFileReadAndWrite) {
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile("Y:\\zovur\\shop\\PARAM.KUV", &bytes));
  EXPECT_EQ(bytes, "P");
  std::string big(300000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  ASSERT_TRUE(WriteWholeFile("Y:\\zovur\\shop\\param.KUV", big));
  ASSERT_TRUE(ReadWholeFile("Y:\\zovur\\shop\\param.KUV", &bytes));
  EXPECT_EQ(bytes, big);
  ASSERT_TRUE(WriteWholeFile("Y:\\zovur\\shop\\fresh.KUV", "abc"));
  EXPECT_EQ(ReadTextFile(Srv("zovur/Shop/fresh.KUV")), "abc");
  // No temporary file is left behind.
  int entries = 0;
  for (auto& e : fs::directory_iterator(Srv("zovur/Shop"))) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 2);
  EXPECT_FALSE(WriteWholeFile("Y:\\zovur\\nodir\\x.KUV", "abc"));
  EXPECT_EQ(LastErrorCode(), sysPathNotFound);
  EXPECT_FALSE(ReadWholeFile("Y:\\zovur\\shop\\none.KUV", &bytes));
  EXPECT_EQ(LastErrorCode(), sysFileNotFound);
}

// A batch renames each file into place as it is written and reports at Flush whether
// all of them reached the disk; a write it refuses leaves the file as it was, no
// temporary file, and the others in the batch.
TEST_F(FileSystemTest, ABatchOfWholeFiles) {
  std::string big(300000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  {
    DiskBatch batch;
    ASSERT_TRUE(batch.WriteWholeFile("Y:\\zovur\\shop\\param.KUV", big));
    ASSERT_TRUE(batch.WriteWholeFile("Y:\\zovur\\shop\\fresh.KUV", "abc"));
    EXPECT_EQ(ReadTextFile(Srv("zovur/Shop/param.KUV")), big);  // in place before the flush
    EXPECT_FALSE(batch.WriteWholeFile("Y:\\zovur\\nodir\\x.KUV", "abc"));
    EXPECT_EQ(LastErrorCode(), sysPathNotFound);
    CFile holder;
    ASSERT_TRUE(holder.Open("Y:\\zovur\\shop\\fresh.KUV", CFile::modeRead | CFile::shareExclusive));
    EXPECT_FALSE(batch.WriteWholeFile("Y:\\zovur\\shop\\fresh.KUV", "def"));
    EXPECT_EQ(LastErrorCode(), sysSharingViolation);
    holder.Close();
    batch.FlushInBackground();
    EXPECT_TRUE(batch.Flush());
    EXPECT_TRUE(batch.Flush());  // nothing left to flush
    ASSERT_TRUE(batch.WriteWholeFile("Y:\\zovur\\shop\\later.KUV", "xyz"));
  }  // flushed when the batch goes
  EXPECT_EQ(ReadTextFile(Srv("zovur/Shop/param.KUV")), big);
  EXPECT_EQ(ReadTextFile(Srv("zovur/Shop/fresh.KUV")), "abc");
  EXPECT_EQ(ReadTextFile(Srv("zovur/Shop/later.KUV")), "xyz");
  int entries = 0;
  for (auto& e : fs::directory_iterator(Srv("zovur/Shop"))) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 3);
}

TEST(TextConversion, GbkAndUtf8) {
  std::string gbk;
  ASSERT_TRUE(Utf8ToGbk(U8(u8"叫起 ab"), &gbk));
  EXPECT_EQ(gbk, "\xBD\xD0\xC6\xF0 ab");
  EXPECT_EQ(gbk, "叫起 ab");  // literals of the program are GBK
  EXPECT_EQ(GbkToUtf8(gbk), U8(u8"叫起 ab"));
  EXPECT_FALSE(Utf8ToGbk(U8(u8"\U0001F600"), &gbk));  // not in GBK
  EXPECT_EQ(GbkToUtf8("a\xFF" "b"), "a?b");          // a broken byte shows as '?'
}
