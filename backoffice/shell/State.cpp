/*
 * Keeps the one program State behind a static pointer that ResetState replaces whole, and runs the
 * key capture through it. CaptureWatch reads its burst count to decide when a dialog's capture
 * ends.
 */
#include "backoffice/shell/State.h"

#include <memory>

#include "common/core/MessageHook.h"
#include "storage/FieldText.h"
#include "storage/MemDbf.h"

namespace bex {

namespace {
std::unique_ptr<State>& Instance() {
  static std::unique_ptr<State> s = std::make_unique<State>();
  return s;
}
}  // namespace

State& state() { return *Instance(); }

void ResetState() { Instance() = std::make_unique<State>(); }

bool CaptureKey(unsigned vk) { return state().capture.Key(vk); }

std::string EndCapture() { return state().capture.End(); }

void EndLoneCapture() {
  if (state().burst_count == 1) EndCapture();
}

bool CaptureWatch::Key(unsigned vk) {
  if (!CaptureKey(vk)) return false;
  quiet_ = false;
  return true;
}

std::optional<std::string> CaptureWatch::Tick() {
  if (state().burst_count != 1) return std::nullopt;
  // A key clears quiet_, so a lone capture ends only after a whole tick without keys: the first
  // quiet tick arms it, the next ends it.
  if (!quiet_) {
    quiet_ = true;
    return std::nullopt;
  }
  return EndCapture();
}

CaptureWatch::Ended CaptureWatch::Enter(std::string* keys) {
  // Read before EndCapture, which sets the burst count back to 0.
  const int starts = state().burst_count;
  if (starts == 0) return Ended::kNone;
  *keys = EndCapture();
  return starts >= 2 ? Ended::kSwipe : Ended::kLone;
}

void SetRunSwitches() {
  storage::DebugSwitch() = true;
  storage::FieldNameMessageHook() = [](const std::string& name) { ShowMessageBox("字段名称不对!\n" + name, "bex"); };
  CMemDbf::SetBackOfficeDefault(true);
}

}  // namespace bex
