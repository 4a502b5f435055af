// The bill view: resources, loading the layout and the bill, the display areas,
// painting and the two timers.
#include "frontend/billing/Rvw.h"

#include "common/core/Globals.h"
#include "frontend/billing/RoomFileSync.h"
#include "frontend/core/Images.h"
#include "frontend/core/Session.h"
#include "common/core/StationIdentity.h"
#include "frontend/shell/Threads.h"
#include "common/core/RoomFiles.h"
#include "storage/Dbf.h"
#include "storage/FieldText.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kCancelColour = RGB(255, 0, 50);
const COLORREF kGiftColour = RGB(255, 250, 50);
// Timer periods in milliseconds for SetTimer. The second timer drives the idle count and the clock
// line; the swipe timer asks for the shortest period.
constexpr int kSecondPeriod = 1000;
constexpr int kSwipePeriod = 1;
// The watcher looks this many passes apart while the screen is open.
constexpr int kWatchPeriod = 300;

// Fonts by index: 12 x 6, 16 x 8, 24 x 12, 32 x 16.
constexpr int kFontSizes[4][2] = {{12, 6}, {16, 8}, {24, 12}, {32, 16}};
// Indexes into fonts_, in the same order as the rows of kFontSizes, where each row is height then
// width.
enum { kSmallFont, kListFont, kKeyFont, kTitleFont };

// Bitmap of each skin slot 0-16.
constexpr UINT kSkinBitmaps[17] = {154, 137, 138, 139, 140, 141, 145, 148, 149,
                                   147, 198, 199, 200, 201, 202, 214, 216};

// Right of the memo: 8 pixels a byte.
constexpr int kByteWidth = 8;
// The text line of a display area is drawn this many pixels above the area's bottom edge.
constexpr int kTextLineOffset = 17;

bool LoggedIn() { return oper.logged_in.load() != 0; }

}  // namespace

CRvw::CRvw(CWnd* parent) : CBitmapDialog(IDD, parent, nullptr, 0, 0, nullptr), capture_(capture_text) {
  RegisterDialogTemplate(IDD, kScreenWidth, kScreenHeight, false);
}

CRvw::~CRvw() {
  // Each table cursor is detached from its image before the view goes away.
  for (CMemDbf* cursor : {&payment_, &work_, &pay_, &bill_, &feel_, &food_, &layout_}) cursor->Detach();
}

BOOL CRvw::CreateResources() {
  for (int i = 0; i < 4; ++i)
    fonts_[i].CreateFont(kFontSizes[i][0], kFontSizes[i][1], 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "宋体");
  // Slots 0-16 get their bitmaps here; slots 17-19 of the 20 get none.
  for (int slot = 0; slot < 17; ++slot) skins_.Load(slot, kSkinBitmaps[slot]);
  return TRUE;
}

// ---- loading ----

int CRvw::DisplaySlot(const std::string& code) const {
  // Only slots 51-99 are searched, so page keys and the title never match; the first match wins.
  for (int slot = kFirstDisplaySlot; slot < kAreas; ++slot)
    if (areas_[slot].code == code) return slot;
  return -1;
}

void CRvw::LoadGroups(int firstPage, int commonGroup) {
  const bool second = lang_flag.load() != 0;
  layout_.Attach(&images.showuser);
  // The page's own areas fill slots 0-48 and the common group fills 49 onwards. Only the common
  // areas are tagged with the current page, so they paint on whichever page is shown.
  LoadSoftKeyPage(layout_, firstPage, second, areas_, kPageSlots);
  const int common = LoadSoftKeyPage(layout_, commonGroup, second, areas_ + kPageSlots, kAreas - kPageSlots);
  for (int slot = kPageSlots; slot < kPageSlots + common; ++slot) areas_[slot].page = page_;
  // The cancellation and gift texts of every slot, and both message slots, are reset before the
  // display areas are filled again.
  for (int slot = 0; slot < kAreas; ++slot) third_[slot].clear(), fourth_[slot].clear();
  msgx_slot_ = msgc_slot_ = 0;
}

// The guests text and the name fields in the station's language; the account view's
// entry is taken.
void CRvw::TakeLanguage() {
  const bool second = lang_flag.load() != 0;
  bill_.GoTop();
  poll_text_ = std::to_string(bill_.GetInt("poll")) + (second ? poll_unit_name : poll_unit_namc);
  // LoadBill reads the entry flag before it calls here, so an account-view entry lasts for one
  // load only.
  account_entry_ = 0;
  food_field_ = second ? "food_name" : "food_namc";
  need_field_ = second ? "need_name" : "need_namc";
}

