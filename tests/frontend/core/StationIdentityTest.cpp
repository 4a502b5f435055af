// The station's identity: the adapter-address list, the netcard.kuv fallback, the
// station lookup by address and the number a station without a record derives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/core/StationIdentity.h"
#include "common/core/TableImage.h"
#include "platform/system/StationConfig.h"
#include "storage/MemDbf.h"
#include "tests/support/DbfImage.h"
#include "tests/support/TempDir.h"

namespace {

// The list holds each distinct adapter address once, each prefixed by '|', in the given order. The
// first record of netcard.KUV is used only when there are no adapters, and it keeps its
// 12-character field padding. Twelve zeros stand in when neither source gives an address.
TEST(StationIdentity, AdapterAddressList) {
  const DbfImage netcard({{"MAC", 'C', 12}});
  struct Case {
    const char* name;
    std::vector<std::string> addresses;
    bool haveNetcard;
    std::vector<std::string> netcardRecords;
    std::string list;
  } cases[] = {
      {"one adapter", {"00E04C6812AB"}, false, {}, "|00E04C6812AB"},
      {"two adapters in order", {"00E04C6812AB", "020000000002"}, false, {}, "|00E04C6812AB|020000000002"},
      {"an address once", {"00E04C6812AB", "00E04C6812AB"}, false, {}, "|00E04C6812AB"},
      {"adapters before netcard.kuv", {"00E04C6812AB"}, true, {"020000000001"}, "|00E04C6812AB"},
      {"netcard.kuv's first record", {}, true, {"020000000001", "020000000002"}, "|020000000001"},
      {"netcard.kuv untrimmed", {}, true, {"0200000001"}, "|0200000001  "},
      {"empty netcard.kuv", {}, true, {}, "|000000000000"},
      {"neither", {}, false, {}, "|000000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.haveNetcard) {
      DbfImage table = netcard;
      for (const std::string& mac : c.netcardRecords) table.Add({mac});
      table.WriteTo(dir / "netcard.KUV");  // found whatever the case of its name
    }
    EXPECT_EQ(AdapterAddressList(c.addresses, dir.path() + "/"), c.list);
  }
}

// The number is the last four characters of the list. The shortened text drops the leading '|' and
// the '|' between the first two addresses: "|A|B|C" becomes "AB|C". An address padded with blanks
// therefore yields four blanks.
TEST(StationIdentity, DerivedStationNumber) {
  struct Case {
    std::string list;
    std::string number;
    std::string shortened;
  } cases[] = {
      {"|00E04C6812AB", "12AB", "00E04C6812AB"},
      // Two adapters: the first two addresses run together, the last four digits win.
      {"|00E04C6812AB|020000000002", "0002", "00E04C6812AB020000000002"},
      {"|00E04C6812AB|020000000002|0A0000000003", "0003", "00E04C6812AB020000000002|0A0000000003"},
      {"|000000000000", "0000", "000000000000"},
      {"|AB          ", "    ", "AB          "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    std::string shortened;
    EXPECT_EQ(DerivedStationNumber(c.list, &shortened), c.number);
    EXPECT_EQ(shortened, c.shortened);
  }
}

// Builds an empty station table in which WORK_NAMC, WORK_NAME and WORK_MEMO are 20 characters wide
// and WORK_MAC is 12.
DbfImage StationTable() {
  return DbfImage({{"WORK_NO", 'C', 4}, {"WORK_NAMC", 'C', 20}, {"WORK_NAME", 'C', 20}, {"WORK_MEMO", 'C', 20},
                   {"WORK_MAC", 'C', 12}});
}

// A record matches when its trimmed WORK_MAC occurs anywhere in the list, so "00000002" matches
// inside "020000000002". A blank address occurs in every list, so the first blank record wins.
// Case matters, so "0a..." misses "0A...". work_no comes back padded to its four characters.
TEST(StationIdentity, FindsTheFirstRecordWhoseAddressIsInTheList) {
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> records;  // work_no, work_mac
    std::string list;
    std::string number;
  } cases[] = {
      {"exact address", {{"0001", "020000000001"}, {"0002", "020000000002"}}, "|020000000002", "0002"},
      {"any adapter of the list", {{"0001", "020000000001"}, {"0002", "020000000002"}}, "|0A0000000009|020000000001",
       "0001"},
      {"part of an address", {{"0001", "020000000001"}, {"0007", "00000002"}}, "|020000000002", "0007"},
      {"a blank address matches every list", {{"0001", "020000000001"}, {"0004", ""}, {"0005", ""}}, "|0A0000000009",
       "0004"},
      {"work_no untrimmed", {{"12", "020000000001"}}, "|020000000001", "12  "},
      {"case counts", {{"0001", "0a0000000009"}, {"0002", ""}}, "|0A0000000009", "0002"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DbfImage table = StationTable();
    for (const auto& r : c.records) table.Add({r[0], "", "", "", r[1]});
    TableImage image;
    image.Replace(table.Bytes());
    EXPECT_EQ(FindStationNumber(&image, c.list), c.number);
    CMemDbf cursor;
    cursor.Attach(&image);
    EXPECT_EQ(cursor.GetCount(), static_cast<int>(c.records.size())) << "a found station appends nothing";
  }
}

// "020000000001" is not in the list, so the derived number 0009 becomes a new record. Its WORK_MAC
// takes the first 12 characters of the shortened list, which is the first adapter's address, so
// the next lookup by that address finds the record.
TEST(StationIdentity, AStationWithoutRecordIsAppendedToTheImageOnly) {
  DbfImage table = StationTable();
  table.Add({"0001", "", "", "", "020000000001"});
  TableImage image;
  image.Replace(table.Bytes());
  const std::string list = "|00E04C6812AB|020000000009";
  EXPECT_EQ(FindStationNumber(&image, list), "0009");

  CMemDbf cursor;
  cursor.Attach(&image);
  ASSERT_EQ(cursor.GetCount(), 2);
  cursor.GoBottom();
  EXPECT_EQ(cursor.GetString("work_no", false), "0009");
  // The shortened list, cut to each field.
  EXPECT_EQ(cursor.GetString("work_namc", false), "00E04C6812AB02000000");
  EXPECT_EQ(cursor.GetString("work_mac", false), "00E04C6812AB");
  // Found by that record at the next look.
  EXPECT_EQ(FindStationNumber(&image, "|00E04C6812AB"), "0009");
}

// A station number in StationConfig wins over the table. Digit strings shorter than four are
// zero-padded ("12" gives "0012"), while "A1" and "12345" stay as given. Once the config is empty,
// the blank-address record 0005 is found.
TEST(StationIdentity, TheConfiguredNumberComesFirst) {
  struct Case {
    std::string configured;
    std::string number;
  } cases[] = {{"1", "0001"}, {"12", "0012"}, {"0003", "0003"}, {"A1", "A1"}, {"12345", "12345"}};
  DbfImage table = StationTable();
  table.Add({"0005", "", "", "", ""});  // would match any machine
  TableImage image;
  image.Replace(table.Bytes());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.configured);
    StationConfig::LoadText("station = " + c.configured + "\n");
    // The preset text shows that the list is emptied even when the config supplies the number.
    std::string list = "unchanged";
    EXPECT_EQ(StationNumber(&image, "/nonexistent/", &list), c.number);
    EXPECT_EQ(list, "");
  }
  StationConfig::LoadText("");
  EXPECT_EQ(StationNumber(&image, "/nonexistent/"), "0005");
}

// langNo 1 gives language 1, and 2 or 3 give language 0 with second set to 1. 0 and -1 come back
// unchanged with second at 0. second is written on every call, so the -7 never survives.
TEST(StationIdentity, LanguageRule) {
  struct Case {
    int langNo, language, second;
  } cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 0, 1}, {-1, -1, 0}};
  for (const Case& c : cases) {
    int second = -7;
    EXPECT_EQ(ApplyLanguageRule(c.langNo, &second), c.language) << c.langNo;
    EXPECT_EQ(second, c.second) << c.langNo;
  }
}

}  // namespace
