#include "backoffice/people/Room.h"

#include "backoffice/people/Staff.h"
#include "backoffice/shell/State.h"
#include "common/core/Globals.h"
#include "common/core/Journal.h"
#include "common/core/Proc.h"
#include "common/core/RoomFiles.h"
#include "storage/FieldText.h"

namespace bex {

namespace {

constexpr int kPaging = 0;  // one paging state, shared by the three lists
enum : UINT { kPageUp = 33, kPageDown = 34, kInsert = 45, kPublish = 47, kFind = 111 };

const char* const kRoomHeader = "房台编号   名称1      名称2     类型    楼层    标记    状态";
const char* const kTypeHeader = "房台编号    类型名1   类型名2   服务费   比率   打折   拓展标记 ";
const char* const kFloorHeader = "编号    楼层名1   楼层名2";

std::string Head(const std::string& text, size_t bytes) { return fieldtext::FitText(text, bytes); }

// The cursor attached to the image, on the record whose field holds value: kept when it
// is already there; false when the image has none.
bool Seek(CMemDbf& c, TableImage& image, const char* field, const std::string& value) {
  if (!c.IsAttached()) c.Attach(&image);
  if (rooms::OnRecord(c) && c.GetRecNo() >= 1 && c.GetString(field, false) == value) return true;
  if (c.GetCount() == 0) return false;
  c.GoTop();
  return c.Locate(field, '=', value) == 0;
}

// The status as the stations treat it: 0 and 1 free, 4 open like 3, 5 and above settled.
std::string StatusText(const std::string& stored) {
  if (stored == "0" || stored == "1") return "空台";
  if (stored == "2") return "已订";
  if (stored == "3" || stored == "4") return "已开";
  if (stored.size() == 1 && stored[0] >= '5' && stored[0] <= '9') return "结帐";
  return stored;
}

// The leading digits of a typed rate, 0 to 100.
int RateOf(const std::string& typed) {
  int rate = 0;
  for (char c : typed) {
    if (c < '0' || c > '9') break;
    rate = std::min(100, rate * 10 + (c - '0'));
  }
  return rate;
}

FieldValues RoomRow(const std::string& number) {
  return {{"room_no", number},    {"room_namc", number}, {"room_name", number}, {"style_no", "1"},
          {"floor_no", "1"},      {"disp_flag", "T"},    {"disp_mode", "1"}};
}

FieldValues ReadroomRow(const std::string& number) {
  return {{"room_no", number},  {"room_namc", number}, {"room_name", number}, {"room_grp", number},
          {"status", 1},        {"disp_flag", "T"},    {"disp_mode", "1"},   {"style_no", "1"},
          {"floor_no", "1"}};
}

// The table file holds a row of the room (false when it cannot be opened: the append
// then reports why).
bool FileHolds(const std::string& path, const std::string& number) {
  CDbf file;
  if (file.Open(path, false) != 0) return false;
  const bool found = rooms::FindRoom(file, number);
  file.Close();
  return found;
}

EditTable Table(CMemDbf& cursor, TableImage& image, const std::string& folder, const char* file, const char* key) {
  EditTable t;
  t.cursor = &cursor;
  t.image = &image;
  t.path = folder + "\\" + file;
  t.key_fields = {key};
  return t;
}

}  // namespace

CRoom::CRoom() : CMaintScreen(ScreenRowOf(ScreenId::kRoom)) {}

std::string CRoom::JournalPath() { return state().folders.run_path + "\\roomedit.jnl"; }

EditTable CRoom::RoomTable() { return Table(proc.room, state().images.room, state().folders.work, "room.kuv", "room_no"); }
EditTable CRoom::ReadroomTable() {
  return Table(proc.readroom, state().images.readroom, state().folders.run_path, "readroom.kuv", "room_no");
}
EditTable CRoom::StyleTable() {
  return Table(style_, state().images.roomstyl, state().folders.work, "roomstyl.kuv", "style_no");
}

BOOL CRoom::OnInitDialog() {
  // A change stopped half way is finished before anything is shown or edited.
  const bool finished = FinishRoomJournal();
  const BOOL result = CMaintScreen::OnInitDialog();
  if (finished) proc.ShowMessage("上次中断的房台修改已经完成!");
  return result;
}

void CRoom::ShowView(int page, bool) {
  if (page == 51) ShowRoomList();
  else if (page == 52) ShowRoomTypeList();
  else if (page == 53) ShowFloorList();
}

// ---------------- views ----------------

void CRoom::FillList(const char* header, CMemDbf& c, const char* keyField,
                     const std::function<std::string(const std::string& key)>& line) {
  staff::SetTitle(proc, header);
  staff::FillPage(proc, proc.view.paging[kPaging], c.GetCount(), [&](int record, size_t slot) {
    c.Go(record);
    const std::string key = c.GetString(keyField, false);
    // No current key: the first line shown becomes it.
    if (proc.view.selection[0].empty()) proc.view.selection[0] = key;
    proc.slots[slot].caption = line(key);
    proc.slot_texts[slot].line_key = key;
  });
}

void CRoom::ShowRoomList() {
  State& s = state();
  CMemDbf& r = proc.room;
  if (!r.IsAttached()) r.Attach(&s.images.room);
  // An editor may have loaded an image again: the lookups take it as it is now.
  styleLook_.Attach(&s.images.roomstyl);
  floorLook_.Attach(&s.images.floor);
  // The status column shows the rooms as the stations have left them: readroom.kuv is
  // read each time the list is shown (the image loaded at start-up when it cannot be).
  CFile* status = &s.images.readroom;
  if (::CProc::LoadFileImage(&liveStatus_, s.folders.run_path + "\\readroom.kuv", 1) == 0) status = &liveStatus_;
  statusLook_.Attach(status);
  FillList(kRoomHeader, r, "room_no", [&](const std::string& number) {
    const std::string style = Seek(styleLook_, s.images.roomstyl, "style_no", r.GetString("style_no", false))
                                  ? Head(styleLook_.GetString("style_namc", false), 8) : "";
    const std::string floor = Seek(floorLook_, s.images.floor, "floor_no", r.GetString("floor_no", false))
                                  ? Head(floorLook_.GetString("floor_namc", false), 8) : "";
    const std::string status =
        rooms::FindRoom(statusLook_, number) ? StatusText(statusLook_.GetString("status", false)) : "    ";
    return "  " + number + "     " + r.GetString("room_namc", false) + " " + r.GetString("room_name", false) +
           style + floor + " " + r.GetString("disp_flag", false) + "      " + status;
  });
}

void CRoom::ShowRoomTypeList() {
  CMemDbf& t = styleLook_;
  t.Attach(&state().images.roomstyl);
  FillList(kTypeHeader, t, "style_no", [&](const std::string& number) {
    std::string rate = fieldtext::Trim(t.GetString("cover_rate", false));
    rate = rate == "0" ? "   " : rate + "%";
    return "   " + number + "        " + Head(t.GetString("style_namc", false), 10) + t.GetString("style_name", false) +
           "  " + (t.GetString("cover", false) == "1" ? "收" : "免") + "      " + rate + "    " +
           (t.GetString("cover_agio", false) == "1" ? "√" : "  ") + "        " + t.GetString("extend", false);
  });
}

void CRoom::ShowFloorList() {
  CMemDbf& f = floorLook_;
  f.Attach(&state().images.floor);
  FillList(kFloorHeader, f, "floor_no", [&](const std::string& number) {
    return "  " + number + "     " + f.GetString("floor_namc", false) + f.GetString("floor_name", false);
  });
}

// ---------------- keys ----------------

CMaintScreen::Redraw CRoom::Command(UINT key) {
  switch (page()) {
    case 51: return RoomCommand(key);
    case 52: return TypeCommand(key);
    case 53: return FloorCommand(key);
  }
  return Redraw::kNotListed;
}

CMaintScreen::Redraw CRoom::RoomCommand(UINT key) {
  ListPaging& paging = proc.view.paging[kPaging];
  const std::string current = proc.view.selection[0];
  switch (key) {
    case kPageUp: CProc::PageBack(paging, true); return Redraw::kList;
    case kPageDown: CProc::PageOn(paging, true); return Redraw::kList;
    case kPublish: proc.MarkTableRenewed(state().folders.work + "\\roomstyl.kuv"); return Redraw::kNone;
    case kInsert:
      if (MayWrite()) Insert();
      return Redraw::kNone;
    case kFind: case '0': case '1': case 'A': case 'B': case 'D': case 'F': case 'G': break;
    default: return Redraw::kNotListed;
  }
  if (!MayWrite()) return Redraw::kNone;
  switch (key) {
    case kFind: FindTypedRoom(true); break;
    case '0': EditRoomType(current); break;
    case '1': EditRoomFloor(current); break;
    case 'A': RenumberRoom(current, ""); break;
    case 'B': EditRoomName1(current, "请输入房台名称1"); break;
    case 'D': EditRoomName2(current, "请输入房台名称2"); break;
    case 'F': ResetRoomStatus(current); break;
    case 'G': ToggleRoomDisplay(current); break;
  }
  return Redraw::kList;
}

CMaintScreen::Redraw CRoom::SecondPageKeys(UINT key, const char* table) {
  ListPaging& paging = proc.view.paging[kPaging];
  switch (key) {
    case kPageUp: CProc::PageBack(paging, true); return Redraw::kList;
    // No upper bound: the list goes back to its first page past its records.
    case kPageDown: CProc::PageOn(paging, false); return Redraw::kList;
    case kPublish:
      // The rooms first: a type or floor is read through the rooms that name it.
      proc.MarkTableRenewed(state().folders.work + "\\room.kuv");
      proc.MarkTableRenewed(state().folders.work + "\\" + table);
      return Redraw::kNone;
    case kFind:
      if (!MayWrite()) return Redraw::kNone;
      FindTypedRoom(false);
      return Redraw::kList;
  }
  return Redraw::kNotListed;
}

CMaintScreen::Redraw CRoom::TypeCommand(UINT key) {
  if (const Redraw r = SecondPageKeys(key, "roomstyl.kuv"); r != Redraw::kNotListed) return r;
  if (key < 'A' || key > 'D') return Redraw::kNotListed;
  if (!MayWrite()) return Redraw::kNone;
  const std::string current = proc.view.selection[0];
  switch (key) {
    case 'A': EditTypeCoverRate(current); break;
    case 'B': ToggleTypeCover(current); break;
    // The names of the room chosen last (the current key), as on the room list.
    case 'C': EditRoomName1(current, "请输入房台名称"); break;
    case 'D': EditRoomName2(current, "请输入房台名称2"); break;
  }
  return Redraw::kList;
}

CMaintScreen::Redraw CRoom::FloorCommand(UINT key) { return SecondPageKeys(key, "floor.kuv"); }

void CRoom::Insert() {
  std::string number;
  proc.InputRoomNo(number, "房台编号");
  if (AddRoom(number) != 0) return;
  ListPaging& paging = proc.view.paging[kPaging];
  proc.view.selection[0] = proc.room.GetString("room_no", false);
  proc.view.last_selection = proc.view.selection[0];
  paging.lines = proc.CountLineAreas();
  paging.page = CProc::PageOf(proc.room.GetRecNo(), paging.lines);
  ShowRoomList();
  PaintCommandKeys();
  PaintListAreas();
}

void CRoom::FindTypedRoom(bool turnPage) {
  std::string number;
  proc.InputRoomNo(number, "房台编号");
  if (number.empty()) return;
  EditTable t = RoomTable();
  if (!proc.FindInImageFromTop(t, {number})) {
    proc.ShowMessage("房台编号" + number + "不存在");
    return;
  }
  proc.view.selection[0] = proc.room.GetString("room_no", false);
  proc.view.last_selection = proc.view.selection[0];
  // The type and floor lists keep their page; their editors of a room take the key.
  if (turnPage) {
    ListPaging& paging = proc.view.paging[kPaging];
    paging.page = CProc::PageOf(proc.room.GetRecNo(), proc.CountLineAreas());
  }
}

// ---------------- the claim ----------------

bool CRoom::NumberUsable(const std::string& number) {
  if (rooms::PlainRoomName(number)) return true;
  proc.ShowMessage("房台编号" + fieldtext::Trim(number) + "不可用!");
  return false;
}

bool CRoom::ClaimRoom(const std::string& number, rooms::RoomClaim* claim, int* status) {
  const State& s = state();
  // The claim is the stations' own: the same lock and hold files under tmp_path.
  ::tmp_path.Set(s.folders.tmp_path);
  ::day_path.Set(s.folders.day_path);
  const std::string room = fieldtext::Trim(number);
  int r = 3;
  if (rooms::EnsureFolder(s.folders.tmp_path) && rooms::EnsureFolder(s.folders.tmp_path + "\\lock"))
    r = rooms::ClaimRoom(room, claim);
  else LastErrorCode() = causeBadPath;
  const int claimCause = FailureCause();
  CDbf table;
  std::string holder;
  bool found = false;
  if (int cause = table.Open(s.folders.run_path + "\\readroom.kuv", false); cause == 0) {
    found = rooms::FindRoom(table, room);
    if (found) {
      *status = table.GetInt("status");
      holder = fieldtext::Trim(table.GetString("work_no", false) + " " + table.GetString("user_name", false));
    }
    table.Close();
  } else if (r == 0) {
    claim->Release();
    proc.ShowMessage("readroom.kuv\n" + ::CProc::GetFileErrorText(cause) + "\n未作修改!");
    return false;
  }
  if (r == 2) {
    proc.ShowMessage("房台" + room + "正在被工作站\n" + holder + "\n使用, 未作修改!");
    return false;
  }
  if (r != 0) {
    proc.ShowMessage("房台" + room + "\n" + ::CProc::GetFileErrorText(claimCause) + "\n未作修改!");
    return false;
  }
  if (!found) {
    claim->Release();
    proc.ShowMessage("房台编号" + room + "不存在!");
    return false;
  }
  return true;
}

// ---------------- editors ----------------

int CRoom::AppendRoomRows(const std::string& number, bool onlyMissing) {
  EditTable rt = RoomTable(), rr = ReadroomTable();
  EditTable* tables[] = {&rt, &rr};
  const FieldValues rows[] = {RoomRow(number), ReadroomRow(number)};
  int written = 0;
  for (int i = 0; i < 2; ++i) {
    const CProc::Added added = proc.AppendRecord(*tables[i], {number}, rows[i]);
    if (added == CProc::Added::kFailed) return written;  // the file-error text was shown
    if (added == CProc::Added::kExists && !onlyMissing) {
      // Another office added it meanwhile: this image takes the file's rows.
      proc.ReloadImage(*tables[i]);
      proc.ShowMessage("房台编号" + number + "已经存在");
      return written;
    }
    ++written;
  }
  return written;
}

int CRoom::AddRoom(const std::string& number) {
  EditTable rt = RoomTable(), rr = ReadroomTable();
  if (proc.UsableKey(rt, "room_no", number, "房台编号").empty() || !NumberUsable(number)) return 1;
  // Both images, then both files (another office may have added it since).
  bool exists = proc.FindInImageFromTop(rt, {number}) || proc.FindInImageFromTop(rr, {number});
  if (!exists && (FileHolds(rt.path, number) || FileHolds(rr.path, number))) {
    proc.ReloadImage(rt);
    proc.ReloadImage(rr);
    exists = true;
  }
  if (exists) {
    proc.ShowMessage("房台编号" + number + "已经存在");
    return 1;
  }
  journal::Entries e;
  e.Set("op", "add");
  e.Set("room", fieldtext::Trim(number));
  if (!journal::Write(JournalPath(), e)) {
    proc.ShowMessage(JournalPath() + "\n" + ::CProc::GetFileErrorText(FailureCause()) + "\n未作修改!");
    return 1;
  }
  const int written = AppendRoomRows(number, false);
  // A room row without its readroom row stays journalled: the next opening adds it.
  if (written != 1) journal::Remove(JournalPath());
  if (written != 2) return 1;
  proc.FindInImageFromTop(rt, {number});  // the room cursor on the new room
  return 0;
}

void CRoom::RenumberRoom(const std::string& oldNumber, std::string newNumber) {
  if (oldNumber.empty()) return;
  if (!proc.AskKey(newNumber, KeyPrompt{19, 4, "房台新编号"})) return;
  EditTable rt = RoomTable(), rr = ReadroomTable();
  if (proc.UsableKey(rt, "room_no", newNumber, "房台编号").empty() || !NumberUsable(newNumber)) return;
  // The room's claim is held from the status check to the last write: no station opens
  // the table under the old number meanwhile.
  rooms::RoomClaim claim;
  bool journalled = false;
  // readroom.kuv first: the journal finishes room.kuv when only it was written.
  const int written = proc.RenumberKey({&rr, &rt}, {oldNumber}, "room_no", newNumber,
                                       {"房台编号", newNumber, oldNumber}, [&] {
    const std::string fill = "|MSGI|房台信息|ISNO|退出|ISOK|修改|" + std::string("|MES1|编号:") + oldNumber + "|" +
                             "|MES2|状态: 新编号为" + newNumber + "!|";
    if (proc.PromptBox(24, fill) != 1) return false;
    int status = 0;
    if (!ClaimRoom(oldNumber, &claim, &status)) return false;
    if (status >= 2) {
      proc.ShowMessage("房台" + fieldtext::Trim(oldNumber) + "正在使用, 未作修改!");
      return false;
    }
    journal::Entries e;
    e.Set("op", "renumber");
    e.Set("old", fieldtext::Trim(oldNumber));
    e.Set("new", fieldtext::Trim(newNumber));
    if (!journal::Write(JournalPath(), e)) {
      proc.ShowMessage(JournalPath() + "\n" + ::CProc::GetFileErrorText(FailureCause()) + "\n未作修改!");
      return false;
    }
    return journalled = true;
  });
  if (journalled && written != 1) journal::Remove(JournalPath());
  claim.Release();
  proc.FindInImageFromTop(rt, {written == 2 ? newNumber : oldNumber});
  proc.view.selection[0] = proc.room.GetString("room_no", false);
}

bool CRoom::FinishRoomJournal() {
  journal::Entries e;
  if (!journal::Read(JournalPath(), &e)) return false;
  EditTable rt = RoomTable(), rr = ReadroomTable();
  proc.ReloadImage(rt);
  proc.ReloadImage(rr);
  bool done = true;
  if (e.Get("op") == "add") {
    // room.kuv is written first: without its row nothing was written.
    const std::string number = e.Get("room");
    if (proc.FindInImageFromTop(rt, {number})) done = AppendRoomRows(number, true) == 2;
  } else if (e.Get("op") == "renumber") {
    // readroom.kuv is written first: while it holds the old number nothing was written.
    const std::string oldNo = e.Get("old"), newNo = e.Get("new");
    if (proc.FindInImageFromTop(rr, {newNo}) && proc.FindInImageFromTop(rt, {oldNo})) {
      // The number is looked for in the file under its lock: never given twice.
      done = proc.WriteNewKey(rt, {oldNo}, "room_no", newNo, FindIn::kAtImageRecord) != CProc::NewKey::kFailed;
    }
  }
  if (done) journal::Remove(JournalPath());
  return done;
}

void CRoom::EditName(const std::string& number, const std::string& prompt, bool first) {
  EditTable rt = RoomTable(), rr = ReadroomTable();
  if (number.empty() || !proc.FindInImage(rt, {number})) return;
  std::string text;
  if (!proc.AskText(rt, first ? "room_namc" : "room_name", prompt, text)) return;
  FieldValues values = {{"room_name", text}};
  if (first) values.insert(values.begin(), {"room_namc", text});
  if (!proc.WriteFields(rt, {number}, values, FindIn::kAtImageRecord)) return;
  if (proc.FindInImageFromTop(rr, {number})) proc.WriteFields(rr, {number}, values);
}

void CRoom::EditRoomName1(const std::string& number, const std::string& prompt) {
  EditName(number, prompt.empty() ? "请输入房台名称1" : prompt, true);
}

void CRoom::EditRoomName2(const std::string& number, const std::string& prompt) {
  EditName(number, prompt.empty() ? "请输入房台名称2" : prompt, false);
}

void CRoom::ResetRoomStatus(const std::string& number) {
  EditTable rt = RoomTable();
  if (number.empty() || !proc.FindInImage(rt, {number})) return;
  if (proc.PromptBox(24, CProc::QuestionFill("信息", "修改房台状态", "是否现在复位? ")) != 1) return;
  rooms::RoomClaim claim;
  int status = 0;
  if (!ClaimRoom(number, &claim, &status)) return;
  if (rooms::RoomInUse(status)) {
    proc.ShowMessage("房台" + fieldtext::Trim(number) + "正在使用, 未作修改!");
    return;
  }
  if (!rooms::RoomSettled(status)) return;  // free already
  // Freed under the claim as the stations free a settled room.
  EditTable rr = ReadroomTable();
  if (proc.FindInImageFromTop(rr, {number}))
    proc.ChangeRecord(rr, {number}, [](CDbf& file) { return rooms::WriteRoomStatus(file, 1) >= 0; });
}

void CRoom::ToggleRoomDisplay(const std::string& number) {
  EditTable rt = RoomTable(), rr = ReadroomTable();
  if (number.empty() || !proc.FindInImage(rt, {number})) return;
  // Asked from room.kuv's flag as the file holds it; the state confirmed is written.
  int now = 0;
  if (!proc.ToggleField(rt, {number}, "disp_flag", [&](int held) {
        const std::string fill = std::string("|ISOK|是|ISNO|否|MSGI|信息|MES1|修改房台显示状态\n") +
                                 (held != 0 ? "显台->隐台!" : "隐台->显台!") + "|MES2|是否现在更改? |";
        return proc.PromptBox(24, fill) == 1;
      }, &now, FindIn::kAtImageRecord))
    return;
  if (proc.FindInImageFromTop(rr, {number})) proc.WriteField(rr, {number}, "disp_flag", now != 0 ? "T" : "F");
}

std::string CRoom::ChooseRoomType() {
  std::string out;
  proc.ChooseRoomStyle(out);
  return out;
}

std::string CRoom::ChooseFloor() {
  std::string out;
  proc.ChooseFloorNo(out);
  return out;
}

void CRoom::EditPlace(const std::string& number, const char* field, void (CProc::*chooser)(std::string&)) {
  EditTable rt = RoomTable(), rr = ReadroomTable();
  if (number.empty() || !proc.FindInImage(rt, {number}) || !proc.FindInImage(rr, {number})) return;
  std::string value;
  if (!proc.ChooseValue(chooser, 0, value)) return;
  if (!proc.WriteField(rt, {number}, field, value, FindIn::kAtImageRecord)) return;
  proc.WriteField(rr, {number}, field, value);
}

void CRoom::EditRoomType(const std::string& number) { EditPlace(number, "style_no", &CProc::ChooseRoomStyle); }
void CRoom::EditRoomFloor(const std::string& number) { EditPlace(number, "floor_no", &CProc::ChooseFloorNo); }

bool CRoom::FindStyle(EditTable& t, const std::string& styleNo) {
  return !fieldtext::Trim(styleNo).empty() && proc.FindInImage(t, {styleNo});
}

void CRoom::ToggleTypeCover(const std::string& styleNo) {
  EditTable t = StyleTable();
  if (!FindStyle(t, styleNo)) return;
  // Asked from the flag the file holds; the state confirmed is written (2 or any other
  // value becomes 0).
  proc.ToggleField(t, {styleNo}, "cover", [&](int held) {
    return proc.AskYesNo("服务费信息", held == 1 ? "现在状态:收取服务费" : "现在状态:免收服务费", "是否现在修改? ");
  }, nullptr, FindIn::kAtImageRecord);
}

void CRoom::EditTypeCoverRate(const std::string& styleNo) {
  EditTable t = StyleTable();
  if (!FindStyle(t, styleNo)) return;
  std::string typed;
  proc.InputUserNo(typed, "服务费比率");
  if (typed.empty()) return;
  proc.WriteField(t, {styleNo}, "cover_rate", RateOf(typed), FindIn::kAtImageRecord);
}

}  // namespace bex
