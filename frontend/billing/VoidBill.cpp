// Voiding a settled, unpaid bill (消单): a reversing bill with negated amounts in the day
// logs, the bill and its lines marked voided, and its room restored with the bill so
// it can be corrected and settled again; the 取消帐单 is printed.
//
// Order, so that a refusal or a failed open writes nothing and no number is used, and a
// station killed anywhere leaves either nothing voided or a void the next claim of the
// room finishes (FinishVoid, reached through FinishSettlement):
//   1. the day logs are loaded, the bill found, its room locked and given fresh files;
//   2. after the lock the bill is read again from bill_log.KUV (another station may
//      have paid or voided it meanwhile);
//   3. bill_log.KUV, food_log.KUV and readroom.KUV with the room's record are opened;
//   4. only then the new number is taken and the reversing bill written into the room's
//      bill file: the mark of a void in progress;
//   5. the reversing lines, the voided lines marked, the reversing bill, the voided bill
//      marked, the readroom.KUV row, the room's food, feel and pay files and last its
//      bill file; each step is skipped when a finishing run finds it done;
//   6. the document is printed.
#include <cstdint>
#include <string>

#include "frontend/billing/CashChangeBill.h"
#include "frontend/billing/BillNumbers.h"
#include "frontend/billing/DayLogs.h"
#include "frontend/billing/RoomBillMark.h"
#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Money.h"
#include "common/core/Proc.h"
#include "frontend/core/Session.h"
#include "common/printing/PrintLine.h"
#include "frontend/printing/PrintBuffers.h"
#include "common/core/RoomFiles.h"
#include "frontend/shell/Threads.h"
#include "platform/file/File.h"
#include "storage/Dbf.h"
#include "storage/FieldText.h"
#include "storage/MemDbf.h"

