/*
 * Runs the kit's single event loop over a stack of modal dialogs. Push and Pop keep the stack.
 * RunOnce paints the dialogs that asked for it and presents the composed screen. It then asks the
 * back end for one event, waiting no longer than the earliest timer, and either fires due timers
 * or dispatches input. Input reaches only the top dialog, its focused control or the child under
 * the pointer. Compose layers the dialogs' own surfaces into one screen. Timers, mouse capture, a
 * window drag and text-input state live here and are cleared when the windows they name close or
 * are forgotten.
 */
#include "platform/ui/Kit.h"

#include <algorithm>
#include <cstdio>

#include "platform/system/StationConfig.h"
#include "platform/ui/Text.h"

namespace ui {

Kit& Kit::Get() {
  static Kit kit;
  return kit;
}

Backend& Kit::backend() {
  // Created on first use: headless when the station configuration asks for it, otherwise SDL. When
  // SDL has no display it falls back to headless, so the program still runs.
  if (!backend_) {
    if (StationConfig::Get().BoolValue("headless", false)) {
      backend_ = MakeHeadlessBackend();
    } else {
      std::string error;
      backend_ = MakeSdlBackend(&error);
      if (!backend_) {
        std::fprintf(stderr, "kuv: no display (%s); running without a screen\n", error.c_str());
        backend_ = MakeHeadlessBackend();
      }
    }
  }
  return *backend_;
}

void Kit::SetBackend(std::unique_ptr<Backend> backend) {
  // Timers are dropped with the old back end because they are timed on its clock. dirty_ makes the
  // next Flush present to the new one, and a false textInput_ lets UpdateTextInput report afresh.
  backend_ = std::move(backend);
  timers_.clear();
  dirty_ = true;
  textInput_ = false;
}

bool Kit::IsOpen(const CDialog* dialog) const {
  return dialog && std::find(stack_.begin(), stack_.end(), dialog) != stack_.end();
}

void Kit::Push(CDialog* dialog) {
  // Makes sure a back end exists before the dialog joins the stack; the title is converted from
  // GBK to UTF-8 for it.
  backend();
  stack_.push_back(dialog);
  if (!dialog->GetWindowText().empty()) backend().SetTitle(GbkToUtf8Text(dialog->GetWindowText()));
  dirty_ = true;
  UpdateTextInput();
}

namespace {
void CollectWindows(CWnd* w, std::vector<CWnd*>* out) {
  out->push_back(w);
  for (CWnd* c : w->Children()) CollectWindows(c, out);
}
}  // namespace

void Kit::Pop(CDialog* dialog) {
  std::vector<CWnd*> windows;
  // Walks the dialog and all its children, clearing their timers and mouse capture, so no timer
  // fires into a closed window and a later release does not reach one.
  CollectWindows(dialog, &windows);
  for (CWnd* w : windows) {
    KillTimers(w);
    if (mouseOwner_ == w) mouseOwner_ = nullptr;
  }
  if (dragging_ == dialog) dragging_ = nullptr;
  stack_.erase(std::remove(stack_.begin(), stack_.end(), dialog), stack_.end());
  // What was beneath is uncovered: it paints again, as after any window closes.
  if (CDialog* top = Top()) {
    top->needsPaint = true;
    top->needsErase = true;
  }
  dirty_ = true;
  // Presents the screen without the closed dialog at once.
  Flush();
  UpdateTextInput();
}

// For a window going away: drops every reference the kit holds to it, including the focus of any
// dialog on the stack, and removes it from the stack if it is a dialog.
void Kit::Forget(CWnd* wnd) {
  KillTimers(wnd);
  if (mouseOwner_ == wnd) mouseOwner_ = nullptr;
  if (dragging_ == wnd) dragging_ = nullptr;
  for (CDialog* d : stack_)
    if (d->focus == wnd) d->focus = nullptr;
  stack_.erase(std::remove(stack_.begin(), stack_.end(), wnd), stack_.end());
}

void Kit::SetTimer(CWnd* wnd, UINT_PTR id, UINT ms) {
  // Periods under 16 ms are raised to 16, and very large UINT values are clamped to fit an int;
  // SetTimer(w, 1, 5) therefore ticks every 16 ms.
  int period = std::max<int>(16, static_cast<int>(std::min<UINT>(ms, 0x7FFFFFFF)));
  std::int64_t due = Now() + period;
  // Setting an id that already exists restarts it from now under a new seq, which lets FireDue
  // tell a reset timer from the copy it collected.
  for (Timer& t : timers_)
    if (t.wnd == wnd && t.id == id) {
      t.period = period;
      t.due = due;
      t.seq = ++timerSeq_;
      return;
    }
  timers_.push_back(Timer{wnd, id, period, due, ++timerSeq_});
}

bool Kit::KillTimer(CWnd* wnd, UINT_PTR id) {
  auto it = std::find_if(timers_.begin(), timers_.end(),
                         [&](const Timer& t) { return t.wnd == wnd && t.id == id; });
  if (it == timers_.end()) return false;
  timers_.erase(it);
  return true;
}

void Kit::KillTimers(CWnd* wnd) {
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.wnd == wnd; }),
                timers_.end());
}

