// The code-table screen's editors killed at each of their writes, with a station
// reloading the tables meanwhile: every table holds each record old or new, no blank or
// doubled record, accounts.KUV keeps its bill number, renewal.kuv moves at most once.
#include <fstream>
#include <set>

#include "common/core/Proc.h"
#include "common/core/TableImage.h"
#include "storage/MemDbf.h"
#include "tests/backoffice/people/SystemFixture.h"
#include "tests/support/Process.h"

namespace systemtest {
namespace {

// One table the reloading station checks, with the fields whose values, joined, must differ from
// record to record.
struct Table {
  const char* path;
  std::vector<const char*> keys;
};
// foodagio is keyed on two fields, so one category rate is one discount number plus one category
// number, for example the key "06|02|".
const Table kTables[] = {
    {"Y:\\zovur\\work\\payment.KUV", {"pay_no"}},   {"Y:\\zovur\\work\\agiotype.KUV", {"agio_no"}},
    {"Y:\\zovur\\food\\foodagio.KUV", {"agio_no", "kind_no"}}, {"Y:\\zovur\\work\\reason.KUV", {"reason_no"}},
    {"Y:\\zovur\\work\\worktime.KUV", {"period_no"}}, {"Y:\\zovur\\work\\weather.KUV", {"tq_no"}},
    {"Y:\\zovur\\shop\\shop.KUV", {"shop_no"}},       {"Y:\\zovur\\run\\accounts.KUV", {"bill_no"}},
};

// Every table loads, and no record is blank or doubled (a deleted discount type keeps a
// wholly blank record). The reason in *why.
bool Sound(std::string* why) {
  // Each table is loaded into memory the way a station reloads it; the first table that fails to
  // load or breaks a rule ends the check.
  for (const Table& t : kTables) {
    TableImage image;
    if (::CProc::LoadFileImage(&image, t.path, 1) != 0) {
      *why = std::string(t.path) + " not loaded";
      return false;
    }
    CMemDbf c;
    c.Attach(&image);
    std::set<std::string> seen;
    // The GetCount guard keeps an empty image from being walked at all.
    for (c.GoTop(); c.GetCount() > 0 && !c.IsEof(); c.Skip(1)) {
      std::string key;
      // Each key value is followed by "|", so a record with every key field blank gives a key of
      // only "|" characters, which the next check catches.
      for (const char* k : t.keys) key += c.GetString(k, true) + "|";
      // A discount-type record with no name and a rate of 0 is the deleted kind, so it is exempt
      // from both the blank check and the duplicate check; several deleted types may sit side by
      // side.
      const bool blankType = std::string(t.path).find("agiotype") != std::string::npos &&
                             c.GetString("agio_namc", true).empty() && c.GetInt("agio_rate") == 0;
      if (key.find_first_not_of('|') == std::string::npos && !blankType) {
        *why = std::string(t.path) + ": a blank record";
        return false;
      }
      if (!blankType && !seen.insert(key).second) {
        *why = std::string(t.path) + ": " + key + " twice";
        return false;
      }
    }
  }
  return true;
}

// Adds up the status field over the live records of the renewal table; the test compares the sum
// before and after a killed run, and it may grow by at most one. Returns -1 when the table won't
// open.
int Published() {
  CDbf t;
  if (t.Open(kRenewalPath) != 0) return -1;
  int n = 0;
  ForLive(t, [&] { n += t.GetInt("status"); });
  t.Close();
  return n;
}

// Counts the live records whose trimmed key field equals key, or returns -1 when the file won't
// open.
int Count(const std::string& path, const char* keyField, const std::string& key) {
  CDbf f;
  if (f.Open(path, false) != 0) return -1;
  int n = 0;
  ForLive(f, [&] { n += fieldtext::Trim(f.GetString(keyField, false)) == key ? 1 : 0; });
  f.Close();
  return n;
}

// One edit on the screen: the keys that make it, and a check that the touched record holds either
// its old value or its new one.
struct Operation {
  const char* name;
  std::function<void()> script;
  std::function<bool()> oldOrNew;
};

const std::string kPay = "Y:\\zovur\\work\\payment.KUV", kAgio = "Y:\\zovur\\work\\agiotype.KUV",
                  kRates = "Y:\\zovur\\food\\foodagio.KUV", kReason = "Y:\\zovur\\work\\reason.KUV",
                  kPeriods = "Y:\\zovur\\work\\worktime.KUV", kWeather = "Y:\\zovur\\work\\weather.KUV";

bool In(const std::string& v, std::initializer_list<const char*> values) {
  for (const char* x : values)
    if (v == x) return true;
  return false;
}

// pay_rate is stored in units of 1/10000, so entering 0.93 for 1002 turns 9200 into 9300.
// Renumbering weather 1 to 6 must leave exactly one of the two.
const Operation kOperations[] = {
    {"payment rate", [] { hl::Key(VK_F5); ClickLine(1); hl::Key(38); EntryText("0.93"); },
     [] { return In(Field(kPay, "pay_no", "1002", "pay_rate"), {"9200", "9300"}); }},
    {"payment add", [] { hl::Key(VK_F5); hl::Key(43); Keys("6001"); Enter(); },
     [] { return Count(kPay, "pay_no", "6001") <= 1; }},
    {"payment card flag", [] { hl::Key(VK_F5); ClickLine(1); hl::Key(40); Enter(); },
     [] { return In(Field(kPay, "pay_no", "1002", "have_card"), {"0", "1"}); }},
    {"discount delete", [] { hl::Key(VK_F6); ClickLine(1); hl::Key(46); Enter(); },
     [] { return Count(kAgio, "agio_no", "02") <= 1 && Count(kAgio, "agio_no", "06") == 1; }},
    {"category add", [] { hl::Key(VK_F6); ClickLine(5); hl::Key('0'); hl::Key('8'); },
     [] { return Count(kRates, "agio_no", "06") >= 3; }},
    {"category rate", [] { hl::Key(VK_F6); ClickLine(5); hl::Key('0'); ClickLine(1); hl::Key('5'); Keys("18"); Enter(); },
     [] { return Records(kRates, {"agio_no", "kind_no", "agio_rate"}).find("06|02|1") != std::string::npos; }},
    {"reason flag", [] { hl::Key(VK_F2); ClickLine(0); hl::Key(37); Enter(); },
     [] { return Count(kReason, "reason_no", "01") == 1; }},
    {"period add", [] { hl::Key(VK_F3); hl::Key(39); Keys("06"); Enter(); },
     [] { return Count(kPeriods, "period_no", "06") <= 1; }},
    {"weather renumber", [] { hl::Key(VK_F4); ClickLine(0); hl::Key(33); Keys("6"); Enter(); Enter(); },
     [] { return Count(kWeather, "tq_no", "1") + Count(kWeather, "tq_no", "6") == 1; }},
    {"short name", [] { ClickLine(0); hl::Key('A'); EntryText("FML"); },
     [] { return In(Field(kShop, "shop_no", "00001", "shop_jc"), {"福满楼", "FML"}); }},
    {"working date", [] { ClickLine(0); hl::Key('B'); EntryText("2024.06.02"); Enter(); },
     [] { return In(Records(kAccounts, {"bill_no", "today"}), {"00009|2024.06.01;", "00009|2024.06.02;"}); }},
};

TEST_F(SystemScreen, KilledAtEveryWrite) {
  // The shop's tables as installed, written back before each run.
  std::vector<std::pair<std::string, std::string>> fresh;
  // Only files whose path contains "/zovur/" are kept, so restore rewrites the shop's tables and
  // nothing else.
  for (auto& file : inst_.Snapshot())
    if (file.first.find("/zovur/") != std::string::npos) fresh.push_back(std::move(file));
  auto restore = [&] {
    for (const auto& [path, bytes] : fresh) std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  };
  // A station reloading the tables meanwhile.
  RepeatingChild reader([] {
    std::string why;
    // The station counts as failing only on a blank or doubled record. A table that can't be
    // loaded in the middle of a write is allowed.
    return !Sound(&why) && why.find("not loaded") == std::string::npos ? 1 : 0;
  });
  for (const Operation& op : kOperations) {
    SCOPED_TRACE(op.name);
    // The script's keys and an Esc are given before DoModal runs the screen, and the same body is
    // used both for counting writes and for each killed run.
    auto body = [&] {
      inst_.UseScreen();
      bex::CSystem screen;
      hl::Advance(100);
      op.script();
      Esc();
      screen.DoModal();
      return 0;
    };
    restore();
    // A clean run from freshly restored tables counts the writes that the kill points are then
    // chosen from.
    const uint64_t total = CountWrites(body);
    ASSERT_GT(total, 0u);
    for (uint64_t n : SpreadOver(total, 12)) {
      SCOPED_TRACE(n);
      restore();
      // Read before the killed run, from the restored tables, so that the later check sees what
      // that one run changed.
      const int published = Published();
      const StationEnd end = RunKilledAt(n, body);
      // A run that is not killed must exit with 0.
      ASSERT_TRUE(end.killed || end.exitCode == 0);
      std::string why;
      ASSERT_TRUE(Sound(&why)) << why;
      EXPECT_TRUE(op.oldOrNew());
      // Whichever working date accounts.KUV ends up with, its bill number must still be 00009.
      EXPECT_EQ(Field(kAccounts, "today", "2024.06.01", "bill_no") == "00009" ||
                    Field(kAccounts, "today", "2024.06.02", "bill_no") == "00009",
                true);
      const int now = Published();
      EXPECT_TRUE(now == published || now == published + 1) << published << " -> " << now;
    }
  }
  // 0 means that no reload during any of the runs found a blank or doubled record.
  EXPECT_EQ(reader.Stop(), 0);
}

}  // namespace
}  // namespace systemtest
