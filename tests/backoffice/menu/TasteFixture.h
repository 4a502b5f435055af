#pragma once
// The taste, link, category and requirement-taste editors on the demo shop's menu
// files, headless: prompts answered from a queue of scripts, the files read back
// through cursors of their own, and the counters of renewal.kuv.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "backoffice/menu/Foodcard.h"
#include "backoffice/menu/TasteTables.h"
#include "backoffice/shell/Enterhz.h"
#include "backoffice/shell/Login.h"
#include "backoffice/shell/Proc.h"
#include "backoffice/shell/State.h"
#include "platform/file/FileSystem.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Kit.h"
#include "storage/Dbf.h"
#include "tests/backoffice/shell/BexFixture.h"

namespace tastetest {

namespace hl = ui::headless;
using bex::state;

inline std::string Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// The prompts the scripts met: mode (-1 the text entry) and the message fill or prompt.
struct Seen {
  int mode;
  std::string text;
};
inline std::vector<Seen>& SeenPrompts() {
  static std::vector<Seen> seen;
  return seen;
}

// Notes the prompt in front, then answers it with the keys ('\r' Enter, '\x1b' Esc).
inline void Answer(const std::string& keys) {
  hl::Call([] {
    CDialog* top = ui::Kit::Get().Top();
    if (auto* prompt = dynamic_cast<bex::CLogin*>(top)) {
      SeenPrompts().push_back({prompt->prompt_mode, prompt->message_fill.empty() ? prompt->message : prompt->message_fill});
    } else if (auto* entry = dynamic_cast<bex::CEnterhz*>(top)) {
      SeenPrompts().push_back({-1, entry->prompt});
    } else {
      SeenPrompts().push_back({0, "no prompt"});
    }
  });
  for (char c : keys) hl::Key(c == '\x1b' ? VK_ESCAPE : static_cast<UINT>(c));
}
// The centre of the "否" key of the yes/no prompt (mode 24) on the screen (the prompt is
// centred; its keys are placed within it).
inline CPoint NoKey() {
  bex::CLogin dlg(nullptr);
  dlg.prompt_mode = 24;
  dlg.message_fill = bex::CProc::QuestionFill("信息", "?", " ");
  CPoint at(-1, -1);
  hl::Call([&at, &dlg] {
    for (const SoftKey& k : dlg.keys)
      if (k.code == "ISNO")
        at = CPoint((800 - 408) / 2 + (k.left + k.right) / 2, (600 - 328) / 2 + (k.top + k.bottom) / 2);
  });
  hl::Key(VK_ESCAPE);
  dlg.DoModal();
  return at;
}
inline void AnswerNo(CPoint no) {
  hl::Call([] { SeenPrompts().push_back({24, "no"}); });
  hl::Click(no.x, no.y);
}

// The text entry: its text cleared, then the text typed and "正确" clicked.
inline void AnswerText(const std::string& utf8) {
  hl::Call([] { SeenPrompts().push_back({-1, "entry"}); });
  for (int i = 0; i < 24; ++i) hl::Key(VK_BACK);
  if (!utf8.empty()) hl::Type(utf8);
  constexpr int kLeft = (800 - 408) / 2, kTop = (600 - 328) / 2;
  hl::Click(kLeft + 280, kTop + 280);
}

inline std::string FoodPath(const std::string& file) { return state().folders.food_path + "\\" + file; }

// Every record of the file in order, its fields trimmed and joined by ','; a record
// marked deleted starts with "deleted:".
inline std::vector<std::string> Rows(const std::string& file, const std::vector<std::string>& fields) {
  std::vector<std::string> rows;
  CDbf t;
  if (t.Open(FoodPath(file)) != 0) return {"<not opened>"};
  for (uint32_t i = 1; i <= t.RecordCount(); ++i) {
    t.Go(static_cast<int>(i));
    const std::string raw = t.GetRecords(1);
    std::string row = !raw.empty() && raw[0] == '*' ? "deleted:" : "";
    for (size_t f = 0; f < fields.size(); ++f) row += (f ? "," : "") + t.GetString(fields[f], true);
    rows.push_back(row);
  }
  t.Close();
  return rows;
}
inline int CountRows(const std::string& file, const std::vector<std::string>& fields, const std::string& row) {
  int n = 0;
  for (const std::string& r : Rows(file, fields))
    if (r == row) ++n;
  return n;
}

// One field of the first live record whose fields hold the values, from the file.
inline std::string FileField(const std::string& file, const std::vector<std::pair<std::string, std::string>>& keys,
                             const std::string& field) {
  CDbf t;
  if (t.Open(FoodPath(file)) != 0) return "<not opened>";
  std::string value = "<none>";
  for (uint32_t i = 1; i <= t.RecordCount() && value == "<none>"; ++i) {
    t.Go(static_cast<int>(i));
    bool all = true;
    for (const auto& [k, v] : keys) all = all && t.GetString(k, true) == v;
    if (all) value = t.GetString(field, true);
  }
  t.Close();
  return value;
}
inline void SetFileField(const std::string& file, const std::vector<std::pair<std::string, std::string>>& keys,
                         const std::string& field, const std::string& value) {
  CDbf t;
  if (t.Open(FoodPath(file)) != 0) return;
  for (uint32_t i = 1; i <= t.RecordCount(); ++i) {
    t.Go(static_cast<int>(i));
    bool all = true;
    for (const auto& [k, v] : keys) all = all && t.GetString(k, true) == v;
    if (all) {
      t.SetString(field, value);
      break;
    }
  }
  t.Close();
}
// Two records of the file change places (as after another station's rewrite), the image
// left as it was.
inline void SwapRecords(const std::string& file, int a, int b) {
  CDbf t;
  if (t.Open(FoodPath(file)) != 0) return;
  t.Go(a);
  const std::string ra = t.GetRecords(1);
  t.Go(b);
  const std::string rb = t.GetRecords(1);
  t.PutRecord(ra);
  t.Go(a);
  t.PutRecord(rb);
  t.Close();
}
// A record appended to the file alone (another station's), its fields given.
inline void AppendToFile(const std::string& file, const std::vector<std::pair<std::string, std::string>>& fields) {
  CDbf t;
  if (t.Open(FoodPath(file)) != 0) return;
  std::string record = t.BlankRecord();
  for (const auto& [k, v] : fields) t.FillString(&record, k, v);
  t.LockHeader();
  t.AppendRecords(record, 1);
  t.UnlockHeader();
  t.Close();
}

// The table's counter in renewal.kuv (0 without a record).
inline int Published(const std::string& file) {
  CDbf t;
  if (t.Open(state().folders.run_path + "\\renewal.kuv") != 0) return -1;
  t.GoTop();
  const int n = t.RecordCount() > 0 && t.Locate("filename", '=', FoodPath(file)) == 0 ? t.GetInt("status") : 0;
  t.Close();
  return n;
}

inline std::string LastMessage() {
  const auto& shown = bex::CProc::MessagesShown();
  return shown.empty() ? "" : shown.back();
}

// One step of a table of cases: the messages shown so far forgotten, the answers
// queued, then the operation; its result.
inline int Played(const std::vector<std::string>& answers, const std::function<int()>& run) {
  bex::CProc::MessagesShown().clear();
  for (const std::string& a : answers) Answer(a);
  return run();
}

// A case of an operation of the business object: its answers, result, message ("" none)
// and, where a table's counter is checked, that counter after it.
struct ProcStep {
  const char* name;
  std::function<int(bex::CProc&)> run;
  std::vector<std::string> answers;
  int result;
  std::string message;
  int published = 0;
};

// The menu screen's object on the demo shop, its operations called directly.
class Screen : public bex::CFoodcard {
 public:
  using bex::CFoodcard::Run;
};

class TasteTest : public BexScreenTest {
 protected:
  void SetUp() override {
    BexScreenTest::SetUp();
    SeenPrompts().clear();
    bex::CProc::MessagesShown().clear();
  }
  Screen screen_;
  bex::CProc& p_ = screen_.proc;
};

}  // namespace tastetest
