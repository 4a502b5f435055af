#pragma once
// bex::CProc: the back office's business object. Every screen and dialog holds one by
// value: its window kit (soft-key slots, fonts, skins), its cursors and working texts.
// The loaders, file-error texts, date and time texts and the bitmap copy are the ones
// of the front end's business object (common/core/Proc.h); this class only calls them.
#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "backoffice/shell/State.h"
#include "common/screen/SoftKeys.h"
#include "platform/ui/Font.h"
#include "storage/Dbf.h"
#include "storage/MemDbf.h"

class CDC;
class CWnd;

namespace bex {

// Beside each soft-key slot (the layout record's key; its page is the slot's level):
// two display texts the screens' views fill, and the extra text of a slot (the food
// category of a row on the staff screen's page of assessed categories).
struct SlotTexts {
  std::string value1, value2;
  std::string extra;
  std::string line_key;  // the key of the record a list line shows; empty for none
};

// Paging counters of one list view of a maintenance screen.
struct ListPaging {
  int page = 0;   // the page shown, from 0
  int last = 0;   // the last page; 0 until the view counts it
  int lines = 0;  // line areas ("FOOD") of the page
};

// What a maintenance screen and its views share: the line key chosen last on each
// page (the page selections), the line key chosen last on any page, and the paging
// counters of its list views.
struct ViewState {
  static constexpr int kSelections = 6;
  static constexpr int kLists = 8;
  std::array<std::string, kSelections> selection{};
  std::string last_selection;
  std::array<ListPaging, kLists> paging{};
};

// The menu screen's list texts, kept for the screen's life; the link editors empty
// them after a change so that the views build them again.
struct MenuLists {
  std::string search;         // the food list's search text; empty: every food
  std::string search_list;    // "%10d|" record + food_no + "*" per match, rebuilt on every call
  std::string taste_list;     // page 13: feel_no + "|" + "%10d" record + "*"; page 18: taste_no + "|"
  std::string group_list;     // grp_no + "|" per group holding the current food
  std::string member_list;    // food_no + "|" per member of the current food
  std::string member_detail;  // no + "(" + deal + ")" + units + "*" per member
};

// One entry of the table catalogue.
struct CatalogueEntry {
  const char* description;  // shown when the load fails
  const char* file;
  std::string Folders::*folder;
  TableImage Images::*image;
  const char* folder_key;  // the workshop.kuv key that names the folder
};
inline constexpr int kCatalogueSize = 64;

// causeInvalidFile when the image cannot be a whole table (TableDamage) or its header
// disagrees with its bytes as the image cursor judges them (a record length other than
// the fields', a header length other than the field count's, records after the count
// without an end marker), else 0. Such a table is read but never written.
int ImageDamage(TableImage& image);
const std::array<CatalogueEntry, kCatalogueSize>& TableCatalogue();

// A value an editor writes into one field: a text, a whole number, or money (64-bit
// hundredths, through the money setter).
struct FieldValue {
  FieldValue(int n) : is_number(true), number(n) {}  // NOLINT: a number is a value
  FieldValue(std::string t) : text(std::move(t)) {}  // NOLINT: so is a text
  FieldValue(const char* t) : text(t) {}             // NOLINT
  static FieldValue Money(int64_t hundredths) {
    FieldValue v(0);
    v.is_number = false;
    v.is_money = true;
    v.money = hundredths;
    return v;
  }
  bool is_number = false;
  bool is_money = false;
  int number = 0;
  int64_t money = 0;
  std::string text;
};
using FieldValues = std::vector<std::pair<std::string, FieldValue>>;

// One table as the editors change it: the image cursor (a work slot, attached on first
// use and left attached), its global image, the file's path (folder + "\" + lower-case
// name, the one string opened, reloaded and published) and the key fields of a record
// (one, or two for a link).
struct EditTable {
  CMemDbf* cursor = nullptr;
  TableImage* image = nullptr;
  std::string path;
  std::vector<std::string> key_fields;
  // Whether the last file step opened the table (publishing rules that publish whenever
  // the table was opened, written or not, read it).
  bool opened = false;
  // The file name, for messages.
  std::string Name() const;
};

// The key prompt of an editor whose key argument is empty.
struct KeyPrompt {
  int mode = 16;
  int limit = 4;
  std::string prompt = "食品编号";
};

// Where the file step finds the record: from the top by key, or at the image cursor's
// record number when the key fields there are the key (else from the top).
enum class FindIn { kByKey, kAtImageRecord };

class CProc {
 public:
  static constexpr int kSlots = 201;       // 0-99 the page, 100-199 the second group
  static constexpr int kFirstGroup = 100;
  static constexpr int kFonts = 5;
  static constexpr int kBitmaps = 61;
  static constexpr int kSkins = 56;         // skin slots 0-55 are loaded

