// The prompt's logic on the demo pages and on small pages made for one rule each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/shell/LoginCore.h"
#include "storage/FieldText.h"
#include "storage/MemDbf.h"
#include "tests/frontend/shell/LoginCases.h"
#include "tests/support/DbfImage.h"

namespace {

// The prompt with its drawing counted and its closing recorded.
class Prompt : public CLoginCore {
 public:
  // Counters bumped by the overrides below in place of drawing, so tests can check how often each
  // kind of redraw happened.
  int redraws = 0, repaints = 0, keyLooks = 0;

 protected:
  void RedrawMessage() override { ++redraws; }
  void RepaintPage() override { ++repaints; }
  void DrawKeyLook(int, bool) override { ++keyLooks; }
};

// One call to a log-in hook; staff marks the staff-table hook.
struct LoginCall {
  std::string user, password;
  bool byCard;
  bool staff;
};

class PromptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prompt_hooks() = DefaultPromptHooks();
    prompt_hooks().idle_limit = [] { return 5; };
    prompt_hooks().worker_login = [this](CProc&, const std::string& u, const std::string& p, bool card) {
      calls.push_back({u, p, card, false});
      // Kept so the logged_in hook reports the latest attempt.
      loggedIn = (u == "00001" && p == "12345") || (card && u == "8800123");
      return loggedIn ? 0 : 1;
    };
    prompt_hooks().staff_login = [this](CProc&, const std::string& u, const std::string& p, bool card) {
      calls.push_back({u, p, card, true});
      loggedIn = u == "00002" && p == "ABCDE";
      return loggedIn ? 0 : 1;
    };
    prompt_hooks().logged_in = [this] { return loggedIn; };
    feature.oldsys = 0;
    area_list = "";
    demo.SetBytes(DemoShowmsgBytes());
  }
  void TearDown() override {
    // The hooks capture this, so they are put back to the defaults before the fixture is
    // destroyed.
    prompt_hooks() = DefaultPromptHooks();
    feature.oldsys = 0;
    area_list = "";
  }

  // Loads the page for the prompt's current mode from a table image. The cursor lives only during
  // LoadPage, so tests read the keys from the prompt afterwards.
  void Open(Prompt& p, CFile& image) {
    CMemDbf cursor;
    cursor.Attach(&image);
    p.LoadPage(cursor);
  }
  void OpenDemo(Prompt& p) { Open(p, demo); }

  // Presses and releases the first key that sends keyCode and has action 2 or more. It presses at
  // the key's centre so the release lands inside. Inert keys (action 0) and areas (action 1) are
  // passed over, and no matching key fails the test, naming the mode.
  static void Click(Prompt& p, int keyCode) {
    for (int i = 0; i < p.key_count; ++i) {
      const SoftKey& k = p.keys[i];
      if (k.key == keyCode && k.action >= 2) {
        CPoint at((k.left + k.right) / 2, (k.top + k.bottom) / 2);
        p.ButtonDown(at, false);
        p.ButtonUp(at);
        return;
      }
    }
    ADD_FAILURE() << "page " << p.prompt_mode << " has no key sending " << keyCode;
  }

  // Replays a script; rfind(prefix, 0) == 0 tests that the token starts with the prefix. c: clicks
  // by character, c# by number, k: feeds each character to KeyDown as its own code and k# feeds
  // one code. enter and esc go through the dialog's own paths, and tick and sec advance the burst
  // and idle clocks.
  static void Run(Prompt& p, const std::string& script) {
    for (const std::string& t : SplitScript(script)) {
      if (t.rfind("c:", 0) == 0) {
        // The cast to unsigned char keeps a byte above 127 from turning negative.
        Click(p, static_cast<unsigned char>(t[2]));
      } else if (t.rfind("c#", 0) == 0) {
        Click(p, std::stoi(t.substr(2)));
      } else if (t.rfind("k:", 0) == 0) {
        for (char ch : t.substr(2)) p.KeyDown(static_cast<unsigned char>(ch));
      } else if (t.rfind("k#", 0) == 0) {
        p.KeyDown(std::stoi(t.substr(2)));
      } else if (t == "enter") {
        p.EnterPressed();
      } else if (t == "esc") {
        p.HandleKey(27, false);
      } else if (t == "tick") {
        p.BurstTick();
      } else if (t == "sec") {
        p.IdleTick();
      } else {
        ADD_FAILURE() << "bad token " << t;
      }
    }
  }

  CMemFile demo;
  std::vector<LoginCall> calls;
  bool loggedIn = false;
};

