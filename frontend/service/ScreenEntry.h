#pragma once
// The table service screens as the main menu opens them: each builds its screen on the
// stack, prepares it and runs it modally over parent.
#include "platform/ui/Wnd.h"

// The table map: loads its layout, attaches its cursors to the showroom and readroom
// images, opens run_path\readroom.KUV shared for it, runs it and closes that table.
// TRUE when its layout could not be loaded (the map did not run).
BOOL RunTableMap(CWnd* parent);

// The ordering screen on the current room, starting at the page level with the given
// order-list layout level; TRUE when its tables could not be opened.
BOOL RunOrdering(CWnd* parent, int pageLevel, int listLevel);

// The bookings screen, run when its resources load.
void RunBookings(CWnd* parent);
