// The record edit pattern through editors of the tests' own on a small dish table of
// the demo installation: the prompts answered on the headless kit, the file and the
// image compared after each case, failures seen in the message prompt.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "backoffice/app/App.h"
#include "backoffice/shell/Enterhz.h"
#include "backoffice/shell/Login.h"
#include "backoffice/shell/Proc.h"
#include "backoffice/shell/State.h"
#include "common/core/Proc.h"
#include "platform/file/File.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Kit.h"
#include "storage/Dbf.h"
#include "storage/FieldText.h"
#include "storage/MemDbf.h"
#include "tests/backoffice/shell/BexFixture.h"
#include "tests/backoffice/shell/EditPatternFixture.h"
#include "tests/support/LockHolder.h"
#include "tests/support/Process.h"

namespace {

namespace hl = ui::headless;
using bex::state;
using namespace editfixture;

// A prompt seen by the script: its mode (-1 the text entry) and its text.
struct Seen {
  int mode;
  std::string text;
  bool operator==(const Seen&) const = default;
};

// Queues: note the prompt in front, then answer it with the script.
void Answer(std::vector<Seen>* seen, std::function<void()> script) {
  hl::Call([seen] {
    CDialog* top = ui::Kit::Get().Top();
    if (auto* prompt = dynamic_cast<bex::CLogin*>(top)) {
      std::string text = prompt->message_fill;
      if (prompt->user_index >= 0) text = prompt->keys[prompt->user_index].caption;
      seen->push_back({prompt->prompt_mode, text});
    } else if (dynamic_cast<bex::CEnterhz*>(top)) {
      seen->push_back({-1, ""});
    } else {
      seen->push_back({0, "no prompt"});
    }
  });
  script();
}
std::function<void()> KeysOf(const std::string& keys) {
  return [keys] {
    for (char c : keys) hl::Key(static_cast<UINT>(c));
  };
}

class BexEditPattern : public BexScreenTest {
 protected:
  void SetUp() override {
    BexScreenTest::SetUp();
    WriteDishes(inst_);
  }
};

TEST_F(BexEditPattern, Cases) {
  const std::string exclusiveText = ::CProc::GetFileErrorText(causeSharingViolation);
  struct Case {
    const char* name;
    std::function<void(BexInstallation&, DishEditor&)> before;  // after the image was loaded
    std::function<void(DishEditor&)> edit;
    std::function<void(std::vector<Seen>*)> answers;
    std::map<std::string, int> pauseAfter;  // the file's and the image's pause flags
    std::vector<int> modes;                 // the prompts seen
    std::string messagePart;                // a text of the message (mode 91)
    int published;                          // the table's counter in renewal.kuv
  };
  const std::map<std::string, int> untouched = {{"0012", 0}, {"12", 0}, {"0201", 0}};
  const Case cases[] = {
      {"an empty key is asked, and the change published",
       nullptr,
       [](DishEditor& e) { e.TogglePause(""); },
       [](std::vector<Seen>* s) {
         Answer(s, KeysOf("0201\r"));
         Answer(s, KeysOf("\r"));
       },
       {{"0012", 0}, {"12", 0}, {"0201", 1}},
       {16, 17},
       "",
       1},
      {"Enter with nothing typed ends it",
       nullptr,
       [](DishEditor& e) { e.TogglePause(""); },
       [](std::vector<Seen>* s) { Answer(s, KeysOf("\r")); },
       untouched,
       {16},
       "",
       0},
      {"12 finds \"12  \", not \"0012\"",
       nullptr,
       [](DishEditor& e) { e.TogglePause("12"); },
       [](std::vector<Seen>* s) { Answer(s, KeysOf("\r")); },
       {{"0012", 0}, {"12", 1}, {"0201", 0}},
       {17},
       "",
       0},
      {"a key missing from the image: nothing, and no message",
       nullptr,
       [](DishEditor& e) { e.TogglePause("99"); },
       nullptr,
       untouched,
       {},
       "",
       0},
      {"a flag changed on disk since the load: the disk's value is flipped",
       [](BexInstallation&, DishEditor&) { SetPauseOnDisk("0201", 1); },
       [](DishEditor& e) { e.TogglePause("0201"); },
       [](std::vector<Seen>* s) { Answer(s, KeysOf("\r")); },
       untouched,
       {17},
       "",
       0},
      {"a record in the image but not in the file: said before any question",
       [](BexInstallation& inst, DishEditor&) { WriteDishes(inst, /*without0201=*/true); },
       [](DishEditor& e) { e.TogglePause("0201"); },
       [](std::vector<Seen>* s) { Answer(s, KeysOf("\r")); },
       {{"0012", 0}, {"12", 0}, {"0201", 0}},
       {91},
       "0201",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hl::Use();
    WriteDishes(inst_);
    DishEditor editor;
    const int publishedBefore = PublishedCount();
    if (c.before) c.before(inst_, editor);
    std::vector<Seen> seen;
    if (c.answers) c.answers(&seen);
    hl::Call([&] { seen.push_back({0, "a prompt too many"}); });
    hl::Key(VK_ESCAPE);
    c.edit(editor);
    std::vector<int> modes;
    std::string message;
    for (const Seen& s : seen) {
      modes.push_back(s.mode);
      if (s.mode == 91) message = s.text;
    }
    EXPECT_EQ(modes, c.modes);
    if (!c.messagePart.empty()) {
      EXPECT_NE(message.find("dish.kuv"), std::string::npos) << message;
      EXPECT_NE(message.find(c.messagePart), std::string::npos) << message;
    }
    for (const auto& [key, pause] : c.pauseAfter) {
      SCOPED_TRACE(key);
      if (!(std::string(c.name).find("not in the file") != std::string::npos && key == "0201")) {
        EXPECT_EQ(PauseOnDisk(key), pause);
      }
      EXPECT_EQ(editor.PauseInImage(key), pause);
    }
    EXPECT_EQ(PublishedCount() - publishedBefore, c.published);
  }
}

// Failures that another process causes: each shows the table and the file error, and
// leaves file and image as they were.
TEST_F(BexEditPattern, HeldElsewhere) {
  for (bool exclusive : {true, false}) {
    SCOPED_TRACE(exclusive ? "the table held exclusively" : "the write lock held");
    WriteDishes(inst_);
    const std::string before = inst_.Read(DishPath());
    TableImage loaded;  // loaded before the other process holds the table
    ::CProc::LoadFileImage(&loaded, DishPath(), 0);
    std::unique_ptr<ChildProcess> holder;
    std::unique_ptr<TableLockHolder> lock;
    ProcessSignal held, done;
    if (exclusive) {
      holder = std::make_unique<ChildProcess>([&] {
        CDbf t;
        if (t.Open(DishPath(), true) != 0) return 1;
        held.Send();
        done.Wait(60000);
        t.Close();
        return 0;
      });
      ASSERT_TRUE(held.Wait());
    } else {
      lock = std::make_unique<TableLockHolder>(DishPath());
      ASSERT_TRUE(lock->Holding());
    }
    struct Edit {
      const char* name;
      std::function<void(DishEditor&)> run;
      std::function<void()> answers;
    } edits[] = {
        {"toggle", [](DishEditor& e) { e.TogglePause("0201"); }, [] { hl::Key(VK_RETURN); }},
        {"field", [](DishEditor& e) { e.SetPrice("0201"); }, KeysOf("77\r")},
        {"whole record", [](DishEditor& e) { e.Rename("0201"); },
         [] {
           hl::Type(Utf8(u8"新名"));
           hl::Click(kConfirm.x, kConfirm.y);
         }},
        {"append", [](DishEditor& e) { e.Add("0777"); }, nullptr},
    };
    for (const Edit& ed : edits) {
      SCOPED_TRACE(ed.name);
      hl::Use();
      DishEditor editor;
      editor.image.Replace(loaded.Bytes());
      const std::string imageBefore = editor.image.Bytes();
      const int publishedBefore = PublishedCount();
      std::vector<Seen> seen;
      if (ed.answers) Answer(&seen, ed.answers);
      Answer(&seen, [] { hl::Key(VK_RETURN); });
      ed.run(editor);
      ASSERT_FALSE(seen.empty());
      EXPECT_EQ(seen.back().mode, 91);
      EXPECT_NE(seen.back().text.find("dish.kuv"), std::string::npos) << seen.back().text;
      EXPECT_NE(seen.back().text.find(::CProc::GetFileErrorText(causeSharingViolation)), std::string::npos)
          << seen.back().text;
      EXPECT_EQ(inst_.Read(DishPath()), before);
      EXPECT_EQ(editor.image.Bytes(), imageBefore);
      EXPECT_EQ(PublishedCount(), publishedBefore);
    }
    if (exclusive) {
      done.Send();
      EXPECT_EQ(holder->Wait(), 0);
    } else {
      EXPECT_EQ(lock->Release(), 0);
    }
  }
}

// The value steps: 0 is a number, Esc ends; "正确" with nothing typed writes the names
// empty; the names are written whole; an add appends once and refuses a key it finds.
TEST_F(BexEditPattern, Values) {
  struct Case {
    const char* name;
    std::function<void(DishEditor&)> edit;
    std::function<void()> answers;
    std::function<void(DishEditor&)> check;
  } cases[] = {
      {"price 0", [](DishEditor& e) { e.SetPrice("0201"); }, KeysOf("0\r"),
       [](DishEditor& e) {
         EXPECT_EQ(FieldOnDisk("0201", "price"), "0");
         EXPECT_EQ(e.Field("0201", "price"), "0");
       }},
      {"price cancelled", [](DishEditor& e) { e.SetPrice("0201"); }, [] { hl::Key(VK_ESCAPE); },
       [](DishEditor& e) {
         EXPECT_EQ(FieldOnDisk("0201", "price"), "300");
         EXPECT_EQ(e.Field("0201", "price"), "300");
       }},
      {"names emptied", [](DishEditor& e) { e.Rename("0201"); },
       [] {
         for (int i = 0; i < 6; ++i) hl::Key(VK_BACK);
         hl::Click(kConfirm.x, kConfirm.y);
       },
       [](DishEditor& e) {
         EXPECT_EQ(FieldOnDisk("0201", "food_namc"), "");
         EXPECT_EQ(FieldOnDisk("0201", "food_name"), "");
         EXPECT_EQ(e.Field("0201", "food_namc"), "");
       }},
      {"names written whole", [](DishEditor& e) { e.Rename("0201"); },
       [] {
         for (int i = 0; i < 6; ++i) hl::Key(VK_BACK);
         hl::Type(Utf8(u8"新名"));
         hl::Click(kConfirm.x, kConfirm.y);
       },
       [](DishEditor& e) {
         EXPECT_EQ(FieldOnDisk("0201", "food_namc"), "新名");
         EXPECT_EQ(FieldOnDisk("0201", "food_name"), "新名");
         EXPECT_EQ(FieldOnDisk("0201", "price"), "300");
         EXPECT_EQ(e.Field("0201", "food_name"), "新名");
       }},
      {"names cancelled", [](DishEditor& e) { e.Rename("0201"); }, [] { hl::Key(VK_ESCAPE); },
       [](DishEditor&) { EXPECT_EQ(FieldOnDisk("0201", "food_namc"), "鸡"); }},
      {"an add", [](DishEditor& e) { EXPECT_EQ(e.Add("0777"), 0); }, [] {},
       [](DishEditor& e) {
         EXPECT_EQ(RecordsOnDisk("0777"), 1);
         EXPECT_EQ(FieldOnDisk("0777", "food_namc"), "新菜");
         EXPECT_EQ(e.Field("0777", "food_namc"), "新菜");
         EXPECT_EQ(PublishedCount(), 1);
       }},
      {"an add of a key the file holds", [](DishEditor& e) { EXPECT_EQ(e.Add("0201"), 1); },
       [] { hl::Key(VK_RETURN); },
       [](DishEditor&) {
         EXPECT_EQ(RecordsOnDisk("0201"), 1);
         EXPECT_EQ(PublishedCount(), 1);  // the add before only;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hl::Use();
    WriteDishes(inst_);
    DishEditor editor;
    c.answers();
    c.edit(editor);
    c.check(editor);
  }
}

// The flag changed by another process while the question is up: the question is asked
// anew from the file's value, and the state that question named is written.
TEST_F(BexEditPattern, AToggleChangedDuringItsQuestionIsAskedAnew) {
  DishEditor editor;
  std::vector<std::string> fills;
  const auto note = [&fills] {
    hl::Call([&fills] {
      auto* p = dynamic_cast<bex::CLogin*>(ui::Kit::Get().Top());
      fills.push_back(p != nullptr ? p->message_fill : "<no prompt>");
    });
  };
  note();
  hl::Call([] {
    EXPECT_EQ(RunInChild([] {
      SetPauseOnDisk("0201", 1);
      return 0;
    }), 0);
  });
  hl::Key(VK_RETURN);
  note();
  hl::Key(VK_RETURN);
  editor.TogglePause("0201");
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_NE(fills[0].find("暂停供应"), std::string::npos) << fills[0];
  EXPECT_NE(fills[1].find("恢复供应"), std::string::npos) << fills[1];
  EXPECT_LE(hl::Pending(), 1u) << "an answer was left over";  // a key's release may wait
  EXPECT_EQ(PauseOnDisk("0201"), 0);
  EXPECT_EQ(editor.PauseInImage("0201"), 0);
}

// Another back office appended in front of the image: a write at the image's record
// number finds the key elsewhere; an image ahead of the file writes nothing there.
TEST_F(BexEditPattern, WriteByPositionComparesTheKey) {
  hl::Use();
  DishEditor editor;
  // The file gains a record at the front: every record moves one on.
  WriteDishes(inst_, false, /*extraFirst=*/true);
  KeysOf("55\r")();
  editor.SetPrice("0201");
  EXPECT_EQ(FieldOnDisk("0201", "price"), "55");
  EXPECT_EQ(FieldOnDisk("0300", "price"), "400");
  EXPECT_EQ(FieldOnDisk("0999", "price"), "1");
}

// Renumbering onto a number the image lacks but the file holds (another office added it
// since this image loaded) writes nothing; onto a free number it writes file and image.
TEST_F(BexEditPattern, ANewKeyTakenInTheFileIsRefused) {
  DishEditor editor;
  ASSERT_TRUE(editor.proc.FindInImage(editor.table, {"0300"}));
  DishEditor other;
  ASSERT_EQ(other.Add("0400"), 0);
  EXPECT_EQ(editor.Field("0400", "food_no"), "<none>");  // this office's image lags
  using bex::CProc;
  EXPECT_EQ(editor.proc.WriteNewKey(editor.table, {"0300"}, "food_no", "0400", bex::FindIn::kAtImageRecord),
            CProc::NewKey::kTaken);
  EXPECT_EQ(RecordsOnDisk("0400"), 1);
  EXPECT_EQ(RecordsOnDisk("0300"), 1);
  ASSERT_TRUE(editor.proc.FindInImage(editor.table, {"0300"}));
  EXPECT_EQ(editor.proc.WriteNewKey(editor.table, {"0300"}, "food_no", "0500", bex::FindIn::kAtImageRecord),
            CProc::NewKey::kWritten);
  EXPECT_EQ(RecordsOnDisk("0300"), 0);
  EXPECT_EQ(RecordsOnDisk("0500"), 1);
  EXPECT_EQ(editor.Field("0500", "price"), "400");
}

}  // namespace