namespace {

using rooms::OnRecord;
using settledbill::Tell;

constexpr int kVoidingStatus = 7;
constexpr int kConfirmMode = 6;
constexpr int kRemoveReasons = 3;
// The passes of the table-lock thread a void waits for the fresh hold file.
constexpr int kHoldWaits = 2000;

const char* const kBillAmounts[] = {"book_amt", "chargebook", "agio_book", "charge_amt", "agio_ramt",
                                    "agio_amt", "bill_sum",   "tail"};
const char* const kLineAmounts[] = {"feel_money", "money", "agio_ramt"};
const char* const kLineCounts[] = {"annul", "tend", "amount"};

// The debug flag shows why a void stopped where the operator is otherwise told nothing.
void TellWhenDebugging(CProc& proc, const std::string& text) {
  if (feature.debug.load() != 0) Tell(proc, text);
}

std::string Trim(const std::string& s) { return fieldtext::Trim(s); }

// Negates the bill amounts and guests of the record under the cursor; false when a
// value does not fit its field.
bool NegateBill(CMemDbf& bill) {
  for (const char* f : kBillAmounts)
    if (!bill.SetMoney(f, -bill.GetMoney(f))) return false;
  const int guests = bill.GetInt("poll");
  bill.SetInt("poll", -guests);
  return bill.GetInt("poll") == -guests;
}

bool NegateLine(CMemDbf& food) {
  for (const char* f : kLineAmounts)
    if (!food.SetMoney(f, -food.GetMoney(f))) return false;
  for (const char* f : kLineCounts) {
    const int v = food.GetInt(f);
    food.SetInt(f, -v);
    if (food.GetInt(f) != -v) return false;
  }
  return true;
}

// Every record of an image, raw.
std::string AllRecords(CMemDbf& t) {
  const int n = t.Refresh();
  if (n == 0) return {};
  t.Go(1);
  return t.ReadRecords(n);
}

void Replace(CMemDbf& t, const std::string& records, int n) {
  t.Zap();
  if (n > 0) t.AppendRecords(records, n);
}

// The bill as bill_log.KUV holds it now: "" and its raw record when it may be voided,
// else the refusal to show. A reversing bill naming it counts as voided too (a station
// stopped before it marked the bill must not let it be reversed twice).
std::string CheckLogged(CDbf& log, const std::string& billNo, std::string* raw) {
  const int record = daylogs::FindBill(log, billNo);
  if (record == 0) return "没有单号:" + billNo + "!";
  for (log.Go(record); OnRecord(log); log.Skip(1))
    if (log.GetInt("bill_mode") == 2 && Trim(log.GetString("void_bill", false)) == Trim(billNo))
      return "已消单不能再消!";
  log.Go(record);
  if (log.GetInt("bill_mode") != 0) return "已消单不能再消!";
  if (log.GetMoney("pay_sum") != 0) return "已付款不能消单!";
  *raw = log.GetRecords(1);
  return {};
}

std::string FailedText(const std::string& file, int cause) {
  return "不能消单!\n" + daylogs::FailureText(file, cause != 0 ? cause : causeGeneric);
}

// The cause of a failed write as the last-error code tells it.
int WriteCause() {
  const int cause = CauseFromSysError(LastErrorCode());
  return cause != causeNone ? cause : causeGeneric;
}

// A money field of a raw record.
bool FillMoney(CDbf& t, std::string* record, const std::string& field, int64_t value) {
  if (t.FindField(field) != 0) return false;
  std::string bytes;
  return fieldtext::FormatInt64(value, static_cast<size_t>(t.CurrentFieldLength()), &bytes) &&
         t.FillString(record, field, bytes);
}

// The tastes of a line, each as "/" + name, in taste-file order.
std::string LineTastes(CMemDbf& feel, const std::string& lineNo) {
  std::string out;
  for (feel.GoTop(); OnRecord(feel); feel.Skip(1))
    if (feel.GetString("no", false) == lineNo) out += "/" + feel.GetString("feel_name");
  return out;
}

// The 取消帐单 of the reversing bill, its lines and the voided bill's tastes held in the
// current-room images.
void BuildVoidDocument(CProc& proc, const std::string& newNo) {
  using printline::Cut;
  using printline::Fit;
  CMemDbf bill, food, feel;
  bill.Attach(&images.cur_bill);
  food.Attach(&images.cur_food);
  feel.Attach(&images.cur_feel);
  bill.GoTop();
  const bool second = lang_flag.load() != 0;
  const auto f10 = [](int64_t v) { return money::Text(v, 10); };
  const std::string rule(41, '-');
  printline::Document doc(printline::BillPrintBuffer());
  doc.Start();
  doc.Add(" 17 1", newNo + " " + bill.GetString("bill_time", false).substr(0, 5) + f10(bill.GetMoney("bill_sum")));
  doc.Add("  1 1 ");
  doc.Add(" 51 1", bill.GetString("room_name"));
  doc.Add("  0 1 ");
  doc.Add(" 17 1", shop_jc.Get());
  const std::string title =
      Cut("取消帐单(" + bill.GetString("poll") + (second ? "Poll" : "人") + ")" + std::string(10, ' '), 15);
  doc.Add("  1 1", title + bill.GetString("bill_date", false) + std::string(6, ' ') + station_no.Get() + "-" +
                       disp_name.Get());
  doc.Add("  0 1", rule);
  for (food.GoTop(); OnRecord(food); food.Skip(1)) {
    const std::string name = second ? food.GetString("food_name") : food.GetString("food_namc");
    doc.Add("  1 1", Fit(name + LineTastes(feel, food.GetString("no", false)), 20) +
                         food.GetString("amount", false) + Fit(proc.GetUnitName(food.GetString("units", false)), 4) +
                         money::Text(food.GetMoney("money"), 8));
  }
  doc.Add("  0 1", rule);
  const std::string label(25, ' ');
  doc.Add("  1 1", label + "食品价:" + f10(bill.GetMoney("book_amt")));
  if (bill.GetMoney("charge_amt") != 0) doc.Add("  1 1", label + "服务费:" + f10(bill.GetMoney("charge_amt")));
  if (bill.GetMoney("agio_amt") != 0) doc.Add("  1 1", label + "折  扣:" + f10(bill.GetMoney("agio_amt")));
  doc.Add("  1 1", label + "总  价:" + f10(bill.GetMoney("bill_sum")));
  doc.Add("  0 1", label + std::string(17, '-'));
  doc.Add("  0 1", std::string(42, '-'));
  doc.Add(" -1-115");
}

// What the void writes, raw, once everything is checked.
struct VoidRecords {
  std::string voidedNo, newNo, room;
  std::string reversingBill;  // with the void fields; remark filled as it goes in
  std::string reversingLines;
  std::string roomBill, roomLines;  // the voided bill restored without a number
  int lineCount = 0;
  int firstLine = 0;  // record of the first voided line in food_log.KUV
  int64_t reversedSum = 0;
  int reversedGuests = 0, guests = 0;
};

// A void that stopped once its mark was written: the next claim of the room finishes it.
std::string Unfinished(const VoidRecords& r, const std::string& file, int cause) {
  return "帐单 " + r.voidedNo + " 消单未完成,下次打开房台时补完!\n" +
         daylogs::FailureText(file, cause != 0 ? cause : causeGeneric);
}

// food_log.KUV: the reversing lines in one run (remark: the count before them), then the
// voided lines marked. bill_log.KUV: the reversing bill, then the voided bill marked in
// one write. resumed: a step already done is found and skipped. "" or the message.
std::string WriteLogs(CDbf& billLog, CDbf& foodLog, VoidRecords& r, bool resumed) {
  int remark = 0;
  if (const int found = resumed ? daylogs::FindBill(foodLog, r.newNo) : 0; found > 0) {
    remark = found - 1;
  } else if (int cause = daylogs::AppendTogether(foodLog, r.reversingLines, r.lineCount, &remark); cause != 0) {
    return Unfinished(r, "food_log.KUV", cause);
  }
  if (r.firstLine > 0) {
    for (foodLog.Go(r.firstLine); OnRecord(foodLog); foodLog.Skip(1)) {
      if (Trim(foodLog.GetString("bill_no", false)) != r.voidedNo) break;
      if (foodLog.GetInt("bill_mode") != 1 && !foodLog.SetInt("bill_mode", 1))
        return Unfinished(r, "food_log.KUV", WriteCause());
    }
  }
  if (!(resumed && daylogs::FindBill(billLog, r.newNo) > 0)) {
    std::string bill = r.reversingBill;
    if (!billLog.FillInt(&bill, "remark", remark)) return Unfinished(r, "bill_log.KUV", causeGeneric);
    if (int cause = daylogs::AppendTogether(billLog, bill, 1); cause != 0)
      return Unfinished(r, "bill_log.KUV", cause);
  }
  const int record = daylogs::FindBill(billLog, r.voidedNo);
  if (record == 0) return Unfinished(r, "bill_log.KUV", causeGeneric);
  billLog.Go(record);
  if (billLog.GetInt("bill_mode") == 1 && Trim(billLog.GetString("void_bill", false)) == r.newNo) return {};
  std::string voided = billLog.GetRecords(1);
  if (!billLog.FillInt(&voided, "bill_mode", 1) || !billLog.FillString(&voided, "void_bill", r.newNo))
    return Unfinished(r, "bill_log.KUV", causeGeneric);
  if (!billLog.PutRecord(voided)) return Unfinished(r, "bill_log.KUV", WriteCause());
  return {};
}

// The room's row: in use again, holding no number, the day's sums without the bill;
// built whole and written in one write. A resumed void finds it written already when
// the room is in use without a number (the void refuses a room in use, and the room
// stays locked until the void is finished).
std::string WriteRoomRow(CDbf& table, const VoidRecords& r, bool resumed) {
  if (resumed && table.GetInt("status") == 3 && Trim(table.GetString("bill_no", false)).empty()) return {};
  std::string row = table.GetRecords(1);
  const bool filled = table.FillInt(&row, "status", 3) && table.FillString(&row, "bill_no", " ") &&
                      FillMoney(table, &row, "bill_sum", table.GetMoney("bill_sum") + r.reversedSum) &&
                      table.FillInt(&row, "poll_sum", table.GetInt("poll_sum") + r.reversedGuests) &&
                      table.FillInt(&row, "poll", r.guests) && FillMoney(table, &row, "bill_amt", 0);
  if (!filled) return Unfinished(r, "readroom.KUV", causeGeneric);
  if (!table.PutRecord(row)) return Unfinished(r, "readroom.KUV", WriteCause());
  return {};
}

// The room's lines; its tastes and payments emptied; last its bill, written over the
// mark in one write, so the mark stays until everything else is done.
std::string WriteRoomFiles(const VoidRecords& r) {
  const std::string room = Trim(r.room);
  struct File {
    const char* kind;
    const std::string* records;
    int n;
  } files[] = {{"food", &r.roomLines, r.lineCount}, {"feel", nullptr, 0}, {"pay", nullptr, 0}};
  for (const File& f : files) {
    const std::string name = std::string(f.kind) + room + ".KUV";
    CDbf t;
    if (int cause = t.Open(rooms::RoomFile(f.kind, room)); cause != 0) return Unfinished(r, name, cause);
    try {
      t.Zap();
      if (f.n > 0) t.AppendRecords(*f.records, f.n);
      t.ReadCount();
    } catch (const CFileException& e) {
      return Unfinished(r, name, e.m_cause);
    }
    if (t.RecordCount() != static_cast<uint32_t>(f.n)) return Unfinished(r, name, WriteCause());
  }
  if (int cause = roombill::WriteRoomBill(room, r.roomBill); cause != 0)
    return Unfinished(r, "bill" + room + ".KUV", cause);
  return {};
}

// Every write of the void after its mark, in order; "" or the message.
std::string WriteVoid(CDbf& billLog, CDbf& foodLog, CDbf& roomTable, VoidRecords& r, bool resumed) {
  std::string failure = WriteLogs(billLog, foodLog, r, resumed);
  if (failure.empty()) failure = WriteRoomRow(roomTable, r, resumed);
  roomTable.Close();
  if (failure.empty()) failure = WriteRoomFiles(r);
  return failure;
}

// From the voided bill as bill_log.KUV holds it (marked voided or not) and the image of
// food_log.KUV: the room's records (no number, mode 0) and the reversing ones (mode 2,
// amounts negated, no number yet). The bill image ends holding the reversing bill, the
// food image the reversing lines. false when an amount does not fit its field negated.
bool BuildRecords(TableImage& billImage, TableImage& foodImage, const std::string& logged, VoidRecords& r) {
  CMemDbf bill, food;
  bill.Attach(&billImage);
  food.Attach(&foodImage);
  Replace(bill, logged, 1);
  bill.GoTop();

  // The voided bill's lines: from its remark on, the first run with its number.
  const std::string& no = r.voidedNo;
  const int remark = bill.GetInt("remark");
  const int lines = food.Refresh();
  int first = 0;
  for (int i = remark >= 0 && remark < lines ? remark + 1 : 1; i <= lines; ++i) {
    food.Go(i);
    if (Trim(food.GetString("bill_no", false)) == Trim(no)) {
      first = i;
      break;
    }
  }
  int n = 0;
  if (first > 0)
    for (food.Go(first); OnRecord(food) && Trim(food.GetString("bill_no", false)) == Trim(no); food.Skip(1)) ++n;
  std::string raw;
  if (n > 0) {
    food.Go(first);
    raw = food.ReadRecords(n);
  }
  Replace(food, raw, n);
  r.firstLine = first;
  r.lineCount = n;

  bill.GoTop();
  r.guests = bill.GetInt("poll");
  bill.SetString("bill_no", " ");
  bill.SetInt("bill_mode", 0);
  bill.SetString("void_bill", " ");
  r.roomBill = bill.ReadRecords(1);
  for (food.GoTop(); OnRecord(food); food.Skip(1)) {
    food.SetString("bill_no", " ");
    food.SetInt("bill_mode", 0);
  }
  r.roomLines = AllRecords(food);

  // The new number goes in once it is taken (StampNumber).
  bill.GoTop();
  bill.SetInt("bill_mode", roombill::kReversing);
  if (!NegateBill(bill)) return false;
  r.reversedSum = bill.GetMoney("bill_sum");
  r.reversedGuests = bill.GetInt("poll");
  r.reversingBill = bill.ReadRecords(1);
  for (food.GoTop(); OnRecord(food); food.Skip(1)) {
    food.SetInt("bill_mode", roombill::kReversing);
    if (!NegateLine(food)) return false;
  }
  r.reversingLines = AllRecords(food);
  return true;
}

// The voided bill's tastes kept in the taste image, for the document.
void KeepTastes(const std::string& no) {
  CMemDbf feel;
  feel.Attach(&images.cur_feel);
  std::string tastes;
  int t = 0;
  for (feel.GoTop(); OnRecord(feel); feel.Skip(1))
    if (Trim(feel.GetString("bill_no", false)) == Trim(no)) {
      tastes += feel.ReadRecords(1);
      ++t;
    }
  Replace(feel, tastes, t);
}

// The reversing records take the new number.
bool StampNumber(CDbf& billLog, CDbf& foodLog, VoidRecords& r) {
  if (!billLog.FillString(&r.reversingBill, "bill_no", r.newNo)) return false;
  const size_t length = static_cast<size_t>(foodLog.RecordLength());
  std::string lines;
  for (int i = 0; i < r.lineCount; ++i) {
    std::string line = r.reversingLines.substr(i * length, length);
    if (line.size() != length || !foodLog.FillString(&line, "bill_no", r.newNo)) return false;
    lines += line;
  }
  r.reversingLines = lines;
  return true;
}

// The reversing bill names the voided one, the operator and the reason.
bool FillVoidFields(CDbf& billLog, VoidRecords& r, const std::string& reasonNo, const std::string& reasonName) {
  std::string& bill = r.reversingBill;
  return billLog.FillString(&bill, "void_bill", r.voidedNo) && billLog.FillString(&bill, "void_no", user_no.Get()) &&
         billLog.FillString(&bill, "void_name", disp_name.Get()) && billLog.FillString(&bill, "reason_no", reasonNo) &&
         billLog.FillString(&bill, "reasonname", reasonName);
}

}  // namespace

