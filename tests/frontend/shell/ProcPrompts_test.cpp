// The prompt wrappers and choosers, each driven on the headless screen through its page
// of the demo showmsg table: what the page shows, what a choice returns, and what
// leaving without a choice returns.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/MessageHook.h"
#include "common/core/Proc.h"
#include "frontend/core/Session.h"
#include "frontend/shell/Login.h"
#include "platform/file/File.h"
#include "platform/system/StationConfig.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Kit.h"
#include "tests/frontend/shell/LoginCases.h"
#include "tests/support/DbfImage.h"
#include "tests/support/TempDir.h"
#include "tools/kuvtab/KuvTable.h"

namespace h = ui::headless;

namespace {

// The prompt is 408 x 328, centred on the 800 x 600 screen.
constexpr int kLeft = (800 - 408) / 2;
constexpr int kTop = (600 - 328) / 2;

// Clicks the middle of a page key given by its layout rectangle.
void ClickKey(int l, int t, int r, int b) { h::Click(kLeft + (l + r) / 2, kTop + (t + b) / 2); }
// The demo pick-list page: items by place (0..9) and its cancel key.
void ClickItem(int i) {
  // Items 0..4 fill the left column at x 17 and items 5..9 the right at x 216, in rows 44 apart
  // starting at y 48. For example, item 7 gives l = 216 and t = 48 + 2 * 44 = 136.
  const int l = i < 5 ? 17 : 216, t = 48 + (i % 5) * 44;
  ClickKey(l, t, l + 174, t + 38);
}
// These are the demo pick list's cancel key and the entry pages' Enter key, in page coordinates.
void ClickListCancel() { ClickKey(116, 284, 290, 322); }
void ClickEnter() { ClickKey(216, 288, 390, 326); }

// A table that fails to convert records a failure and returns the bytes as they stand, so the test
// carries on.
std::string CsvTable(const std::string& csv) {
  kuvtab::Table table;
  std::string error, bytes;
  if (!kuvtab::TableFromCsv(csv, &table, &error) || !kuvtab::EncodeKuv(table, kuvtab::Date{2024, 1, 1}, &bytes, &error))
    ADD_FAILURE() << error;
  return bytes;
}
// Demo tables are read from the source tree's data folder and converted on each call.
std::string DemoTable(const std::string& file) { return CsvTable(ReadTextFile(SourceDir() + "/data/" + file)); }

// The demo pages with the pick lists' cancel key (or the given pages' cancel keys)
// turned into a key with a level and no key code, as a shop may lay out its own pages.
std::string ShowmsgWithLevelCancel(std::vector<const char*> keys = {"Cancel,116,284,290,322,27,11,3,4,,0,2",
                                                                     "Cancel,216,284,390,322,27,22,3,4,,0,2"}) {
  // Each given line is matched as an exact substring of the CSV text. A line that is not found
  // records a failure and is left out.
  std::string csv = ReadTextFile(SourceDir() + "/data/work/showmsg.csv");
  // The csv is UTF-8 and literals here are GBK: match the keys by their ASCII part.
  for (const char* from : keys) {
    std::string line = from;
    size_t at = csv.find(line);
    if (at == std::string::npos) {
      ADD_FAILURE() << "demo page changed";
      continue;
    }
    std::string changed = line;
    // The first ",27," is the key-code field, and it becomes 0. For example,
    // "Cancel,116,284,290,322,27,11,3,4,,0,2" ends up as "Cancel,116,284,290,322,0,11,3,4,,1,2".
    changed.replace(changed.find(",27,"), 4, ",0,");
    // The last four characters are ",0,2", so this sets the second-last field to 1 and keeps the
    // final 2.
    changed.replace(changed.size() - 4, 4, ",1,2");
    csv.replace(at, line.size(), changed);
  }
  return CsvTable(csv);
}

// What the test saw of the prompt while it was open.
struct Seen {
  bool shown = false;
  int mode = 0;
  std::string title;  // the USER area's caption (the message text moves there)
  std::string kv;
  std::string message;
  std::string typed;
  std::vector<std::string> items;  // captions of the filled pick-list keys
};

// This gives null when no window is on top or the top window is not a prompt, and Look then
// records nothing.
CLogin* OpenPrompt() { return dynamic_cast<CLogin*>(ui::Kit::Get().Top()); }

class ProcPromptsTest : public ::testing::Test {
 protected:
  // All the demo tables are loaded, and the globals the prompts read are reset. billport is set to
  // COM1, which the printer-error page shows in its fill.
  void SetUp() override {
    h::Use();
    prompt_hooks() = DefaultPromptHooks();
    images.showmsg.Replace(DemoShowmsgBytes());
    images.reason.Replace(DemoTable("work/reason.csv"));
    images.agiotype.Replace(DemoTable("work/agiotype.csv"));
    images.payment.Replace(DemoTable("work/payment.csv"));
    images.worktime.Replace(DemoTable("work/worktime.csv"));
    images.shop.Replace(DemoTable("shop/shop.csv"));
    lang_flag = 0;
    feature.single = 0;
    billport = "COM1";
    period_no = 0;
    disp_period = "";
  }
  void TearDown() override {
    for (TableImage* i : {&images.showmsg, &images.reason, &images.agiotype, &images.payment, &images.worktime,
                          &images.shop})
      i->Clear();
    lang_flag = 0;
    feature.single = 0;
    billport = "";
    period_no = 0;
    disp_period = "";
  }

