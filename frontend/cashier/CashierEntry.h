#pragma once
// The cashier screen as the main menu opens it.
#include "frontend/cashier/Cash.h"
