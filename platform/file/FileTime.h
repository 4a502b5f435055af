#pragma once
// The last-write time of a file as the file server stamped it.
#include <cstdint>
#include <string>

// Universal time of the file's last write (seconds since 1970 and nanoseconds); false
// when the file cannot be reached (the last-error code then holds a SysError).
bool GetFileWriteTime(const std::string& path, std::int64_t* seconds, long* nanoseconds);
