// The bookings screen: layout from showbook.KUV, the paged list of the day's rooms,
// painting, the clock, mouse and keys, and the date choice.
#include "frontend/service/Book.h"

#include <cstdio>

#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "frontend/core/Session.h"
#include "common/core/StationIdentity.h"
#include "frontend/service/ScreenEntry.h"
#include "storage/FieldText.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);
constexpr int kClockPeriod = 1000;
// A 1 ms timer. Each tick while a capture is open counts toward kQuietTicks.
constexpr int kBurstPeriod = 1;
// Timer ticks without a key after which a capture counts as ended.
constexpr int kQuietTicks = 2;
constexpr size_t kRowWidth = 70;
constexpr int kPickListMode = 11;
constexpr int kDays = 60;
// Each date of the list is " |YYYY.MM.DD|": the chosen position over this is the offset.
constexpr int kDateItem = 13;

// Skin slot i is loaded from bitmap resource kSlotBitmaps[i].
constexpr UINT kSlotBitmaps[CBook::kSkinSlots] = {130, 137, 138, 139, 140, 141, 145, 148,
                                                  149, 147, 198, 199, 200, 201, 202};

enum Key : UINT {
  kEnter = 13, kEsc = 27, kHelp = 28, kZero = '0', kDate = '1', kMeal = '2', kPrint = '7',
  // kPageUp shares the value 28 with kHelp, so OnHelpInfo's key reaches Move as a page-up.
  kPageUp = 28, kPageDown = 113, kEnds = 115, kRowUp = 116, kRowDown = 117,
};

bool IsCode(const SoftKey& k, const char* code) { return fieldtext::Trim(k.code) == code; }

std::string Field(CMemDbf& cursor, const char* name, bool trim) { return cursor.GetString(name, trim); }

}  // namespace

void RunBookings(CWnd* parent) {
  CBook book(parent);
  if (book.LoadResources()) book.DoModal();
}

CBook::CBook(CWnd* parent) : CBitmapDialog(IDD, parent, nullptr, 0, 0, nullptr), capture_(capture_text) {
  RegisterDialogTemplate(IDD, kScreenWidth, kScreenHeight, false);
  // Attached here and again in LoadLayout after the day image is reloaded.
  booking_.Attach(&images.bookroom);
}

CBook::~CBook() {
  layout_.Detach();
  booking_.Detach();
}

BOOL CBook::LoadResources() {
  font16_.Create(16, 8);
  font20_.Create(20, 10);
  font24_.Create(24, 12);
  font32_.Create(32, 16);
  // Slot numbers are the indices that DrawSlot, DrawKey and Clock pass to skins_.
  for (int slot = 0; slot < kSkinSlots; ++slot) skins_.Load(slot, kSlotBitmaps[slot]);
  return TRUE;
}

BOOL CBook::OnInitDialog() {
  CBitmapDialog::OnInitDialog();
  selected_ = 1;
  meal_ = bookday::kDinner;
  ended_ = false;
  capture_.Reset();
  SetTimer(kClockTimer, kClockPeriod);
  SetTimer(kBurstTimer, kBurstPeriod);
  LoadLayout();
  return TRUE;
}

// ---- layout ----