// -1 when no timer belongs to a dialog on the stack. Timers of windows whose dialog is not open
// are skipped and keep their due time.
std::int64_t Kit::NextDue() const {
  std::int64_t next = -1;
  for (const Timer& t : timers_) {
    if (!IsOpen(t.wnd->TopLevel())) continue;
    if (next < 0 || t.due < next) next = t.due;
  }
  return next;
}

void Kit::FireDue() {
  std::int64_t now = Now();
  // Due timers are collected first and fired afterwards in due order, with ties going by the order
  // they were set, because a handler may kill, reset or add timers.
  std::vector<Timer> due;
  for (const Timer& t : timers_)
    if (t.due <= now && IsOpen(t.wnd->TopLevel())) due.push_back(t);
  std::sort(due.begin(), due.end(), [](const Timer& a, const Timer& b) {
    return a.due != b.due ? a.due < b.due : a.seq < b.seq;
  });
  for (const Timer& d : due) {
    // An earlier handler may have killed or reset this timer.
    auto it = std::find_if(timers_.begin(), timers_.end(),
                           [&](const Timer& t) { return t.wnd == d.wnd && t.id == d.id && t.seq == d.seq; });
    if (it == timers_.end() || it->due > now) continue;
    it->due += it->period;
    // Example: period 100, due 1000, now 1350. Due becomes 1100, which is still past, so it is set
    // to 1450; one call stands for all the missed ticks.
    if (it->due <= now) it->due = now + it->period;  // ticks missed while busy are not queued up
    // The due time is moved on before the handler runs, so a SetTimer or KillTimer inside the
    // handler has the last word.
    d.wnd->OnTimer(d.id);
  }
}

void Kit::RunOnce() {
  // Iterates over a copy because painting may push or pop dialogs.
  std::vector<CDialog*> stack = stack_;
  for (CDialog* d : stack)
    if (d->needsPaint && !d->Ended() && IsOpen(d)) Paint(d);
  Flush();
  // Waits for the next event or timer; the headless back end advances its script instead.
  InputEvent ev = backend().Next(NextDue());
  switch (ev.kind) {
    case InputEvent::Tick: FireDue(); break;
    case InputEvent::Exhausted:
      if (CDialog* top = Top()) top->EndDialog(-1);
      break;
    case InputEvent::None: break;
    default: Dispatch(ev); break;
  }
}

void Kit::Paint(CDialog* d) {
  d->needsPaint = false;
  bool erase = d->needsErase;
  d->needsErase = false;
  // painting_ keeps Flush from presenting a half-drawn frame. The erase comes first, then the
  // dialog, then each child over it. The children are copied because a paint may add or remove
  // some.
  ++painting_;
  if (erase) {
    CClientDC dc(d);
    d->OnEraseBkgnd(&dc);
  }
  d->OnPaint();
  for (CWnd* c : std::vector<CWnd*>(d->Children())) c->RepaintControl();
  --painting_;
  dirty_ = true;
}

void Kit::Flush() {
  if (painting_ > 0 || !dirty_ || !backend_) return;
  Compose(&screen_);
  backend_->Present(screen_);
  dirty_ = false;
}

void Kit::Compose(Canvas* out) const {
  if (out->Width() != kScreenWidth || out->Height() != kScreenHeight) out->Resize(kScreenWidth, kScreenHeight);
  // From the topmost opaque dialog that covers the whole screen; the screen is filled
  // only when none does.
  size_t start = 0;
  // Example: a full-screen main window under a small box makes start the main window; nothing
  // beneath it is drawn and no fill is needed. A dialog with a region never counts as cover,
  // because the parts outside its region show through.
  bool covered = false;
  for (size_t i = stack_.size(); i-- > 0;) {
    const CDialog* d = stack_[i];
    CRect r = d->WindowRect();
    if (!d->region && d->IsWindowVisible() && r.left <= 0 && r.top <= 0 && r.right >= kScreenWidth &&
        r.bottom >= kScreenHeight) {
      start = i;
      covered = true;
      break;
    }
  }
  if (!covered) out->Fill(CRect(0, 0, kScreenWidth, kScreenHeight), 0);
  for (size_t i = start; i < stack_.size(); ++i) {
    CDialog* d = stack_[i];
    if (!d->IsWindowVisible()) continue;
    CRect r = d->WindowRect();
    const Canvas& s = d->Surface();
    if (!d->region) {
      out->Copy(r.left, r.top, s.Width(), s.Height(), s, 0, 0);
    } else {
      // A region dialog copies only its region's rectangles, so whatever lies beneath shows
      // everywhere else.
      for (const CRect& part : d->region->Rects())
        out->Copy(r.left + part.left, r.top + part.top, part.Width(), part.Height(), s, part.left, part.top);
    }
  }
}

