// The text-entry dialog on the SDL2 back end under a virtual X display, typed into from
// outside by xdotool as the desktop would: Chinese arrives as its GBK, a character GBK
// cannot hold is refused with a message (which Return closes) and the edit keeps its
// text, and a click on 正确 confirms.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "backoffice/shell/Enterhz.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/SdlBackend.h"
#include "platform/ui/Wnd.h"
#include "tests/backoffice/shell/SdlShop.h"

namespace {

constexpr UINT_PTR kGiveUpTimer = 7;
constexpr int kGiveUp = -5;

class Check : public bex::CEnterhz {
 public:
  BOOL OnInitDialog() override {
    const BOOL result = bex::CEnterhz::OnInitDialog();
    // A run that never gets its input ends instead of waiting for ever (a message left
    // open is ended by the test's time limit).
    SetTimer(kGiveUpTimer, 60000);
    // The window is the pointer's (the virtual display's focus follows it); 正确 lies at
    // (476, 416) of the 800 by 600 window.
    // The command in UTF-8, as xdotool reads its text; its type takes the rest of its
    // line, so each step is a command of its own.
    static const char8_t kTyping[] =
        u8"(w=$(xdotool search --sync --onlyvisible --name '^bex$' | head -n 1); "
        u8"xdotool mousemove --window \"$w\" 300 40; sleep 0.5; xdotool type --delay 100 '宫保鸡丁'; sleep 0.5; "
        u8"xdotool type --delay 100 '한'; sleep 1.5; xdotool key Return; sleep 0.5; "
        u8"xdotool mousemove --window \"$w\" 476 416; sleep 0.3; xdotool click 1) >/dev/null 2>&1 &";
    const int started = std::system(reinterpret_cast<const char*>(kTyping));
    if (started != 0) EndDialog(kGiveUp);
    return result;
  }
  void OnTimer(UINT_PTR id) override {
    if (id == kGiveUpTimer) EndDialog(kGiveUp);
  }
};

}  // namespace

int main() {
  SetAppTitle("bex");  // the window is titled as bex titles it
  TempDir dir;
  std::string shop, error;
  if (!OpenDemoShopOnSdl(dir, &shop, &error)) return Fail(error);
  ui::SetResourceFolder(shop + "/res");
  ui::SetResourceSpace("bex");

  Check dlg;
  dlg.prompt = "食品名称";
  const int result = dlg.DoModal();
  if (result == kGiveUp) return Fail("the typing never ended the dialog");
  if (dlg.confirmed != 1) return Fail("not confirmed by 正确: the refusal's message did not take Return");
  if (dlg.edit_text != "宫保鸡丁") return Fail("the edit holds \"" + dlg.edit_text + "\"");
  std::printf("enterhz: xdotool's Chinese arrived as GBK, the character outside GBK was refused, 正确 confirmed\n");
  return 0;
}
