#pragma once
// The bill view screen as the main menu opens it.
#include "frontend/billing/Rvw.h"
