#pragma once
// What the menu screen's views and its key map share: where each page keeps its paging
// counters, and the slot rules of the second group.
#include <string>

#include "backoffice/shell/Proc.h"

namespace bex::menu {

inline constexpr int kFirstPage = 11;
inline constexpr int kLastPage = 18;
// Line skins: a plain line, a group or set meal (or a taste the food offers), sold out.
inline constexpr int kPlainSkin = 51;
inline constexpr int kMarkedSkin = 53;
inline constexpr int kSoldOutSkin = 55;

// The paging counters of a page's list (11-18). The category list (17) pages with the
// food list's current page and keeps only its own last page.
inline ListPaging& Paging(CProc& proc, int page) {
  return proc.view.paging[static_cast<size_t>(page - kFirstPage)];
}
// The current food: the first page selection.
inline std::string& CurrentFood(CProc& proc) { return proc.view.selection[0]; }

// Binds a cursor to its table image on first use; afterwards it recounts the records, so
// a record appended to the image is seen.
void Bind(CMemDbf& cursor, TableImage& image);
// The header area (slot 100, when its soft_no is "TTLE") takes the text.
void SetHeader(CProc& proc, const std::string& text);
// A line area back to empty: skin 51, a blank caption, no texts, no line key.
void ClearLine(CProc& proc, int slot);

}  // namespace bex::menu
