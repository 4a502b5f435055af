// Split bill: portions of one order line, with all the line's tastes, move to another
// room's bill. Every file the split writes is open before the first write, and the
// source is lowered only once the target holds the moved part, so a failure leaves both
// rooms as they were.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "frontend/billing/RoomFileSync.h"
#include "frontend/billing/Rvw.h"
#include "frontend/core/FeatureFlags.h"
#include "frontend/core/Globals.h"
#include "frontend/core/Images.h"
#include "frontend/core/LineMoney.h"
#include "frontend/core/Session.h"
#include "frontend/printing/MoveTicket.h"
#include "frontend/service/RoomFiles.h"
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

// Opens a room file shared; false (the failure shown) when it cannot be opened.
bool OpenRoomTable(CProc& proc, CDbf& table, const char* kind, const std::string& room) {
  const int cause = table.Open(rooms::RoomFile(kind, room));
  if (cause == 0) return true;
  LastErrorCode() = cause;
  ShowFailure(proc, kind + Trim(room) + ".KUV");
  return false;
}

bool AppendAll(CDbf& table, const rooms::Records& r) {
  if (r.count == 0) return true;
  try {
    table.AppendRecords(r.bytes, r.count);
    return true;
  } catch (const CFileException& e) {
    LastErrorCode() = e.m_cause != causeNone ? e.m_cause : causeGeneric;
    return false;
  }
}

