/*
 * Gives the staff screen and the back-office user screen one shared set of person steps over a
 * keyed table (user_no). PeopleTable builds the EditTable that every other step takes. FindPerson
 * or FindNumber puts the cursor on a record, and each editor then goes through a CProc write call
 * that checks the file first. FillPage and FillDetail rebuild the second group's line slots before
 * a view paints them. LoginNumber and CardFree are the checks that must pass before an add, a
 * renumber or a card is written.
 */
#include "backoffice/people/Staff.h"

#include "backoffice/shell/State.h"
#include "storage/FieldText.h"

namespace bex::staff {

namespace {

const char* const kNumberField = "user_no";
const char* const kCardField = "user_icno";
const char* const kLossField = "lossed";
constexpr size_t kNumberLength = 10;
constexpr size_t kLoginLength = 5;  // the characters typed after the shop group at a login

// Codes and cards are compared trimmed and case-insensitively, so " ab" and "AB " count as the
// same card.
bool SameText(const std::string& a, const std::string& b) {
  return fieldtext::EqualsNoCase(fieldtext::Trim(a), fieldtext::Trim(b));
}

}  // namespace

const NumberTexts kWorkerNumbers{"用户编号", "\n已经存在!", "前台用户编号", "前台用户新编号"};
const NumberTexts kUserNumbers{"后台用户编号", "已经存在", "后台用户编号", "后台用户新编号"};

EditTable PeopleTable(CMemDbf& cursor, TableImage& image, const char* file) {
  EditTable t;
  t.cursor = &cursor;
  t.image = &image;
  t.path = state().folders.work + "\\" + file;
  t.key_fields = {kNumberField};
  return t;
}

// With label "name" and width 6 this gives "name  :  ", so every label's colon lines up; a longer
// label is kept whole, not cut.
std::string RowLabel(const std::string& label, size_t width) {
  std::string text = label;
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text + ":  ";
}

void SetTitle(CProc& proc, const std::string& caption) {
  SoftKey& header = proc.slots[CProc::kFirstGroup];
  // Other headers are left as they are, so a layout without a TTLE slot keeps its own caption.
  if (header.code.substr(0, 4) == "TTLE") header.caption = caption;
}

void FillPage(CProc& proc, ListPaging& paging, int count, const std::function<void(int item, size_t slot)>& line) {
  // Counted on every drawing: an add or another office's change shows at once.
  int item = proc.FirstOfPage(paging, count, true);
  // FirstOfPage answers 0 when there is nothing to show; count + 1 is already past the end, so
  // every line slot below is blanked.
  if (item == 0) item = count + 1;
  for (size_t i = CProc::kFirstGroup + 1; i < 2 * CProc::kFirstGroup; ++i) {
    SoftKey& k = proc.slots[i];
    // Only slots whose code begins with "FOOD" are list lines; other slots of the group keep their
    // content.
    if (k.code.substr(0, 4) != "FOOD") continue;
    k.show = kLineSkin;
    SlotTexts& texts = proc.slot_texts[i];
    texts = SlotTexts{};
    k.memo.clear();
    // Past the last item a slot keeps a single blank caption and no memo or texts, so lines from
    // an earlier, longer page do not linger.
    if (item > count) {
      k.caption = " ";
      continue;
    }
    line(item++, i);
  }
}

void FillDetail(CProc& proc, const std::function<void(const std::string& code, size_t slot)>& row) {
  for (size_t i = CProc::kFirstGroup + 1; i < 2 * CProc::kFirstGroup; ++i) {
    SoftKey& k = proc.slots[i];
    k.show = kLineSkin;
    k.caption.clear();
    k.memo.clear();
    proc.slot_texts[i] = SlotTexts{};
    // Each slot's line key is its own untrimmed code, while row gets the trimmed code to match
    // against field names.
    proc.slot_texts[i].line_key = k.code;
    row(fieldtext::Trim(k.code), i);
  }
}

bool FindPerson(CProc& proc, EditTable& t, const std::string& number) {
  if (fieldtext::Trim(number).empty()) return false;
  return proc.FindInImage(t, {number});
}

void WalkTo(CProc& proc, EditTable& t, int record) {
  CMemDbf& c = *t.cursor;
  // Attached only when needed, so a cursor already over the image keeps its position.
  if (!c.IsAttached()) c.Attach(t.image);
  // An empty table leaves both the selection and the page unchanged.
  if (c.GetCount() == 0) return;
  c.Go(record);
  // The selection holds the number as stored, untrimmed, so later finds and highlights match the
  // record exactly.
  proc.view.selection[0] = c.GetString(kNumberField, false);
  ListPaging& paging = proc.view.paging[0];
  paging.page = CProc::PageOf(record, paging.lines);
}

bool FindNumber(CProc& proc, EditTable& t, const std::string& prompt, const std::string& missingHead) {
  std::string number;
  proc.InputUserNo(number, prompt);
  if (number.empty()) return false;
  if (!proc.FindInImageFromTop(t, {number})) {
    proc.ShowMessage(missingHead + number + "不存在");
    return false;
  }
  // FindInImageFromTop leaves the cursor on the match, and that record number is used to pick the
  // page.
  WalkTo(proc, t, t.cursor->GetRecNo());
  return true;
}

bool AddFromPrompt(CProc& proc, EditTable& t, const std::string& prompt,
                   const std::function<int(const std::string&)>& add) {
  std::string number;
  proc.InputUserNo(number, prompt);
  // A number shorter than ten characters, Esc included, is refused with no message; a nonzero
  // answer from add means it was refused, and add has already said why.
  if (number.size() < kNumberLength || add(number) != 0) return false;
  WalkTo(proc, t, t.cursor->GetRecNo());
  // The selection is set to the number as typed, replacing the stored value that WalkTo wrote.
  proc.view.selection[0] = number;
  return true;
}

std::string PersonName(EditTable& t) {
  return t.cursor->GetString(state().lang_no != 0 ? "user_name" : "user_namc", true);
}

std::string LoginNumber(CProc& proc, EditTable& t, const std::string& typed, const std::string& label) {
  const std::string number = proc.UsableKey(t, kNumberField, typed, label);
  if (number.empty()) return "";
  // A login looks for the station's shop group followed by the five characters typed:
  // any other number could never log in.
  const std::string& group = state().station.shop_grp;
  // With shop group "01" only a seven-character number such as "01ABCDE" passes: the group, then
  // five characters, with no blank anywhere.
  const bool usable = number.size() == group.size() + kLoginLength && number.compare(0, group.size(), group) == 0 &&
                      number.find(' ') == std::string::npos;
  if (usable) return number;
  proc.ShowMessage(label + number + "不能登录!\n编号须为店组号" + group + "加" + std::to_string(kLoginLength) + "位!");
  return "";
}

int AddPerson(CProc& proc, EditTable& t, const std::string& number, const NumberTexts& texts,
              const FieldValues& extra) {
  if (LoginNumber(proc, t, number, texts.renumber_head).empty()) return 1;
  FieldValues values = {{kNumberField, number}};
  values.insert(values.end(), extra.begin(), extra.end());
  // The check's label, renumber_head, is reused as the refusal heading; any outcome other than
  // kAdded, such as an existing number, returns 1.
  return proc.AddKeyRecord(t, {number}, values, texts.add_exists, number, texts.add_exists_end) ==
                 CProc::Added::kAdded
             ? 0
             : 1;
}

void RenumberPerson(CProc& proc, EditTable& t, const std::string& oldNumber, std::string newNumber,
                    const NumberTexts& texts, std::string* current) {
  // A preset newNumber goes to AskKey as well; cancelling here writes nothing.
  if (!proc.AskKey(newNumber, KeyPrompt{19, static_cast<int>(kNumberLength), texts.renumber_prompt})) return;
  if (LoginNumber(proc, t, newNumber, texts.renumber_head).empty()) return;
  const CProc::KeyWords words{texts.renumber_head, newNumber, oldNumber};
  const int written = proc.RenumberKey({&t}, {oldNumber}, kNumberField, newNumber, words, [&] {
    const std::string fill = CProc::RecordFill(oldNumber, PersonName(t), "修改", "新编号为" + newNumber + "!");
    return proc.PromptBox(23, fill) == 1;
  });
  // Only a renumber that wrote a record moves the caller's current key; a declined confirmation
  // leaves it on the old number.
  if (written > 0) *current = t.cursor->GetString(kNumberField, false);
}

void EditText(CProc& proc, EditTable& t, const std::string& number, const std::string& prompt, const char* field,
              bool alsoName2) {
  if (!FindPerson(proc, t, number)) return;
  std::string text;
  if (!proc.AskText(t, field, prompt, text)) return;
  // One WriteFields call puts the same text into both the given field and user_name, so the two
  // names cannot end up half written.
  if (alsoName2) proc.WriteFields(t, {number}, {{field, text}, {"user_name", text}}, FindIn::kAtImageRecord);
  else proc.WriteField(t, {number}, field, text, FindIn::kAtImageRecord);
}

void EditCardNo(CProc& proc, EditTable& t, const std::string& number, const std::string& given) {
  if (!FindPerson(proc, t, number)) return;
  std::string card = given;
  // A given value of ten or more characters skips the prompt; a shorter one is dropped, and the
  // field's own value is asked for instead.
  if (card.size() < kNumberLength && !proc.AskText(t, kCardField, "请输入IC卡号", card)) return;
  if (fieldtext::Trim(card).empty()) return;
  // The empty holder text makes the message show only the other person's number and name.
  if (!CardFree(proc, t, {kCardField, kNumberField, "user_namc", "user_name", ""}, card)) return;
  proc.WriteField(t, {number}, kCardField, card, FindIn::kAtImageRecord);
}

bool CardFree(CProc& proc, EditTable& t, const CardFields& f, const std::string& card) {
  // A card login takes the first record of the card: one card, one person.
  CMemDbf other;
  other.Attach(t.image);
  for (other.GoTop(); !other.IsEof(); other.Skip(1)) {
    // Only the edited record itself is skipped; the same card on any other record refuses it.
    if (other.GetRecNo() == t.cursor->GetRecNo() || !SameText(other.GetString(f.card, false), card)) continue;
    const std::string name = other.GetString(state().lang_no != 0 ? f.name2 : f.name1, true);
    proc.ShowMessage("IC卡号" + fieldtext::Trim(card) + "\n已属于" + f.holder + other.GetString(f.number, true) + " " +
                     name + "!");
    return false;
  }
  return true;
}

void ToggleCardLoss(CProc& proc, EditTable& t, const std::string& number) {
  if (!FindPerson(proc, t, number)) return;
  proc.ToggleField(t, {number}, kLossField, [&](int held) {
    // held is the flag as the file holds it now: nonzero means the card is already marked lost, so
    // the prompt offers to restore it.
    const bool lost = held != 0;
    const std::string fill =
        CProc::RecordFill(number + "的IC卡号\n为" + t.cursor->GetString(kCardField, true), PersonName(t),
                          lost ? "恢复" : "挂失", lost ? "此卡号已挂失!" : "此卡号正在使用!");
    return proc.PromptBox(23, fill) == 1;
  }, nullptr, FindIn::kAtImageRecord);
}

void ToggleRight(CProc& proc, EditTable& t, const std::string& number, const char* field, const std::string& label) {
  if (!FindPerson(proc, t, number)) return;
  proc.ToggleField(t, {number}, field, [&] { return proc.AskYesNo("权限信息", label, "是否现在修改? "); },
                   nullptr, FindIn::kAtImageRecord);
}

void ChangePassword(CProc& proc, EditTable& t, const std::string& number) {
  if (!FindPerson(proc, t, number)) return;
  std::string password;
  proc.InputPassword(password);
  // Empty means the entry was cancelled; the old password stays.
  if (password.empty()) return;
  // Both logins take exactly five characters and no blank: a shorter one could never
  // be typed.
  if (fieldtext::Trim(password).size() < kPasswordLength) {
    proc.ShowMessage("密码必须是5位, 未作修改!");
    return;
  }
  // The password typed is written as entered; only the length check above trims it.
  proc.WriteField(t, {number}, "password", password, FindIn::kAtImageRecord);
}

}  // namespace bex::staff
