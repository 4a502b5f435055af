// The booking day behind the bookings screen: opening a day, the booking input and its
// write, and the printed list.
#include <cstdio>

#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "frontend/core/Session.h"
#include "common/printing/PrintLine.h"
#include "frontend/printing/PrintBuffers.h"
#include "frontend/service/Book.h"
#include "platform/file/FileSystem.h"
#include "storage/Dbf.h"
#include "storage/FieldText.h"

namespace {

// The dash rule printed under the list's heading and again after each booking.
constexpr const char* kDash41 = "-----------------------------------------";

// The fields the input writes, in the order they are written.
struct Written {
  const char* field;
  std::string CBookInput::*text;
};
// The order matters. WriteBooking stops at the first refused field and leaves the earlier ones
// written. EditBooking fills the input from the same table, so a field added here is both read and
// written.
constexpr Written kWritten[] = {
    {"book_com", &CBookInput::book_com}, {"book_man", &CBookInput::book_man},   {"book_tel", &CBookInput::book_tel},
    {"remark", &CBookInput::remark},     {"book_time", &CBookInput::book_time}, {"money", &CBookInput::money},
    {"book_poll", &CBookInput::book_poll},
};

// FindField returns 0 when the field exists, and FieldLength then gives that field's width. A
// missing field gives 0, and OnInitDialog treats 0 as no text limit for that edit.
int FieldWidth(CMemDbf& cursor, const char* field) {
  return cursor.FindField(field) == 0 ? cursor.FieldLength() : 0;
}

// Writes the input's texts into the record of the day file: 0, or the cause of the
// first refusal (the fields before it stay written).
int WriteBooking(const std::string& path, int record, const CBookInput& input) {
  // A read-only day file refuses the write whoever the station runs as.
  const long attributes = GetFileAttributes(path);
  // This is checked before the table is opened, so a read-only day reports access denied rather
  // than whatever the table engine would leave.
  if (attributes != kNoFile && (attributes & attrReadOnly) != 0) return causeAccessDenied;
  CDbf day;
  const int opened = day.Open(path);
  if (opened != 0) return opened;
  // Only records 1 to RecordCount exist. For example, in a day of 12 rooms, record 0 or 13 returns
  // causeEndOfFile and nothing is written.
  if (record < 1 || static_cast<uint32_t>(record) > day.RecordCount()) return causeEndOfFile;
  day.Go(record);
  for (const Written& w : kWritten) {
    // Cleared before each field, so an error code left by an earlier call is never taken as this
    // field's failure.
    LastErrorCode() = 0;
    day.SetString(w.field, input.*w.text);
    if (LastErrorCode() != 0) return bookday::WriteFailureCause();
  }
  return 0;
}

}  // namespace

// Sets day_file_ first, so a later write goes to the file of the date and meal being shown. The
// cursor is attached even when loading fails; the image is then empty, so the list shows no
// bookings rather than stale ones.
int CBook::OpenBookingDay() {
  day_file_ = bookday::DayFile(book_dir.Get(), date_, meal_);
  const int cause = bookday::LoadOrCreateDay(&images.bookroom, book_dir.Get(), date_, meal_);
  booking_.Attach(&images.bookroom);
  ShowList();
  if (date_key_ >= 0) {
    char caption[16];
    // The date key reads month.day, for example 5 March gives "03.05".
    std::snprintf(caption, sizeof caption, "%02d.%02d", date_.month, date_.day);
    keys_[date_key_].caption = caption;
  }
  if (time_key_ >= 0) keys_[time_key_].caption = meal_ == bookday::kLunch ? "午市" : "晚市";
  DrawPage();
  // The message comes after DrawPage, so it appears over the freshly drawn page.
  if (cause != 0) proc.ShowMessage(CProc::GetFileErrorText(cause));
  return cause;
}

