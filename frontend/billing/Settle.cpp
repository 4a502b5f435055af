// Settling the current room: the bill numbered, logged, printed and the room freed.
//
// Order of the writes, so that a station killed anywhere leaves either a room that still
// has its lines and an unknown number, or a bill that the next claim of the room can
// finish from the room's own files:
//   1. the order lines as computed go into the room's food file;
//   2. the three day logs are held (shared) up to step 6, so a day close can neither
//      take them half way nor move the business day meanwhile;
//   3. the number is taken, and noted with its business day beside the room's bill file;
//   4. the stamped bill record goes into the room's bill file (a number there marks a
//      settlement in progress);
//   5. food_log, feel_log, then bill_log, each skipped when it already holds the bill,
//      and the note says the logs hold it;
//   6. the readroom.KUV row, written whole in one write, skipped when it has the number;
//   7. the document;
//   8. the food, feel and last the bill file are emptied, then the note removed.
// A number left in the room's bill file is the bill's own only within the business day
// it was drawn on: after a day close the bill is given a new one.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frontend/billing/BillNumbers.h"
#include "frontend/billing/DayLogs.h"
#include "frontend/billing/RoomBillMark.h"
#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "common/core/StationIdentity.h"
#include "frontend/printing/PrintHooks.h"
#include "frontend/printing/PrintBuffers.h"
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

// What a settled line keeps of its discount. A bill without line discounts logs its
// lines without rate or amount, except a line with a single-item discount: the bill's
// computation counts that discount only while the line keeps its rate, so the bill taken
// up again comes to what was settled.
bool ClearsLineDiscount(int64_t billLineDiscounts, int64_t singleItem) {
  return billLineDiscounts == 0 && singleItem == 0;
}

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

