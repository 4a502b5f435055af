#pragma once
// CRfd: the ordering screen (menu level 3). The order panel on the left (the room's
// order lines and the MESS area with the running totals), fixed keys and category tabs
// from showfood.KUV, a generated grid of dish keys and the bottom keys that show tastes,
// requirements and other lists. Every change is made in the current-room images; the
// send commands hand the order to the kitchen and the bill.
#include <cstdint>
#include <string>
#include <vector>

#include "common/core/LineMoney.h"
#include "common/core/Proc.h"
#include "common/screen/BitmapDialog.h"
#include "common/screen/CardCapture.h"
#include "common/screen/SoftKeys.h"
#include "platform/ui/Font.h"
#include "storage/MemDbf.h"

// A key of the screen or an entry of the order panel. For the panel, caption is text 1
// and memo text 2.
struct RfdKey : SoftKey {
  std::string text3{};
  std::string text4{};
  std::string text5{};
  void Clear() { *this = RfdKey(); }
  // A key that shows nothing (it keeps its place, action and picture).
  void Empty() {
    caption.clear();
    memo.clear();
    text3.clear();
    text4.clear();
  }
  // A key of a list, or its paging key: what it shows, carries and does.
  void Fill(const std::string& cap, const std::string& m, const std::string& t3, int act, int picture, int at) {
    caption = cap;
    memo = m;
    text3 = t3;
    text4.clear();
    action = act;
    show = picture;
    key = at;
  }
};

class CRfd : public CBitmapDialog {
 public:
  static constexpr UINT IDD = 111;
  static constexpr int kKeys = 100;
  static constexpr int kPanel = 30;
  static constexpr int kSkinSlots = 50;
  static constexpr int kFirstGrid = 21;
  static constexpr int kLastGrid = 80;
  static constexpr int kFirstBottom = 81;
  static constexpr int kGridRows = 8;
  static constexpr int kPanelEdge = 180;  // x below: the order panel
  static constexpr UINT_PTR kSecondTimer = 1;
  static constexpr UINT_PTR kBurstTimer = 2;
  static constexpr UINT_PTR kMenuFaultTimer = 3;
  // Skin slots of order-list rows: unsent, sent, sent set or group line.
  static constexpr int kRowUnsent = 31;
  static constexpr int kRowSent = 33;
  static constexpr int kRowSentSet = 36;

  explicit CRfd(CWnd* parent = nullptr);
  ~CRfd() override;

  // ---- what the opener calls ----
  BOOL OpenTables();
  void DetachRoom();
  int page_level = 1;
  int panel_page = 98;

