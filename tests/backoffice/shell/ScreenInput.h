#pragma once
// What the back office's screen tests type and click on the headless kit: keys as the
// keyboard sends them, and the text entry's two painted buttons.
#include <string>

#include "platform/ui/Headless.h"
#include "platform/ui/WinTypes.h"

namespace bextest {

inline std::string Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// '.' and '-' as VK_OEM_PERIOD and VK_OEM_MINUS.
inline void Keys(const std::string& text) {
  for (char c : text) ui::headless::Key(c == '.' ? 190 : c == '-' ? 189 : static_cast<UINT>(c));
}
inline void Enter() { ui::headless::Key(VK_RETURN); }
inline void Esc() { ui::headless::Key(VK_ESCAPE); }

// The text entry is centred on the 800 by 600 screen.
constexpr int kEntryLeft = (800 - 408) / 2, kEntryTop = (600 - 328) / 2;
inline void EntryConfirm() { ui::headless::Click(kEntryLeft + 280, kEntryTop + 280); }
inline void EntryCancel() { ui::headless::Click(kEntryLeft + 80, kEntryTop + 280); }
// Replaces the prefilled text of the entry with text and confirms it.
inline void EntryText(const std::string& utf8) {
  for (int i = 0; i < 48; ++i) ui::headless::Key(VK_BACK);
  if (!utf8.empty()) ui::headless::Type(utf8);
  EntryConfirm();
}

}  // namespace bextest
