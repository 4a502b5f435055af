/*
 * Forks a station that opens the table, locks byte 0, sends '+' on held_ and keeps the lock until
 * Release signals done_ or 120000 ms pass.
 */
#include "tests/support/LockHolder.h"

#include "platform/file/File.h"

TableLockHolder::TableLockHolder(const std::string& windowsPath) {
  station_ = std::make_unique<ChildProcess>([this, windowsPath] {
    CFile file;
    if (!file.Open(windowsPath, CFile::modeReadWrite | CFile::shareDenyNone)) return 1;
    if (file.TryLock(0, 1) != 0) return 2;
    held_.Send('+');
    return done_.Wait(120000) ? 0 : 3;
  });
}

TableLockHolder::~TableLockHolder() { Release(); }

bool TableLockHolder::Holding() { return held_.Wait(20000); }

int TableLockHolder::Release() {
  // Only the first call signals and reaps the child.
  if (released_) return 0;
  released_ = true;
  done_.Send();
  return station_->Wait();
}
