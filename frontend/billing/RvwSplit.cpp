// Split bill: portions of one order line, with all the line's tastes, move to another
// room's bill. Every file the split writes is open before the first write, the journal
// (SplitJournal.h) holds what is under way, and the source is lowered only once the target
// holds the moved part: a failure leaves both rooms as they were, a kill leaves a split
// the next claim of either room finishes.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "frontend/billing/Rvw.h"
#include "frontend/service/SplitJournal.h"
#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/LineMoney.h"
#include "frontend/core/Session.h"
#include "frontend/printing/MoveTicket.h"
#include "common/core/RoomFiles.h"
#include "frontend/service/TransferJournal.h"
#include "frontend/shell/Login.h"
#include "frontend/shell/Threads.h"
#include "storage/Dbf.h"
#include "storage/FieldText.h"
#include "storage/MemDbf.h"

using fieldtext::Trim;

namespace {

const char* const kKitchenQuestion = "|ISOK|通知|ISNO|否|MSGI|转台提示|MES1|是否通知厨房?|MES2||";

// The target's number as typed; "" when the prompt was cancelled.
bool AskTarget(std::string* typed) {
  CLogin dlg;
  dlg.prompt_mode = 19;
  dlg.input_limit = 4;
  dlg.message_text = "房间编号";
  dlg.DoModal();
  if (dlg.result_code != 0) return false;
  *typed = fieldtext::FitText(dlg.typed_text, 4);
  return true;
}

// A one-file step that failed: its name and file-error text shown.
void ShowFailure(CProc& proc, const std::string& fileName) {
  const int cause = FailureCause();
  proc.ShowMessage(fileName + " " + CProc::GetFileErrorText(cause));
  LastErrorCode() = cause;
}

void RemoveKey(CMemDbf& image, const std::string& key) {
  bool any = false;
  for (image.GoTop(); !image.IsEof(); image.Skip(1)) {
    if (image.GetString("no", false) != key) continue;
    image.Delete();
    any = true;
  }
  if (any) image.Pack();
}

}  // namespace

