// Table transfer: the open table with its lines moves to another room.
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <thread>

#include "frontend/core/FeatureFlags.h"
#include "frontend/core/Globals.h"
#include "frontend/core/Images.h"
#include "frontend/core/Proc.h"
#include "frontend/core/Session.h"
#include "frontend/service/RoomFiles.h"
#include "frontend/service/Rooms.h"
#include "frontend/shell/Login.h"
#include "frontend/shell/Threads.h"
#include "platform/file/FileSystem.h"
#include "storage/FieldText.h"

using namespace rooms;

std::atomic<int> cur_guests{0};

namespace {

// The records of a table image as raw bytes, with their count.
struct Records {
  std::string bytes;
  int count = 0;
};

Records RecordsOf(CMemFile& file) {
  CMemDbf cursor;
  cursor.Attach(&file);
  Records r;
  r.count = cursor.GetCount();
  const size_t from = static_cast<size_t>(cursor.GetHeaderLength());
  const size_t length = static_cast<size_t>(r.count) * static_cast<size_t>(cursor.GetRecordLength());
  if (r.count > 0 && file.Bytes().size() >= from + length) r.bytes = file.Bytes().substr(from, length);
  else r.count = 0;
  return r;
}

// An order-line key: four characters of prefix and a number below 10000 as "%4d".
std::string MakeKey(const std::string& prefix, int number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%4d", number);
  return fieldtext::FitText(prefix, 4) + digits;
}

// A key with the same prefix that none of used holds: one above the highest number of
// that prefix, else the lowest free one.
std::string FreshKey(const std::string& key, const std::set<std::string>& used) {
  const std::string prefix = fieldtext::FitText(key, 4);
  int highest = 0;
  for (const std::string& k : used)
    if (k.size() >= 8 && k.compare(0, 4, prefix) == 0)
      highest = std::max(highest, fieldtext::ParseInt(k.substr(4)));
  if (highest < 9999) return MakeKey(prefix, highest + 1);
  for (int n = 1; n <= 9999; ++n)
    if (!used.count(MakeKey(prefix, n))) return MakeKey(prefix, n);
  return std::string();
}

// Gives each moved order line whose key the target already uses a new key, and moves
// the tastes of such a line along with it.
void Rekey(CMemFile& food, CMemFile& feel, std::set<std::string> used) {
  CMemDbf lines;
  lines.Attach(&food);
  std::map<std::string, std::string> renamed;
  std::vector<std::pair<int, std::string>> changes;
  for (lines.GoTop(); !lines.IsEof(); lines.Skip(1)) {
    const std::string key = fieldtext::FitText(lines.GetString("no", false), 8);
    if (used.count(key)) {
      const std::string fresh = FreshKey(key, used);
      if (fresh.empty()) continue;
      renamed[key] = fresh;
      changes.emplace_back(lines.GetRecNo(), fresh);
      used.insert(fresh);
    } else {
      used.insert(key);
    }
  }
  for (const auto& [record, fresh] : changes) {
    lines.Go(record);
    lines.SetString("no", fresh);
  }
  if (renamed.empty()) return;
  CMemDbf tastes;
  tastes.Attach(&feel);
  for (tastes.GoTop(); !tastes.IsEof(); tastes.Skip(1)) {
    auto it = renamed.find(fieldtext::FitText(tastes.GetString("no", false), 8));
    if (it != renamed.end()) tastes.SetString("no", it->second);
  }
}

// The keys of the order lines already in the target's food file.
std::set<std::string> KeysIn(CDbf& food) {
  std::set<std::string> keys;
  for (food.GoTop(); OnRecord(food); food.Skip(1))
    keys.insert(fieldtext::FitText(food.GetString("no", false), 8));
  return keys;
}

void Append(CDbf& table, const Records& r) {
  if (r.count > 0) table.AppendRecords(r.bytes, r.count);
}

// Takes back the records appended after the table held `before` records, so a transfer
// that fails half way leaves no line twice on the target when it is tried again. False
// when a line could not be taken back (the table refuses its writes).
bool TakeBack(CDbf& table, uint32_t before) {
  if (!table.IsOpen()) return true;
  bool all = true;
  try {
    table.ReadCount();
    bool any = false;
    for (uint32_t r = before + 1; r <= table.RecordCount(); ++r) {
      table.Go(static_cast<int>(r));
      if (table.Delete()) any = true;
      else all = false;
    }
    if (any) table.Pack();
  } catch (const CFileException&) {
    all = false;
  }
  return all;
}

// Takes back every line moved into the four target tables; the first failure's cause
// stays in the last-error code.
void TakeBackAll(CDbf* const (&tables)[4], const uint32_t (&before)[4]) {
  const int cause = LastErrorCode();
  for (int i = 0; i < 4; ++i) TakeBack(*tables[i], before[i]);
  LastErrorCode() = cause;
}



}  // namespace

