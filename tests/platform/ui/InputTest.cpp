// Keys from the keyboard as virtual-key codes, and edit controls taking typed text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/Headless.h"
#include "platform/ui/KeyMap.h"
#include "platform/ui/Text.h"

namespace h = ui::headless;

namespace {

// A u8 literal's bytes are reused unchanged as a std::string, giving the UTF-8 form that typed
// input uses.
std::string Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }
// GBK is converted to UTF-8 only so comparisons fail with readable text.
std::string Show(const std::string& gbk) { return ui::GbkToUtf8Text(gbk); }

TEST(KeyMapTest, KeyboardKeysGiveWindowsCodes) {
  struct Case { std::string name; UINT vk; };
  std::vector<Case> cases = {
      {"PageUp", 33}, {"PageDown", 34}, {"End", 35}, {"Home", 36}, {"Left", 37}, {"Up", 38},
      {"Right", 39}, {"Down", 40}, {"Insert", 45}, {"Delete", 46}, {"Backspace", 8}, {"Tab", 9},
      {"Return", 13}, {"Keypad Enter", 13}, {"Escape", 27}, {"Space", 32}, {"Left Shift", 16},
      {"Right Shift", 16}, {";", 186}, {"/", 191}, {"=", 187}, {"-", 189}, {".", 190},
      {"Keypad *", 106}, {"Keypad +", 107}, {"Keypad -", 109}, {"Keypad .", 110}, {"Keypad /", 111},
      {"F7", 118}, {"F12", 123}, {"no such key", 0},
  };
  // Digits and letters keep their own character codes, keypad digits become 96 + n and F1 to F6
  // become 111 + n.
  for (char c = '0'; c <= '9'; ++c) {
    cases.push_back({std::string(1, c), static_cast<UINT>(c)});
    cases.push_back({std::string("Keypad ") + c, static_cast<UINT>(96 + (c - '0'))});
  }
  for (char c = 'A'; c <= 'Z'; ++c) cases.push_back({std::string(1, c), static_cast<UINT>(c)});
  for (int f = 1; f <= 6; ++f) cases.push_back({"F" + std::to_string(f), static_cast<UINT>(111 + f)});
  for (auto& c : cases) EXPECT_EQ(ui::VirtualKeyFromKeyName(c.name), c.vk) << c.name;
}

TEST(KeyMapTest, KeypadWithoutNumberLockGivesEditingKeys) {
  struct Case { std::string name; UINT vk; };
  // With number lock off, keypad digits and '.' give editing and navigation codes, keypad 5 gives
  // VK_CLEAR, and the operator keys are unchanged.
  for (auto& c : std::vector<Case>{{"Keypad 9", VK_PRIOR}, {"Keypad 3", VK_NEXT}, {"Keypad 0", VK_INSERT},
                                   {"Keypad .", VK_DELETE}, {"Keypad 5", VK_CLEAR}, {"Keypad *", VK_MULTIPLY}})
    EXPECT_EQ(ui::VirtualKeyFromKeyName(c.name, false), c.vk) << c.name;
}

class KeyLog : public CDialog {
 public:
  std::vector<UINT> down;
  void OnKeyDown(UINT vk, UINT, UINT) override { down.push_back(vk); }
};

TEST(KeyMapTest, NamedKeysReachTheDialogAsCodes) {
  h::Use();
  KeyLog d;
  for (const char* k : {"Keypad 5", "F3", "PageDown", "Q", ";", "F1"}) h::KeyNamed(k);
  d.DoModal();
  // With number lock on by default, "Keypad 5" gives 96 + 5 = 101 and F3 gives 114.
  std::vector<UINT> want = {101, 114, 34, 81, 186};  // F1 is help, not a key
  EXPECT_EQ(d.down, want);
}

