#pragma once
// One counting point for every change a process makes on disk through the file layer:
// each write, truncate, rename, copy and delete passes it first. A test (or a station it
// forked) asks to be killed with SIGKILL just before change n, or to see change n fail
// with a chosen system error, and then checks what the next opener finds.
// tests/support/Process.h has RunKilledAt and CountWrites, which fork such a station.
// Memory files (table images) are not counted: they never reach the disk.
// A started program is armed by its environment: KUV_WRITE_KILL_AT=n kills it just
// before change n; KUV_WRITE_COUNT_FILE=path has it keep its count there, written at
// each change (so also when it is killed or ends without exit handlers).
#include <cstdint>

namespace writehook {

// Changes counted since the last Reset, in this process.
uint64_t Count();
// Counts from 0 again and clears KillBefore and FailAt.
void Reset();
// The process kills itself with SIGKILL just before change n (1 = the first change after
// Reset); 0 never.
void KillBefore(uint64_t n);
// Change n fails without touching the disk, with sysError (SysError numbering, e.g.
// sysDiskFull, sysAccessDenied); 0 never.
void FailAt(uint64_t n, int sysError);

// The file layer calls this before each change: 0 to go on, else the SysError to fail with.
int Pass();

}  // namespace writehook
