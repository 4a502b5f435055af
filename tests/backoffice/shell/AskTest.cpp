// The back office's questions of one value on the demo installation, headless: each
// operation opens its own prompt, the script answers it, and the answer comes back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "backoffice/app/App.h"
#include "backoffice/shell/Login.h"
#include "backoffice/shell/Proc.h"
#include "backoffice/shell/State.h"
#include "common/screen/LoginText.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Kit.h"
#include "storage/FieldText.h"
#include "storage/MemDbf.h"
#include "tests/backoffice/shell/BexFixture.h"

namespace {

namespace hl = ui::headless;
using bex::state;

// The prompt is centred on the 800 by 600 screen.
constexpr int kLeft = (800 - 408) / 2, kTop = (600 - 328) / 2;
// Where the tests put a close key on a page.
const CPoint kCloseKey(kLeft + 360, kTop + 24);
// 2024-06-15 12:00 UTC: the business object's time in 2024 in every time zone.
constexpr std::time_t kIn2024 = 1718452800;

std::string Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

void Keys(const std::string& text) {
  // '.' is sent as key code 190, the period key's virtual-key code. Every other character is sent
  // as its own code, which works for the digits and capital letters used here.
  for (char c : text) hl::Key(c == '.' ? 190 : static_cast<UINT>(c));
}
void Enter() { hl::Key(VK_RETURN); }
void Esc() { hl::Key(VK_ESCAPE); }
void PageDown() { hl::Key(VK_NEXT); }
void CloseKey() { hl::Click(kCloseKey.x, kCloseKey.y); }

using Script = std::function<void()>;
// Both scripts are captured by value, so the pair can be stored in a Case and run later, in order.
Script Then(Script a, Script b) {
  return [a, b] {
    a();
    b();
  };
}
Script Typed(const std::string& text) { return [text] { Keys(text); }; }
Script Item(char key) { return [key] { Keys(std::string(1, key)); }; }
// The n-th item of a pick list (from 0), ten to a page.
Script NthItem(int n) {
  return [n] {
    for (int page = 0; page < n / 10; ++page) PageDown();
    // Keys 1 to 9 pick items 0 to 8 of a page and key 0 picks the ninth. For example, n = 9 gives
    // '0' with no paging, and n = 12 gives one PageDown and then '3'.
    Keys(std::string(1, n % 10 == 9 ? '0' : static_cast<char>('1' + n % 10)));
  };
}

class BexAsk : public ::testing::Test {
 protected:
  void SetUp() override {
    // The installation is started before its screen is used, so the prompts draw on the demo
    // installation's screen.
    inst_.Start(app_);
    inst_.UseScreen();
  }

  // A close key (an action that ends the prompt without Enter or Esc) on the mode's page.
  static void AddCloseKey(int mode) {
    // The record goes into the showmsg image, and soft_level ties the key to one prompt page.
    // kCloseKey's offset of (360, 24) from the prompt's corner lies inside the rectangle 330–390
    // by 8–40 given here.
    CMemDbf page;
    page.Attach(&state().images.showmsg);
    page.AppendBlank();
    page.SetString("soft_no", "QUIT");
    page.SetString("soft_namc", "关闭");
    page.SetInt("soft_x0", 330), page.SetInt("soft_y0", 8), page.SetInt("soft_x1", 390), page.SetInt("soft_y1", 40);
    page.SetInt("soft_level", mode), page.SetInt("soft_show", 3), page.SetInt("soft_hide", 4);
    page.SetInt("sys_func", 1), page.SetInt("sys_proc", 3);
  }

  // A record of an image by its fields.
  static void AddRecord(TableImage& image, const std::vector<std::pair<const char*, std::string>>& fields) {
    // A cursor attached to the image appends a blank record and then sets the fields by name,
    // leaving every other field blank.
    CMemDbf t;
    t.Attach(&image);
    t.AppendBlank();
    for (const auto& [name, value] : fields) t.SetString(name, value);
  }

  struct Case {
    const char* name;
    Script script;
    std::function<std::string(bex::CProc&)> ask;
    std::string answer;
  };
  // Each case on a fresh script.
  static void Run(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // The script for each case is queued before the ask. The ask's prompt then takes those keys
      // as it waits, and the answer is compared once it returns.
      hl::Use();
      c.script();
      bex::CProc proc;
      // Fixing now makes the year lists start at 2024 in every run.
      proc.now = kIn2024;
      EXPECT_EQ(c.ask(proc), c.answer);
    }
  }

