/*
 * Plays a test script in place of a real window. The helpers append ScriptItems to a queue, and
 * the kit's loop pulls them one at a time through Next. Input items come back as events as they
 * are; Advance items move a virtual clock and stop at each due timer so it fires at its time; Call
 * items run a function between events. Every helper looks up the kit's current back end and queues
 * nothing unless that back end is this headless one.
 */
#include <deque>

#include "platform/ui/Headless.h"
#include "platform/ui/KeyMap.h"
#include "platform/ui/Kit.h"

namespace ui {
namespace {

// started and target serve Advance only. The end time is fixed when the item is first reached, not
// when it is queued, so earlier waits and ticks count.
struct ScriptItem {
  enum Kind { Input, Advance, Call } kind = Input;
  InputEvent event;
  int ms = 0;
  bool started = false;
  std::int64_t target = 0;
  std::function<void()> fn;
};

class HeadlessBackend : public Backend {
 public:
  bool IsHeadless() const override { return true; }
  std::int64_t Now() override { return now_; }

  InputEvent Next(std::int64_t nextDue) override {
    while (!script_.empty()) {
      ScriptItem& item = script_.front();
      if (item.kind == ScriptItem::Input) {
        InputEvent ev = item.event;
        script_.pop_front();
        return ev;
      }
      if (item.kind == ScriptItem::Call) {
        auto fn = std::move(item.fn);
        script_.pop_front();
        fn();
        // Returning an empty event lets the loop paint and flush before the next item, so the
        // function sees the state up to this point.
        return InputEvent();
      }
      if (!item.started) {
        item.started = true;
        item.target = now_ + item.ms;
      }
      // Example: now 100, Advance(50), a timer due at 120. The target is 150; the clock goes to
      // 120 and a Tick returns with the item kept. If the next due time is 160, that is past 150,
      // so the clock lands on 150 and the item is popped.
      if (nextDue >= 0 && nextDue <= item.target) {
        now_ = std::max(now_, nextDue);
        InputEvent tick;
        tick.kind = InputEvent::Tick;
        return tick;
      }
      now_ = item.target;
      script_.pop_front();
    }
    // An empty script gives Exhausted, and the kit ends the top dialog with -1.
    InputEvent done;
    done.kind = InputEvent::Exhausted;
    return done;
  }

  void Present(const Canvas&) override {}
  void TextInput(bool on, const CRect& caret) override {
    textInputOn_ = on;
    // The caret rectangle is kept from the last time input was turned on, so it can still be read
    // after input goes off.
    if (on) textInputRect_ = caret;
  }

  std::deque<ScriptItem> script_;
  bool textInputOn_ = false;
  CRect textInputRect_;
  std::int64_t now_ = 0;
};

// Null when the kit runs any other back end, which turns every helper below into a no-op.
HeadlessBackend* Current() {
  return dynamic_cast<HeadlessBackend*>(&Kit::Get().backend());
}

void Queue(InputEvent ev) {
  if (HeadlessBackend* b = Current()) {
    ScriptItem item;
    item.event = std::move(ev);
    b->script_.push_back(std::move(item));
  }
}

InputEvent Mouse(InputEvent::Kind kind, int x, int y, int button, int clicks = 1) {
  InputEvent ev;
  ev.kind = kind;
  ev.x = x;
  ev.y = y;
  ev.button = button;
  ev.clicks = clicks;
  return ev;
}

InputEvent KeyEvent(InputEvent::Kind kind, UINT vk, bool repeat) {
  InputEvent ev;
  ev.kind = kind;
  ev.vk = vk;
  ev.repeat = repeat;
  return ev;
}

}  // namespace

std::unique_ptr<Backend> MakeHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

namespace headless {

void Use() { Kit::Get().SetBackend(MakeHeadlessBackend()); }

void MouseDown(int x, int y, int button) { Queue(Mouse(InputEvent::MouseDown, x, y, button)); }
void MouseUp(int x, int y, int button) { Queue(Mouse(InputEvent::MouseUp, x, y, button)); }
void MouseMove(int x, int y) { Queue(Mouse(InputEvent::MouseMove, x, y, 0)); }
void Wheel(int x, int y, int notches) {
  InputEvent ev = Mouse(InputEvent::MouseWheel, x, y, 0);
  ev.wheel = notches;
  Queue(ev);
}
void Click(int x, int y) { MouseDown(x, y); MouseUp(x, y); }
void RightClick(int x, int y) { MouseDown(x, y, 3); MouseUp(x, y, 3); }
void DoubleClick(int x, int y) {
  Click(x, y);
  // The second press carries clicks = 2, which the kit reads as the double-click.
  Queue(Mouse(InputEvent::MouseDown, x, y, 1, 2));
  MouseUp(x, y);
}

void KeyDown(UINT vk, bool repeat) { Queue(KeyEvent(InputEvent::KeyDown, vk, repeat)); }
void KeyUp(UINT vk) { Queue(KeyEvent(InputEvent::KeyUp, vk, false)); }
void Key(UINT vk) { KeyDown(vk); KeyUp(vk); }
void KeyNamed(const std::string& name) { Key(VirtualKeyFromKeyName(name)); }

void Type(const std::string& utf8) {
  InputEvent ev;
  ev.kind = InputEvent::Text;
  ev.text = utf8;
  Queue(ev);
}

void Compose(const std::string& utf8) {
  InputEvent ev;
  ev.kind = InputEvent::Editing;
  ev.text = utf8;
  Queue(ev);
}

void CloseWindow() {
  InputEvent ev;
  ev.kind = InputEvent::Close;
  Queue(ev);
}

void Advance(int ms) {
  if (HeadlessBackend* b = Current()) {
    ScriptItem item;
    item.kind = ScriptItem::Advance;
    // A negative time counts as 0, so the clock never runs backwards; timers already due still
    // fire.
    item.ms = std::max(0, ms);
    b->script_.push_back(std::move(item));
  }
}

void Call(std::function<void()> fn) {
  if (HeadlessBackend* b = Current()) {
    ScriptItem item;
    item.kind = ScriptItem::Call;
    item.fn = std::move(fn);
    b->script_.push_back(std::move(item));
  }
}

std::int64_t Now() { return Kit::Get().Now(); }

size_t Pending() {
  HeadlessBackend* b = Current();
  return b ? b->script_.size() : 0;
}

const Canvas& Screen() { return Kit::Get().Screen(); }

COLORREF Pixel(int x, int y) { return ColorFromPixel(Screen().At(x, y)); }

bool SaveScreen(const std::string& path) { return Screen().SavePng(path); }

const Canvas& Icon() { return Kit::Get().Icon(); }

bool TextInputOn() {
  HeadlessBackend* b = Current();
  return b && b->textInputOn_;
}

CRect TextInputRect() {
  HeadlessBackend* b = Current();
  return b ? b->textInputRect_ : CRect();
}

}  // namespace headless
}  // namespace ui
