// Table transfer: the open table with its lines moves to another room.
#include <thread>

#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "frontend/core/Session.h"
#include "common/core/RoomFiles.h"
#include "frontend/service/Rooms.h"
#include "frontend/service/TransferJournal.h"
#include "frontend/shell/Login.h"
#include "frontend/shell/Threads.h"
#include "platform/file/FileSystem.h"
#include "storage/FieldText.h"

using namespace rooms;

std::atomic<int> cur_guests{0};

namespace {

// Takes back every line moved into the four target tables; the first failure's cause
// stays in the last-error code. false when a line could not be taken back.
bool TakeBackAll(transfer::TargetFiles& f, const uint32_t (&before)[4]) {
  const int cause = LastErrorCode();
  CDbf* const tables[] = {&f.bill, &f.food, &f.feel, &f.pay};
  bool all = true;
  for (int i = 0; i < 4; ++i) all = TakeBack(*tables[i], before[i]) && all;
  LastErrorCode() = cause;
  return all;
}

// Puts a room's status and amount back as they were; false when a write failed.
bool PutBack(CDbf& readroom, const std::string& room, int status, const std::string& amount) {
  if (!FindRoom(readroom, room)) return false;
  if (readroom.GetInt("status") == status && readroom.GetString("bill_amt", false) == amount) return true;
  return readroom.SetString("bill_amt", amount) && readroom.SetInt("status", status);
}

}  // namespace

int MoveTableTo(CProc& proc, const std::string& targetIn, std::string* sourceName) {
  const std::string target = fieldtext::Trim(targetIn);
  const std::string source = fieldtext::Trim(cur_room_no.Get());
  // Only a room of readroom.KUV ever names a file.
  if (!RoomInReadroom(target)) return 1;

  RoomClaim claim;
  if (int r = ClaimRoom(target, &claim); r != 0) return r;
  // A split or transfer left half done into or out of the target is finished before a
  // table moves in, so its moved lines never meet moved lines of the same key; the
  // operator is told.
  if (proc.FinishSplit(target) != 0 || transfer::FinishTransfers(proc, target) != 0) return 8;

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
  const std::string targetAmount = readroom.GetString("bill_amt", false);
  const std::string targetStyle = readroom.GetString("style_no", false);
  std::string targetNamc = readroom.GetString("room_namc");
  std::string targetName = readroom.GetString("room_name");
  if (status > 4) return 5;
  transfer::Journal j;
  j.source = source;
  j.target = target;
  j.freeTarget = status < 3;
  if (j.freeTarget && proc.CreateRoomFiles(target) != 0) return 6;

  // Every target file is open before the first line moves, so a failure moves nothing.
  transfer::TargetFiles tf;
  if (!transfer::OpenTarget(target, &tf).empty()) return 6;

  // The source's lines, worked on in copies: the current-room images stay the
  // source's until the target is loaded.
  std::unique_ptr<CMemFile> billCopy = images.cur_bill.Copy();
  std::unique_ptr<CMemFile> foodCopy = images.cur_food.Copy();
  std::unique_ptr<CMemFile> feelCopy = images.cur_feel.Copy();
  std::unique_ptr<CMemFile> payCopy = images.cur_pay.Copy();
  CDbf* const tables[] = {&tf.bill, &tf.food, &tf.feel, &tf.pay};
  for (int i = 0; i < 4; ++i) {
    tables[i]->ReadCount();
    j.before[i] = tables[i]->RecordCount();
  }
  if (j.freeTarget) j.bill = OwnBillRecord(proc, *billCopy, readroom, false);
  else Rekey(*foodCopy, *feelCopy, KeysIn(tf.food));
  j.food = RecordsOf(*foodCopy);
  j.feel = RecordsOf(*feelCopy);
  j.pay = RecordsOf(*payCopy);
  const int sourceStatus = FindRoom(readroom, source) ? readroom.GetInt("status") : 3;
  const std::string sourceAmount = readroom.GetString("bill_amt", false);
  readroom.Close();
  if (!transfer::WriteJournal(j)) return 6;

  // Takes the target's part back; the journal, set back to the target's steps first,
  // goes only once all of it is back, so a kill meanwhile leaves a transfer to finish.
  auto takeBack = [&] {
    const int failure = LastErrorCode();
    bool back = true;
    if (j.state == transfer::Journal::kSource) {
      j.state = transfer::Journal::kTarget;
      back = transfer::WriteJournal(j);
    }
    if (back && TakeBackAll(tf, j.before)) transfer::RemoveJournal(j);
    LastErrorCode() = failure;
  };
  if (!transfer::TargetSteps(j, tf).empty()) {
    takeBack();
    return 6;
  }
  j.state = transfer::Journal::kSource;
  if (!transfer::WriteJournal(j)) {
    takeBack();
    return 6;
  }
  // Statuses in one pass: the target open, then the source free. A write that does not
  // happen puts back the statuses and takes back the moved lines, so the map never shows
  // the table in two rooms, or in none; one that cannot be put back leaves the journal
  // for the next claim to finish.
  if (!transfer::StatusSteps(j).empty()) {
    const int failure = FailureCause();
    CDbf rows;
    if (rows.Open(run_path + "\\readroom.KUV") == 0 && PutBack(rows, source, sourceStatus, sourceAmount) &&
        PutBack(rows, target, status, targetAmount))
      takeBack();
    LastErrorCode() = failure;
    return 7;
  }
  transfer::RemoveJournal(j);
  for (CDbf* t : tables) t->Close();

  // Release the source's hold; the target's lock file, already held, becomes this
  // station's room lock and its hold file goes to the table-lock thread.
  cur_style_no.Set(targetStyle);
  proc.LoadServiceCharge();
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
