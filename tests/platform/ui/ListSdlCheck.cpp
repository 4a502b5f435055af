// The report list on the SDL2 back end under a virtual X display: a heading dragged
// with the mouse changes the display order, the wheel scrolls the rows, a click selects
// one, and the window shows what the headless screen shows for the same input.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/ui/Headless.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/SdlBackend.h"

namespace {

class ListDemo : public CDialog {
 public:
  bool sdl = false;
  Canvas shot;
  CListCtrl list;
  std::vector<int> order;

  ListDemo() {
    list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT, CRect(14, 82, 600, 570), this, 1000);
    list.SetBkColor(RGB(0, 39, 122));
    list.SetTextBkColor(RGB(0, 39, 122));
    list.SetTextColor(RGB(0, 255, 0));
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP);
    for (int c = 0; c < 4; ++c) list.InsertColumn(c, "列" + std::to_string(c), LVCFMT_LEFT, 100);
    for (int r = 0; r < 60; ++r)
      for (int c = 0; c < 4; ++c) {
        if (c == 0) list.InsertItem(r, "");
        list.SetItemText(r, c, std::to_string(r) + "." + std::to_string(c));
      }
  }
  BOOL OnInitDialog() override {
    if (sdl) {
      ui::sdl::PushDrag(14 + 2 + 250, 92, 14 + 5, 92);  // the third heading to the front
      ui::sdl::PushWheel(200, 300, -2);                  // six rows down
      ui::sdl::PushClick(200, 82 + 2 + 22 + 20 + 5);     // the second row shown
      ui::sdl::PushClick(790, 590);                      // beside the list: done
    }
    return TRUE;
  }
  void OnLButtonDown(UINT, CPoint) override {
    order.assign(4, -1);
    list.GetColumnOrderArray(order.data());
    if (sdl)
      ui::sdl::CaptureWindow(&shot);
    else
      shot = ui::headless::Screen();
    EndDialog(IDOK);
  }
};

int Fail(const std::string& why) {
  std::fprintf(stderr, "FAIL: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main() {
  std::string error;
  if (!ui::sdl::Use(&error)) return Fail("no SDL window: " + error);
  ListDemo onScreen;
  onScreen.sdl = true;
  if (onScreen.DoModal() != IDOK) return Fail("the SDL dialog did not end by its click");
  if (onScreen.order != std::vector<int>{2, 0, 1, 3}) return Fail("the dragged heading is not in front");
  if (onScreen.list.GetTopIndex() != 6) return Fail("the wheel did not scroll six rows");
  if (onScreen.list.GetSelectionMark() != 7) return Fail("the click did not select the row under it");

  ui::headless::Use();
  ListDemo headless;
  ui::headless::MouseDown(14 + 2 + 250, 92);
  ui::headless::MouseMove((14 + 2 + 250 + 14 + 5) / 2, 92);
  ui::headless::MouseMove(14 + 5, 92);
  ui::headless::MouseUp(14 + 5, 92);
  ui::headless::Wheel(200, 300, -2);
  ui::headless::Click(200, 82 + 2 + 22 + 20 + 5);
  ui::headless::Click(790, 590);
  headless.DoModal();
  if (!(headless.shot == onScreen.shot)) {
    onScreen.shot.SavePng("list-sdl-shot.png");
    headless.shot.SavePng("list-headless-shot.png");
    return Fail("window picture differs from the headless screen (list-sdl-shot.png, list-headless-shot.png)");
  }
  std::printf("SDL list: heading dragged, wheel scrolled, row selected; picture equals the headless screen\n");
  return 0;
}
