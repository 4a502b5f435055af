// Until the table service screens are built, each opener answers with the
// not-installed prompt and reports the screen as not run.
#include "frontend/service/ScreenEntry.h"

#include "frontend/service/Rms.h"
#include "frontend/shell/NotInstalled.h"

BOOL RunTableMap(CWnd* parent) {
  CRms map(parent);
  if (!map.LoadLayout()) return TRUE;
  map.OpenReadroom();
  map.DoModal();
  map.CloseReadroom();
  return FALSE;
}

BOOL RunOrdering(CWnd*, int, int) {
  ShowNotInstalled("点菜", "Ordering");
  return TRUE;
}
