// Two back offices on one folder, each a forked process with its screen open on the
// same record (both images loaded before either writes), edit at once.
#include <gtest/gtest.h>

#include "backoffice/people/Manager.h"
#include "backoffice/people/Worker.h"
#include "tests/backoffice/people/StaffFixture.h"
#include "tests/support/Process.h"

namespace {

using namespace stafftest;

struct Office {
  bool staff;
  bool detail;  // on the detail page with the row CASH (staff) or GIFT (users)
  Script keys;
};

// Runs both offices: each opens its screen on line 1 and waits; then both go at once.
void RunTwoOffices(const Office& a, const Office& b) {
  ProcessSignal readyA, readyB, goA, goB;
  const auto office = [](const Office& o, ProcessSignal& ready, ProcessSignal& go) {
    return [&o, &ready, &go] {
      hl::Use();
      OnLineOne(o.staff, o.detail, [&] {
        hl::Call([&] {
          ready.Send();
          go.Wait(60000);
        });
        o.keys();
      });
      return 0;
    };
  };
  ChildProcess first(office(a, readyA, goA));
  ChildProcess second(office(b, readyB, goB));
  ASSERT_TRUE(readyA.Wait(60000));
  ASSERT_TRUE(readyB.Wait(60000));
  goA.Send();
  goB.Send();
  EXPECT_EQ(first.Wait(), 0);
  EXPECT_EQ(second.Wait(), 0);
}

class StaffRace : public StaffScreens {};

TEST_F(StaffRace, BothAddOneNumber) {
  const Office add{true, false, [] {
                     hl::Key(VK_INSERT);
                     Keys("0000100091");
                     Enter();
                     Enter();  // the message when the other office was first
                   }};
  const int before = RecordCount(kWorkerPath);
  RunTwoOffices(add, add);
  EXPECT_EQ(RecordCount(kWorkerPath), before + 1);
  const Office user{false, false, [] {
                      hl::Key(VK_INSERT);
                      Keys("0000100091");
                      Enter();
                      Enter();
                    }};
  const int users = RecordCount(kManagerPath);
  RunTwoOffices(user, user);
  EXPECT_EQ(RecordCount(kManagerPath), users + 1);
}

// Two flips of a right (a question naming no state): both land, so the value is back
// where it was. Two reports of one card lost, both asked from a card in use: the card is
// lost, as both boxes said (the later office is asked anew, 恢复, and answers nothing).
TEST_F(StaffRace, BothFlipsLand) {
  struct Case {
    const char* name;
    const char* path;
    const char* number;
    const char* field;
    Office office;
  } cases[] = {
      {"a worker's right", kWorkerPath, kLiu, "cash", {true, true, [] { hl::Key('K'); Enter(); }}},
      {"a worker's card loss", kWorkerPath, kLiu, "lossed", {true, false, [] { hl::Key(VK_DELETE); Enter(); }}},
      {"a user's right", kManagerPath, "0000100002", "bexe_read", {false, true, [] { hl::Key('K'); Enter(); }}},
      {"a user's card loss", kManagerPath, "0000100002", "lossed",
       {false, false, [] { hl::Key(VK_DELETE); Enter(); }}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = FileField(c.path, c.number, c.field);
    RunTwoOffices(c.office, c.office);
    const std::string after = FileField(c.path, c.number, c.field);
    const auto set = [](const std::string& v) { return v == "1" || v == "T"; };
    if (std::string(c.field) == "lossed") {
      EXPECT_FALSE(set(before));
      EXPECT_TRUE(set(after)) << before << " -> " << after;
    } else {
      EXPECT_EQ(set(after), set(before)) << before << " -> " << after;
    }
  }
}

// Different fields of one user at once: both edits land.
TEST_F(StaffRace, DifferentFieldsOfOneUser) {
  RunTwoOffices({false, false, [] { hl::Key('D'); ReplaceText("Clerk"); }},
                {false, false, [] { hl::Key('E'); ReplaceText("9100000077"); }});
  EXPECT_EQ(FileField(kManagerPath, "0000100002", "user_name"), "Clerk");
  EXPECT_EQ(FileField(kManagerPath, "0000100002", "user_icno"), "9100000077");
  RunTwoOffices({false, false, [] { hl::Key('B'); ReplaceText("Menu"); }},
                {false, true, [] { hl::Key('K'); Enter(); }});
  EXPECT_EQ(FileField(kManagerPath, "0000100002", "user_namc"), "Menu");
  EXPECT_EQ(FileField(kManagerPath, "0000100002", "bexe_read"), "T");
}

}  // namespace