  BexInstallation inst_{"station = 1\n"};
  bex::CBexApp app_;
};

std::function<std::string(bex::CProc&)> Out(void (bex::CProc::*ask)(std::string&, const std::string&)) {
  return [ask](bex::CProc& p) {
    // "unset" tells an output the ask never wrote apart from an answer of "".
    std::string out = "unset";
    (p.*ask)(out, "");
    return out;
  };
}
std::function<std::string(bex::CProc&)> Out(void (bex::CProc::*ask)(std::string&)) {
  return [ask](bex::CProc& p) {
    std::string out = "unset";
    (p.*ask)(out);
    return out;
  };
}
// The int answer is returned as text so that it fits the same Case. current is what comes back on
// Esc.
std::function<std::string(bex::CProc&)> Number(int (bex::CProc::*ask)(int), int current) {
  return [ask, current](bex::CProc& p) { return std::to_string((p.*ask)(current)); };
}

TEST_F(BexAsk, Entries) {
  const auto userNo = Out(&bex::CProc::InputUserNo);
  const auto roomNo = Out(&bex::CProc::InputRoomNo);
  const auto foodNo = Out(&bex::CProc::InputFoodNo);
  const auto amount = [](bex::CProc& p) { return std::to_string(p.InputAmount("金额")); };
  const auto number = [](bex::CProc& p) { return std::to_string(p.InputNumber()); };
  const auto foodName = [](bex::CProc& p) {
    std::string out = "unset";
    p.InputFoodName(out, "宫保", "");
    return out;
  };
  // The confirm and cancel buttons sit at fixed offsets in the centred prompt.
  const CPoint confirm(kLeft + 280, kTop + 280), cancel(kLeft + 80, kTop + 280);
  // Amounts come back in hundredths: 12.5 gives 1250, Esc gives -1 and Enter on nothing gives 0.
  // "AB-12345678901" loses its dash and keeps ten characters, and "123" is padded with seven
  // blanks.
  Run({
      {"user number: 123 and Enter, padded to ten", Then(Typed("123"), Enter), userNo, "123       "},
      {"user number: Enter on nothing, ten blanks", Enter, userNo, std::string(10, ' ')},
      {"user number: letters and digits only, at most ten", Then(Typed("AB-12345678901"), Enter), userNo,
       "AB12345678"},
      {"user number: Esc", Then(Typed("123"), Esc), userNo, ""},
      {"room number: padded to four", Then(Typed("A1"), Enter), roomNo, "A1  "},
      {"room number: Esc", Esc, roomNo, ""},
      {"dish number: Enter on nothing", Enter, foodNo, ""},
      {"dish number: a fifth digit is not taken", Then(Typed("01025"), Enter), foodNo, "0102"},
      {"dish number: Esc", Then(Typed("01"), Esc), foodNo, ""},
      {"amount 12.5", Then(Typed("12.5"), Enter), amount, "1250"},
      {"amount: Esc", Then(Typed("12"), Esc), amount, "-1"},
      {"amount: Enter on nothing", Enter, amount, "0"},
      {"number 42", Then(Typed("42"), Enter), number, "42"},
      {"number: Esc", Then(Typed("42"), Esc), number, "-1"},
      {"dish name: typed and confirmed",
       [=] {
         // The typed text is appended to the starting name, so "宫保" becomes "宫保鸡丁".
         hl::Type(Utf8(u8"鸡丁"));
         hl::Click(confirm.x, confirm.y);
       },
       foodName, "宫保鸡丁"},
      {"dish name: unchanged and confirmed", [=] { hl::Click(confirm.x, confirm.y); }, foodName, "宫保"},
      {"dish name: cancelled", [=] { hl::Click(cancel.x, cancel.y); }, foodName, ""},
      {"dish name: Enter is not a confirmation", Enter, foodName, ""},
  });
}

