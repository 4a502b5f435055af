#pragma once
// Holds a table file's header lock for a scope, so a search, a read and the write that
// follows act as one step against the other stations. The lock is taken when the
// holder is made (a failure raises CFileException) and let go on every way out.
#include "storage/Dbf.h"

class HeaderLock {
 public:
  explicit HeaderLock(CDbf& table) : table_(table) { table_.LockHeader(); }
  ~HeaderLock() { table_.UnlockHeader(); }
  HeaderLock(const HeaderLock&) = delete;
  HeaderLock& operator=(const HeaderLock&) = delete;

 private:
  CDbf& table_;
};