void CBook::EditBooking() {
  // The day as it is now: a room another station booked since is not blanked.
  if (OpenBookingDay() != 0) return;
  const int record = selected_;
  // selected_ is a record number; 0 or one past the end opens no input.
  if (record < 1 || record > RecordCount()) return;
  booking_.Go(record);
  CBookInput input(this);
  input.room_namc = booking_.GetString("room_namc", false);
  for (const Written& w : kWritten) input.*w.text = booking_.GetString(w.field, true);
  // The widths come from the day's fields, so each edit takes no more characters than its field
  // holds.
  input.width_name = FieldWidth(booking_, "book_com");
  input.width_guests = FieldWidth(booking_, "book_poll");
  input.width_time = FieldWidth(booking_, "book_time");
  input.width_taker = FieldWidth(booking_, "book_man");
  input.width_phone = FieldWidth(booking_, "book_tel");
  input.width_amount = FieldWidth(booking_, "money");
  input.width_remark = FieldWidth(booking_, "remark");
  input.DoModal();
  if (input.confirmed) {
    // The write goes straight to the day file on disk, not to the image. The reload that follows
    // is what brings the change onto the screen.
    const int cause = WriteBooking(day_file_, record, input);
    if (cause != 0) proc.ShowMessage(CProc::GetFileErrorText(cause));
  }
  // Reloads after a write, a refusal or a cancel alike, so the screen always matches the file.
  OpenBookingDay();
}

void CBook::PrintBookingList() {
  // The list follows the file as it is now, other stations' bookings included.
  if (OpenBookingDay() != 0) return;
  printline::Document list(printline::BillPrintBuffer());
  list.Start();
  list.Add(" 51 1", "预订清单");
  list.Add("  0 1", kDash41);
  list.Add("  1 1", "  台号    姓  名  人数  电  话");
  list.Add("  0 1", kDash41);
  // lang_flag picks the second-language room name column.
  const char* name = lang_flag.load() != 0 ? "room_name" : "room_namc";
  const int count = RecordCount();
  for (int record = 1; record <= count; ++record) {
    booking_.Go(record);
    // Records with an empty book_com are rooms nobody booked, and they are left out of the list.
    if (booking_.GetString("book_com", true).empty()) continue;
    list.Add("  1 1", booking_.GetString(name, false) + booking_.GetString("book_com", false) +
                          booking_.GetString("book_poll", false) + " 人 " + booking_.GetString("book_tel", false) +
                          " " + booking_.GetString("book_man", false));
    list.Add("  1 1", "  " + booking_.GetString("book_time", false) + " " + booking_.GetString("remark", false));
    list.Add("  0 1", kDash41);
  }
  list.Add(" -1-1", "15");
  proc.PrintBillBuffer();
}

// ---- the booking input ----

const CRect CBookInput::kOkArea(320, 230, 400, 270);
// Both areas are 80 by 40 pixels, one above the other. OnPaint draws them and Area hit-tests them.
const CRect CBookInput::kCancelArea(320, 280, 400, 320);

namespace {

// Slot i loads bitmap kInputSkins[i]. OnPaint draws slot 0 as the whole background and slot 5
// under each painted button.
constexpr UINT kInputSkins[CBookInput::kSkinSlots] = {153, 137, 138, 139, 140, 141, 145, 148,
                                                      149, 147, 198, 199, 200, 201, 202};
const COLORREF kWhite = RGB(255, 255, 255);
constexpr DWORD kEditStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP;

// An edit of the input: id, rectangle in dialog units (a unit is 2 pixels), style, and
// the label painted beside it.
struct EditLayout {
  UINT id;
  int x, y, width, height;
  DWORD style;
  const char* label;
  int labelX, labelY;
  std::string CBookInput::*text;
  int CBookInput::*limit;
};
// edits_[i] is built from kEdits[i], so the index order is shared with edits_. Index 1, the name,
// gets the first focus. The room edit is read-only and has no limit. Example: the name edit at
// (32, 35, 67, 16) units becomes the pixel rectangle (64, 70)–(198, 102), with its label at pixel
// (5, 70).
const EditLayout kEdits[8] = {
    {CBookInput::kRoom, 140, 15, 57, 14, WS_CHILD | WS_VISIBLE | WS_BORDER | ES_READONLY, "房号:", 220, 30,
     &CBookInput::room_namc, nullptr},
    {CBookInput::kName, 32, 35, 67, 16, kEditStyle, "姓名:", 5, 70, &CBookInput::book_com, &CBookInput::width_name},
    {CBookInput::kGuests, 140, 35, 57, 15, kEditStyle | ES_AUTOHSCROLL, "人数:", 220, 70, &CBookInput::book_poll,
     &CBookInput::width_guests},
    {CBookInput::kTime, 32, 61, 67, 16, kEditStyle, "时间:", 5, 120, &CBookInput::book_time, &CBookInput::width_time},
    {CBookInput::kTaker, 141, 60, 57, 18, kEditStyle | ES_AUTOHSCROLL, "经手:", 220, 120, &CBookInput::book_man,
     &CBookInput::width_taker},
    {CBookInput::kPhone, 32, 89, 67, 16, kEditStyle, "电话:", 5, 170, &CBookInput::book_tel,
     &CBookInput::width_phone},
    {CBookInput::kAmount, 140, 88, 57, 18, kEditStyle | ES_AUTOHSCROLL, "金额:", 220, 170, &CBookInput::money,
     &CBookInput::width_amount},
    {CBookInput::kRemark, 32, 119, 119, 42, kEditStyle | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, "备注:", 5,
     240, &CBookInput::remark, &CBookInput::width_remark},
};
constexpr int kUnit = 2;

}  // namespace

