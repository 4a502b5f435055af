// The record edit pattern: the steps every editor of the maintenance screens takes.
// The file takes a change before the image does, and a change the file refused reaches
// the operator; a record is written whole or one field at a time, never torn.
#include <functional>
#include <memory>

#include "backoffice/shell/Enterhz.h"
#include "backoffice/shell/Login.h"
#include "backoffice/shell/Proc.h"
#include "backoffice/shell/State.h"
#include "common/core/Money.h"
#include "common/core/Proc.h"
#include "platform/file/File.h"
#include "storage/FieldText.h"

namespace bex {

namespace {

template <class Cursor>
bool KeysHere(Cursor& cursor, const EditTable& table, const std::vector<std::string>& keys) {
  for (size_t i = 1; i < table.key_fields.size() && i < keys.size(); ++i)
    if (!fieldtext::KeyEquals(cursor.GetString(table.key_fields[i], false), keys[i])) return false;
  return true;
}

// From the current record on: the first record with the keys (the first key searched,
// the others compared).
template <class Cursor>
bool LocateKeys(Cursor& cursor, const EditTable& table, const std::vector<std::string>& keys) {
  if (table.key_fields.empty() || keys.empty()) return false;
  const std::string& field = table.key_fields[0];
  for (int found = cursor.Locate(field, '=', keys[0]); found == 0; found = cursor.LocateNext(field, '=', keys[0]))
    if (KeysHere(cursor, table, keys)) return true;
  return false;
}

std::string KeyText(const std::vector<std::string>& keys) {
  std::string text;
  for (const std::string& k : keys) text += (text.empty() ? "" : "+") + fieldtext::Trim(k);
  return text;
}

// false when the file's field cannot take the value (the last-error code says why).
bool Fill(CDbf& file, std::string* record, const std::string& field, const FieldValue& v) {
  if (v.is_money) return file.FillMoney(record, field, v.money);
  if (v.is_number) return file.FillInt(record, field, v.number);
  return file.FillString(record, field, v.text);
}

// The first number or amount of values the file's field cannot hold, else none: cut,
// it would be another number, so nothing of the record is written.
const FieldValue* TooWide(CDbf& file, const FieldValues& values) {
  for (const auto& [field, v] : values) {
    if (!v.is_number && !v.is_money) continue;
    if (file.FindField(field) != 0 || file.CurrentFieldType() == 'L') continue;
    std::string digits;
    if (!fieldtext::FormatInt64(v.is_money ? v.money : v.number, static_cast<size_t>(file.CurrentFieldLength()),
                                &digits))
      return &v;
  }
  return nullptr;
}

std::string WidthMessage(const std::string& table, const FieldValue& v) {
  return table + "\n" + (v.is_money ? money::Text(v.money) + "\n金额超出字段宽度, 未作修改!"
                                     : std::to_string(v.number) + "\n数值超出字段宽度, 未作修改!");
}

void SetImage(CMemDbf& image, const std::string& field, const FieldValue& v) {
  if (v.is_money) image.SetMoney(field, v.money);
  else if (v.is_number) image.SetInt(field, v.number);
  else image.SetString(field, v.text);
}

}  // namespace

std::string EditTable::Name() const {
  const size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ---------------- the file step's one place ----------------

namespace {

// What a file step does to the record it found, the header lock held when asked; false
// when the file did not take it (the cause in the last-error code).
using Change = std::function<bool(CDbf& file)>;

enum class Outcome { kDone, kFailed, kMissing };

// Opens the table shared, finds the record (under the header lock when locked) and runs
// change; the file is closed on every path.
Outcome RunFileStep(EditTable& t, const std::vector<std::string>& keys, FindIn where, bool locked,
                    const Change& change, int* cause) {
  t.opened = false;
  if (t.key_fields.empty() || keys.empty()) return Outcome::kMissing;
  CDbf file;
  *cause = file.Open(t.path, false);
  if (*cause != 0) return Outcome::kFailed;
  t.opened = true;
  Outcome outcome = Outcome::kDone;
  try {
    std::unique_ptr<CDbf::HeaderLockGuard> lock;
    if (locked) {
      // Held elsewhere longer than a write waits: refused, never a screen that hangs.
      if (!file.TryLockHeader()) throw CFileException(causeSharingViolation, 0, t.path);
      lock = std::make_unique<CDbf::HeaderLockGuard>(file, CDbf::HeaderLockGuard::Adopt{});
      file.ReadCount();
    }
    bool found = false;
    if (where == FindIn::kAtImageRecord && t.cursor != nullptr) {
      // The image may lag behind the file (another back office appended, or it came
      // from the .bak copy): the record there counts only when it holds the keys.
      const int at = t.cursor->GetRecNo();
      if (at >= 1 && static_cast<uint32_t>(at) <= file.RecordCount()) {
        file.Go(at);
        const std::string here = file.GetRecords(1);
        found = !here.empty() && here[0] != '*' && fieldtext::KeyEquals(file.GetString(t.key_fields[0], false), keys[0]) &&
                KeysHere(file, t, keys);
      }
    }
    if (!found) {
      file.GoTop();
      found = file.RecordCount() > 0 && LocateKeys(file, t, keys);
    }
    if (!found) outcome = Outcome::kMissing;
    else if (!change(file)) outcome = Outcome::kFailed;
  } catch (const CFileException& e) {
    LastErrorCode() = e.m_cause != causeNone ? e.m_cause : causeGeneric;
    outcome = Outcome::kFailed;
  }
  if (outcome == Outcome::kFailed) *cause = FailureCause();
  file.Close();
  return outcome;
}

}  // namespace

// Shows why the file step did not change the record, after the file was closed.
static bool Report(CProc& proc, const EditTable& t, const std::vector<std::string>& keys, Outcome outcome,
                   int cause) {
  if (outcome == Outcome::kDone) return true;
  if (outcome == Outcome::kMissing)
    proc.ShowMessage(t.Name() + "\n" + KeyText(keys) + "\n文件中没有此记录, 未作修改!");
  else proc.ShowMessage(t.Name() + "\n" + ::CProc::GetFileErrorText(cause) + "\n未作修改!");
  return false;
}

// ---------------- steps 1 to 4 ----------------

bool CProc::AskKey(std::string& key, const KeyPrompt& p) {
  if (!key.empty()) return true;
  if (p.mode == 16 && p.limit == 4) {
    InputFoodNo(key, p.prompt);
  } else if (p.mode == 19 && p.limit == 10) {
    InputUserNo(key, p.prompt);
  } else if (p.mode == 19 && p.limit == 4) {
    InputRoomNo(key, p.prompt);
  } else {
    CLogin ask;
    ask.prompt_mode = p.mode;
    ask.limit = p.limit;
    ask.message = p.prompt;
    ask.DoModal();
    key = ask.result == 0 ? ask.entry : "";
  }
  return !key.empty();
}

bool CProc::FindInImage(EditTable& t, const std::vector<std::string>& keys) {
  if (!t.cursor->IsAttached()) t.cursor->Attach(t.image);
  if (t.cursor->GetCount() == 0) return false;
  if (LocateKeys(*t.cursor, t, keys)) return true;
  return FindInImageFromTop(t, keys);
}

bool CProc::FindInImageFromTop(EditTable& t, const std::vector<std::string>& keys) {
  if (!t.cursor->IsAttached()) t.cursor->Attach(t.image);
  if (t.cursor->GetCount() == 0) return false;
  t.cursor->GoTop();
  return LocateKeys(*t.cursor, t, keys);
}

std::string CProc::RecordFill(const std::string& key, const std::string& name, const std::string& action,
                              const std::string& stateText) {
  return "|FDNO|:" + key + "|FDNM|:" + name + "|STOP|" + action + "|FDST|:" + stateText + "|";
}

std::string CProc::QuestionFill(const std::string& title, const std::string& question, const std::string& detail) {
  return "|ISOK|是|ISNO|否|MSGI|" + title + "|MES1|" + question + "|MES2|" + detail + "|";
}

bool CProc::ConfirmRecord(EditTable& t, const std::string& key, const std::string& nameFirst,
                          const std::string& nameSecond, const std::string& action, const std::string& stateText,
                          int mode) {
  const std::string name = t.cursor->GetString(state().lang_no != 0 ? nameSecond : nameFirst, true);
  return PromptBox(mode, RecordFill(key, name, action, stateText)) == 1;
}

bool CProc::AskYesNo(const std::string& title, const std::string& question, const std::string& detail) {
  return PromptBox(24, QuestionFill(title, question, detail)) == 1;
}

bool CProc::ChooseValue(void (CProc::*chooser)(std::string&), int width, std::string& out) {
  out.clear();
  (this->*chooser)(out);
  if (out.empty()) return false;
  if (width > 0) out = fieldtext::FitText(out, static_cast<size_t>(width));
  return true;
}

bool CProc::AskNumber(int& out) {
  out = InputNumber();
  return out >= 0;
}

bool CProc::AskAmount(const std::string& prompt, int64_t& out) {
  out = InputAmount(prompt);
  return out >= 0;
}

bool CProc::AskText(EditTable& t, const std::string& field, const std::string& prompt, std::string& out) {
  return AskText(t.cursor->GetString(field, true), prompt, out);
}

bool CProc::AskText(const std::string& initial, const std::string& prompt, std::string& out) {
  CEnterhz dlg(nullptr);
  dlg.prompt = prompt;
  dlg.edit_text = initial;
  dlg.DoModal();
  if (dlg.confirmed != 1) return false;
  out = dlg.edit_text;
  return true;
}

// ---------------- step 5 ----------------

bool CProc::WriteField(EditTable& t, const std::vector<std::string>& keys, const std::string& field,
                       const FieldValue& value, FindIn where) {
  int cause = 0;
  const FieldValue* wide = nullptr;
  // Under the header lock too: a whole record written meanwhile by another office (read,
  // changed, written back) would otherwise put this field's old value back.
  const Outcome o = RunFileStep(t, keys, where, true, [&](CDbf& file) {
    if ((wide = TooWide(file, {{field, value}})) != nullptr) return false;
    if (value.is_money) return file.SetMoney(field, value.money);
    return value.is_number ? file.SetInt(field, value.number) : file.SetString(field, value.text);
  }, &cause);
  if (wide != nullptr) {
    ShowMessage(WidthMessage(t.Name(), value));
    return false;
  }
  if (!Report(*this, t, keys, o, cause)) return false;
  SetImage(*t.cursor, field, value);
  return true;
}

bool CProc::WriteFields(EditTable& t, const std::vector<std::string>& keys, const FieldValues& values,
                        FindIn where) {
  int cause = 0;
  std::string record;
  const FieldValue* wide = nullptr;
  const Outcome o = RunFileStep(t, keys, where, true, [&](CDbf& file) {
    if ((wide = TooWide(file, values)) != nullptr) return false;
    record = file.GetRecords(1);
    if (static_cast<int>(record.size()) != file.RecordLength()) {
      LastErrorCode() = causeInvalidFile;
      return false;
    }
    for (const auto& [field, value] : values)
      if (!Fill(file, &record, field, value)) return false;
    return file.PutRecord(record);
  }, &cause);
  if (wide != nullptr) {
    ShowMessage(WidthMessage(t.Name(), *wide));
    return false;
  }
  if (!Report(*this, t, keys, o, cause)) return false;
  // The image takes the record as the file now holds it; an image of another layout
  // (an old .bak) takes the fields written.
  if (!t.cursor->WriteRecord(record)) {
    for (const auto& [field, value] : values) SetImage(*t.cursor, field, value);
  }
  return true;
}

bool CProc::ChangeRecord(EditTable& t, const std::vector<std::string>& keys,
                         const std::function<bool(CDbf&)>& change, FindIn where) {
  int cause = 0;
  std::string record;
  const Outcome o = RunFileStep(t, keys, where, true, [&](CDbf& file) {
    if (!change(file)) return false;
    record = file.GetRecords(1);
    return true;
  }, &cause);
  if (!Report(*this, t, keys, o, cause)) return false;
  t.cursor->WriteRecord(record);
  return true;
}

bool CProc::ToggleField(EditTable& t, const std::vector<std::string>& keys, const std::string& field,
                        const std::function<bool(int held)>& confirm, int* now, FindIn where) {
  // The flag as the file holds it, read under the header lock: the question is asked from
  // it, so a change another office made since this image loaded is what the box shows.
  int cause = 0;
  int held = 0;
  bool logical = false;
  Outcome o = RunFileStep(t, keys, where, true, [&](CDbf& file) {
    held = file.GetInt(field);
    logical = file.FindField(field) == 0 && file.CurrentFieldType() == 'L';
    return true;
  }, &cause);
  for (;;) {
    if (!Report(*this, t, keys, o, cause)) return false;
    if (logical) t.cursor->SetBool(field, held != 0);
    else t.cursor->SetInt(field, held);
    if (!confirm(held)) return false;
    // Written only while the file still holds the value asked about; changed meanwhile by
    // another office, the image takes it and the operator is asked anew. What the box
    // said is what the write does.
    bool changed = false;
    o = RunFileStep(t, keys, where, true, [&](CDbf& file) {
      const int there = file.GetInt(field);
      if (there != held) {
        held = there;
        changed = true;
        return true;
      }
      if (logical) return file.SetBool(field, held == 0);
      return file.SetInt(field, held == 0 ? 1 : 0);
    }, &cause);
    if (changed) continue;
    if (!Report(*this, t, keys, o, cause)) return false;
    const int value = held == 0 ? 1 : 0;
    if (logical) t.cursor->SetBool(field, value != 0);
    else t.cursor->SetInt(field, value);
    if (now) *now = value;
    return true;
  }
}

bool CProc::ToggleField(EditTable& t, const std::vector<std::string>& keys, const std::string& field,
                        const std::function<bool()>& confirm, int* now, FindIn where) {
  if (!confirm()) return false;
  int cause = 0;
  int value = 0;
  bool logical = false;
  const Outcome o = RunFileStep(t, keys, where, true, [&](CDbf& file) {
    value = file.GetInt(field) == 0 ? 1 : 0;
    logical = file.FindField(field) == 0 && file.CurrentFieldType() == 'L';
    return logical ? file.SetBool(field, value != 0) : file.SetInt(field, value);
  }, &cause);
  if (!Report(*this, t, keys, o, cause)) return false;
  if (logical) t.cursor->SetBool(field, value != 0);
  else t.cursor->SetInt(field, value);
  if (now) *now = value;
  return true;
}

CProc::NewKey CProc::WriteNewKey(EditTable& t, const std::vector<std::string>& keys, const std::string& field,
                                 const std::string& newKey, FindIn where) {
  std::vector<std::string> target = keys;
  for (size_t i = 0; i < t.key_fields.size() && i < target.size(); ++i)
    if (t.key_fields[i] == field) target[i] = newKey;
  bool taken = false;
  int cause = 0;
  const Outcome o = RunFileStep(t, keys, where, true, [&](CDbf& file) {
    const uint32_t here = file.RecNo();
    file.GoTop();
    taken = LocateKeys(file, t, target);
    file.Go(here);
    return taken || file.SetString(field, newKey);
  }, &cause);
  if (!Report(*this, t, keys, o, cause)) return NewKey::kFailed;
  if (taken) return NewKey::kTaken;
  SetImage(*t.cursor, field, FieldValue(newKey));
  return NewKey::kWritten;
}

bool CProc::WriteMoney(EditTable& t, const std::vector<std::string>& keys, const std::string& field,
                       int64_t hundredths, FindIn where) {
  return WriteField(t, keys, field, FieldValue::Money(hundredths), where);
}

CProc::Added CProc::AppendRecord(EditTable& t, const std::vector<std::string>& keys, const FieldValues& values,
                                 const std::string& base) {
  CDbf file;
  const FieldValue* wide = nullptr;
  int cause = file.Open(t.path, false);
  t.opened = cause == 0;
  bool exists = false;
  if (cause == 0) {
    try {
      if (!file.TryLockHeader()) throw CFileException(causeSharingViolation, 0, t.path);
      CDbf::HeaderLockGuard lock(file, CDbf::HeaderLockGuard::Adopt{});
      file.ReadCount();
      file.GoTop();
      exists = file.RecordCount() > 0 && LocateKeys(file, t, keys);
      if (!exists && (wide = TooWide(file, values)) != nullptr) throw CFileException(causeGeneric, 0, t.path);
      if (!exists) {
        std::string record = base.empty() ? file.BlankRecord() : base;
        if (record.size() != static_cast<size_t>(file.RecordLength())) throw CFileException(causeInvalidFile, 0, t.path);
        for (const auto& [field, value] : values)
          if (!Fill(file, &record, field, value)) throw CFileException(FailureCause(), 0, t.path);
        const uint32_t before = file.RecordCount();
        file.AppendRecords(record, 1);
        if (file.RecordCount() != before + 1) throw CFileException(FailureCause(), 0, t.path);
      }
    } catch (const CFileException& e) {
      LastErrorCode() = e.m_cause != causeNone ? e.m_cause : causeGeneric;
      cause = FailureCause();
    }
    file.Close();
  }
  if (exists) return Added::kExists;
  if (wide != nullptr) {
    ShowMessage(WidthMessage(t.Name(), *wide));
    return Added::kFailed;
  }
  if (cause != 0) {
    Report(*this, t, keys, Outcome::kFailed, cause);
    return Added::kFailed;
  }
  ReloadImage(t);
  FindInImageFromTop(t, keys);
  return Added::kAdded;
}

// ---------------- the keys ----------------

std::string CProc::KeyRefusal(EditTable& t, const std::string& field, const std::string& number,
                              const std::string& label, std::string* key, TypedWidth typedWidth) {
  *key = fieldtext::Trim(number);
  // Every empty search would find a blank number.
  if (key->empty()) return label + "不能为空!";
  if (typedWidth == TypedWidth::kFirstCharacters) return "";
  if (!t.cursor->IsAttached()) t.cursor->Attach(t.image);
  const int width = t.cursor->FindField(field) == 0 ? t.cursor->FieldLength() : 0;
  // A longer number would be cut onto another one when stored.
  if (width > 0 && key->size() > static_cast<size_t>(width))
    return label + *key + "太长,最多" + std::to_string(width) + "位!";
  return "";
}

std::string CProc::UsableKey(EditTable& t, const std::string& field, const std::string& typed,
                             const std::string& label, TypedWidth typedWidth) {
  if (typed.empty()) return "";
  std::string key;
  const std::string refusal = KeyRefusal(t, field, typed, label, &key, typedWidth);
  if (refusal.empty()) return key;
  ShowMessage(refusal);
  return "";
}

CProc::Added CProc::AddKeyRecord(EditTable& t, const std::vector<std::string>& keys, const FieldValues& values,
                                 const std::string& label, const std::string& shown, const std::string& existsEnd) {
  if (FindInImageFromTop(t, keys)) {
    ShowMessage(label + shown + existsEnd);
    return Added::kExists;
  }
  const Added added = AppendRecord(t, keys, values);
  if (added == Added::kExists) {
    // Another office added it since this image loaded: the image takes the file's record.
    ReloadImage(t);
    FindInImageFromTop(t, keys);
    ShowMessage(label + shown + existsEnd);
  }
  return added;
}

int CProc::RenumberKey(const std::vector<EditTable*>& tables, const std::vector<std::string>& keys,
                       const std::string& field, const std::string& newKey, const KeyWords& words,
                       const std::function<bool()>& confirm) {
  if (tables.empty() || keys.empty()) return 0;
  const std::string& label = words.label;
  const std::string& shown = words.shown_new;
  std::vector<std::string> target = keys;
  for (size_t i = 0; i < tables[0]->key_fields.size() && i < target.size(); ++i)
    if (tables[0]->key_fields[i] == field) target[i] = newKey;
  for (EditTable* t : tables) {
    if (FindInImageFromTop(*t, target)) {
      ShowMessage(label + shown + "已存在!");
      return 0;
    }
  }
  for (auto t = tables.rbegin(); t != tables.rend(); ++t) {
    if (fieldtext::Trim(keys[0]).empty() || !FindInImageFromTop(**t, keys)) {
      ShowMessage(label + words.shown_old + "不存在!");
      return 0;
    }
  }
  if (!confirm()) return 0;
  int written = 0;
  for (EditTable* t : tables) {
    if (!FindInImageFromTop(*t, keys)) return written;
    switch (WriteNewKey(*t, keys, field, newKey, FindIn::kAtImageRecord)) {
      case NewKey::kWritten: ++written; break;
      case NewKey::kTaken:
        // Another office gave the number meanwhile: told, and this image shows it.
        ReloadImage(*t);
        FindInImageFromTop(*t, keys);
        ShowMessage(label + shown + "已存在!");
        return written;
      case NewKey::kFailed: return written;
    }
  }
  return written;
}

// ---------------- step 6 ----------------

void CProc::ReloadImage(EditTable& t) {
  ::CProc::LoadFileImage(t.image, t.path, 0);
  t.cursor->Attach(t.image);
}

}  // namespace bex