TEST_F(BexAsk, FixedLists) {
  const auto foodType = Out(&bex::CProc::ChooseFoodType);
  const auto pricing = Out(&bex::CProc::ChoosePricingMethod);
  const auto level = [](bex::CProc& p) {
    std::string out = "unset";
    p.ChooseLevel(out);
    return out;
  };
  const auto year = Number(&bex::CProc::ChooseYear, 1999);
  const auto month = Number(&bex::CProc::ChooseMonth, 7);
  const auto day = Number(&bex::CProc::ChooseDay, 9);
  // Items count from 0, so key '3' gives "2". For the day, three PageDowns followed by '1' give
  // item 30, which is day 31. The year list starts at now's year and counts down, so its tenth
  // item is 2015.
  Run({
      {"food type: the third, 套餐", Item('3'), foodType, "2"},
      {"food type: a digit without an item, then Esc", Then(Item('5'), Esc), foodType, ""},
      {"pricing method: the tenth", Item('0'), pricing, "9"},
      {"pricing method: the eighth, a blank caption", Item('8'), pricing, "7"},
      {"level: the first item", Item('1'), level, "0"},
      {"level: the tenth item", Item('0'), level, "9"},
      {"level: Esc", Esc, level, ""},
      {"year: the business object's year first", Item('1'), year, "2024"},
      {"year: nine before it last", Item('0'), year, "2015"},
      {"year: Esc, the value passed in", Esc, year, "1999"},
      {"month: 1", Item('1'), month, "1"},
      {"month: 10, the tenth", Item('0'), month, "10"},
      {"month: 12 on the second page", Then(PageDown, Item('2')), month, "12"},
      {"month: Esc, the value passed in", Esc, month, "7"},
      {"day: 31 on the fourth page", Then(Then(PageDown, PageDown), Then(PageDown, Item('1'))), day, "31"},
      {"day: Esc", Esc, day, "9"},
  });
}

TEST_F(BexAsk, ListsFromImages) {
  const auto foodKind = Out(&bex::CProc::ChooseFoodKind);
  const auto printer = Out(&bex::CProc::ChooseKitchenPrinter);
  const auto memberType = Out(&bex::CProc::ChooseMemberType);
  const auto unit = Out(&bex::CProc::ChooseUnit);
  // A member type whose code keeps a blank, marked deleted, and kinds whose code or caption hold a bar.
  CMemDbf groups;
  groups.Attach(&state().images.leagrp);
  // The count is taken before the append, so NthItem(storedGroups) lands on the new record.
  const int storedGroups = groups.GetCount();
  AddRecord(state().images.leagrp, {{"leagrp_no", "7"}, {"leagrpnamc", "员工卡"}});
  // The record was appended through another cursor, so this one is refreshed before it moves to
  // the bottom.
  groups.Refresh();
  groups.GoBottom();
  groups.Delete();  // marked deleted, and still offered as stored
  std::string raw(static_cast<size_t>(groups.GetRecordLength()), ' ');
  groups.ReadRecord(raw.data());
  // A deleted record's first byte is '*', as in dBase files. The record stays in the image, and
  // the list still offers it.
  ASSERT_EQ(raw[0], '*');
  CMemDbf kinds;
  kinds.Attach(&state().images.foodkind);
  // With kinds counted beforehand, NthItem(stored) is the "8|" record and stored + 1 is "09".
  const int stored = kinds.GetCount();
  AddRecord(state().images.foodkind, {{"kind_no", "8|"}, {"kind_namc", "冷|热"}});
  AddRecord(state().images.foodkind, {{"kind_no", "09"}, {"kind_namc", "汤"}});
  // Each item shows the code, a bar, the caption padded with blanks, and a closing bar. A bar
  // inside a code or caption becomes a blank, so "8|" shows as "8 " and "冷|热" as "冷 热".
  Run({
      {"food kind: the stored code, a bar, the caption with its blanks, a bar", Item('1'), foodKind,
       "01|凉菜    |"},
      {"food kind: bars in a code and a caption show as blanks", NthItem(stored), foodKind, "8 |冷 热   |"},
      {"food kind: the item after them is still itself", NthItem(stored + 1), foodKind, "09|汤      |"},
      {"food kind: Esc", Esc, foodKind, ""},
      {"kitchen printer", Item('2'), printer, "02|凉菜档    |"},
      {"member type: the code alone", Item('2'), memberType, "02"},
      {"member type: its blanks kept, marked deleted", NthItem(storedGroups), memberType, "7 "},
      {"member type: Esc", Esc, memberType, ""},
      {"unit", Item('3'), unit, "0003|斤      |"},
  });
  // In the second language the captions are the second names.
  state().lang_no = 1;
  Run({{"kitchen printer, second language", Item('3'), printer, "03|Dim sum   |"},
       {"member type, second language (its code)", Item('1'), memberType, "01"}});
}

