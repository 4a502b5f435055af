// Who holds a room, a member's card and the station's areas, each driven on the
// headless screen through its prompt page of the demo shop.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "frontend/core/Session.h"
#include "frontend/shell/Login.h"
#include "frontend/shell/LoginCore.h"
#include "frontend/shell/Threads.h"
#include "platform/file/FileSystem.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Kit.h"
#include "storage/Dbf.h"
#include "storage/FieldText.h"
#include "storage/MemDbf.h"
#include "tests/frontend/service/ShopFixture.h"

namespace h = ui::headless;

namespace {

// What a prompt showed while it was open.
struct Shown {
  // Mode, message_fill and captions are copied from the prompt while it is open.
  int mode = 0;
  std::string kv;
  // The map keeps the caption of the last key with a code, since a later key overwrites an earlier
  // one.
  std::map<std::string, std::string> captions;  // by key code (the last of a code)
  std::vector<std::pair<std::string, std::string>> areas;  // filled RSNO keys: code, caption
  std::vector<bool> chosen;                                // their chosen look
};

// Queues a look at the prompt on top at this point of the script.
void Look(std::vector<Shown>* seen) {
  // Queued on the script like a key. It runs only if a prompt takes the script at this point, and
  // it does nothing when the top window is not a CLogin.
  h::Call([seen] {
    auto* d = dynamic_cast<CLogin*>(ui::Kit::Get().Top());
    if (d == nullptr) return;
    Shown s;
    s.mode = d->prompt_mode;
    s.kv = d->message_fill;
    for (int i = 0; i < d->key_count; ++i) {
      const SoftKey& k = d->keys[i];
      s.captions[k.code] = k.caption;
      if (k.code == "RSNO" && !k.memo.empty()) {
        s.areas.emplace_back(k.memo, k.caption);
        // A show value of 4 is read as the chosen look of a floor key.
        s.chosen.push_back(k.show == 4);
      }
    }
    seen->push_back(s);
  });
}

// The two values that follow a key of a member text, as "first|second".
std::string Pair(const std::string& text, const std::string& key) {
  // In "|MSTU|可以使用|3405691582|MTEL|", the values after "|MSTU|" run up to the second bar that
  // follows, giving "可以使用|3405691582". With only one bar left, the rest of the text is returned. A
  // missing key gives "<missing>".
  const std::string mark = "|" + key + "|";
  const size_t at = text.find(mark);
  if (at == std::string::npos) return "<missing>";
  const size_t from = at + mark.size();
  const size_t bar = text.find('|', from);
  const size_t end = bar == std::string::npos ? std::string::npos : text.find('|', bar + 1);
  return text.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// Edits the image record whose field equals value.
void Edit(TableImage& image, const char* field, const std::string& value,
          const std::function<void(CMemDbf&)>& change) {
  // Only the first matching record is changed. ADD_FAILURE flags a value that matches none, so a
  // case cannot pass on data that was never edited.
  CMemDbf t;
  t.Attach(&image);
  for (t.GoTop(); !t.IsEof(); t.Skip(1))
    if (t.GetString(field) == value) {
      change(t);
      return;
    }
  ADD_FAILURE() << "no record " << value;
}

class HolderPromptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Resources come from the installed shop's res folder. The prompt hooks are the defaults, so
    // the real prompt pages open on the headless screen.
    ui::SetResourceFolder(shop.root() + "/res");
    ui::SetResourceSpace("kuv");
    prompt_hooks() = DefaultPromptHooks();
    struct Load {
      TableImage* image;
      const char* file;
    } loads[] = {{&images.showmsg, "showmsg.KUV"}, {&images.leaguer, "leaguer.KUV"},
                 {&images.leagrp, "leagrp.KUV"},   {&images.agiotype, "agiotype.KUV"},
                 {&images.staff, "staff.KUV"}};
    // Each image is loaded from its file under work_path; a nonzero return names the file that
    // failed.
    for (const Load& l : loads)
      ASSERT_EQ(CProc::LoadFileImage(l.image, work_path + "\\" + l.file, 0), 0) << l.file;
    Reset();
  }
  void TearDown() override { Reset(); }
  static void Reset() {
    // The language, the area list and every change counter are globals. They are zeroed so no
    // reload is pending and no area is chosen.
    feature.oldsys = 0;
    lang_flag = 0;
    area_list = "";
    for (auto& c : change_count) c = 0;
  }

  ShopInstallation shop;
  CProc proc;
};

// ---- who holds a room ----