  // Queues a look at the prompt as it opens, then the script, then a mark that is
  // reached only when the script leaves the prompt open.
  void Queue(const std::function<void()>& script) {
    // Resetting here keeps one case's sightings from leaking into the next.
    seen = Seen();
    ranOut = false;
    h::Use();
    h::Call([this] { Look(); });
    script();
    // The mark is queued after the script. A prompt closed by the script ends its modal loop
    // before the mark runs, so ranOut stays false.
    h::Call([this] { ranOut = true; });
  }
  // The title is the caption of the USER key. The items are the captions of RSNO keys that are not
  // empty, so only filled list slots count.
  void Look() {
    CLogin* d = OpenPrompt();
    if (d == nullptr) return;
    seen.shown = true;
    seen.mode = d->prompt_mode;
    seen.kv = d->message_fill;
    seen.message = d->message_text;
    seen.typed = d->typed_text;
    for (int i = 0; i < d->key_count; ++i) {
      if (d->keys[i].code == "USER") seen.title = d->keys[i].caption;
      if (d->keys[i].code == "RSNO" && !d->keys[i].caption.empty()) seen.items.push_back(d->keys[i].caption);
    }
  }

  CProc proc;
  Seen seen;
  bool ranOut = false;
};

// A period is sent as VK_OEM_PERIOD and every other character as its own code. Letters must
// therefore be upper case to match their virtual keys.
void Keys(const std::string& keys) {
  for (char c : keys) h::Key(c == '.' ? VK_OEM_PERIOD : static_cast<UINT>(static_cast<unsigned char>(c)));
}
void Enter() { h::Key(VK_RETURN); }
void Esc() { h::Key(VK_ESCAPE); }

// ---- plain prompts ----

TEST_F(ProcPromptsTest, PlainPromptsWithAnswerAndWithout) {
  // Each call opens a modal prompt that runs the queued script. The result is the call's return
  // value turned into text, so results can be compared across calls of different types.
  struct Case {
    const char* name;
    std::function<std::string(CProc&)> call;
    std::function<void()> script;
    std::string result;
    int mode;
    std::string title, kv;
  };
  const std::string confirm = "|ISOK|是|ISNO|否|MSGI|清机提示|MES1| |MES2|是否现在清机? |";
  auto message = [](CProc& p) { p.ShowMessage("打开文件失败!"); return std::string("-"); };
  auto amount = [](CProc& p) { return std::to_string(p.InputAmount("输入价格:")); };
  auto room = [](CProc& p) { return "[" + p.InputRoomNo() + "]"; };
  auto number3 = [](CProc& p) { return std::to_string(p.InputNumber(3)); };
  auto number10000 = [](CProc& p) { return std::to_string(p.InputNumber(10000)); };
  auto info = [&](CProc& p) { return std::to_string(p.ShowInfo(24, confirm, "")); };
  auto printer = [](CProc& p) { return std::to_string(p.ShowPrinterError()); };
  // A cancelled amount gives -1 and a cancelled room gives an empty string. A cancelled number
  // gives 0, and a "no" on the confirmation gives 0. A room code comes back padded to four
  // characters, as in "[A1  ]".
  const std::vector<Case> cases = {
      {"message, Enter", message, [] { Enter(); }, "-", 91, "打开文件失败!", ""},
      {"message, its key", message, [] { ClickKey(116, 284, 290, 322); }, "-", 91, "打开文件失败!", ""},
      {"message, Esc", message, [] { Esc(); }, "-", 91, "打开文件失败!", ""},
      {"amount 12.5", amount, [] { Keys("12.5"); Enter(); }, "1250", 9, "输入价格:", ""},
      {"amount by the page's keys", amount,
       [] { ClickKey(17, 200, 96, 238); ClickKey(17, 244, 96, 282); ClickKey(115, 200, 194, 238); ClickEnter(); },
       "120", 9, "输入价格:", ""},
      {"amount cancelled", amount, [] { Keys("7"); Esc(); }, "-1", 9, "输入价格:", ""},
      {"room A1", room, [] { Keys("A1"); Enter(); }, "[A1  ]", 19, "房台编号", ""},
      {"room cancelled", room, [] { Keys("A1"); Esc(); }, "[]", 19, "房台编号", ""},
      {"number up to 3", number3, [] { Keys("2"); Enter(); }, "2", 10, "输入数量", "最大值为3!"},
      {"number cancelled", number3, [] { Keys("2"); Esc(); }, "0", 10, "输入数量", "最大值为3!"},
      {"number up to 10000", number10000, [] { Keys("12"); Enter(); }, "12", 10, "输入数量", "最大值为10000!"},
      {"confirmation yes", info, [] { Enter(); }, "1", 24, "", confirm},
      {"confirmation no", info, [] { Esc(); }, "0", 24, "", confirm},
      {"printer retry", printer, [] { Enter(); }, "1", 15, "印机错误!", "|PCOM|端口:COM1|"},
      {"printer give up", printer, [] { Esc(); }, "0", 15, "印机错误!", "|PCOM|端口:COM1|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Queue(c.script);
    EXPECT_EQ(c.call(proc), c.result);
    EXPECT_TRUE(seen.shown);
    EXPECT_FALSE(ranOut) << "the prompt did not close on its own";
    EXPECT_EQ(seen.mode, c.mode);
    // The title is only checked where the case names one. The confirmation page shows its own fill
    // instead.
    if (!c.title.empty()) {
      EXPECT_EQ(seen.title, c.title);
    }
    EXPECT_EQ(seen.kv, c.kv);
  }
}

// A 5 typed against a maximum of 3 is refused. The maximum then appears in the message and the
// entry is emptied, which lets the 2 typed after it be accepted.
TEST_F(ProcPromptsTest, NumberAboveTheMaximumShowsItAndEmptiesTheEntry) {
  Seen afterFive;
  Queue([&] {
    Keys("5");
    h::Call([&] {
      CLogin* d = OpenPrompt();
      ASSERT_NE(d, nullptr);
      afterFive.message = d->message_text;
      afterFive.typed = d->typed_text;
    });
    Keys("2");
    Enter();
  });
  EXPECT_EQ(proc.InputNumber(3), 2);
  EXPECT_EQ(afterFive.message, "最大值为3!");
  EXPECT_EQ(afterFive.typed, "");
  EXPECT_FALSE(ranOut);
}

// Each of the three entry pages gets its cancel key swapped for a key with a level, all at the
// same rectangle.
TEST_F(ProcPromptsTest, LeavingAnEntryByALevelKeyIsNoAnswer) {
  // The typed entry is never handed back as if confirmed.
  images.showmsg.Replace(ShowmsgWithLevelCancel({"Cancel,17,288,191,326,27,9,3,4,,0,2",
                                                 "Cancel,17,288,191,326,27,10,3,4,,0,2",
                                                 "Cancel,17,288,191,326,27,19,3,4,,0,2"}));
  // All three pages put that key at (17, 288)-(191, 326).
  auto cancel = [] { ClickKey(17, 288, 191, 326); };
  Queue([&] { Keys("A1"); cancel(); });
  EXPECT_EQ(proc.InputRoomNo(), "");
  EXPECT_FALSE(ranOut);
  Queue([&] { Keys("2"); cancel(); });
  EXPECT_EQ(proc.InputNumber(3), 0);
  EXPECT_FALSE(ranOut);
  Queue([&] { Keys("12.5"); cancel(); });
  EXPECT_EQ(proc.InputAmount("输入价格:"), -1);
  EXPECT_FALSE(ranOut);
}

// The three clicks are answered with "A01 ", padded to the page's four characters.
TEST_F(ProcPromptsTest, RoomCodesByThePageKeysAlone) {
  // A01: the letter and the digits all from the page.
  Queue([] {
    ClickKey(17, 244, 96, 282);    // A
    ClickKey(115, 244, 194, 282);  // 0
    ClickKey(17, 200, 96, 238);    // 1
    ClickEnter();
  });
  EXPECT_EQ(proc.InputRoomNo(), "A01 ");
  EXPECT_FALSE(ranOut);
}

TEST_F(ProcPromptsTest, PromptsCloseAfterTheIdleTime) {
  // 62 seconds of virtual time pass the idle limit with "12" typed. The amount is still -1, the
  // same as a cancel.
  Queue([] { Keys("12"); h::Advance(62000); });
  EXPECT_EQ(proc.InputAmount("折扣金额:"), -1);
  EXPECT_FALSE(ranOut);
  Queue([] { h::Advance(62000); });
  // A chooser left to time out returns the same empty result as a cancel.
  EXPECT_EQ(proc.SelectPayment(), "");
  EXPECT_FALSE(ranOut);
}

// ---- choosers ----

TEST_F(ProcPromptsTest, ChoosersWithAChoiceAndWithout) {
  // A digit picks the item at that place on the page, not the item whose code matches. For
  // example, "3" on the discount list gives code 06 and "4" on payments gives 2001. A digit past
  // the last item does nothing, and Esc then leaves. A cancelled discount gives "||" unless
  // feature.single is 1, when it gives "".
  struct Case {
    const char* name;
    std::function<std::string(CProc&)> call;
    std::function<void()> script;
    std::string result;
    std::string title;
    std::string kv;  // the list offered
    int lang = 0;
    int single = 0;
  };
  // These factories bind the reason kind or discount level into a call, so each case shares one
  // signature.
  auto reason = [](int kind) { return [kind](CProc& p) { return p.SelectReason(kind); }; };
  auto discount = [](int level) { return [level](CProc& p) { return p.SelectDiscountType(level); }; };
  auto payment = [](CProc& p) { return p.SelectPayment(); };
  const std::string cancelReasons = "|01|点错菜    |02|客人退菜  |03|菜品质量  |";
  const std::string giftReasons = "|03|菜品质量  |04|老板赠送  |";
  const std::string upTo3 = "|01|九五折  |02|九折    |06|会员折扣|";
  const std::string payments =
      "|1001|人民币    |1002|港币      |1003|美元      |2001|会员卡    |3001|礼券      |4001|银联卡    "
      "|4002|信用卡    |5001|挂帐      |";
  const std::vector<Case> cases = {
      {"reason by digit", reason(1), [] { Keys("2"); }, "02|客人退菜  |", "选择原因", cancelReasons},
      {"reason by click", reason(2), [] { ClickItem(0); }, "03|菜品质量  |", "选择原因", giftReasons},
      {"reason cancelled", reason(1), [] { Esc(); }, "", "选择原因", cancelReasons},
      {"reason by its cancel key", reason(1), [] { ClickListCancel(); }, "", "选择原因", cancelReasons},
      {"reason for voiding", reason(3), [] { Keys("1"); }, "05|结错帐    |", "选择原因", "|05|结错帐    |"},
      {"reason, second language", reason(1), [] { Keys("1"); }, "01|Wrong dish|", "选择原因",
       "|01|Wrong dish|02|Returned  |03|Quality   |", 1},
      {"discount up to level 3", discount(3), [] { Keys("2"); }, "02|九折    | 10|3|          ", "选择折扣类型", upTo3},
      {"discount with a range", discount(9), [] { Keys("3"); }, "03|八八折  | 12|5||02|03|   ", "选择折扣类型",
       "|01|九五折  |02|九折    |03|八八折  |04|八折    |05|员工餐  |06|会员折扣|1 |会员卡  |"},
      {"discount cancelled", discount(3), [] { Esc(); }, "||", "选择折扣类型", upTo3},
      {"discount cancelled, single", discount(3), [] { Esc(); }, "", "选择折扣类型", upTo3, 0, 1},
      {"discount chosen, single", discount(3), [] { Keys("3"); }, "06|会员折扣| 10|3|          ", "选择折扣类型",
       upTo3, 0, 1},
      {"payment by digit", payment, [] { Keys("4"); }, "2001|", "选择付款方式", payments},
      {"payment by click", payment, [] { ClickItem(7); }, "5001|", "选择付款方式", payments},
      {"payment digit naming nothing, then Esc", payment, [] { Keys("9"); Esc(); }, "", "选择付款方式", payments},
  };
  // The language and single flags are set before the prompt opens, since the offered captions and
  // the cancel result depend on them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lang_flag = c.lang;
    feature.single = c.single;
    Queue(c.script);
    EXPECT_EQ(c.call(proc), c.result);
    EXPECT_TRUE(seen.shown);
    EXPECT_FALSE(ranOut) << "the list did not close on its own";
    // Every chooser here, the eight payments included, opens in mode 11. The twelve-row list
    // further down opens in mode 22.
    EXPECT_EQ(seen.mode, 11);
    EXPECT_EQ(seen.title, c.title);
    EXPECT_EQ(seen.kv, c.kv);
  }
}

// Each case must return "" without opening a prompt, so the queued "1" is never consumed.
TEST_F(ProcPromptsTest, ChoosersWithNothingToOfferShowNothing) {
  // Only the GIFT column is true in this one row, so the cancelling kind (1) finds nothing to
  // offer.
  DbfImage noneFlagged({{"REASON_NO", 'C', 2}, {"REASONNAMC", 'C', 10}, {"REASONNAME", 'C', 10}, {"AVOID", 'L', 1},
                        {"GIFT", 'L', 1}, {"REMOVE", 'L', 1}, {"TEND", 'L', 1}});
  noneFlagged.Add({"01", "点错菜", "Wrong", "F", "T", "F", "F"});
  struct Case {
    const char* name;
    std::function<std::string(CProc&)> call;
  };
  const std::vector<Case> cases = {
      {"reason kind 5", [](CProc& p) { return p.SelectReason(5); }},
      {"reason kind 0", [](CProc& p) { return p.SelectReason(0); }},
      {"no discount type at level -1", [](CProc& p) { return p.SelectDiscountType(-1); }},
      {"no reason flagged for cancelling",
       [&](CProc& p) {
         images.reason.Replace(noneFlagged.Bytes());
         return p.SelectReason(1);
       }},
      {"no payment rows",
       [](CProc& p) {
         images.payment.Clear();
         return p.SelectPayment();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Queue([] { Keys("1"); });
    EXPECT_EQ(c.call(proc), "");
    EXPECT_FALSE(seen.shown);
    // A key still pending shows that no modal loop ran.
    EXPECT_GT(h::Pending(), 0u);
  }
}

// The page shows ten items at a time, so twelve rows need a second page.
TEST_F(ProcPromptsTest, ALongListPagesAndALevelKeyIsNoChoice) {
  images.showmsg.Replace(ShowmsgWithLevelCancel());
  DbfImage pays({{"PAY_NO", 'C', 4}, {"PAY_NAMC", 'C', 10}, {"PAY_NAME", 'C', 10}});
  for (int i = 1; i <= 12; ++i) pays.Add({std::to_string(1000 + i), "付款" + std::to_string(i), "Pay"});
  images.payment.Replace(pays.Bytes());

  // Page Down shows rows 11 and 12, and "2" picks the second of them, code 1012. Look runs as the
  // list opens, so it counts the ten items of the first page.
  Queue([] { h::Key(VK_NEXT); Keys("2"); });
  EXPECT_EQ(proc.SelectPayment(), "1012|");
  EXPECT_EQ(seen.mode, 22);
  EXPECT_EQ(seen.items.size(), 10u);

  // The cancel key with a level leaves the list: no choice, never the first row.
  Queue([] { ClickKey(216, 284, 390, 322); });
  EXPECT_EQ(proc.SelectPayment(), "");
  EXPECT_FALSE(ranOut);
  Queue([] { ClickListCancel(); });
  EXPECT_EQ(proc.SelectReason(1), "");
  EXPECT_FALSE(ranOut);
}

// ---- the business period ----

TEST_F(ProcPromptsTest, PeriodChoice) {
  // period_no and disp_period are set to 3 and its name before each case, so a cancel or an
  // unmatched digit shows that they were left alone. A digit picks the open period at that place.
  struct Case {
    const char* name;
    std::function<void()> script;
    int lang;
    int period;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"dinner", [] { Keys("4"); }, 0, 4, "晚市"},
      {"breakfast by click", [] { ClickItem(0); }, 0, 1, "早市"},
      {"lunch, second language", [] { Keys("2"); }, 1, 2, "Lunch"},
      {"cancelled keeps the period", [] { Esc(); }, 0, 3, "下午茶"},
      {"a digit naming nothing, then Esc", [] { Keys("5"); Esc(); }, 0, 3, "下午茶"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    period_no = 3;
    disp_period = "下午茶";
    lang_flag = c.lang;
    Queue(c.script);
    proc.SelectPeriod();
    EXPECT_TRUE(seen.shown);
    EXPECT_FALSE(ranOut);
    EXPECT_EQ(seen.title, "选择营业市段");
    // The closed supper period (no 0) is not offered.
    EXPECT_EQ(seen.items.size(), 4u);
    EXPECT_EQ(period_no.load(), c.period);
    EXPECT_EQ(disp_period.Get(), c.shown);
  }
}

// The pick list's cancel key is given a level, and leaving by it must keep period 2 and its name.
TEST_F(ProcPromptsTest, PeriodChoiceLeftByALevelKeyIsNoPeriod) {
  images.showmsg.Replace(ShowmsgWithLevelCancel());
  period_no = 2;
  disp_period = "午市";
  Queue([] { ClickListCancel(); });
  proc.SelectPeriod();
  EXPECT_FALSE(ranOut);
  EXPECT_EQ(period_no.load(), 2);
  EXPECT_EQ(disp_period.Get(), "午市");
}

// Only the row whose NO is not 0 is open, so it is taken without a prompt and the queued Esc is
// never used.
TEST_F(ProcPromptsTest, ASingleOpenPeriodIsTakenWithoutAsking) {
  DbfImage one({{"NO", 'N', 2}, {"PERIOD_NO", 'C', 2}, {"PERIODNAMC", 'C', 10}, {"PERIODNAME", 'C', 10}});
  one.Add({"0", "01", "早市", "Breakfast"});
  one.Add({"2", "02", "午市", "Lunch"});
  images.worktime.Replace(one.Bytes());
  Queue([] { Esc(); });
  proc.SelectPeriod();
  EXPECT_FALSE(seen.shown);
  EXPECT_EQ(period_no.load(), 2);
  EXPECT_EQ(disp_period.Get(), "午市");

  // None open: nothing changes.
  DbfImage none({{"NO", 'N', 2}, {"PERIOD_NO", 'C', 2}, {"PERIODNAMC", 'C', 10}, {"PERIODNAME", 'C', 10}});
  // With its only row at NO 0 nothing is open, so the period stays 2 from the step before.
  none.Add({"0", "05", "夜宵", "Supper"});
  images.worktime.Replace(none.Bytes());
  proc.SelectPeriod();
  EXPECT_EQ(period_no.load(), 2);
}

// ---- the business unit ----

// Two shops on drive Y:, the second with its own work, run, food, day and flag folders
// holding every catalogue table.
class ShopChangeTest : public ProcPromptsTest {
 protected:
  // Drive Y: is mapped to a temporary folder, and message boxes are collected instead of shown.
  // Shop two's work path has spaces around it, and the switch test expects them trimmed. Shop
  // three's folders are never created.
  void SetUp() override {
    ProcPromptsTest::SetUp();
    StationConfig::LoadText("drive.Y = " + dir.path() + "\n");
    SetMessageBoxHook([this](const std::string& text, const std::string&) { boxes.push_back(text); });
    DbfImage shops({{"SHOP_NO", 'C', 5}, {"SHOP_GRP", 'C', 5}, {"SHOP_NAMC", 'C', 20}, {"SHOP_NAME", 'C', 20},
                    {"SHOP_JC", 'C', 10}, {"WORK_PATH", 'C', 100}, {"ROUND_AMT", 'N', 10}, {"ROUND_ADD", 'N', 6}});
    shops.Add({"00001", "00001", "福满楼酒家", "Fortune House", "福满楼", "Y:\\zovur\\work", "10", "5"});
    shops.Add({"00002", "00002", "福满楼二店", "Fortune Two", "二店", "  Y:\\zovur\\work2  ", "100", "50"});
    shops.Add({"00003", "00003", "福满楼三店", "Fortune Three", "三店", "Y:\\zovur\\work3", "1", "0"});
    images.shop.Replace(shops.Bytes());

    // The globals start as shop one's. The worker and workshop images hold marker text, so a
    // reload can be told apart from no reload.
    shop_grp = "00001";
    shop_jc = "福满楼";
    work_path = "Y:\\zovur\\work";
    run_path = "Y:\\zovur\\run";
    round_amt = 10;
    round_add = 5;
    images.worker.Replace("shop one's workers");
    images.workshop.Replace("shop one's workshop");

    // Shop two's folders.
    DbfImage workshop({{"SHOP_NO", 'C', 5}, {"FOOD_PATH", 'C', 40}, {"RUN_PATH", 'C', 40}, {"DAY_PATH", 'C', 40},
                       {"PRN_PATH", 'C', 40}, {"TMP_PATH", 'C', 40}, {"HIS_PATH", 'C', 40}, {"HZK_PATH", 'C', 40},
                       {"HELP_PATH", 'C', 40}, {"BAT_PATH", 'C', 40}});
    // HELP_PATH is left blank, and every other folder names a shop-two folder under Y:.
    workshop.Add({"00002", "Y:\\zovur\\food2", "Y:\\zovur\\run2", "Y:\\zovur\\day2", "Y:\\zovur\\prn2",
                  "Y:\\zovur\\tmp2", "Y:\\zovur\\his2", "Y:\\zovur\\hzk2", "", "Y:\\zovur\\bat2"});
    Write("zovur/work2/workshop.KUV", workshop.Bytes());
    // Each catalogue entry is written into the folder its own global names. at() throws for any
    // folder not in this map, so every entry must use one of these four.
    const std::map<SharedText*, std::string> folders = {{&run_path, "zovur/run2"}, {&work_path, "zovur/work2"},
                                                        {&food_path, "zovur/food2"}, {&day_path, "zovur/day2"}};
    // Each table written holds a single row naming its own file, so a loaded image can be traced
    // to the file it came from.
    for (const CatalogueEntry& e : TableCatalogue()) Write(folders.at(e.folder) + "/" + e.file, TableOf(e.file));
    // After the switch the test expects feature.single to be 1, and shop two's bat folder is where
    // this file sits.
    Write("zovur/bat2/single.bat", "");
  }
  // All images, folder texts and rounding values are reset, as are the error code and the drive
  // map, so no shop state reaches the next test.
  void TearDown() override {
    SetMessageBoxHook(nullptr);
    for (TableImage* i : AllTableImages()) i->Clear();
    for (SharedText* t : {&shop_grp, &shop_jc, &work_path, &shop_no, &run_path, &food_path, &day_path, &prn_path,
                          &tmp_path, &his_path, &hzk_path, &help_path, &bat_path})
      t->Set("");
    round_amt = 100;
    round_add = 50;
    feature.single = 0;
    LastErrorCode() = 0;
    StationConfig::Reset();
    ProcPromptsTest::TearDown();
  }

  static std::string TableOf(const std::string& file) {
    DbfImage t({{"NAME", 'C', 20}});
    t.Add({"shop two " + file});
    return t.Bytes();
  }
  void Write(const std::string& relative, const std::string& bytes) {
    WriteTextFile(dir.path() + "/" + relative, bytes);
  }
  // This checks that shop one's group, folders, rounding and marker images are all intact.
  void ExpectShopOneStill() {
    EXPECT_EQ(shop_grp.Get(), "00001");
    EXPECT_EQ(work_path.Get(), "Y:\\zovur\\work");
    EXPECT_EQ(run_path.Get(), "Y:\\zovur\\run");
    EXPECT_EQ(round_amt.load(), 10);
    EXPECT_EQ(images.worker.Bytes(), "shop one's workers");
    EXPECT_EQ(images.workshop.Bytes(), "shop one's workshop");
  }

  TempDir dir;
  std::vector<std::string> boxes;
};

// Choosing shop two returns 0 with no error and no message box. The short name is padded to ten
// characters. The rounding, folders, catalogue images and the single flag all come from shop two's
// files.
TEST_F(ShopChangeTest, ChoosingAnotherShopReloadsEverything) {
  Queue([] { Keys("2"); });
  EXPECT_EQ(proc.SelectShop(), 0);
  EXPECT_FALSE(ranOut);
  EXPECT_EQ(seen.title, "选择营业单位");
  EXPECT_EQ(seen.items.size(), 3u);
  EXPECT_EQ(LastErrorCode(), 0);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(shop_grp.Get(), "00002");
  EXPECT_EQ(shop_jc.Get(), "二店      ");
  EXPECT_EQ(work_path.Get(), "Y:\\zovur\\work2");
  EXPECT_EQ(round_amt.load(), 100);
  EXPECT_EQ(round_add.load(), 50);
  // Folders from the new workshop.KUV, the catalogue from them, the flags from its bat folder.
  EXPECT_EQ(shop_no.Get(), "00002");
  EXPECT_EQ(run_path.Get(), "Y:\\zovur\\run2");
  EXPECT_EQ(food_path.Get(), "Y:\\zovur\\food2");
  EXPECT_EQ(images.worker.Bytes(), TableOf("worker.KUV"));
  EXPECT_EQ(images.units.Bytes(), TableOf("units.KUV"));
  EXPECT_EQ(images.readroom.Bytes(), TableOf("readroom.KUV"));
  EXPECT_EQ(feature.single.load(), 1);
}

TEST_F(ShopChangeTest, ThreadsReadingWhileTheShopChangesSeeOneShopOrTheOther) {
  // A background thread keeps reading folder texts and images, as the watcher and the
  // spoolers do; each read sees shop one's value or shop two's, never a torn one.
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0}, reads{0};
  const std::string twoWorkers = TableOf("worker.KUV");
  // The reader counts a torn read whenever it sees a value that belongs to neither shop.
  std::thread reader([&] {
    while (!stop.load()) {
      const std::string w = images.worker.Bytes();
      const std::string run = run_path.Get();
      if (w != "shop one's workers" && w != twoWorkers) torn.fetch_add(1);
      if (run != "Y:\\zovur\\run" && run != "Y:\\zovur\\run2") torn.fetch_add(1);
      reads.fetch_add(1);
      std::this_thread::yield();
    }
  });
  while (reads.load() == 0) std::this_thread::yield();
  // The queued "2" switches to shop two while the reader runs.
  Queue([] { Keys("2"); });
  EXPECT_EQ(proc.SelectShop(), 0);
  // Two more reads after the switch ensure that the reader also looked at the final values.
  const int before = reads.load();
  while (reads.load() < before + 2) std::this_thread::yield();
  stop = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(images.worker.Bytes(), twoWorkers);
}

TEST_F(ShopChangeTest, LeavingTheListChangesNothing) {
  struct Case {
    const char* name;
    std::function<void()> script;
    bool levelKeyPage;
  };
  const std::vector<Case> cases = {
      {"Esc", [] { Esc(); }, false},
      {"the cancel key", [] { ClickListCancel(); }, false},
      {"a cancel key with a level", [] { ClickListCancel(); }, true},
      {"the idle time", [] { h::Advance(62000); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The Esc, cancel-key and idle cases use the demo pages, and the level case uses the page with
    // the changed cancel key.
    images.showmsg.Replace(c.levelKeyPage ? ShowmsgWithLevelCancel() : DemoShowmsgBytes());
    // The error code is set to 77 first, to show that leaving the list resets it to 0.
    LastErrorCode() = 77;
    Queue(c.script);
    EXPECT_EQ(proc.SelectShop(), 0);
    EXPECT_TRUE(seen.shown);
    EXPECT_FALSE(ranOut);
    EXPECT_EQ(LastErrorCode(), 0);
    ExpectShopOneStill();
  }
}

// With a single shop the list never opens and the error code stays 77. Shop one's values remain
// even though the only row is shop two's.
TEST_F(ShopChangeTest, OneShopOnlyAsksNothing) {
  DbfImage one({{"SHOP_NO", 'C', 5}, {"SHOP_GRP", 'C', 5}, {"SHOP_NAMC", 'C', 20}, {"SHOP_NAME", 'C', 20},
                {"SHOP_JC", 'C', 10}, {"WORK_PATH", 'C', 100}, {"ROUND_AMT", 'N', 10}, {"ROUND_ADD", 'N', 6}});
  one.Add({"00002", "00002", "福满楼二店", "Fortune Two", "二店", "Y:\\zovur\\work2", "100", "50"});
  images.shop.Replace(one.Bytes());
  LastErrorCode() = 77;
  Queue([] { Keys("1"); });
  EXPECT_EQ(proc.SelectShop(), 0);
  EXPECT_FALSE(seen.shown);
  EXPECT_EQ(LastErrorCode(), 77);
  ExpectShopOneStill();
}

// Shop three's work folder was never created, so the switch stops with 1 and causeBadPath.
TEST_F(ShopChangeTest, AShopWithoutItsWorkshopTableFails) {
  Queue([] { Keys("3"); });
  EXPECT_EQ(proc.SelectShop(), 1);
  EXPECT_EQ(LastErrorCode(), causeBadPath);  // work3 does not exist
  // The shop's values are switched; folders and images are still shop one's.
  EXPECT_EQ(shop_grp.Get(), "00003");
  EXPECT_EQ(work_path.Get(), "Y:\\zovur\\work3");
  EXPECT_EQ(round_amt.load(), 1);
  EXPECT_EQ(run_path.Get(), "Y:\\zovur\\run");
  EXPECT_EQ(images.worker.Bytes(), "shop one's workers");
  EXPECT_EQ(images.workshop.Bytes(), "shop one's workshop");
}

// Removing one catalogue file from shop two's food folder makes the reload fail partway.
TEST_F(ShopChangeTest, ATableMissingFromTheNewShopIsReported) {
  std::filesystem::remove(dir.path() + "/zovur/food2/units.KUV");
  Queue([] { Keys("2"); });
  EXPECT_EQ(proc.SelectShop(), 1);
  EXPECT_EQ(LastErrorCode(), 1);
  // Exactly one message box is shown, and it starts with the display name of the missing table.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].substr(0, std::string("计量单位信息库").size()), "计量单位信息库");
  // Loaded up to the failure, untouched after it.
  EXPECT_EQ(images.worker.Bytes(), TableOf("worker.KUV"));
  EXPECT_EQ(images.units.Bytes(), "");
  EXPECT_EQ(images.bill_log.Bytes(), "");
}

}  // namespace
