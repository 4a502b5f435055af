#pragma once
// CRms: the room and table map, the waiter's home screen (menu level 1). The rooms of
// the station's floors are tiles whose picture tells the room status; the soft keys
// and information areas of showroom.KUV sit to the right of the grid. The map redraws
// from the readroom image every two seconds; the watcher's refresh tick says when the
// image is read from the file again.
#include <atomic>
#include <string>

#include "common/core/Proc.h"
#include "common/screen/BitmapDialog.h"
#include "common/screen/CardCapture.h"
#include "common/screen/SoftKeys.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Font.h"
#include "storage/Dbf.h"
#include "storage/MemDbf.h"

// Program-wide values the map reads from workshop.KUV: the ordering screen's renewal
// period and the tile-name font (escatime lives in Session.h).
extern std::atomic<int> freshtime;   // 1..300; 3 until the map has loaded
extern std::atomic<int> charhight;   // 16..32 (above 32: 24); 20 until the map has loaded
extern std::atomic<int> charwidth;   // 0 or 8..12

class CRms : public CBitmapDialog {
 public:
  static constexpr UINT IDD = 108;
  static constexpr int kMaxTiles = 200;
  static constexpr int kMaxAreas = 100;
  static constexpr int kAreaPages = 4;
  static constexpr int kSkinSlots = 31;
  static constexpr UINT kBackgroundId = 154;
  static constexpr UINT_PTR kSecondTimer = 1;
  static constexpr UINT_PTR kBurstTimer = 2;
  // Pictures by skin slot: areas 0-9, tiles by status 10-16, pressed tiles 20-30.
  static constexpr int kEmptyTile = 20;
  static constexpr int kPagingTile = 10;
  static constexpr int kUserPicture = 9;
  // A room whose status has no picture of its own looks like a free room; an area
  // whose picture slot has no bitmap gets the plain area picture.
  static constexpr int kFallbackTile = 11;
  static constexpr int kFallbackArea = 0;
  // Tile size and gap used when the workshop record's strides are not positive.
  static constexpr int kDefaultWidth = 90;
  static constexpr int kDefaultHight = 49;
  static constexpr int kDefaultGap = 8;

  struct Tile {
    int picture = 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::string number, name, info;
    int paging = 0;  // +1 "Page Down", -1 "Page Up", 0 a room or an empty cell
  };

  enum Named { kMess, kUser, kOpen, kBill, kNamedAreas };

  explicit CRms(CWnd* parent = nullptr);
  ~CRms() override;

  // ---- what the main window calls ----
  // Geometry, fonts, the tiles' cells and the areas; always TRUE.
  BOOL LoadLayout();
  // run_path\readroom.KUV, opened shared for the map (0, or the open's cause).
  int OpenReadroom();
  void CloseReadroom();

  // ---- the screen ----
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnPaint() override;
  void OnTimer(UINT_PTR id) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  void OnKeyUp(UINT, UINT, UINT) override {}
  BOOL OnHelpInfo(HELPINFO* info) override;

  BOOL RefreshRooms();
  BOOL DrawRooms();
  void DrawSidePanel();
  void DrawTotals();
  void HandleKey(UINT key, BOOL fromKeyboard);
  // 1 the table was opened, 0 not.
  int OpenTableDialog(const std::string& room);
  void OpenOrViewRoom();

  // ---- what tests and the benchmark read ----
  int page_size() const { return page_size_; }
  const Tile& tile(int i) const { return tiles_[i]; }
  int area_count() const { return area_count_; }
  const SoftKey& area(int i) const { return areas_[i]; }
  // The area of the page with that code, or -1.
  int named_area(int page, Named which) const { return named_[page][which]; }
  int current_page() const { return page_; }
  int area_page() const { return area_page_; }
  int selected() const { return selected_; }
  const std::string& typed_text() const { return typed_; }
  const std::string& message_line() const { return message_line_; }
  int open_tables() const { return open_count_; }
  int open_amount() const { return open_amount_; }
  int settled_tables() const { return settled_count_; }
  int settled_amount() const { return settled_amount_; }
  CRect grid_rect() const { return grid_; }
  int tile_width() const { return width_; }
  int tile_height() const { return hight_; }
  bool readroom_open() const { return readroom_.IsOpen(); }
  // The index of the tile showing the room (trimmed numbers), or -1.
  int TileOfRoom(const std::string& room) const;
  // Paints the whole screen onto dc (as OnPaint does).
  void PaintAll(CDC* dc);

  // ---- tile texts ----
  // bill_amt or bill_sum as shown on a tile: a point before the last two digits.
  static std::string AmountText(const std::string& stored);
  // The typed text as the message line shows it to nobody logged in.
  static std::string MaskedText(const std::string& typed);

  CProc proc;

 protected:
  // The log-in prompt; whether an operator is logged in afterwards.
  virtual bool AskLogin();
  // The guest count prompt: the number given, below 1 for none.
  virtual int AskGuests();

 private:
  // ---- layout and pictures (Rms.cpp) ----
  void ClearTile(int i, int picture);
  void FindNamedAreas();
  void LoginUpdate();
  void LoadPictures();
  int TileSlot(int picture) const;
  int AreaSlot(int slot) const;
  bool AreaShown(const SoftKey& a) const;
  void DrawTile(CDC* dc, int i, bool pressed);
  void DrawArea(CDC* dc, const SoftKey& a, bool pressed);
  void DrawMessageLine();
  // The last-error code set to the cause of a failure on file, and the message line
  // drawn naming the file with the cause's text.
  void ShowFileError(const std::string& file);
  void SecondTick();
  void BurstTick();
  void EndSingleCapture();

  // ---- commands (RmsCommands.cpp) ----
  void ReleaseTile(int tileIndex);
  void ReleaseArea(int areaIndex, CPoint point);
  void RunAreaCommand(const SoftKey& a);
  void TurnPage(int direction);
  void ActOnTypedText();
  void AfterLogin(bool withCashMode);
  bool LoginPrompt();
  void ClaimAndOpen(const std::string& room);
  // Claims the room for this station; otherwise shows its holder or the file error.
  bool ClaimRoom(const std::string& room);
  void EndMap();
  void LeaveFor(int level);
  bool OnAreaPage(const SoftKey& a) const { return a.page == area_page_; }

  std::string name_field_ = "room_namc";
  std::string caption_field_ = "soft_namc";
  std::string typed_;
  CMemDbf layout_;
  CMemDbf rooms_;
  CDbf readroom_;

  CFont small_font_, footer_font_, name_font_, large_font_, title_font_;
  CBitmap background_;
  SkinSet skins_{kSkinSlots};

  int top_ = 0, left_ = 0, width_ = 0, hight_ = 0, gapx_ = 0, gapy_ = 0;
  int tabx_ = 2, taby_ = 2, sx0_ = 0, sy0_ = 0;
  CRect grid_;
  CRect side_;
  int page_size_ = 4;
  Tile tiles_[kMaxTiles];
  SoftKey areas_[kMaxAreas];
  int area_count_ = 0;
  int named_[kAreaPages + 1][kNamedAreas];
  int area_page_ = 1;

  int page_ = 0;
  int selected_ = 0;
  int idle_seconds_ = 0;
  int refresh_ticks_ = 0;
  bool busy_ = false;
  int burst_ticks_ = 0;
  CardCapture capture_;  // in the program-wide capture text
  int opening_level_ = 1;
  bool ended_ = false;

  int open_count_ = 0, open_amount_ = 0, settled_count_ = 0, settled_amount_ = 0;
  std::string message_line_;
  std::string error_file_;  // the file the message line's error is about
};