int CProc::FinishVoid(const std::string& roomIn) {
  const std::string room = Trim(roomIn);
  VoidRecords r;
  std::string mark;
  {
    CDbf bill;
    if (bill.Open(rooms::RoomFile("bill", room)) != 0) {
      Tell(*this, "帐单消单未完成,房台文件不能打开!");
      return 1;
    }
    bill.GoTop();
    if (!OnRecord(bill) || bill.GetInt("bill_mode") != roombill::kReversing) return 0;
    mark = bill.GetRecords(1);
    r.newNo = Trim(bill.GetString("bill_no", false));
    r.voidedNo = Trim(bill.GetString("void_bill", false));
    r.room = room;
  }
  CDbf billLog, foodLog, roomTable;
  std::string logged;
  if (int cause = daylogs::Open(billLog, "bill_log.KUV"); cause != 0) {
    Tell(*this, Unfinished(r, "bill_log.KUV", cause));
    return 1;
  }
  if (int cause = daylogs::Open(foodLog, "food_log.KUV"); cause != 0) {
    Tell(*this, Unfinished(r, "food_log.KUV", cause));
    return 1;
  }
  if (std::string refusal = settledbill::FindRoomRow(roomTable, room, "消单"); !refusal.empty()) {
    Tell(*this, "帐单 " + r.voidedNo + " 消单未完成!\n" + refusal);
    return 1;
  }
  if (const int record = daylogs::FindBill(billLog, r.voidedNo); record > 0) {
    billLog.Go(record);
    logged = billLog.GetRecords(1);
  } else {
    Tell(*this, Unfinished(r, "bill_log.KUV", causeGeneric));
    return 1;
  }
  // Images of this call's own, so the screens' images stay: the room's bill file gives
  // the bill layout, food_log.KUV the lines as they are now.
  TableImage billImage, foodImage;
  if (int cause = LoadFileImage(&billImage, rooms::RoomFile("bill", room), 1); cause != 0) {
    Tell(*this, Unfinished(r, "bill" + room + ".KUV", cause));
    return 1;
  }
  if (int cause = LoadFileImage(&foodImage, daylogs::Path("food_log.KUV"), 1); cause != 0) {
    Tell(*this, Unfinished(r, "food_log.KUV", cause));
    return 1;
  }
  if (!BuildRecords(billImage, foodImage, logged, r)) {
    Tell(*this, Unfinished(r, "bill_log.KUV", causeGeneric));
    return 1;
  }
  // The reversing bill goes in as the stopped station wrote it.
  r.reversingBill = mark;
  if (!StampNumber(billLog, foodLog, r)) {
    Tell(*this, Unfinished(r, "food_log.KUV", causeGeneric));
    return 1;
  }
  if (std::string failure = WriteVoid(billLog, foodLog, roomTable, r, true); !failure.empty()) {
    Tell(*this, failure);
    return 1;
  }
  Tell(*this, "上次消单未完成,已补完帐单 " + r.voidedNo + " 的消单\n请重印取消帐单 " + r.newNo + "!");
  return 0;
}

