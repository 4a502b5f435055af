#pragma once
// CRvw: the bill view (menu level 2). The current room's bill as a list of order rows
// with tastes, cancellations, gifts and send states, its totals and status texts, the
// payment lines written into the rows from the bottom, and a per-dish account view.
// The screen refreshes by closing: the main window opens it again while the menu level
// stays 2, step 1, and every opening loads and recomputes the bill.
#include <cstdint>
#include <functional>
#include <string>

#include "common/core/Proc.h"
#include "common/screen/BitmapDialog.h"
#include "common/screen/CardCapture.h"
#include "common/screen/SoftKeys.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Font.h"
#include "storage/MemDbf.h"

class CRvw : public CBitmapDialog {
 public:
  static constexpr UINT IDD = 109;

  // Slots of the area table: 0-48 the page's own areas, 49-99 the common group.
  static constexpr int kAreas = 100;
  static constexpr int kPageSlots = 49;
  static constexpr int kNextPageSlot = 49;
  static constexpr int kTitleSlot = 50;
  static constexpr int kFirstDisplaySlot = 51;
  // Paging counts ten order rows to a page.
  static constexpr int kRowsPerPage = 10;

  // Pages (soft_level of the page's own areas) and the two common groups.
  enum Page {
    kGuestPage = 1, kOperatorPage = 11, kUnsentPage = 13, kSettledPage = 14, kEmptyPage = 15,
    kAccountPage = 17, kPaymentPage = 61,
  };
  static constexpr int kBillGroup = 50;
  static constexpr int kPaymentGroup = 51;

  // Skin slots: 0 background, 1-9 keys, 10-14 list rows, 15-16 tiles.
  static constexpr int kSkinSlots = 20;
  static constexpr int kBackgroundSkin = 0;
  static constexpr int kRowSkin = 10;
  static constexpr int kCancelRowSkin = 11;
  static constexpr int kGiftRowSkin = 12;
  static constexpr int kFrameSkin = 14;

  static constexpr UINT_PTR kSecondTimer = 1;
  static constexpr UINT_PTR kSwipeTimer = 2;

  explicit CRvw(CWnd* parent = nullptr);
  ~CRvw() override;

  // The four fonts and the seventeen skins; TRUE.
  BOOL CreateResources();

  // ---- the screen (Rvw.cpp) ----
  BOOL OnInitDialog() override;
  void OnPaint() override;
  void OnTimer(UINT_PTR id) override;
  // Loads the layout and the bill and fills the areas; FALSE when nobody is logged in
  // while payment mode is on.
  BOOL LoadBill();
  // The whole screen through a client device context.
  void RepaintAll();
  // Paints the whole screen onto dc.
  void PaintAll(CDC* dc);

  // ---- the lists (RvwList.cpp) ----
  // Fills the order rows from the line in the next-page area's key.
  void ShowFoodPage();
  // Writes the payment lines into the order rows, from the last row upwards.
  void FillPaymentRows();
  // Redraws the next-page area and the order rows.
  void RepaintList();
  // Builds the account view (page 17) from its page start.
  void PaintBill();
  void PreviousLine();
  void NextLine();
  void NextPage();
  // Gives back the daily quota of the order lines that were never uploaded.
  void ReturnUnsentQuota();

  // ---- presses, keys and swipes (RvwInput.cpp) ----
  void OnOK() override;
  void OnCancel() override;
  // F1.
  void OnHelp();
  BOOL OnHelpInfo(HELPINFO*) override {
    OnHelp();
    return TRUE;
  }
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  void OnKeyUp(UINT, UINT, UINT) override {}
  void HandleKey(UINT key, BOOL fromKeyboard);

  // ---- the commands of the soft keys (RvwCommands.cpp) ----
  // A soft key of the bill pages, and one of the payment page (fromKey: reached by its
  // key code rather than pressed).
  void RunBillCommand(const SoftKey& a);
  void RunPaymentCommand(const SoftKey& a, bool fromKey);
  // Settles when no line is unsent (closing when the menu level changed), else says why.
  void SettleIfAllSent();
  // Sends the new lines to the kitchen; the screen stays with the failure's text.
  void SendOrder();
  // Kitchen remarks on the selected line or on every unsent line.
  void KitchenRemark();
  void ApplyRemark(int choice);
  // Writes the payment image into the room's payment file; false (the failure's text
  // in the message area) when the file could not be written.
  bool SavePaymentLines();
  // Before the screen leaves for another level: on the payment page its lines are
  // saved first; false when they could not be (the screen then stays).
  bool KeepPaymentLines();
  // Every operation a command starts runs through here by its name. A test may watch
  // them: the watch is told the name and answers whether the operation itself runs.
  using OperationWatch = std::function<bool(const std::string& name)>;
  static void SetOperationWatch(OperationWatch watch);
  void Run(const std::string& name, const std::function<void()>& operation);

  // ---- payment lines and the cash point (RvwPay.cpp) ----
  // Balances the payment lines against the bill: change or unpaid rest as a cash line.
  void BalancePayments();
  // Hands the paid bill over at this cash point: the logs, the receipt, the room freed.
  void SettleAtCashPoint();
  // A line of the method (sys_proc 3 and 7): card asked when the method has one, tail
  // added off par.
  void AddPaymentByChoice(const std::string& payNo);
  // A card line of the method (sys_proc 4, 5 and 6): card always asked, no tail.
  void AddPayment(const std::string& payNo);
  void EnterInvoiceAmount();

