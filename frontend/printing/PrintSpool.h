#pragma once
// The print spooler: one thread per opened printer port, started by start-up right after
// the port opened.

// Takes the port start-up offers (its slot of port_handles and its printer number) and
// serves that printer for the life of the process; it never returns once it holds a
// port. The argument is not used.
void PrintSpoolThread(void* unused = nullptr);
