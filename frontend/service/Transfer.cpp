// Table transfer: the open table with its lines moves to another room.
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <thread>

#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "frontend/core/Session.h"
#include "common/core/RoomFiles.h"
#include "frontend/service/Rooms.h"
#include "frontend/shell/Login.h"
#include "frontend/shell/Threads.h"
#include "platform/file/FileSystem.h"
#include "storage/FieldText.h"

using namespace rooms;

std::atomic<int> cur_guests{0};

namespace {

void Append(CDbf& table, const Records& r) {
  if (r.count > 0) table.AppendRecords(r.bytes, r.count);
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

  RoomClaim claim;
  if (int r = ClaimRoom(target, &claim); r != 0) return r;
  // A split left half done into or out of the target is finished before a table moves
  // in, so its moved line never meets a moved line of the same key; the operator is told.
  if (proc.FinishSplit(target) != 0) return 8;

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
  claim.hold.Close();
  AdoptRoomLock(std::move(claim.lock));
  cur_room_no.Set(target);
  hold_path.Set(RoomFile("room", target));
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
