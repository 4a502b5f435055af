// A settled bill printed again from the day logs: the document by the station's flags,
// and the numbers that find no bill.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "frontend/core/FeatureFlags.h"
#include "frontend/core/Images.h"
#include "frontend/printing/PrintBuffers.h"
#include "platform/ui/Headless.h"
#include "storage/Dbf.h"
#include "tests/frontend/billing/SettleFixture.h"
#include "tests/support/Golden.h"

namespace {

using namespace settletest;
namespace h = ui::headless;

// The bill print buffer's records as text, the form the golden files are compared in.
std::string Records() { return settletest::Records(printline::BillPrintBuffer()); }

// Zapped before each reprint so the buffer holds only that reprint's records.
void EmptyBuffer() {
  CMemDbf t;
  t.Attach(&printline::BillPrintBuffer());
  t.Zap();
}

// Every flag a case may set; TearDown zeroes them all and then turns print back on.
std::vector<std::atomic<int>*> AllFlags() {
  return {&feature.print, &feature.nobillno, &feature.agiouser, &feature.agioname, &feature.noavoid,
          &feature.fooditem, &feature.oldtruec, &feature.bigmoney};
}

class ReprintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A four-guest bill carrying a discount, settled into the day logs as bill 00001, the number
    // every reprint below asks for.
    ASSERT_TRUE(s.OpenRoom("A01", 4, StandardLines(), StandardTastes(),
                           {{"agio_bamt", "500"}, {"agio_name", "李经理"}, {"agior", "0000100009"}, {"agio_nm", "会员折"}}));
    s.Settle();
    ASSERT_EQ(Outcome("A01", 5, 1), "settled 00001");
  }
  void TearDown() override {
    for (std::atomic<int>* f : AllFlags()) f->store(0);
    feature.print = 1;
  }
  SettleShop s;
};

TEST_F(ReprintTest, DocumentForEachFlag) {
  struct Set {
    const char* name;
    std::vector<std::atomic<int>*> flags;
  } sets[] = {
      {"none", {}},
      {"nobillno", {&feature.nobillno}},
      {"agiouser-agioname", {&feature.agiouser, &feature.agioname}},
      {"noavoid", {&feature.noavoid}},
      {"fooditem", {&feature.fooditem}},
      // The bill printer's own layouts do not change a reprint.
      {"none", {&feature.print, &feature.oldtruec, &feature.bigmoney}},
  };
  for (const Set& set : sets) {
    SCOPED_TRACE(set.name);
    // All flags go off first, so no flag of one set is still on for the next.
    for (std::atomic<int>* f : AllFlags()) f->store(0);
    for (std::atomic<int>* f : set.flags) f->store(1);
    EmptyBuffer();
    s.proc.ReprintBill("00001");
    const std::string got = Records();
    // The last set reuses the "none" golden file, so the printer-layout flags must leave the
    // document exactly as with no flags at all.
    EXPECT_TRUE(MatchesGolden(std::string("frontend/billing/golden/reprint-") + set.name + ".txt", got)) << got;
  }
}

TEST_F(ReprintTest, NumbersThatFindNoBill) {
  struct Case {
    const char* name;
    std::string passed, typed;
  } cases[] = {
      {"passed without leading zeros", "1", ""},
      {"typed without leading zeros", "", "1"},
      {"not in the log", "00002", ""},
      {"Esc at the prompt", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyBuffer();
    h::Use();
    // The keys are queued before ReprintBill for its number prompt: the typed digits then Enter,
    // or Esc alone when nothing is typed.
    for (char k : c.typed) h::Key(static_cast<UINT>(k));
    h::Key(c.typed.empty() ? VK_ESCAPE : VK_RETURN);
    s.proc.ReprintBill(c.passed);
    // An empty buffer means nothing was printed for that number.
    EXPECT_EQ(Records(), "");
  }
  // The log itself is only read.
  EXPECT_EQ(Outcome("A01", 5, 1), "settled 00001");
}

}  // namespace
