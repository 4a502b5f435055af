// The staff screen's three views (list, rights, assessment kinds) and the editors of
// worker.kuv the screen's business object offers.
#include "backoffice/people/Staff.h"
#include "backoffice/people/WorkerKinds.h"
#include "backoffice/people/WorkerRights.h"
#include "backoffice/shell/State.h"
#include "common/core/Money.h"
#include "storage/FieldText.h"

namespace bex {

namespace {

// A selection shorter than this counts as no worker chosen yet.
constexpr size_t kNumberLength = 10;
constexpr size_t kWorkerLabel = 12;
// In the list line, the card number is cut to 11 characters.
constexpr size_t kCardColumn = 11;
// These must match the same names in Worker.cpp.
constexpr int kListPaging = 0, kKindPaging = 1;  // the kinds page on counters of their own

// An unset flag gives the number of blanks passed, which callers match to the set text's width so
// the list columns stay aligned.
std::string Flag(CMemDbf& c, const char* field, const char* set, size_t blanks) {
  return c.GetInt(field) != 0 ? std::string(set) : std::string(blanks, ' ');
}

// The cursor on the current worker; a worker not yet chosen (shorter than a number, as
// "*") becomes the first of the table. The cursor stands past the end when the worker
// is not there.
void OnCurrentWorker(CProc& proc) {
  CMemDbf& w = proc.worker;
  // The cursor is attached to the shared worker image on first use.
  if (!w.IsAttached()) w.Attach(&state().images.worker);
  std::string& current = proc.view.selection[0];
  // For example, "*" has length 1, which is under 10, so the first record's number becomes the
  // current worker.
  if (current.size() < kNumberLength) {
    w.GoTop();
    current = w.GetString("user_no", false);
  }
  // If the cursor already stands on the current worker, no search is needed.
  if (!w.IsEof() && w.GetRecNo() >= 1 && w.GetString("user_no", false) == current) return;
  w.GoTop();
  // Locate returns 0 when it finds the record, as every caller in this file tests.
  if (w.Locate("user_no", '=', current) != 0) w.Go(w.GetCount() + 1);
}

}  // namespace

// Every worker editor builds its table from the worker cursor, the shared image and the file name.
EditTable CProc::WorkerTable() { return staff::PeopleTable(worker, state().images.worker, "worker.kuv"); }

// ---------------- views ----------------

void CProc::ShowWorkerList() {
  staff::SetTitle(*this, " 员工编号  姓名        IC卡号     备注");
  CMemDbf& w = worker;
  if (!w.IsAttached()) w.Attach(&state().images.worker);
  ListPaging& paging = view.paging[kListPaging];
  const int count = w.GetCount();
  staff::FillPage(*this, paging, count, [&](int record, size_t slot) {
    w.Go(record);
    // When no worker is chosen yet, the first record drawn becomes the current one.
    if (view.selection[0].empty()) view.selection[0] = w.GetString("user_no", false);
    const int64_t amount = w.GetMoney("agio_bamt");
    std::string line = w.GetString("user_no", false) + " " + w.GetString("user_namc", false) +
                       w.GetString("user_icno", false).substr(0, kCardColumn) + w.GetString("work_level", false) +
                       " " + w.GetString("undo_level", false) + " " + w.GetString("gift_level", false) + " " +
                       w.GetString("agio_level", false);
    // A zero discount shows 10 blanks instead of an amount, so the flag columns keep their place.
    line += amount != 0 ? money::Text(amount, 10) : std::string(10, ' ');
    line += Flag(w, "cash", " 收银", 5) + Flag(w, "finish", " 清机", 5) + Flag(w, "removebill", " 消单", 5) +
            Flag(w, "lossed", " 已挂失", 7);
    // Workers whose card is reported lost are drawn in the lost skin.
    if (w.GetInt("lossed") != 0) slots[slot].show = staff::kLostSkin;
    slots[slot].caption = line;
    // The row's key is the worker number, which identifies the worker when the row is picked.
    slot_texts[slot].line_key = w.GetString("user_no", false);
  });
}

void CProc::ShowWorkerRights() {
  staff::SetTitle(*this, " 员工权限资料");
  // The cursor must stand on the current worker before any field is read below.
  OnCurrentWorker(*this);
  CMemDbf& w = worker;
  const std::string current = view.selection[0];
  struct Row {
    const char* code;
    const char* label;
    const char* field;
  };
  // These rows show one text field as it is stored. The other codes are built one by one above or
  // taken from the rights table.
  static const Row kRows[] = {{"UNMC", "姓   名   1", "user_namc"}, {"UNME", "姓   名   2", "user_name"},
                              {"ICNO", "I C  卡  号", "user_icno"}, {"USGP", "工 作 级 别", "work_level"},
                              {"UNDO", "取消食品级别", "undo_level"}, {"GIFT", "赠送食品级别", "gift_level"},
                              {"AGIO", "折扣食品级别", "agio_level"}};
  staff::FillDetail(*this, [&](const std::string& code, size_t slot) {
    std::string& caption = slots[slot].caption;
    if (code == "USNO") caption = staff::RowLabel("用 户 编 号", kWorkerLabel) + current;
    else if (code == "JOBS") caption = staff::RowLabel("职位", kWorkerLabel) + w.GetString("job", true);
    else if (code == "BAMT") caption = staff::RowLabel("优惠额", kWorkerLabel) + money::Text(w.GetMoney("agio_bamt")) + "元";
    else if (code == "UNST")
      caption = staff::RowLabel("状      态", kWorkerLabel) + (w.GetInt("lossed") != 0 ? "已挂失" : "可使用");
    // The rights lookup comes after this loop, so a code that was in both tables would show as a
    // right. The shown codes do not overlap.
    for (const Row& r : kRows)
      if (code == r.code) caption = staff::RowLabel(r.label, kWorkerLabel) + w.GetString(r.field, false);
    if (const RightRow* r = FindRight(kWorkerRights, code)) {
      const bool granted = w.GetInt(r->field) != 0;
      caption = staff::RowLabel(r->label, kWorkerLabel) + (granted ? "有" : "无");
      // Granted rights are drawn in the granted skin.
      if (granted) slots[slot].show = staff::kGrantedSkin;
    }
  });
}

void CProc::ShowWorkerKinds() {
  CMemDbf& w = worker;
  if (!foodkind.IsAttached()) foodkind.Attach(&state().images.foodkind);
  OnCurrentWorker(*this);
  // A nonzero lang_no selects the second-language names.
  const bool second = state().lang_no != 0;
  // The heading names the worker in the other language than the captions do.
  staff::SetTitle(*this, view.selection[0] + w.GetString(second ? "user_namc" : "user_name", true) + "的考核大类");
  const std::vector<std::string> kinds = workerkinds::Split(w.GetString("book_kind", true));
  // listed_kinds is filled from index 1, because entry indexes it directly. Slots beyond the
  // worker's kinds are emptied. For example, "03/11/" gives [1]="03" and [2]="11".
  for (size_t i = 1; i <= kListedKinds; ++i) listed_kinds[i] = i <= kinds.size() ? kinds[i - 1] : "";
  // Kinds beyond kListedKinds are not listed.
  const int count = static_cast<int>(std::min(kinds.size(), static_cast<size_t>(kListedKinds)));
  staff::FillPage(*this, view.paging[kKindPaging], count, [&](int entry, size_t slot) {
    const std::string& kind = listed_kinds[static_cast<size_t>(entry)];
    std::string caption = "  " + kind;
    foodkind.GoTop();
    // A kind missing from the food categories shows its number alone.
    if (foodkind.Locate("kind_no", '=', kind) == 0)
      caption += "  " + foodkind.GetString(second ? "kind_namc" : "kind_name", true);
    slots[slot].caption = caption;
    slot_texts[slot].line_key = kind;
  });
}

// ---------------- editors ----------------

int CProc::AddWorker(const std::string& number) {
  EditTable t = WorkerTable();
  return staff::AddPerson(*this, t, number, staff::kWorkerNumbers);
}

void CProc::EditWorkerNameOrJob(const std::string& number, const std::string& prompt, int mode) {
  EditTable t = WorkerTable();
  // Mode 0 edits the first name, using a default prompt when none is given; any other mode edits
  // the job title.
  if (mode == 0) staff::EditText(*this, t, number, prompt.empty() ? "请输入用户姓名1" : prompt, "user_namc", true);
  else staff::EditText(*this, t, number, prompt, "job");
}

void CProc::EditWorkerName2(const std::string& number, const std::string& prompt) {
  EditTable t = WorkerTable();
  staff::EditText(*this, t, number, prompt.empty() ? "请输入用户姓名2" : prompt, "user_name");
}

void CProc::EditWorkerCardNo(const std::string& number) {
  EditTable t = WorkerTable();
  staff::EditCardNo(*this, t, number);
}

void CProc::EditWorkerPassword(const std::string& number) {
  EditTable t = WorkerTable();
  staff::ChangePassword(*this, t, number);
}

void CProc::ToggleWorkerCardLoss(const std::string& number) {
  EditTable t = WorkerTable();
  staff::ToggleCardLoss(*this, t, number);
}

int CProc::AddWorkerKind(const std::string& typed) {
  const std::string kind = fieldtext::Trim(typed);
  // After trimming, the kind must be exactly two characters, so "3" is refused. Here 1 means
  // refused and 0 means added.
  if (kind.size() != workerkinds::kKindLength) return 1;
  CMemDbf& k = foodkind;
  if (!k.IsAttached()) k.Attach(&state().images.foodkind);
  k.GoTop();
  // The found record's number must also equal the kind exactly.
  if (k.Locate("kind_no", '=', kind) != 0 || k.GetString("kind_no", true) != kind) {
    ShowMessage(kind + "大类编号不存在");
    return 1;
  }
  EditTable t = WorkerTable();
  // The kind is added to the current worker, selection[0].
  if (!staff::FindPerson(*this, t, view.selection[0])) return 1;
  const std::string kinds = worker.GetString("book_kind", true);
  if (workerkinds::Has(kinds, kind)) {
    ShowMessage(kind + "大类编号已存在");
    // The existing kind becomes the highlighted one.
    view.selection[1] = kind;
    return 1;
  }
  // For example, "03/" with kind "11" becomes "03/11/".
  const std::string added = kinds + kind + "/";
  // FindField selects book_kind, so FieldLength gives its width.
  worker.FindField("book_kind");
  // A kind that does not fit would be cut off: refused, the kinds as they were.
  if (added.size() > static_cast<size_t>(worker.FieldLength())) {
    ShowMessage("考核大类已满, " + kind + "大类未加入!");
    return 1;
  }
  return WriteField(t, {view.selection[0]}, "book_kind", added, FindIn::kAtImageRecord) ? 0 : 1;
}

int CProc::RemoveWorkerKind(std::string kind) {
  // The user may confirm or change the kind; a cancelled prompt returns 1.
  if (!AskKey(kind, KeyPrompt{16, 4, "大类编号"})) return 1;
  EditTable t = WorkerTable();
  if (!staff::FindPerson(*this, t, view.selection[0])) return 1;
  std::string kinds = worker.GetString("book_kind", true);
  // Only the first matching item goes, with its "/". For example, removing "03" from "03/11/"
  // leaves "11/".
  if (!workerkinds::Remove(&kinds, fieldtext::Trim(kind))) {
    ShowMessage("没包含该大类");
    return 1;
  }
  return WriteField(t, {view.selection[0]}, "book_kind", kinds, FindIn::kAtImageRecord) ? 0 : 1;
}

}  // namespace bex