// What each chooser shows: its page (11, or 22 for more than ten items), its title, and
// the first item key's caption and memo (the code).
TEST_F(BexAsk, TitlesAndLists) {
  struct Case {
    const char* title;
    std::function<void(bex::CProc&)> ask;
    int mode;
    std::string caption, memo;
  } cases[] = {
      {"选择食品类型", [](bex::CProc& p) { std::string o; p.ChooseFoodType(o); }, 11, "食品", "0"},
      {"选择计价方式", [](bex::CProc& p) { std::string o; p.ChoosePricingMethod(o); }, 11, "空", "0"},
      {"选择级别", [](bex::CProc& p) { std::string o; p.ChooseLevel(o); }, 11, "0", "0最低级别"},
      {"本级别", [](bex::CProc& p) { std::string o; p.ChooseLevel(o, "本级别"); }, 11, "0", "0最低级别"},
      {"选择年份", [](bex::CProc& p) { p.ChooseYear(0); }, 11, "2024", " "},
      {"选择月份", [](bex::CProc& p) { p.ChooseMonth(0); }, 22, "1", " "},
      {"选择日期", [](bex::CProc& p) { p.ChooseDay(0); }, 22, "1", " "},
      {"选择食品大类", [](bex::CProc& p) { std::string o; p.ChooseFoodKind(o); }, 11, "凉菜", "01"},
      {"选择出品印机", [](bex::CProc& p) { std::string o; p.ChooseKitchenPrinter(o); }, 11, "热菜档", "01"},
      {"选择会员类型", [](bex::CProc& p) { std::string o; p.ChooseMemberType(o); }, 11, "金卡", "01"},
      {"选择计量单位", [](bex::CProc& p) { std::string o; p.ChooseUnit(o); }, 11, "份", "0001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    hl::Use();
    int mode = 0;
    std::string title, caption, memo;
    // The callback looks at the prompt while it is open and records its page mode, its title key's
    // caption, and the first item key.
    hl::Call([&] {
      auto* prompt = dynamic_cast<bex::CLogin*>(ui::Kit::Get().Top());
      if (prompt == nullptr) return;
      mode = prompt->prompt_mode;
      if (prompt->user_index >= 0) title = prompt->keys[prompt->user_index].caption;
      for (const SoftKey& k : prompt->keys) {
        // rfind(..., 0) == 0 tests for the prefix, so the first key whose code starts with "RSNO"
        // is the first list item.
        if (k.code.rfind("RSNO", 0) != 0) continue;
        caption = k.caption, memo = k.memo;
        break;
      }
    });
    // Esc closes each chooser once the callback has looked at it, so every ask returns.
    Esc();
    bex::CProc proc;
    proc.now = kIn2024;
    c.ask(proc);
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(title, c.title);
    // Stored captions keep their padding, so they are trimmed before they are compared.
    EXPECT_EQ(fieldtext::Trim(caption), c.caption);  // the images' captions as stored
    EXPECT_EQ(memo, c.memo);
  }
}

// An image without records asks nothing.
TEST_F(BexAsk, AnEmptyImageAsksNothing) {
  for (TableImage* image : {&state().images.foodkind, &state().images.printgrp, &state().images.leagrp,
                            &state().images.units}) {
    CMemDbf t;
    t.Attach(image);
    // Zap empties each image, leaving no records to choose from.
    t.Zap();
  }
  hl::Use();
  Keys("1");
  // The number of keys queued is taken before the asks. If it is unchanged afterwards, none of the
  // four choosers opened a prompt to take the key.
  const size_t queued = hl::Pending();
  bex::CProc proc;
  std::string kind = "x", printer = "x", member = "x", unit = "x";
  proc.ChooseFoodKind(kind);
  proc.ChooseKitchenPrinter(printer);
  proc.ChooseMemberType(member);
  proc.ChooseUnit(unit);
  EXPECT_EQ(kind, "");
  EXPECT_EQ(printer, "");
  EXPECT_EQ(member, "");
  EXPECT_EQ(unit, "");
  EXPECT_EQ(hl::Pending(), queued) << "no prompt took the key";
}

TEST_F(BexAsk, Names) {
  struct Case {
    const char* name;
    int lang;
    std::function<void(bex::CProc&, std::string&)> get;
    std::string answer;
  } cases[] = {
      {"kind, empty key, width 0", 0, [](bex::CProc& p, std::string& o) { p.GetFoodKindName(o, "", 0); }, ""},
      {"kind, empty key, width 4", 0, [](bex::CProc& p, std::string& o) { p.GetFoodKindName(o, "", 4); }, "    "},
      {"kind, unknown key, width 12", 0, [](bex::CProc& p, std::string& o) { p.GetFoodKindName(o, "77", 12); },
       std::string(10, ' ')},
      {"kind, width 0 trims", 0, [](bex::CProc& p, std::string& o) { p.GetFoodKindName(o, "01", 0); }, "凉菜"},
      {"kind, as stored within the width", 0, [](bex::CProc& p, std::string& o) { p.GetFoodKindName(o, "01", 20); },
       "凉菜    "},
      {"kind, cut inside a character: a blank instead", 0,
       [](bex::CProc& p, std::string& o) { p.GetFoodKindName(o, "01", 3); }, "凉 "},
      {"kind, second language", 1, [](bex::CProc& p, std::string& o) { p.GetFoodKindName(o, "03", 0); }, "Seafood"},
      {"unit, not found: nine blanks", 0, [](bex::CProc& p, std::string& o) { p.GetUnitName(o, "0099", 20); },
       std::string(9, ' ')},
      {"unit", 0, [](bex::CProc& p, std::string& o) { p.GetUnitName(o, "0003", 0); }, "斤"},
      {"unit, second language, cut", 1, [](bex::CProc& p, std::string& o) { p.GetUnitName(o, "0001", 4); }, "port"},
      {"printer, first language", 0, [](bex::CProc& p, std::string& o) { p.GetKitchenPrinterName(o, "01", 0); },
       "热菜档"},
      {"printer, second language", 1, [](bex::CProc& p, std::string& o) { p.GetKitchenPrinterName(o, "01", 0); },
       "Hot"},
      {"printer, empty key", 0, [](bex::CProc& p, std::string& o) { p.GetKitchenPrinterName(o, "", 0); }, ""},
      {"type (1, 6)", 0, [](bex::CProc& p, std::string& o) { p.GetFoodTypeName(o, 1, 6); }, "组别  "},
      {"type (3, 0)", 0, [](bex::CProc& p, std::string& o) { p.GetFoodTypeName(o, 3, 0); }, "酒席"},
      {"type (7, 4)", 0, [](bex::CProc& p, std::string& o) { p.GetFoodTypeName(o, 7, 4); }, "    "},
      {"type (0, 20): the text and its eight blanks", 0, [](bex::CProc& p, std::string& o) { p.GetFoodTypeName(o, 0, 20); },
       "食品        "},
      {"type (2, 3): cut inside a character", 0, [](bex::CProc& p, std::string& o) { p.GetFoodTypeName(o, 2, 3); },
       "套 "},
  };
  // lang_no is set before every case because look-ups with one object read it from the shared
  // state.
  bex::CProc proc;  // one object: its cursors stay attached between look-ups
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state().lang_no = c.lang;
    std::string out = "unset";
    c.get(proc, out);
    EXPECT_EQ(out, c.answer);
  }
}