BOOL CBook::LoadLayout() {
  CProc::LoadFileImage(&images.bookroom, book_dir.Get() + "\\bookroom.KUV", 0);
  booking_.Attach(&images.bookroom);

  CMemFile layout;
  CProc::LoadFileImage(&layout, work_path.Get() + "\\showbook.KUV", 0);
  layout_.Attach(&layout);
  page_ = kPage;
  rows_ = 0;
  // Both pages load into keys_: slots 0-49 from kPage and 50-99 from kListPage. rows_ is reset
  // first so a reload does not count rows twice.
  LoadSlots(kPage, 0, kListFirst, false);
  LoadSlots(kListPage, kListFirst, kKeys, true);
  layout_.Detach();
  // Whatever the layout held, slot 50's caption becomes the fixed column header.
  keys_[kListFirst].caption = " 房 名      姓 名    人数 时 间  电   话    经手人 金 额   备注";

  date_key_ = time_key_ = -1;
  for (int i = 0; i < kListFirst; ++i) {
    // The first key coded DATE and the first coded TIME are remembered. -1 means the layout has
    // none.
    if (date_key_ < 0 && IsCode(keys_[i], "DATE")) date_key_ = i;
    if (time_key_ < 0 && IsCode(keys_[i], "TIME")) time_key_ = i;
  }
  meal_ = bookday::kDinner;
  date_ = bookday::Today();
  pressed_ = 0;
  OpenBookingDay();
  return TRUE;
}

void CBook::LoadSlots(int page, int first, int last, bool countRows) {
  const int filled = LoadSoftKeyPage(layout_, page, lang_flag.load() != 0, keys_ + first, last - first);
  for (int i = first; i < first + filled; ++i) {
    // List-page keys are also marked kPage, so the screen draws and hits them together with the
    // buttons.
    keys_[i].page = kPage;
    // rows_ counts the BOOK keys, and that count is both the rows per page and the paging step.
    if (countRows && IsCode(keys_[i], "BOOK")) ++rows_;
  }
}

// Slot 50 is the header, so it never counts as a row even if it is coded BOOK.
bool CBook::IsRow(int slot) const { return slot > kListFirst && IsCode(keys_[slot], "BOOK"); }

int CBook::RecordCount() {
  // Refreshed so the count includes rows that another station wrote to the day image.
  booking_.Refresh();
  return booking_.GetCount();
}

// ---- the list ----

void CBook::ShowList() {
  if (list_page_ < 0) list_page_ = 0;
  const int count = RecordCount();
  if (rows_ == 0) {
    // A layout without list rows shows no list and pages nowhere.
    list_page_ = 0;
  } else if (list_page_ * rows_ >= count) {
    // A page past the end goes back to page 0 and wraps the selection into rows_. With rows 10, a
    // selection of 25 becomes 5 and a selection of 20 becomes 10.
    list_page_ = 0;
    selected_ %= rows_;
    if (selected_ == 0) selected_ = rows_;
  }
  // Page p shows records p*rows_+1 onward. With rows 10, page 1 starts at record 11.
  int record = list_page_ * rows_ + 1;
  for (int slot = kListFirst + 1; slot < kKeys; ++slot) {
    if (!IsRow(slot)) continue;
    SoftKey& row = keys_[slot];
    if (rows_ == 0 || record > count) {
      row.caption.clear();
      row.memo.clear();
      // An empty row has hide 0, so no selection and no RowOf lookup can match it.
      row.hide = 0;
      continue;
    }
    booking_.Go(record);
    char text[160];
    std::snprintf(text, sizeof text, "%4s%8s%10s%2s %6s %11s%6s%8s %10s", Field(booking_, "room_no", false).c_str(),
                  Field(booking_, "room_namc", false).c_str(), Field(booking_, "book_com", false).c_str(),
                  Field(booking_, "book_poll", true).c_str(), Field(booking_, "book_time", false).c_str(),
                  Field(booking_, "book_tel", false).c_str(), Field(booking_, "book_man", false).c_str(),
                  Field(booking_, "money", true).c_str(), Field(booking_, "remark", false).c_str());
    std::string caption = text;
    // Rows over 70 bytes are fitted by FitText, and shorter ones are kept as formatted.
    if (caption.size() > kRowWidth) caption = fieldtext::FitText(caption, kRowWidth);
    row.caption = caption;
    // For list rows, hide holds the record shown, not a pressed-skin slot.
    row.hide = record;
    ++record;
  }
}