std::string Utf8Name(const PromptCase& c) { return c.name; }

// The ASSERT leaves the whole test at the first mode without a page, so the remaining rows are
// skipped.
TEST_F(PromptTest, EveryModeThroughTheDemoPages) {
  for (const PromptCase& c : PromptCases()) {
    SCOPED_TRACE(Utf8Name(c));
    Prompt p;
    SetUpPrompt(p, c);
    OpenDemo(p);
    ASSERT_GT(p.key_count, 0) << "no demo page for mode " << c.mode;
    Run(p, c.script);
    ExpectOutcome(p, c);
  }
}

// Every listed page must keep its keys within 0..407 across and 0..327 down and its show and hide
// values at 9 or less. It must also offer Enter or Esc as an acting key.
TEST_F(PromptTest, EveryDemoPageHasEnterOrEscAndFitsThePanel) {
  for (int mode : {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 24, 25, 26, 91}) {
    SCOPED_TRACE(mode);
    Prompt p;
    p.prompt_mode = mode;
    OpenDemo(p);
    ASSERT_GT(p.key_count, 0);
    bool esc = false, enter = false;
    for (int i = 0; i < p.key_count; ++i) {
      const SoftKey& k = p.keys[i];
      EXPECT_GE(k.left, 0);
      EXPECT_GE(k.top, 0);
      EXPECT_LE(k.right, 407);
      EXPECT_LE(k.bottom, 327);
      EXPECT_LE(k.show, 9);
      EXPECT_LE(k.hide, 9);
      esc = esc || (k.key == 27 && k.action == 2);
      enter = enter || (k.key == 13 && k.action == 2);
    }
    EXPECT_TRUE(esc || enter);
  }
}

// ---- login ----

TEST_F(PromptTest, LoginMasksThePasswordAndLogsInAtTheTenthKey) {
  // The first five keys are the user, shown as typed; later ones are the password, shown as stars.
  // The tenth key logs in with 00001 and 12345, stores both in the globals and closes.
  Prompt p;
  p.prompt_mode = 3;
  OpenDemo(p);
  Run(p, "k:0000112");
  EXPECT_EQ(p.message_text, "00001**");
  Run(p, "k:3");
  EXPECT_EQ(p.message_text, "00001***");
  EXPECT_TRUE(calls.empty());
  Run(p, "k:45");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].user, "00001");
  EXPECT_EQ(calls[0].password, "12345");
  EXPECT_FALSE(calls[0].byCard);
  EXPECT_FALSE(calls[0].staff);
  EXPECT_EQ(user_no.Get(), "00001");
  EXPECT_EQ(login_pass.Get(), "12345");
  EXPECT_TRUE(p.closed);
}

// A wrong password leaves the page open, empties the entry and shows the refusal. The next key
// replaces that text with what is typed.
TEST_F(PromptTest, RefusedLoginEmptiesTheEntryAndSaysSo) {
  Prompt p;
  p.prompt_mode = 3;
  OpenDemo(p);
  Run(p, "k:0000199999");
  EXPECT_FALSE(p.closed);
  EXPECT_EQ(p.typed_text, "");
  EXPECT_EQ(p.message_text, "用户名或密码错.");
  Run(p, "c:1");
  EXPECT_EQ(p.message_text, "1");
}

