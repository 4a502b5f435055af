/*
 * Tests how StationConfig reads key = value text and how the global configuration is chosen. Keys
 * ignore case, values are trimmed, a later duplicate wins, and typed reads fall back to a default.
 * The configuration comes from Load of a file, LoadText, or the KUV_CONF path when Reset forces a
 * reload. A file that cannot be read leaves an empty configuration with its errno and tried path
 * recorded. TearDown unsets KUV_CONF before Reset, so each test starts from the default load.
 */
#include "platform/system/StationConfig.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>

#include "tests/support/TempDir.h"

class StationConfigTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // KUV_CONF is removed before Reset; in the other order, Reset would reload from this test's
    // file.
    unsetenv("KUV_CONF");
    StationConfig::Reset();
  }
  TempDir dir_;
};

TEST_F(StationConfigTest, ReadsKeysValuesAndComments) {
  std::string path = dir_ / "station.conf";
  // The text covers a comment line, padding around key and value, a blank line, no spaces around
  // '=', a line with no '=', trailing text after a value and a repeated key.
  WriteTextFile(path,
                "# a station\n"
                "drive.Y = /srv/kuv\n"
                "  station = 12  \n"
                "\n"
                "headless=yes\n"
                "not a pair\n"
                "port.COM3 = /dev/ttyUSB0   # kept as written\n"
                "station = 13\n");
  ASSERT_TRUE(StationConfig::Load(path));
  const StationConfig& c = StationConfig::Get();
  EXPECT_EQ(c.Value("drive.Y"), "/srv/kuv");
  EXPECT_EQ(c.Value("DRIVE.y"), "/srv/kuv");  // keys ignore the case of letters
  EXPECT_EQ(c.IntValue("station"), 13);       // a later line wins
  EXPECT_TRUE(c.BoolValue("headless"));
  // A '#' after a value does not start a comment: the inner spaces and the text stay in the value.
  EXPECT_EQ(c.Value("port.com3"), "/dev/ttyUSB0   # kept as written");
  EXPECT_EQ(c.Value("missing", "dflt"), "dflt");
  // A line without '=' creates no key.
  EXPECT_FALSE(c.Has("not a pair"));
  EXPECT_EQ(c.SourcePath(), path);
}

TEST_F(StationConfigTest, TypedValuesWithDefaults) {
  // IntValue takes "-42" but falls back to the default for "12abc" and "TRUE". BoolValue reads "1"
  // and "TRUE" as true and "off" as false, and "x" keeps the default. A key that is not there
  // gives both defaults.
  StationConfig::LoadText("a = 1\nb = off\nc = x\nd = -42\ne = 12abc\nf = TRUE\n");
  const StationConfig& c = StationConfig::Get();
  struct Case {
    const char* key;
    int intDefault;
    int intWant;
    bool boolDefault;
    bool boolWant;
  } cases[] = {
      {"a", 7, 1, false, true},  {"b", 7, 7, true, false}, {"c", 7, 7, true, true},
      {"d", 7, -42, false, false}, {"e", 7, 7, false, false}, {"f", 7, 7, false, true},
      {"zz", 5, 5, true, true},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(c.IntValue(k.key, k.intDefault), k.intWant) << k.key;
    EXPECT_EQ(c.BoolValue(k.key, k.boolDefault), k.boolWant) << k.key;
  }
}

TEST_F(StationConfigTest, DefaultLoadFollowsKuvConf) {
  std::string path = dir_ / "other.conf";
  WriteTextFile(path, "window = 800x600\n");
  // Reset drops the loaded configuration, so the next Get loads from the path KUV_CONF now names.
  setenv("KUV_CONF", path.c_str(), 1);
  StationConfig::Reset();
  EXPECT_EQ(StationConfig::DefaultPath(), path);
  EXPECT_EQ(StationConfig::Get().Value("window"), "800x600");
}

TEST_F(StationConfigTest, MissingFileGivesEmptyConfiguration) {
  EXPECT_FALSE(StationConfig::Load(dir_ / "none.conf"));
  EXPECT_EQ(StationConfig::Get().Value("drive.y"), "");
  // Set still works on the empty configuration a failed load leaves, and it trims the value and
  // ignores key case like file lines do.
  StationConfig::Get().Set("drive.Z", " /tmp ");
  EXPECT_EQ(StationConfig::Get().Value("drive.z"), "/tmp");
}

TEST_F(StationConfigTest, AFileThatCannotBeReadIsKeptWithItsError) {
  std::string good = dir_ / "good.conf";
  WriteTextFile(good, "drive.Y = /srv/kuv\n");
  // Each case checks the errno kept (ENOENT for a missing file, EISDIR for a folder), the path
  // that was tried, and that no values survive a failed read.
  struct Case {
    const char* name;
    std::string path;
    bool viaKuvConf;
    int error;
  } cases[] = {
      {"missing", dir_ / "none.conf", false, ENOENT},
      {"a folder", dir_.path(), false, EISDIR},
      {"missing through KUV_CONF", dir_ / "gone.conf", true, ENOENT},
      {"read", good, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.viaKuvConf) {
      setenv("KUV_CONF", c.path.c_str(), 1);
      StationConfig::Reset();
    } else {
      // Load's result is ignored here; the failure is read back through ReadError and TriedPath.
      StationConfig::Load(c.path);
    }
    const StationConfig& conf = StationConfig::Get();
    EXPECT_EQ(conf.ReadError(), c.error);
    EXPECT_EQ(conf.TriedPath(), c.path);
    EXPECT_EQ(conf.Value("drive.Y"), c.error == 0 ? "/srv/kuv" : "");
  }
  // LoadText involves no file, so it clears both the error and the tried path.
  StationConfig::LoadText("station = 1\n");
  EXPECT_EQ(StationConfig::Get().ReadError(), 0);
  EXPECT_EQ(StationConfig::Get().TriedPath(), "");
}
