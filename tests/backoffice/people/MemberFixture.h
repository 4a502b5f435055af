#pragma once
// The member screen on a fresh demo installation, headless, with a user who may read
// and change members.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "backoffice/app/App.h"
#include "backoffice/people/Leaguer.h"
#include "backoffice/shell/Login.h"
#include "backoffice/shell/State.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Kit.h"
#include "storage/Dbf.h"
#include "storage/FieldText.h"
#include "storage/MemDbf.h"
#include "tests/backoffice/shell/BexFixture.h"
#include "tests/backoffice/shell/ScreenInput.h"

namespace members {

namespace hl = ui::headless;
using bex::state;

using namespace bextest;

// The list lines of the layout: 18 from y 80, 22 pixels apart.
inline void ClickLine(int line) { hl::Click(400, 80 + line * 22 + 10); }

inline const char* const kMembers = "Y:\\zovur\\work\\leaguer.KUV";
inline const char* const kTypes = "Y:\\zovur\\work\\leagrp.KUV";

// A field of the record with the key in the table file as stored; "<none>" without one.
inline std::string FileField(const std::string& path, const char* keyField, const std::string& key,
                             const char* field) {
  CDbf f;
  if (f.Open(path, false) != 0) return "<no file>";
  f.GoTop();
  std::string value = "<none>";
  if (f.RecordCount() > 0 && f.Locate(keyField, '=', key) == 0) value = f.GetString(field, false);
  f.Close();
  return value;
}
inline std::string MemberField(const std::string& no, const char* field) {
  return fieldtext::Trim(FileField(kMembers, "leag_no", no, field));
}

// The message in front (a prompt of mode 91) into *seen, then Enter closes it.
inline void Message(std::vector<std::string>* seen) {
  hl::Call([seen] {
    auto* prompt = dynamic_cast<bex::CLogin*>(ui::Kit::Get().Top());
    if (prompt == nullptr) seen->push_back("<no prompt>");
    else if (prompt->prompt_mode != 91 || prompt->user_index < 0)
      seen->push_back("<mode " + std::to_string(prompt->prompt_mode) + ">");
    else seen->push_back(prompt->keys[prompt->user_index].caption);
  });
  Enter();
}

// The n-th item (from 0) of a pick list.
inline void Item(int n) { Keys(std::string(1, static_cast<char>('1' + n))); }

// The counter of the table in renewal.kuv (its name ending the path, any case); 0 without one.
inline int Renewed(const std::string& file) {
  CDbf r;
  if (r.Open(kRenewalPath, false) != 0) return 0;
  int status = 0;
  for (r.GoTop(); !r.IsEof(); r.Skip(1)) {
    const std::string name = fieldtext::Trim(r.GetString("filename", false));
    if (name.size() >= file.size() && fieldtext::EqualsNoCase(name.substr(name.size() - file.size()), file))
      status = r.GetInt("status");
  }
  r.Close();
  return status;
}

// The bytes of renewal.kuv, and writing them back (its name's case as installed).
inline std::string RenewalBytes(const BexInstallation& inst) {
  std::ifstream in(RenewalFile(inst), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}
inline void PutRenewal(const BexInstallation& inst, const std::string& bytes) {
  std::ofstream(RenewalFile(inst), std::ios::binary | std::ios::trunc) << bytes;
}

class MemberScreen : public BexScreenTest {
 protected:
  void SetUp() override {
    BexScreenTest::SetUp();
    auto& o = state().oper;
    o.logged_in = 1;
    o.leag_read = 1;
    o.leag_repl = 1;
  }

  // Runs the screen: the script queues its input (checks through hl::Call), then Esc.
  // DoModal's result: IDCANCEL when the Esc closed the screen.
  int Run(const std::function<void(bex::CLeaguer&)>& script) {
    inst_.UseScreen();
    bex::CLeaguer screen;
    hl::Advance(100);
    script(screen);
    Esc();
    return screen.DoModal();
  }
};

// The caption of list area n (slot 101 + n).
inline std::string Line(bex::CLeaguer& s, int n) { return s.proc.slots[static_cast<size_t>(101 + n)].caption; }
// The caption of the detail row with the code.
inline std::string Row(bex::CLeaguer& s, const std::string& code) {
  for (int i = 101; i < 200; ++i)
    if (s.proc.slots[static_cast<size_t>(i)].code == code) return s.proc.slots[static_cast<size_t>(i)].caption;
  return "<no row>";
}
inline int RowSkin(bex::CLeaguer& s, const std::string& code) {
  for (int i = 101; i < 200; ++i)
    if (s.proc.slots[static_cast<size_t>(i)].code == code) return s.proc.slots[static_cast<size_t>(i)].show;
  return -1;
}

}  // namespace members