// With oldsys set, the staff hook is called instead, and its password holds letters.
TEST_F(PromptTest, OldsysLogsInThroughTheStaffTable) {
  feature.oldsys = 1;
  Prompt p;
  p.prompt_mode = 3;
  OpenDemo(p);
  Run(p, "k:00002ABCDE");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].staff);
  EXPECT_TRUE(p.closed);
}

// ---- card bursts ----

TEST_F(PromptTest, ReaderBurstLogsInAtEnter) {
  // While a burst runs nothing is typed. Enter ends it and logs in by card with an empty password.
  Prompt p;
  p.prompt_mode = 3;
  OpenDemo(p);
  Run(p, "k#186 k:8800123 k#16 k#191");
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(p.typed_text, "");
  Run(p, "enter");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].user, "8800123");
  EXPECT_EQ(calls[0].password, "");
  EXPECT_TRUE(calls[0].byCard);
  EXPECT_TRUE(p.closed);
}

// Two ticks after the last key leave the burst open, and the third ends it.
TEST_F(PromptTest, ReaderBurstWithoutEnterCompletesAfterThreeTicks) {
  Prompt p;
  p.prompt_mode = 3;
  OpenDemo(p);
  Run(p, "k#186 k:8800123 k#16 k#191 tick tick");
  EXPECT_TRUE(calls.empty());
  Run(p, "tick");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].user, "8800123");
  EXPECT_TRUE(p.closed);
}

TEST_F(PromptTest, EachKeyOfABurstRestartsItsClock) {
  Prompt p;
  p.prompt_mode = 3;
  OpenDemo(p);
  // Two ticks between keys never reach three, so only the final tick ends the burst.
  Run(p, "k#186 tick tick k:88 tick tick k:00123 tick tick k#16 tick tick");
  EXPECT_TRUE(calls.empty());
  Run(p, "tick");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].user, "8800123");
}

TEST_F(PromptTest, IdleTimeOutStillFiresAfterARefusedSwipe) {
  Prompt p;
  p.prompt_mode = 3;
  OpenDemo(p);
  Run(p, "sec sec k#186 k:1234 k#16 k#191 enter");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FALSE(p.closed);
  // Neither the captured keys nor the completed burst count as activity.
  Run(p, "sec sec sec");
  EXPECT_FALSE(p.closed);
  // Two seconds before the swipe and three after it make five, the hook's limit, so this sixth
  // second closes the prompt.
  Run(p, "sec");
  EXPECT_TRUE(p.closed);
}

TEST_F(PromptTest, LoneShiftNoLongerSwallowsTheKeysAfterIt) {
  // A capital typed on the keyboard: Shift, then the letter, then more keys.
  Prompt p;
  p.prompt_mode = 19;
  p.input_limit = 4;
  OpenDemo(p);
  // Shift alone starts a possible burst, so A and 1 are held back.
  Run(p, "k#16 k:A k:1");
  EXPECT_EQ(p.typed_text, "");
  // Three ticks end the burst, the held keys are typed as usual, and 2 follows. A12 is padded to
  // four.
  Run(p, "tick tick tick k:2 enter");
  EXPECT_TRUE(p.closed);
  EXPECT_EQ(p.typed_text, "A12 ");
}

TEST_F(PromptTest, EnterRightAfterALoneShiftKeepsTheTypedKey) {
  Prompt p;
  p.prompt_mode = 19;
  p.input_limit = 4;
  OpenDemo(p);
  // Enter ends the held burst at once, still types B and confirms with 0.
  Run(p, "k#16 k:B enter");
  EXPECT_TRUE(p.closed);
  EXPECT_EQ(p.result_code, 0);
  EXPECT_EQ(p.typed_text, "B   ");
}

