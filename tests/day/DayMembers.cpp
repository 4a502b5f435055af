// A running station and a running back office on one shop: the office reports 陈建国's
// card lost; the station still grants his discount until the office publishes, and
// refuses it (已挂失) at the first swipe after one poll period.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "storage/Dbf.h"
#include "storage/FieldText.h"
#include "tests/day/DayRig.h"
#include "tools/demo/DemoInstallation.h"

namespace {

namespace fs = std::filesystem;
using day::DayRig;
using day::Table;

const char* const kManager = "0000188888";  // 张经理 on station 0001

// The member who took the discount on the table's bill ("" for none), or another field.
std::string MemberOnBill(const std::string& room, const char* field = "agior") {
  CDbf bill;
  if (bill.Open("Y:\\zovur\\tmp\\bill\\bill" + room + ".KUV") != 0) return "<no bill>";
  bill.GoTop();
  const std::string member = bill.RecordCount() > 0 ? fieldtext::Trim(bill.GetString(field, false)) : "<empty>";
  bill.Close();
  return member;
}

// The office's first steps: the system user's card at the login, then 会员管理.
const char* const kOfficeOpensMembers =
    "wait 1100\nkeys ;9100000001?\nkey Return\nwait 1000\nclick 540 170\nwait 500\n";

// Station 0001 and the office, each on its script, both to their ends.
void RunBoth(DayRig& rig, const std::string& station, const std::string& office) {
  const pid_t kuv = rig.StartStation("0001", station, "members");
  ASSERT_GT(kuv, 0);
  const pid_t bex = rig.StartBackOffice(office, "bex");
  ASSERT_GT(bex, 0);
  EXPECT_EQ(DayRig::Wait(bex, 300000), 0);
  EXPECT_EQ(DayRig::Wait(kuv, 300000), 0);
}

// On the bill view: 会员, a card swiped (陈建国's by default), the member panel pictured
// and closed.
std::string SwipeChen(const std::string& panel, const std::string& card = "3405691582") {
  return "click 751 539\nwait 1000\nkeys ;" + card + "?\nkey Return\nwait 1000\nshot " + panel +
         "\nkey Return\nwait 1000\n";
}

// From the map: a free table opened for 4 guests and dish 0101 keyed; when given, the
// office's step waited for; one poll period on the ordering screen (freshtime 2: three
// watcher passes, real time); 送单看帐.
std::string OrderFromMap(int x, int y, const std::string& waitFor = "") {
  return "click " + std::to_string(x) + " " + std::to_string(y) + "\nwait 1000\nkeys 4\nkey Return\nwait 1000\n" +
         "keys 0101\nwait 200\n" + (waitFor.empty() ? "" : "until " + waitFor + " 300000\n") +
         "sleep 6000\nclick 751 103\nwait 1000\nsleep 1000\n";
}

// n presses of BackSpace: a text entry's prefilled text removed.
std::string BackSpaces(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "vk 8\n";
  return s;
}

// The demo's workshop.KUV with freshtime 2.
void FreshTime2() {
  CDbf shop;
  ASSERT_EQ(shop.Open("Y:\\zovur\\work\\workshop.KUV"), 0);
  shop.GoTop();
  ASSERT_TRUE(shop.SetInt("freshtime", 2));
}

TEST(Day, MemberCardStateReachesARunningStation) {
  DayRig rig;
  FreshTime2();
  const std::string dir = rig.root() + "/", shots = BinaryDir() + "/day_member_";
  const std::string granted = dir + "granted.png", lost = dir + "lost.png", stale = dir + "stale.png",
                    published = dir + "published.png";
  const Table a01 = {"0001", "A01", 55, 74, "", kManager, {"0101"}};
  // The station: A01 granted; after the loss (not published) A02 still granted; after the
  // publication A03 refused.
  const std::string station = day::OpenAndKeyScript(a01) + "click 751 103\nwait 1000\nsleep 1000\n" +
                              SwipeChen(shots + "1-granted.png") + "shot " + granted + "\nclick 751 63\nwait 1000\n" +
                              "until " + lost + " 300000\n" + OrderFromMap(153, 74) + SwipeChen(shots + "2-stale.png") +
                              "shot " + stale + "\nclick 751 63\nwait 1000\nuntil " + published + " 300000\n" +
                              OrderFromMap(251, 74) + SwipeChen(shots + "3-refused.png") + "click 751 63\nwait 1000\n";
  // The office: logged in, 会员管理; after the first swipe 陈建国's card reported lost
  // (Delete, confirmed) without publishing; after the second, 发布 (47).
  const std::string office = std::string(kOfficeOpensMembers) + "until " +
                             granted + " 300000\nclick 400 91\nwait 200\nvk 46\nwait 500\nkey Return\nwait 500\nshot " +
                             shots + "office-lost.png\nshot " + lost + "\nuntil " + stale +
                             " 300000\nvk 47\nwait 500\nshot " + published + "\nkey Escape\nwait 500\nkey Escape\n";
  RunBoth(rig, station, office);
  CDbf members;
  ASSERT_EQ(members.Open("Y:\\zovur\\work\\leaguer.KUV"), 0);
  members.GoTop();
  ASSERT_EQ(members.Locate("leag_no", '=', "8800000001"), 0);
  EXPECT_EQ(members.GetString("lossed"), "T");
  members.Close();
  EXPECT_EQ(MemberOnBill("A01"), "8800000001");
  EXPECT_EQ(MemberOnBill("A02"), "8800000001") << "granted before the publication";
  EXPECT_EQ(MemberOnBill("A03"), "") << "refused after the publication";
}

// The type editor (it publishes itself), card state 2 on a type (leagrp.KUV published)
// and a card number changed and published reach the running station the same way.
TEST(Day, MemberTypeStateAndCardReachARunningStation) {
  DayRig rig;
  FreshTime2();
  const std::string dir = rig.root() + "/", shots = BinaryDir() + "/day_member_";
  const std::string typed = dir + "typed.png", stated = dir + "stated.png", carded = dir + "carded.png";
  const std::string swiped1 = dir + "swiped1.png", swiped2 = dir + "swiped2.png";
  const Table a01 = {"0001", "A01", 55, 74, "", kManager, {"0101"}};
  // The station: 李美玲 (silver) swiped after her type became 折扣卡; 陈建国 after his type
  // became unusable; 李美玲 by her new card number.
  const std::string station =
      day::OpenAndKeyScript(a01) + "until " + typed + " 300000\nsleep 6000\nclick 751 103\nwait 1000\nsleep 1000\n" +
      SwipeChen(shots + "4-type.png", "2864434397") + "shot " + swiped1 + "\nclick 751 63\nwait 1000\n" +
      OrderFromMap(153, 74, stated) + SwipeChen(shots + "5-type-unusable.png") + "shot " + swiped2 +
      "\nclick 751 63\nwait 1000\n" + OrderFromMap(251, 74, carded) +
      SwipeChen(shots + "6-new-card.png", "5555555555") +
      "click 751 63\nwait 1000\n";
  // The office: 李美玲's type 折扣卡 (B, the third type); after the first swipe, card state
  // 2 on 陈建国's type 金卡 (J, the third item); after the second, 李美玲's card number (E)
  // and 发布.
  const std::string office =
      std::string(kOfficeOpensMembers) + "click 400 113\nwait 200\nvk 66\nwait 500\nkeys 3\nwait 500\nshot " + typed +
      "\nuntil " + swiped1 +
      " 300000\nclick 400 91\nwait 200\nvk 74\nwait 500\nkeys 3\nwait 500\nshot " + stated + "\nuntil " + swiped2 +
      " 300000\nclick 400 113\nwait 200\nvk 69\nwait 500\n" + BackSpaces(12) + "type 5555555555\nwait 200\n"
      "click 476 416\nwait 500\nvk 47\nwait 500\nshot " + shots + "office-card.png\nshot " + carded +
      "\nkey Escape\nwait 500\nkey Escape\n";
  RunBoth(rig, station, office);
  EXPECT_EQ(MemberOnBill("A01"), "8800000002");
  EXPECT_EQ(MemberOnBill("A01", "agio_no"), "01") << "the discount of her new type";
  EXPECT_EQ(MemberOnBill("A02"), "") << "a type not usable";
  EXPECT_EQ(MemberOnBill("A03"), "8800000002") << "found by the new card number";
}

}  // namespace