const Canvas& Kit::Screen() {
  // Composes afresh even during painting, so callers such as tests see the surfaces as they are
  // now.
  Compose(&screen_);
  return screen_;
}

CWnd* Kit::Focus() const {
  CDialog* top = Top();
  if (!top) return nullptr;
  // The keyboard target is the top dialog's focused control, or the dialog itself.
  return top->focus ? top->focus : top;
}

void Kit::SetFocus(CWnd* wnd) {
  CDialog* d = wnd ? wnd->TopLevel() : nullptr;
  if (!d) return;
  // Focus on the dialog itself is stored as null. The old window gets OnKillFocus before the new
  // one gets OnSetFocus.
  CWnd* target = wnd == d ? nullptr : wnd;
  if (d->focus == target) return;
  CWnd* old = d->focus;
  d->focus = target;
  if (old) old->OnKillFocus();
  if (target) target->OnSetFocus();
  UpdateTextInput();
}

void Kit::UpdateTextInput() {
  if (!backend_) return;
  CDialog* top = Top();
  CWnd* f = top ? top->focus : nullptr;
  // The input method is on only for a writable edit control. Its caret, or the whole control when
  // it reports none, is passed to the back end.
  bool want = f && f->GetClassName() == "Edit" && !(f->GetStyle() & ES_READONLY);
  CRect caret;
  if (f && !f->CaretRect(&caret)) f->GetWindowRect(&caret);
  // The call repeats while input is on even when nothing else changed, so the back end follows the
  // caret as it moves.
  if (want != textInput_ || want) backend_->TextInput(want, caret);
  textInput_ = want;
}

void Kit::BeginDrag(CDialog* dialog, CPoint screenPoint) {
  dragging_ = dialog;
  dragFrom_ = screenPoint;
  dragRect_ = dialog->WindowRect();
}

void Kit::Dispatch(const InputEvent& ev) {
  CDialog* top = Top();
  if (!top) return;
  switch (ev.kind) {
    case InputEvent::KeyDown:
    case InputEvent::KeyUp: DispatchKey(top, ev); return;
    case InputEvent::Text:
    case InputEvent::Editing: {
      std::string gbk;
      CWnd* target = top->focus ? top->focus : top;
      // Typed UTF-8 is converted to GBK, the text form the dialogs use.
      if (!TypedTextToGbk(ev.text, &gbk)) {
        // No GBK form: refused, and the control that would have taken it is told.
        if (ev.kind == InputEvent::Text) target->OnTextRefused(ev.text);
        return;
      }
      if (ev.kind == InputEvent::Text)
        target->OnTextInput(gbk);
      else
        target->OnTextEditing(gbk);
      return;
    }
    case InputEvent::Close: top->OnClose(); return;
    default: break;
  }

  // Mouse.
  CPoint sp(ev.x, ev.y);
  UINT bit = ev.button == 3 ? MK_RBUTTON : MK_LBUTTON;
  // While a drag runs, each move shifts the dragged dialog by the pointer's travel from where the
  // drag began, and nothing else gets the move.
  if (ev.kind == InputEvent::MouseMove && dragging_) {
    CRect r = dragRect_;
    r.OffsetRect(sp.x - dragFrom_.x, sp.y - dragFrom_.y);
    dragging_->MoveWindow(r);
    dirty_ = true;
    Flush();
    return;
  }
  auto local = [&](CWnd* w) {
    CPoint p = sp;
    w->ScreenToClient(&p);
    return p;
  };
  if (ev.kind == InputEvent::MouseDown) {
    CRect tr = top->WindowRect();
    if (!tr.PtInRect(sp)) return;  // beside the modal dialog: nobody takes it
    // With a region, a press inside the rectangle but outside the region is dropped as well.
    if (top->region && !top->region->PtInRegion(sp.x - tr.left, sp.y - tr.top)) return;
    CWnd* target = top;
    CWnd* child = top->ChildAt(local(top));
    // A disabled child lets the press fall through to the dialog.
    if (child && child->IsWindowEnabled()) target = child;
    buttons_ |= bit;
    mouseOwner_ = target;
    // Even click counts are double-clicks: 2 is one, while 3 is a plain press again.
    bool dbl = ev.clicks >= 2 && ev.clicks % 2 == 0;
    CPoint p = local(target);
    if (bit == MK_LBUTTON)
      dbl ? target->OnLButtonDblClk(buttons_, p) : target->OnLButtonDown(buttons_, p);
    else
      dbl ? target->OnRButtonDblClk(buttons_, p) : target->OnRButtonDown(buttons_, p);
    return;
  }
  if (ev.kind == InputEvent::MouseUp) {
    if (dragging_) {
      dragging_ = nullptr;
      buttons_ &= ~bit;
      return;
    }
    // The release goes where the press went, so a pressed key is always let go;
    // but not to a dialog that another has covered since (it takes no input then).
    if (mouseOwner_ && mouseOwner_->TopLevel() != top) mouseOwner_ = nullptr;
    CWnd* target = mouseOwner_ ? mouseOwner_ : top;
    if (!mouseOwner_ && !top->WindowRect().PtInRect(sp)) return;
    buttons_ &= ~bit;
    // Capture ends only when every button is up, so releasing one of two held buttons keeps the
    // owner.
    if (!buttons_) mouseOwner_ = nullptr;
    CPoint p = local(target);
    if (bit == MK_LBUTTON)
      target->OnLButtonUp(buttons_, p);
    else
      target->OnRButtonUp(buttons_, p);
    return;
  }
  if (ev.kind == InputEvent::MouseWheel) {
    // The window under the pointer takes the wheel, else its dialog.
    if (!top->WindowRect().PtInRect(sp)) return;
    CWnd* child = top->ChildAt(local(top));
    // Each notch counts 120, clamped to a short: 3 notches give 360.
    const short delta = static_cast<short>(std::clamp(ev.wheel * 120, -32768, 32767));
    // The child gets the wheel first; when it returns false, the dialog gets it.
    if (child && child->IsWindowEnabled() && child->OnMouseWheel(buttons_, delta, sp)) return;
    top->OnMouseWheel(buttons_, delta, sp);
    return;
  }
  if (ev.kind == InputEvent::MouseMove) {
    // While a button is held, moves go to the window that took the press, even outside the dialog.
    CWnd* target = mouseOwner_;
    if (!target) {
      if (!top->WindowRect().PtInRect(sp)) return;
      target = top;
      CWnd* child = top->ChildAt(local(top));
      if (child && child->IsWindowEnabled()) target = child;
    }
    target->OnMouseMove(buttons_, local(target));
  }
}

