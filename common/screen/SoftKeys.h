#pragma once
// Soft keys: the rectangles of a screen's page, read from its layout table, painted
// from the screen's skin and pressed with the mouse or by their key code.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Bitmap.h"
#include "platform/ui/DC.h"
#include "platform/ui/WinTypes.h"

class CMemDbf;

// One key of a page, as its layout record gives it (plus the list position that the
// prompt's pick lists set).
struct SoftKey {
  std::string code{};     // soft_no, as stored
  std::string caption{};  // soft_name or soft_namc, trimmed
  std::string memo{};     // soft_memo, trimmed
  int page = 0;         // soft_level
  int left = 0, top = 0, right = 0, bottom = 0;  // edges included
  int show = 0;         // skin slot of the normal picture; below 0 for none
  int hide = 0;         // skin slot of the pressed picture
  int key = 0;          // soft_key
  int level = 0;        // sys_func
  int action = 0;       // sys_proc
  int list_pos = 0;

  // A key whose left lies beyond its right (or top below bottom) contains nothing.
  bool Contains(CPoint p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
  // The rectangle as the drawing calls take it (right and bottom outside).
  CRect Rect() const { return CRect(left, top, right + 1, bottom + 1); }
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
  void Clear() { *this = SoftKey(); }
};

// The key of the cursor's current layout record, its caption from captionField.
SoftKey ReadSoftKey(CMemDbf& cursor, const std::string& captionField);

// Fills slots[0..count) with the records of the page in table order: a record belongs
// to the page when sys_func + sys_proc is 1 or more and soft_level equals the page.
// The caption comes from soft_name in the second language, else soft_namc. Slots left
// over are emptied. Returns the number of slots filled.
int LoadSoftKeyPage(CMemDbf& cursor, int page, bool secondLanguage, SoftKey* slots, int count);
inline int LoadSoftKeyPage(CMemDbf& cursor, int page, bool secondLanguage, std::vector<SoftKey>& slots) {
  return LoadSoftKeyPage(cursor, page, secondLanguage, slots.data(), static_cast<int>(slots.size()));
}

// The first of slots[0..count), in slot order, that contains the point and that accept
// takes (null: any); -1 when none.
template <typename Accept>
int SoftKeyAt(const SoftKey* slots, int count, CPoint p, Accept accept) {
  for (int i = 0; i < count; ++i)
    if (slots[i].Contains(p) && accept(slots[i])) return i;
  return -1;
}
inline int SoftKeyAt(const SoftKey* slots, int count, CPoint p) {
  return SoftKeyAt(slots, count, p, [](const SoftKey&) { return true; });
}

// The first slot whose key code is the given one; -1 when none.
int SoftKeyByCode(const SoftKey* slots, int count, int keyCode);

// Where a soft key leads: a key of the screen's own level is one of its actions; any
// other level leaves the screen for that level, entered at the menu step sys_proc.
struct SoftKeyTarget {
  bool leaves = false;
  int level = 0;
  int step = 0;
};
inline SoftKeyTarget TargetOf(const SoftKey& key, int currentLevel) {
  if (key.level == currentLevel) return {false, key.level, key.action};
  return {true, key.level, key.action};
}

// A screen's skin: its bitmaps by slot. Slot numbers come from data, so a slot outside
// the array, or one whose bitmap was not loaded, yields nothing.
class SkinSet {
 public:
  explicit SkinSet(int slots = 0) : bitmaps_(slots) {}
  int Size() const { return static_cast<int>(bitmaps_.size()); }
  void Resize(int slots) { bitmaps_.resize(slots); }
  // Loads resource id into the slot; false when the slot is outside or the load fails.
  bool Load(int slot, UINT id);
  // The loaded bitmap of the slot, or null.
  const CBitmap* Get(int slot) const;
  // Blits the slot's picture (from its origin, or from src) at x, y; nothing for a
  // slot that has no picture.
  bool Draw(CDC* dc, int slot, int x, int y, int width, int height, int srcX = 0, int srcY = 0) const;
  // The key's picture over its rectangle: the normal one, or the pressed one.
  bool DrawKey(CDC* dc, const SoftKey& key, bool pressed) const;

 private:
  std::vector<std::unique_ptr<CBitmap>> bitmaps_;
};