  CProc();
  virtual ~CProc();
  CProc(const CProc&) = delete;
  CProc& operator=(const CProc&) = delete;

  // ---- dates and times (the shared texts) ----
  std::string GetDateString();
  std::string GetTimeString();

  // ---- start-up ----
  // food_path, run_path and day_path (and tmp_path, for the room editors) from record
  // 1 of the workshop image, read as stored, then trimmed; no default.
  void SetPaths();
  // The 64 catalogue entries in order; the outcome is the last-error code (0: all).
  // A short read fails its entry like a missing file, and a folder whose workshop.kuv
  // key is empty fails its entries without looking anywhere.
  void LoadAllTables();
  // Says each of these images that is damaged (its header and its bytes disagree) with
  // its table's file name and the file-error text: such a table is read, never written.
  void SayDamagedTables(const std::vector<TableImage Images::*>& images);

  // ---- login ----
  // Asks for a login until someone is logged in: TRUE then, FALSE when a prompt was
  // cancelled.
  BOOL LoginLoop();
  // One login prompt; FALSE when it was cancelled (Esc).
  BOOL LoginPrompt();
  // A back-office user of manager.kuv: by card, the user of the card number (a card
  // reported lost is refused); by keypad, the station's shop group followed by the typed
  // number, its password compared without regard to case over 20 characters. 0 and the
  // user logged in with their rights, else 1 with nothing changed.
  int StaffLogin(const std::string& user, const std::string& password, bool byCard);

  // ---- window kit ----
  void CreateSkinFonts();
  // Skin slot 0 is bitmap 129, slot n (1-55) bitmap 131 + n.
  void LoadSkinBitmaps();
  // The page's records into slots 0-99; a level above 0 first becomes the window level,
  // 0 or less reloads the current one. Slots left over are emptied; their memo stays.
  void LoadSoftKeys(int level);
  // The records of level group into slots 100-199, each slot taking the window level.
  void LoadSecondSoftKeys(int group);
  // The first slot of 0-199 whose level is the window level, whose action is 1 or more
  // and whose rectangle holds the point; -1 when none.
  int SlotAt(CPoint point) const;
  // A key's skin over its rectangle (normal or pressed) with its caption centred 5
  // pixels down in captionFont and its memo in font 0 at the bottom right; the pressed
  // look centres the caption on one line. Skins outside 0-55, or not loaded, draw nothing.
  void DrawSlot(CDC* dc, int slot, bool pressed, int captionFont);
  // The skin slot's bitmap over the rectangle, from its top-left corner (or from the
  // same position for the background); nothing for a slot without a picture.
  bool DrawSkin(CDC* dc, int skin, int x, int y, int width, int height, int srcX = 0, int srcY = 0) const;
  CFont* Font(int slot) { return slot >= 0 && slot < kFonts ? &fonts[slot] : nullptr; }
  // The whole page: skin 0 over the screen, the screen title at (20, 5) in font 4, white,
  // and every key of the window level with its caption in captionFont.
  void PaintPage(CDC* dc, int captionFont);
  // A key's normal look over the background under it.
  void RedrawSlot(CDC* dc, int slot, int captionFont);
  // A mouse press on the window: the slot taken (SlotAt), drawn pressed when it is a
  // command key, held as the pressed slot; -1 when none.
  int PressAt(CWnd* wnd, CPoint point, int captionFont);
  // The release of the pressed slot: a command key redrawn in its own look. The slot
  // (-1 when none was pressed); the pressed slot stays for the caller to clear.
  int Release(CWnd* wnd, int captionFont);
  // The clock at the top right: (700,5)-(790,30) from the background, the time centred
  // in white in the 20 by 10 font.
  void DrawClock(CDC* dc);
  // The same on the window's own surface, the tick state 1 while it draws.
  void DrawClock(CWnd* wnd);

