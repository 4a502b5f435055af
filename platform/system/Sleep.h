#pragma once
// Sleep(ms) as the programs use it. (Code built with -fexec-charset=GBK cannot include <chrono> or
// <thread> from libstdc++ 12: the "\u00b5s" suffix literal has no GBK form.)
void SleepMilliseconds(unsigned milliseconds);