TEST_F(PromptTest, ShiftHeldWhileTypingIsNotACard) {
  // Shift repeats while held: two starts, but no digits, so the keys were typed.
  Prompt p;
  p.prompt_mode = 19;
  p.input_limit = 4;
  OpenDemo(p);
  // Two Shifts followed by letters and the ticks still end as typed text, padded to the limit.
  Run(p, "k#16 k#16 k:AB tick tick tick c#13");
  EXPECT_EQ(p.typed_text, "AB  ");
}

TEST_F(PromptTest, BurstInAModeWithoutCardsDoesNothing) {
  Prompt p;
  p.prompt_mode = 9;
  OpenDemo(p);
  // Mode 9 takes no card, so the burst keys change nothing and log no one in.
  Run(p, "k#186 k:4455 k#16 k#191 enter");
  EXPECT_FALSE(p.closed);
  EXPECT_EQ(p.typed_text, "");
  EXPECT_TRUE(calls.empty());
}

// ---- pages and texts ----

DbfImage LayoutTable() {
  // Field names are stored upper-case, as in the shipped tables.
  return DbfImage({{"SOFT_NO", 'C', 4}, {"SOFT_NAMC", 'C', 20}, {"SOFT_NAME", 'C', 20},
                   {"SOFT_X0", 'N', 4}, {"SOFT_Y0", 'N', 4}, {"SOFT_X1", 'N', 4}, {"SOFT_Y1", 'N', 4},
                   {"SOFT_KEY", 'N', 3}, {"SOFT_LEVEL", 'N', 3}, {"SOFT_SHOW", 'N', 3},
                   {"SOFT_HIDE", 'N', 3}, {"SOFT_MEMO", 'C', 40}, {"SYS_FUNC", 'N', 3}, {"SYS_PROC", 'N', 3}});
}
// code, caption, x0, y0, x1, y1, key, page, show, level, action
std::vector<std::string> Rec(const std::string& code, const std::string& caption, int x0, int y0, int x1,
                             int y1, int key, int page, int show, int level, int action,
                             const std::string& memo = "") {
  // Values in the table's field order. The second-language caption is caption + "E" and hide
  // copies show. The page's mode goes into SOFT_LEVEL, the level into SYS_FUNC and the action into
  // SYS_PROC.
  return {code, caption, caption + "E", std::to_string(x0), std::to_string(y0), std::to_string(x1),
          std::to_string(y1), std::to_string(key), std::to_string(page), std::to_string(show),
          std::to_string(show), memo, std::to_string(level), std::to_string(action)};
}

