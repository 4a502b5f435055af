#pragma once
// The code-table screen on a fresh demo installation, headless, with a user who may read
// and change the code tables.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "backoffice/app/App.h"
#include "backoffice/people/System.h"
#include "backoffice/shell/Enterhz.h"
#include "backoffice/shell/Login.h"
#include "backoffice/shell/State.h"
#include "platform/ui/Kit.h"
#include "platform/ui/Headless.h"
#include "storage/Dbf.h"
#include "storage/FieldText.h"
#include "tests/backoffice/shell/BexFixture.h"
#include "tests/backoffice/shell/ScreenInput.h"
#include "tests/support/TempDir.h"

namespace systemtest {

namespace hl = ui::headless;
using bex::state;

using namespace bextest;

// The list lines of the layout: 16 from y 80, 22 pixels apart.
inline void ClickLine(int line) { hl::Click(400, 80 + line * 22 + 10); }

inline std::string Work(const char* file) { return std::string("Y:\\zovur\\work\\") + file; }
inline const char* const kFoodagio = "Y:\\zovur\\food\\foodagio.kuv";
inline const char* const kAccounts = "Y:\\zovur\\run\\accounts.kuv";
inline const char* const kShop = "Y:\\zovur\\shop\\shop.kuv";

// Runs each on every live record of the open table, by position.
template <class Each>
void ForLive(CDbf& f, Each each) {
  for (uint32_t r = 1; r <= f.RecordCount(); ++r) {
    f.Go(static_cast<int>(r));
    const std::string record = f.GetRecords(1);
    if (!record.empty() && record[0] != '*') each();
  }
}

// Each live record's field values, "|" between fields and ";" after each record.
inline std::string Records(const std::string& path, std::initializer_list<const char*> fields) {
  CDbf f;
  if (f.Open(path, false) != 0) return "<no file>";
  std::string out;
  ForLive(f, [&] {
    bool first = true;
    for (const char* field : fields) {
      out += (first ? "" : "|") + fieldtext::Trim(f.GetString(field, false));
      first = false;
    }
    out += ";";
  });
  f.Close();
  return out;
}

// The field of the first record whose key field equals key (trimmed); "<none>" without one.
inline std::string Field(const std::string& path, const char* keyField, const std::string& key, const char* field) {
  CDbf f;
  if (f.Open(path, false) != 0) return "<no file>";
  std::string value = "<none>";
  ForLive(f, [&] {
    if (value == "<none>" && fieldtext::Trim(f.GetString(keyField, false)) == key)
      value = fieldtext::Trim(f.GetString(field, false));
  });
  f.Close();
  return value;
}

// A table's counter in renewal.kuv (0 without a record).
inline int Counter(const std::string& path) {
  CDbf t;
  if (t.Open(kRenewalPath) != 0) return -1;
  int n = 0;
  ForLive(t, [&] {
    if (fieldtext::EqualsNoCase(fieldtext::Trim(t.GetString("filename", false)), path)) n = t.GetInt("status");
  });
  t.Close();
  return n;
}

class SystemScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    inst_.Start(app_);
    inst_.UseScreen();
    Rights(1);
  }
  static void Rights(int repl) {
    auto& o = state().oper;
    o.logged_in = 1;
    o.sys_read = 1;
    o.sys_repl = repl;
  }

  // Runs the screen: the script queues its input (checks through hl::Call), then Esc.
  int Run(const std::function<void(bex::CSystem&)>& script) {
    inst_.UseScreen();
    bex::CSystem screen;
    hl::Advance(100);
    script(screen);
    Esc();
    return screen.DoModal();
  }

  BexInstallation inst_{"station = 1\n"};
  bex::CBexApp app_;
};

// The caption and line key of list area n (slot 101 + n).
inline std::string Line(bex::CSystem& s, int n) { return s.proc.slots[static_cast<size_t>(101 + n)].caption; }
inline std::string LineKey(bex::CSystem& s, int n) { return s.proc.slot_texts[static_cast<size_t>(101 + n)].line_key; }
inline std::string Png(const std::string& name) { return BinaryDir() + "/" + name + ".png"; }

}  // namespace systemtest

namespace systemtest {

// What is in front when the queue reaches it: "screen", "entry:<prompt>", "message:<text>"
// or "mode N:<fill>".
inline void Front(std::vector<std::string>* seen) {
  hl::Call([seen] {
    CDialog* top = ui::Kit::Get().Top();
    if (auto* p = dynamic_cast<bex::CLogin*>(top)) {
      if (p->prompt_mode == 91)
        seen->push_back("message:" + (p->user_index >= 0 ? p->keys[p->user_index].caption : p->message));
      else seen->push_back("mode " + std::to_string(p->prompt_mode) + ":" + (p->message_fill.empty() ? p->message : p->message_fill));
    } else if (auto* e = dynamic_cast<bex::CEnterhz*>(top)) {
      seen->push_back("entry:" + e->prompt);
    } else {
      seen->push_back("screen");
    }
    if (getenv("SYSTEM_TRACE")) fprintf(stderr, "front: %s\n", seen->back().c_str());
  });
}

}  // namespace systemtest
