#pragma once
// The frame of the six maintenance screens (menu, members, staff, back-office users,
// rooms, code tables): a borderless 800 by 600 page drawn from the skins, whose command
// keys and list areas are the soft keys of showbex.kuv for the page (the menu level) and
// its second group; a clock; mouse and keyboard ending in one dispatcher, HandleKey. A
// screen differs from the others only by its row of the table below (pages, groups,
// selections, click rules) and by its views and commands.
#include <string>
#include <vector>

#include "backoffice/shell/Proc.h"
#include "common/screen/BitmapDialog.h"

namespace bex {

// One page of a screen: its second group, and what a click on one of its list areas
// stores.
struct ScreenPage {
  int page = 0;
  int group = 0;          // the second soft-key group shown with it
  int selection = 0;      // the page selection (0-5) that a clicked line's key goes to
  bool refuse_empty = false;  // a line without a key is refused: nothing stored or repainted
  bool also_last = false;     // the last selection takes the key too
  bool row_code = false;      // the area's soft_no goes to the selection, not its line key
  bool marking = false;       // repainted marking the stored key, else with PaintListAreas
  int highlight = 0;          // the selection highlighted after a change to this page (kLast: the last selection)
  bool branch = false;        // reached only from another page: no first-page key, no page keys
  static constexpr int kLast = -1;
};

struct ScreenRow {
  const char* name = "";
  UINT template_id = 0;
  std::vector<ScreenPage> pages;  // the first page first
  std::vector<std::pair<UINT, int>> page_keys;  // a key that turns to a page
  bool repaint_last = false;      // a full repaint highlights the last selection, else the first page selection
  bool plus_keeps_code = false;   // the keypad's '+' (107) stays 107, else it becomes 43
  bool paint_on_first_tick = false;
  // The view state at opening: the six page selections, and the last selection (null:
  // the first page selection's value).
  std::array<const char*, ViewState::kSelections> selections{};
  const char* last_selection = nullptr;
  int Operator::*write_right = nullptr;
  // The table images the screen reads: a damaged one is said when the screen opens.
  std::vector<TableImage Images::*> tables;

  const ScreenPage* Page(int page) const;
  int first_page() const { return pages.front().page; }
};

// The rows of CFoodcard, CLeaguer, CManager, CWorker, CRoom and CSystem.
enum class ScreenId { kFoodcard, kLeaguer, kManager, kWorker, kRoom, kSystem };
const ScreenRow& ScreenRowOf(ScreenId id);

class CMaintScreen : public CBitmapDialog {
 public:
  static constexpr UINT_PTR kClockTimer = 1;
  static constexpr UINT kFirstTick = 50;
  static constexpr UINT kClockPeriod = 1000;
  static constexpr int kHighlightSkin = 52;

  CMaintScreen(const ScreenRow& row, CWnd* parent = nullptr);
  ~CMaintScreen() override;

  BOOL OnInitDialog() override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnTimer(UINT_PTR id) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnRButtonDown(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
  void OnRButtonUp(UINT flags, CPoint point) override { OnLButtonUp(flags, point); }
  void OnLButtonDblClk(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
  void OnRButtonDblClk(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  void OnKeyUp(UINT, UINT, UINT) override {}
  BOOL OnHelpInfo(HELPINFO*) override { return TRUE; }
  void OnOK() override;
  void OnCancel() override;
  void OnClose() override { OnCancel(); }

  // The dispatcher of every key and released soft key.
  void HandleKey(UINT key, BOOL fromKeyboard);
  // The background from (0,40) to (800,590) and the page's command keys.
  void PaintCommandKeys();
  // The list areas, highlighting the line whose key is the first page selection, or key.
  void PaintListAreas();
  void PaintListAreasMarking(const std::string& key);

  const ScreenRow& row() const { return row_; }
  int page() const;
  // The user holds the screen's write right.
  bool MayWrite() const;

  CProc proc;

 protected:
  // What a command asks to be redrawn after it.
  enum class Redraw {
    kNotListed,  // the page does not list the key: nothing happens
    kNone,
    kList,            // the page's view, then PaintListAreas
    kMarking,         // the page's view, then PaintListAreasMarking of the page's selection
    kKeysAndList,     // the view, PaintCommandKeys, PaintListAreas
    kKeysAndMarking,  // the view, PaintCommandKeys, PaintListAreasMarking
  };
  // The screen's commands of the current page (the screen Parts); a writing command
  // tests MayWrite first and does nothing without it.
  virtual Redraw Command(UINT key);
  // The view of the page: afresh when the page has just been entered.
  virtual void ShowView(int page, bool afresh);
  // What a page resets as it is entered, before its soft keys are loaded.
  virtual void EnterPage(int page);
  // Drawn over the full repaint (a screen's own notice).
  virtual void PaintExtra(CDC*) {}

  // Turns to the page: menu level and step, both groups, the view afresh, the painters.
  void TurnTo(int page);

 private:
  void PaintAreas(CDC* dc, const std::string& highlight);
  void PaintKeys(CDC* dc);
  void DrawClock();
  void Repaint(Redraw redraw);
  std::string& Selection(int index) { return proc.view.selection[static_cast<size_t>(index)]; }

  const ScreenRow& row_;
  bool busy_ = false;  // a command runs (its prompts are in front)
  CaptureWatch capture_;
};

}  // namespace bex
