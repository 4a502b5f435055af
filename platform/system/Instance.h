#pragma once
// One running copy of a program per machine (per user session).
//
// Station configuration key read here:
//   lockdir   folder of the lock files; default $XDG_RUNTIME_DIR, else /tmp.
#include <string>

class SingleInstance {
 public:
  enum Result {
    acquired,        // this process is the one copy
    alreadyRunning,  // another copy holds the lock: end quietly
    failed,          // the lock cannot be taken; error() says why
  };

  SingleInstance() = default;
  ~SingleInstance();  // releases the lock
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Takes an exclusive lock on "<lockdir>/<name>.lock" without waiting; name defaults
  // to the program's own name. The lock lasts until this object goes or the process
  // ends, and no child program inherits it.
  Result Acquire(const std::string& name = "");
  void Release();
  bool held() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  // The errno of the last failed Acquire; 0 after any other result.
  int error() const { return error_; }

 private:
  int fd_ = -1;
  int error_ = 0;
  std::string path_;
};

// The lock folder: the lockdir key, else $XDG_RUNTIME_DIR, else /tmp.
std::string LockFolder();
