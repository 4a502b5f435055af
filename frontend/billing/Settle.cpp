// Settling the current room: the bill numbered, logged, printed and the room freed.
//
// Order of the writes, so that a station killed anywhere leaves either a room that still
// has its lines and an unknown number, or a bill that the next claim of the room can
// finish from the room's own files:
//   1. the number is taken;
//   2. the stamped bill record goes into the room's bill file (a number there marks a
//      settlement in progress);
//   3. food_log, feel_log, then bill_log, each skipped when it already holds the bill;
//   4. the readroom.KUV row, written whole in one write, skipped when it has the number;
//   5. the document;
//   6. the food, feel and last the bill file are emptied.
#include <string>
#include <vector>

#include "frontend/billing/DayLogs.h"
#include "frontend/billing/RoomBillMark.h"
#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "common/core/StationIdentity.h"
#include "frontend/printing/PrintClock.h"
#include "frontend/printing/PrintLine.h"
#include "common/core/RoomFiles.h"
#include "platform/file/File.h"
#include "storage/FieldText.h"

namespace {

using roombill::NumberInRoom;
using roombill::WriteRoomBill;
using rooms::OnRecord;

void Tell(CProc& proc, const std::string& text) { printing::Prompts().message(proc, text); }

// A settled bill's records, raw, as they go into the logs.
struct BillRecords {
  std::string bill;
  int64_t bill_sum = 0;
  std::string food;
  int food_count = 0;
  std::string feel;
  int feel_count = 0;
};

// Every record of an image, raw.
std::string AllRecords(TableImage& image, int* count) {
  CMemDbf t;
  t.Attach(&image);
  *count = t.GetCount();
  if (*count == 0) return {};
  t.Go(1);
  return t.ReadRecords(*count);
}

// Every record of a room file, raw.
std::string AllRecords(CDbf& t, int* count) {
  t.ReadCount();
  *count = static_cast<int>(t.RecordCount());
  if (*count == 0) return {};
  t.Go(1);
  return t.GetRecords(*count);
}

// A money field of a record being built: "%<width>lld", never cut.
bool FillMoney(CDbf& t, std::string* record, const std::string& field, int64_t value) {
  if (t.FindField(field) != 0) return false;
  std::string bytes;
  if (!fieldtext::FormatInt64(value, static_cast<size_t>(t.CurrentFieldLength()), &bytes)) return false;
  return t.FillString(record, field, bytes);
}

// The bill's lines and tastes from the room's own files, stamped with the number as the
// settlement stamps the images (a kill may have come before the images reached a log).
bool RecordsFromRoomFiles(const std::string& room, const std::string& no, BillRecords* out) {
  CDbf bill, food, feel;
  if (bill.Open(rooms::RoomFile("bill", room)) != 0 || food.Open(rooms::RoomFile("food", room)) != 0 ||
      feel.Open(rooms::RoomFile("feel", room)) != 0)
    return false;
  bill.GoTop();
  if (!OnRecord(bill)) return false;
  out->bill = bill.GetRecords(1);
  out->bill_sum = bill.GetMoney("bill_sum");
  const bool clearLineDiscounts = bill.GetMoney("agio_ramt") == 0;
  const std::string lines = AllRecords(food, &out->food_count);
  const size_t foodLen = static_cast<size_t>(food.RecordLength());
  for (int i = 0; i < out->food_count; ++i) {
    std::string rec = lines.substr(i * foodLen, foodLen);
    food.FillString(&rec, "bill_no", no);
    if (clearLineDiscounts) {
      food.FillInt(&rec, "agio_rate", 0);
      food.FillInt(&rec, "agio_ramt", 0);
    }
    out->food += rec;
  }
  const std::string tastes = AllRecords(feel, &out->feel_count);
  const size_t feelLen = static_cast<size_t>(feel.RecordLength());
  for (int i = 0; i < out->feel_count; ++i) {
    std::string rec = tastes.substr(i * feelLen, feelLen);
    feel.FillString(&rec, "bill_no", no);
    out->feel += rec;
  }
  return true;
}

// Step 3: the three logs, each skipped when it holds the bill already. 0, or the cause
// with *failed naming the log.
int WriteLogs(const std::string& no, bool mayHoldAlready, BillRecords& r, std::string* failed) {
  int remark = 0;
  {
    CDbf log;
    *failed = "food_log.KUV";
    if (int cause = daylogs::Open(log, *failed); cause != 0) return cause;
    const int found = mayHoldAlready ? daylogs::FindBill(log, no) : 0;
    if (found > 0) {
      remark = found - 1;
    } else if (int cause = daylogs::AppendTogether(log, r.food, r.food_count, &remark); cause != 0) {
      return cause;
    }
  }
  {
    CDbf log;
    *failed = "feel_log.KUV";
    if (int cause = daylogs::Open(log, *failed); cause != 0) return cause;
    if (!(mayHoldAlready && daylogs::FindBill(log, no) > 0))
      if (int cause = daylogs::AppendTogether(log, r.feel, r.feel_count); cause != 0) return cause;
  }
  CDbf log;
  *failed = "bill_log.KUV";
  if (int cause = daylogs::Open(log, *failed); cause != 0) return cause;
  if (mayHoldAlready && daylogs::FindBill(log, no) > 0) return 0;
  log.FillInt(&r.bill, "remark", remark);
  return daylogs::AppendTogether(log, r.bill, 1);
}

// Step 4: the room's row of readroom.KUV, built whole and written in one write, so a
// kill never leaves the day's sums counted twice. 0, or the cause.
int WriteRoomRow(CProc& proc, const std::string& room, const std::string& no, int64_t billSum) {
  CDbf table;
  if (int cause = daylogs::OpenShared(table, run_path.Get() + "\\readroom.KUV"); cause != 0) return cause;
  if (!rooms::FindRoom(table, room)) return 0;
  if (fieldtext::Trim(table.GetString("bill_no", false)) == no && table.GetInt("status") == 5) return 0;
  std::string row = table.GetRecords(1);
  const int64_t daySum = table.GetMoney("bill_sum") + billSum;
  const int dayGuests = table.GetInt("poll_sum") + table.GetInt("poll");
  bool ok = FillMoney(table, &row, "bill_amt", billSum) && FillMoney(table, &row, "bill_sum", daySum) &&
            table.FillInt(&row, "poll_sum", dayGuests) && table.FillString(&row, "bill_name", disp_name.Get()) &&
            table.FillString(&row, "bill_time", proc.GetTimeString()) && table.FillString(&row, "bill_no", no) &&
            table.FillInt(&row, "status", 5);
  if (!ok) return causeGeneric;
  if (table.PutRecord(row)) return 0;
  const int cause = CauseFromSysError(LastErrorCode());
  return cause != causeNone ? cause : causeGeneric;
}

// Step 6: the food, the feel and last the bill file emptied. A file that does not open
// keeps its records; the number in the bill file then lets the next claim finish.
void EmptyRoomFiles(const std::string& room) {
  for (const char* kind : {"food", "feel", "bill"}) {
    CDbf t;
    if (t.Open(rooms::RoomFile(kind, room)) != 0) return;
    try {
      t.Zap();
    } catch (const CFileException&) {
      return;
    }
  }
}

// Steps 3 and 4 from the records given; 0 or the message to show.
std::string LogAndMarkRoom(CProc& proc, const std::string& room, const std::string& no, bool mayHoldAlready,
                           BillRecords& records) {
  std::string failed;
  if (int cause = WriteLogs(no, mayHoldAlready, records, &failed); cause != 0)
    return "帐单 " + no + " 不能记入日志,请稍后再结帐!\n" + daylogs::FailureText(failed, cause);
  if (int cause = WriteRoomRow(proc, room, no, records.bill_sum); cause != 0)
    return "帐单 " + no + " 不能写入房台状态,请稍后再结帐!\n" + daylogs::FailureText("readroom.KUV", cause);
  return {};
}

// Frees a room without lines: status 1, bill_amt blank, poll 0.
void FreeEmptyRoom(const std::string& room) {
  CDbf table;
  if (table.Open(run_path.Get() + "\\readroom.KUV") != 0) return;
  if (!rooms::FindRoom(table, room)) return;
  table.SetInt("status", 1);
  table.SetString("bill_amt", " ");
  table.SetInt("poll", 0);
}

}  // namespace