CBookInput::CBookInput(CWnd* parent) : CDialog(IDD, parent) {
  // The dialog is 204 by 164 units, which is 408 by 328 pixels.
  RegisterDialogTemplate(IDD, 204 * kUnit, 164 * kUnit, true);
}

BOOL CBookInput::OnInitDialog() {
  CDialog::OnInitDialog();
  font32_.Create(32, 16);
  font24_.Create(24, 12);
  font20_.Create(20, 10);
  font16_.Create(16, 8);
  for (int slot = 0; slot < kSkinSlots; ++slot) skins_.Load(slot, kInputSkins[slot]);
  for (int i = 0; i < 8; ++i) {
    const EditLayout& e = kEdits[i];
    const CRect r(e.x * kUnit, e.y * kUnit, (e.x + e.width) * kUnit, (e.y + e.height) * kUnit);
    edits_[i].Create(e.style, r, this, e.id);
    edits_[i].SetFont(&font16_);
    // A field takes whole characters up to its width, never a half one.
    if (e.limit != nullptr && this->*e.limit > 0) edits_[i].LimitText(this->*e.limit);
    edits_[i].SetWindowText(this->*e.text);
  }
  // Invisible 1-pixel buttons give the dialog its IDOK and IDCANCEL ids. The painted areas are
  // what the operator actually taps.
  ok_.Create("OK", WS_CHILD, CRect(0, 0, 1, 1), this, IDOK);
  cancel_.Create("Cancel", WS_CHILD, CRect(0, 0, 1, 1), this, IDCANCEL);
  // Reset on every open, so only an OK in this showing makes EditBooking write.
  confirmed = 0;
  edits_[1].SetFocus();
  // FALSE because focus was set by hand above; TRUE would let the dialog move focus elsewhere.
  return FALSE;
}

void CBookInput::OnPaint() {
  CPaintDC dc(this);
  skins_.Draw(&dc, 0, 0, 0, 204 * kUnit, 164 * kUnit);
  dc.SetTextColor(kWhite);
  dc.SetBkMode(TRANSPARENT);
  dc.SelectObject(&font32_);
  dc.TextOut(5, 5, "录入预订数据");
  dc.SelectObject(&font24_);
  for (const auto& [area, caption] : {std::pair{kOkArea, "OK"}, std::pair{kCancelArea, "Canc"}}) {
    skins_.Draw(&dc, 5, area.left, area.top, area.Width(), area.Height());
    CRect r = area;
    dc.DrawText(caption, &r, DT_CENTER | DT_TOP | DT_SINGLELINE);
  }
  for (const EditLayout& e : kEdits) dc.TextOut(e.labelX, e.labelY, e.label);
}

void CBookInput::Area(CPoint point) {
  // A tap that arrives after the dialog ended does not end it a second time.
  if (Ended()) return;
  if (kOkArea.PtInRect(point)) OnOK();
  else if (kCancelArea.PtInRect(point)) OnCancel();
}

void CBookInput::TakeTexts() {
  // Copies every edit back through kEdits' member pointers, the read-only room included.
  for (int i = 0; i < 8; ++i) this->*kEdits[i].text = edits_[i].GetWindowText();
}

void CBookInput::OnOK() {
  // Texts are taken before EndDialog, while the edits still exist.
  TakeTexts();
  confirmed = 1;
  EndDialog(IDOK);
}

void CBookInput::OnCancel() {
  // The members keep the values they were loaded with; confirmed 0 stops EditBooking from writing
  // them.
  confirmed = 0;
  EndDialog(IDCANCEL);
}
