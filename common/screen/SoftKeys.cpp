/*
 * Reads soft keys from a layout table cursor into fixed slots, finds a slot by its key code, and
 * keeps a screen's skin bitmaps by slot for painting. LoadSoftKeyPage walks the table from the top
 * on each call, moving the cursor, and fills slots through ReadSoftKey. SkinSet's Draw and DrawKey
 * return false whenever a slot has no loaded bitmap.
 */
#include "common/screen/SoftKeys.h"

#include "storage/MemDbf.h"

SoftKey ReadSoftKey(CMemDbf& cursor, const std::string& captionField) {
  SoftKey k;
  k.code = cursor.GetString("soft_no", false);
  k.caption = cursor.GetString(captionField, true);
  k.memo = cursor.GetString("soft_memo", true);
  k.page = cursor.GetInt("soft_level");
  k.left = cursor.GetInt("soft_x0");
  k.top = cursor.GetInt("soft_y0");
  k.right = cursor.GetInt("soft_x1");
  k.bottom = cursor.GetInt("soft_y1");
  k.show = cursor.GetInt("soft_show");
  k.hide = cursor.GetInt("soft_hide");
  k.key = cursor.GetInt("soft_key");
  k.level = cursor.GetInt("sys_func");
  k.action = cursor.GetInt("sys_proc");
  return k;
}

int LoadSoftKeyPage(CMemDbf& cursor, int page, bool secondLanguage, SoftKey* slots, int count) {
  const char* captionField = secondLanguage ? "soft_name" : "soft_namc";
  int filled = 0;
  cursor.GoTop();
  while (filled < count && !cursor.IsEof() && cursor.GetCount() > 0) {
    int level = cursor.GetInt("sys_func");
    int action = cursor.GetInt("sys_proc");
    int recordPage = cursor.GetInt("soft_level");
    // A record whose sys_func and sys_proc are both 0 is never taken, whatever its page.
    if (level + action >= 1 && recordPage == page) slots[filled++] = ReadSoftKey(cursor, captionField);
    cursor.Skip(1);
  }
  // Clearing the rest keeps keys of a previously loaded page from surviving in the slots.
  for (int i = filled; i < count; ++i) slots[i].Clear();
  return filled;
}

int SoftKeyByCode(const SoftKey* slots, int count, int keyCode) {
  for (int i = 0; i < count; ++i)
    if (slots[i].key == keyCode) return i;
  return -1;
}

bool SkinSet::Load(int slot, UINT id) {
  if (slot < 0 || slot >= Size()) return false;
  auto bitmap = std::make_unique<CBitmap>();
  if (!bitmap->LoadBitmap(id)) {
    // A failed load also empties the slot, so a bitmap from an earlier Load is not drawn in its
    // place.
    bitmaps_[slot].reset();
    return false;
  }
  bitmaps_[slot] = std::move(bitmap);
  return true;
}

const CBitmap* SkinSet::Get(int slot) const {
  if (slot < 0 || slot >= Size() || !bitmaps_[slot] || !bitmaps_[slot]->IsLoaded()) return nullptr;
  return bitmaps_[slot].get();
}

bool SkinSet::Draw(CDC* dc, int slot, int x, int y, int width, int height, int srcX, int srcY) const {
  const CBitmap* bitmap = Get(slot);
  if (bitmap == nullptr || width <= 0 || height <= 0) return false;
  ui::BlitBitmap(dc, x, y, width, height, bitmap, srcX, srcY);
  return true;
}

bool SkinSet::DrawKey(CDC* dc, const SoftKey& key, bool pressed) const {
  int slot = pressed ? key.hide : key.show;
  // A negative slot means no picture; Draw also refuses slots beyond Size and slots never loaded.
  if (slot < 0) return false;
  return Draw(dc, slot, key.left, key.top, key.Width(), key.Height());
}
