// Publishing the back office's edits to the running stations through renewal.kuv.
#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>
#include <vector>

#include "backoffice/app/App.h"
#include "backoffice/shell/Login.h"
#include "backoffice/shell/Proc.h"
#include "backoffice/shell/State.h"
#include "platform/file/File.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Kit.h"
#include "storage/Dbf.h"
#include "storage/FieldText.h"
#include "tests/backoffice/shell/BexFixture.h"
#include "tests/support/LockHolder.h"

namespace {

namespace hl = ui::headless;
using bex::state;

const char* const kRun = kRunFolder;
const char* const kRenewal = kRenewalPath;
const char* const kFood = "Y:\\zovur\\food\\food.kuv";

// deleted, filename, status
using Row = std::tuple<bool, std::string, int>;
using Rows = std::vector<Row>;

Rows RenewalRows() {
  Rows rows;
  CDbf t;
  if (t.Open(kRenewal) != 0) return rows;
  for (uint32_t i = 1; i <= t.RecordCount(); ++i) {
    t.Go(static_cast<int>(i));
    const std::string raw = t.GetRecords(1);
    rows.emplace_back(!raw.empty() && raw[0] == '*', t.GetString("filename"), t.GetInt("status"));
  }
  return rows;
}

// The messages the publication shows: each prompt's text read as it opens, then closed
// by Enter. A message that never opens leaves its part of the script unplayed.
struct Messages {
  std::vector<std::string> texts;
  size_t queued = 0;
  void Expect(int n) {
    hl::Use();
    for (int i = 0; i < n; ++i) {
      hl::Call([this] {
        auto* prompt = dynamic_cast<bex::CLogin*>(ui::Kit::Get().Top());
        const int area = prompt != nullptr ? prompt->user_index : -1;
        texts.push_back(area >= 0 && prompt->prompt_mode == 91 ? prompt->keys[area].caption : "(not a message)");
      });
      hl::Key(VK_RETURN);
    }
    queued = hl::Pending();
  }
  // Whether no message took its part of the script.
  bool NoneShown() const { return texts.empty() && hl::Pending() == queued; }
};

class PublishTest : public ::testing::Test {
 protected:
  void SetUp() override {
    inst.Start(app);  // the layouts, among them the message's page
    state().folders.run_path = kRun;
  }
  void Write(const DbfImage& table) { table.WriteTo(RenewalFile(inst)); }

  BexInstallation inst;
  bex::CBexApp app;
  Messages messages;
};

TEST_F(PublishTest, CountsEachPublicationOnOneRecordPerTable) {
  const std::string other = "Y:\\zovur\\work\\room.kuv";
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> before;  // filename, status; "*" first marks deleted
    int publications;
    Rows after;
  } cases[] = {
      {"the first publication appends at 1", {}, 1, {{false, kFood, 1}}},
      {"the second makes 2", {}, 2, {{false, kFood, 2}}},
      {"another table's record is left alone", {{other, "7"}}, 1, {{false, other, 7}, {false, kFood, 1}}},
      {"an upper-case extension is found, counted and keeps its spelling",
       {{"Y:\\zovur\\food\\food.KUV", "5"}},
       1,
       {{false, "Y:\\zovur\\food\\food.KUV", 6}}},
      {"a record marked deleted is not found",
       {{"*", kFood, "4"}},
       1,
       {{true, kFood, 4}, {false, kFood, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DbfImage t = RenewalTable();
    for (const auto& r : c.before) {
      if (r[0] == "*") t.Add({r[1], r[2]}, true);
      else t.Add(r);
    }
    Write(t);
    messages.Expect(1);
    bex::CProc proc;
    for (int i = 0; i < c.publications; ++i) EXPECT_TRUE(proc.MarkTableRenewed(kFood));
    EXPECT_EQ(RenewalRows(), c.after);
    EXPECT_TRUE(messages.NoneShown());
  }
}

// The edit stays done; the operator learns the stations were not told, once.
TEST_F(PublishTest, ATableThatCannotBeWrittenIsReportedOnce) {
  struct Case {
    const char* name;
    bool held;  // else missing
    const char* cause;
  } cases[] = {
      {"held by another station", true, "共享冲突!"},
      {"missing", false, "文件没有找到!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages = Messages{};
    messages.Expect(2);  // room for a second message, which must not come
    Write(RenewalTable().Add({kFood, "3"}));
    const std::string file = RenewalFile(inst);
    bool ok = true;
    if (c.held) {
      TableLockHolder holder(kRenewal);
      ASSERT_TRUE(holder.Holding());
      bex::CProc proc;
      ok = proc.MarkTableRenewed(kFood);
    } else {
      std::filesystem::rename(file, file + ".away");
      bex::CProc proc;
      ok = proc.MarkTableRenewed(kFood);
      std::filesystem::rename(file + ".away", file);
    }
    EXPECT_FALSE(ok);
    ASSERT_EQ(messages.texts.size(), 1u);
    const std::string& text = messages.texts[0];
    EXPECT_NE(text.find("renewal.kuv"), std::string::npos) << text;
    EXPECT_NE(text.find(c.cause), std::string::npos) << text;
    EXPECT_NE(text.find("未获通知"), std::string::npos) << text;
    EXPECT_EQ(RenewalRows(), (Rows{{false, kFood, 3}}));
  }
}

}  // namespace
