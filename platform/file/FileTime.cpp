/*
 * Reads a file's last-write time by mapping the Windows path to a local one and taking st_mtim
 * from stat; either out-pointer may be null.
 */
#include "platform/file/FileTime.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/file/File.h"
#include "platform/file/FileSystem.h"

bool GetFileWriteTime(const std::string& path, std::int64_t* seconds, long* nanoseconds) {
  struct stat st;
  if (stat(MapPath(path).c_str(), &st) != 0) {
    LastErrorCode() = SysErrorFromErrno(errno);
    return false;
  }
  if (seconds) *seconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
  if (nanoseconds) *nanoseconds = st.st_mtim.tv_nsec;
  return true;
}