// A booking-style dialog: one single-line field and one multi-line field.
class Form : public CDialog {
 public:
  Form() : CDialog(211) {}
  CEdit name, memo;
  CFont font;
  std::string nameText = "张";
  std::string memoText;
  DWORD memoStyle = ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER;
  int limit = 0;
  // Ids 1001 and 1002 tie the strings to the two controls. UpdateData(FALSE) in OnInitDialog fills
  // the fields, and after IDOK the strings hold what was typed.
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, 1001, nameText);
    DDX_Text(dx, 1002, memoText);
  }
  BOOL OnInitDialog() override {
    font.Create(16, 8);
    SetFont(&font);
    name.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(10, 10, 200, 34), this, 1001);
    memo.Create(WS_CHILD | WS_VISIBLE | memoStyle, CRect(10, 50, 200, 150), this, 1002);
    if (limit) name.LimitText(limit);
    CDialog::OnInitDialog();
    // UpdateData runs after both controls are created, so the exchange has controls to fill.
    UpdateData(FALSE);
    name.SetFocus();
    name.SetSel(-1, -1);
    // The caret goes to the end of the name's bytes, so typed text is appended after "张".
    name.SetSel(static_cast<int>(nameText.size()), static_cast<int>(nameText.size()));
    // FALSE keeps the focus set just above on the name field.
    return FALSE;
  }
};

TEST(EditTest, TypedChineseComesBackAsGbk) {
  struct Case { std::vector<std::string> typed; int limit; std::string want; };
  // Limits count GBK bytes: "张" is 2, so a limit of 4 allows "叫" but not "起", and 5 still rejects
  // "起" because half a character is never kept. "abc" at 4 keeps "ab".
  std::vector<Case> cases = {
      {{Utf8(u8"叫起")}, 0, "张叫起"},
      {{Utf8(u8"三"), "A1"}, 0, "张三A1"},
      {{Utf8(u8"한"), Utf8(u8"三")}, 0, "张三"},        // no GBK form: refused
      {{Utf8(u8"三한")}, 0, "张"},                       // refused as a whole
      {{Utf8(u8"叫起")}, 4, "张叫"},                     // the limit takes whole characters
      {{Utf8(u8"叫起")}, 5, "张叫"},
      {{"abc"}, 4, "张ab"},
  };
  for (auto& c : cases) {
    h::Use();
    Form f;
    f.limit = c.limit;
    for (auto& t : c.typed) {
      h::Type(t);
      // Refused text brings up a notice, which Enter closes.
      if (!ui::FirstCharWithoutGbk(t).empty()) h::Key(VK_RETURN);
    }
    h::Key(VK_RETURN);
    EXPECT_EQ(f.DoModal(), IDOK);
    EXPECT_EQ(Show(f.nameText), Show(c.want));
  }
}

TEST(EditTest, TheCharacterWithoutGbkIsNamed) {
  struct Case { std::string typed, name; } cases[] = {
      {Utf8(u8"叫起A"), ""}, {Utf8(u8"한"), "U+D55C"}, {Utf8(u8"叫😀한"), "U+1F600"}, {"a\xFF", "0xFF"},
  };
  for (const Case& c : cases) EXPECT_EQ(ui::FirstCharWithoutGbk(c.typed), c.name) << c.name;
}