// Marks every record whose key is `key` deleted and packs; false when a write failed.
bool RemoveKey(CDbf& table, const std::string& key) {
  bool any = false;
  for (table.GoTop(); rooms::OnRecord(table); table.Skip(1)) {
    if (table.GetString("no", false) != key) continue;
    if (!table.Delete()) return false;
    any = true;
  }
  return !any || table.Pack();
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

  rooms::RoomClaim claim;
  if (rooms::ClaimRoom(target, &claim) != 0) return;

  CDbf readroom;
  if (readroom.Open(run_path + "\\readroom.KUV") != 0 || !rooms::FindRoom(readroom, target)) return;
  const int status = readroom.GetInt("status");
  if (status > 4) return;
  const bool freeTarget = status < 3;
  if (freeTarget && proc.CreateRoomFiles(target) != 0) return;

  // Every file written in either room, opened before the first write.
  CDbf targetBill, targetFood, targetFeel, sourceFood, sourceFeel;
  if ((freeTarget && !OpenRoomTable(proc, targetBill, "bill", target)) ||
      !OpenRoomTable(proc, targetFood, "food", target) || !OpenRoomTable(proc, targetFeel, "feel", target) ||
      !OpenRoomTable(proc, sourceFood, "food", source) || !OpenRoomTable(proc, sourceFeel, "feel", source))
    return;

  // The moved part and the line's tastes, made in one-line copies of the images.
  line.Go(selected_);
  const std::string key = line.GetString("no", false);
  const std::string raw = line.ReadRecords(1);
  proc.GetUnitName(line.GetString("units", false));
  const int mode = units_mode.load();
  const int64_t moved = LineMoney(line.GetMoney("price"), q, line.GetInt("rate"), line.GetMoney("feel_money"),
                                  line.GetInt("feel_rate"), mode);
  const int64_t staying = line.GetMoney("money") - moved;
  std::unique_ptr<CMemFile> movedLine = images.cur_food.Copy();
  std::unique_ptr<CMemFile> movedTastes = images.cur_feel.Copy();
  {
    CMemDbf m;
    m.Attach(movedLine.get());
    m.Zap();
    m.AppendRecords(raw, 1);
    m.GoTop();
    m.SetMoney("amount", q * d);
    m.SetMoney("annul", 0);
    m.SetMoney("tend", 0);
    m.SetMoney("money", moved);
    m.SetString("user_no", user_no.Get());
    m.SetString("user_name", disp_name.Get());
    m.SetString("enter_time", proc.GetTimeString());
    CMemDbf all, tastes;
    all.Attach(&images.cur_feel);
    tastes.Attach(movedTastes.get());
    tastes.Zap();
    for (all.GoTop(); !all.IsEof(); all.Skip(1))
      if (all.GetString("no", false) == key) tastes.AppendRecords(all.ReadRecords(1), 1);
  }
  // Keys are unique per room only: a key the target already uses is renewed.
  if (!freeTarget) rooms::Rekey(*movedLine, *movedTastes, rooms::KeysIn(targetFood));

  const uint32_t before[] = {freeTarget ? targetBill.RecordCount() : 0, targetFood.RecordCount(),
                             targetFeel.RecordCount()};
  CDbf* const appended[] = {&targetBill, &targetFood, &targetFeel};
  auto takeBack = [&] {
    const int cause = LastErrorCode();
    for (int i = 0; i < 3; ++i) rooms::TakeBack(*appended[i], before[i]);
    LastErrorCode() = cause;
  };
  std::string failed;
  if (freeTarget) {
    // The copied bill starts without the source's discount amount: it was granted once.
    std::unique_ptr<CMemFile> bill = images.cur_bill.Copy();
    CMemDbf b;
    b.Attach(bill.get());
    b.GoTop();
    if (!b.IsEof()) {
      b.SetString("room_no", target);
      b.SetString("room_name", target);
      b.SetMoney("agio_bamt", 0);
      rooms::Records r{b.ReadRecords(1), 1};
      if (!AppendAll(targetBill, r)) failed = "bill" + target + ".KUV";
    }
  }
  if (failed.empty() && !AppendAll(targetFood, rooms::RecordsOf(*movedLine))) failed = "food" + target + ".KUV";
  if (failed.empty() && !AppendAll(targetFeel, rooms::RecordsOf(*movedTastes))) failed = "feel" + target + ".KUV";
  if (failed.empty()) {
    const bool marked = readroom.SetString("work_no", station_no.Get()) &&
                        readroom.SetString("user_name", rooms::HolderName()) &&
                        (!freeTarget || readroom.SetInt("status", 3));
    if (!marked) failed = "readroom.KUV";
  }
  if (!failed.empty()) {
    takeBack();
    ShowFailure(proc, failed);
    return;
  }
  readroom.Close();
  // The target stays claimed until the source is lowered, so that a failure there can
  // still take the moved part back.
  if (!feature.trunprt.load() || proc.ShowInfo(24, kKitchenQuestion, "") != 0) PrintSplitTicket(source, target);

  // The source line lowered in the file first, then its tastes; the image follows.
  const std::string imageBefore = images.cur_food.Bytes();
  line.Go(selected_);
  const bool whole = q == A;
  line.SetMoney("amount", (A - q) * d);
  line.SetMoney("money", staying);
  // Tastes priced once per line went with the tastes.
  if (mode == 1) line.SetMoney("feel_money", 0);
  bool written = false;
  for (sourceFood.GoTop(); rooms::OnRecord(sourceFood); sourceFood.Skip(1)) {
    if (sourceFood.GetString("no", false) != key) continue;
    written = whole ? sourceFood.Delete() && sourceFood.Pack() : sourceFood.PutRecord(line.ReadRecords(1));
    break;
  }
  if (!written) {
    images.cur_food.Replace(imageBefore);
    if (LastErrorCode() == 0) LastErrorCode() = causeGeneric;
    takeBack();
    const int cause = LastErrorCode();
    if (freeTarget && readroom.Open(run_path + "\\readroom.KUV") == 0 && rooms::FindRoom(readroom, target))
      readroom.SetInt("status", status);
    LastErrorCode() = cause;
    ShowFailure(proc, "food" + source + ".KUV");
    return;
  }
  if (whole) {
    line.Go(selected_);
    line.Delete();
    line.Pack();
  }
  // Should this fail, the tastes stand in both rooms rather than in none.
  if (!RemoveKey(sourceFeel, key)) {
    ShowFailure(proc, "feel" + source + ".KUV");
  } else {
    CMemDbf feel;
    feel.Attach(&images.cur_feel);
    RemoveKey(feel, key);
  }
  CloseScreen();
}

void CRvw::PrintSplitTicket(const std::string& oldRoom, const std::string& newRoom) {
  moveticket::Print(proc, moveticket::Kind::kSplit, oldRoom, newRoom, {selected_});
}