int CProc::FinishSettlement(const std::string& roomIn) {
  const std::string room = fieldtext::Trim(roomIn);
  if (!rooms::PlainRoomName(room)) return 0;
  int mode = 0;
  const std::string no = NumberInRoom(room, &mode);
  if (no.empty()) return 0;
  if (mode == roombill::kReversing) return FinishVoid(room);
  BillRecords records;
  if (!RecordsFromRoomFiles(room, no, &records)) {
    Tell(*this, "帐单 " + no + " 结帐未完成,房台文件不能打开!");
    return 1;
  }
  const std::string failure = LogAndMarkRoom(*this, room, no, true, records);
  if (!failure.empty()) {
    Tell(*this, failure);
    return 1;
  }
  EmptyRoomFiles(room);
  Tell(*this, "上次结帐未完成,已补结帐单 " + no + "\n请重印帐单!");
  return 0;
}

void CProc::SettleAndPrintBill() {
  mem[kReadRoom].Attach(&images.readroom);
  mem[kCurBill].Attach(&images.cur_bill);
  mem[kCurFood].Attach(&images.cur_food);
  mem[kCurFeel].Attach(&images.cur_feel);
  const std::string room = fieldtext::Trim(cur_room_no.Get());
  // A void the claim could not finish is finished first; the screen then has to load
  // the room anew, as its images hold what the void left.
  if (int mode = 0; !NumberInRoom(room, &mode).empty() && mode == roombill::kReversing) {
    FinishVoid(room);
    return;
  }
  if (ComputeBill(true) == 0) return;

  CMemDbf& food = mem[kCurFood];
  if (food.Refresh() == 0) {
    FreeEmptyRoom(room);
    UnlockRoom();
    menu_level = 1;
    return;
  }
  if (feature.demo.load() == 0 && CheckBillPrinter() != 0 && feature.vuzariv.load() == 0) {
    Tell(*this, "印机有问题，不能结帐!");
    return;
  }
  if (!rooms::FindRoom(mem[kReadRoom], room)) return;

  // A number left in the room's bill file is this bill's: settling again goes on with it.
  std::string no = NumberInRoom(room);
  const bool resumed = !no.empty();
  if (!resumed) {
    NextBillNo(no);
    no = fieldtext::Trim(no);
    if (no.empty()) {
      Tell(*this, "取不到帐单号,不能结帐!\n请稍后再试。");
      return;
    }
  }
  LastErrorCode() = 0;

  CMemDbf& bill = mem[kCurBill];
  bill.GoTop();
  bill.SetString("bill_no", no);
  bill.SetString("checker", user_no.Get());
  bill.SetString("check_name", disp_name.Get());
  const bool clearLineDiscounts = bill.GetMoney("agio_ramt") == 0;
  for (food.GoTop(); OnRecord(food); food.Skip(1)) {
    food.SetString("bill_no", no);
    if (clearLineDiscounts) {
      food.SetInt("agio_rate", 0);
      food.SetInt("agio_ramt", 0);
    }
  }
  CMemDbf& feel = mem[kCurFeel];
  for (feel.GoTop(); OnRecord(feel); feel.Skip(1)) feel.SetString("bill_no", no);

  BillRecords records;
  bill.GoTop();
  records.bill = bill.ReadRecords(1);
  records.bill_sum = bill.GetMoney("bill_sum");
  records.food = AllRecords(images.cur_food, &records.food_count);
  records.feel = AllRecords(images.cur_feel, &records.feel_count);
  if (int cause = WriteRoomBill(room, records.bill); cause != 0) {
    Tell(*this, "帐单 " + no + " 不能写入房台帐单!\n" + GetFileErrorText(cause));
    return;
  }
  const std::string failure = LogAndMarkRoom(*this, room, no, resumed, records);
  if (!failure.empty()) {
    Tell(*this, failure);
    return;
  }
  menu_level = 1;

  bill.GoTop();
  if (feature.vuzariv.load() != 0) {
    PrintBillLpt(no);
  } else {
    BuildBillDocument(no);
    if (feature.print.load() != 0)
      SavePrintJob(&printline::BillPrintBuffer(), "PT", no);
    else
      PrintBillBuffer();
  }
  EmptyRoomFiles(room);
  UnlockRoom();
}
