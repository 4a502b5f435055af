// The working date on the company page: only a valid business date, never under a close,
// bills of an open day counted before they move, today written alone.
#include "tests/backoffice/people/SystemFixture.h"

#include "storage/MemDbf.h"
#include "tests/support/Process.h"

namespace systemtest {
namespace {

const char* const kBillLog = "Y:\\zovur\\day\\bill_log.KUV";

// accounts.KUV of a run folder: "bill_no|today".
std::string Accounts(const std::string& run = "Y:\\zovur\\run") {
  return Records(run + "\\accounts.kuv", {"bill_no", "today"});
}

// The day logs emptied: the day's bill log as its template.
void NoBills(BexInstallation& inst) { inst.Write(kBillLog, inst.Read("Y:\\zovur\\day\\bill_tmp.KUV")); }

// A second company whose data, run and day folders are its own.
void SecondCompany(const BexInstallation& inst) {
  inst.Write("Y:\\zovur\\work2\\workshop.KUV", inst.Read("Y:\\zovur\\work\\workshop.KUV"));
  inst.Write("Y:\\zovur\\run2\\accounts.KUV", inst.Read("Y:\\zovur\\run\\accounts.KUV"));
  inst.Write("Y:\\zovur\\day2\\bill_log.KUV", inst.Read("Y:\\zovur\\day\\bill_tmp.KUV"));
  CDbf w;
  ASSERT_EQ(w.Open("Y:\\zovur\\work2\\workshop.kuv", false), 0);
  w.GoTop();
  w.SetString("run_path", "Y:\\zovur\\run2");
  w.SetString("day_path", "Y:\\zovur\\day2");
  w.Close();
  CMemDbf shop;
  shop.Attach(&state().images.shop);
  shop.AppendBlank();
  shop.SetString("shop_no", "00002");
  shop.SetString("shop_grp", "00001");
  shop.SetString("work_path", "Y:\\zovur\\work2");
}

// Chooses the company's line, edits its date with typed, then answers.
void EditDate(int line, const std::string& typed, std::vector<std::string>* seen, bool answer = true) {
  ClickLine(line);
  hl::Key('B');
  EntryText(typed);
  Front(seen);
  if (answer) Enter();
}

TEST_F(SystemScreen, WorkingDate) {
  const std::string refused = "工作日期未作修改!";
  struct Case {
    const char* name;
    void (*before)(BexInstallation&);
    std::string typed;
    std::function<void()> answer;  // after the first prompt
    std::string front;             // the first prompt after the entry
    std::string accounts;          // accounts.KUV afterwards
  } cases[] = {
      {"a valid date", NoBills, "2024.06.02", nullptr, "screen", "00009|2024.06.02;"},
      {"empty", nullptr, "", Enter, "message:工作日期\"\"不正确,\n应为 年.月.日,如 2024.06.01;\n" + refused,
       "00009|2024.06.01;"},
      {"no such day", nullptr, "2024.02.30", Enter,
       "message:工作日期\"2024.02.30\"不正确,\n应为 年.月.日,如 2024.06.01;\n" + refused, "00009|2024.06.01;"},
      {"dashes", nullptr, "2024-06-01", Enter,
       "message:工作日期\"2024-06-01\"不正确,\n应为 年.月.日,如 2024.06.01;\n" + refused, "00009|2024.06.01;"},
      {"letters", nullptr, "abcd.ef.gh", Enter,
       "message:工作日期\"abcd.ef.gh\"不正确,\n应为 年.月.日,如 2024.06.01;\n" + refused, "00009|2024.06.01;"},
      // The demo's day holds nine bills.
      {"bills in the logs, declined", nullptr, "2024.06.02", Esc,
       "mode 24:|ISOK|是|ISNO|否|MSGI|信息|MES1|修改工作日期为2024.06.02|MES2|当日已有9张帐单,将归入新日期。是否现在修改? |",
       "00009|2024.06.01;"},
      {"bills in the logs, confirmed", nullptr, "2024.06.02", Enter,
       "mode 24:|ISOK|是|ISNO|否|MSGI|信息|MES1|修改工作日期为2024.06.02|MES2|当日已有9张帐单,将归入新日期。是否现在修改? |",
       "00009|2024.06.02;"},
      {"a close's journal in the day folder",
       [](BexInstallation& i) { i.Write("Y:\\zovur\\day\\dayclose.jnl", "date=2024.06.01\n"); }, "2024.06.02", Enter,
       "message:日结尚未完成(日结正在进行或曾中断),\n请先在前台完成日结,再修改工作日期!", "00009|2024.06.01;"},
      {"the run folder missing",
       [](BexInstallation& i) { i.Remove("Y:\\zovur\\run"); }, "", nullptr, "", "<no file>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BexInstallation inst("station = 1\n");
    inst.Start(app_);
    Rights(1);
    if (c.before) c.before(inst);
    std::vector<std::string> seen;
    Run([&](bex::CSystem&) {
      if (std::string(c.name) == "the run folder missing") {
        ClickLine(0);
        hl::Key('B');
        Front(&seen);
        Enter();
        return;
      }
      EditDate(0, c.typed, &seen, false);
      if (c.answer) c.answer();
    });
    if (std::string(c.name) == "the run folder missing") {
      ASSERT_EQ(seen.size(), 1u);
      EXPECT_EQ(seen[0], "message:找不到公司00001的运行目录或营业日目录,\n" + refused);
    } else {
      EXPECT_EQ(seen, std::vector<std::string>{c.front});
    }
    EXPECT_EQ(Accounts(), c.accounts);
  }
}

// The question over a day with bills shows every line, its last "是否现在修改?" too
// (bex_system_working_date_question.png).
TEST_F(SystemScreen, WorkingDateQuestionShowsEveryLine) {
  std::vector<std::string> seen;
  Run([&](bex::CSystem&) {
    EditDate(0, "2024.06.02", &seen, false);
    hl::Call([] { EXPECT_TRUE(hl::SaveScreen(Png("bex_system_working_date_question"))); });
    Esc();
  });
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].find("是否现在修改?"), std::string::npos);
  EXPECT_EQ(Accounts(), "00009|2024.06.01;");
}

TEST_F(SystemScreen, WorkingDateOfAnotherCompany) {
  SecondCompany(inst_);
  std::vector<std::string> seen;
  Run([&](bex::CSystem& s) {
    hl::Call([&] { EXPECT_EQ(LineKey(s, 1), "00002"); });
    EditDate(1, "2025.01.31", &seen, false);
  });
  EXPECT_EQ(seen, std::vector<std::string>{"screen"});
  EXPECT_EQ(Accounts("Y:\\zovur\\run2"), "00009|2025.01.31;");
  EXPECT_EQ(Accounts(), "00009|2024.06.01;");
}

// The logs held by a close in another station: refused, nothing written.
TEST_F(SystemScreen, WorkingDateUnderAClose) {
  ProcessSignal held, done;
  NoBills(inst_);
  ChildProcess closer([&] {
    CDbf log;
    if (log.Open(kBillLog, true) != 0) return 1;
    held.Send();
    done.Wait();
    log.Close();
    return 0;
  });
  ASSERT_TRUE(held.Wait());
  std::vector<std::string> seen;
  Run([&](bex::CSystem&) { EditDate(0, "2024.06.02", &seen); });
  done.Send();
  EXPECT_EQ(closer.Wait(), 0);
  EXPECT_EQ(seen, std::vector<std::string>{"message:日结尚未完成(日结正在进行或曾中断),\n请先在前台完成日结,再修改工作日期!"});
  EXPECT_EQ(Accounts(), "00009|2024.06.01;");
}

}  // namespace
}  // namespace systemtest