BOOL CRvw::LoadBill() {
  const bool paying = oper.cash_mode.load() != 0;
  // Payment mode with no operator logged in refuses to load, and OnInitDialog then closes the
  // screen.
  if (!LoggedIn() && paying) return FALSE;
  ReloadOnChange(watchPayment, &images.payment);

  bill_.Attach(&images.cur_bill);
  food_.Attach(&images.cur_food);
  feel_.Attach(&images.cur_feel);
  pay_.Attach(&images.cur_pay);
  work_.Attach(&images.cur_work);
  if (paying) payment_.Attach(&images.payment);

  // The last order line decides the page. A bill number on it means the bill is settled. Without a
  // number, no lines gives the empty page, and a sent value under 3 gives the unsent page.
  // Otherwise the page depends on login. For example, an unnumbered last line with sent 2 gives
  // kUnsentPage.
  food_.GoBottom();
  const std::string lastBillNo = food_.GetString("bill_no", false);
  const bool hasLines = food_.GetCount() > 0;
  if (paying) page_ = kPaymentPage;
  else if (!fieldtext::Trim(lastBillNo).empty()) page_ = kSettledPage;
  else if (!hasLines) page_ = kEmptyPage;
  else if (food_.GetInt("sent") < 3) page_ = kUnsentPage;
  else if (LoggedIn()) page_ = kOperatorPage;
  else page_ = kGuestPage;
  // An account-view entry overrides every other page choice.
  if (account_entry_ == 1) page_ = kAccountPage;

  TakeLanguage();

  LoadGroups(page_, paying ? kPaymentGroup : kBillGroup);
  areas_[kTitleSlot].caption = viewtitle.Get();
  proc.unsent_count = 0;

  proc.ComputeBill(false);
  bill_.GoTop();
  // The totals are read after ComputeBill, so the map amount and the MSGC text use the fresh
  // figures.
  bill_sum_ = bill_.GetMoney("bill_sum");
  pay_sum_ = bill_.GetMoney("pay_sum");
  WriteBillAmount();
  // An open table's bill file follows the totals too; a file held elsewhere keeps its
  // old ones until the next computation, as readroom.KUV does.
  if (!paying && fieldtext::Trim(lastBillNo).empty()) WriteBillTotals();

  // The cursors go back to the top because the FOOD and CASH areas each take one row and move the
  // cursor on, in slot order.
  bill_.GoTop();
  food_.GoTop();
  pay_.GoTop();
  for (int slot = kFirstDisplaySlot; slot < kAreas; ++slot) FillDisplayArea(slot, true);
  CountRemainingLines();
  FillPaymentRows();
  return TRUE;
}

// The room's amount on the map follows the bill as it was just computed; a readroom
// held by another station only leaves the old amount there.
void CRvw::WriteBillAmount() {
  CDbf readroom;
  if (readroom.Open(run_path + "\\readroom.KUV") != 0) return;
  if (rooms::FindRoom(readroom, cur_room_no.Get())) readroom.SetMoney("bill_amt", bill_sum_);
  readroom.Close();
}

// An amount of the bill, empty when it is 0.
static std::string BillAmountText(CMemDbf& bill, const std::string& field) {
  return bill.GetMoney(field) == 0 ? "" : CRvw::StoredAmount(bill, field, 2);
}

void CRvw::FillDisplayArea(int slot, bool firstPage) {
  SoftKey& a = areas_[slot];
  const std::string& code = a.code;
  if (code == "FOOD") {
    // FillOrderRow moves the order cursor on, so consecutive FOOD slots show consecutive lines.
    if (food_.GetCount() > 0 && !food_.IsEof()) FillOrderRow(slot, firstPage);
  } else if (code == "CASH") {
    if (pay_.GetCount() > 0 && !pay_.IsEof()) {
      a.caption = "payinfopayinfopayinfopayinfopayinfo";
      pay_.Skip(1);
    }
  } else if (code == "BAMT") {
    // For BAMT, RATE, BILL and SERV, the layout memo holds a field name and is replaced by that
    // field's value. Each fill therefore follows a LoadGroups.
    a.memo = BillAmountText(bill_, a.memo);
  } else if (code == "RATE") {
    a.memo = bill_.GetString(a.memo, false);
  } else if (code == "BILL") {
    a.memo = bill_.GetString(a.memo, true);
    // An empty BILL value also empties the caption, and PaintDisplayArea then draws only
    // background there.
    if (a.memo.empty()) a.caption.clear();
  } else if (code == "RMST") {
    a.memo = cur_style_disp.Get();
  } else if (code == "RMNO") {
    a.memo = cur_room_no.Get();
  } else if (code == "POLL") {
    a.memo = poll_text_;
  } else if (code == "MSGX") {
    msgx_slot_ = slot;
  } else if (code == "MESG") {
    a.memo = proc.unsent_count != 0 ? "未送单" : "消费中";
  } else if (code == "MSGC") {
    msgc_slot_ = slot;
    // With nothing paid the text reads unpaid, with less than the bill it reads partly paid, and
    // otherwise it reads paid. For example, bill 100 and paid 40 give the partly-paid text.
    a.memo = pay_sum_ == 0 ? "未付款" : pay_sum_ < bill_sum_ ? "未付清" : "已付款";
  } else if (code == "SERV") {
    const std::string text = BillAmountText(bill_, a.memo);
    // A zero service charge shows the free text instead of a blank.
    a.memo = text.empty() ? "免" : text;
  }
}