void CProc::VoidBill(const std::string& passed) {
  // The station's status is only shown to others: a failed write is no error of the void.
  const int lastError = LastErrorCode();
  SetWorkroomStatus(kVoidingStatus);
  LastErrorCode() = lastError;
  VoidRecords r;
  r.voidedNo = settledbill::AskPaddedBillNo(*this, passed);
  if (r.voidedNo.empty()) return;
  const std::string& no = r.voidedNo;

  LastErrorCode() = 0;
  int sum = LoadFileImage(&images.cur_bill, day_path + "\\bill_log.KUV", 1);
  sum += LoadFileImage(&images.cur_food, day_path + "\\food_log.KUV", 1);
  sum += LoadFileImage(&images.cur_feel, day_path + "\\feel_log.KUV", 1);
  sum += LoadFileImage(&images.cur_pay, day_path + "\\pay_log.KUV", 1);
  LastErrorCode() = sum;
  if (sum != 0) {
    TellWhenDebugging(*this, "读数据出错!");
    return;
  }
  CMemDbf bill;
  bill.Attach(&images.cur_bill);
  if (!settledbill::FindBillNo(bill, no)) {
    Tell(*this, "没有单号:" + no + "!");
    return;
  }
  if (bill.GetInt("bill_mode") != 0) {
    Tell(*this, "已消单不能再消!");
    return;
  }
  r.room = bill.GetString("room_no", false);
  const std::string room = Trim(r.room);
  {
    CDbf table;
    if (std::string refusal = settledbill::FindRoomRow(table, room, "消单"); !refusal.empty()) {
      Tell(*this, refusal);
      return;
    }
  }

  cur_room_no = room;
  if (LockRoom(room) != 0) {
    TellWhenDebugging(*this, "不能锁定指定房号!");
    return;
  }
  // An operation the claim could not finish keeps its mark in the room's files, which
  // the fresh files below would wipe out.
  if (!roombill::NumberInRoom(room).empty()) return;
  const int status = LoadRoomInfo(room);
  if (status == 3 || status == 4) {
    Tell(*this, "对应的房号已开台,不能消单!");
    return;
  }
  if (status < 0 || OpenTable(room) != 0) {
    TellWhenDebugging(*this, "不能创建指定房号数据!");
    return;
  }
  if (OpenRoomTables(room) != 0) {
    TellWhenDebugging(*this, "不能打开指定房号数据!");
    return;
  }
  if (!WaitForRoomHold(kHoldWaits) || OpenRoomTablesIfLocked(room) != 0) {
    TellWhenDebugging(*this, "不能打开指定房号!");
    return;
  }

  // The bill as the log holds it now, under the room lock.
  std::string logged;
  {
    CDbf log;
    if (int cause = daylogs::Open(log, "bill_log.KUV"); cause != 0) {
      Tell(*this, FailedText("bill_log.KUV", cause));
      return;
    }
    if (std::string refusal = CheckLogged(log, no, &logged); !refusal.empty()) {
      Tell(*this, refusal);
      return;
    }
  }
  Replace(bill, logged, 1);
  bill.GoTop();

  const std::string kv =
      settledbill::Summary(bill, r.room, Trim(money::Text(bill.GetMoney("bill_sum"), 10)), "未付款!", "无!");
  if (ShowInfo(kConfirmMode, kv, "") == 0) return;
  const std::string reason = SelectReason(kRemoveReasons);
  if (reason.empty()) return;
  const size_t bar = reason.find('|');
  const std::string reasonNo = reason.substr(0, bar);
  std::string reasonName;
  if (bar != std::string::npos) {
    const size_t end = reason.find('|', bar + 1);
    reasonName = reason.substr(bar + 1, end == std::string::npos ? std::string::npos : end - bar - 1);
  }

  // Everything the void writes is opened and checked before a number is used.
  CDbf& billLog = dbf[kBillLog];
  CDbf& foodLog = dbf[kFoodLog];
  struct Closer {
    CDbf& a;
    CDbf& b;
    ~Closer() {
      if (a.IsOpen()) a.Close();
      if (b.IsOpen()) b.Close();
    }
  } closer{billLog, foodLog};
  CDbf roomTable;
  if (int cause = daylogs::Open(billLog, "bill_log.KUV"); cause != 0) {
    Tell(*this, FailedText("bill_log.KUV", cause));
    return;
  }
  if (int cause = daylogs::Open(foodLog, "food_log.KUV"); cause != 0) {
    Tell(*this, FailedText("food_log.KUV", cause));
    return;
  }
  if (std::string refusal = settledbill::FindRoomRow(roomTable, room, "消单"); !refusal.empty()) {
    Tell(*this, refusal);
    return;
  }
  if (std::string refusal = CheckLogged(billLog, no, &logged); !refusal.empty()) {
    Tell(*this, refusal);
    return;
  }

  if (!BuildRecords(images.cur_bill, images.cur_food, logged, r)) {
    Tell(*this, "帐单金额太大,不能消单!");
    return;
  }
  KeepTastes(no);

  // The reversing bill's number, never one the day's bill_log has already.
  const billno::Drawn drawn = billno::Draw([&billLog](const std::string& n) { return daylogs::FindBill(billLog, n) > 0; });
  if (drawn.result != billno::Drawn::kDrawn) {
    if (drawn.result != billno::Drawn::kHeld) Tell(*this, billno::RefusalText(drawn) + "\n不能消单!");
    return;
  }
  r.newNo = drawn.number;
  if (!StampNumber(billLog, foodLog, r) || !FillVoidFields(billLog, r, reasonNo, reasonName)) {
    Tell(*this, FailedText("bill_log.KUV", causeGeneric));
    return;
  }
  BuildVoidDocument(*this, r.newNo);

  // The mark: from here on the void is finished by whoever claims the room next.
  if (int cause = roombill::WriteRoomBill(room, r.reversingBill); cause != 0) {
    Tell(*this, FailedText("bill" + room + ".KUV", cause));
    return;
  }
  if (std::string failure = WriteVoid(billLog, foodLog, roomTable, r, false); !failure.empty()) {
    printline::Document(printline::BillPrintBuffer()).Start();
    Tell(*this, failure);
    return;
  }
  PrintBillBuffer();

  // The images end as the room's files now are.
  CMemDbf food, feel, pay;
  food.Attach(&images.cur_food);
  feel.Attach(&images.cur_feel);
  pay.Attach(&images.cur_pay);
  Replace(bill, r.roomBill, 1);
  Replace(food, r.roomLines, r.lineCount);
  feel.Zap();
  pay.Zap();
}
