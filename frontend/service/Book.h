#pragma once
// CBook: the bookings screen (menu level 23). It lists the rooms of one date and meal
// from that day's file in the booking folder, moves a selection through the list,
// changes date or meal, edits the selected room's booking in CBookInput and prints the
// day's list on the bill printer. CBookInput: the booking-input dialog.
#include <string>
#include <vector>

#include "common/core/Proc.h"
#include "common/core/TableImage.h"
#include "common/screen/BitmapDialog.h"
#include "common/screen/CardCapture.h"
#include "common/screen/SoftKeys.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Font.h"
#include "storage/MemDbf.h"

// A calendar date of the station's clock.
struct BookDate {
  int year = 0, month = 0, day = 0;
  bool operator==(const BookDate&) const = default;
};

namespace bookday {

inline constexpr int kLunch = 1;
inline constexpr int kDinner = 2;

// Today on the station's clock, and a date moved by whole days.
BookDate Today();
BookDate AddDays(const BookDate& date, int days);
// booking folder + "\YYYYMMDD.N" and that folder + "\bookroom.KUV".
std::string DayFolder(const std::string& bookFolder, const BookDate& date, int meal);
std::string DayFile(const std::string& bookFolder, const BookDate& date, int meal);

// The day file whole in image: read when it exists, else made from the template and
// moved into place without replacing a file another station made meanwhile (then that
// one is read). 0, or the file-error cause; on failure the image is empty and no day
// file was made from a template that could not be read.
int LoadOrCreateDay(TableImage* image, const std::string& bookFolder, const BookDate& date, int meal);

// The file-error cause of a failed table write, from this thread's last-error code.
int WriteFailureCause();

}  // namespace bookday

class CBook : public CBitmapDialog {
 public:
  static constexpr UINT IDD = 209;
  static constexpr int kSkinSlots = 15;
  static constexpr int kKeys = 100;
  static constexpr int kListFirst = 50;  // slots 50-99: the header and the list rows
  static constexpr int kPage = 201;
  static constexpr int kListPage = 202;
  static constexpr int kSelectedSlot = 14;
  static constexpr UINT_PTR kClockTimer = 1;
  static constexpr UINT_PTR kBurstTimer = 2;

  explicit CBook(CWnd* parent = nullptr);
  ~CBook() override;

  // Fonts and skins; before the modal run.
  BOOL LoadResources();
  BOOL LoadLayout();
  // Reads (or makes) the day of the screen date and meal and shows it: 0, or the
  // file-error cause that was shown.
  int OpenBookingDay();
  void ShowList();
  void DrawPage();
  void HandleKey(UINT key, BOOL fromKeyboard);
  void PickDate();
  void EditBooking();
  void PrintBookingList();

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnPaint() override;
  void OnTimer(UINT_PTR id) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
  void OnRButtonDown(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
  void OnRButtonUp(UINT flags, CPoint point) override { OnLButtonUp(flags, point); }
  void OnRButtonDblClk(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  void OnKeyUp(UINT, UINT, UINT) override {}
  BOOL OnHelpInfo(HELPINFO* info) override;

  // ---- what tests read ----
  const SoftKey& key(int slot) const { return keys_[slot]; }
  const BookDate& screen_date() const { return date_; }
  int meal() const { return meal_; }
  int list_page() const { return list_page_; }
  int rows_per_page() const { return rows_; }
  int selected() const { return selected_; }
  const std::string& day_file() const { return day_file_; }
  // The record numbers shown in the list rows, in row order (0 for an empty row).
  std::vector<int> ShownRecords() const;
  // The slot of the row showing the record, or -1.
  int RowOf(int record) const;
  void PaintAll(CDC* dc, bool whole);

  CProc proc;

 private:
  void LoadSlots(int page, int first, int last, bool countRows);
  bool IsRow(int slot) const;
  void DrawSlot(CDC* dc, int slot, int x, int y, int width, int height) const;
  void DrawKey(CDC* dc, int slot, bool pressed);
  void DrawRow(CDC* dc, int slot);
  void Clock();
  void Move(UINT key);
  void Close(int level, int step);
  void EndCapture();
  int RecordCount();

  BookDate date_;
  std::string day_file_;
  CFont font16_, font20_, font24_, font32_;
  SkinSet skins_{kSkinSlots};
  CMemDbf layout_, booking_;
  SoftKey keys_[kKeys];
  int page_ = kPage;
  int pressed_ = 0;  // the pressed key + 1
  int meal_ = bookday::kDinner;
  int list_page_ = 0;
  int rows_ = 0;
  int selected_ = 1;
  int date_key_ = -1, time_key_ = -1;
  CardCapture capture_;
  int quiet_ticks_ = 0;
  bool ended_ = false;
};

class CBookInput : public CDialog {
 public:
  static constexpr UINT IDD = 211;
  static constexpr int kSkinSlots = 15;
  // Edit ids in the order the caret visits them.
  enum Edit : UINT {
    kRoom = 1022, kName = 1023, kGuests = 1031, kTime = 1024, kTaker = 1032,
    kPhone = 1026, kAmount = 1030, kRemark = 1027,
  };

  explicit CBookInput(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnPaint() override;
  void OnLButtonDown(UINT, CPoint point) override { Area(point); }
  void OnLButtonUp(UINT, CPoint point) override { Area(point); }
  void OnLButtonDblClk(UINT, CPoint point) override { Area(point); }
  void OnRButtonDown(UINT, CPoint point) override { Area(point); }
  void OnRButtonUp(UINT, CPoint point) override { Area(point); }
  void OnRButtonDblClk(UINT, CPoint point) override { Area(point); }

  // Byte widths of the fields, set before the run (0: no limit).
  int width_name = 0, width_guests = 0, width_time = 0, width_taker = 0;
  int width_phone = 0, width_amount = 0, width_remark = 0;

  std::string room_namc, book_com, book_poll, book_time, book_man, book_tel, money, remark;
  int confirmed = 0;

  static const CRect kOkArea;
  static const CRect kCancelArea;

 private:
  void Area(CPoint point);
  void TakeTexts();

  CFont font32_, font24_, font20_, font16_;
  SkinSet skins_{kSkinSlots};
  CEdit edits_[8];
  CButton ok_, cancel_;
};