// Confirmations and the yes/no question: 1 after Enter, 0 after Esc or a close key.
TEST_F(BexAsk, PromptBoxes) {
  // Both texts are bar-separated pairs of a key and a value: a record to confirm, and the parts of
  // a yes/no question.
  const std::string record = "|FDNO|:0101|FDNM|:宫保鸡丁|STOP|修改|FDST|:新编号为0102!|";
  const std::string question = "|ISOK|是|ISNO|否|MSGI|信息|MES1|修改统计状态|MES2|是否现在修改? |";
  // Close keys are put on each box's page so the CloseKey cases have something to click.
  for (int mode : {17, 23, 24}) AddCloseKey(mode);
  struct Case {
    int mode;
    Script script;
    int answer;
  } cases[] = {
      {17, Enter, 1}, {17, Esc, 0}, {17, CloseKey, 0}, {23, Enter, 1},
      {23, Esc, 0},   {23, CloseKey, 0}, {24, Enter, 1}, {24, Esc, 0},
      {24, CloseKey, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    hl::Use();
    c.script();
    bex::CProc proc;
    // Only mode 24 is the yes/no question, so it gets the question text. The other modes get the
    // record.
    EXPECT_EQ(proc.PromptBox(c.mode, c.mode == 24 ? question : record), c.answer);
  }
}

// A close key on an entry's page: the amount 0, the code as typed.
TEST_F(BexAsk, CloseKeysOfEntries) {
  // The close keys go on the amount, number and user-number pages. The cases show that a close
  // returns 0 for the amount, -1 for the number, and the typed "12" without padding for the user
  // number.
  for (int mode : {9, 10, 19}) AddCloseKey(mode);
  Run({
      {"amount", Then(Typed("12"), CloseKey), [](bex::CProc& p) { return std::to_string(p.InputAmount("")); }, "0"},
      {"number", Then(Typed("12"), CloseKey), [](bex::CProc& p) { return std::to_string(p.InputNumber()); }, "-1"},
      {"user number, as typed", Then(Typed("12"), CloseKey), Out(&bex::CProc::InputUserNo), "12"},
  });
}

// Pictures of a message, a chooser, a code entry and a confirmation, looked at by hand:
// each taken after the first part of its script.
TEST_F(BexAsk, Pictures) {
  const std::string dir = BinaryDir() + "/";
  const Script nothing = [] {};
  struct Shot {
    const char* file;
    Script before, after;
    std::function<void(bex::CProc&)> ask;
  } shots[] = {
      {"bex_ask_message.png", nothing, Enter,
       [](bex::CProc& p) { p.ShowMessage("renewal.kuv 共享冲突!\n修改已保存, 但各站点未获通知!"); }},
      {"bex_ask_chooser.png", nothing, Item('2'),
       [](bex::CProc& p) {
         std::string out;
         p.ChooseFoodKind(out);
       }},
      {"bex_ask_code_entry.png", Typed("A12"), Enter,
       [](bex::CProc& p) {
         std::string out;
         p.InputUserNo(out);
       }},
      {"bex_ask_confirmation.png", nothing, Enter,
       [](bex::CProc& p) { p.PromptBox(23, "|FDNO|:01|FDNM|:凉菜|STOP|修改|FDST|:新编号为07!|"); }},
  };
  for (const Shot& s : shots) {
    SCOPED_TRACE(s.file);
    hl::Use();
    bool shown = false;
    hl::Advance(10);
    s.before();
    // The screen is saved between the two parts of the script, while the prompt is still open with
    // any typed text shown.
    hl::Call([&] { shown = hl::SaveScreen(dir + s.file); });
    // The second part ends the prompt, so ask returns and the next shot starts clean.
    s.after();
    bex::CProc proc;
    s.ask(proc);
    EXPECT_TRUE(shown);
  }
}

// A message is a prompt of its own (mode 91, the text in its label) that waits for the
// operator.
TEST_F(BexAsk, AMessageWaitsForTheOperator) {
  hl::Use();
  int mode = 0;
  std::string label;
  hl::Advance(5000);
  hl::Call([&] {
    // The mode and the label are read while the message is on top, before the queued Enter closes
    // it.
    if (auto* prompt = dynamic_cast<bex::CLogin*>(ui::Kit::Get().Top()); prompt != nullptr && prompt->user_index >= 0) {
      mode = prompt->prompt_mode;
      label = prompt->keys[prompt->user_index].caption;
    }
  });
  Enter();
  const size_t before = hl::Pending();
  Keys("1");  // after the message: not taken
  // after counts only the keys queued behind the Enter.
  const size_t after = hl::Pending() - before;
  bex::CProc proc;
  proc.ShowMessage("文件没有找到!");
  EXPECT_EQ(mode, 91);
  EXPECT_EQ(label, "文件没有找到!");
  // Once the message is shown, its Enter is used up, but the keys queued after it are still
  // waiting.
  EXPECT_GE(hl::Pending(), after) << "the keys after the message are left";
}

}  // namespace

namespace {

// A pick-list item never carries a bar of its own: a bar becomes a blank, and so does a
// double-byte character whose second byte is the bar's (two blanks, the width kept).
TEST(PickListItem, BarsInsideBecomeBlanks) {
  // ListItem joins the code and caption with bars and closes with one more bar, so two empty
  // inputs give "||".
  struct Case {
    std::string code, caption, item;
  } cases[] = {
      {"01", "凉菜  ", "01|凉菜  |"},
      {"0|", "a|b", "0 |a b|"},
      {"02", "\x81\x7C" "x", "02|  x|"},
      {"03", "\x81\x7C", "03|  |"},
      {"", "", "||"},
  };
  // The code is printed on failure to tell which case broke.
  for (const Case& c : cases) EXPECT_EQ(logintext::ListItem(c.code, c.caption), c.item) << c.code;
}

}  // namespace