  // ---- paging of the list views (every list of every screen) ----
  // The line areas of the second group: slots 101-199 whose soft_no is "FOOD"; all of
  // them in slot order, and their count.
  bool IsLineArea(int slot) const;
  std::vector<int> LineAreas() const;
  int CountLineAreas() const;
  // The last page of a list of records: 0 for none, or without line areas.
  static int LastPage(int records, int lines);
  // The first record (from 1) of the current page; a page past the last record goes back
  // to page 0 and record 1. 0 when there is nothing to show (no records or no line areas).
  static int FirstRecord(ListPaging& paging, int records);
  // The paging of a list of records: the line areas and the last page counted, on every
  // drawing (always) or only while the last page is 0 (not yet counted).
  void CountPages(ListPaging& paging, int records, bool always) const;
  // Counts as CountPages, then the first record of the page shown as FirstRecord; a list
  // with no records shows page 0.
  int FirstOfPage(ListPaging& paging, int records, bool always) const;
  // The page that holds the record (from 1); 0 without line areas.
  static int PageOf(int record, int lines);
  // One page back or on; past either end, to the other end when wrap, else it stays at
  // the first page (back) or goes past the last (on, for the view to bring back).
  static void PageBack(ListPaging& paging, bool wrap);
  static void PageOn(ListPaging& paging, bool wrap);

  // ---- publishing a change (Publish.cpp) ----
  // Tells the running stations that the table file at path (a folder from workshop.kuv,
  // "\", the file name) changed: its counter in run_path's renewal.kuv grows by 1, and a
  // record found keeps its own spelling. When renewal.kuv cannot be written, one message
  // says so and false comes back; the edit itself stays done.
  bool MarkTableRenewed(const std::string& path);

  // ---- asking one value (ProcAsk.cpp): each builds its own keypad prompt or text
  // entry without a parent ----
  // The message in the keypad prompt's mode 91; returns when the operator closed it.
  void ShowMessage(const std::string& text);
  // The last hundred messages shown in this process, oldest first.
  static std::vector<std::string>& MessagesShown();
  // The prompt in mode, its areas filled from fill ("|FDNO|:…" or "|ISOK|…"); its result
  // (17, 23, 24: 1 after Enter, 0 after Esc or a close key).
  int PromptBox(int mode, const std::string& fill);
  // Mode 15 naming the bill port: 1 retry (Enter), 0 give up (Esc or a close key).
  int ShowPrinterError();
  // Mode 9: hundredths; -1 after Esc, 0 after a close key.
  int64_t InputAmount(const std::string& prompt);
  // Mode 10 without an upper limit; -1 after Esc or a close key.
  int InputNumber();
  // Mode 19, limit 10 ("用户编号" for an empty prompt): blank-padded after Enter, "" after Esc.
  void InputUserNo(std::string& out, const std::string& prompt = "");
  // Mode 19, limit 5 ("输入新密码"), one "*" shown per character: the typed characters
  // blank-padded to 5 after Enter, "" after Esc.
  void InputPassword(std::string& out, const std::string& prompt = "");
  // Mode 19, limit 4 ("房台编号"): as InputUserNo, padded to 4.
  void InputRoomNo(std::string& out, const std::string& prompt = "");
  // Mode 16, limit 4 ("食品编号"): the digits typed, "" after Esc.
  void InputFoodNo(std::string& out, const std::string& prompt = "");
  // The text entry prefilled with initial ("食品名称"): the edited text when confirmed, else "".
  void InputFoodName(std::string& out, const std::string& initial, const std::string& prompt = "");
  // Pick lists (mode 11): out is "" when cancelled or the image is empty.
  void ChooseFoodType(std::string& out);
  void ChoosePricingMethod(std::string& out);
  void ChooseLevel(std::string& out, const std::string& title = "");
  void ChooseDiscountLevel(std::string& out);  // ChooseLevel titled "选择折扣级别"
  void ChooseGiftLevel(std::string& out);      // ChooseLevel titled "选择赠送级别"
  // The year, month or day chosen; current when cancelled.
  int ChooseYear(int current);
  int ChooseMonth(int current);
  int ChooseDay(int current);
  void ChooseFoodKind(std::string& out);
  void ChooseKitchenPrinter(std::string& out);
  void ChooseMemberType(std::string& out);
  void ChooseUnit(std::string& out);
  // The departments of fooddept.kuv ("选择部门"), code and name.
  void ChooseDepartment(std::string& out);
  // The requirement tastes' codes, where 7 is "个性食法" ("选择计价方式").
  void ChooseRequirementPricingMethod(std::string& out);
  // A room type of roomstyl.kuv, a floor of floor.kuv: the number as stored.
  void ChooseRoomStyle(std::string& out);
  void ChooseFloorNo(std::string& out);
  // A category of rich.kuv, each number offered once: number + "|" + name + "|"; "" when
  // cancelled or when rich.kuv cannot be read or is empty.
  std::string ChooseStatisticsKind();
  // Names by the language; width 0 the whole name right-trimmed, above 0 cut to that
  // many bytes, never through a Chinese character.
  void GetUnitName(std::string& out, const std::string& units, int width);
  void GetFoodKindName(std::string& out, const std::string& kindNo, int width);
  void GetKitchenPrinterName(std::string& out, const std::string& printNo, int width);
  void GetFoodTypeName(std::string& out, int code, int width);

