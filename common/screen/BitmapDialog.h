#pragma once
// The base of every screen and prompt of both programs: a dialog that can carry a
// background bitmap, erase itself with it, take the bitmap's shape, be dragged by its
// client area, and draws static text transparently.
#include <memory>

#include "platform/ui/Bitmap.h"
#include "platform/ui/DC.h"
#include "platform/ui/Wnd.h"

class CBitmapDialog : public CDialog {
 public:
  CBitmapDialog(UINT nIDTemplate, CWnd* pParent = nullptr, LPCTSTR lpszBitmapName = nullptr,
                UINT nBitmapId = 0, int nIgnored = 0, CBitmap* pBitmap = nullptr);
  CBitmapDialog(LPCTSTR lpszTemplateName, CWnd* pParent, LPCTSTR lpszBitmapName = nullptr,
                UINT nBitmapId = 0, int nIgnored = 0, CBitmap* pBitmap = nullptr);
  // Without a template.
  CBitmapDialog(LPCTSTR lpszBitmapName, UINT nBitmapId, int nIgnored, CBitmap* pBitmap);
  ~CBitmapDialog() override;

  BOOL SetBitmap(LPCTSTR lpszResourceName, LPCTSTR lpszFileName);
  BOOL SetBitmap(UINT nBitmapId);
  BOOL SetBitmap(CBitmap* pBitmap);
  BOOL CopyBitmap(CBitmap* pSource);
  void FreeBitmap();
  void SetTransparent(BOOL bTransparent) { m_bTransparent = bTransparent; }
  void SetTransColor(COLORREF color);
  void MakeWindowRgn();

  BOOL OnInitDialog() override;
  BOOL OnEraseBkgnd(CDC* pDC) override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  CBrush* OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;

  BOOL HasBitmap() const { return m_bHasBitmap; }
  CBitmap* GetBitmap() const { return m_pBitmap; }

 protected:
  void Init(LPCTSTR lpszBitmapName, UINT nBitmapId, int nIgnored, CBitmap* pBitmap);
  // The dialog takes the bitmap as its own (freed with it); FALSE for none.
  BOOL AdoptBitmap(std::unique_ptr<CBitmap> bitmap);

  BOOL m_bTransparent = FALSE;
  BOOL m_bStaticTransparent = TRUE;
  CBrush* m_brushHollow = nullptr;
  COLORREF m_colTrans = 0;
  BOOL m_bClickAnywhereMove = FALSE;
  BOOL m_bOwnsBitmap = FALSE;
  BOOL m_bHasBitmap = FALSE;
  CBitmap* m_pBitmap = nullptr;
};
