#pragma once
// Another station that holds a table's header lock (byte 0, which overlaps the write lock
// on bytes 0-3) from Holding() until it is destroyed: every locked write of the table is
// refused meanwhile and every append waits. Create it before the test starts a thread.
#include <memory>
#include <string>

#include "tests/support/Process.h"

class TableLockHolder {
 public:
  explicit TableLockHolder(const std::string& windowsPath);
  ~TableLockHolder();
  TableLockHolder(const TableLockHolder&) = delete;
  TableLockHolder& operator=(const TableLockHolder&) = delete;
  // True once the other station holds the lock (false: it could not open or lock).
  bool Holding();
  // Lets go; the child's exit code (0 when it held the lock to the end).
  int Release();

 private:
  ProcessSignal held_, done_;
  std::unique_ptr<ChildProcess> station_;
  bool released_ = false;
};