  // ---- changes to one order line (RvwItems.cpp); each closes the view when done ----
  void CancelItem();
  void GiftItem();
  void ChangeQuantity();
  void ChangePrice();
  // ---- changes to the bill (RvwItemsBill.cpp) ----
  void ToggleServiceCharge();
  void DiscountAmount();
  void ChangeGuests();
  void Discount();
  void MemberDiscount();
  // ---- split bill, temporary bill and the split ticket (RvwSplit.cpp) ----
  // Moves portions of the selected line to another table's bill.
  void SplitBill();
  // The bill as it stands, on the bill printer; writes nothing.
  void PrintTempBill();
  // Tells the kitchen printers where the moved dishes still to come now go.
  void PrintSplitTicket(const std::string& oldRoom, const std::string& newRoom);
  // The card reader of the member discount with the card-reader flag: true with the
  // card number and name, false when the operator left. Until set, it answers "left".
  using MemberCardReader = std::function<bool(std::string* cardNo, std::string* name)>;
  static void SetMemberCardReader(MemberCardReader reader);

  // ---- state, for the dispatcher and the tests ----
  bool closed() const { return ended_; }
  int page() const { return page_; }
  const SoftKey& area(int slot) const { return areas_[slot]; }
  const std::string& third_text(int slot) const { return third_[slot]; }
  const std::string& fourth_text(int slot) const { return fourth_[slot]; }
  // The slot of the first area with that code in 51-99, or -1.
  int DisplaySlot(const std::string& code) const;
  int selected_line() const { return selected_; }
  void set_selected_line(int line) { selected_ = line; }
  int msgx_slot() const { return msgx_slot_; }
  int64_t bill_total() const { return bill_sum_; }
  int64_t paid_total() const { return pay_sum_; }
  int idle_seconds() const { return idle_seconds_; }
  const std::string& message_text() const { return message_; }
  // The clock line the second timer last drew in the MSGX area.
  const std::string& clock_line() const { return clock_line_; }
  int account_start() const { return account_start_; }
  // The account view is entered from the settle command: shown and entry flags.
  void set_account_flags(int shown, int entry) {
    account_shown_ = shown;
    account_entry_ = entry;
  }
  int account_shown() const { return account_shown_; }
  const std::string& typed_text() const { return typed_; }

  // An amount kept in a field, with its decimals, in the field's width plus the point:
  // the leading blanks of the stored digits stay, and below one unit it reads 0.05.
  static std::string StoredAmount(CMemDbf& table, const std::string& field, int decimals);

  CProc proc;

 private:
  // ---- Rvw.cpp ----
  void TakeLanguage();
  void LoadGroups(int firstPage, int commonGroup);
  void FillDisplayArea(int slot, bool firstPage);
  void WriteBillAmount();
  void PaintPageArea(CDC* dc, int slot, bool pressed);
  void PaintDisplayArea(CDC* dc, int slot);
  void SecondTick();
  void DrawMessageArea();
  void CloseScreen();

  // ---- RvwList.cpp ----
  // The texts of one order row from the order cursor's line; the cursor moves on.
  void FillOrderRow(int slot, bool discountPrefix);
  void ClearRowTexts(int slot);
  std::string TasteRemark(const std::string& lineNo);
  void CountRemainingLines();
  bool IsOrderRow(int slot) const;

  // ---- RvwCommands.cpp ----
  bool NoUnsentLines() const { return proc.unsent_count == 0; }
  // The selected line is an ordinary dish: not part of a set meal, not a member's.
  bool SelectedLineIsPlain();
  // The bill was handed over at another station's cash point.
  bool OtherStation();
  bool HasOrderLines();
  // Leaves for another level (ending the screen).
  void LeaveFor(int level, int step);
  // Void or reprint of the settled bill, then the room's tables and the day logs closed
  // and back to the map; voiding also releases the room.
  void LeaveSettledBill(const std::string& name, void (CProc::*operation)(const std::string&), bool voiding);

  std::string food_field_ = "food_namc";
  std::string need_field_ = "need_namc";
  std::string poll_text_;

  CFont fonts_[4];
  SkinSet skins_{kSkinSlots};

  CMemDbf layout_, food_, feel_, bill_, pay_, work_, payment_;

  SoftKey areas_[kAreas];
  std::string third_[kAreas];
  std::string fourth_[kAreas];

  int page_ = 0;
  int pressed_ = 0;  // slot + 1; 0 for none
  int msgx_slot_ = 0;
  int msgc_slot_ = 0;
  int64_t bill_sum_ = 0;
  int64_t pay_sum_ = 0;
  int idle_seconds_ = 0;
  int swipe_ticks_ = 0;
  std::string typed_;
  std::string message_;
  std::string clock_line_;
  int selected_ = 1;
  int selected_drawn_ = 1;
  int account_start_ = 1;
  int account_entry_ = 0;
  int account_shown_ = 0;
  CardCapture capture_;
  bool ended_ = false;
};