  // ---- the bill printer (BillPrinter.cpp) ----
  // Prints the bill print buffer on the station's bill port, opened for this print alone
  // and closed afterwards (common/printing/BillPrinter.h has the printer's rules).
  void PrintBillBuffer();

  // ---- the record edit pattern (ProcEdit.cpp) ----
  // Every editor: key, lookup in the image, confirmation, value, file step, reload,
  // publish. A file is open only inside one file step, never while a prompt is up. A
  // failure of the file step shows the table's name and the file-error text (mode 91)
  // and leaves file and image as they were; cancellations and "not in the image" end
  // silently.
  //
  // Step 1: an empty key is asked with the prompt; false when cancelled or nothing typed.
  bool AskKey(std::string& key, const KeyPrompt& prompt = {});
  // Step 2: the image record of the keys (one per key field), from the cursor's current
  // record on and then once more from the first; it stays current. The cursor is attached
  // first when it is not. false when the image has none.
  bool FindInImage(EditTable& table, const std::vector<std::string>& keys);
  // The same from the first record only (an add must not find its key).
  bool FindInImageFromTop(EditTable& table, const std::vector<std::string>& keys);
  // Step 3: the two message fills, and the prompts on them (true: confirmed).
  static std::string RecordFill(const std::string& key, const std::string& name, const std::string& action,
                                const std::string& stateText);
  static std::string QuestionFill(const std::string& title, const std::string& question, const std::string& detail);
  // Mode 17 on the image's current record, its name by the language (second name when
  // lang_no is not 0) read trimmed from nameFirst or nameSecond. Mode 17 titles a dish
  // and labels the key as its number; mode 23 is the plain record confirmation.
  bool ConfirmRecord(EditTable& table, const std::string& key, const std::string& nameFirst,
                     const std::string& nameSecond, const std::string& action, const std::string& stateText,
                     int mode = 17);
  bool AskYesNo(const std::string& title, const std::string& question, const std::string& detail);
  // Step 4: a chooser's code cut to width (false: cancelled); a whole number or an amount
  // (false when negative: cancelled; 0 is a value); a text prefilled with the image
  // field trimmed (false: "取消"; "正确" with nothing typed gives "").
  bool ChooseValue(void (CProc::*chooser)(std::string&), int width, std::string& out);
  bool AskNumber(int& out);
  bool AskAmount(const std::string& prompt, int64_t& out);
  bool AskText(EditTable& table, const std::string& field, const std::string& prompt, std::string& out);
  // The same prefilled with a text of the caller's (a value as its list shows it).
  bool AskText(const std::string& initial, const std::string& prompt, std::string& out);
  // Step 5, each on the record of the keys: true when the file took the change, and
  // then the image record holds the same. A number or amount wider than the file's field
  // is refused with the width message ("金额超出字段宽度" / "数值超出字段宽度") and
  // nothing is written: never cut to another number.
  // One field (one locked write).
  bool WriteField(EditTable& table, const std::vector<std::string>& keys, const std::string& field,
                  const FieldValue& value, FindIn where = FindIn::kByKey);
  // Several fields of one record: read and written back whole under the header lock, so
  // another station sees the old record or the new one.
  bool WriteFields(EditTable& table, const std::vector<std::string>& keys, const FieldValues& values,
                   FindIn where = FindIn::kByKey);
  // A flag switched as the operator confirmed: the flag read from the file under the
  // header lock (the image takes it), confirm asked with that value, then, under the
  // lock again, the other state written (1 when the flag was 0, else 0; T/F in a logical
  // field) while the file still holds the value asked about; otherwise confirm is asked
  // anew with the file's value. *now the value written; false when cancelled or not
  // written.
  bool ToggleField(EditTable& table, const std::vector<std::string>& keys, const std::string& field,
                   const std::function<bool(int held)>& confirm, int* now = nullptr, FindIn where = FindIn::kByKey);
  // A flag whose question names no state ("修改统计状态"): after confirm, the flag the file
  // holds is switched under the header lock, whatever another office made it meanwhile.
  bool ToggleField(EditTable& table, const std::vector<std::string>& keys, const std::string& field,
                   const std::function<bool()>& confirm, int* now = nullptr, FindIn where = FindIn::kByKey);
  // A change of the record the file holds (change returns false when it failed), made
  // under the header lock; the image record then holds what the file holds.
  bool ChangeRecord(EditTable& table, const std::vector<std::string>& keys, const std::function<bool(CDbf&)>& change,
                    FindIn where = FindIn::kByKey);
  // A record's key field given a new value (renumbering). Under the header lock the file
  // is searched for a record that already holds the new keys: then nothing is written and
  // kTaken comes back for the caller's own message, so two offices renumbering to one
  // number, or one renumbering onto a number another office added since this image
  // loaded, never leave the number twice. A failure is shown as WriteField shows it.
  enum class NewKey { kWritten, kTaken, kFailed };
  NewKey WriteNewKey(EditTable& table, const std::vector<std::string>& keys, const std::string& field,
                     const std::string& newKey, FindIn where = FindIn::kByKey);
  // An amount in hundredths, through the 64-bit money accessors of both cursors.
  bool WriteMoney(EditTable& table, const std::vector<std::string>& keys, const std::string& field,
                  int64_t hundredths, FindIn where = FindIn::kByKey);
  // Appends the record built whole from values (the keys among them) in one write, after
  // the file was searched for the keys under the header lock; then the image is loaded
  // again and stands on the new record. A base record (raw, of the table's layout) is
  // the record the values change, for a copy; else a blank one.
  enum class Added { kAdded, kExists, kFailed };
  Added AppendRecord(EditTable& table, const std::vector<std::string>& keys, const FieldValues& values,
                     const std::string& base = "");
  // ---- the keys: every add and every renumber of a record's number goes through these ----
  // A number typed for the key field: "" (cancelled) ends silently; a blank number is
  // refused with label + "不能为空!", one wider than the field with label + number +
  // "太长,最多N位!" (unless only its first characters are used, kFirstCharacters). The
  // number trimmed; "" when refused.
  enum class TypedWidth { kWithinField, kFirstCharacters };
  std::string UsableKey(EditTable& table, const std::string& field, const std::string& typed,
                        const std::string& label, TypedWidth width = TypedWidth::kWithinField);
  // The same rule without a word to the operator, for a number that was not typed (one a
  // journal holds): the refusal, "" when the number is usable (then in *key, trimmed).
  std::string KeyRefusal(EditTable& table, const std::string& field, const std::string& number,
                         const std::string& label, std::string* key, TypedWidth width = TypedWidth::kWithinField);
  // An add: refused with label + shown + existsEnd (default "已经存在") when the image or,
  // under the header lock, the file holds the keys (another office added it since this
  // image loaded: the image is then loaded again); else AppendRecord.
  Added AddKeyRecord(EditTable& table, const std::vector<std::string>& keys, const FieldValues& values,
                     const std::string& label, const std::string& shown, const std::string& existsEnd = "已经存在");
  // A renumber: the new keys (keys with field's entry newKey) looked for in every table's
  // image, the old keys in every table's image (the first table's cursor then on the
  // record), confirm asked (it may also claim what the write needs), then each table's key
  // written in order by WriteNewKey, which looks in the file under the header lock. A
  // number in use is refused with label + shown_new + "已存在!", one missing (or blank) with
  // label + shown_old + "不存在!"; a number another office added meanwhile stops the writes there
  // with the same message and that image loaded again. The number of tables written.
  struct KeyWords {
    std::string label;      // "房台编号"
    std::string shown_new;  // the numbers as the messages show them
    std::string shown_old;
  };
  int RenumberKey(const std::vector<EditTable*>& tables, const std::vector<std::string>& keys,
                  const std::string& field, const std::string& newKey, const KeyWords& words,
                  const std::function<bool()>& confirm);

