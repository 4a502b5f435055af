/*
 * Copies a region of a bitmap onto a device context, and does nothing when either one is null.
 */
#include "common/core/Proc.h"
#include "platform/ui/DC.h"

void CProc::DrawBitmap(int x, int y, int width, int height, CDC* dc, CBitmap* bitmap, int srcX,
                       int srcY) {
  if (!dc || !bitmap) return;
  ui::BlitBitmap(dc, x, y, width, height, bitmap, srcX, srcY);
}
