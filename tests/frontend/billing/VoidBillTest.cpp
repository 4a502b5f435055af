// Voiding a settled bill: refusals, the reversing bill and the restored room, the
// document, logs that cannot be opened and other stations changing the bill meanwhile.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "frontend/core/Session.h"
#include "frontend/printing/PrintBuffers.h"
#include "frontend/shell/Ports.h"
#include "frontend/shell/Threads.h"
#include "platform/file/FileSystem.h"
#include "platform/file/File.h"
#include "platform/file/WriteHook.h"
#include "platform/system/StationConfig.h"
#include "platform/ui/Font.h"
#include "platform/ui/Headless.h"
#include "storage/Dbf.h"
#include "storage/MemDbf.h"
#include "tests/frontend/billing/SettleFixture.h"
#include "tests/support/Golden.h"
#include "tests/support/KuvTables.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"
#include "tools/printer/StandIn.h"

namespace {

namespace fs = std::filesystem;
using namespace settletest;
namespace h = ui::headless;

const char* const kBillAmounts[] = {"book_amt", "chargebook", "agio_book", "charge_amt", "agio_ramt",
                                    "agio_amt", "bill_sum",   "tail",      "poll"};

std::string Buffer() { return Records(printline::BillPrintBuffer()); }
void EmptyBuffer() {
  CMemDbf t;
  t.Attach(&printline::BillPrintBuffer());
  t.Zap();
}

// How the operator answers the void's prompts.
struct Answers {
  std::string typed;         // typed at the number prompt (only when nothing is passed)
  bool confirm = true;       // at the summary
  bool reason = true;        // the first reason of the list, else Esc
  std::string png;           // the summary saved under this name
  std::function<void()> atSummary;  // run while the summary is shown
};

Answers Typed(const std::string& digits) {
  Answers a;
  a.typed = digits;
  return a;
}
Answers Declined() {
  Answers a;
  a.confirm = false;
  return a;
}
Answers NoReason() {
  Answers a;
  a.reason = false;
  return a;
}

class VoidBillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(s.OpenRoom("A01", 4, StandardLines(), StandardTastes()));
    s.Settle();
    ASSERT_EQ(Outcome("A01", 5, 1), "settled 00001");
    ASSERT_EQ(CProc::LoadFileImage(&images.reason, work_path + "\\reason.KUV", 1), 0);
    s.messages().clear();
    EmptyBuffer();
  }
  void TearDown() override { lockThread_.reset(); }
  // The table-lock thread; other stations are forked before it starts.
  void StartLockThread() { lockThread_.emplace(); }

  // Voids as the map does: the room's tables closed and the room released afterwards.
  void Void(const std::string& passed, const Answers& a = {}) {
    h::Use();
    if (passed.empty()) {
      for (char k : a.typed) h::Key(static_cast<UINT>(k));
      h::Key(a.typed.empty() ? VK_ESCAPE : VK_RETURN);
    }
    if (!a.png.empty()) h::Call([&] { saved_ = h::SaveScreen(BinaryDir() + "/" + a.png); });
    if (a.atSummary) h::Call(a.atSummary);
    h::Key(a.confirm ? VK_RETURN : VK_ESCAPE);
    h::Key(a.reason ? static_cast<UINT>('1') : VK_ESCAPE);
    s.proc.room_files_open = 0;
    s.proc.VoidBill(passed);
    s.proc.CloseRoomTables();
    s.proc.UnlockRoom();
    for (int slot : {CProc::kBillLog, CProc::kFoodLog, CProc::kFeelLog})
      if (s.proc.dbf[slot].IsOpen()) s.proc.dbf[slot].Close();
  }
  // Every file a void may write, as bytes (readroom.KUV by its day figures, as claiming
  // the room writes its holder).
  std::string Files() {
    std::string out;
    for (const char* log : {"bill_log", "food_log", "feel_log", "pay_log"})
      out += ReadTextFile(s.shop().Local(Log(log)));
    out += ReadTextFile(s.shop().Local(run_path + "\\accounts.KUV"));
    for (const char* f : {"status", "bill_no", "bill_sum", "poll_sum", "poll", "bill_amt"})
      out += std::string("|") + ReadroomField("A01", f);
    return out;
  }
  // The messages shown, without the bill printer's (there is none here).
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const std::string& m : s.messages())
      if (m.find("印机") == std::string::npos) out.push_back(m);
    return out;
  }

  SettleShop s;
  bool saved_ = true;
  std::optional<TableLockRunner> lockThread_;
};