void CRvw::SplitBill() {
  CMemDbf line;
  line.Attach(&images.cur_food);
  if (line.GetCount() == 0 || selected_ < 1 || selected_ > line.GetCount()) return;
  line.GoTop();
  line.Go(selected_);
  if (line.GetInt("sent") < 3) return;
  if (line.GetInt("food_mode") > 0) {
    proc.ShowMessage("暂不允许分单!");
    return;
  }
  int64_t d = line.GetInt("deal");
  if (d == 0) d = 1;
  const int64_t A = line.GetMoney("amount") / d;
  const int64_t R = A + line.GetMoney("annul") / d + line.GetMoney("tend") / d;
  int64_t q = R;
  if (R > 1) q = std::min<int64_t>(proc.InputNumber(static_cast<int>(R)), R);
  if (q <= 0) return;

  std::string typed;
  if (!AskTarget(&typed)) return;
  if (refresh_tick.exchange(0) != 0) CProc::LoadFileImage(&images.readroom, run_path + "\\readroom.KUV", 0);
  {
    CMemDbf rooms;
    rooms.Attach(&images.readroom);
    if (!rooms::FindRoom(rooms, typed)) {
      proc.ShowMessage(typed + "号房间或桌台不存在!");
      return;
    }
  }
  const std::string target = Trim(typed);
  const std::string source = Trim(cur_room_no.Get());
  // A room never receives its own line; its lock is this station's anyway.
  if (target.empty() || target == source || !rooms::PlainRoomName(target)) return;

  // A split of either room left unfinished is finished before another starts.
  if (split::FinishSplits(proc, source) != 0) return;
  rooms::RoomClaim claim;
  if (rooms::ClaimRoom(target, &claim) != 0) return;
  if (split::FinishSplits(proc, target) != 0 || transfer::FinishTransfers(proc, target) != 0) return;

  split::TargetFiles tf;
  std::string failed;
  switch (split::OpenTarget(proc, target, true, &tf, &failed)) {
    case split::Opened::kOpen:
      break;
    case split::Opened::kFileFailed:
      ShowFailure(proc, failed);
      return;
    default:
      return;
  }
  CDbf sourceFood, sourceFeel;
  failed = split::OpenRoomFile("food", source, &sourceFood);
  if (failed.empty()) failed = split::OpenRoomFile("feel", source, &sourceFeel);
  if (!failed.empty()) {
    ShowFailure(proc, failed);
    return;
  }

  // The moved part, the line's tastes and the staying part, made in one-line copies of
  // the images.
  line.Go(selected_);
  split::Journal j;
  j.source = source;
  j.target = target;
  j.freeTarget = tf.made;
  j.key = line.GetString("no", false);
  j.whole = q == A;
  const std::string raw = line.ReadRecords(1);
  proc.GetUnitName(line.GetString("units", false));
  const int mode = units_mode.load();
  const int64_t moved = LineMoney(line.GetMoney("price"), q, line.GetInt("rate"), line.GetMoney("feel_money"),
                                  line.GetInt("feel_rate"), mode);
  const int64_t staying = line.GetMoney("money") - moved;
  auto lower = [&](CMemDbf& t) {
    t.SetMoney("amount", (A - q) * d);
    t.SetMoney("money", staying);
    // Tastes priced once per line went with the tastes.
    if (mode == 1) t.SetMoney("feel_money", 0);
  };
  auto oneLine = [&raw] {
    std::unique_ptr<CMemFile> copy = images.cur_food.Copy();
    CMemDbf m;
    m.Attach(copy.get());
    m.Zap();
    m.AppendRecords(raw, 1);
    return copy;
  };
  std::unique_ptr<CMemFile> movedLine = oneLine(), stayingLine = oneLine();
  std::unique_ptr<CMemFile> movedTastes = images.cur_feel.Copy();
  {
    CMemDbf m;
    m.Attach(movedLine.get());
    m.GoTop();
    m.SetMoney("amount", q * d);
    m.SetMoney("annul", 0);
    m.SetMoney("tend", 0);
    m.SetMoney("money", moved);
    m.SetString("room_no", target);
    m.SetString("user_no", user_no.Get());
    m.SetString("user_name", disp_name.Get());
    m.SetString("enter_time", proc.GetTimeString());
    CMemDbf all, tastes;
    all.Attach(&images.cur_feel);
    tastes.Attach(movedTastes.get());
    tastes.Zap();
    for (all.GoTop(); !all.IsEof(); all.Skip(1))
      if (all.GetString("no", false) == j.key) tastes.AppendRecords(all.ReadRecords(1), 1);
    CMemDbf s;
    s.Attach(stayingLine.get());
    s.GoTop();
    lower(s);
    j.lowered = s.ReadRecords(1);
  }
  // Keys are unique per room only: a key the target already uses is renewed.
  if (!j.freeTarget) rooms::Rekey(*movedLine, *movedTastes, rooms::KeysIn(tf.food));
  {
    CMemDbf m;
    m.Attach(movedLine.get());
    m.GoTop();
    j.targetKey = m.GetString("no", false);
    j.line = m.ReadRecords(1);
    const rooms::Records t = rooms::RecordsOf(*movedTastes);
    j.tastes = t.bytes;
    j.tasteCount = t.count;
  }
  if (j.freeTarget) {
    // The target's bill is its own room's; it starts without the source's discount
    // amount, which was granted once.
    std::unique_ptr<CMemFile> bill = images.cur_bill.Copy();
    CMemDbf b;
    b.Attach(bill.get());
    b.GoTop();
    if (!b.IsEof()) {
      b.SetMoney("agio_bamt", 0);
      j.bill = rooms::OwnBillRecord(proc, *bill, tf.readroom, true);
    }
  }
  if (!split::WriteJournal(j)) {
    ShowFailure(proc, split::JournalPath(source));
    return;
  }

  tf.bill.ReadCount();
  tf.food.ReadCount();
  tf.feel.ReadCount();
  const uint32_t before[] = {tf.bill.RecordCount(), tf.food.RecordCount(), tf.feel.RecordCount()};
  CDbf* const appended[] = {&tf.bill, &tf.food, &tf.feel};
  // Takes the target's part back; the journal, set back to the target's steps first,
  // goes only once all of it is back, so a kill meanwhile leaves a split to finish.
  auto takeBack = [&] {
    const int cause = LastErrorCode();
    bool back = true;
    if (j.state == split::Journal::kSource) {
      j.state = split::Journal::kTarget;
      back = split::WriteJournal(j);
    }
    for (int i = 0; back && i < 3; ++i) back = rooms::TakeBack(*appended[i], before[i]);
    if (back && j.freeTarget) {
      CDbf readroom;
      back = readroom.Open(run_path + "\\readroom.KUV") == 0 && rooms::FindRoom(readroom, target) &&
             readroom.SetInt("status", tf.status);
    }
    if (back) split::RemoveJournal(j);
    LastErrorCode() = cause;
  };
  failed = split::TargetSteps(j, tf);
  if (failed.empty()) {
    j.state = split::Journal::kSource;
    if (!split::WriteJournal(j)) failed = split::JournalPath(source);
  }
  if (!failed.empty()) {
    takeBack();
    ShowFailure(proc, failed);
    return;
  }
  tf.readroom.Close();
  // The target stays claimed until the source is lowered, so that a failure there can
  // still take the moved part back.
  failed = split::SourceSteps(j, sourceFood, sourceFeel);
  if (failed == "food" + source + ".KUV") {
    if (LastErrorCode() == 0) LastErrorCode() = causeGeneric;
    takeBack();
    ShowFailure(proc, failed);
    return;
  }
  // The split stands once the source line is lowered: only then is the kitchen told,
  // from the line as it was before the split.
  if (!feature.trunprt.load() || proc.ShowInfo(24, kKitchenQuestion, "") != 0) PrintSplitTicket(source, target);
  // The line is lowered in the file: the image follows.
  line.Go(selected_);
  if (j.whole) {
    line.Delete();
    line.Pack();
  } else {
    lower(line);
  }
  if (!failed.empty()) {
    // The tastes stand in both rooms until the next claim of either finishes the split.
    ShowFailure(proc, failed);
  } else {
    split::RemoveJournal(j);
    CMemDbf feel;
    feel.Attach(&images.cur_feel);
    RemoveKey(feel, j.key);
  }
  CloseScreen();
}

void CRvw::PrintSplitTicket(const std::string& oldRoom, const std::string& newRoom) {
  moveticket::Print(proc, moveticket::Kind::kSplit, oldRoom, newRoom, {selected_});
}
