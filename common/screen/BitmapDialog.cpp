/*
 * A dialog that holds one background bitmap, either owned (adopted after loading or copying) or
 * borrowed (SetBitmap with a pointer). Each setter first frees any owned bitmap through
 * FreeBitmap, and the ownership flag decides whether it is deleted. Once a bitmap is set,
 * MakeWindowRgn reshapes the window to the bitmap's non-transparent pixels if transparency is on,
 * or to the whole rectangle otherwise. OnEraseBkgnd paints the bitmap, and OnCtlColor gives static
 * controls a hollow brush.
 */
#include "common/screen/BitmapDialog.h"

namespace {

// A bitmap of its own loaded from the resource, or null when it does not load.
template <typename Resource>
std::unique_ptr<CBitmap> LoadResource(Resource resource) {
  auto bitmap = std::make_unique<CBitmap>();
  if (!bitmap->LoadBitmap(resource)) return nullptr;
  return bitmap;
}

}  // namespace

CBitmapDialog::CBitmapDialog(UINT nIDTemplate, CWnd* pParent, LPCTSTR lpszBitmapName, UINT nBitmapId,
                             int nIgnored, CBitmap* pBitmap)
    : CDialog(nIDTemplate, pParent) {
  // Construction only records the background; the window does not exist yet, so MakeWindowRgn
  // returns early and OnInitDialog shapes the window later.
  Init(lpszBitmapName, nBitmapId, nIgnored, pBitmap);
}

CBitmapDialog::CBitmapDialog(LPCTSTR lpszTemplateName, CWnd* pParent, LPCTSTR lpszBitmapName,
                             UINT nBitmapId, int nIgnored, CBitmap* pBitmap)
    : CDialog(lpszTemplateName, pParent) {
  Init(lpszBitmapName, nBitmapId, nIgnored, pBitmap);
}

CBitmapDialog::CBitmapDialog(LPCTSTR lpszBitmapName, UINT nBitmapId, int nIgnored, CBitmap* pBitmap)
    : CDialog(0u, nullptr) {
  Init(lpszBitmapName, nBitmapId, nIgnored, pBitmap);
}

CBitmapDialog::~CBitmapDialog() { FreeBitmap(); }

void CBitmapDialog::Init(LPCTSTR lpszBitmapName, UINT nBitmapId, int, CBitmap* pBitmap) {
  m_bTransparent = FALSE;
  m_bStaticTransparent = TRUE;
  m_brushHollow = GetStockBrush(NULL_BRUSH);
  m_bClickAnywhereMove = FALSE;
  m_bOwnsBitmap = FALSE;
  m_bHasBitmap = FALSE;
  m_pBitmap = nullptr;
  // A bitmap name takes precedence over an id, and an id over a pointer.
  if (lpszBitmapName)
    SetBitmap(lpszBitmapName, nullptr);
  else if (nBitmapId != 0)
    SetBitmap(nBitmapId);
  else if (pBitmap)
    SetBitmap(pBitmap);
}

// A resource name wins over a file name. A file is loaded into a local bitmap and then copied, so
// the dialog owns its background. The old background is freed first, so a failed load leaves none.
BOOL CBitmapDialog::SetBitmap(LPCTSTR lpszResourceName, LPCTSTR lpszFileName) {
  FreeBitmap();
  if (lpszResourceName) return AdoptBitmap(LoadResource(lpszResourceName));
  if (!lpszFileName) return FALSE;
  CBitmap file;
  if (!file.LoadFromFile(lpszFileName)) return FALSE;
  return CopyBitmap(&file);
}

BOOL CBitmapDialog::SetBitmap(UINT nBitmapId) {
  FreeBitmap();
  return AdoptBitmap(LoadResource(nBitmapId));
}

// A borrowed bitmap is never deleted by FreeBitmap, because the ownership flag stays FALSE.
BOOL CBitmapDialog::SetBitmap(CBitmap* pBitmap) {
  if (pBitmap && pBitmap == m_pBitmap && m_bHasBitmap) {
    // Already the background: freeing it first would delete what we are about to take.
    MakeWindowRgn();
    return TRUE;
  }
  FreeBitmap();
  if (!pBitmap) return FALSE;
  m_pBitmap = pBitmap;  // the caller's: never deleted here
  m_bHasBitmap = TRUE;
  MakeWindowRgn();
  return TRUE;
}

// A source that is missing or not loaded, or a copy that cannot be created, leaves the dialog with
// no background.
BOOL CBitmapDialog::CopyBitmap(CBitmap* pSource) {
  if (!pSource || !pSource->IsLoaded()) {
    FreeBitmap();
    return FALSE;
  }
  // Copy before the old background goes: the source may be that background.
  CSize size = pSource->GetSize();
  CDC from, to;
  from.CreateCompatibleDC(nullptr);
  from.SelectObject(pSource);
  auto bitmap = std::make_unique<CBitmap>();
  if (!bitmap->CreateCompatibleBitmap(&from, size.cx, size.cy)) {
    FreeBitmap();
    return FALSE;
  }
  to.CreateCompatibleDC(&from);
  to.SelectObject(bitmap.get());
  to.BitBlt(0, 0, size.cx, size.cy, &from, 0, 0, SRCCOPY);
  to.DeleteDC();
  from.DeleteDC();
  FreeBitmap();
  return AdoptBitmap(std::move(bitmap));
}