void SetReadroomStatus(int status) {
  CDbf t;
  ASSERT_EQ(t.Open(run_path + "\\readroom.KUV"), 0);
  for (t.GoTop(); !t.IsEof(); t.Skip(1))
    if (t.GetString("room_no") == "A01") t.SetInt("status", status);
}

int64_t SumOf(const std::vector<std::string>& values) {
  return std::accumulate(values.begin(), values.end(), int64_t{0},
                         [](int64_t t, const std::string& v) { return t + std::stoll(v.empty() ? "0" : v); });
}

TEST_F(VoidBillTest, RefusalsWriteNothing) {
  StartLockThread();
  struct Case {
    const char* name;
    std::string passed;
    Answers answers;
    Row bill;          // fields of bill 00001 in bill_log.KUV before the void
    int roomStatus;    // of A01 in readroom.KUV before the void
    std::string message;
  } cases[] = {
      {"Esc at the number prompt", "", {}, {}, 5, ""},
      {"typed number not in the log", "", Typed("9"), {}, 5, "没有单号:00009!"},
      {"passed number used unpadded", "1", {}, {}, 5, "没有单号:1!"},
      {"confirmation declined", "00001", Declined(), {}, 5, ""},
      {"no reason chosen", "00001", NoReason(), {}, 5, ""},
      {"paid one hundredth", "00001", {}, {{"pay_sum", "1"}}, 5, "已付款不能消单!"},
      {"voided bill", "00001", {}, {{"bill_mode", "1"}}, 5, "已消单不能再消!"},
      {"reversing bill", "00001", {}, {{"bill_mode", "2"}}, 5, "已消单不能再消!"},
      {"room in use", "00001", {}, {}, 3, "对应的房号已开台,不能消单!"},
      {"room open for booking", "00001", {}, {}, 4, "对应的房号已开台,不能消单!"},
      {"room missing from readroom.KUV", "00001", {}, {{"room_no", "Z9"}}, 5, "Z9房台号不存在,不能消单!"},
      // Last: the amount stays. Told before a number is taken.
      {"amount too wide to negate", "00001", {}, {{"tail", "999999999999999"}}, 5, "帐单金额太大,不能消单!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SetRow(Log("bill_log"), 1, {{"pay_sum", "0"}, {"bill_mode", "0"}, {"room_no", "A01"}}));
    ASSERT_TRUE(SetRow(Log("bill_log"), 1, c.bill));
    SetReadroomStatus(c.roomStatus);
    const std::string before = Files();
    s.messages().clear();
    Void(c.passed, c.answers);
    EXPECT_EQ(Files(), before);
    EXPECT_EQ(Messages(), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    EXPECT_EQ(Buffer(), "");
    EXPECT_EQ(room_lock_handle.load(), -1);
  }
}

// A reversing bill already logged for the bill (a station stopped before it marked the
// bill voided), or the room claimed by another station: refused, nothing written; the
// claim is told only with the debug flag.
TEST_F(VoidBillTest, ReversedAlreadyOrRoomHeldElsewhere) {
  OtherStation other;
  StartLockThread();
  ASSERT_EQ(other.Lock("A01"), 0);
  struct Case {
    const char* name;
    int debug;
    std::string message;
  } held[] = {
      {"room held, quiet", 0, ""},
      {"room held, debug flag", 1, "不能锁定指定房号!"},
  };
  for (const Case& c : held) {
    SCOPED_TRACE(c.name);
    feature.debug = c.debug;
    const std::string before = Files();
    s.messages().clear();
    Void("00001");
    EXPECT_EQ(Files(), before);
    EXPECT_EQ(Messages(), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
  }
  feature.debug = 0;
  other.Unlock();

  ASSERT_TRUE(AddRow(Log("bill_log"), {{"bill_no", "00002"}, {"bill_mode", "2"}, {"void_bill", "00001"},
                                       {"room_no", "A01"}, {"bill_sum", "-8500"}}));
  const std::string before = Files();
  s.messages().clear();
  Void("00001");
  EXPECT_EQ(Files(), before);
  EXPECT_EQ(Messages(), std::vector<std::string>{"已消单不能再消!"});
}

// The voided bill and its reversing bill net out in every amount; the room holds the
// bill again without a number, is settled anew, and the day's figures count it once.
TEST_F(VoidBillTest, VoidRestoresTheRoomAndSettlingAgainCountsItOnce) {
  StartLockThread();
  const std::vector<std::string> amounts = Values(Log("food_log"), "amount");
  const std::vector<std::string> money = Values(Log("food_log"), "money");
  Answers a = Typed("1");
  a.png = "void_confirm.png";
  Void("", a);
  EXPECT_TRUE(saved_);
  EXPECT_EQ(Messages(), std::vector<std::string>{});
  EXPECT_TRUE(MatchesGolden("frontend/billing/golden/void-standard.txt", Buffer())) << Buffer();

  EXPECT_EQ(AccountsCounter(), "00002");
  EXPECT_EQ(Values(Log("bill_log"), "bill_no"), (std::vector<std::string>{"00001", "00002"}));
  EXPECT_EQ(Values(Log("bill_log"), "bill_mode"), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(Values(Log("bill_log"), "void_bill"), (std::vector<std::string>{"00002", "00001"}));
  EXPECT_EQ(Values(Log("bill_log"), "void_no"), (std::vector<std::string>{"", user_no.Get()}));
  EXPECT_EQ(Values(Log("bill_log"), "reason_no"), (std::vector<std::string>{"", "05"}));
  EXPECT_EQ(Values(Log("bill_log"), "remark")[1], "5");
  for (const char* f : kBillAmounts) {
    SCOPED_TRACE(f);
    EXPECT_EQ(SumOf(Values(Log("bill_log"), f)), 0);
  }
  EXPECT_EQ(Values(Log("bill_log"), "bill_sum")[1], "-8500");
  // The voided lines marked, the reversing ones after them with every amount negated.
  const std::vector<std::string> lineNos = Values(Log("food_log"), "bill_no");
  EXPECT_EQ(lineNos, (std::vector<std::string>{"00001", "00001", "00001", "00001", "00001", "00002", "00002",
                                               "00002", "00002", "00002"}));
  EXPECT_EQ(Values(Log("food_log"), "bill_mode"),
            (std::vector<std::string>{"1", "1", "1", "1", "1", "2", "2", "2", "2", "2"}));
  for (const char* f : {"amount", "money", "annul", "tend", "feel_money", "agio_ramt"}) {
    SCOPED_TRACE(f);
    const std::vector<std::string> v = Values(Log("food_log"), f);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(-SumOf({v[i]}), SumOf({v[i + 5]})) << i;
  }
  EXPECT_EQ(Values(Log("feel_log"), "bill_no"), std::vector<std::string>{"00001"});
  EXPECT_EQ(Count(Log("pay_log")), 0);

  // The room in use with the bill's guests, the day's figures without the bill.
  EXPECT_EQ(ReadroomField("A01", "status"), "3");
  EXPECT_EQ(ReadroomField("A01", "bill_no"), "");
  EXPECT_EQ(ReadroomField("A01", "bill_amt"), "0");
  EXPECT_EQ(ReadroomField("A01", "bill_sum"), "0");
  EXPECT_EQ(ReadroomField("A01", "poll_sum"), "0");
  EXPECT_EQ(ReadroomField("A01", "poll"), "4");
  EXPECT_EQ(Values(RoomFile("bill", "A01"), "bill_no"), std::vector<std::string>{""});
  EXPECT_EQ(Values(RoomFile("bill", "A01"), "bill_mode"), std::vector<std::string>{"0"});
  EXPECT_EQ(Values(RoomFile("bill", "A01"), "bill_sum"), std::vector<std::string>{"8500"});
  EXPECT_EQ(Values(RoomFile("food", "A01"), "bill_no"), std::vector<std::string>(5, ""));
  EXPECT_EQ(Values(RoomFile("food", "A01"), "amount"), amounts);
  EXPECT_EQ(Values(RoomFile("food", "A01"), "money"), money);
  EXPECT_EQ(Count(RoomFile("feel", "A01")), 0);
  EXPECT_EQ(Count(RoomFile("pay", "A01")), 0);

  // Both bills reprint like any other, the reversing one negative.
  for (const char* no : {"00001", "00002"}) {
    SCOPED_TRACE(no);
    EmptyBuffer();
    s.proc.ReprintBill(no);
    EXPECT_TRUE(MatchesGolden(std::string("frontend/billing/golden/reprint-void-") + no + ".txt", Buffer())) << Buffer();
  }

  ASSERT_TRUE(s.Claim("A01"));
  s.Settle();
  EXPECT_EQ(Values(Log("bill_log"), "bill_mode"), (std::vector<std::string>{"1", "2", "0"}));
  EXPECT_EQ(Values(Log("bill_log"), "bill_no")[2], "00003");
  EXPECT_EQ(Values(Log("bill_log"), "bill_sum")[2], "8500");
  EXPECT_EQ(ReadroomField("A01", "status"), "5");
  EXPECT_EQ(ReadroomField("A01", "bill_sum"), Values(Log("bill_log"), "bill_sum")[2]);
  EXPECT_EQ(ReadroomField("A01", "poll_sum"), "4");
  EXPECT_EQ(SumOf(Values(Log("bill_log"), "bill_sum")), 8500);
}

// A bill without service charge and discount, its first dish with two tastes.
TEST_F(VoidBillTest, DocumentOfAPlainBill) {
  StartLockThread();
  std::vector<Row> tastes = StandardTastes();
  tastes.push_back({{"no", "00000001"}, {"food_no", "0207"}, {"feel_no", "0002"}, {"feel_name", "多葱花"},
                    {"feel_namc", "多葱花"}});
  ASSERT_TRUE(s.OpenRoom("A02", 2, StandardLines(), tastes, {{"charge", "0"}, {"agio_bamt", "0"}}));
  s.Settle();
  s.messages().clear();
  EmptyBuffer();
  Void("00002");
  EXPECT_EQ(Messages(), std::vector<std::string>{});
  const std::string got = Buffer();
  EXPECT_TRUE(MatchesGolden("frontend/billing/golden/void-plain.txt", got)) << got;
  EXPECT_EQ(got.find(GbkToUtf8("服务费:")), std::string::npos);
  EXPECT_EQ(got.find(GbkToUtf8("折  扣:")), std::string::npos);
  EXPECT_NE(got.find(GbkToUtf8("取消帐单(-2人) ")), std::string::npos);
}

// A log or readroom.KUV that another station holds for itself when the void writes: a
// message, no number used, nothing written.
TEST_F(VoidBillTest, TablesThatCannotBeOpenedEndWithAMessage) {
  StationServer other([](const std::string& request) -> std::string {
    static CDbf held;
    if (request.rfind("hold ", 0) == 0) return held.Open(request.substr(5), true) == 0 ? "held" : "not held";
    held.Close();
    return "released";
  });
  StartLockThread();
  for (const char* file : {"bill_log.KUV", "food_log.KUV", "readroom.KUV"}) {
    SCOPED_TRACE(file);
    const std::string path = (std::string(file) == "readroom.KUV" ? run_path.Get() : day_path.Get()) + "\\" + file;
    const std::string before = Files();
    s.messages().clear();
    Answers a;
    a.typed = "1";
    a.atSummary = [&] { EXPECT_EQ(other.Ask("hold " + path), "held"); };
    Void("", a);
    EXPECT_EQ(other.Ask("release"), "released");
    EXPECT_EQ(Files(), before);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].rfind(std::string("不能消单!\n") + file, 0), 0u) << Messages()[0];
    EXPECT_EQ(Buffer(), "");
  }
  EXPECT_EQ(AccountsCounter(), "00001");
}

// Another station pays or voids the bill after this one loaded the logs and before it
// claims the room (it holds readroom.KUV meanwhile): the void refuses.
TEST_F(VoidBillTest, BillChangedByAnotherStationBeforeTheLockIsRefused) {
  const std::string marker = s.shop().root() + "/readroom-held";
  StationServer other([marker](const std::string& request) -> std::string {
    CDbf rooms;
    if (rooms.Open(run_path + "\\readroom.KUV", true) != 0) return "not held";
    WriteTextFile(marker, "");
    ::usleep(300 * 1000);  // the void has loaded the logs and waits for readroom.KUV
    const size_t bar = request.find('=');
    const bool set = SetRow(Log("bill_log"), 1, {{request.substr(0, bar), request.substr(bar + 1)}});
    ::unlink(marker.c_str());
    return set ? "changed" : "not changed";
  });
  StartLockThread();
  struct Case {
    const char* name;
    std::string change, message;
  } cases[] = {
      {"paid", "pay_sum=100", "已付款不能消单!"},
      {"voided", "bill_mode=1", "已消单不能再消!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SetRow(Log("bill_log"), 1, {{"pay_sum", "0"}, {"bill_mode", "0"}}));
    const std::string before = Count(Log("food_log")) == 5 ? AccountsCounter() : "";
    s.messages().clear();
    std::string answer;
    std::thread asker([&] { answer = other.Ask(c.change); });
    ASSERT_TRUE(WaitFor([&] { return ::access(marker.c_str(), F_OK) == 0; }));
    Void("00001");
    asker.join();
    EXPECT_EQ(answer, "changed");
    EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
    EXPECT_EQ(AccountsCounter(), before);
    EXPECT_EQ(Count(Log("bill_log")), 1);
    EXPECT_EQ(Count(Log("food_log")), 5);
    EXPECT_EQ(ReadroomField("A01", "status"), "5");
  }
}

// The cancel document, a reprint and a change receipt as the bill printer receives
// them: the stand-in printer on the bill port's pseudo-terminal.
TEST_F(VoidBillTest, DocumentsAsBytesOnTheBillPrinter) {
  const std::string device = s.shop().root() + "/COM1";
  StationConfig::LoadText("drive.Y = " + s.shop().root() + "\nport.COM1 = " + device + "\n");
  printer::StandIn printer(device, 115200);
  ASSERT_TRUE(printer.ok());
  printer.Ready();
  billport = "COM1";
  port_handles[kBillPortSlot].Close();
  feature.demo = 0;
  feature.print = 0;
  StartLockThread();
  // The bytes of the next cut piece the operation prints.
  auto printed = [&](const std::function<void()>& op) -> std::string {
    const size_t from = printer.Bytes().size();
    const int pieces = printer.Pieces();
    op();
    EXPECT_TRUE(WaitFor([&] { return printer.Pieces() > pieces; }));
    return printer.Bytes().substr(from);
  };
  std::string got = printed([&] { s.proc.ReprintBill("00001"); });
  EXPECT_TRUE(MatchesGolden("frontend/billing/golden/printer-reprint.txt", ShowBytes(got))) << ShowBytes(got);
  got = printed([&] { Void("00001"); });
  EXPECT_TRUE(MatchesGolden("frontend/billing/golden/printer-void.txt", ShowBytes(got))) << ShowBytes(got);
  ASSERT_TRUE(s.Claim("A01"));
  printed([&] { s.Settle(); });
  got = printed([&] {
    h::Use();
    h::Key(VK_RETURN);
    s.proc.PrintChangeReceipt("00003100");
  });
  EXPECT_TRUE(MatchesGolden("frontend/billing/golden/printer-change-receipt.txt", ShowBytes(got))) << ShowBytes(got);
  EXPECT_EQ(Messages(), std::vector<std::string>{});
  EXPECT_EQ(Values(Log("bill_log"), "pay_sum")[2], "8500");
  port_handles[kBillPortSlot].Close();
  // The paper: reprint, cancel document, the new bill and the change receipt.
  if (ui::FontAvailable()) {
    EXPECT_EQ(printer.SavePieces(BinaryDir() + "/settled-bill-paper-"), 4);
  }
}

// What the files say about a void of bill 00001 (of 8500, five lines, room A01):
// "untouched" when nothing of the void is in the logs, readroom.KUV or the room's bill
// file; "voided" when the logs hold the bill marked and exactly one reversing bill and
// run of lines netting it out, readroom.KUV has the room in use without the bill in the
// day's figures, and the room's files hold the bill again; anything else names what is
// out of place.
std::string VoidOutcome() {
  const std::vector<std::string> modes = Values(Log("bill_log"), "bill_mode");
  const int lines = Count(Log("food_log"));
  const bool marked = Values(RoomFile("bill", "A01"), "bill_mode") == std::vector<std::string>{"2"};
  if (modes == std::vector<std::string>{"0"} && lines == 5 && ReadroomField("A01", "status") != "3" &&
      ReadroomField("A01", "bill_sum") == "8500" && !marked)
    return "untouched";
  const std::vector<std::string> bills = Values(Log("bill_log"), "bill_no");
  if (modes != std::vector<std::string>{"1", "2"} || bills[0] != "00001") return "bill_log out of place";
  const std::string reversing = bills[1];
  if (Values(Log("bill_log"), "void_bill") != std::vector<std::string>{reversing, "00001"})
    return "bill_log not marked";
  for (const char* f : kBillAmounts)
    if (SumOf(Values(Log("bill_log"), f)) != 0) return std::string("bill_log ") + f + " not netted out";
  std::vector<std::string> lineBills(5, "00001"), lineModes(5, "1");
  lineBills.insert(lineBills.end(), 5, reversing);
  lineModes.insert(lineModes.end(), 5, "2");
  if (Values(Log("food_log"), "bill_no") != lineBills || Values(Log("food_log"), "bill_mode") != lineModes)
    return "food_log out of place";
  for (const char* f : {"amount", "money", "annul", "tend", "feel_money", "agio_ramt"}) {
    const std::vector<std::string> v = Values(Log("food_log"), f);
    for (size_t i = 0; i < 5; ++i)
      if (SumOf({v[i], v[i + 5]}) != 0) return std::string("food_log ") + f + " not netted out";
  }
  for (const auto& [field, want] : std::vector<std::pair<const char*, const char*>>{
           {"status", "3"}, {"bill_no", ""}, {"bill_amt", "0"}, {"bill_sum", "0"}, {"poll_sum", "0"}, {"poll", "4"}})
    if (ReadroomField("A01", field) != want) return std::string("readroom ") + field + " out of place";
  if (Values(RoomFile("bill", "A01"), "bill_sum") != std::vector<std::string>{"8500"} ||
      Values(RoomFile("bill", "A01"), "bill_no") != std::vector<std::string>{""} ||
      Values(RoomFile("bill", "A01"), "bill_mode") != std::vector<std::string>{"0"} ||
      Values(RoomFile("bill", "A01"), "void_bill") != std::vector<std::string>{""})
    return "room bill out of place";
  if (Values(RoomFile("food", "A01"), "bill_no") != std::vector<std::string>(5, "") ||
      Values(RoomFile("food", "A01"), "bill_mode") != std::vector<std::string>(5, "0") ||
      Count(RoomFile("feel", "A01")) != 0 || Count(RoomFile("pay", "A01")) != 0)
    return "room files out of place";
  return "voided";
}

// A write that fails anywhere in a void: the files are untouched or the void is whole,
// or the operator is told; never a silent half.
TEST(VoidBillWrites, AFailedWriteIsToldOrLeavesNothingHalfDone) {
  TableLockRunner lockThread;
  auto voidOnce = [](SettleShop& s) {
    ui::headless::Use();
    ui::headless::Key(VK_RETURN);
    ui::headless::Key('1');
    s.proc.room_files_open = 0;
    s.proc.VoidBill("00001");
    s.proc.CloseRoomTables();
    s.proc.UnlockRoom();
  };
  auto settled = [](SettleShop& s) {
    const bool ok = s.OpenRoom("A01", 4, StandardLines(), StandardTastes());
    s.Settle();
    s.messages().clear();
    return ok && CProc::LoadFileImage(&images.reason, work_path + "\\reason.KUV", 1) == 0;
  };
  uint64_t total = 0;
  {
    SettleShop s;
    ASSERT_TRUE(settled(s));
    writehook::Reset();
    voidOnce(s);
    total = writehook::Count();
    writehook::Reset();
    ASSERT_EQ(VoidOutcome(), "voided");
  }
  std::printf("a void makes %llu writes\n", static_cast<unsigned long long>(total));
  std::set<std::string> outcomes;
  for (uint64_t n = 1; n <= total; ++n) {
    SCOPED_TRACE("write " + std::to_string(n) + " of " + std::to_string(total) + " failed");
    SettleShop s;
    ASSERT_TRUE(settled(s));
    writehook::Reset();
    writehook::FailAt(n, sysDiskFull);
    voidOnce(s);
    writehook::Reset();
    const std::string outcome = VoidOutcome();
    outcomes.insert(outcome);
    if (outcome != "untouched" && outcome != "voided") {
      EXPECT_FALSE(s.messages().empty()) << outcome;
    }
  }
  EXPECT_TRUE(outcomes.count("untouched"));
}

// A shop whose room A01 was settled as bill 00001 (8500, four guests) and let go, the
// reasons loaded for the void's prompt.
bool SettledAndLetGo(SettleShop& s) {
  const bool ok = s.OpenRoom("A01", 4, StandardLines(), StandardTastes());
  s.Settle();
  s.messages().clear();
  return ok && Outcome("A01", 5, 1) == "settled 00001" &&
         CProc::LoadFileImage(&images.reason, work_path + "\\reason.KUV", 1) == 0;
}

// A station voiding bill 00001 in a forked child, with a table-lock thread of its own:
// 0 when the void said nothing (but for the missing bill printer), 1 when it showed a
// message.
std::function<int()> VoidInChild(SettleShop& s) {
  return [&s] {
    {
      TableLockRunner lockThread;
      h::Use();
      h::Key(VK_RETURN);
      h::Key('1');
      s.proc.room_files_open = 0;
      s.proc.VoidBill("00001");
      s.proc.CloseRoomTables();
      s.proc.UnlockRoom();
    }
    for (const std::string& m : s.messages())
      if (m.find("印机") == std::string::npos) return 1;
    return 0;
  };
}

bool MarkedInRoom() { return Values(RoomFile("bill", "A01"), "bill_mode") == std::vector<std::string>{"2"}; }

// The restored room settled anew: the bill counts once in the logs and in the day's
// figures, under a number of its own.
void ExpectSettledOnceMore(SettleShop& s) {
  ASSERT_TRUE(s.Claim("A01"));
  s.Settle();
  const std::vector<std::string> bills = Values(Log("bill_log"), "bill_no");
  ASSERT_EQ(Values(Log("bill_log"), "bill_mode"), (std::vector<std::string>{"1", "2", "0"}));
  EXPECT_EQ(std::set<std::string>(bills.begin(), bills.end()).size(), 3u);
  EXPECT_EQ(Values(Log("bill_log"), "bill_sum")[2], "8500");
  EXPECT_EQ(SumOf(Values(Log("bill_log"), "bill_sum")), 8500);
  EXPECT_EQ(Count(Log("food_log")), 15);
  EXPECT_EQ(ReadroomField("A01", "status"), "5");
  EXPECT_EQ(ReadroomField("A01", "bill_no"), bills[2]);
  EXPECT_EQ(ReadroomField("A01", "bill_sum"), "8500");
  EXPECT_EQ(ReadroomField("A01", "poll_sum"), "4");
  s.proc.UnlockRoom();
}

// A void killed before each of its writes. The next claim of the room finishes a void
// whose mark reached the room's bill file and says which bill to reprint; before the
// mark nothing is voided and the operator voids once more. Either way the bill is voided
// exactly once, and settling the restored room counts it once.
TEST(VoidKill, KilledAtEachWriteThenClaimedAndSettledAgain) {
  uint64_t total = 0;
  {
    SettleShop s;
    ASSERT_TRUE(SettledAndLetGo(s));
    total = CountWrites(VoidInChild(s));
    std::printf("a void makes %llu writes\n", static_cast<unsigned long long>(total));
    ASSERT_GT(total, 10u);
    ASSERT_EQ(VoidOutcome(), "voided");
  }
  std::set<std::string> seen;
  for (uint64_t n = 1; n <= total; ++n) {
    SCOPED_TRACE("killed before write " + std::to_string(n) + " of " + std::to_string(total));
    SettleShop s;
    ASSERT_TRUE(SettledAndLetGo(s));
    const StationEnd end = RunKilledAt(n, VoidInChild(s));
    ASSERT_TRUE(end.killed || end.exitCode == 0) << end.writes << " " << end.exitCode;
    const bool marked = MarkedInRoom();
    const std::string left = VoidOutcome();
    seen.insert(marked ? "marked" : left);

    ASSERT_TRUE(s.Claim("A01"));
    if (marked) {
      const std::string reversing = Values(Log("bill_log"), "bill_no").back();
      ASSERT_EQ(s.messages().size(), 1u);
      EXPECT_NE(s.messages()[0].find("00001"), std::string::npos) << s.messages()[0];
      EXPECT_NE(s.messages()[0].find(reversing), std::string::npos) << s.messages()[0];
      EXPECT_NE(reversing, "00001");
    } else {
      EXPECT_TRUE(s.messages().empty());
    }
    s.proc.UnlockRoom();
    if (VoidOutcome() == "untouched") {
      // The operator voids again; the number a killed station took is not used twice.
      EXPECT_EQ(RunInChild(VoidInChild(s)), 0);
    }
    ASSERT_EQ(VoidOutcome(), "voided");
    // Nothing is left to finish: a further claim says nothing and changes nothing.
    s.messages().clear();
    ASSERT_TRUE(s.Claim("A01"));
    EXPECT_TRUE(s.messages().empty());
    s.proc.UnlockRoom();
    ExpectSettledOnceMore(s);
  }
  // Kills fell before the mark, between it and the end, and after the last write.
  EXPECT_TRUE(seen.count("untouched"));
  EXPECT_TRUE(seen.count("marked"));
}

// A void killed right after its mark: the reversing bill in the room's bill file,
// nothing logged yet (the first kill that leaves that). nullptr when none did.
std::unique_ptr<SettleShop> StoppedAfterItsMark() {
  std::unique_ptr<SettleShop> s;
  for (uint64_t n = 1; n < 200; ++n) {
    s.reset();  // one shop at a time: they share the globals
    s = std::make_unique<SettleShop>();
    if (!SettledAndLetGo(*s) || !RunKilledAt(n, VoidInChild(*s)).killed) return nullptr;
    if (MarkedInRoom()) break;
  }
  const bool stopped = MarkedInRoom() && Count(Log("bill_log")) == 1 && Count(Log("food_log")) == 5;
  return stopped ? std::move(s) : nullptr;
}

// The claim that finishes a void stopped right after its mark is itself killed at each
// of its writes; the next claim still voids the bill exactly once.
TEST(VoidKill, FinishingClaimKilledAtEachWrite) {
  std::unique_ptr<SettleShop> s = StoppedAfterItsMark();
  ASSERT_TRUE(s);
  TempDir saved;
  fs::copy(s->shop().root(), saved.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const auto restore = [&] {
    fs::remove_all(s->shop().root());
    fs::copy(saved.path(), s->shop().root(), fs::copy_options::recursive);
  };
  auto claimInChild = [] {
    CProc proc;
    return proc.LockRoom("A01") == 0 ? 0 : 3;
  };
  const uint64_t total = CountWrites(claimInChild);
  ASSERT_EQ(VoidOutcome(), "voided");
  ASSERT_GT(total, 5u);
  for (uint64_t n = 1; n <= total; ++n) {
    SCOPED_TRACE("claim killed before write " + std::to_string(n) + " of " + std::to_string(total));
    restore();
    const StationEnd end = RunKilledAt(n, claimInChild);
    ASSERT_TRUE(end.killed || end.exitCode == 0);
    ASSERT_TRUE(s->Claim("A01"));
    s->proc.UnlockRoom();
    ASSERT_EQ(VoidOutcome(), "voided");
    ExpectSettledOnceMore(*s);
  }
}

// A stopped void the claim cannot finish (another station holds food_log.KUV for
// itself): the operator is told, and neither settling the room nor voiding again wipes
// the mark, takes a number or logs anything; once the log is free the next claim
// finishes the void.
TEST(VoidKill, UnfinishedVoidKeepsItsMarkUntilFinished) {
  std::unique_ptr<SettleShop> s = StoppedAfterItsMark();
  ASSERT_TRUE(s);
  const std::string counter = AccountsCounter();
  auto unchanged = [&] {
    EXPECT_TRUE(MarkedInRoom());
    EXPECT_EQ(Count(Log("bill_log")), 1);
    EXPECT_EQ(AccountsCounter(), counter);
    EXPECT_EQ(ReadroomField("A01", "status"), "5");
  };
  auto toldUnfinished = [&] {
    ASSERT_EQ(s->messages().size(), 1u);
    EXPECT_EQ(s->messages()[0].rfind("帐单 00001 消单未完成", 0), 0u) << s->messages()[0];
    EXPECT_NE(s->messages()[0].find("food_log.KUV"), std::string::npos) << s->messages()[0];
    s->messages().clear();
  };
  {
    CDbf held;
    ASSERT_EQ(held.Open(Log("food_log"), true), 0);
    ASSERT_TRUE(s->Claim("A01"));
    toldUnfinished();
    unchanged();
    s->Settle();
    toldUnfinished();
    unchanged();
    s->proc.UnlockRoom();
    h::Use();
    RunInChild(VoidInChild(*s));
    unchanged();
  }
  EXPECT_EQ(Count(Log("food_log")), 5);
  ASSERT_TRUE(s->Claim("A01"));
  ASSERT_EQ(s->messages().size(), 1u);
  EXPECT_NE(s->messages()[0].find("00001"), std::string::npos) << s->messages()[0];
  s->proc.UnlockRoom();
  EXPECT_EQ(VoidOutcome(), "voided");
  ExpectSettledOnceMore(*s);
}

}  // namespace