  // ---- the frame ----
  BOOL OnInitDialog() override;
  void LoadLayout();
  void OnPaint() override;
  void OnTimer(UINT_PTR id) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
  void OnRButtonDown(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
  void OnRButtonDblClk(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
  void OnRButtonUp(UINT flags, CPoint point) override { OnLButtonUp(flags, point); }
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  void OnKeyUp(UINT, UINT, UINT) override {}
  BOOL OnHelpInfo(HELPINFO*) override { return TRUE; }
  void OnOK() override;
  void OnCancel() override;
  void OnClose() override;
  void CloseScreen();
  void OnKey(UINT key, BOOL fromKeyboard);
  // Paints the whole screen onto dc (as OnPaint does).
  void PaintAll(CDC* dc);
  // The MESS area with the clock or the status text (the timer's redraw).
  void DrawMess();

  // ---- order lines ----
  BOOL OrderByNumber(const std::string& foodNo);
  BOOL OrderFood(const std::string& foodNo, int count);
  BOOL OrderGroupFood(const std::string& foodNo, int count);
  int AskMarketPrice(const std::string& prompt);
  void RecalcWithDiscount();

  // ---- tastes and requirements ----
  BOOL AddTaste(const std::string& taste);
  void ShowTasteList(const std::string& dish);
  void DrawTasteKeys();
  void ShowNeedList();
  void ShowNeedTasteList(const std::string& need);
  void AddNeedTaste(const std::string& code);
  void DrawNeedKeys();

  // ---- the order panel and the lists ----
  void LoadOrderPanel();
  void BuildOrderList();
  BOOL DrawOrderPanel(BOOL reload);
  void ShowNextCategories(BOOL advance);
  void ShowGroupPage(const std::string& group);
  void ShowMnemonicMatches(const std::string& letters);
  void ShowWaiterList();
  void DrawDishKeys();

  // ---- what tests and the benchmark read ----
  const RfdKey& key(int i) const { return keys_[i]; }
  const RfdKey& panel(int i) const { return panel_[i]; }
  int current_line() const { return current_line_; }
  const std::string& typed_code() const { return typed_; }
  const std::string& status() const { return status_; }
  int64_t money_total() const { return money_total_; }
  int quantity_total() const { return quantity_total_; }
  int line_count() const { return line_count_; }
  const std::string& group_food() const { return group_food_; }
  int group_multiplier() const { return group_mult_; }
  int idle_seconds() const { return idle_; }
  int pressed() const { return pressed_; }
  int grid_base() const { return grid_base_; }
  bool ended() const { return ended_; }
  // The totals as the order panel counts them from the lines now.
  void CountTotals(int64_t* money, int* quantity, int* lines);

  CProc proc;

 protected:
  // Prompts, so tests may answer them.
  virtual int AskMemo();
  virtual std::string AskDiscountType();

 private:
  // ---- frame (Rfd.cpp) ----
  void CreateFonts();
  void LoadSkins();
  struct MenuTable;
  // The menu tables the screen reads, each with its cursor.
  static const std::vector<MenuTable>& MenuTables();
  void ReloadMenuTables();
  // The first menu table that failed to load or is damaged: its file and the file-error
  // text ("" when every one is whole).
  std::string MenuFault() const;
  // A keyed dish that is not on the menu: FALSE, after the menu's fault when it has one.
  BOOL DishNotOnMenu();
  void FillGrid();
  void FillTabs();
  bool SkinUsable(int slot) const;
  void DrawSkinOrBackground(CDC* dc, int slot, const SoftKey& k);
  void DrawKey(CDC* dc, int i, bool pressed);
  void DrawPanelEntry(CDC* dc, int i, bool pressed);
  void RestoreBackground(CDC* dc, const SoftKey& k);
  void DrawKeyRange(int first, int last, bool countTopRight);
  void BurstTick();
  void EndSingleCapture();

  // ---- commands (RfdCommands.cpp) ----
  void ReleasePanel(int i, CPoint point);
  void ReleaseKey(int i, CPoint point);
  void RunKey(const RfdKey& k);
  void RunCodeKey(const RfdKey& k);
  void Send(int command);
  void KitchenMemo();
  void LineKey(int which);
  void ClearTastes();
  void AfterLineChange();
  void LeaveFor(int level, int step);
  bool CurrentLineOpen();
  int RowsPerPage() const { return panel_page == 99 ? 8 : 12; }
  void RecomputeOrderPage();
  void RestartTasteList();

  // ---- order lines (RfdLines.cpp) ----
  bool FindDish(const std::string& foodNo);
  std::string DishName();
  bool PausedPrompt(const std::string& foodNo);
  std::string NewLineKey(const std::string& prefix);
  void FillLineCommon(const std::string& time);
  void ShowDishCount(const std::string& foodNo, int delta);
  void RemoveTasteLines(const std::string& lineKey);
  void PackLines();
  void AfterOrder();
  void EmptyBottomKeys();

  // ---- tastes (RfdTastes.cpp) ----
  void RefreshPanelRow();
  std::string TasteText(const std::string& lineKey);
  void SetAdjust(int64_t currentMoney, int64_t newMoney);
  int RebuildRate(const std::string& lineKey, bool feelRate);
  bool FindTasteLine(const std::string& lineKey, const std::string& feelNo, bool trimmedFeelNo);
  void TakeOffTaste();
  // Takes the taste line the cursor stands on off and rebuilds the line's rates.
  void TakeOffWithRates(const std::string& lineKey, int mode, int line);
  // Appends a taste line of the current line from a catalogue record (no prices).
  void AppendTasteLine(CMemDbf& source, const std::string& code);
  bool ApplyTaste(CMemDbf& source, const std::string& code, bool requirement);

  // ---- lists (RfdLists.cpp) ----
  void FillRow(RfdKey& row);
  void FillDishSlot(RfdKey& slot);
  bool ReachDishOfMember();

  bool ended_ = false;

  CFont large_font_, mid_font_, small_font_;
  SkinSet skins_{kSkinSlots};
  RfdKey keys_[kKeys];
  RfdKey panel_[kPanel];

  CMemDbf layout_;
  CMemDbf foodname_, food_, foodfeel_, fooddept_, foodkind_, fooddisp_, foodgrp_;
  CMemDbf foodtime_, foodform_, foodterm_, need_, needfeel_, waiters_;
  CMemDbf lines_, feels_, bill_;

  int pressed_ = 0;
  int idle_ = 0;
  std::string typed_;
  std::string status_;
  std::string reload_fault_;  // the last menu reload that failed
  std::vector<uint64_t> menu_generations_;  // the reload of each menu image its cursor follows
  std::string food_field_ = "food_namc", feel_field_ = "feel_namc", need_field_ = "need_namc";
  std::string caption_field_ = "soft_namc";
  int mode_ = 5;
  int grid_base_ = 10;
  int current_line_ = 0;
  int64_t money_total_ = 0;
  int quantity_total_ = 0;
  int line_count_ = 0;
  int food_width_ = 4;
  int order_page_ = 0, group_page_ = 0, taste_page_ = 0, need_page_ = 0, need_taste_page_ = 0;
  int taste_start_ = 1;
  std::string current_group_;
  std::string shown_group_;
  int shown_group_page_ = 0, shown_group_pos_ = 1;
  std::string waiter_name_, waiter_no_;
  std::string group_food_;
  int group_mult_ = 0;
  std::string first_category_, next_category_;
  CardCapture capture_;
  int burst_ticks_ = 0;
};