int MoveTableTo(CProc& proc, const std::string& targetIn, std::string* sourceName) {
  const std::string target = fieldtext::Trim(targetIn);
  const std::string source = fieldtext::Trim(cur_room_no.Get());
  // Only a room of readroom.KUV ever names a file.
  if (!RoomInReadroom(target)) return 1;

  // Claim the target: its lock file, then its hold file held by this transfer.
  std::unique_ptr<CFile> targetLock;
  if (int r = ClaimLockFile(LockFile(target), RoomTemplate("log"), &targetLock); r != 0) return r;
  const std::string holdPath = RoomFile("room", target);
  if (!EnsureFolder(tmp_path + "\\room") || !CopyFile(RoomTemplate("room"), holdPath, false)) return 2;
  CDbf targetHold;
  const int holdCause = targetHold.Open(holdPath, true);
  if (holdCause != 0) {
    LastErrorCode() = holdCause;
    return 4;
  }

  CDbf readroom;
  int cause = readroom.Open(run_path + "\\readroom.KUV");
  if (cause != 0 || !FindRoom(readroom, target)) {
    LastErrorCode() = cause;
    return 7;
  }
  if (!readroom.SetString("work_no", station_no.Get()) || !readroom.SetString("user_name", HolderName())) {
    LastErrorCode() = FailureCause();
    return 7;
  }
  const int status = readroom.GetInt("status");
  const std::string targetStyle = readroom.GetString("style_no", false);
  const std::string targetFloor = readroom.GetString("floor_no", false);
  std::string targetNamc = readroom.GetString("room_namc");
  std::string targetName = readroom.GetString("room_name");
  if (status > 4) return 5;
  const bool freeTarget = status < 3;
  if (freeTarget && proc.CreateRoomFiles(target) != 0) return 6;

  // Every target file is open before the first line moves, so a failure moves nothing.
  CDbf bill, food, feel, pay;
  if ((freeTarget && bill.Open(RoomFile("bill", target)) != 0) ||
      food.Open(RoomFile("food", target)) != 0 || feel.Open(RoomFile("feel", target)) != 0 ||
      pay.Open(RoomFile("pay", target)) != 0)
    return 6;

  const std::string sourceStyle = cur_style_no.Get();
  cur_style_no.Set(targetStyle);
  proc.LoadServiceCharge();

  // The source's lines, worked on in copies: the current-room images stay the
  // source's until the target is loaded.
  std::unique_ptr<CMemFile> billCopy = images.cur_bill.Copy();
  std::unique_ptr<CMemFile> foodCopy = images.cur_food.Copy();
  std::unique_ptr<CMemFile> feelCopy = images.cur_feel.Copy();
  std::unique_ptr<CMemFile> payCopy = images.cur_pay.Copy();
  const uint32_t before[] = {bill.IsOpen() ? bill.RecordCount() : 0, food.RecordCount(), feel.RecordCount(),
                             pay.RecordCount()};
  CDbf* const tables[] = {&bill, &food, &feel, &pay};
  try {
    if (freeTarget) {
      CMemDbf record;
      record.Attach(billCopy.get());
      record.GoTop();
      if (!record.IsEof()) {
        record.SetString("room_no", target);
        record.SetString("room_name", targetNamc);
        record.SetInt("charge", proc.cover);
        record.SetInt("chargerate", proc.cover_rate);
        record.SetString("bill_mode", "0");
        record.SetString("floor_no", targetFloor);
        record.SetString("style_no", targetStyle);
        std::string line(static_cast<size_t>(record.GetRecordLength()), ' ');
        record.ReadRecord(line.data());
        bill.AppendRecords(line, 1);
      }
    } else {
      Rekey(*foodCopy, *feelCopy, KeysIn(food));
    }
    Append(food, RecordsOf(*foodCopy));
    Append(feel, RecordsOf(*feelCopy));
    Append(pay, RecordsOf(*payCopy));
  } catch (const CFileException& e) {
    LastErrorCode() = e.m_cause != causeNone ? e.m_cause : causeGeneric;
    cur_style_no.Set(sourceStyle);
    TakeBackAll(tables, before);
    return 6;
  }

  // Statuses in one pass: the target open, then the source free. A write that does not
  // happen puts back the statuses already written and takes back the moved lines, so the
  // map never shows the table in two rooms, or in none.
  bool written = FindRoom(readroom, target) && readroom.SetInt("status", 3);
  if (written && FindRoom(readroom, source)) {
    const std::string amount = readroom.GetString("bill_amt", false);
    const int sourceStatus = readroom.GetInt("status");
    if (!readroom.SetString("bill_amt", " ") || !readroom.SetInt("status", 1)) {
      written = false;
      const int cause = FailureCause();
      readroom.SetString("bill_amt", amount);
      readroom.SetInt("status", sourceStatus);
      LastErrorCode() = cause;
    }
  }
  if (!written) {
    const int cause = FailureCause();
    if (FindRoom(readroom, target)) readroom.SetInt("status", status);
    readroom.Close();
    cur_style_no.Set(sourceStyle);
    LastErrorCode() = cause;
    TakeBackAll(tables, before);
    return 7;
  }
  readroom.Close();
  bill.Close();
  food.Close();
  feel.Close();
  pay.Close();

  // Release the source's hold; the target's lock file, already held, becomes this
  // station's room lock and its hold file goes to the table-lock thread.
  hold_request.store(0);
  WaitHoldReleased();
  targetHold.Close();
  AdoptRoomLock(std::move(targetLock));
  cur_room_no.Set(target);
  hold_path.Set(holdPath);
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  hold_request.store(1);
  proc.LoadRoomFiles(target);

  if (sourceName) *sourceName = cur_room_disp.Get();
  if (targetNamc.empty()) targetNamc = target;
  if (targetName.empty()) targetName = target;
  cur_room_namc.Set(targetNamc);
  cur_room_name.Set(targetName);
  cur_room_disp.Set(lang_flag.load() ? targetName : targetNamc);
  return 0;
}