TEST_F(HolderPromptsTest, RoomHolderNamesStationOperatorAndExtension) {
  // The text is the prompt's message_fill, with each value behind its key code. A room shows as
  // passed ("A02 "), but the station shows as stored ("02  "). An unknown station leaves STNM and
  // STEL empty.
  struct Case {
    const char* name;
    std::string room;  // as passed
    std::string work_no, user_name;
    bool second_language;
    std::string text;  // "" when nothing is shown
  };
  const std::vector<Case> cases = {
      {"held by the second station", "A01", "0002", "李四", false,
       "|ROOM|:A01|RMNM|:大厅1号|STIN|:0002|STNM|:二楼点菜机|URNM|:李四|STEL|:分机 802|"},
      {"second language", "201", "0003", "Lee", true,
       "|ROOM|:201|RMNM|:Peony|STIN|:0003|STNM|:3F Banquet|URNM|:Lee|STEL|:分机 803|"},
      // The number is shown as passed, the station number as stored.
      {"padded number, short station", "A02 ", "02", "王五", false,
       "|ROOM|:A02 |RMNM|:大厅2号|STIN|:02  |STNM|:|URNM|:王五|STEL|:|"},
      {"unknown station", "A03", "0009", "赵六", false,
       "|ROOM|:A03|RMNM|:大厅3号|STIN|:0009|STNM|:|URNM|:赵六|STEL|:|"},
      {"room not in readroom", "Z99", "0002", "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lang_flag = c.second_language ? 1 : 0;
    // readroom is edited only for cases that expect a page. The room is trimmed so "A02 " finds
    // A02.
    if (!c.text.empty()) Edit(images.readroom, "room_no", fieldtext::Trim(c.room), [&](CMemDbf& t) {
        t.SetString("work_no", c.work_no);
        t.SetString("user_name", c.user_name);
      });
    std::vector<Shown> seen;
    h::Use();
    Look(&seen);
    h::Key(VK_RETURN);
    // Taken before the call. When no page opens, the queued Enter stays unconsumed and the count
    // is unchanged.
    const size_t queued = h::Pending();
    proc.ShowRoomHolder(c.room);
    if (c.text.empty()) {
      EXPECT_TRUE(seen.empty());
      EXPECT_EQ(h::Pending(), queued) << "nothing was shown, so the script is untouched";
      continue;
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].mode, 1);
    EXPECT_EQ(GbkToUtf8(seen[0].kv), GbkToUtf8(c.text));
  }
}

// Each caption is the value's label followed by the value, and the USER key carries the page's
// title.
TEST_F(HolderPromptsTest, RoomHolderPageShowsEachValueUnderItsLabel) {
  Edit(images.readroom, "room_no", "A01", [](CMemDbf& t) {
    t.SetString("work_no", "0002");
    t.SetString("user_name", "李四");
  });
  std::vector<Shown> seen;
  Look(&seen);
  h::Key(VK_ESCAPE);
  proc.ShowRoomHolder("A01");
  ASSERT_EQ(seen.size(), 1u);
  const std::map<std::string, std::string> want = {
      {"USER", "占用房台"},       {"ROOM", "房台:A01"},     {"RMNM", "名称:大厅1号"}, {"STIN", "站点号:0002"},
      {"STNM", "站点:二楼点菜机"}, {"URNM", "操作员:李四"}, {"STEL", "备注:分机 802"}};
  for (const auto& [code, caption] : want) EXPECT_EQ(GbkToUtf8(seen[0].captions[code]), GbkToUtf8(caption)) << code;
}

// ---- a member's card ----

TEST_F(HolderPromptsTest, MemberCardTextOfAGoldMember) {
  std::vector<Shown> seen;
  Look(&seen);
  h::Key(VK_ESCAPE);
  std::string out = "old";
  // Escape gives an empty result and overwrites out, which held "old".
  EXPECT_EQ(proc.ShowMemberCard(out, "8800000001"), "");
  EXPECT_EQ(out, "");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].mode, 13);
  EXPECT_EQ(GbkToUtf8(seen[0].kv),
            GbkToUtf8("|MENO|陈建国    |8800000001|MEMT|金卡|01|MSTU|可以使用|3405691582"
                      "|MTEL|13800138001|电话|MEMO|老客户| |MMOK|使用| |MDIS|会员折扣|06"
                      "|MAMT|会费余额:1000.00| |MSUM|累计消费:5680.00| |MOUT|透支限额:500.00| |MCUR| | "
                      "|MDAT|2023.05.01| |"));
  // Each key of the page shows the first value as its caption.
  EXPECT_EQ(GbkToUtf8(seen[0].captions["MSTU"]), GbkToUtf8("可以使用"));
  EXPECT_EQ(GbkToUtf8(seen[0].captions["MAMT"]), GbkToUtf8("会费余额:1000.00"));
}

