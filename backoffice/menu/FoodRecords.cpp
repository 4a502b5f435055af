// Food records: add, delete, renumber and copy. A food that an open table's order names
// keeps its number; every write goes through the record edit pattern, and a changed
// table is published once it is written.
#include <functional>
#include <string>
#include <vector>

#include "backoffice/menu/FoodTables.h"
#include "backoffice/shell/State.h"
#include "common/core/Journal.h"
#include "common/core/Proc.h"
#include "common/core/RoomFiles.h"
#include "common/core/TableImage.h"
#include "platform/file/File.h"
#include "storage/FieldText.h"
#include "storage/RecordFields.h"

namespace bex {

namespace foodtables {

namespace {

// A table of the food folder on a cursor and image of its own (tables the back office
// keeps no image of); the image is loaded from the file.
struct OwnTable {
  explicit OwnTable(const char* name, std::vector<std::string> keys)
      : table{menu::FoodFolderTable(cursor, image, name, std::move(keys))} {}
  TableImage image;
  CMemDbf cursor;
  EditTable table;
};

}  // namespace

bool SetDayCount(CProc& p, const std::string& foodNo, int count) {
  OwnTable own("foodnum.kuv", {"food_no"});
  EditTable& t = own.table;
  switch (p.AppendRecord(t, {foodNo}, {{"food_no", foodNo}, {"food_num", count}})) {
    case CProc::Added::kAdded: return true;
    case CProc::Added::kFailed: return false;
    case CProc::Added::kExists: break;
  }
  p.ReloadImage(t);
  if (!p.FindInImageFromTop(t, {foodNo})) return false;
  return p.WriteFields(t, {foodNo}, {{"food_num", count}});
}

bool OrderedOnOpenTable(CProc& p, const std::string& foodNo) {
  CMemDbf rooms;
  rooms.Attach(&state().images.room);
  for (int r = 1; r <= rooms.GetCount(); ++r) {
    rooms.Go(r);
    const std::string room = rooms.GetString("room_no", true);
    // A number that cannot stand in a file name has no working file.
    if (!rooms::PlainRoomName(room)) continue;
    // The station's working order file of the room; none while the table is not open.
    const std::string path = state().folders.tmp_path + "\\food\\food" + room + ".KUV";
    CDbf lines;
    const int cause = lines.Open(path, false);
    if (cause == causeFileNotFound) continue;
    if (cause != 0) {
      p.ShowMessage(path + "\n" + ::CProc::GetFileErrorText(cause) + "\n未作修改!");
      return true;
    }
    bool named = false;
    for (lines.GoTop(); !named && lines.RecordCount() > 0 && !lines.IsEof(); lines.Skip(1)) {
      if (lines.GetRecords(1).starts_with("*")) continue;
      named = fieldtext::Trim(lines.GetString("food_no", false)) == fieldtext::Trim(foodNo) ||
              fieldtext::Trim(lines.GetString("food_grp", false)) == fieldtext::Trim(foodNo);
    }
    lines.Close();
    if (named) {
      p.ShowMessage("房台" + room + "的点单中有食品编号" + fieldtext::Trim(foodNo) + ",不能修改!");
      return true;
    }
  }
  return false;
}

}  // namespace foodtables

using namespace foodtables;

int CProc::AddFood(const std::string& foodNo) {
  if (foodNo.empty()) return 1;
  EditTable t = menu::FoodTable(*this);
  if (FindInImageFromTop(t, {foodNo})) {
    ShowMessage("食品编号" + foodNo + "已经存在");
    return 1;
  }
  const FieldValues values = {{"food_no", foodNo}, {"deal", 1}, {"rich", 1}};
  switch (AppendRecord(t, {foodNo}, values)) {
    case Added::kAdded: return 0;
    case Added::kFailed: return 1;
    case Added::kExists: break;
  }
  // Another back office added it: its record is reused.
  ReloadImage(t);
  if (!FindInImageFromTop(t, {foodNo})) return 1;
  return WriteFields(t, {foodNo}, values) ? 0 : 1;
}

int CProc::DeleteFood(const std::string& foodNo) {
  if (foodNo.size() < 4) return 1;
  EditTable t = menu::FoodTable(*this);
  if (!FindInImage(t, {foodNo})) return 1;
  const std::string name = t.cursor->GetString("food_namc", true);
  if (t.cursor->GetInt("pause") == 0) {
    ShowMessage("食品编号:" + foodNo + "\n食品名称:" + name + "\n不是沽清食品，不能删除!");
    return 1;
  }
  EditTable members = menu::GroupTable(*this, {"food_no"});
  if (FindInImageFromTop(members, {foodNo})) {
    ShowMessage("组别库中有" + foodNo + "食品编号,不能删除!");
    return 1;
  }
  if (!AskYesNo("信息提示", "删除" + foodNo + "食品?", "食品名称:" + name)) return 1;
  if (OrderedOnOpenTable(*this, foodNo)) return 1;
  // Every record of the number is blanked in place, each whole in one write.
  const FieldValues blank = {{"food_no", ""}, {"kind_no", ""}, {"print", ""},
                             {"food_mode", ""}, {"food_namc", ""}, {"food_name", ""}};
  ReloadImage(t);
  bool deleted = false;
  while (FindInImageFromTop(t, {foodNo}) && WriteFields(t, {foodNo}, blank)) deleted = true;
  ReloadImage(t);
  if (!deleted) return 1;
  Publish(t);
  return 0;
}

namespace {

// The journal at path when it can be carried out: whole (journal::Take) and its values as
// check finds them ("" when sound, else what is wrong). One that cannot is set aside and
// the operator told why; one that cannot be read now is told and left for the next look.
bool TakeJournal(CProc& p, const std::string& path, const std::vector<std::string>& names,
                 const std::function<std::string(const journal::Entries&)>& check, journal::Entries* entries) {
  std::string fault;
  switch (journal::Take(path, names, entries, &fault)) {
    case journal::Found::kNone: return false;
    case journal::Found::kUnreadable:
      p.ShowMessage(path + "\n" + fault + "\n未作修改!");
      return false;
    case journal::Found::kDamaged: break;
    case journal::Found::kWhole: fault = check(*entries); break;
  }
  if (fault.empty()) return true;
  p.ShowMessage(journal::SetAside(path, fault));
  return false;
}

// What is wrong with the dish numbers of a journal's lines ("" when each is usable as a
// typed number would be).
std::string NumbersFault(CProc& p, const journal::Entries& e, const std::vector<std::string>& lines) {
  EditTable foods = menu::FoodTable(p);
  std::string key;
  for (const std::string& line : lines) {
    const std::string refusal = p.KeyRefusal(foods, "food_no", e.Get(line), "食品编号", &key);
    if (!refusal.empty()) return line + "行:" + refusal;
  }
  return "";
}

// The renumber under way, left before its first write and removed after the last.
std::string RenumberJournal() { return state().folders.food_path + "\\foodno.jnl"; }

// Every record whose key field holds from gets to in that field; the image loaded
// afresh first so that it stands on the records the file holds.
void RewriteAll(CProc& p, EditTable t, const std::string& from, const std::string& to) {
  p.ReloadImage(t);
  while (p.FindInImageFromTop(t, {from}) && p.WriteField(t, {from}, t.key_fields[0], to)) {
  }
}

// Moves the food from one number to the other in every table that names it (each step
// finds what is left, so a renumber cut short is finished by running it again), then
// publishes the tables and lets the journal go. false when the food was not moved.
bool CompleteRenumber(CProc& p, const std::string& from, const std::string& to) {
  EditTable foods = menu::FoodTable(p), groups = menu::GroupTable(p, {"grp_no"}), members = menu::GroupTable(p, {"food_no"});
  EditTable tastes = menu::LinkTable(p, {"food_no"});
  p.ReloadImage(foods);
  if (p.FindInImageFromTop(foods, {from})) {
    // A food another office gave the new number meanwhile: its links are never merged.
    if (p.FindInImageFromTop(foods, {to})) {
      journal::Remove(RenumberJournal());
      p.ShowMessage("食品编号" + to + "已存在!");
      return false;
    }
    // The first record of the number alone: a second one is another food's.
    p.FindInImageFromTop(foods, {from});
    if (!p.WriteField(foods, {from}, "food_no", to)) return false;
  }
  RewriteAll(p, groups, from, to);
  RewriteAll(p, members, from, to);
  RewriteAll(p, tastes, from, to);
  // The day's count follows the food, so its quota is not sold twice.
  OwnTable counts("foodnum.kuv", {"food_no"});
  RewriteAll(p, counts.table, from, to);
  // Published once every table holds the new number.
  for (EditTable* e : {&foods, &groups, &tastes, &counts.table}) p.Publish(*e);
  for (EditTable* e : {&foods, &groups, &tastes}) p.ReloadImage(*e);
  journal::Remove(RenumberJournal());
  p.FindInImageFromTop(foods, {to});
  return true;
}

}  // namespace

void CProc::FinishFoodRenumber() {
  journal::Entries e;
  const auto check = [this](const journal::Entries& found) { return NumbersFault(*this, found, {"from", "to"}); };
  if (TakeJournal(*this, RenumberJournal(), {"from", "to"}, check, &e)) CompleteRenumber(*this, e.Get("from"), e.Get("to"));
}

bool CProc::RenumberFood(const std::string& foodNo, const std::string& newNo) {
  FinishFoodRenumber();
  std::string to = newNo;
  if (!AskKey(to, KeyPrompt{16, 4, "食品新编号"})) return false;
  EditTable t = menu::FoodTable(*this);
  if (FindInImageFromTop(t, {to})) {
    ShowMessage("食品编号" + to + "已存在!");
    return false;
  }
  if (!FindInImageFromTop(t, {foodNo})) {
    ShowMessage("食品编号" + foodNo + "不存在!");
    return false;
  }
  if (!ConfirmRecord(t, foodNo, "food_namc", "food_name", "修改", "新编号为" + to + "!")) return false;
  if (OrderedOnOpenTable(*this, foodNo)) return false;
  journal::Entries e;
  e.Set("from", foodNo);
  e.Set("to", to);
  if (!journal::Write(RenumberJournal(), e)) {
    ShowMessage(RenumberJournal() + "\n" + ::CProc::GetFileErrorText(FailureCause()) + "\n未作修改!");
    return false;
  }
  return CompleteRenumber(*this, foodNo, to);
}

namespace {

// The copy under way (the source, the new number and the new dish's record: the source's
// as it was copied, with the new number), left before the first write and removed after
// the last.
std::string CopyJournal() { return state().folders.food_path + "\\foodcopy.jnl"; }

// The food record's slot of the number, where it lies in a raw record of the image's layout.
recordfields::Slot NumberSlot(EditTable& foods) {
  if (!foods.cursor->IsAttached()) foods.cursor->Attach(foods.image);
  return recordfields::Locate(*foods.cursor, "food_no");
}

// What is wrong with a copy's journal ("" when it can be carried out): both numbers usable,
// and its record one of food.kuv's layout that holds the new number, as the copy wrote it.
std::string CopyFault(CProc& p, const journal::Entries& e, std::string* record) {
  const std::string numbers = NumbersFault(p, e, {"from", "to"});
  if (!numbers.empty()) return numbers;
  if (!journal::FromHex(e.Get("record"), record)) return "record行不是十六进制数";
  EditTable foods = menu::FoodTable(p);
  const recordfields::Slot slot = NumberSlot(foods);
  if (record->size() != static_cast<size_t>(foods.cursor->GetRecordLength()) || !slot.present ||
      slot.offset + slot.length > record->size())
    return "record行的长度与food.kuv不符";
  if (record->compare(slot.offset, slot.length, fieldtext::FitText(e.Get("to"), slot.length)) != 0)
    return "record行的食品编号不是" + fieldtext::Trim(e.Get("to"));
  return "";
}

// Gives the copy what it still lacks, each step skipped where it is found done, so a copy
// cut short is finished by running it again: the food record, one group membership of
// the source, every taste link of the source under the new food and its own taste
// number. Then publishes and lets the journal go. A record of the new number counts as
// the copy's own only when it is the journal's record byte for byte: another dish that
// took the number (another office added it) never gets the source's links; the copy ends
// there, said, and a journal being finished is set aside. false when the copy is not whole.
bool CompleteCopy(CProc& p, const std::string& source, const std::string& to, const std::string& record,
                  bool finishing) {
  EditTable t = menu::FoodTable(p);
  switch (p.AppendRecord(t, {to}, {}, record)) {
    case CProc::Added::kFailed:
      // Said as it failed: a copy of which nothing was written is not made later.
      if (!finishing) journal::Remove(CopyJournal());
      return false;
    case CProc::Added::kExists:
      p.ReloadImage(t);
      if (p.FindInImageFromTop(t, {to}) && t.cursor->ReadRecords(1) == record) break;
      if (finishing) {
        p.ShowMessage(journal::SetAside(CopyJournal(), "食品编号" + fieldtext::Trim(to) + "已被另一个食品占用"));
      } else {
        journal::Remove(CopyJournal());
        p.ShowMessage("食品编号" + to + "已经存在");
      }
      return false;
    case CProc::Added::kAdded: break;
  }
  p.Publish(t);
  EditTable members = menu::GroupTable(p, {"food_no"});
  p.ReloadImage(members);
  if (p.FindInImageFromTop(members, {source})) {
    if (!p.FindInImageFromTop(members, {to})) {
      p.FindInImageFromTop(members, {source});
      if (p.AppendRecord(members, {to}, {{"food_no", to}}, members.cursor->ReadRecords(1)) == CProc::Added::kFailed)
        return false;
    }
    p.Publish(members);
  }
  EditTable tastes = menu::LinkTable(p, {"food_no"});
  tastes.key_fields = {"food_no", "feel_no"};
  p.ReloadImage(tastes);
  std::vector<std::pair<std::string, std::string>> links;  // feel_no, raw record
  if (!tastes.cursor->IsAttached()) tastes.cursor->Attach(tastes.image);
  tastes.cursor->GoTop();
  for (int f = tastes.cursor->GetCount() > 0 ? tastes.cursor->Locate("food_no", '=', source) : 1; f == 0;
       f = tastes.cursor->LocateNext("food_no", '=', source))
    links.emplace_back(tastes.cursor->GetString("feel_no", false), tastes.cursor->ReadRecords(1));
  for (const auto& [feelNo, link] : links)
    if (p.AppendRecord(tastes, {to, feelNo}, {{"food_no", to}}, link) == CProc::Added::kFailed) return false;
  p.ReloadImage(tastes);
  p.Publish(tastes);
  journal::Remove(CopyJournal());
  p.FindInImageFromTop(t, {to});
  return true;
}

}  // namespace

bool CProc::FinishFoodCopy() {
  journal::Entries e;
  std::string record;
  const auto check = [this, &record](const journal::Entries& found) { return CopyFault(*this, found, &record); };
  if (!TakeJournal(*this, CopyJournal(), {"from", "to", "record"}, check, &e)) return false;
  if (!CompleteCopy(*this, e.Get("from"), e.Get("to"), record, true)) return false;
  ShowMessage("上次中断的食品复制已经完成!\n食品编号" + fieldtext::Trim(e.Get("to")));
  return true;
}

std::string CProc::CopyFood(const std::string& foodNo) {
  FinishFoodCopy();
  const std::string source = foodNo.empty() ? view.selection[0] : foodNo;
  EditTable t = menu::FoodTable(*this);
  if (source.empty() || !FindInImage(t, {source})) return "";
  std::string record = t.cursor->ReadRecords(1);
  const recordfields::Slot slot = NumberSlot(t);
  if (!slot.present || slot.offset + slot.length > record.size()) return "";
  std::string to;
  InputFoodNo(to, "食品新编号");
  if (to.empty()) return "";
  while (FindInImageFromTop(t, {to})) {
    to.clear();
    InputFoodNo(to, "编号存在,重输!");
    if (to.empty()) return "";
  }
  record.replace(slot.offset, slot.length, fieldtext::FitText(to, slot.length));
  // The food record, its membership and its taste links are several writes: the journal
  // lets the next opening of the menu finish a copy cut short.
  journal::Entries e;
  e.Set("from", source);
  e.Set("to", to);
  e.Set("record", journal::ToHex(record));
  if (!journal::Write(CopyJournal(), e)) {
    ShowMessage(CopyJournal() + "\n" + ::CProc::GetFileErrorText(FailureCause()) + "\n未作修改!");
    return "";
  }
  return CompleteCopy(*this, source, to, record, false) ? to : "";
}

}  // namespace bex