TEST(EditTest, QuweiCodesOfTheGb2312Table) {
  // Four digits give a two-digit row and a two-digit position, each from 01, so "1601" is row 16,
  // position 1. Other lengths, non-digits, zeros, empty rows, positions past a row's end and rows
  // past the table's end all give an empty string.
  struct Case { const char* digits; std::string gbk; } cases[] = {
      {"1601", "啊"}, {"1602", "阿"}, {"0101", "\xA1\xA1"}, {"8794", "\xF7\xFE"},
      {"1001", ""},   // an empty row
      {"5590", ""},   // past the row's last character
      {"9501", ""}, {"0001", ""}, {"1600", ""}, {"160", ""}, {"16011", ""}, {"16a1", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ui::GbkOfQuwei(c.digits), c.gbk) << c.digits;
}

TEST(EditTest, TextBeingComposedIsShownButNotTypedUntilCommitted) {
  h::Use();
  Form f;
  // Pixels of the composition's colour inside the name field.
  auto composedInk = [] {
    const Canvas& screen = h::Screen();
    int n = 0;
    // The name field's screen area is the dialog origin (196, 136) plus its rect (10, 10, 200,
    // 34).
    for (int y = 136 + 10; y < 136 + 34; ++y)
      for (int x = 196 + 10; x < 196 + 200; ++x) n += ColorFromPixel(screen.At(x, y)) == RGB(0, 0, 128);
    return n;
  };
  std::string seen;
  h::Compose(Utf8(u8"叫起"));
  h::Call([&] {
    EXPECT_GT(composedInk(), 0) << "the composition is shown at the caret";
    seen = f.name.GetWindowText();
  });
  h::Compose(Utf8(u8"한"));  // no GBK form: the shown composition stays as it was
  h::Call([&] { EXPECT_GT(composedInk(), 0); });
  h::Type(Utf8(u8"叫起"));
  h::Call([&] { EXPECT_EQ(composedInk(), 0) << "committed text is ordinary text"; });
  h::Key(VK_RETURN);
  EXPECT_EQ(f.DoModal(), IDOK);
  // seen was read while composing and still holds only the initial "张".
  EXPECT_EQ(Show(seen), Show("张")) << "nothing typed while composing";
  EXPECT_EQ(Show(f.nameText), Show("张叫起"));
}

TEST(EditTest, EditingKeysWorkOnWholeCharacters) {
  h::Use();
  Form f;
  f.nameText = "中文ab";
  // Starting from "中文ab" with the caret at the end, the steps leave "中国a", then "国a" and finally
  // "国a!". Every edit removes or skips a whole two-byte character.
  h::Key(VK_BACK);   // b
  h::Key(VK_LEFT);   // before a
  h::Key(VK_BACK);   // 文, both bytes
  h::Type(Utf8(u8"国"));
  h::Key(VK_HOME);
  h::Key(VK_DELETE);  // 中
  h::Key(VK_END);
  h::Type("!");
  h::Key(VK_RETURN);
  f.DoModal();
  EXPECT_EQ(Show(f.nameText), Show("国a!"));
}

TEST(EditTest, TabMovesBetweenFieldsAndEnterEndsTheDialog) {
  h::Use();
  Form f;
  f.memoText = "";
  h::Key(VK_TAB);
  h::Type(Utf8(u8"靠窗"));
  // Without ES_WANTRETURN, Enter in the multi-line memo goes to the dialog as OK, so the memo gets
  // no new line.
  h::Key(VK_RETURN);  // no new line in the memo: the dialog's OK
  EXPECT_EQ(f.DoModal(), IDOK);
  EXPECT_EQ(Show(f.memoText), Show("靠窗"));
  EXPECT_EQ(Show(f.nameText), Show("张"));
}

TEST(EditTest, MultiLineWithWantReturnTakesEnter) {
  h::Use();
  Form f;
  f.memoStyle |= ES_WANTRETURN;
  // This point lies in the memo at (10, 50, 200, 150) relative to the dialog origin (196, 136).
  h::Click(196 + 50, 136 + 60);  // into the memo
  h::Type("a");
  h::Key(VK_RETURN);
  h::Type("b");
  h::Key(VK_ESCAPE);
  EXPECT_EQ(f.DoModal(), IDCANCEL);
  // With ES_WANTRETURN, Enter puts "\r\n" into the text, which GetLineCount counts as two lines.
  EXPECT_EQ(f.memo.GetWindowText(), "a\r\nb");
  EXPECT_EQ(f.memo.GetLineCount(), 2);
}

TEST(EditTest, ReadOnlyFieldsRefuseTyping) {
  h::Use();
  Form f;
  // The change is queued through Call so it happens inside the modal loop, after OnInitDialog has
  // created the field.
  h::Call([&] { f.name.SetReadOnly(TRUE); });
  h::Type("x");
  h::Key(VK_BACK);
  h::Key(VK_RETURN);
  f.DoModal();
  EXPECT_EQ(Show(f.nameText), Show("张"));
}

}  // namespace