TEST_F(HolderPromptsTest, MemberCardStatesAmountsAndDiscount) {
  struct Case {
    const char* name;
    std::string member;
    std::function<void()> setup;  // edits of the images
    bool confirm;
    std::string result;
    std::map<std::string, std::string> pairs;  // key -> "first|second"
  };
  // member and type return closures that edit one record of leaguer or leagrp when the case runs.
  auto member = [](const char* no, std::function<void(CMemDbf&)> change) {
    return [no, change] { Edit(images.leaguer, "leag_no", no, change); };
  };
  auto type = [](const char* no, std::function<void(CMemDbf&)> change) {
    return [no, change] { Edit(images.leagrp, "leagrp_no", no, change); };
  };
  // A confirmed usable card returns the discount code, its name and two more values. Declining, or
  // any unusable state, returns "". The lossed field outranks used_flag, and a type that is not in
  // use outranks the member's own flag.
  const std::vector<Case> cases = {
      {"usable gold member, confirmed", "8800000001", nullptr, true, "06|会员折扣| 10| 9|",
       {{"MSTU", "可以使用|3405691582"}, {"MMOK", "使用| "}}},
      {"usable, not confirmed", "8800000001", nullptr, false, "", {{"MSTU", "可以使用|3405691582"}}},
      {"silver member without remark", "8800000002", nullptr, true, "02|九折    | 10| 5|",
       {{"MEMO", " | "}, {"MOUT", " | "}, {"MAMT", "会费余额:500.00| "}}},
      {"discount-only type shows no money", "8800000003", member("8800000003", [](CMemDbf& t) {
         t.SetInt("lossed", 0);
       }),
       true, "01|九五折  |  5| 3|",
       {{"MAMT", " | "}, {"MSUM", "折扣卡| "}, {"MOUT", " | "}, {"MCUR", " | "}, {"MEMO", "卡已挂失| "}}},
      {"type not in use, whatever the member's flag", "8800000004", member("8800000004", [](CMemDbf& t) {
         t.SetInt("used_flag", 1);
       }),
       true, "", {{"MSTU", "未启用|2222222222"}, {"MMOK", " | "}, {"MDIS", " | "}, {"MAMT", " | "}}},
      {"member reported lost", "8800000002", member("8800000002", [](CMemDbf& t) { t.SetInt("used_flag", 3); }),
       true, "", {{"MSTU", "已挂失|2864434397"}}},
      {"card reported lost in the office: lossed, whatever used_flag", "8800000003", nullptr, true, "",
       {{"MSTU", "已挂失|1234567890"}, {"MEMT", "折扣卡|03"}}},
      {"lossed on a member whose flags say usable", "8800000001",
       member("8800000001", [](CMemDbf& t) { t.SetInt("lossed", 1); }), true, "", {{"MSTU", "已挂失|3405691582"}}},
      {"member not enabled", "8800000002", member("8800000002", [](CMemDbf& t) { t.SetInt("used_flag", 2); }), true,
       "", {{"MSTU", "未启用|2864434397"}}},
      {"member flag 0", "8800000002", member("8800000002", [](CMemDbf& t) { t.SetInt("used_flag", 0); }), true, "",
       {{"MSTU", "不能使用|2864434397"}}},
      {"type flag 5", "8800000002", type("02", [](CMemDbf& t) { t.SetInt("used_flag", 5); }), true, "",
       {{"MSTU", "不能使用|2864434397"}}},
      {"type missing", "8800000002", member("8800000002", [](CMemDbf& t) { t.SetString("leagrp_no", "99"); }), true,
       "", {{"MEMT", "|99"}, {"MSTU", "不能使用|2864434397"}, {"MMOK", " | "}, {"MDIS", " | "}}},
      {"discount missing", "8800000002", type("02", [](CMemDbf& t) { t.SetString("agio_no", "77"); }), true,
       "||| 5|", {{"MMOK", " | "}, {"MDIS", " | "}}},
      {"five hundredths, a negative sum, no phone or date", "8800000002", member("8800000002", [](CMemDbf& t) {
         t.SetInt("shop_tax", 5);
         t.SetInt("sum_tax", -123);
         t.SetInt("over_tax", -7);
         t.SetString("phone", "");
         t.SetString("open_date", "");
       }),
       true, "02|九折    | 10| 5|",
       {{"MAMT", "会费余额:0.05| "}, {"MSUM", "累计消费:-1.23| "}, {"MOUT", "透支限额:-0.07| "},
        {"MTEL", " | "}, {"MDAT", " | "}}},
      // Amounts as wide as the field holds, beyond what an int holds.
      {"the widest amounts", "8800000002", member("8800000002", [](CMemDbf& t) {
         t.SetString("shop_tax", "9999999999");
         t.SetString("sum_tax", "3000000000");
         t.SetString("over_tax", "-300000000");
       }),
       false, "",
       {{"MAMT", "会费余额:99999999.99| "}, {"MSUM", "累计消费:30000000.00| "}, {"MOUT", "透支限额:-3000000.00| "}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The three images are reloaded from disk per case, so edits from earlier cases do not carry
    // over.
    for (auto* image : {&images.leaguer, &images.leagrp, &images.agiotype})
      ASSERT_EQ(CProc::LoadFileImage(image, work_path + "\\" + (image == &images.leaguer ? "leaguer.KUV"
                                                               : image == &images.leagrp ? "leagrp.KUV"
                                                                                          : "agiotype.KUV"),
                                     0),
                0);
    if (c.setup) c.setup();
    std::vector<Shown> seen;
    h::Use();
    Look(&seen);
    h::Key(c.confirm ? VK_RETURN : VK_ESCAPE);
    std::string out;
    EXPECT_EQ(GbkToUtf8(proc.ShowMemberCard(out, c.member)), GbkToUtf8(c.result));
    // out receives the same text as the return value.
    EXPECT_EQ(out, c.result);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].mode, 13);
    for (const auto& [key, pair] : c.pairs) EXPECT_EQ(GbkToUtf8(Pair(seen[0].kv, key)), GbkToUtf8(pair)) << key;
  }
}