// Ten items fit one page. More turn mode 11 into 22, and last_list_page becomes (items - 1) / 10,
// so 11 and 20 give 1 and 21 gives 2. An empty fill or up to ten items keep mode 11 with page 0.
TEST_F(PromptTest, PickListTurnsToPagesAfterTenItems) {
  struct Case {
    int items, mode, last;
  } cases[] = {{0, 11, 0}, {1, 11, 0}, {10, 11, 0}, {11, 22, 1}, {20, 22, 1}, {21, 22, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    Prompt p;
    p.prompt_mode = 11;
    p.message_fill = c.items ? ListOf(c.items) : "";
    OpenDemo(p);
    EXPECT_EQ(p.prompt_mode, c.mode);
    EXPECT_EQ(p.last_list_page, c.last);
  }
}

// The second page of fifteen shows items 11 to 15 on five keys and makes the other five inert.
// Turning the page repaints once.
TEST_F(PromptTest, SecondPageOfFifteenLeavesFiveKeysInert) {
  Prompt p;
  p.prompt_mode = 11;
  p.message_fill = kList15;
  OpenDemo(p);
  Run(p, "c#34");
  std::vector<std::string> captions;
  int inert = 0;
  for (int i = 0; i < p.key_count; ++i) {
    if (p.keys[i].code != "RSNO") continue;
    if (p.keys[i].action == 2) captions.push_back(p.keys[i].memo);
    else ++inert;
  }
  EXPECT_EQ(captions, (std::vector<std::string>{"11", "12", "13", "14", "15"}));
  EXPECT_EQ(inert, 5);
  EXPECT_EQ(p.repaints, 1);
  // A click on an inert key does nothing.
  for (int i = 0; i < p.key_count; ++i) {
    // A press on the inert key sending 7 leaves nothing pressed.
    if (p.keys[i].key != '7') continue;
    CPoint at(p.keys[i].left + 1, p.keys[i].top + 1);
    p.ButtonDown(at, false);
    EXPECT_EQ(p.pressed, CLoginCore::kNone);
    p.ButtonUp(at);
  }
  EXPECT_FALSE(p.closed);
}

// Leaving a pick list by a level key gives -1, never 0 or a position. This holds for a short list
// in mode 11 and a long one turned to mode 22, and the guest page drops a typed count to 0 the
// same way.
TEST_F(PromptTest, LeavingAPickListIsNeverAChoice) {
  DbfImage u = LayoutTable();
  u.Add(Rec("RSNO", "", 0, 0, 99, 39, '1', 11, 3, 0, 2));
  u.Add(Rec("RSNO", "", 0, 0, 99, 39, '1', 22, 3, 0, 2));
  u.Add(Rec("MENU", "主菜单", 100, 0, 199, 39, 0, 11, 3, 1, 2));
  u.Add(Rec("MENU", "主菜单", 100, 0, 199, 39, 0, 22, 3, 1, 2));
  u.Add(Rec("MENU", "主菜单", 100, 0, 199, 39, 0, 4, 3, 1, 2));
  CMemFile image2(u.Bytes());
  for (const std::string& kv : {kList3, kList15}) {
    Prompt p;
    p.prompt_mode = 11;
    p.message_fill = kv;
    Open(p, image2);
    p.ButtonDown(CPoint(150, 20), false);
    p.ButtonUp(CPoint(150, 20));
    EXPECT_TRUE(p.closed);
    EXPECT_EQ(p.result_code, -1) << p.prompt_mode;
  }
  Prompt g;
  g.prompt_mode = 4;
  Open(g, image2);
  // Keypad '*' and then 3 set three guests before leaving.
  g.KeyDown(106);
  g.KeyDown('3');
  EXPECT_EQ(g.guest_count, 3);
  g.ButtonDown(CPoint(150, 20), false);
  g.ButtonUp(CPoint(150, 20));
  EXPECT_TRUE(g.closed);
  EXPECT_EQ(g.guest_count, 0);
}

TEST_F(PromptTest, LeavingByALevelKeyIsACancelInEveryMode) {
  // Each page: a digit key, '*' and a key that leads to another level.
  const int modes[] = {3, 4, 5, 9, 10, 12, 14, 16, 19, 21, 24};
  // Each mode's page has a 1 key at x 0..49, a '*' key at 50..99 and a level-1 key at 100..199,
  // all within y 0..39.
  DbfImage t = LayoutTable();
  for (int mode : modes) {
    t.Add(Rec("NUM1", "1", 0, 0, 49, 39, '1', mode, 1, 0, 2));
    t.Add(Rec("STAR", "*", 50, 0, 99, 39, '*', mode, 1, 0, 2));
    t.Add(Rec("MENU", "主菜单", 100, 0, 199, 39, 0, mode, 3, 1, 2));
  }
  CMemFile image(t.Bytes());
  // What leaving must leave behind in each mode, as its cancel: result code, amount, guests, card
  // and message.
  struct Case {
    int mode, limit;
    const char* message;
    int result, amount, guests;
    const char* card;
    const char* messageAfter;
  } cases[] = {
      // mode limit message      result amount guests card  message after
      {3, 0, "", 0, 0, 0, "", ""},
      {4, 0, "", 0, 0, 0, "", ""},
      {5, 12345, "", 0, 0, 0, "", ""},
      {9, 0, "", 0, -1, 0, "", ""},
      {10, 20, "", 0, 0, 0, "", ""},
      {12, 0, "请刷会员卡!", 0, 0, 0, "", ""},  // no USER area: the text stays until a key
      {14, 0, "", 0, 0, 0, "", ""},
      {16, 5, "", 1, 0, 0, "", ""},              // 1: not confirmed
      {19, 4, "", 1, 0, 0, "", ""},
      {21, 0, "", 0, 0, 0, "", ""},
      {24, 0, "", 0, 0, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Prompt p;
    p.prompt_mode = c.mode;
    p.input_limit = c.limit;
    p.message_text = c.message;
    Open(p, image);
    // Something typed first ('*' twice lets mode 4 take two digits); the card swipe
    // page is left untouched, so its caller's text is still there.
    if (c.mode != 12) {
      // (60,20) hits '*' and (20,20) hits 1.
      for (CPoint at : {CPoint(60, 20), CPoint(60, 20), CPoint(20, 20), CPoint(20, 20)}) {
        p.ButtonDown(at, false);
        p.ButtonUp(at);
      }
    }
    // The typing must not close the page, or the level key would not be what ends it.
    ASSERT_FALSE(p.closed) << "typed: " << p.typed_text;
    p.ButtonDown(CPoint(150, 20), false);
    p.ButtonUp(CPoint(150, 20));
    EXPECT_TRUE(p.closed);
    EXPECT_EQ(p.result_code, c.result);
    EXPECT_EQ(p.amount_result, c.amount);
    EXPECT_EQ(p.guest_count, c.guests);
    EXPECT_EQ(p.card_no, c.card);
    EXPECT_EQ(p.message_text, c.messageAfter);
    // Mode 3 gets keys too, yet no log-in is tried.
    EXPECT_TRUE(calls.empty());
  }
}

TEST_F(PromptTest, ReleaseOutsideThePressedKeyDoesNothing) {
  Prompt p;
  p.prompt_mode = 91;
  OpenDemo(p);
  const SoftKey* enter = nullptr;
  for (int i = 0; i < p.key_count; ++i)
    if (p.keys[i].key == 13) enter = &p.keys[i];
  ASSERT_NE(enter, nullptr);
  // Pressing draws the key pressed. Releasing one pixel left of it draws it back without acting,
  // and the later press at the bottom-right corner shows both corners count as inside.
  p.ButtonDown(CPoint(enter->left, enter->top), false);
  EXPECT_EQ(p.keyLooks, 1);
  p.ButtonUp(CPoint(enter->left - 1, enter->top));
  EXPECT_EQ(p.keyLooks, 2);
  EXPECT_FALSE(p.closed);
  // With the faster flag the press acts at once.
  p.ButtonDown(CPoint(enter->right, enter->bottom), true);
  EXPECT_TRUE(p.closed);
  EXPECT_EQ(p.result_code, 1);
}

TEST_F(PromptTest, NamedAreasUseASentinelWhenMissing) {
  DbfImage t = LayoutTable();
  t.Add(Rec("MESS", "", 0, 0, 99, 39, 0, 91, 6, 0, 1));   // slot 0 is a real message area
  t.Add(Rec("OKOK", "确认", 0, 40, 99, 79, 13, 91, 3, 0, 2));
  t.Add(Rec("OKOK", "确认", 0, 40, 99, 79, 13, 5, 3, 0, 2));
  CMemFile image(t.Bytes());
  Prompt withMess;
  withMess.prompt_mode = 91;
  Open(withMess, image);
  // The message area is the first record, so its index is 0 and only kNone means missing.
  EXPECT_EQ(withMess.mess_index, 0);
  EXPECT_EQ(withMess.user_index, CLoginCore::kNone);
  // A typed key on the message page redraws that area once.
  withMess.KeyDown('5');
  EXPECT_EQ(withMess.redraws, 1);

  Prompt without;
  without.prompt_mode = 5;
  Open(without, image);
  EXPECT_EQ(without.mess_index, CLoginCore::kNone);
  EXPECT_EQ(without.user_index, CLoginCore::kNone);
}

// Loading moves the caller's message into the user area's caption and empties message_text.
TEST_F(PromptTest, MessageTextMovesIntoTheUserArea) {
  Prompt p;
  p.prompt_mode = 9;
  p.message_text = "输入价格:";
  OpenDemo(p);
  ASSERT_NE(p.user_index, CLoginCore::kNone);
  EXPECT_EQ(p.keys[p.user_index].caption, "输入价格:");
  EXPECT_EQ(p.message_text, "");
}

TEST_F(PromptTest, FillValuesAreAppendedToCaptions) {
  Prompt p;
  p.prompt_mode = 1;
  // ROOM occurs first inside a value, and is found there.
  p.message_fill = "|RMNM|:ROOM|x|ROOM|:101|";
  OpenDemo(p);
  std::string room, name;
  for (int i = 0; i < p.key_count; ++i) {
    if (p.keys[i].code == "ROOM") room = p.keys[i].caption;
    if (p.keys[i].code == "RMNM") name = p.keys[i].caption;
  }
  // The lookup takes the first match of the code, which lies inside RMNM's value. The ROOM key
  // therefore shows its caption plus x rather than 101, and RMNM still gets ":ROOM".
  EXPECT_EQ(room, "房台x");
  EXPECT_EQ(name, "名称:ROOM");
}

TEST_F(PromptTest, SecondLanguageCaptions) {
  // Captions then come from the second-language field, with the fill value appended.
  prompt_hooks().second_language = [] { return true; };
  Prompt p;
  p.prompt_mode = 6;
  p.message_fill = "|BILL|:00012|";
  OpenDemo(p);
  bool found = false;
  for (int i = 0; i < p.key_count; ++i)
    if (p.keys[i].code == "BILL") {
      EXPECT_EQ(p.keys[i].caption, "Bill no:00012");
      found = true;
    }
  EXPECT_TRUE(found);
}

TEST_F(PromptTest, MemberPanelTakesCaptionAndMemo) {
  Prompt p;
  p.prompt_mode = 13;
  p.message_fill = "|MENO|会员号:M001|金卡|MSTU|状态:正常|8800123|MAMT| | |";
  OpenDemo(p);
  std::string meno, memoMeno, mstu, mamt;
  for (int i = 0; i < p.key_count; ++i) {
    const SoftKey& k = p.keys[i];
    if (k.code == "MENO") { meno = k.caption; memoMeno = k.memo; }
    if (k.code == "MSTU") mstu = k.memo;
    if (k.code == "MAMT") mamt = k.caption;
  }
  // For these codes the first field after the code replaces the caption and the next one becomes
  // the memo. So MSTU's memo is the number after its status, and a blank value still replaces the
  // caption.
  EXPECT_EQ(meno, "会员号:M001");
  EXPECT_EQ(memoMeno, "金卡");
  EXPECT_EQ(mstu, "8800123");
  EXPECT_EQ(mamt, " ");
}

// Each CASH line fills the next CASH key in page order. The six left over lose caption, key and
// action, so they are inert.
TEST_F(PromptTest, PreviewFillsCashLinesInPageOrder) {
  Prompt p;
  p.prompt_mode = 21;
  p.message_fill = "|CASH|现金:100.00|CASH|挂帐:20.00|";
  OpenDemo(p);
  std::vector<std::string> lines;
  int inert = 0;
  for (int i = 0; i < p.key_count; ++i) {
    const SoftKey& k = p.keys[i];
    if (k.code != "CASH") continue;
    if (k.caption.empty()) {
      ++inert;
      EXPECT_EQ(k.key, 0);
      EXPECT_EQ(k.action, 0);
    } else {
      lines.push_back(k.caption);
      EXPECT_EQ(k.key, 2);
    }
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"现金:100.00", "挂帐:20.00"}));
  EXPECT_EQ(inert, 6);
}