// ---- painting ----

void CRvw::PaintPageArea(CDC* dc, int slot, bool pressed) {
  const SoftKey& a = areas_[slot];
  skins_.DrawKey(dc, a, pressed);
  dc->SetTextColor(kWhite);
  dc->SetBkMode(TRANSPARENT);
  dc->SelectObject(&fonts_[kKeyFont]);
  if (pressed) {
    CRect r = a.Rect();
    dc->DrawText(a.caption, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    return;
  }
  // An unpressed key has its caption 5 pixels lower and its memo 5 pixels in from the right, in
  // the small font. A pressed key shows only the centred caption.
  CRect r(a.left, a.top + 5, a.right + 1, a.bottom + 1 + 5);
  dc->DrawText(a.caption, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (!a.memo.empty()) {
    dc->SelectObject(&fonts_[kSmallFont]);
    CRect m(a.left, a.top, a.right + 1 - 5, a.bottom + 1 - 1);
    dc->DrawText(a.memo, &m, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
  }
}

void CRvw::PaintDisplayArea(CDC* dc, int slot) {
  const SoftKey& a = areas_[slot];
  if (a.caption.empty()) {
    skins_.Draw(dc, kBackgroundSkin, a.left, a.top, a.Width(), a.Height(), a.left, a.top);
    return;
  }
  // The row whose hide value equals the selected line gets the frame skin with its tile inset by 2
  // pixels; other rows get their normal key skin.
  if (a.hide == selected_) {
    skins_.Draw(dc, kFrameSkin, a.left, a.top, a.Width(), a.Height());
    if (a.show >= 0) skins_.Draw(dc, a.show, a.left + 2, a.top + 2, a.Width() - 4, a.Height() - 4);
  } else {
    skins_.DrawKey(dc, a, false);
  }
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(kWhite);
  dc->SelectObject(&fonts_[kListFont]);
  CRect r(a.left + 5, a.top, a.right + 1, a.bottom + 1);
  dc->DrawText(a.caption, &r, DT_LEFT | DT_WORDBREAK);
  const int textY = a.bottom - kTextLineOffset;
  // The memo is right-aligned at 8 pixels a byte; for example, a 6-byte memo on an area whose
  // right edge is 400 starts at 352.
  const int memoX = a.right - kByteWidth * static_cast<int>(a.memo.size());
  dc->TextOut(memoX, textY, a.memo);
  // A long reason stops a blank before the quantity instead of running into it.
  const size_t firstShown = a.memo.find_first_not_of(' ');
  const int quantityX =
      memoX + kByteWidth * static_cast<int>(firstShown == std::string::npos ? a.memo.size() : firstShown);
  auto upToQuantity = [&](int x, const std::string& text) {
    // With quantityX 352 and text starting at 180, the room is (352-8-180)/8 = 20 bytes, and
    // GbkPrefix then decides how much of the text fits in those bytes.
    const int room = (quantityX - kByteWidth - x) / kByteWidth;
    return room <= 0 ? std::string() : text.substr(0, fieldtext::GbkPrefix(text, static_cast<size_t>(room)));
  };
  dc->SetTextColor(kCancelColour);
  dc->TextOut(a.left + 80, textY, upToQuantity(a.left + 80, third_[slot]));
  dc->SetTextColor(kGiftColour);
  dc->TextOut(a.left + 150, textY, upToQuantity(a.left + 150, fourth_[slot]));
}

void CRvw::PaintAll(CDC* dc) {
  skins_.Draw(dc, kBackgroundSkin, 0, 0, kScreenWidth, kScreenHeight);
  // Slots 0-49 are keys, painted only when tagged with the current page. The title in slot 50 is
  // always drawn as plain text.
  for (int slot = 0; slot <= kNextPageSlot; ++slot)
    if (areas_[slot].page == page_) PaintPageArea(dc, slot, false);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(kWhite);
  dc->SelectObject(&fonts_[kListFont]);
  dc->TextOut(areas_[kTitleSlot].left, areas_[kTitleSlot].top, areas_[kTitleSlot].caption);
  for (int slot = kFirstDisplaySlot; slot < kAreas; ++slot)
    if (areas_[slot].page == page_) PaintDisplayArea(dc, slot);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(kWhite);
  dc->SelectObject(&fonts_[kTitleFont]);
  dc->TextOut(75, 5, grpstr.Get());
  // Records which line the screen now shows as selected.
  selected_drawn_ = selected_;
}

void CRvw::OnPaint() {
  CPaintDC dc(this);
  PaintAll(&dc);
}

void CRvw::RepaintAll() {
  CClientDC dc(this);
  PaintAll(&dc);
}

// ---- start, timers and closing ----

BOOL CRvw::OnInitDialog() {
  CBitmapDialog::OnInitDialog();
  refresh_period = kWatchPeriod;
  renewal_period = kWatchPeriod;
  account_entry_ = account_shown_ = 0;
  idle_seconds_ = 0;
  selected_ = selected_drawn_ = 1;
  account_start_ = 1;
  pressed_ = 0;
  msgx_slot_ = 0;
  typed_.clear();
  if (LoadBill()) {
    // Without an MSGX area no second timer is started, so neither the clock nor the idle close
    // happens.
    if (msgx_slot_ > 0) SetTimer(kSecondTimer, kSecondPeriod);
  } else {
    menu_level = 1;
    menu_step = 1;
    // A refused load leaves at once for level 1, step 1. ended_ is then set, which keeps the swipe
    // timer from starting.
    CloseScreen();
  }
  swipe_ticks_ = 0;
  if (!ended_) SetTimer(kSwipeTimer, kSwipePeriod);
  return TRUE;
}

void CRvw::CloseScreen() {
  // ended_ makes the close happen only once; OnTimer checks it too, so a tick that arrives after
  // the close does nothing.
  if (ended_) return;
  ended_ = true;
  KillTimer(kSecondTimer);
  KillTimer(kSwipeTimer);
  EndDialog(IDOK);
}

void CRvw::OnTimer(UINT_PTR id) {
  if (ended_) return;
  if (id == kSecondTimer) {
    SecondTick();
  } else if (id == kSwipeTimer) {
    ++swipe_ticks_;
    // A swipe is acted on once the capture has started more than once and the screen has seen at
    // least three swipe ticks.
    if (capture_.starts() > 1 && swipe_ticks_ > 2) OnOK();
  }
}

void CRvw::SecondTick() {
  // A save refused now is tried again at the next tick.
  if (++idle_seconds_ > escatime.load() && KeepPaymentLines()) {
    menu_level = 1;
    menu_step = 1;
    CloseScreen();
    return;
  }
  DrawMessageArea();
}

void CRvw::DrawMessageArea() {
  if (msgx_slot_ <= 0) return;
  SoftKey& a = areas_[msgx_slot_];
  CClientDC dc(this);
  skins_.DrawKey(&dc, a, false);
  dc.SetBkMode(TRANSPARENT);
  dc.SelectObject(&fonts_[kListFont]);
  CRect r = a.Rect();
  dc.SetTextColor(kWhite);
  // A text set here is drawn from the next tick on.
  if (!a.caption.empty()) dc.DrawText(a.caption, &r, DT_LEFT | DT_TOP | DT_SINGLELINE);
  else if (LoggedIn()) a.caption = "操作员:" + disp_name.Get();
  dc.DrawText(a.memo, &r, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
  dc.SetTextColor(kCancelColour);
  dc.DrawText(third_[msgx_slot_], &r, DT_LEFT | DT_BOTTOM | DT_SINGLELINE);
  dc.SetTextColor(kGiftColour);
  if (!fourth_[msgx_slot_].empty()) dc.DrawText(fourth_[msgx_slot_], &r, DT_RIGHT | DT_TOP | DT_SINGLELINE);
  else if (proc.unsent_count != 0) fourth_[msgx_slot_] = "存在未送单食品!";
  dc.SetTextColor(kWhite);
  dc.SelectObject(&fonts_[kTitleFont]);
  // clock_line_ keeps the line drawn last, for clock_line().
  clock_line_ = message_ + " " + proc.GetTimeString();
  dc.DrawText(clock_line_, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}
