#pragma once
// Inside the window kit: the stack of open dialogs, timers, painting and composing
// the screen, and the back end that supplies input and shows the screen. Screens do
// not use this header.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Canvas.h"
#include "platform/ui/Wnd.h"

namespace ui {

struct InputEvent {
  enum Kind { None, MouseDown, MouseUp, MouseMove, MouseWheel, KeyDown, KeyUp, Text, Editing, Close, Tick, Exhausted };
  Kind kind = None;
  int x = 0, y = 0;    // screen coordinates
  int button = 1;      // 1 left, 3 right
  int clicks = 1;      // 2 on the second press of a double click
  int wheel = 0;       // notches of the wheel, away from the user above 0
  UINT vk = 0;
  bool repeat = false;
  std::string text;    // UTF-8
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual bool IsHeadless() const = 0;
  virtual std::int64_t Now() = 0;  // milliseconds
  // The next input, or Tick when the time nextDue (-1: none) has come first.
  virtual InputEvent Next(std::int64_t nextDue) = 0;
  virtual void Present(const Canvas& screen) = 0;
  virtual void TextInput(bool on, const CRect& caret) { (void)on; (void)caret; }
  virtual void SetTitle(const std::string& utf8) { (void)utf8; }
  virtual void SetIcon(const Canvas& picture) { (void)picture; }
};

std::unique_ptr<Backend> MakeHeadlessBackend();
// null (with *error) when no display can be opened.
std::unique_ptr<Backend> MakeSdlBackend(std::string* error);

class Kit {
 public:
  static Kit& Get();

  Backend& backend();
  void SetBackend(std::unique_ptr<Backend> backend);
  std::int64_t Now() { return backend().Now(); }

  void Push(CDialog* dialog);
  void Pop(CDialog* dialog);
  CDialog* Top() const { return stack_.empty() ? nullptr : stack_.back(); }
  const std::vector<CDialog*>& Stack() const { return stack_; }
  bool IsOpen(const CDialog* dialog) const;
  void RunOnce();

  void SetTimer(CWnd* wnd, UINT_PTR id, UINT ms);
  bool KillTimer(CWnd* wnd, UINT_PTR id);
  void KillTimers(CWnd* wnd);
  // A window going away: no timer, focus, capture or drag may point to it.
  void Forget(CWnd* wnd);

  void Paint(CDialog* dialog);
  void MarkDirty() { dirty_ = true; }
  // Composes the screen and shows it, when anything was drawn (not during a paint).
  void Flush();
  void Compose(Canvas* out) const;
  const Canvas& Screen();
  // The program's window icon (one window per process).
  void SetIcon(const Canvas& picture);
  const Canvas& Icon() const { return icon_; }

  CWnd* Focus() const;
  void SetFocus(CWnd* wnd);
  void BeginDrag(CDialog* dialog, CPoint screenPoint);
  void UpdateTextInput();

 private:
  Kit() = default;
  struct Timer {
    CWnd* wnd;
    UINT_PTR id;
    int period;
    std::int64_t due;
    std::uint64_t seq;
  };
  std::int64_t NextDue() const;
  void FireDue();
  void Dispatch(const InputEvent& ev);
  void DispatchKey(CDialog* top, const InputEvent& ev);

  std::unique_ptr<Backend> backend_;
  std::vector<CDialog*> stack_;
  std::vector<Timer> timers_;
  std::uint64_t timerSeq_ = 0;
  Canvas screen_;
  Canvas icon_;
  bool dirty_ = true;
  int painting_ = 0;
  CWnd* mouseOwner_ = nullptr;
  UINT buttons_ = 0;
  CDialog* dragging_ = nullptr;
  CPoint dragFrom_;
  CRect dragRect_;
  bool textInput_ = false;
};

}  // namespace ui
