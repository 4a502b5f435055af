// The table service screens as the main menu opens them.
#include "frontend/service/ScreenEntry.h"

#include "frontend/service/Rfd.h"
#include "frontend/service/Rms.h"

BOOL RunTableMap(CWnd* parent) {
  CRms map(parent);
  // A layout that does not load returns TRUE before readroom is opened, so nothing needs closing.
  if (!map.LoadLayout()) return TRUE;
  map.OpenReadroom();
  map.DoModal();
  map.CloseReadroom();
  return FALSE;
}

BOOL RunOrdering(CWnd* parent, int pageLevel, int listLevel) {
  CRfd screen(parent);
  // A page level of zero or below starts the screen at level 1.
  screen.page_level = pageLevel > 0 ? pageLevel : 1;
  screen.panel_page = listLevel;
  if (!screen.OpenTables()) return TRUE;
  screen.DoModal();
  screen.DetachRoom();
  return FALSE;
}
