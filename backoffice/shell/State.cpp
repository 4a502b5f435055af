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

bool CaptureKey(unsigned vk) {
  State& s = state();
  if (vk == 16 || vk == 186) {
    if (s.burst_count++ == 0) s.capture_text.clear();
    return true;
  }
  if (s.burst_count == 0) return false;
  s.capture_text += static_cast<char>(vk);
  return true;
}

std::string EndCapture() {
  State& s = state();
  std::string keys;
  keys.swap(s.capture_text);
  s.burst_count = 0;
  return keys;
}

void SetRunSwitches() {
  storage::DebugSwitch() = true;
  storage::FieldNameMessageHook() = [](const std::string& name) { ShowMessageBox("字段名称不对!\n" + name, "bex"); };
  CMemDbf::SetBackOfficeDefault(true);
}

}  // namespace bex