std::vector<int> CBook::ShownRecords() const {
  std::vector<int> out;
  for (int slot = kListFirst + 1; slot < kKeys; ++slot)
    if (IsRow(slot)) out.push_back(keys_[slot].caption.empty() ? 0 : keys_[slot].hide);
  return out;
}

int CBook::RowOf(int record) const {
  for (int slot = kListFirst + 1; slot < kKeys; ++slot)
    if (IsRow(slot) && !keys_[slot].caption.empty() && keys_[slot].hide == record) return slot;
  return -1;
}

// ---- painting ----

void CBook::DrawSlot(CDC* dc, int slot, int x, int y, int width, int height) const {
  // A slot without a picture shows the background there, never a stale one.
  if (!skins_.Draw(dc, slot, x, y, width, height)) skins_.Draw(dc, 0, x, y, width, height, x, y);
}

void CBook::DrawKey(CDC* dc, int slot, bool pressed) {
  const SoftKey& k = keys_[slot];
  // For keys, hide is the pressed skin and show the normal one.
  DrawSlot(dc, pressed ? k.hide : k.show, k.left, k.top, k.Width(), k.Height());
  dc->SetTextColor(kWhite);
  dc->SetBkMode(TRANSPARENT);
  dc->SelectObject(&font24_);
  if (pressed) {
    CRect r = k.Rect();
    dc->DrawText(k.caption, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    return;
  }
  // Unpressed captions sit 5 pixels lower and are drawn unclipped in height. Memos go bottom-right
  // in the small font.
  CRect r(k.left, k.top + 5, k.right + 1, k.bottom + 1);
  dc->DrawText(k.caption, &r, DT_CENTER);
  if (!k.memo.empty()) {
    dc->SelectObject(&font16_);
    CRect m(k.left, k.top, k.right + 1 - 5, k.bottom + 1 - 1);
    dc->DrawText(k.memo, &m, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
  }
}

void CBook::DrawRow(CDC* dc, int slot) {
  const SoftKey& k = keys_[slot];
  if (k.caption.empty()) {
    // An empty row is painted with the background at its own position, so an old caption does not
    // remain.
    skins_.Draw(dc, 0, k.left, k.top, k.Width(), k.Height(), k.left, k.top);
    return;
  }
  // The row whose record equals selected_ gets the selection skin.
  DrawSlot(dc, k.hide == selected_ ? kSelectedSlot : k.show, k.left, k.top, k.Width(), k.Height());
  dc->SetBkMode(TRANSPARENT);
  // Skins up to 10 take white text and later ones black.
  dc->SetTextColor(k.show <= 10 ? kWhite : kBlack);
  dc->SelectObject(&font20_);
  dc->TextOut(k.left, k.top + 2, k.caption);
}

void CBook::PaintAll(CDC* dc, bool whole) {
  // Only a whole repaint draws the background and the group text. Partial repaints redraw keys,
  // header and list rows over what is there.
  if (whole) skins_.Draw(dc, 0, 0, 0, kScreenWidth, kScreenHeight);
  dc->SetTextColor(kWhite);
  dc->SetBkMode(TRANSPARENT);
  for (int i = 0; i < kListFirst; ++i)
    if (keys_[i].page == page_) DrawKey(dc, i, false);
  const SoftKey& header = keys_[kListFirst];
  if (header.page == page_) {
    dc->SetTextColor(kWhite);
    dc->SetBkMode(TRANSPARENT);
    dc->SelectObject(&font20_);
    dc->TextOut(header.left, header.top, header.caption);
  }
  for (int i = kListFirst + 1; i < kKeys; ++i)
    if (keys_[i].page == page_ && (whole || IsRow(i))) DrawRow(dc, i);
  if (whole) {
    dc->SetTextColor(kWhite);
    dc->SetBkMode(TRANSPARENT);
    dc->SelectObject(&font32_);
    dc->TextOut(75, 5, grpstr.Get());
  }
}

void CBook::OnPaint() {
  CPaintDC dc(this);
  PaintAll(&dc, true);
}

void CBook::DrawPage() {
  if (!IsWindow()) return;
  CClientDC dc(this);
  PaintAll(&dc, false);
}

// ---- timers ----

void CBook::OnTimer(UINT_PTR id) {
  if (ended_) return;
  if (id == kClockTimer) {
    Clock();
  } else if (id == kBurstTimer && capture_.starts() > 0 && ++quiet_ticks_ > kQuietTicks) {
    EndCapture();
  }
}

void CBook::Clock() {
  CClientDC dc(this);
  // Skin slot 9 is painted over the clock area first, so the new time does not overlap the old
  // one.
  skins_.Draw(&dc, 9, 620, 5, 175, 40);
  dc.SetTextColor(kWhite);
  dc.SetBkMode(TRANSPARENT);
  dc.SelectObject(&font20_);
  dc.TextOut(625, 25, disp_name.Get());
  dc.TextOut(633, 7, station_no.Get());
  dc.SelectObject(&font24_);
  dc.TextOut(700, 10, proc.GetTimeString());
}

// ---- mouse ----

void CBook::OnLButtonDown(UINT flags, CPoint point) {
  pressed_ = 0;
  for (int i = 0; i < kKeys; ++i) {
    const SoftKey& k = keys_[i];
    // Only keys of the current page with an action are hit-tested. The first one containing the
    // point wins.
    if (k.page != page_ || k.action < 1 || !k.Contains(point)) continue;
    // Stored plus one so that 0 means nothing is pressed.
    pressed_ = i + 1;
    if (i < kListFirst) {
      CClientDC dc(this);
      DrawKey(&dc, i, true);
    }
    break;
  }
  // With faster on, the release is handled at once on the press.
  if (feature.faster.load() != 0) OnLButtonUp(flags, point);
}

void CBook::OnLButtonUp(UINT, CPoint point) {
  if (ended_ || pressed_ == 0) return;
  const int slot = pressed_ - 1;
  pressed_ = 0;
  // A copy, because the handlers below may rewrite keys_ through ShowList.
  const SoftKey k = keys_[slot];
  if (slot < kListFirst) {
    CClientDC dc(this);
    DrawKey(&dc, slot, false);
  }
  // Releasing outside the pressed key cancels it, though the pressed drawing is still undone.
  if (!k.Contains(point)) return;
  // A key of another menu level closes the screen and passes that level and its action as the next
  // step.
  if (k.level != menu_level.load()) {
    Close(k.level, k.action);
  } else if (k.action == 1 && IsRow(slot)) {
    if (k.caption.empty()) return;
    selected_ = k.hide;
    DrawPage();
  } else if (k.action == 2 || k.key >= 1) {
    // Sent with fromKeyboard FALSE, so the key code is used without numpad mapping.
    HandleKey(static_cast<UINT>(k.key), FALSE);
  } else if (k.action == 3) {
    EditBooking();
  }
}

// ---- keys ----

void CBook::OnKeyDown(UINT nChar, UINT, UINT) {
  if (ended_) return;
  quiet_ticks_ = 0;
  // Keys that the capture takes are not handled until EndCapture replays them.
  if (capture_.Key(nChar)) return;
  HandleKey(nChar, TRUE);
}

void CBook::EndCapture() {
  const int starts = capture_.starts();
  const std::string keys = capture_.End();
  quiet_ticks_ = 0;
  // Two starts were a card, which this screen has no use for; one alone was a Shift
  // typed by hand, and the keys after it were meant as keys.
  if (starts >= 2) return;
  for (char c : keys) {
    if (ended_) return;
    HandleKey(static_cast<unsigned char>(c), TRUE);
  }
}

void CBook::OnOK() {
  if (ended_) return;
  // A card ends the capture and swallows this Enter. A single Shift start replays its keys first
  // and then handles Enter.
  if (capture_.starts() >= 2) {
    EndCapture();
    return;
  }
  if (capture_.starts() == 1) EndCapture();
  HandleKey(kEnter, FALSE);
}

void CBook::OnCancel() { HandleKey(kEsc, FALSE); }

BOOL CBook::OnHelpInfo(HELPINFO*) {
  HandleKey(kHelp, FALSE);
  return TRUE;
}

void CBook::Close(int level, int step) {
  if (ended_) return;
  // ended_ makes the close happen only once. It also stops timers, keys and mouse from acting
  // during EndDialog.
  ended_ = true;
  menu_level = level;
  menu_step = step;
  KillTimer(kClockTimer);
  KillTimer(kBurstTimer);
  EndDialog(IDOK);
}

void CBook::HandleKey(UINT key, BOOL fromKeyboard) {
  if (ended_) return;
  if (fromKeyboard) {
    // Only keyboard keys are mapped. Numpad digits become '0'-'9', and the operator keys become
    // '*', ',', '.', '/'.
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) key = '0' + (key - VK_NUMPAD0);
    else if (key == VK_MULTIPLY) key = '*';
    else if (key == VK_ADD) key = ',';
    else if (key == VK_SUBTRACT || key == VK_F3) key = '.';
    else if (key == VK_DIVIDE || key == VK_OEM_2) key = '/';
  }
  // Keys act only on the main page.
  if (page_ != kPage) return;
  switch (key) {
    case kEsc:
    case kZero:
      // Esc and '0' leave with level 0, step 1.
      Close(0, 1);
      return;
    case kDate:
      PickDate();
      OpenBookingDay();
      return;
    case kMeal:
      meal_ = meal_ == bookday::kLunch ? bookday::kDinner : bookday::kLunch;
      OpenBookingDay();
      return;
    case kPrint:
      PrintBookingList();
      return;
    case '3': case '4': case '5': case '6': case '8': case '9':
      EditBooking();
      return;
    case kEnter:
      ShowList();
      DrawPage();
      return;
    case kPageUp: case kPageDown: case kEnds: case kRowUp: case kRowDown:
      Move(key);
      return;
    default:
      return;
  }
}

void CBook::Move(UINT key) {
  if (rows_ == 0) return;
  const int count = RecordCount();
  switch (key) {
    case kPageUp:
      selected_ -= rows_;
      // Stepping above record 1 wraps to the last record. With rows 10, selected 3 goes to -7 and
      // then to count.
      if (selected_ <= 0) selected_ = count;
      break;
    case kPageDown:
      // There is no wrap here. ShowList resets the page if it lands past the end.
      selected_ += rows_;
      break;
    case kEnds:
      // Toggles between the first record and the last.
      selected_ = selected_ == 1 ? count : 1;
      break;
    case kRowUp:
      if (--selected_ <= 0) selected_ = count;
      break;
    case kRowDown:
      if (++selected_ > count) selected_ = 1;
      break;
    default:
      return;
  }
  // The page follows the selection. With rows 10, selected 13 is page 1, which shows records
  // 11-20.
  list_page_ = (selected_ - 1) / rows_;
  ShowList();
  DrawPage();
}

// ---- the date ----

void CBook::PickDate() {
  const BookDate today = bookday::Today();
  // A leading "|" and then 60 items of 13 bytes each, covering today through 59 days ahead.
  std::string dates = "|";
  for (int i = 0; i < kDays; ++i) {
    const BookDate d = bookday::AddDays(today, i);
    char item[32];
    std::snprintf(item, sizeof item, " |%4d.%02d.%02d|", d.year, d.month, d.day);
    dates += item;
  }
  const int result = proc.ShowInfo(kPickListMode, dates, "选择日期");
  // A result of 0 or less keeps today. For example, 26 / 13 gives 2 days ahead.
  date_ = bookday::AddDays(today, result > 0 ? result / kDateItem : 0);
}