void Kit::DispatchKey(CDialog* top, const InputEvent& ev) {
  CWnd* f = top->focus;
  UINT vk = ev.vk;
  // Flags in the framework's key form: 0x4000 marks an auto-repeat, and a key-up also sets the
  // 0xC000 bits.
  UINT flags = ev.repeat ? 0x4000 : 0;
  if (ev.kind == InputEvent::KeyUp) {
    (f && f->WantsKey(vk) ? f : static_cast<CWnd*>(top))->OnKeyUp(vk, 1, flags | 0xC000);
    return;
  }
  if (vk == VK_F1) {  // help only, never a key
    HELPINFO info;
    info.iCtrlId = f ? f->GetDlgCtrlID() : 0;
    top->OnHelpInfo(&info);
    return;
  }
  // A focused control that wants the key gets it before Return, Escape and Tab are treated as
  // dialog keys.
  if (f && f->WantsKey(vk)) {
    f->OnKeyDown(vk, 1, flags);
    return;
  }
  if (vk == VK_RETURN) {
    // On a focused button, Return acts as its click and sends the button's id to OnCommand;
    // otherwise it is the default OK.
    if (f && f->GetClassName() == "Button")
      top->OnCommand(f->GetDlgCtrlID());
    else
      top->OnOK();
    return;
  }
  if (vk == VK_ESCAPE) {
    top->OnCancel();
    return;
  }
  if (vk == VK_TAB) {
    std::vector<CWnd*> stops;
    for (CWnd* c : top->Children())
      if (c->TakesFocus() && c->IsWindowVisible() && c->IsWindowEnabled() && (c->GetStyle() & WS_TABSTOP))
        stops.push_back(c);
    if (!stops.empty()) {
      auto it = std::find(stops.begin(), stops.end(), f);
      // Example: stops A, B, C with C focused gives (2 + 1) % 3 = 0, which is A; focus on no stop
      // also starts at A. With no stops, Tab falls through to the dialog's OnKeyDown.
      size_t i = it == stops.end() ? 0 : (static_cast<size_t>(it - stops.begin()) + 1) % stops.size();
      SetFocus(stops[i]);
      return;
    }
  }
  top->OnKeyDown(vk, 1, flags);
}

void Kit::SetIcon(const Canvas& picture) {
  // Stored so Icon() can return it; the back end is given the stored copy.
  icon_ = picture;
  backend().SetIcon(icon_);
}

}  // namespace ui