int CProc::TransferTable() {
  std::string target;
  {
    CLogin dlg;
    dlg.prompt_mode = 19;
    dlg.input_limit = 4;
    dlg.message_text = "房间编号";
    dlg.DoModal();
    if (dlg.result_code != 0) return 1;
    target = fieldtext::FitText(dlg.typed_text, 4);
  }
  if (refresh_tick.exchange(0) != 0) LoadFileImage(&images.readroom, run_path + "\\readroom.KUV", 0);
  CMemDbf rooms;
  rooms.Attach(&images.readroom);
  if (!FindRoom(rooms, target)) {
    ShowMessage(target + "号房间或桌台不存在!");
    return 1;
  }
  while (!target.empty() && target.back() == ' ') target.pop_back();
  if (target.empty()) return 1;
  const std::string kv = "|ISOK|确认|ISNO|否|MSGI|转台提示|MES1|" + cur_room_no.Get() + ":->" + target +
                           " |MES2|确认转台?|";
  if (ShowInfo(24, kv, "") != 1) return 1;

  std::string sourceName;
  const int result = MoveTableTo(*this, target, &sourceName);
  if (result != 0) {
    // A write that did not happen is told, not passed over: the table stays where it was.
    if (result == 6 || result == 7) {
      const int cause = FailureCause();
      ShowMessage(GetFileErrorText(cause));
      LastErrorCode() = cause;
    }
    return result;
  }

  if (feature.trunprt.load() &&
      ShowInfo(24, "|ISOK|通知|ISNO|否|MSGI|转台提示|MES1|是否通知厨房?|MES2||", "") != 1)
    return 0;
  PrintTransferTicket(sourceName, cur_room_disp.Get());
  return 0;
}