// The bill's records from the room's own files, stamped with the number as the
// settlement stamps the images (a kill may have come before the images reached a log).
bool RecordsFromRoomFiles(const std::string& room, const std::string& no, BillRecords* out) {
  CDbf bill, food, feel;
  if (bill.Open(rooms::RoomFile("bill", room)) != 0 || food.Open(rooms::RoomFile("food", room)) != 0 ||
      feel.Open(rooms::RoomFile("feel", room)) != 0)
    return false;
  bill.GoTop();
  if (!OnRecord(bill)) return false;
  out->bill = bill.GetRecords(1);
  bill.FillString(&out->bill, "bill_no", no);
  out->bill_sum = bill.GetMoney("bill_sum");
  const int64_t lineDiscounts = bill.GetMoney("agio_ramt");
  const std::string lines = AllRecords(food, &out->food_count);
  const size_t foodLen = static_cast<size_t>(food.RecordLength());
  for (int i = 0; i < out->food_count; ++i) {
    std::string rec = lines.substr(i * foodLen, foodLen);
    food.FillString(&rec, "bill_no", no);
    const int64_t singleItem =
        food.FindField("agio_sfood") == 0
            ? fieldtext::ParseInt64(std::string_view(rec).substr(food.CurrentFieldOffset(),
                                                                 static_cast<size_t>(food.CurrentFieldLength())))
            : 0;
    if (ClearsLineDiscount(lineDiscounts, singleItem)) {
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

int WriteFailure() {
  const int cause = CauseFromSysError(LastErrorCode());
  return cause != causeNone ? cause : causeGeneric;
}

// Step 1: the order-line image, as the bill was computed from it, into the room's food
// file: a settlement finished from the room's files then logs the very same lines.
// 0 or the cause.
int WriteComputedLines(const std::string& room) {
  CDbf file;
  if (int cause = file.Open(rooms::RoomFile("food", room)); cause != 0) return cause;
  CMemDbf image;
  image.Attach(&images.cur_food);
  try {
    file.ReadCount();
    const int have = static_cast<int>(file.RecordCount());
    const int want = image.GetCount();
    // Lines the screen does not have came from elsewhere: not this bill's to settle.
    if (have > want) return causeGeneric;
    for (int n = 1; n <= have; ++n) {
      image.Go(n);
      file.Go(n);
      const std::string line = image.ReadRecords(1);
      if (file.GetRecords(1) != line && !file.PutRecord(line)) return WriteFailure();
    }
    if (want > have) {
      image.Go(have + 1);
      file.AppendRecords(image.ReadRecords(want - have), want - have);
      file.ReadCount();
      if (static_cast<int>(file.RecordCount()) != want) return WriteFailure();
    }
  } catch (const CFileException& e) {
    return e.m_cause != causeNone ? e.m_cause : causeGeneric;
  }
  return 0;
}

// Step 2: the three logs, held shared from before the number is known to the last
// append.
struct HeldLogs {
  CDbf food, feel, bill;
  // 0, or the cause with *failed naming the log that did not open.
  int Open(std::string* failed) {
    const std::pair<CDbf*, const char*> logs[] = {{&food, "food_log.KUV"}, {&feel, "feel_log.KUV"}, {&bill, "bill_log.KUV"}};
    for (const auto& [log, file] : logs) {
      *failed = file;
      if (int cause = daylogs::Open(*log, file); cause != 0) return cause;
    }
    return 0;
  }
  void Close() {
    for (CDbf* log : {&food, &feel, &bill})
      if (log->IsOpen()) log->Close();
  }
  // Whether a log holds a record of the room's bill no.
  bool HoldAny(const std::string& no, const std::string& room) {
    return daylogs::FindBill(food, no, room) > 0 || daylogs::FindBill(feel, no, room) > 0 ||
           daylogs::FindBill(bill, no, room) > 0;
  }
  // A new number, refused when the day's bill_log has it already.
  billno::Drawn Draw() {
    return billno::Draw([this](const std::string& no) { return daylogs::FindBill(bill, no) > 0; });
  }
};

std::string LogsFailureText(const std::string& failed, int cause) {
  return "帐单不能记入日志,请稍后再结帐!\n" + daylogs::FailureText(failed, cause);
}

// What a number left in the room's bill file is, judged with the logs held.
enum class LeftNumber {
  kGoOn,    // the bill's own: settling goes on with it
  kLogged,  // the logs took the whole bill (perhaps on a day closed since)
  kStale,   // drawn on a day closed since and never logged: the bill needs a new one
};
LeftNumber Judge(const std::string& room, const std::string& no, HeldLogs& logs, const std::string& today,
                 roombill::NumberNote* note) {
  const bool noted = roombill::ReadNote(room, no, note);
  if (noted && note->logged) return LeftNumber::kLogged;
  if (noted && note->day == today) return LeftNumber::kGoOn;
  // Drawn on another day: logs that hold part of this room's bill are still that day's
  // (a close run again after a kill keeps them); another room's bill of that number is
  // the new day's own.
  return logs.HoldAny(no, room) ? LeftNumber::kGoOn : LeftNumber::kStale;
}

std::string RenumberedText(const std::string& old, const roombill::NumberNote& note, const std::string& no) {
  return "帐单号 " + old + " 属于已清机的营业日" + (note.day.empty() ? "" : " " + note.day) + ",本帐单改用新帐单号 " +
         no + "!";
}

// Step 5: the three logs, each skipped when it holds the bill already. 0, or the cause
// with *failed naming the log.
int WriteLogs(HeldLogs& logs, const std::string& no, bool mayHoldAlready, BillRecords& r, std::string* failed) {
  int remark = 0;
  *failed = "food_log.KUV";
  const int found = mayHoldAlready ? daylogs::FindBill(logs.food, no) : 0;
  if (found > 0) {
    remark = found - 1;
  } else if (int cause = daylogs::AppendTogether(logs.food, r.food, r.food_count, &remark); cause != 0) {
    return cause;
  }
  *failed = "feel_log.KUV";
  if (!(mayHoldAlready && daylogs::FindBill(logs.feel, no) > 0))
    if (int cause = daylogs::AppendTogether(logs.feel, r.feel, r.feel_count); cause != 0) return cause;
  *failed = "bill_log.KUV";
  if (mayHoldAlready && daylogs::FindBill(logs.bill, no) > 0) return 0;
  logs.bill.FillInt(&r.bill, "remark", remark);
  return daylogs::AppendTogether(logs.bill, r.bill, 1);
}

// Step 6: the room's row of readroom.KUV, built whole and written in one write, so a
// kill never leaves the day's sums counted twice. Skipped when the row has the number
// and is settled, or (carriedIsEnough) has the number and is no longer in use (freed by
// the payment since). A row in use still carrying the number is not this bill's write:
// numbers start again each business day, so it is an earlier bill's. 0, or the cause.
int WriteRoomRow(CProc& proc, const std::string& room, const std::string& no, int64_t billSum,
                 bool carriedIsEnough = false) {
  CDbf table;
  if (int cause = daylogs::OpenShared(table, run_path.Get() + "\\readroom.KUV"); cause != 0) return cause;
  if (!rooms::FindRoom(table, room)) return 0;
  const int status = table.GetInt("status");
  const bool inUse = status == 3 || status == 4;
  if (fieldtext::Trim(table.GetString("bill_no", false)) == no && (status == 5 || (carriedIsEnough && !inUse)))
    return 0;
  std::string row = table.GetRecords(1);
  const int64_t daySum = table.GetMoney("bill_sum") + billSum;
  const int dayGuests = table.GetInt("poll_sum") + table.GetInt("poll");
  bool ok = FillMoney(table, &row, "bill_amt", billSum) && FillMoney(table, &row, "bill_sum", daySum) &&
            table.FillInt(&row, "poll_sum", dayGuests) && table.FillString(&row, "bill_name", disp_name.Get()) &&
            table.FillString(&row, "bill_time", proc.GetTimeString()) && table.FillString(&row, "bill_no", no) &&
            table.FillInt(&row, "status", 5);
  if (!ok) return causeGeneric;
  if (table.PutRecord(row)) return 0;
  return WriteFailure();
}

// Step 8: the food, the feel and last the bill file emptied, then the note removed. A
// file that does not open keeps its records; the number in the bill file then lets the
// next claim finish.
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
  roombill::RemoveNote(room);
}

// Steps 5 and 6 from the records given, the note marked between them; "" or the
// message to show.
std::string LogAndMarkRoom(CProc& proc, const std::string& room, const std::string& no, bool mayHoldAlready,
                           HeldLogs& logs, roombill::NumberNote note, BillRecords& records) {
  std::string failed;
  if (int cause = WriteLogs(logs, no, mayHoldAlready, records, &failed); cause != 0)
    return "帐单 " + no + " 不能记入日志,请稍后再结帐!\n" + daylogs::FailureText(failed, cause);
  note.number = no;
  note.logged = true;
  roombill::WriteNote(room, note);
  if (int cause = WriteRoomRow(proc, room, no, records.bill_sum); cause != 0)
    return "帐单 " + no + " 不能写入房台状态,请稍后再结帐!\n" + daylogs::FailureText("readroom.KUV", cause);
  return {};
}

// A bill the logs hold whole: the room's row (unless it has the number already, perhaps
// from a day closed since) and its emptied files. "" or the message to show.
std::string FinishLogged(CProc& proc, const std::string& room, const std::string& no) {
  CDbf bill;
  int64_t billSum = 0;
  if (bill.Open(rooms::RoomFile("bill", room)) == 0) {
    bill.GoTop();
    if (OnRecord(bill)) billSum = bill.GetMoney("bill_sum");
    bill.Close();
  }
  if (int cause = WriteRoomRow(proc, room, no, billSum, true); cause != 0)
    return "帐单 " + no + " 不能写入房台状态,请稍后再结帐!\n" + daylogs::FailureText("readroom.KUV", cause);
  EmptyRoomFiles(room);
  return {};
}

// Step 3 for a bill that has no number of its own: drawn, stamped into the records and
// noted. "" or the message to show.
std::string NumberTheBill(HeldLogs& logs, const std::string& room, std::string* no, roombill::NumberNote* note) {
  const billno::Drawn drawn = logs.Draw();
  if (drawn.result != billno::Drawn::kDrawn) return billno::RefusalText(drawn) + "\n不能结帐!";
  *no = drawn.number;
  *note = {drawn.number, drawn.day, false};
  if (!roombill::WriteNote(room, *note))
    return "帐单 " + *no + " 不能写入房台帐单!\n" + CProc::GetFileErrorText(FailureCause());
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
  const std::string left = NumberInRoom(room, &mode);
  if (left.empty()) return 0;
  if (mode == roombill::kReversing) return FinishVoid(room);
  const std::string unfinished = "帐单 " + left + " 结帐未完成";
  HeldLogs logs;
  std::string failed, today;
  if (int cause = logs.Open(&failed); cause != 0) {
    Tell(*this, unfinished + ",请稍后再开此台!\n" + daylogs::FailureText(failed, cause));
    return 1;
  }
  if (int cause = billno::Today(&today); cause != 0) {
    Tell(*this, unfinished + ",请稍后再开此台!\n" + daylogs::FailureText("accounts.KUV", cause));
    return 1;
  }
  roombill::NumberNote note;
  const LeftNumber judged = Judge(room, left, logs, today, &note);
  if (judged == LeftNumber::kLogged) {
    const std::string failure = FinishLogged(*this, room, left);
    Tell(*this, failure.empty() ? "上次结帐未完成,帐单 " + left + " 已记帐\n请重印帐单!" : failure);
    return failure.empty() ? 0 : 1;
  }
  std::string no = left, renumbered;
  if (judged == LeftNumber::kStale) {
    roombill::NumberNote fresh;
    if (std::string refusal = NumberTheBill(logs, room, &no, &fresh); !refusal.empty()) {
      Tell(*this, unfinished + "!\n" + refusal);
      return 1;
    }
    renumbered = RenumberedText(left, note, no) + "\n";
    note = fresh;
  }
  BillRecords records;
  if (!RecordsFromRoomFiles(room, no, &records)) {
    Tell(*this, unfinished + ",房台文件不能打开!");
    return 1;
  }
  if (no != left)
    if (int cause = WriteRoomBill(room, records.bill); cause != 0) {
      Tell(*this, unfinished + "!\n" + daylogs::FailureText("bill" + room + ".KUV", cause));
      return 1;
    }
  const std::string failure = LogAndMarkRoom(*this, room, no, no == left, logs, note, records);
  if (!failure.empty()) {
    Tell(*this, failure);
    return 1;
  }
  logs.Close();
  EmptyRoomFiles(room);
  Tell(*this, renumbered + "上次结帐未完成,已补结帐单 " + no + "\n请重印帐单!");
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

  CMemDbf& bill = mem[kCurBill];
  bill.GoTop();
  for (food.GoTop(); OnRecord(food); food.Skip(1))
    if (ClearsLineDiscount(bill.GetMoney("agio_ramt"), food.GetMoney("agio_sfood"))) {
      food.SetInt("agio_rate", 0);
      food.SetInt("agio_ramt", 0);
    }
  if (int cause = WriteComputedLines(room); cause != 0) {
    Tell(*this, "帐单不能写入房台文件,请稍后再结帐!\n" + daylogs::FailureText("food" + room + ".KUV", cause));
    return;
  }
  HeldLogs logs;
  std::string failed, today;
  if (int cause = logs.Open(&failed); cause != 0) {
    Tell(*this, LogsFailureText(failed, cause));
    return;
  }

  // A number left in the room's bill file is this bill's while its business day lasts.
  const std::string left = NumberInRoom(room);
  std::string no = left, renumbered;
  roombill::NumberNote note;
  bool resumed = false;
  if (!left.empty()) {
    if (int cause = billno::Today(&today); cause != 0) {
      Tell(*this, "取不到营业日期,不能结帐!\n" + daylogs::FailureText("accounts.KUV", cause));
      return;
    }
    switch (Judge(room, no, logs, today, &note)) {
      case LeftNumber::kLogged: {
        // The whole bill is in the logs already: only the room is left to free.
        const std::string failure = FinishLogged(*this, room, no);
        Tell(*this, failure.empty() ? "帐单 " + no + " 已经结帐,请重印帐单!" : failure);
        if (failure.empty()) {
          UnlockRoom();
          menu_level = 1;
        }
        return;
      }
      case LeftNumber::kGoOn:
        resumed = true;
        break;
      case LeftNumber::kStale:
        break;
    }
  }
  if (!resumed) {
    const roombill::NumberNote stale = note;
    if (std::string refusal = NumberTheBill(logs, room, &no, &note); !refusal.empty()) {
      Tell(*this, refusal);
      return;
    }
    if (!left.empty()) renumbered = RenumberedText(left, stale, no);
  }
  LastErrorCode() = 0;

  bill.GoTop();
  bill.SetString("bill_no", no);
  bill.SetString("checker", user_no.Get());
  bill.SetString("check_name", disp_name.Get());
  for (food.GoTop(); OnRecord(food); food.Skip(1)) food.SetString("bill_no", no);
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
  const std::string failure = LogAndMarkRoom(*this, room, no, resumed, logs, note, records);
  if (!failure.empty()) {
    Tell(*this, failure);
    return;
  }
  logs.Close();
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
  if (!renumbered.empty()) Tell(*this, renumbered);
}
