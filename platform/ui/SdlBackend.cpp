/*
 * Runs the kit on an SDL2 window. Open starts the video subsystem, sizes the window from the
 * station configuration and gives up on drivers that draw nothing on screen. Next turns SDL events
 * and the kit's timer deadline into InputEvents. Present keeps the last frame so that Show can
 * blit it, scaled, whenever the window is exposed or resized. Incoming pointer positions are
 * scaled from window pixels to the fixed screen by ToScreen, and events pushed by the sdl::
 * functions are scaled back to window pixels by ToWindow, so a pushed event returns through Next
 * at the screen point it was given. The free functions find the backend through Kit, and they do
 * nothing when another backend is installed.
 */
#include "platform/ui/SdlBackend.h"

#include <SDL.h>

#include <cstdio>
#include <string>

#include "platform/system/StationConfig.h"
#include "platform/ui/KeyMap.h"
#include "platform/ui/Kit.h"
#include "platform/ui/Text.h"
#include "platform/ui/Wnd.h"

namespace ui {
namespace {

class SdlBackend : public Backend {
 public:
  // The window is destroyed before the video subsystem it belongs to is shut down.
  ~SdlBackend() override {
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Hints are set before initialisation so they apply to this subsystem. Every failure after
  // SDL_InitSubSystem shuts the subsystem down again and leaves the reason in *error.
  bool Open(std::string* error) {
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      *error = SDL_GetError();
      return false;
    }
    // SDL's last resorts draw into memory: nobody would see the window nor answer it.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver == "offscreen" || driver == "dummy") {
      *error = "the video driver " + driver + " shows nothing";
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return false;
    }
    const StationConfig& conf = StationConfig::Get();
    int w = kScreenWidth, h = kScreenHeight;
    // A "window" entry such as "1024x768" replaces the default size only when both numbers parse
    // and are at least 200 x 150. "100x100", "1024" or "big" keep the default screen size.
    std::string size = conf.Value("window");
    if (!size.empty()) {
      int a = 0, b = 0;
      if (std::sscanf(size.c_str(), "%dx%d", &a, &b) == 2 && a >= 200 && b >= 150) {
        w = a;
        h = b;
      }
    }
    Uint32 flags = SDL_WINDOW_SHOWN;
    // Full-screen desktop mode takes the desktop's resolution, and Show scales the frame to fit
    // it.
    if (conf.BoolValue("fullscreen", false)) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Titled after the program that opens it (bex or KUV) until a dialog names itself.
    window_ = SDL_CreateWindow(GbkToUtf8Text(AppTitle()).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                               h, flags);
    if (!window_) {
      *error = SDL_GetError();
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return false;
    }
    // Text input stays off until TextInput(true) turns it on for a caret, so the input method does
    // not react while no edit field has focus.
    SDL_StopTextInput();
    return true;
  }

  bool IsHeadless() const override { return false; }
  // Milliseconds since SDL was initialised, the same clock that nextDue in Next is compared
  // against.
  std::int64_t Now() override { return static_cast<std::int64_t>(SDL_GetTicks64()); }

  // A negative nextDue means no timer is pending. Events that translate to None are skipped, and a
  // Tick is returned only once the queue is empty and the deadline has passed.
  InputEvent Next(std::int64_t nextDue) override {
    SDL_Event e;
    for (;;) {
      // Input before timers, as a message queue would have it.
      while (SDL_PollEvent(&e)) {
        InputEvent ev = Translate(e);
        if (ev.kind != InputEvent::None) return ev;
      }
      std::int64_t now = Now();
      if (nextDue >= 0 && nextDue <= now) {
        InputEvent tick;
        tick.kind = InputEvent::Tick;
        return tick;
      }
      // The wait is capped at 500 ms. With nextDue = now + 120 it waits 120 ms, and with now +
      // 2000 it waits 500 ms and goes round the loop again.
      int timeout = nextDue < 0 ? 500 : static_cast<int>(std::min<std::int64_t>(nextDue - now, 500));
      if (SDL_WaitEventTimeout(&e, timeout)) {
        InputEvent ev = Translate(e);
        if (ev.kind != InputEvent::None) return ev;
      }
    }
  }

  // The canvas is kept in last_ so that expose and resize events can redraw without asking the kit
  // for a new frame.
  void Present(const Canvas& screen) override {
    last_ = screen;
    Show();
  }

  // On, it moves the input method's candidate rectangle to the caret and starts text input only if
  // it is not already running. Off, it stops text input only if it is active.
  void TextInput(bool on, const CRect& caret) override {
    if (on) {
      SDL_Rect r{caret.left, caret.top, caret.Width(), caret.Height()};
      SDL_SetTextInputRect(&r);
      if (!SDL_IsTextInputActive()) SDL_StartTextInput();
    } else if (SDL_IsTextInputActive()) {
      SDL_StopTextInput();
    }
  }