  // Step 6: the image loaded again from the file (report off) and the cursor attached
  // again, on the first record.
  void ReloadImage(EditTable& table);
  // Step 8: the table's counter in renewal.kuv, once per table, after the file closed.
  bool Publish(EditTable& table) { return MarkTableRenewed(table.path); }

  // ---- the menu screen's views (backoffice/menu): each fills the second group's
  // texts and line keys and paints nothing; -1 starts a list afresh ----
  void ShowFoodList();
  void ShowFoodDetail();
  void ShowFoodTastes(int page);
  void ShowFoodGroups(int page);
  void ShowGroupContents(int page);
  void ShowRequirementTastes();
  void ShowTasteChoice(int entry);

  // ---- the menu's editors (backoffice/menu); an int result is 0 when done ----
  int AddFood(const std::string& foodNo);
  int DeleteFood(const std::string& foodNo);
  // true only when the food was renumbered.
  bool RenumberFood(const std::string& foodNo, const std::string& newNo);
  // Finishes and publishes a renumber that was cut short (its journal is left).
  void FinishFoodRenumber();
  // The new food's number; "" when nothing was copied.
  std::string CopyFood(const std::string& foodNo);
  // Finishes a copy of a dish that a stopped office left half way (its journal in the
  // food folder) and says so; true when there was one and it is now whole.
  bool FinishFoodCopy();
  void EditFoodKind(const std::string& foodNo);
  void EditFoodName1(const std::string& foodNo);
  void EditFoodName2(const std::string& foodNo);
  void EditFoodDeal(const std::string& foodNo);
  void EditFoodUnits(const std::string& foodNo);
  void ToggleFoodCurrentPrice(const std::string& foodNo);
  void EditFoodPrice(const std::string& foodNo);
  void EditFoodDailyQuota(const std::string& foodNo);
  void EditFoodGiftLevel(const std::string& foodNo);
  void ToggleFoodCommission(const std::string& foodNo);
  void ToggleFoodRehow(const std::string& foodNo);
  void ToggleFoodCharge(const std::string& foodNo);
  void EditFoodPrinter(const std::string& foodNo);
  void ToggleFoodClosePrint(const std::string& foodNo);
  void EditFoodMode(const std::string& foodNo);
  void ToggleFoodPause(const std::string& foodNo);
  void EditFoodDiscountLevel(const std::string& foodNo);
  void PrintSoldOutList();
  void ToggleFoodStatistics(const std::string& foodNo);
  int DeleteFoodTaste(const std::string& foodNo, const std::string& linkNo);
  void RenumberFoodTaste(const std::string& foodNo, const std::string& linkNo);
  void EditFoodTasteMethod(const std::string& foodNo, const std::string& linkNo);
  void EditFoodTasteName1(const std::string& foodNo, const std::string& linkNo);
  void EditFoodTasteName2(const std::string& foodNo, const std::string& linkNo);
  void EditFoodTasteDeal(const std::string& foodNo, const std::string& linkNo);
  void EditFoodTasteUnits(const std::string& foodNo, const std::string& linkNo);
  void EditFoodTastePrice(const std::string& foodNo, const std::string& linkNo);
  void EditFoodTastePrinter(const std::string& foodNo, const std::string& linkNo);
  void ToggleFoodTastePrint(const std::string& foodNo, const std::string& linkNo);
  int AddFoodToGroup(const std::string& foodNo);
  int AddGroupMember(const std::string& groupNo);
  int DeleteGroupMember(const std::string& groupNo, const std::string& memberNo);
  void EditGroupMemberUnits(const std::string& groupNo, const std::string& memberNo);
  void EditGroupMemberDeal(const std::string& groupNo, const std::string& memberNo);
  int AddTaste(const std::string& tasteNo);
  int DeleteTaste(const std::string& tasteNo);
  void ToggleFoodTaste(const std::string& foodNo, const std::string& tasteNo);
  void EditTasteName(const std::string& tasteNo, int which);
  int AddRequirementTaste(const std::string& key);
  int DeleteRequirementTaste(const std::string& key);
  void EditRequirementTasteDeal(const std::string& key);
  void EditRequirementTastePrinter(const std::string& key, int which);
  void EditRequirementTastePrice(const std::string& key);
  // ---- the staff screen's views and shared editors (backoffice/people/WorkerProc.cpp) ----
  // worker.kuv as the staff editors change it, through the worker cursor.
  EditTable WorkerTable();
  void ShowWorkerList();
  void ShowWorkerRights();
  void ShowWorkerKinds();
  // 0 added (the cursor on the new worker), 1 refused or not added.
  int AddWorker(const std::string& number);
  // mode 0: both names from name 1's entry; mode 1: the job title.
  void EditWorkerNameOrJob(const std::string& number, const std::string& prompt, int mode);
  void EditWorkerName2(const std::string& number, const std::string& prompt);
  void EditWorkerCardNo(const std::string& number);
  void EditWorkerPassword(const std::string& number);
  void ToggleWorkerCardLoss(const std::string& number);
  // On the current worker (the first page selection); 0 changed, 1 refused.
  int AddWorkerKind(const std::string& kind);
  int RemoveWorkerKind(std::string kind);
  static constexpr int kListedKinds = 199;
  std::array<std::string, kListedKinds + 1> listed_kinds{};  // entries 1-199
  // ---- the member screen's views and editors (backoffice/people) ----
  // The tables leaguer.kuv and leagrp.kuv of work_path, through the member cursors.
  EditTable MemberTable();
  EditTable MemberTypeTable();
  void ShowMemberList();
  void ShowMemberDetail();
  // 0 when the member was added, else 1.
  int AddMember(std::string number);
  void RenumberMember(std::string oldNumber, std::string newNumber);
  void EditMemberType(std::string number);
  void EditMemberPhone(std::string number, std::string value);
  void EditMemberOpenDate(std::string number, std::string value);
  void EditMemberVoidDate(std::string number, std::string value);
  void EditMemberRemark(std::string number, std::string value);
  void EditMemberBalance(std::string number, int unused);
  void EditMemberTotal(std::string number, int unused);
  void EditMemberCreditLimit(std::string number, int unused);
  void EditMemberCardState(std::string number);
  // The card-state pick list: "0"-"3", "" when cancelled.
  void ChooseMemberCardState(std::string& out);

  // ---- members ----
  std::time_t now = 0;  // the moment of the last date or time query
  int weekday = 0;
  int tick_state = 0;
  int window_level = 0;
  int pressed_slot = 0;  // the slot held down plus one; 0 when none
  std::array<SoftKey, kSlots> slots{};
  std::array<SlotTexts, kSlots> slot_texts{};
  std::array<CFont, kFonts> fonts;
  SkinSet skins{kBitmaps};
  CDbf edit;   // a field editor's table on disk
  CDbf edit2;  // the taste, group and requirement-taste editors'
  CMemDbf printgrp, food, feel, foodname, foodkind, foodgrp, foodfeel, need, needfeel, units;
  CMemDbf readroom, room, showbex, worker2, leaguer, leagrp, worker, manager;
  std::string current_key;
  ViewState view;
  MenuLists menu;
  std::array<std::string, 13> texts{};
};

}  // namespace bex