BOOL CBitmapDialog::AdoptBitmap(std::unique_ptr<CBitmap> bitmap) {
  if (!bitmap) return FALSE;
  m_pBitmap = bitmap.release();
  m_bOwnsBitmap = TRUE;
  m_bHasBitmap = TRUE;
  MakeWindowRgn();
  return TRUE;
}

void CBitmapDialog::FreeBitmap() {
  // Only owned bitmaps are deleted. A borrowed one is just forgotten.
  if (m_bOwnsBitmap && m_pBitmap) {
    m_pBitmap->DeleteObject();
    delete m_pBitmap;
  }
  m_pBitmap = nullptr;
  m_bOwnsBitmap = FALSE;
  m_bHasBitmap = FALSE;
}

void CBitmapDialog::SetTransColor(COLORREF color) {
  m_colTrans = color;
  MakeWindowRgn();
}

// The region is in window coordinates, so client pixels are shifted by the client origin's offset.
// Example: window left 100 and client origin x 104 give offX 4.
void CBitmapDialog::MakeWindowRgn() {
  // Before the window exists there is nothing to shape; OnInitDialog shapes it then.
  if (!IsWindow()) return;
  CRect window;
  GetWindowRect(&window);
  CRect client;
  GetClientRect(&client);
  CPoint clientOrigin(0, 0);
  ClientToScreen(&clientOrigin);
  int offX = clientOrigin.x - window.left, offY = clientOrigin.y - window.top;

  CRgn region;
  // Without a background there is nothing to cut by: a transparent window would
  // shrink to its frame and vanish, so it keeps its whole rectangle.
  if (!m_bTransparent || !m_bHasBitmap || !m_pBitmap) {
    region.CreateRectRgn(0, 0, window.Width(), window.Height());
    SetWindowRgn(&region, TRUE);
    return;
  }
  // The frame (window less client), then every run of non-transparent pixels.
  CRgn whole, inner;
  whole.CreateRectRgn(0, 0, window.Width(), window.Height());
  inner.CreateRectRgn(offX, offY, offX + client.Width(), offY + client.Height());
  region.CombineRgn(&whole, &inner, RGN_DIFF);
  const Canvas& pixels = m_pBitmap->Pixels();
  int width = std::min(pixels.Width(), client.Width());
  int height = std::min(pixels.Height(), client.Height());
  CRgn run;
  // Collects each row's runs of non-transparent pixels. Example: a 6-pixel row with a transparent
  // pixel at x 2 adds runs [0,2) and [3,6). Client area beyond the bitmap is left out of the
  // region.
  for (int y = 0; y < height; ++y) {
    int start = 0;
    for (int x = 0; x < width; ++x) {
      if (ColorFromPixel(pixels.At(x, y)) != m_colTrans) continue;
      if (x > start) {
        run.CreateRectRgn(offX + start, offY + y, offX + x, offY + y + 1);
        region.CombineRgn(&region, &run, RGN_OR);
      }
      start = x + 1;
    }
    if (width > start) {
      run.CreateRectRgn(offX + start, offY + y, offX + width, offY + y + 1);
      region.CombineRgn(&region, &run, RGN_OR);
    }
  }
  SetWindowRgn(&region, TRUE);
}

BOOL CBitmapDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_bHasBitmap) MakeWindowRgn();
  return TRUE;
}

// Copies the bitmap at its own size to the top-left corner. The old object is selected back into
// the memory DC before the DC is deleted.
BOOL CBitmapDialog::OnEraseBkgnd(CDC* pDC) {
  if (!m_bHasBitmap || !m_pBitmap) return CDialog::OnEraseBkgnd(pDC);
  CDC memory;
  memory.CreateCompatibleDC(pDC);
  CBitmap* old = memory.SelectObject(m_pBitmap);
  CSize size = m_pBitmap->GetSize();
  pDC->BitBlt(0, 0, size.cx, size.cy, &memory, 0, 0, SRCCOPY);
  memory.SelectObject(old);
  memory.DeleteDC();
  return TRUE;
}

void CBitmapDialog::OnLButtonDown(UINT nFlags, CPoint point) {
  CDialog::OnLButtonDown(nFlags, point);
  if (m_bClickAnywhereMove) BeginDrag(point);
}

CBrush* CBitmapDialog::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  CBrush* brush = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  if (m_bStaticTransparent && nCtlColor == CTLCOLOR_STATIC) {
    // Trackbars keep the default brush; other static controls get a transparent text background
    // and the hollow brush.
    if (pWnd && pWnd->GetClassName() == "msctls_trackbar32") return brush;
    pDC->SetBkMode(TRANSPARENT);
    return m_brushHollow;
  }
  return brush;
}