  void SetTitle(const std::string& utf8) override { SDL_SetWindowTitle(window_, utf8.c_str()); }

  // The pitch is Width() * 4 because each pixel is one 32-bit word.
  void SetIcon(const Canvas& picture) override {
    if (picture.Empty()) return;
    // SDL copies the pixels, so the surface may borrow the canvas for the call.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(picture.Pixels().data()), picture.Width(), picture.Height(), 32,
        picture.Width() * 4, SDL_PIXELFORMAT_RGB888);
    if (!icon) return;
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
  }

  // Returns false before the first Present or when the window has no surface. Otherwise it blits
  // the window surface into an 800 x 600 surface, scaling when the window has another size, and
  // masks off the unused top byte of each pixel.
  bool Capture(Canvas* out) {
    if (last_.Empty()) return false;
    SDL_Surface* ws = SDL_GetWindowSurface(window_);
    if (!ws) return false;
    // Read the window's own pixels back, scaled to the screen's size.
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32, SDL_PIXELFORMAT_RGB888);
    if (!shot) return false;
    if (ws->w == kScreenWidth && ws->h == kScreenHeight)
      SDL_BlitSurface(ws, nullptr, shot, nullptr);
    else
      SDL_BlitScaled(ws, nullptr, shot, nullptr);
    out->Resize(kScreenWidth, kScreenHeight);
    for (int y = 0; y < kScreenHeight; ++y) {
      const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(shot->pixels) + y * shot->pitch);
      for (int x = 0; x < kScreenWidth; ++x) out->Set(x, y, row[x] & 0xFFFFFF);
    }
    SDL_FreeSurface(shot);
    return true;
  }

  CSize Size() {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return CSize(w, h);
  }

  std::string Title() const { return SDL_GetWindowTitle(window_); }

  void PushClick(int x, int y) { PushDrag(x, y, x, y); }

  // Sends a press at the start, motion events at the halfway point and at the end only when the
  // end differs, then a release at the end. All points are in window pixels, and clicks stays 1
  // for the release too. From (100,100) to (200,300) the motion events arrive at (150,200) and
  // (200,300).
  void PushDrag(int x0, int y0, int x1, int y1) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = SDL_GetWindowID(window_);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.clicks = 1;
    ToWindow(x0, y0, &e.button.x, &e.button.y);
    SDL_PushEvent(&e);
    if (x1 != x0 || y1 != y0) {
      // Through the middle to the end, as a hand moves.
      for (int step = 1; step <= 2; ++step) {
        SDL_Event m{};
        m.type = SDL_MOUSEMOTION;
        m.motion.windowID = e.button.windowID;
        m.motion.state = SDL_BUTTON_LMASK;
        ToWindow(x0 + (x1 - x0) * step / 2, y0 + (y1 - y0) * step / 2, &m.motion.x, &m.motion.y);
        SDL_PushEvent(&m);
      }
    }
    e.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    ToWindow(x1, y1, &e.button.x, &e.button.y);
    SDL_PushEvent(&e);
  }

  // Positive notches become a positive wheel y. Before SDL 2.26 the event carries no position, and
  // Translate reads the current mouse position instead.
  void PushWheel(int x, int y, int notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = SDL_GetWindowID(window_);
    e.wheel.y = notches;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
#if SDL_VERSION_ATLEAST(2, 26, 0)
    ToWindow(x, y, &e.wheel.mouseX, &e.wheel.mouseY);
#else
    (void)x;
    (void)y;
#endif
    SDL_PushEvent(&e);
  }

 private:
  // Does nothing before the first Present. Otherwise it wraps last_'s pixels in a temporary
  // surface, copies them 1:1 when the sizes match or scales them otherwise, and then pushes the
  // window surface to the screen.
  void Show() {
    if (last_.Empty()) return;
    SDL_Surface* ws = SDL_GetWindowSurface(window_);
    if (!ws) return;
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(last_.Pixels().data()), last_.Width(), last_.Height(), 32,
        last_.Width() * 4, SDL_PIXELFORMAT_RGB888);
    if (!src) return;
    if (ws->w == last_.Width() && ws->h == last_.Height())
      SDL_BlitSurface(src, nullptr, ws, nullptr);
    else
      SDL_BlitScaled(src, nullptr, ws, nullptr);
    SDL_FreeSurface(src);
    SDL_UpdateWindowSurface(window_);
  }

  // With a 1600 x 1200 window, window point (800,600) becomes screen point (400,300). A window
  // reporting a zero size passes the coordinates through unchanged, so there is no division by
  // zero.
  CPoint ToScreen(int x, int y) {
    int ww = kScreenWidth, wh = kScreenHeight;
    SDL_GetWindowSize(window_, &ww, &wh);
    if (ww <= 0 || wh <= 0) return CPoint(x, y);
    return CPoint(x * kScreenWidth / ww, y * kScreenHeight / wh);
  }

  // A point of the 800 x 600 screen in the window's pixels.
  template <class T>
  void ToWindow(int x, int y, T* wx, T* wy) {
    // The inverse of ToScreen: with a 1600 x 1200 window, screen point (400,300) becomes window
    // point (800,600). The integer division truncates.
    int ww = kScreenWidth, wh = kScreenHeight;
    SDL_GetWindowSize(window_, &ww, &wh);
    *wx = static_cast<T>(x * ww / kScreenWidth);
    *wy = static_cast<T>(y * wh / kScreenHeight);
  }

  // Events it does not handle keep kind None. Expose and size-change events redraw from last_ at
  // once but still return None, so Next keeps waiting.
  InputEvent Translate(const SDL_Event& e) {
    InputEvent ev;
    switch (e.type) {
      case SDL_QUIT: ev.kind = InputEvent::Close; break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          ev.kind = InputEvent::Close;
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          Show();
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        // The Num Lock state goes to the key mapping so that keypad keys can map one way or
        // another.
        bool numLock = (e.key.keysym.mod & KMOD_NUM) != 0;
        ev.vk = VirtualKeyFromSdl(e.key.keysym.sym, e.key.keysym.scancode, numLock);
        // Keys with no virtual-key code are dropped as None.
        if (ev.vk == 0) break;
        ev.kind = e.type == SDL_KEYDOWN ? InputEvent::KeyDown : InputEvent::KeyUp;
        ev.repeat = e.key.repeat != 0;
        break;
      }
      case SDL_TEXTINPUT:
        ev.kind = InputEvent::Text;
        ev.text = e.text.text;
        break;
      case SDL_TEXTEDITING:
        ev.kind = InputEvent::Editing;
        ev.text = e.edit.text;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        // Only the left and right buttons pass; the kit sees button 1 for left and 3 for right.
        if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT) break;
        CPoint p = ToScreen(e.button.x, e.button.y);
        ev.kind = e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::MouseDown : InputEvent::MouseUp;
        ev.x = p.x;
        ev.y = p.y;
        ev.button = e.button.button == SDL_BUTTON_RIGHT ? 3 : 1;
        // SDL's click count is passed on, so a count of 2 marks a double click.
        ev.clicks = e.button.clicks;
        break;
      }
      case SDL_MOUSEWHEEL: {
#if SDL_VERSION_ATLEAST(2, 26, 0)
        CPoint p = ToScreen(e.wheel.mouseX, e.wheel.mouseY);
#else
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        CPoint p = ToScreen(x, y);
#endif
        ev.kind = InputEvent::MouseWheel;
        ev.x = p.x;
        ev.y = p.y;
        // A flipped wheel direction is negated, so a positive wheel value always means the same
        // turn.
        ev.wheel = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        break;
      }
      case SDL_MOUSEMOTION: {
        CPoint p = ToScreen(e.motion.x, e.motion.y);
        ev.kind = InputEvent::MouseMove;
        ev.x = p.x;
        ev.y = p.y;
        break;
      }
      default: break;
    }
    return ev;
  }

  // Stays null until Open creates the window.
  SDL_Window* window_ = nullptr;
  // Empty until the first Present, which makes Show and Capture do nothing before then.
  Canvas last_;
};