TEST_F(HolderPromptsTest, UnknownMemberShowsNothing) {
  std::vector<Shown> seen;
  Look(&seen);
  h::Key(VK_RETURN);
  const size_t queued = h::Pending();
  std::string out = "old";
  EXPECT_EQ(proc.ShowMemberCard(out, "8899999999"), "");
  EXPECT_EQ(out, "");
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(h::Pending(), queued);
}

TEST_F(HolderPromptsTest, MemberCardNamesBySettings) {
  // A member numbered like a staff member: with oldsys the name and card are the staff's.
  Edit(images.leaguer, "leag_no", "8800000002", [](CMemDbf& t) { t.SetString("leag_no", "0000100002"); });
  struct Case {
    const char* name;
    int oldsys, lang;
    std::string member;
    std::string meno, memt, card, mdis;
  };
  const std::vector<Case> cases = {
      {"first language", 0, 0, "8800000001", "陈建国    |8800000001", "金卡|01", "3405691582", "会员折扣|06"},
      {"second language", 0, 1, "8800000001", "J.G. Chen |8800000001", "Gold|01", "3405691582", "Member|06"},
      {"oldsys, a staff member", 1, 0, "0000100002", std::string("刘收银") + std::string(14, ' ') + "|0000100002",
       "银卡|02", "9000000002", "九折|02"},
      {"oldsys, no staff record", 1, 0, "8800000001", "|8800000001", "金卡|01", "", "会员折扣|06"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    feature.oldsys = c.oldsys;
    lang_flag = c.lang;
    std::vector<Shown> seen;
    h::Use();
    Look(&seen);
    h::Key(VK_ESCAPE);
    std::string out;
    proc.ShowMemberCard(out, c.member);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(GbkToUtf8(Pair(seen[0].kv, "MENO")), GbkToUtf8(c.meno));
    EXPECT_EQ(GbkToUtf8(Pair(seen[0].kv, "MEMT")), GbkToUtf8(c.memt));
    const std::string mstu = Pair(seen[0].kv, "MSTU");
    // The card number is the part of MSTU after its first bar. Without a staff record under oldsys
    // it is empty.
    EXPECT_EQ(mstu.substr(mstu.find('|') + 1), c.card);
    EXPECT_EQ(GbkToUtf8(Pair(seen[0].kv, "MDIS")), GbkToUtf8(c.mdis));
  }
}

TEST_F(HolderPromptsTest, MemberTablesReloadOnlyWhenAnnouncedAsChanged) {
  // The back office changes the member's phone on disk.
  {
    // Only the file on disk changes; images.leaguer still holds the phone as loaded in SetUp.
    CDbf t;
    ASSERT_EQ(t.Open(work_path + "\\leaguer.KUV"), 0);
    for (t.GoTop(); !t.IsEof(); t.Skip(1))
      if (t.GetString("leag_no") == "8800000001") t.SetString("phone", "66668888");
  }
  struct Step {
    const char* name;
    int announced;  // the change counter before the call
    std::string phone;
  };
  const Step steps[] = {
      {"not announced: the image as loaded", 0, "13800138001|电话"},
      {"announced: reloaded", 1, "66668888|电话"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    // The leaguer image is reloaded only when its counter is nonzero, and showing the card resets
    // the counter to 0.
    change_count[watchLeaguer] = s.announced;
    std::vector<Shown> seen;
    h::Use();
    Look(&seen);
    h::Key(VK_ESCAPE);
    std::string out;
    proc.ShowMemberCard(out, "8800000001");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(GbkToUtf8(Pair(seen[0].kv, "MTEL")), GbkToUtf8(s.phone));
    EXPECT_EQ(change_count[watchLeaguer].load(), 0);
  }
  // staff.KUV is left alone without oldsys: its counter waits for its own reader.
  change_count[watchStaff] = 1;
  h::Use();
  h::Key(VK_ESCAPE);
  std::string out;
  // Without oldsys, staff.KUV is not read, so its counter stays 1.
  proc.ShowMemberCard(out, "8800000001");
  EXPECT_EQ(change_count[watchStaff].load(), 1);
}

// ---- the station's areas ----

TEST_F(HolderPromptsTest, AreaPromptListsTheFloorsAndTogglesThem) {
  std::vector<Shown> seen;
  std::vector<std::string> lists;
  auto note = [&] { h::Call([&] { lists.push_back(area_list.Get()); }); };
  Look(&seen);
  // Starting from no choice, which counts as all floors, the first toggle leaves only 02 chosen.
  // 02 and 03 together read "02  03" because the codes keep their padding.
  h::Key('2');  // the second key: floor 02
  note();
  h::Key('3');
  note();
  // The second look comes after two toggles, so it shows 01 off and 02 and 03 on.
  Look(&seen);
  h::Key('2');
  note();
  // A key with no floor leaves the list as it was.
  h::Key('9');  // no floor on that key
  note();
  h::Key(VK_ESCAPE);
  bool ranOut = false;
  // Queued after Escape, this runs only if a prompt were still open to take it, so ranOut staying
  // false shows the prompt closed.
  h::Call([&] { ranOut = true; });
  EXPECT_EQ(proc.SelectArea(), "");
  EXPECT_FALSE(ranOut) << "Esc did not close the prompt";
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].mode, 20);
  EXPECT_EQ(GbkToUtf8(seen[0].kv), GbkToUtf8("|01|一楼大厅  |02|二楼包房  |03|三楼宴会  |"));
  EXPECT_EQ(GbkToUtf8(seen[0].captions["USER"]), GbkToUtf8("选择区域"));
  ASSERT_EQ(seen[0].areas.size(), 3u);
  EXPECT_EQ(seen[0].areas[1].first, "02");
  EXPECT_EQ(GbkToUtf8(fieldtext::Trim(seen[0].areas[1].second)), GbkToUtf8("二楼包房"));
  // No area chosen means all: every floor looks chosen.
  EXPECT_EQ(seen[0].chosen, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(seen[1].chosen, (std::vector<bool>{false, true, true}));
  ASSERT_EQ(lists.size(), 4u);
  EXPECT_EQ(fieldtext::Trim(lists[0]), "02");
  EXPECT_EQ(fieldtext::Trim(lists[1]), "02  03");
  EXPECT_EQ(fieldtext::Trim(lists[2]), "03");
  EXPECT_EQ(lists[3], lists[2]);
  // The choice lives in memory only: floor.KUV and the tables stay as they were.
  EXPECT_EQ(fieldtext::Trim(area_list.Get()), "03");
}

TEST_F(HolderPromptsTest, AreaPromptBySecondLanguageAndWithoutFloors) {
  struct Case {
    const char* name;
    int lang;
    bool no_floors;
    std::string list;
  };
  const std::vector<Case> cases = {
      {"second language", 1, false, "|01|1F Hall   |02|2F Rooms  |03|3F Banquet|"},
      {"no floors", 0, true, "|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lang_flag = c.lang;
    if (c.no_floors) {
      CMemDbf floors;
      floors.Attach(&images.floor);
      floors.Zap();
    }
    std::vector<Shown> seen;
    h::Use();
    Look(&seen);
    h::Key('1');
    h::Key(VK_ESCAPE);
    EXPECT_EQ(proc.SelectArea(), "");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(GbkToUtf8(seen[0].kv), GbkToUtf8(c.list));
    EXPECT_EQ(seen[0].areas.size(), c.no_floors ? 0u : 3u);
    EXPECT_EQ(fieldtext::Trim(area_list.Get()), c.no_floors ? "" : "01");
    // area_list is cleared so the next case starts with no floor chosen.
    area_list = "";
  }
}

}  // namespace