TEST_F(PromptTest, AreaChoice) {
  const std::string kv = "|01|大厅|02|包房|03|雅座|";
  auto chosen = [](const Prompt& p) {
    std::string s;
    for (int i = 0; i < p.key_count; ++i)
      if (p.keys[i].code == "RSNO" && !p.keys[i].memo.empty()) s += p.keys[i].show == 4 ? "+" : "-";
    return s;
  };
  Prompt p;
  p.prompt_mode = 20;
  p.message_fill = kv;
  OpenDemo(p);
  EXPECT_EQ(chosen(p), "+++");  // an empty list shows every area chosen
  Run(p, "c:2");
  // Clicking 2 toggles code 02 into area_list between blanks, and only that area then shows as
  // chosen.
  EXPECT_EQ(area_list.Get(), " 02 ");
  EXPECT_EQ(chosen(p), "-+-");
  Run(p, "k:1");  // the keyboard's digit names the key that sends it
  EXPECT_EQ(chosen(p), "++-");
  // Toggling both off empties the list, which again shows every area.
  Run(p, "c:2 c:1");
  EXPECT_EQ(area_list.Get(), "");
  EXPECT_EQ(chosen(p), "+++");
  Run(p, "k:9");  // no area sends 9
  EXPECT_EQ(area_list.Get(), "");
  // Area changes never redraw the message area.
  EXPECT_EQ(p.redraws, 0);
  Run(p, "c#27");
  EXPECT_TRUE(p.closed);
}