// Null when the kit's backend is not an SdlBackend.
SdlBackend* Current() { return dynamic_cast<SdlBackend*>(&Kit::Get().backend()); }

}  // namespace

// On failure the half-opened backend is destroyed here, and nullptr is returned with *error filled
// in.
std::unique_ptr<Backend> MakeSdlBackend(std::string* error) {
  auto b = std::make_unique<SdlBackend>();
  if (!b->Open(error)) return nullptr;
  return b;
}

namespace sdl {
// error may be null, and failure leaves the kit's current backend in place.
bool Use(std::string* error) {
  std::string ignored;
  auto b = MakeSdlBackend(error ? error : &ignored);
  if (!b) return false;
  Kit::Get().SetBackend(std::move(b));
  return true;
}

// Each wrapper below returns false, an empty value or nothing when the SDL backend is not current.
bool CaptureWindow(Canvas* out) {
  SdlBackend* b = Current();
  return b && b->Capture(out);
}

CSize WindowSize() {
  SdlBackend* b = Current();
  return b ? b->Size() : CSize();
}

std::string WindowTitle() {
  SdlBackend* b = Current();
  return b ? b->Title() : std::string();
}

void PushClick(int x, int y) {
  if (SdlBackend* b = Current()) b->PushClick(x, y);
}
void PushDrag(int x0, int y0, int x1, int y1) {
  if (SdlBackend* b = Current()) b->PushDrag(x0, y0, x1, y1);
}
void PushWheel(int x, int y, int notches) {
  if (SdlBackend* b = Current()) b->PushWheel(x, y, notches);
}
}  // namespace sdl
}  // namespace ui
