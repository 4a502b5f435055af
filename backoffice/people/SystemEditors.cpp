// The editors of the code tables, each through the record edit pattern: the file takes
// a change before the image, adds append whole records, toggles flip the file's value,
// and a table the stations reload on their counters is published after each change.
#include <memory>

#include "backoffice/people/System.h"
#include "backoffice/shell/State.h"
#include "common/core/Money.h"
#include "common/core/Proc.h"
#include "platform/file/File.h"
#include "storage/FieldText.h"

namespace bex {

namespace {

std::string Trimmed(const std::string& s) { return fieldtext::Trim(s); }

}  // namespace

// Returns false on any rejection and leaves *rate untouched. width is the field's stored length in
// digits, so a width of 0 rejects every rate, because any value's digit count exceeds it.
bool ParsePayRate(const std::string& typed, int width, int64_t* rate) {
  // One reading: the rate as the list shows it, a decimal of at most four places (7 is
  // 7.0000); the file keeps ten-thousandths.
  const std::string t = fieldtext::Trim(typed);
  // Without a dot, substr(0, npos) below takes the whole text as the integer part and frac stays
  // empty.
  const size_t dot = t.find('.');
  const std::string whole = t.substr(0, dot);
  const std::string frac = dot == std::string::npos ? "" : t.substr(dot + 1);
  // Rejects an empty entry and a lone ".", while ".5" passes with an empty integer part.
  if (whole.empty() && frac.empty()) return false;
  // A dot needs one to four digits after it: "7." and "7.12345" are refused.
  if (dot != std::string::npos && (frac.empty() || frac.size() > 4)) return false;
  // At most twelve integer digits, so value * 10000 below stays well inside int64_t.
  if (whole.size() > 12) return false;
  // Signs, spaces and a second dot all fail here, since the second dot lands in frac.
  for (char ch : whole + frac)
    if (ch < '0' || ch > '9') return false;
  int64_t value = 0;
  for (char ch : whole) value = value * 10 + (ch - '0');
  int64_t part = 0;
  // Pads the fraction to four digits: "0.93" gives part 9300 and value 9300, and "7.1" gives 7 *
  // 10000 + 1000 = 71000.
  for (size_t i = 0; i < 4; ++i) part = part * 10 + (i < frac.size() ? frac[i] - '0' : 0);
  value = value * 10000 + part;
  // A zero rate is refused, and the ten-thousandths value must fit the field: with width 6, 71000
  // passes but 100.0 (1000000, seven digits) does not.
  if (value <= 0 || std::to_string(value).size() > static_cast<size_t>(width)) return false;
  *rate = value;
  return true;
}

// Clamps whatever ParseInt yields into 0..100: 150 is stored as 100 and -5 as 0.
int ParseDiscountRate(const std::string& typed) {
  const int v = fieldtext::ParseInt(typed);
  return v < 0 ? 0 : v > 100 ? 100 : v;
}

// Only tables marked publish are sent to the stations; every editor calls this after a successful
// write and never after a failed one.
void CSystem::Published(CodeTable& c) {
  if (c.publish) proc.Publish(c.table);
}

// ---------------- the four kinds ----------------

int CSystem::AddCode(CodeTable& c, const std::string& number) {
  // An empty result from UsableKey stops the add with 1, and nothing is written.
  const std::string no = proc.UsableKey(c.table, c.table.key_fields[0], number, c.label);
  if (no.empty()) return 1;
  // Returns 1 for any outcome other than kAdded, without publishing; 0 only when the record was
  // added.
  if (proc.AddKeyRecord(c.table, {no}, {{c.table.key_fields[0], no}}, c.label, number) != CProc::Added::kAdded)
    return 1;
  Published(c);
  return 0;
}

void CSystem::RenumberCode(CodeTable& c, const std::string& old, std::string fresh) {
  if (Trimmed(old).empty()) return;
  // A caller that passes no new number gets the prompt, limited to new_limit characters;
  // cancelling it ends the renumbering.
  if (fresh.empty() && !proc.AskKey(fresh, KeyPrompt{19, c.new_limit, c.new_prompt})) return;
  const std::string no = proc.UsableKey(c.table, c.table.key_fields[0], fresh, c.label);
  if (no.empty()) return;
  // The lambda is the confirmation RenumberKey asks for; a result of 0 means nothing was
  // renumbered.
  const int written = proc.RenumberKey({&c.table}, {old}, c.table.key_fields[0], no, {c.label, fresh, old}, [&] {
    // The name in the other language than the station's.
    const std::string name = c.cursor.GetString(state().lang_no != 0 ? c.name1 : c.name2, true);
    return proc.PromptBox(23, CProc::RecordFill(old, name, "修改", "新编号为" + fresh + "!")) == 1;
  });
  if (written == 0) return;
  Published(c);
  // The selection is read back from the cursor's key field, so it follows the record to its new
  // number.
  current_key() = c.cursor.GetString(c.table.key_fields[0], false);
  last_selection() = current_key();
}

void CSystem::EditCodeText(CodeTable& c, const std::string& number, const std::string& field,
                           const std::string& prompt) {
  // A blank number or one missing from the image ends the edit before anything is asked.
  if (Trimmed(number).empty() || !proc.FindInImage(c.table, {number})) return;
  std::string text;
  if (!proc.AskText(c.table, field, prompt, text)) return;
  if (proc.WriteField(c.table, {number}, field, text, FindIn::kAtImageRecord)) Published(c);
}

void CSystem::ToggleCode(CodeTable& c, const std::string& number, const std::string& field,
                         const std::string& question) {
  if (Trimmed(number).empty() || !proc.FindInImage(c.table, {number})) return;
  // The question is passed in rather than asked here, so ToggleField decides when to ask it.
  const auto confirm = [&] { return proc.AskYesNo("信息", question, "是否现在修改? "); };
  if (proc.ToggleField(c.table, {number}, field, confirm, nullptr, FindIn::kAtImageRecord)) Published(c);
}

// ---------------- payment methods ----------------

void CSystem::EditPayRate(const std::string& number, const std::string& prompt) {
  if (Trimmed(number).empty() || !proc.FindInImage(payment_.table, {number})) return;
  CMemDbf& m = payment_.cursor;
  // Asked as the list shows it.
  std::string text;
  // The current rate, in the four-place form the list shows, is the default text of the prompt.
  if (!proc.AskText(money::Text4(m.GetMoney("pay_rate")), prompt, text)) return;
  // FindField returning 0 means the field exists; otherwise width 0 makes ParsePayRate refuse
  // every entry.
  const int width = m.FindField("pay_rate") == 0 ? m.FieldLength() : 0;
  int64_t rate = 0;
  if (!ParsePayRate(text, width, &rate)) {
    proc.ShowMessage("比率\"" + Trimmed(text) + "\"不正确!\n请输入比率, 最多四位小数\n(如7.1或0.93)。");
    return;
  }
  // Stored as an integer in ten-thousandths, the form ParsePayRate produced.
  if (proc.WriteField(payment_.table, {number}, "pay_rate", static_cast<int>(rate), FindIn::kAtImageRecord))
    Published(payment_);
}

// ---------------- discount types ----------------

void CSystem::EditDiscountRate(const std::string& number) {
  if (Trimmed(number).empty() || !proc.FindInImage(agiotype_.table, {number})) return;
  std::string typed;
  // At most ten characters are taken, then clamped to a percentage by ParseDiscountRate.
  if (!proc.AskKey(typed, KeyPrompt{19, 10, "折扣比率"})) return;
  if (proc.WriteField(agiotype_.table, {number}, "agio_rate", ParseDiscountRate(typed), FindIn::kAtImageRecord))
    Published(agiotype_);
}

void CSystem::EditDiscountLevel(const std::string& number) {
  if (Trimmed(number).empty() || !proc.FindInImage(agiotype_.table, {number})) return;
  std::string level;
  proc.ChooseLevel(level, "选择折扣级别");
  // Only the first character of the choice is used, and it must be a digit: "3" stores level 3,
  // while an empty or non-digit choice writes nothing.
  if (level.empty() || level[0] < '0' || level[0] > '9') return;
  if (proc.WriteField(agiotype_.table, {number}, "agio_level", level[0] - '0', FindIn::kAtImageRecord))
    Published(agiotype_);
}

void CSystem::ToggleDiscountExtend(const std::string& number) {
  ToggleCode(agiotype_, number, "extend", "修改拓展标记");
}

// Returns 0 once the records are blanked and published, 1 on any stop or failure.
int CSystem::DeleteDiscountType(const std::string& number) {
  const std::string no = Trimmed(number);
  if (no.empty() || !proc.FindInImage(agiotype_.table, {number})) return 1;
  const std::string name = agiotype_.cursor.GetString("agio_namc", true);
  if (!proc.AskYesNo("信息提示", "删除" + number + "折扣?", "折扣名称:" + name)) return 1;
  // Every live record of the number blanked whole, under the header lock.
  CDbf file;
  int cause = file.Open(agiotype_.table.path, false);
  if (cause == 0) {
    try {
      // A header held elsewhere becomes a sharing-violation exception, handled by the catch like
      // any other file error.
      if (!file.TryLockHeader()) throw CFileException(causeSharingViolation, 0, agiotype_.table.path);
      // The guard adopts the lock already taken, so it is released when the try block is left,
      // whether normally or by a throw.
      CDbf::HeaderLockGuard lock(file, CDbf::HeaderLockGuard::Adopt{});
      // Re-read under the lock so records appended by other offices are included in the search.
      file.ReadCount();
      file.GoTop();
      // An empty file sets found to 1, which skips the loop; otherwise every record matching the
      // trimmed number is visited until LocateNext stops returning 0.
      for (int found = file.RecordCount() > 0 ? file.Locate("agio_no", '=', no) : 1; found == 0;
           found = file.LocateNext("agio_no", '=', no)) {
        std::string record = file.GetRecords(1);
        // A short or long read means the record cannot be rewritten field by field, so the whole
        // deletion fails as an invalid file.
        if (static_cast<int>(record.size()) != file.RecordLength()) throw CFileException(causeInvalidFile, 0, agiotype_.table.path);
        // The record keeps its place with every field emptied or zeroed, the key included.
        for (const char* f : {"agio_no", "agio_namc", "agio_name", "agio_range"}) file.FillString(&record, f, "");
        for (const char* f : {"agio_level", "agio_rate", "extend"}) file.FillInt(&record, f, 0);
        if (!file.PutRecord(record)) throw CFileException(FailureCause(), 0, agiotype_.table.path);
      }
    } catch (const CFileException& e) {
      // A cause of causeNone is recorded as causeGeneric, so the cause read back below is
      // non-zero.
      LastErrorCode() = e.m_cause != causeNone ? e.m_cause : causeGeneric;
      cause = FailureCause();
    }
    file.Close();
  }
  if (cause != 0) {
    proc.ShowMessage(agiotype_.table.Name() + "\n" + ::CProc::GetFileErrorText(cause) + "\n未作修改!");
    // The image is reloaded after a failure as well, since records blanked before the failure stay
    // blanked in the file.
    proc.ReloadImage(agiotype_.table);
    return 1;
  }
  proc.ReloadImage(agiotype_.table);
  Published(agiotype_);
  return 0;
}

// ---------------- category discounts ----------------

bool CSystem::FindCategory(const std::string& key) {
  // The key is agio_no followed by kind_no. It is split at agio_no's stored width, so with width 2
  // "0103" becomes {"01", "03"}. A key no longer than that width is refused.
  if (Trimmed(key).empty()) return false;
  CMemDbf& m = foodagio_.cursor;
  if (!m.IsAttached()) m.Attach(foodagio_.table.image);
  const int width = m.FindField("agio_no") == 0 ? m.FieldLength() : 0;
  if (width <= 0 || key.size() <= static_cast<size_t>(width)) return false;
  return proc.FindInImage(foodagio_.table, {key.substr(0, static_cast<size_t>(width)), key.substr(static_cast<size_t>(width))});
}

namespace {

// The two keys of the cursor's current record, untrimmed, in the form FindCategory's split
// produces.
std::vector<std::string> KeysHere(CMemDbf& m) { return {m.GetString("agio_no", false), m.GetString("kind_no", false)}; }

}  // namespace

int CSystem::AddCategoryDiscount(const std::string& number) {
  const std::string no = Trimmed(number);
  if (no.empty()) return 1;
  // The new row carries the number with an empty category. kExists means such a row already
  // exists, and only one row without a category is allowed per number.
  switch (proc.AppendRecord(foodagio_.table, {no, ""}, {{"agio_no", no}})) {
    case CProc::Added::kAdded: break;
    case CProc::Added::kExists: proc.ShowMessage("折扣编号" + number + "已有一行未选大类,请先选择其大类!"); return 1;
    default: return 1;
  }
  Published(foodagio_);
  // The selection is the concatenated key, as FindCategory splits it.
  current_key() = foodagio_.cursor.GetString("agio_no", false) + foodagio_.cursor.GetString("kind_no", false);
  last_selection() = current_key();
  return 0;
}

void CSystem::EditCategoryDiscountRate(const std::string& key) {
  if (!FindCategory(key)) return;
  // The keys are read before the prompt, so the write goes to the record that was found.
  const std::vector<std::string> keys = KeysHere(foodagio_.cursor);
  std::string typed;
  if (!proc.AskKey(typed, KeyPrompt{19, 10, "折扣比率"})) return;
  if (proc.WriteField(foodagio_.table, keys, "agio_rate", ParseDiscountRate(typed), FindIn::kAtImageRecord))
    Published(foodagio_);
}

void CSystem::RenumberCategoryDiscount(const std::string& key, std::string fresh) {
  if (!FindCategory(key)) {
    if (!Trimmed(key).empty()) proc.ShowMessage("折扣编号" + key + "不存在!");
    return;
  }
  const std::vector<std::string> keys = KeysHere(foodagio_.cursor);
  // New numbers are limited to two characters.
  if (fresh.empty() && !proc.AskKey(fresh, KeyPrompt{19, 2, "折扣新编号"})) return;
  const std::string no = proc.UsableKey(foodagio_.table, "agio_no", fresh, foodagio_.label);
  if (no.empty()) return;
  // The confirmation box shows the old number both as number and as name.
  const int written = proc.RenumberKey({&foodagio_.table}, keys, "agio_no", no, {"折扣编号", fresh, key}, [&] {
    return proc.PromptBox(23, CProc::RecordFill(keys[0], keys[0], "修改", "新编号为" + fresh + "!")) == 1;
  });
  if (written == 0) return;
  Published(foodagio_);
  current_key() = foodagio_.cursor.GetString("agio_no", false) + foodagio_.cursor.GetString("kind_no", false);
  last_selection() = current_key();
}

void CSystem::EditCategoryDiscountKind(const std::string& key) {
  if (!FindCategory(key)) return;
  const std::vector<std::string> keys = KeysHere(foodagio_.cursor);
  std::string kind;
  proc.ChooseFoodKind(kind);
  if (kind.empty()) return;
  // Only two characters of the chosen category are kept.
  kind = kind.substr(0, 2);
  // Choosing the row's own category again, ignoring case and padding, changes nothing.
  if (fieldtext::EqualsNoCase(Trimmed(kind), Trimmed(keys[1]))) return;
  // A type takes one rate per category: looked for in the image, then in the file under
  // the header lock (another office may have chosen it meanwhile).
  bool taken = proc.FindInImageFromTop(foodagio_.table, {keys[0], kind});
  if (!taken) {
    // Puts the cursor back on the record being edited, since the search for the pair may have
    // moved it.
    FindCategory(key);
    switch (proc.WriteNewKey(foodagio_.table, keys, "kind_no", kind, FindIn::kAtImageRecord)) {
      case CProc::NewKey::kWritten: Published(foodagio_); break;
      // The file already held the pair, so the image is reloaded to show the other office's row
      // before the message.
      case CProc::NewKey::kTaken: taken = true; proc.ReloadImage(foodagio_.table); break;
      case CProc::NewKey::kFailed: break;
    }
  }
  if (taken) {
    proc.ShowMessage("大类编号" + kind + "已经存在");
    return;
  }
  // After a successful write, the selection becomes the row's new concatenated key.
  current_key() = foodagio_.cursor.GetString("agio_no", false) + foodagio_.cursor.GetString("kind_no", false);
  last_selection() = current_key();
}

}  // namespace bex
