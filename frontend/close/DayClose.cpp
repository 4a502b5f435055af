// The day close (清机): every bill paid and every table free, the day's logs archived
// and reported, then emptied with the day's counters, and the business date moved on.
// The logs are held from the first read to the end, and a journal in day_path lets a
// close that was killed half way be run again to its end.
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "frontend/billing/DayLogs.h"
#include "frontend/billing/HandOverJournal.h"
#include "frontend/close/DayClose.h"
#include "frontend/close/ReportBody.h"
#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "common/core/ImageRecords.h"
#include "frontend/core/Images.h"
#include "common/core/Money.h"
#include "frontend/core/Session.h"
#include "common/printing/PrintLine.h"
#include "frontend/printing/PrintBuffers.h"
#include "platform/file/FileSystem.h"
#include "storage/RecordFields.h"

namespace {

using dayclose::CodeKey;
using dayclose::Journal;
using dayclose::LogBytes;
using dayclose::Logs;

constexpr int kYesNoMode = 24;
constexpr const char* kQuestion = "|ISOK|是|ISNO|否|MSGI|清机提示|MES1| |MES2|是否现在清机? |";
constexpr const char* kReadFailed = "读文件出错!";
constexpr const char* kNoBills = "没有结帐资料!";
constexpr const char* kArchiveFailed = "保存营业数据不成功!";
constexpr const char* kPrinterNotReady = "印机未准备好,不能清机!";
constexpr const char* kLogsBusy = "系统正在使用,锁定数据库不成功!";
constexpr size_t kNameWidth = 22;

std::string NameField(const char* stem) { return std::string(stem) + (lang_flag.load() ? "name" : "namc"); }

std::string Int(const char* format, long long v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// The bill, order-line and payment images take the logs' bytes.
void LoadDay(LogBytes& bytes) {
  dayclose::LoadImage(images.cur_bill, std::move(bytes[0]));
  dayclose::LoadImage(images.cur_food, std::move(bytes[1]));
  dayclose::LoadImage(images.cur_pay, std::move(bytes[4]));
}

// The first ordinary bill not fully paid, as its message; "" when every one is paid.
std::string FindUnpaid() {
  using namespace recordfields;
  CMemDbf bill;
  bill.Attach(&images.cur_bill);
  std::string unpaid;
  const Slot billMode = Locate(bill, "bill_mode"), billNo = Locate(bill, "bill_no"), sum = Locate(bill, "bill_sum"),
             paid = Locate(bill, "pay_sum"), room = Locate(bill, "room_no");
  EachRecordInPlace(bill, images.cur_bill, [&](int, std::string_view r) {
    if (unpaid.empty() && IntOf(r, billMode) == 0 && NumberOf(r, sum) > NumberOf(r, paid))
      unpaid = Text(r, room, false) + "未结帐,帐单号:" + Text(r, billNo, false) + ".";
  });
  return unpaid;
}

// A bill carrying a void_bill counts as voided, and the order lines of every voided and
// reversing bill take its mode, wherever they lie in the log (memory only).
void PairVoids() {
  using namespace recordfields;
  CMemDbf bill, food;
  bill.Attach(&images.cur_bill);
  food.Attach(&images.cur_food);
  std::unordered_map<std::string, int> modeOf;
  std::vector<int> voided;
  const Slot billMode = Locate(bill, "bill_mode"), billNo = Locate(bill, "bill_no"), voids = Locate(bill, "void_bill");
  EachRecordInPlace(bill, images.cur_bill, [&](int at, std::string_view r) {
    const int mode = IntOf(r, billMode);
    if (mode > 0) modeOf.emplace(Text(r, billNo, false), mode);
    else if (mode == 0 && !Text(r, voids).empty()) voided.push_back(at);
  });
  for (int at : voided) {
    bill.Go(at);
    bill.SetInt("bill_mode", 1);
  }
  if (modeOf.empty()) return;
  std::vector<std::pair<int, int>> marked;  // line, mode
  const Slot lineMode = Locate(food, "bill_mode"), lineBill = Locate(food, "bill_no");
  EachRecordInPlace(food, images.cur_food, [&](int at, std::string_view r) {
    if (IntOf(r, lineMode) != 0) return;
    const auto found = modeOf.find(Text(r, lineBill, false));
    if (found != modeOf.end()) marked.emplace_back(at, found->second);
  });
  for (const auto& [at, mode] : marked) {
    food.Go(at);
    food.SetInt("bill_mode", mode);
  }
}

// The first table in use, from readroom.KUV as it is now: its message, else "".
std::string FindOpenTable(std::string* failure) {
  CMemFile rooms;
  std::string bytes;
  if (!ReadWholeFile(run_path.Get() + "\\readroom.KUV", &bytes)) {
    *failure = daylogs::FailureText("readroom.KUV", FailureCause());
    return "";
  }
  rooms.SetBytes(std::move(bytes));
  CMemDbf room;
  room.Attach(&rooms);
  for (room.GoTop(); !room.IsEof(); room.Skip(1))
    if (room.GetInt("status") == 3) return room.GetString("room_no", false) + "未结帐!";
  return "";
}

// accounts.KUV today as the file holds it (trimmed); false when it cannot be read.
bool ReadToday(std::string* today) {
  CMemFile accounts;
  std::string bytes;
  if (!ReadWholeFile(run_path.Get() + "\\accounts.KUV", &bytes)) return false;
  accounts.SetBytes(std::move(bytes));
  CMemDbf a;
  a.Attach(&accounts);
  a.GoTop();
  *today = a.IsEof() ? "" : a.GetString("today");
  return true;
}

struct DishSums {
  std::string name;  // of the dish's first line, whatever its bill
  bool named = false;
  int portions = 0;
  int64_t money = 0;
};

// One walk over the day's order lines, summed by dish.
std::unordered_map<std::string, DishSums> SumByDish() {
  using namespace recordfields;
  std::unordered_map<std::string, DishSums> sums;
  CMemDbf line;
  line.Attach(&images.cur_food);
  const Slot dish = Locate(line, "food_no"), name = Locate(line, NameField("food_").c_str()),
             mode = Locate(line, "bill_mode"), tend = Locate(line, "tend"), amount = Locate(line, "amount"),
             money = Locate(line, "money");
  EntryBySpelling dishOf(sums, [](std::string_view spelled) { return CodeKey(fieldtext::Trim(spelled)); });
  EachRecordInPlace(line, images.cur_food, [&](int, std::string_view r) {
    DishSums& d = dishOf(TextOf(r, dish));
    if (!d.named) {
      d.name = Text(r, name, false);
      d.named = true;
    }
    if (IntOf(r, mode) != 0) return;
    if (IntOf(r, tend) <= 0) d.portions += IntOf(r, amount);
    d.money += NumberOf(r, money);
  });
  return sums;
}

// The member codes of every group dish.
std::unordered_map<std::string, std::unordered_set<std::string>> GroupMembers() {
  std::unordered_map<std::string, std::unordered_set<std::string>> members;
  CMemDbf grp;
  grp.Attach(&images.foodgrp);
  for (grp.GoTop(); !grp.IsEof(); grp.Skip(1))
    members[CodeKey(grp.GetString("grp_no"))].insert(CodeKey(grp.GetString("food_no")));
  return members;
}

// With oldsys, a group dish's name comes from foodname.KUV: the record its `no` points
// at when that is the dish's, else the dish's record found by number, and both images
// are linked again to each other.
std::string OldsysName(CMemDbf& dish) {
  CMemDbf names;
  names.Attach(&images.foodname);
  const std::string field = NameField("food_");
  const std::string key = CodeKey(dish.GetString("food_no"));
  const int at = dish.GetInt("no");
  if (at >= 1 && at <= names.Refresh()) {
    names.Go(at);
    if (CodeKey(names.GetString("food_no")) == key) return names.GetString(field, false);
  }
  for (names.GoTop(); !names.IsEof(); names.Skip(1)) {
    if (CodeKey(names.GetString("food_no")) != key) continue;
    names.SetInt("no", dish.GetRecNo());
    dish.SetInt("no", names.GetRecNo());
    return names.GetString(field, false);
  }
  return "";
}

// The close food list in the bill print buffer; false when it has no dish line.
bool BuildFoodList() {
  const auto sums = SumByDish();
  const auto members = GroupMembers();
  printline::Document doc(printline::BillPrintBuffer());
  doc.Start();
  doc.Add(" 17 1", "--- 清机列印食品 ---");
  doc.Add("  0 1", std::string(41, '-'));
  bool any = false;
  CMemDbf dish;
  dish.Attach(&images.food);
  const std::string nameField = NameField("food_");
  for (dish.GoTop(); !dish.IsEof(); dish.Skip(1)) {
    if (dish.GetInt("print") == 0) continue;
    if (dish.GetInt("food_mode") == 1) {
      const std::string name = feature.oldsys.load() ? OldsysName(dish) : dish.GetString(nameField, false);
      int portions = 0;
      int64_t money = 0;
      const auto group = members.find(CodeKey(dish.GetString("food_no")));
      if (group != members.end())
        for (const std::string& member : group->second) {
          const auto s = sums.find(member);
          if (s == sums.end()) continue;
          portions += s->second.portions;
          money += s->second.money;
        }
      doc.Add("  1 1", printline::Cut(name, kNameWidth) + Int("%7d", portions) + money::Text(money, 11));
      any = true;
      continue;
    }
    const auto s = sums.find(CodeKey(dish.GetString("food_no")));
    if (s == sums.end() || (s->second.portions == 0 && s->second.money == 0)) continue;
    doc.Add("  1 1", printline::Cut(s->second.name, kNameWidth) + Int("%10d", s->second.portions) +
                         money::Text(s->second.money, 10));
    any = true;
  }
  if (any) doc.Add(" -1-115");
  return any;
}

// The bill_date of the first bill, as stored.
std::string FirstBillDate() {
  CMemDbf bill;
  bill.Attach(&images.cur_bill);
  bill.GoTop();
  return bill.IsEof() ? "" : bill.GetString("bill_date", false);
}

// Per log, how many of its first records are the archived day's: 0 when the log was
// emptied already (what it holds now came later), else the archived count.
std::vector<int> StillArchived(const LogBytes& held, const LogBytes& archived) {
  std::vector<int> cut;
  for (size_t i = 0; i < held.size(); ++i) {
    const dayclose::Shape a = dayclose::ShapeOf(archived[i]), h = dayclose::ShapeOf(held[i]);
    bool same = a.count > 0 && h.count >= a.count && a.record == h.record && a.record > 0 &&
                held[i].size() >= h.header + size_t{a.count} * a.record &&
                archived[i].size() >= a.header + size_t{a.count} * a.record;
    // Record by record, the deletion mark aside: an emptying killed half way may have
    // marked some.
    for (uint32_t r = 0; same && r < a.count; ++r)
      same = held[i].compare(h.header + size_t{r} * h.record + 1, h.record - 1, archived[i],
                             a.header + size_t{r} * a.record + 1, a.record - 1) == 0;
    cut.push_back(same ? static_cast<int>(a.count) : 0);
  }
  return cut;
}

bool ReadArchive(const std::string& folder, LogBytes* bytes) {
  for (size_t i = 0; i < bytes->size(); ++i)
    if (!ReadWholeFile(folder + "\\" + Logs()[i].file, &(*bytes)[i])) return false;
  return true;
}

}  // namespace

void CProc::EndOfDay() {
  if (ShowInfo(kYesNoMode, kQuestion, "") == 0) return;
  SetWorkroomStatus(9);
  auto refuse = [this](const std::string& text) {
    CloseDayLogs();
    ShowMessage(text);
  };
  auto print = [this] {
    report::Settings settings = report::DayCloseSettings();
    settings.header = report::DayCloseHeader(*this, FirstBillDate());
    BuildReportBody(settings, nullptr);
    PrintBillBuffer();
    if (BuildFoodList()) PrintBillBuffer();
  };

  Journal journal;
  // The archive reaches the disk while the reports are printed and the tables backed up;
  // the logs are emptied only once it is there.
  DiskBatch archive;
  const bool resuming = dayclose::ReadJournal(&journal);
  if (resuming) ShowMessage("上次清机没有完成,现在继续: " + journal.date);
  // A hand-over a killed station left half done is finished before the bills are read
  // (an emptied close has read them already).
  if (!(resuming && journal.state == Journal::kEmptied)) {
    std::string left;
    handover::FinishRooms(*this, true, &left);
    if (!left.empty()) {
      refuse(left);
      return;
    }
  }
  // The logs are held from here to the end, so no bill is numbered while the business
  // day moves.
  if (OpenDayLogs() != 0) {
    for (const dayclose::Log& log : Logs())
      if (GetFileAttributes(day_path.Get() + "\\" + log.file) == kNoFile) {
        refuse(daylogs::FailureText(log.file, causeFileNotFound));
        return;
      }
    refuse(kLogsBusy);
    return;
  }
  if (resuming && journal.state == Journal::kEmptied) {
    // The logs were emptied: what they hold now belongs to the next day.
    LogBytes archived;
    if (ReadArchive(journal.folder, &archived)) {
      LoadDay(archived);
      PairVoids();
      print();
    }
    if (AdvanceBusinessDay(&journal.today) <= 1) dayclose::RemoveJournal();
    CloseDayLogs();
    return;
  }
  LogBytes held;
  if (!dayclose::ReadHeld(*this, &held)) {
    refuse(kReadFailed);
    return;
  }

  if (resuming && journal.state == Journal::kEmptying) {
    // Never archived again: the report comes from the archive, and only the logs that
    // still hold the archived records are emptied of them.
    LogBytes archived;
    if (!ReadArchive(journal.folder, &archived)) {
      refuse(kReadFailed);
      return;
    }
    day_log_cut = StillArchived(held, archived);
    LoadDay(archived);
    PairVoids();
  } else {
    // The checks read the bills; the other logs reach their images once archived.
    dayclose::LoadImage(images.cur_bill, held[0]);
    CMemDbf bill;
    bill.Attach(&images.cur_bill);
    bill.GoTop();
    if (bill.IsEof()) {
      refuse(kNoBills);
      return;
    }
    const std::string unpaid = FindUnpaid();
    if (!unpaid.empty()) {
      refuse(unpaid);
      return;
    }
    std::string failure;
    const std::string open = FindOpenTable(&failure);
    if (!failure.empty() || !open.empty()) {
      refuse(failure.empty() ? open : failure);
      return;
    }
    std::string today;
    if (!ReadToday(&today)) {
      refuse(daylogs::FailureText("accounts.KUV", FailureCause()));
      return;
    }
    const std::string date = today.empty() ? GetDateString() : today;
    if (!dayclose::ValidDate(date)) {
      refuse(dayclose::InvalidDateText(today));
      return;
    }
    if (!feature.demo.load() && CheckBillPrinter() != 0) {
      refuse(kPrinterNotReady);
      return;
    }
    // Only the journal's own folder is ever written again.
    if (!resuming) journal = {date, today, dayclose::FreeArchiveFolder(date), Journal::kArchiving, ""};
    if (!dayclose::WriteJournal(journal) || dayclose::WriteArchive(journal.folder, held, nullptr, &archive) != 0) {
      refuse(kArchiveFailed);
      return;
    }
    archive.FlushInBackground();
    day_log_cut.clear();
    // The bill image holds the bill log since the checks; the order lines and payments
    // join it.
    dayclose::LoadImage(images.cur_food, std::move(held[1]));
    dayclose::LoadImage(images.cur_pay, std::move(held[4]));
    PairVoids();
  }

  print();
  BackupTables("");
  journal.state = Journal::kEmptying;
  if (!archive.Flush() || !dayclose::WriteJournal(journal)) {
    refuse(kArchiveFailed);
    return;
  }
  const int notReset = ResetDay();
  day_log_cut.clear();
  if (notReset == 0) {
    journal.state = Journal::kEmptied;
    // Not written: the next close finds the logs emptied and resets the counters again.
    if (dayclose::WriteJournal(journal) && AdvanceBusinessDay(&journal.today) <= 1) dayclose::RemoveJournal();
  }
  CloseDayLogs();
}
