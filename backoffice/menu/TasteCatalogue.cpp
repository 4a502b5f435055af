// The taste catalogue, the group links and the removal of a dish's taste link. Every
// operation that got its table file open loads the image again and publishes the table,
// also when it finally wrote nothing; 0 when the file was changed.
#include <cstdio>

#include "backoffice/menu/TasteTables.h"
#include "backoffice/shell/State.h"
#include "common/core/Proc.h"
#include "platform/file/File.h"
#include "storage/FieldText.h"

namespace bex {

namespace {

constexpr const char* kRemoved = "****";
constexpr int kLinkWidth = 4;

// A number shorter than a whole one is asked again.
bool AskWhole(CProc& proc, std::string& no, size_t shortest, const std::string& prompt) {
  if (no.size() < shortest) no.clear();
  return proc.AskKey(no, KeyPrompt{16, 4, prompt});
}

// The outcome of an append: 0 added; the image loaded again when the file held the
// record already (another station added it).
int Appended(CProc& proc, EditTable& t, CProc::Added added) {
  if (added == CProc::Added::kFailed) return 1;
  if (added == CProc::Added::kExists) proc.ReloadImage(t);
  proc.Publish(t);
  return added == CProc::Added::kAdded ? 0 : 1;
}

// The food's record number in the food image (the group link's hint); the cursor past
// the end when the food is not there.
int FoodRecord(CProc& proc, const std::string& foodNo, bool* found) {
  EditTable food = menu::FoodTable(proc);
  *found = proc.FindInImageFromTop(food, {foodNo});
  return *found ? proc.food.GetRecNo() : 0;
}

// A link removed on confirmation: both keys of its own record become "****" (another
// link at the same position of the file is never the one marked); the table loaded
// again and published once its file was opened.
int RemoveLink(CProc& proc, EditTable& t, const std::vector<std::string>& keys, const std::string& missing,
               const std::string& question) {
  if (!proc.FindInImageFromTop(t, keys)) {
    proc.ShowMessage(missing);
    return 1;
  }
  if (!proc.AskYesNo("信息提示", question, " ")) return 1;
  const bool written = proc.WriteFields(t, keys, {{t.key_fields[0], kRemoved}, {t.key_fields[1], kRemoved}},
                                        FindIn::kAtImageRecord);
  menu::ReloadAndPublish(proc, t, t.opened);
  return written ? 0 : 1;
}

// The dish's live link of a taste in the link file, under the header lock. With a wanted
// state, the link is removed (held) or added with the number above the dish's highest
// (not held) only while the file still holds the state the operator was asked about;
// *held is the file's state as found before any write. false when the file could not be
// read or written.
bool TasteLinkStep(const std::string& path, const std::string& foodNo, const std::string& taste,
                   const FieldValues* copied, const bool* asked, bool* held, int* cause) {
  CDbf file;
  *cause = file.Open(path, false);
  if (*cause != 0) return false;
  bool ok = true;
  try {
    if (!file.TryLockHeader()) throw CFileException(causeSharingViolation, 0, path);
    CDbf::HeaderLockGuard lock(file, CDbf::HeaderLockGuard::Adopt{});
    file.ReadCount();
    *held = false;
    int highest = 0;
    uint32_t at = 0;
    file.GoTop();
    if (file.RecordCount() > 0) {
      for (int found = file.Locate("food_no", '=', foodNo); found == 0; found = file.LocateNext("food_no", '=', foodNo)) {
        if (!fieldtext::KeyEquals(file.GetString("food_no", false), foodNo)) continue;
        highest = std::max(highest, fieldtext::ParseInt(fieldtext::Trim(file.GetString("feel_no", false))));
        if (!*held && fieldtext::KeyEquals(file.GetString("taste_no", false), taste)) {
          *held = true;
          at = file.RecNo();
        }
      }
    }
    if (asked != nullptr && *asked == *held) {
      if (*held) {
        file.Go(static_cast<int>(at));
        std::string record = file.GetRecords(1);
        if (static_cast<int>(record.size()) != file.RecordLength() || !file.FillString(&record, "food_no", kRemoved) ||
            !file.FillString(&record, "feel_no", kRemoved) || !file.PutRecord(record))
          throw CFileException(FailureCause(), 0, path);
      } else {
        char next[16];
        std::snprintf(next, sizeof next, "%02d", highest + 1);
        std::string record = file.BlankRecord();
        bool filled = file.FillString(&record, "food_no", foodNo) && file.FillString(&record, "feel_no", next);
        for (const auto& [field, value] : *copied) filled = filled && file.FillString(&record, field, value.text);
        if (!filled) throw CFileException(FailureCause(), 0, path);
        const uint32_t before = file.RecordCount();
        file.AppendRecords(record, 1);
        if (file.RecordCount() != before + 1) throw CFileException(FailureCause(), 0, path);
      }
    }
  } catch (const CFileException& e) {
    LastErrorCode() = e.m_cause != causeNone ? e.m_cause : causeGeneric;
    *cause = FailureCause();
    ok = false;
  }
  file.Close();
  return ok;
}

}  // namespace

int CProc::AddTaste(const std::string&) {
  std::string no;
  if (!AskKey(no, KeyPrompt{16, 4, "口味编号"})) return 1;
  EditTable t = menu::FeelTable(*this);
  if (FindInImageFromTop(t, {no})) {
    ShowMessage("食品口味编号" + no + "已存在!");
    return 1;
  }
  const CProc::Added added = AddKeyRecord(t, {no}, {{"taste_no", no}, {"print", "1"}}, "食品口味编号", no, "已存在!");
  if (added == CProc::Added::kExists) Publish(t);
  const int result = added == CProc::Added::kAdded ? Appended(*this, t, added) : 1;
  if (result == 0) FindInImageFromTop(t, {no});
  menu.taste_list.clear();
  return result;
}

int CProc::DeleteTaste(const std::string& tasteNo) {
  std::string no = tasteNo;
  if (!AskWhole(*this, no, 4, "口味编号")) return 1;
  EditTable t = menu::FeelTable(*this);
  if (!FindInImageFromTop(t, {no})) {
    ShowMessage(no + "不存在该口味");
    return 1;
  }
  if (!AskYesNo("信息提示", "删除" + no + "口味?", "口味名称:" + feel.GetString("feel_namc", false))) return 1;
  // The links of foods that use the taste stay as they are.
  const bool written = WriteField(t, {no}, "taste_no", kRemoved, FindIn::kAtImageRecord);
  menu::ReloadAndPublish(*this, t, t.opened);
  menu.taste_list.clear();
  return written ? 0 : 1;
}

void CProc::EditTasteName(const std::string& tasteNo, int which) {
  if (tasteNo.empty()) return;
  EditTable t = menu::FeelTable(*this);
  const char* field = which == 1 ? "feel_namc" : "feel_name";
  std::string name;
  if (!FindInImage(t, {tasteNo}) || !AskText(t, field, "请输入口味名称", name)) return;
  // Links made from the taste keep the names they copied.
  WriteField(t, {tasteNo}, field, name, FindIn::kAtImageRecord);
  if (t.opened) Publish(t);
}

void CProc::ToggleFoodTaste(const std::string& foodNo, const std::string& tasteNo) {
  std::string taste = tasteNo;
  if (!AskKey(taste, KeyPrompt{16, 4, "口味编号"}) || fieldtext::Trim(foodNo).empty()) return;
  EditTable catalogue = menu::FeelTable(*this);
  if (!FindInImage(catalogue, {taste})) return;
  const FieldValues copied = {{"taste_no", taste},
                              {"feel_namc", feel.GetString("feel_namc", false)},
                              {"feel_name", feel.GetString("feel_name", false)},
                              {"print", feel.GetString("print", false)}};
  EditTable t = menu::LinkTable(*this);
  // The question is asked from the link as the file holds it; the write, under the header
  // lock, does what was asked only while the file still holds that, else the operator is
  // asked anew. A link added takes the number above the dish's highest in the file.
  int cause = 0;
  bool held = false;
  bool ok = TasteLinkStep(t.path, foodNo, taste, nullptr, nullptr, &held, &cause);
  bool written = false;
  bool anew = false;
  while (ok && !written) {
    // The plain confirmation: the dish's one would title a taste 食品供应 and label it 食品编号.
    if (!ConfirmRecord(catalogue, taste, "feel_namc", "feel_name", held ? "不选" : "选定", held ? "已选!" : "未选!", 23)) {
      if (anew) menu::ReloadAndPublish(*this, t, true);
      return;
    }
    anew = true;
    const bool asked = held;
    ok = TasteLinkStep(t.path, foodNo, taste, &copied, &asked, &held, &cause);
    written = ok && held == asked;
  }
  if (!ok) {
    ShowMessage(t.Name() + "\n" + ::CProc::GetFileErrorText(cause) + "\n未作修改!");
    return;
  }
  menu::ReloadAndPublish(*this, t, true);
  menu.taste_list.clear();
}

int CProc::AddFoodToGroup(const std::string& foodNo) {
  if (foodNo.empty()) return 1;
  std::string group;
  if (!AskKey(group, KeyPrompt{16, 4, "请输组别编号"})) return 1;
  bool found = false;
  FoodRecord(*this, group, &found);
  if (!found) {
    ShowMessage("组别编号" + group + "不存在!");
    return 1;
  }
  // Groups, set meals and banquets hold members; an ordinary dish does not.
  if (food.GetInt("food_mode") == 0) {
    ShowMessage(group + "不是一个组别编号!");
    return 1;
  }
  const int no = FoodRecord(*this, foodNo, &found);
  EditTable t = menu::GroupTable(*this);
  if (FindInImageFromTop(t, {group, foodNo})) {
    ShowMessage("组别编号" + group + "已加入!");
    return 1;
  }
  return Appended(*this, t,
                  AddKeyRecord(t, {group, foodNo}, {{"grp_no", group}, {"food_no", foodNo}, {"no", no}}, "组别编号",
                               group, "已加入!"));
}

int CProc::AddGroupMember(const std::string& groupNo) {
  if (groupNo.empty()) return 1;
  std::string member;
  if (!AskKey(member, KeyPrompt{16, 4, "请输食品编号"})) return 1;
  bool found = false;
  const int no = FoodRecord(*this, member, &found);
  if (!found) {
    ShowMessage("食品编号" + member + "不存在!");
    return 1;
  }
  EditTable t = menu::GroupTable(*this);
  if (FindInImageFromTop(t, {groupNo, member})) {
    ShowMessage("食品编号" + member + "已加入!");
    return 1;
  }
  const int result =
      Appended(*this, t, AddKeyRecord(t, {groupNo, member}, {{"grp_no", groupNo}, {"food_no", member}, {"no", no}},
                                      "食品编号", member, "已加入!"));
  menu.member_list.clear();
  menu.member_detail.clear();
  return result;
}

int CProc::DeleteGroupMember(const std::string& groupNo, const std::string& memberNo) {
  std::string group = groupNo, member = memberNo;
  if (!AskWhole(*this, group, 4, "请输组别编号") || !AskWhole(*this, member, 4, "请输食品编号")) return 1;
  EditTable t = menu::GroupTable(*this);
  const int result = RemoveLink(*this, t, {group, member}, group + "中不存在食品" + member + "!",
                                "删除" + group + "中的食品" + member + "?");
  menu.member_list.clear();
  menu.member_detail.clear();
  return result;
}

int CProc::DeleteFoodTaste(const std::string& foodNo, const std::string& linkNo) {
  std::string food = foodNo, link = linkNo;
  if (!AskWhole(*this, food, 4, "请输食品编号") || !AskWhole(*this, link, 2, "请输口味编号")) return 1;
  link = (link + std::string(kLinkWidth, ' ')).substr(0, kLinkWidth);
  EditTable t = menu::LinkTable(*this);
  const int result =
      RemoveLink(*this, t, {food, link}, "食品口味编号" + link + "不存在!", "删除" + food + "中的口味" + link + "?");
  menu.taste_list.clear();
  return result;
}

}  // namespace bex
