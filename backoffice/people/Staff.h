#pragma once
// What the staff screen and the back-office user screen do alike to a person of their
// table (worker.kuv, manager.kuv): the number, the names, the card and its loss, the
// password and a right. Each step follows the record edit pattern: the file takes a
// change first and the image only what the file took.
#include <functional>
#include <string>

#include "backoffice/shell/Proc.h"

namespace bex::staff {

// The passwords both logins take: five typed characters, none a blank.
inline constexpr size_t kPasswordLength = 5;

// A person's table under work_path: the cursor over its image, "user_no" its key.
EditTable PeopleTable(CMemDbf& cursor, TableImage& image, const char* file);

// The label blank-padded to width bytes, then ":  ".
std::string RowLabel(const std::string& label, size_t width);

// ---- the views' areas: the second group's slots after its first ----
inline constexpr int kLineSkin = 51, kGrantedSkin = 53, kLostSkin = 55;
// The header's caption, when the first area of the second group is "TTLE".
void SetTitle(CProc& proc, const std::string& caption);
// Fills the "FOOD" line areas with the page of count items (from 1): line(item, slot)
// for each, blank lines (caption " ", no key) after them; the last page counted anew.
void FillPage(CProc& proc, ListPaging& paging, int count, const std::function<void(int item, size_t slot)>& line);
// Every area reset for a detail view (skin 51, no texts, line key := its code); each
// area's code given to row.
void FillDetail(CProc& proc, const std::function<void(const std::string& code, size_t slot)>& row);

// The person of the number in the image, the cursor on its record; false (silently)
// for an empty number or one the image does not hold.
bool FindPerson(CProc& proc, EditTable& t, const std::string& number);

// ---- the screens' own steps, alike on both ----
// The person at the record (from 1) becomes the current one (the first page selection),
// the list's page the one that holds it.
void WalkTo(CProc& proc, EditTable& t, int record);
// Find: the number asked with the prompt; missing, the message missingHead + number +
// "不存在"; found, the current person. False when cancelled or missing.
bool FindNumber(CProc& proc, EditTable& t, const std::string& prompt, const std::string& missingHead);
// Insert: the number asked with the prompt and added through add (0: added); the new
// person becomes the current one. False when nothing was added.
bool AddFromPrompt(CProc& proc, EditTable& t, const std::string& prompt,
                   const std::function<int(const std::string&)>& add);

// One card, one person: false after a message naming the holder when another record of
// the table's image holds the card (its own record, the cursor's, is skipped).
struct CardFields {
  const char* card;
  const char* number;
  const char* name1;
  const char* name2;
  const char* holder;  // before the holder's number in the message ("会员"), or ""
};
bool CardFree(CProc& proc, EditTable& t, const CardFields& fields, const std::string& card);

// The current record's name by the language, trimmed.
std::string PersonName(EditTable& t);

// The messages of the number checks, per table.
struct NumberTexts {
  std::string add_exists;     // prefix and suffix around the number: the add finds it
  std::string add_exists_end;
  std::string renumber_head;  // "...编号": + number + "已存在!" / "不存在!"
  std::string renumber_prompt;
};

// The staff screen's and the user screen's.
extern const NumberTexts kWorkerNumbers, kUserNumbers;

// A number typed for an add or a renumber, trimmed: "" when refused with a message saying
// what it needs (blank, too wide, or one no login can take: the station's shop group
// followed by five characters).
std::string LoginNumber(CProc& proc, EditTable& t, const std::string& typed, const std::string& label);

// Appends the person whole (user_no and the extra fields) in one append; 0 added (the
// cursor on the new record), 1 refused with the table's message or not added.
int AddPerson(CProc& proc, EditTable& t, const std::string& number, const NumberTexts& texts,
              const FieldValues& extra = {});

// Asks the new number when none is given, checks it, confirms, writes it; *current
// becomes the record's number as stored afterwards.
void RenumberPerson(CProc& proc, EditTable& t, const std::string& oldNumber, std::string newNumber,
                    const NumberTexts& texts, std::string* current);

// Name 1 (also written to name 2 when both), name 2 or another text field through the
// text entry prefilled with its value; cancelled: nothing.
void EditText(CProc& proc, EditTable& t, const std::string& number, const std::string& prompt, const char* field,
              bool alsoName2 = false);

// The card number: a given value of 10 or more characters as it is, else asked; an empty
// answer keeps the old one, and a card another person of the table carries is refused
// with a message naming that person.
void EditCardNo(CProc& proc, EditTable& t, const std::string& number, const std::string& given = "");

// Confirms and flips the loss of the card as the file holds it.
void ToggleCardLoss(CProc& proc, EditTable& t, const std::string& number);

// Confirms with the right's label and flips the right as the file holds it.
void ToggleRight(CProc& proc, EditTable& t, const std::string& number, const char* field, const std::string& label);

// Asks the new password masked; one of fewer than five characters is refused with a
// message; Esc keeps the old one.
void ChangePassword(CProc& proc, EditTable& t, const std::string& number);

}  // namespace bex::staff
