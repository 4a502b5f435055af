#pragma once
// bex::CProc: the back office's business object. Every screen and dialog holds one by
// value: its window kit (soft-key slots, fonts, skins), its cursors and working texts.
// The loaders, file-error texts, date and time texts and the bitmap copy are the ones
// of the front end's business object (common/core/Proc.h); this class only calls them.
#include <array>
#include <cstdint>
#include <ctime>
#include <string>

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
const std::array<CatalogueEntry, kCatalogueSize>& TableCatalogue();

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
  // A press on the screen wnd: the key under the point (SlotAt) becomes the pressed slot,
  // a first-group key drawn pressed; none leaves the pressed slot 0.
  void PressAt(CWnd* wnd, CPoint point);
  // The release of the pressed slot: a first-group key drawn released again (the
  // background under it restored first) with its caption in captionFont; the pressed
  // slot becomes 0. The slot released, or -1 when none was pressed.
  int Release(CWnd* wnd, int captionFont);
  // The whole page: skin 0 over the screen, the screen title at (20, 5) in font 4, white,
  // and every key of the window level with its caption in captionFont.
  void PaintPage(CDC* dc, int captionFont);
  // A key's normal look over the background under it.
  void RedrawSlot(CDC* dc, int slot, int captionFont);
  // The clock: (700, 5)-(790, 30) restored from skin 0 and the time centred in font 2,
  // white; the tick state is 1 while it draws.
  void DrawClock(CWnd* wnd);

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
  // The prompt in mode with the message spec; its result (17, 23, 24: 1 after Enter, 0
  // after Esc or a close key).
  int PromptBox(int mode, const std::string& spec);
  // Mode 9: hundredths; -1 after Esc, 0 after a close key.
  int64_t InputAmount(const std::string& prompt);
  // Mode 10 without an upper limit; -1 after Esc or a close key.
  int InputNumber();
  // Mode 19, limit 10 ("用户编号" for an empty prompt): blank-padded after Enter, "" after Esc.
  void InputUserNo(std::string& out, const std::string& prompt = "");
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
  // The year, month or day chosen; current when cancelled.
  int ChooseYear(int current);
  int ChooseMonth(int current);
  int ChooseDay(int current);
  void ChooseFoodKind(std::string& out);
  void ChooseKitchenPrinter(std::string& out);
  void ChooseMemberType(std::string& out);
  void ChooseUnit(std::string& out);
  // Names by the language; width 0 the whole name right-trimmed, above 0 cut to that
  // many bytes, never through a Chinese character.
  void GetUnitName(std::string& out, const std::string& units, int width);
  void GetFoodKindName(std::string& out, const std::string& kindNo, int width);
  void GetKitchenPrinterName(std::string& out, const std::string& printNo, int width);
  void GetFoodTypeName(std::string& out, int code, int width);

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
  std::array<std::string, 13> texts{};
};

}  // namespace bex
