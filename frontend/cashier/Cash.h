#pragma once
// CCash: the cashier screen (menu level 4). The day's settled bills of the station's
// floors as a paged list; the selected bill is paid on the payment page with one or
// more payment lines, settled at this cashier point, cleared, shown item by item,
// reprinted or printed as a checkout statement.
#include <cstdint>
#include <functional>
#include <string>

#include "common/core/Proc.h"
#include "common/screen/BitmapDialog.h"
#include "common/screen/CardCapture.h"
#include "common/screen/SoftKeys.h"
#include "platform/ui/Font.h"
#include "storage/Dbf.h"
#include "storage/MemDbf.h"

class CCash : public CBitmapDialog {
 public:
  static constexpr UINT IDD = 198;

  // Pages: the bill list and the payment page.
  static constexpr int kListPage = 101;
  static constexpr int kPayPage = 102;
  // List views: the bills, the items of one bill, and a payment being prepared.
  static constexpr int kBillView = 0;
  static constexpr int kItemView = 3;
  static constexpr int kPreparing = 100;

  // Each page has 100 areas: 0-49 buttons, 50 the caption, 51-99 rows and panel areas.
  static constexpr int kAreas = 100;
  static constexpr int kButtons = 50;
  static constexpr int kCaption = 50;

  // Skin slots: 0 background, 1-8 keys, 9 header panel, 10-12 list rows by bill_mode,
  // 14 the selected row.
  static constexpr int kSkinSlots = 15;
  static constexpr int kRowSkin = 10;
  static constexpr int kSelectedSkin = 14;

  static constexpr UINT_PTR kTimer = 1;
  // The list reloads the day logs once the idle counter passes this.
  static constexpr int kReloadAfter = 5;

  explicit CCash(CWnd* parent = nullptr);
  ~CCash() override;

  // The four fonts and the fifteen skins; TRUE.
  BOOL LoadResources();

  // ---- the screen (Cash.cpp) ----
  BOOL OnInitDialog() override;
  BOOL LoadLayout();
  // Reloads the day logs once the idle counter passed 5, then fills the rows of the
  // current page of bills.
  void LoadBillList();
  // The day logs into the list images, bills of other floors dropped from the image.
  void ReloadDayLogs();
  void DrawBillRows();
  void DrawPage();
  void OnPaint() override;
  void OnTimer(UINT_PTR id) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
  void OnRButtonDown(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
  void OnRButtonDblClk(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
  void OnRButtonUp(UINT flags, CPoint point) override { OnLButtonUp(flags, point); }
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  void OnKeyUp(UINT, UINT, UINT) override {}
  BOOL OnHelpInfo(HELPINFO* info) override;
  void OnOK() override;
  void OnCancel() override;

  // ---- commands (CashCommands.cpp) ----
  void RunCommand(UINT key, BOOL fromKeyboard);

  // ---- payment (CashPay.cpp) ----
  void PayBill();
  void AddPayment(const std::string& payNo);
  void AddCardPayment(const std::string& payNo);
  void AddCardPaymentWithTail(const std::string& payNo);
  void BalancePayments();
  void InputInvoiceAmount();
  void ShowPaymentPanel();

  // ---- settlement and clearing (CashSettle.cpp) ----
  // false when the logs could not be written: the payment page, its lines and the room
  // hold stay for another try.
  bool SettleAtCashPoint();
  void ClearSettledTable();

  // ---- the item view (CashItems.cpp) ----
  // 0 when the selected bill's lines are in the current-room images, else the load error.
  int LoadBillItems();
  void ShowBillItems();
  int item_position() const { return item_pos_; }

  // ---- the checkout statement on the parallel port (CashCheckout.cpp) ----
  void PrintCheckoutSlip(const std::string& billNo);

  // ---- state, for the commands and the tests ----
  int page() const { return page_; }
  int list_view() const { return list_view_; }
  int selected_row() const { return selected_; }
  void set_selected_row(int row) { selected_ = row; }
  int list_page() const { return list_page_; }
  int rows_per_page() const { return rows_per_page_; }
  int idle() const { return idle_; }
  void set_idle(int seconds) { idle_ = seconds; }
  const std::string& room_search() const { return room_search_; }
  int64_t bill_amount() const { return bill_amount_; }
  int64_t paid_amount() const { return paid_amount_; }
  // An area of the list page or of the payment page.
  const SoftKey& list_area(int n) const { return list_[n]; }
  const SoftKey& pay_area(int n) const { return pay_areas_[n]; }
  // The card number shown at the bottom right of a panel area.
  const std::string& card_text(int n) const { return card_[n]; }
  // The header's clock as last drawn.
  const std::string& clock_text() const { return clock_; }

  // An amount of the list: right-aligned in 11 characters, a zero as 11 blanks.
  static constexpr int kAmountWidth = 11;
  static std::string ListAmount(CMemDbf& table, const std::string& field);

  CProc proc;

 private:
  // ---- Cash.cpp ----
  void FillRow(int n);
  void PaintButton(CDC* dc, const SoftKey& a, bool pressed);
  void PaintButtons(CDC* dc, const SoftKey* areas, bool itemView);
  void PaintCaption(CDC* dc);
  void PaintRow(CDC* dc, const SoftKey& a);
  void PaintBanner(CDC* dc);
  void DrawHeader();
  SoftKey* PageAreas() { return page_ == kPayPage ? pay_areas_ : list_; }
  void CloseScreen();

  // ---- CashCommands.cpp ----
  void RunPaymentKey(UINT key);
  void RunListCommand(UINT key);
  void RunItemKey(UINT key);
  void ShowItemPage();
  void BackToBills();
  void ReprintSelected();
  int LastRecord();
  int FindAfterSelection(const std::function<bool()>& match);
  void NextUnpaidBill();
  void FindByRoom();
  void FindByBillNo();
  void MoveSelection(int row);
  void BackToList();
  // The bill list cursor on the selected row; false when no bill is there.
  bool OnSelectedBill();

  // ---- CashPay.cpp ----
  void RunPaymentButton(const SoftKey& button);
  // The selected bill's room held by this station; a room claimed a moment ago is
  // waited for (WaitForRoomHold).
  bool HoldRaised() const;
  void PaintPanel(CDC* dc);

  CFont fonts_[4];
  SkinSet skins_{kSkinSlots};

  CDbf files_[3];
  CMemDbf layout_, bills_, paylog_, food_, feel_, bill_, pay_, spare_, methods_;

  SoftKey list_[kAreas];  // list-page areas
  SoftKey pay_areas_[kAreas];  // payment-page areas
  std::string card_[kAreas];

  int page_ = kListPage;
  int pressed_ = 0;  // area + 1; 0 for none
  int list_view_ = kBillView;
  int64_t bill_amount_ = 0;
  int64_t paid_amount_ = 0;
  int list_page_ = 0;
  int idle_ = 0;
  int rows_per_page_ = 0;
  int item_page_ = 0;
  int item_pos_ = 0;
  int selected_ = 1;
  std::string search_;
  std::string room_search_;
  int rate_ = 0;
  std::string paid_mark_;  // the bill's payment as it was taken up
  std::string clock_;
  CardCapture capture_;
  bool ended_ = false;
};
