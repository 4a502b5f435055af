/*
 * Stands up a demo shop for settlement tests and reads back what a settlement left in its tables.
 * SettleShop's constructor sets shared global state: a fixed clock, file images, rounding, feature
 * flags, a message collector and a logged-in operator. Its destructor undoes most of it. OpenRoom
 * then writes order lines, tastes and bill fields into the room's tables through AddRow and
 * SetRow, marks the room's readroom row and reloads the images. Settle queues an Enter key and
 * runs SettleAndPrintBill. Outcome, Count, Values and AccountsCounter inspect the logs, the room
 * files and readroom.KUV to judge the result.
 */
#include "tests/frontend/billing/SettleFixture.h"

#include "storage/MemDbf.h"
#include "tests/support/Golden.h"

#include <ctime>

#include "common/core/Clock.h"
#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "frontend/core/Session.h"
#include "frontend/printing/PrintHooks.h"
#include "frontend/shell/LoginCore.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Kit.h"
#include "storage/Dbf.h"
#include "storage/FieldText.h"
#include "tests/support/LocalTime.h"

namespace settletest {
namespace {

// Installed as the clock source, so the time stamped on a bill is always 19:05:33 and tests can
// compare it.
std::time_t FixedNow() { return LocalMoment(2026, 12, 12, 19, 5, 33); }

// Writes each named field into rec in row order and stops at the first failure, leaving rec partly
// filled; FindField returning nonzero means no such field. A numeric ('N') value goes through
// std::stoll, so an empty or non-numeric value throws rather than returning false.
bool Fill(CDbf& t, std::string* rec, const Row& row) {
  for (const auto& [field, value] : row) {
    if (t.FindField(field) != 0) return false;
    if (t.CurrentFieldType() == 'N') {
      std::string bytes;
      if (!fieldtext::FormatInt64(std::stoll(value), static_cast<size_t>(t.CurrentFieldLength()), &bytes)) return false;
      if (!t.FillString(rec, field, bytes)) return false;
    } else if (!t.FillString(rec, field, value)) {
      return false;
    }
  }
  return true;
}

// Resets exactly these twelve flags to 0; flags not listed keep their values. It runs in both the
// constructor and the destructor, so one test's switches never reach the next.
void ClearFlags() {
  for (std::atomic<int>* f : {&feature.single, &feature.demo, &feature.vuzariv, &feature.print, &feature.oldtruec,
                              &feature.bigmoney, &feature.nobillno, &feature.agiouser, &feature.agioname,
                              &feature.noavoid, &feature.fooditem, &feature.sqn})
    f->store(0);
}

// A function-local static, so the capture-less prompt lambda can reach it; it outlives each
// fixture and is cleared in the constructor.
std::vector<std::string>& Messages() {
  static std::vector<std::string> m;
  return m;
}

}  // namespace

// Starts from a blank record so fields the row does not name stay blank; when Fill fails nothing
// is appended.
bool AddRow(const std::string& path, const Row& row) {
  CDbf t;
  if (t.Open(path) != 0) return false;
  std::string rec = t.BlankRecord();
  if (!Fill(t, &rec, row)) return false;
  t.AppendRecords(rec, 1);
  return true;
}

// Reads the existing record (1-based, as callers pass 1 for the first), so fields the row does not
// name keep their bytes, then writes it back in place.
bool SetRow(const std::string& path, int record, const Row& row) {
  CDbf t;
  if (t.Open(path) != 0) return false;
  t.Go(record);
  std::string rec = t.GetRecords(1);
  return Fill(t, &rec, row) && t.PutRecord(rec);
}

std::vector<std::string> Values(const std::string& path, const std::string& field) { return Column(path, field); }

// -1 when the table cannot be opened, which no expected count in Outcome matches.
int Count(const std::string& path) {
  CDbf t;
  if (t.Open(path) != 0) return -1;
  return t.ReadCount();
}

// For example RoomFile("food", "A01") gives tmp_path + "\food\foodA01.KUV".
std::string RoomFile(const char* kind, const std::string& room) {
  return tmp_path.Get() + "\\" + kind + "\\" + kind + room + ".KUV";
}
std::string Log(const char* name) { return day_path.Get() + "\\" + name + ".KUV"; }

// Food money nets to 8200: 15200 ordered minus 7600 cancelled, 9800 given minus 9800 as gift, plus
// 3 rice at 200 = 600. The five rows are why tests call Outcome(room, 5, 1).
std::vector<Row> StandardLines() {
  const Row dish = {{"no", "00000001"}, {"food_no", "0207"}, {"food_namc", "宫保鸡丁"}, {"food_name", "Kung Pao"},
                    {"kind_no", "02"},  {"units", "0001"},   {"price", "3800"},        {"rate", "100"},
                    {"charge", "1"},    {"sent", "3"}};
  Row ordered = dish, cancelled = dish;
  ordered.insert(ordered.end(), {{"amount", "4"}, {"annul", "-2"}, {"money", "15200"}});
  cancelled.insert(cancelled.end(), {{"amount", "-2"}, {"annul", "2"}, {"money", "-7600"}});
  const Row fish = {{"no", "00000002"}, {"food_no", "0303"}, {"food_namc", "清蒸鲈鱼"}, {"food_name", "Steamed bass"},
                    {"kind_no", "03"},  {"units", "0003"},   {"price", "9800"},        {"rate", "100"},
                    {"charge", "1"},    {"sent", "3"}};
  Row given = fish, gift = fish;
  given.insert(given.end(), {{"amount", "1"}, {"tend", "-1"}, {"money", "9800"}});
  gift.insert(gift.end(), {{"amount", "-1"}, {"tend", "1"}, {"money", "-9800"}});
  const Row rice = {{"no", "00000003"}, {"food_no", "0403"}, {"food_namc", "米饭"}, {"food_name", "Rice"},
                    {"kind_no", "04"},  {"units", "0002"},   {"price", "200"},    {"rate", "100"},
                    {"charge", "1"},    {"sent", "3"},       {"amount", "3"},     {"money", "600"}};
  return {ordered, cancelled, given, gift, rice};
}

std::vector<Row> StandardTastes() {
  return {{{"no", "00000001"}, {"food_no", "0207"}, {"feel_no", "0001"}, {"feel_name", "微辣"}, {"feel_namc", "微辣"}}};
}

// Three dishes as the ordering screen records them: two within discount level 3, rice
// at level 9; all carry the service charge.
static std::vector<Row> DiscountedLines(const Row& chicken = {}, const Row& kungPao = {}) {
  // Totals 15000 before any discount. Note the parameter order: kungPao extras go to a, chicken
  // extras to b. They are appended after the base fields, so Fill writes them last and a repeated
  // field would take the extra's value.
  Row a = {{"no", "00000001"}, {"food_no", "0207"}, {"food_namc", "宫保鸡丁"}, {"kind_no", "02"},
           {"units", "0001"},  {"price", "3800"},   {"rate", "100"},        {"amount", "2"},
           {"money", "7600"},  {"agio_no", "1"},    {"charge", "1"},        {"sent", "3"}};
  Row b = {{"no", "00000002"}, {"food_no", "0102"}, {"food_namc", "白切鸡"}, {"kind_no", "01"},
           {"units", "0004"},  {"price", "6800"},   {"rate", "100"},      {"amount", "1"},
           {"money", "6800"},  {"agio_no", "3"},    {"charge", "1"},      {"sent", "3"}};
  Row c = {{"no", "00000003"}, {"food_no", "0403"}, {"food_namc", "米饭"}, {"kind_no", "04"},
           {"units", "0002"},  {"price", "200"},    {"rate", "100"},     {"amount", "3"},
           {"money", "600"},   {"agio_no", "9"},    {"charge", "1"},     {"sent", "3"}};
  a.insert(a.end(), kungPao.begin(), kungPao.end());
  b.insert(b.end(), chicken.begin(), chicken.end());
  return {a, b, c};
}

// Service charge 10% on every line; rounding to whole units. Kung pao 76.00 (level 1,
// category 02), chicken 68.00 (level 3, category 01), rice 6.00 (level 9).
const std::vector<DiscountedBill>& DiscountedBills() {
  // Built once as a function-local static, so the returned reference stays valid across
  // parameterized tests; the last member of each entry is the bill_sum a test expects.
  static const std::vector<DiscountedBill> bills = {
    // A single-item discount of 10% on the chicken: 6.80 off.
    {"single_item", true, {},
     DiscountedLines({{"agio_rate", "10"}, {"agio_ramt", "680"}, {"agio_sfood", "680"}}), 15100},
    // A single-item discount of rate 0 only marks the line.
    {"single_item_of_rate_0", true, {},
     DiscountedLines({{"agio_rate", "0"}, {"agio_ramt", "0"}, {"agio_sfood", "11111"}}), 15800},
    // Type 02 (10%, level 3) on the bill: both dishes within the level.
    {"line", false, {{"agio_no", "02"}, {"agio_nm", "九折"}, {"agio_rate", "10"}, {"agio_level", "3"}},
     DiscountedLines(), 15100},
    // Type 03 (12%, categories 02 and 03) taken on the kung pao as the operation takes it.
    {"category", true, {{"agio_no", "03"}, {"agio_nm", "八八折"}, {"agio_rate", "12"}, {"agio_level", "5"}},
     DiscountedLines({}, {{"agio_rate", "12"}, {"agio_ramt", "912"}, {"agio_sfood", "912"}}), 14800},
    // The member type 06: 15% on category 02, 20% on category 01.
    {"member", false,
     {{"agio_no", "06"}, {"agio_nm", "会员折扣"}, {"agio_rate", "10"}, {"agio_level", "3"},
      {"agior", "8800001234"}, {"agio_name", "陈会员"}},
     DiscountedLines(), 14000},
    // 12.00 off the whole bill.
    {"whole_bill", false, {{"agio_bamt", "1200"}}, DiscountedLines(), 15300},
    // A whole-bill amount beside a single-item discount.
    {"whole_bill_and_single_item", true, {{"agio_bamt", "1200"}},
     DiscountedLines({{"agio_rate", "10"}, {"agio_ramt", "680"}, {"agio_sfood", "680"}}), 13900},
    // Type 02 on the bill beside a single-item discount on the chicken.
    {"line_and_single_item", true, {{"agio_no", "02"}, {"agio_nm", "九折"}, {"agio_rate", "10"}, {"agio_level", "3"}},
     DiscountedLines({{"agio_rate", "10"}, {"agio_ramt", "680"}, {"agio_sfood", "680"}}), 14400},
  };
  return bills;
}

// The googletest printer hook: parameterized test output shows the bill's name instead of its
// bytes.
void PrintTo(const DiscountedBill& bill, std::ostream* os) { *os << bill.name; }

// With empty logs, "open" needs the room to still hold all its lines, a status other than "5" and
// no bill_no in readroom. Otherwise exactly one logged bill must own every food and feel log
// entry. After a second bill in the same day this reports "2 bills logged".
std::string Outcome(const std::string& room, int lines, int tastes) {
  const std::vector<std::string> bills = Values(Log("bill_log"), "bill_no");
  const std::vector<std::string> food = Values(Log("food_log"), "bill_no");
  const std::vector<std::string> feel = Values(Log("feel_log"), "bill_no");
  const int roomLines = Count(RoomFile("food", room));
  const int roomBills = Count(RoomFile("bill", room));
  const std::string status = ReadroomField(room, "status");
  if (bills.empty() && food.empty() && feel.empty()) {
    if (roomLines == lines && status != "5" && ReadroomField(room, "bill_no").empty()) return "open";
    return "not logged, yet room lines " + std::to_string(roomLines) + ", status " + status;
  }
  if (bills.size() != 1) return std::to_string(bills.size()) + " bills logged";
  const std::string no = bills[0];
  // With lines = 5 and number 00001, food_log's bill_no column must be exactly five "00001"
  // entries, in number and value.
  if (food != std::vector<std::string>(static_cast<size_t>(lines), no)) return "food_log out of place";
  if (feel != std::vector<std::string>(static_cast<size_t>(tastes), no)) return "feel_log out of place";
  if (status != "5" || ReadroomField(room, "bill_no") != no) return "readroom not settled";
  if (roomLines != 0 || roomBills != 0 || Count(RoomFile("feel", room)) != 0) return "room files not emptied";
  return "settled " + no;
}

// Refresh is called on every pass, and its result serves as the record count. Trailing blanks are
// trimmed before ShowBytes renders the bytes.
std::string Records(CFile& buffer) {
  CMemDbf t;
  t.Attach(&buffer);
  std::string out;
  for (int i = 1; i <= t.Refresh(); ++i) {
    t.Go(i);
    std::string rec = t.ReadRecords(1);
    while (!rec.empty() && rec.back() == ' ') rec.pop_back();
    out += ShowBytes(rec) + "\n";
  }
  return out;
}

// Empty when Values yields nothing; otherwise the first record's bill_no.
std::string AccountsCounter() {
  const std::vector<std::string> v = Values(run_path + "\\accounts.KUV", "bill_no");
  return v.empty() ? std::string() : v[0];
}

// The room is captured by value because the body runs in a child process. The Enter key is queued
// before SettleAndPrintBill so the confirmation it asks for is answered.
std::function<int()> SettleInChild(const std::string& room) {
  return [room] {
    CProc proc;
    cur_room_no = room;
    if (proc.LockRoom(room) != 0 || proc.LoadRoomInfo(room) < 0 || proc.LoadRoomFiles(room) != 0) return 3;
    ui::headless::Key(VK_RETURN);
    proc.SettleAndPrintBill();
    return 0;
  };
}

// The mutable lambda keeps its own count from construction. Only the n-th append throws; later
// ones pass because seen has gone past n. An n of 0 or less never throws.
FailedAppend::FailedAppend(int n) {
  CDbf::SetAppendHook([n, seen = 0]() mutable {
    if (++seen == n) throw CFileException(causeDiskFull, sysDiskFull, "");
  });
}
FailedAppend::~FailedAppend() { CDbf::SetAppendHook(nullptr); }

// The clock source is set before anything can stamp a time; the images are loaded before any room
// is opened.
SettleShop::SettleShop() : shop_(std::make_unique<ShopInstallation>()) {
  SetClockSource(FixedNow);
  ui::SetResourceFolder(shop_->root() + "/res");
  ui::SetResourceSpace("kuv");
  prompt_hooks() = DefaultPromptHooks();
  CProc::LoadFileImage(&images.showmsg, work_path + "\\showmsg.KUV", 1);
  CProc::LoadFileImage(&images.units, food_path + "\\units.KUV", 1);
  CProc::LoadFileImage(&images.bill_buffer, work_path + "\\printinf.KUV", 1);
  round_amt = 100;
  round_add = 50;
  ClearFlags();
  // No bill printer here: the document is saved as a "PT" job.
  feature.demo = 1;
  feature.print = 1;
  shop_jc = "快味小馆";
  prn_path = "Y:\\zovur\\prn";
  // Messages are cleared, and the prompt message is routed into them, so a test sees what the
  // settlement would have shown.
  Messages().clear();
  printing::Prompts().message = [](CProc&, const std::string& text) { Messages().push_back(text); };
  // The operator whose number and name end up in bill_log's checker and check_name fields.
  LogInOperator("0000100002", "王小二");
}

// Unlocks the room that OpenRoom or Claim may have left held, before shop_ is reset at the end.
SettleShop::~SettleShop() {
  printing::Prompts() = printing::DefaultPrompts();
  SetClockSource(nullptr);
  ClearFlags();
  proc.UnlockRoom();
  shop_.reset();
}

std::vector<std::string>& SettleShop::messages() { return Messages(); }

// Stops at the first failing step; the room lock stays held if a later step fails. Loading the
// room files is also where a stopped settlement gets finished.
bool SettleShop::Claim(const std::string& room) {
  cur_room_no = room;
  if (proc.LockRoom(room) != 0) return false;
  if (proc.LoadRoomInfo(room) < 0) return false;
  return proc.LoadRoomFiles(room) == 0;
}

// The order matters: lock and load, open the table, write the files, update readroom, reload its
// image, and load the room files last, so proc sees what was just written.
bool SettleShop::OpenRoom(const std::string& room, int guests, const std::vector<Row>& lines,
                          const std::vector<Row>& tastes, const Row& bill) {
  cur_room_no = room;
  if (proc.LockRoom(room) != 0 || proc.LoadRoomInfo(room) < 0) return false;
  if (proc.OpenTable(room) != 0 || proc.SetGuestsAndWaiter(room, guests) != 0) return false;
  for (const Row& line : lines)
    if (!AddRow(RoomFile("food", room), line)) return false;
  for (const Row& taste : tastes)
    if (!AddRow(RoomFile("feel", room), taste)) return false;
  // Service charge on at rate 10 by default; the caller's fields come after and so override any
  // repeats.
  Row billRow = {{"charge", "1"}, {"chargerate", "10"}};
  billRow.insert(billRow.end(), bill.begin(), bill.end());
  if (!SetRow(RoomFile("bill", room), 1, billRow)) return false;
  CDbf readroom;
  if (readroom.Open(run_path + "\\readroom.KUV") != 0) return false;
  // Every readroom row with this room number is updated, not just the first.
  for (readroom.GoTop(); !readroom.IsEof(); readroom.Skip(1))
    if (readroom.GetString("room_no") == room) {
      readroom.SetInt("status", 3);
      readroom.SetInt("poll", guests);
    }
  readroom.Close();
  // Reloaded because the file changed under the in-memory image.
  CProc::LoadFileImage(&images.readroom, run_path + "\\readroom.KUV", 1);
  return proc.LoadRoomFiles(room) == 0;
}

// The same sequence as SettleInChild, run in this process.
void SettleShop::Settle() {
  ui::headless::Key(VK_RETURN);
  proc.SettleAndPrintBill();
}

// Returns false if either discount table fails to load. Success means only that no message was
// shown; the bill_sum check is left to the caller.
bool SettleShop::SettleDiscounted(const std::string& room, const DiscountedBill& bill) {
  if (CProc::LoadFileImage(&images.agiotype, work_path + "\\agiotype.KUV", 1) != 0 ||
      CProc::LoadFileImage(&images.foodagio, food_path + "\\foodagio.KUV", 1) != 0)
    return false;
  feature.single = bill.single ? 1 : 0;
  // agio_bamt "0" replaces OpenRoom's default of 500. A bill that names its own agio_bamt is
  // written after it and wins.
  Row fields = {{"agio_bamt", "0"}};
  fields.insert(fields.end(), bill.bill.begin(), bill.bill.end());
  if (!OpenRoom(room, 4, bill.lines, {}, fields)) return false;
  Settle();
  return messages().empty();
}

}  // namespace settletest
