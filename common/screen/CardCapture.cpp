/*
 * Counts reader start keys and appends the low byte of each later key to the keys text. End
 * returns the text and clears it with the count; CardNumber reads digits within 30 keys.
 */
#include "common/screen/CardCapture.h"

#include "common/screen/LoginText.h"
#include "platform/ui/WinTypes.h"

namespace {

constexpr size_t kCardWindow = 30;

}  // namespace

bool CardCapture::Key(unsigned vk) {
  if (vk == VK_SHIFT || vk == VK_OEM_1) {
    // Only the first start clears keys left by an earlier or reset capture; later starts only add
    // to the count.
    if (starts_++ == 0) keys_ = "";
    return true;
  }
  if (starts_ == 0) return false;
  keys_ = keys_.Get() + static_cast<char>(vk & 0xFF);
  return true;
}

std::string CardCapture::End() {
  starts_ = 0;
  std::string held = keys_.Get();
  keys_ = "";
  return held;
}

std::string CardCapture::CardNumber(const std::string& keys) { return logintext::FirstDigitRun(keys, kCardWindow); }