// Codes sit in the list between blanks. A toggle removes every whole occurrence or, if none,
// appends " code ". So 1 is not found inside 01 or 001 and is added.
TEST(AreaList, TogglesWholeCodesOnly) {
  struct Case {
    const char* list;
    const char* code;
    const char* after;
  } cases[] = {
      {"", "01", " 01 "},
      {" 01 ", "01", ""},
      {" 01  02 ", "01", "   02 "},
      {"01 001", "1", "01 001 1 "},
      {" 01 01 ", "01", ""},
      {"10 01", "01", "10 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.list) + "/" + c.code);
    EXPECT_EQ(AreaListToggle(c.list, c.code), c.after);
  }
  // AreaListHas matches whole codes only, and an empty code never matches.
  EXPECT_TRUE(AreaListHas(" 01 02 ", "02"));
  EXPECT_FALSE(AreaListHas(" 012 ", "01"));
  EXPECT_FALSE(AreaListHas(" 01 ", ""));
}

// Sixty records are offered, but only the first fifty are loaded; the fiftieth is K49.
TEST_F(PromptTest, AtMostFiftyKeysAPage) {
  DbfImage t = LayoutTable();
  for (int i = 0; i < 60; ++i) t.Add(Rec("K" + std::to_string(i), "", i, 0, i, 0, 0, 91, 3, 0, 1));
  CMemFile image(t.Bytes());
  Prompt p;
  p.prompt_mode = 91;
  Open(p, image);
  EXPECT_EQ(p.key_count, 50);
  // Codes are stored padded to the field width of 4, hence the trim.
  EXPECT_EQ(fieldtext::Trim(p.keys[49].code), "K49");
}

// Keypad digits 96 to 105 give '0' to '9'; 106, 107 and 109 give 58, 59 and 61; 111 and 191 give
// '/'; 114, 110 and 190 give '.'. Letters and Backspace keep their own codes.
TEST_F(PromptTest, KeyboardMapping) {
  struct Case {
    int vk, key;
  } cases[] = {{96, '0'}, {105, '9'}, {106, 58}, {107, 59}, {109, 61}, {111, '/'},
               {191, '/'}, {114, '.'}, {110, '.'}, {190, '.'}, {65, 'A'}, {8, 8}};
  for (const Case& c : cases) EXPECT_EQ(CLoginCore::MapKeyboardKey(c.vk), c.key) << c.vk;
}

}  // namespace
