// The disk file: Windows-style open and share modes over POSIX, byte-range locks as
// open-file-description locks held by one handle, the per-thread last-error code.
#include "platform/file/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/file/FileSystem.h"
#include "platform/file/WriteHook.h"

namespace {

// Share-mode emulation: every open holds a lock on this byte, shared for deny-none and
// exclusive otherwise. It lies far beyond any table's end and does not change the length.
constexpr off_t kShareSentinel = static_cast<off_t>(1) << 62;

int OfdLock(int fd, short type, off_t start, off_t len) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = len;
  fl.l_pid = 0;
  int r;
  do {
    r = fcntl(fd, F_OFD_SETLK, &fl);
  } while (r < 0 && errno == EINTR);
  return r < 0 ? errno : 0;
}

}  // namespace

int& LastErrorCode() {
  thread_local int code = 0;
  return code;
}

int FailureCause() {
  const int code = LastErrorCode();
  if (code >= causeGeneric && code <= causeEndOfFile) return code;
  const int cause = CauseFromSysError(code);
  return cause != causeNone ? cause : causeGeneric;
}

int SysErrorFromErrno(int err) {
  switch (err) {
    case 0: return sysOk;
    case ENOENT: return sysFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return sysPathNotFound;
    case EMFILE:
    case ENFILE: return sysTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return sysAccessDenied;
    case EBADF: return sysInvalidHandle;
    case EAGAIN: return sysLockViolation;
    case EEXIST: return sysFileExists;
    case EINVAL: return sysInvalidParameter;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return sysDiskFull;
    case ENOTEMPTY: return sysDirNotEmpty;
    case EIO: return sysIoDevice;
    default: return sysGenFailure;
  }
}

int CauseFromSysError(int sysError) {
  switch (sysError) {
    case sysOk: return causeNone;
    case sysFileNotFound: return causeFileNotFound;
    case sysPathNotFound: return causeBadPath;
    case sysInvalidHandle: return causeInvalidFile;
    case sysTooManyOpenFiles: return causeTooManyOpenFiles;
    case sysAccessDenied:
    case sysFileExists:
    case sysAlreadyExists: return causeAccessDenied;
    case sysSharingViolation: return causeSharingViolation;
    case sysLockViolation: return causeLockViolation;
    case sysHandleEof: return causeEndOfFile;
    case sysHandleDiskFull:
    case sysDiskFull: return causeDiskFull;
    case sysNegativeSeek: return causeBadSeek;
    case sysDirNotEmpty: return causeRemoveCurrentDir;
    case sysIoDevice: return causeHardIO;
    default: return causeGeneric;
  }
}

CFile::CFile() = default;

CFile::~CFile() { CFile::Close(); }

bool CFile::Open(const std::string& path, unsigned flags, CFileException* error) {
  if (fd_ >= 0) Close();
  path_ = path;
  flags_ = flags;
  held_.clear();
  native_ = MapPathAsSpelled(path);
  length_at_open_ = 0;

  auto fail = [&](int sysErr) {
    if (error) *error = CFileException(CauseFromSysError(sysErr), sysErr, path);
    native_.clear();
    return false;
  };

  const unsigned access = flags & 0x3;
  const bool create = (flags & modeCreate) != 0;
  const bool truncate = create && !(flags & modeNoTruncate);
  // As the framework does: compatibility mode shares nothing; deny-write and deny-read
  // are held as exclusive too (the programs use only deny-none and exclusive).
  const bool exclusive = (flags & 0x70) != shareDenyNone;
  if (access == 0x3) return fail(sysInvalidParameter);

  // The descriptor is opened for reading and writing whenever the file allows it, so
  // that both kinds of lock can be taken; the access asked for is enforced above it.
  auto openAs = [&](const std::string& native, int extra) {
    const int base = O_CLOEXEC | extra;
    int fd = ::open(native.c_str(), base | O_RDWR, 0666);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
      int fallback = access == modeRead ? O_RDONLY : access == modeWrite ? O_WRONLY : -1;
      if (fallback >= 0) fd = ::open(native.c_str(), base | fallback, 0666);
      else errno = EACCES;
    }
    return fd;
  };
  // The name as spelled first; only when it is missing are the missing components
  // matched without regard to case (an existing file of another case is opened, never
  // created beside it).
  // A listing of the folder kept during a load answers first, at no cost.
  bool parentExists = true;
  std::string kept;
  int fd = -1;
  if (MatchInKeptListing(native_, &kept)) {
    fd = openAs(kept, 0);
    if (fd >= 0) native_ = kept;
  }
  if (fd < 0) fd = openAs(native_, 0);
  if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
    ResolvedPath r = ResolveMissingPath(native_, true);
    fd = openAs(r.path, 0);
    if (fd < 0 && errno == ENOENT && r.fromKept) {
      r = ResolveMissingPath(native_, false);
      fd = openAs(r.path, 0);
    }
    if (fd < 0 && errno == ENOENT && create) fd = openAs(r.path, O_CREAT);
    native_ = r.path;
    parentExists = r.parentExists;
  }
  if (fd < 0) {
    int e = errno;
    int sysErr = SysErrorFromErrno(e);
    if (e == ENOENT && !parentExists) sysErr = sysPathNotFound;
    return fail(sysErr);
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return fail(sysAccessDenied);
  }
  length_at_open_ = static_cast<uint64_t>(st.st_size);

  int lockErr = OfdLock(fd, exclusive ? F_WRLCK : F_RDLCK, kShareSentinel, 1);
  if (lockErr == EBADF && exclusive) lockErr = OfdLock(fd, F_RDLCK, kShareSentinel, 1);  // read-only file
  if (lockErr == EAGAIN || lockErr == EACCES) {
    ::close(fd);
    return fail(sysSharingViolation);
  }
  // Other lock failures (a file system without POSIX locks) leave the open unshared.

  if (truncate) {
    if (int hookErr = writehook::Pass()) {
      ::close(fd);
      return fail(hookErr);
    }
    if (ftruncate(fd, 0) != 0) {
      int e = errno;
      ::close(fd);
      return fail(SysErrorFromErrno(e));
    }
  }
  fd_ = fd;
  return true;
}

void CFile::Close() {
  if (fd_ >= 0) ::close(fd_);  // closing the description releases every lock it holds
  fd_ = -1;
  held_.clear();
}

bool CFile::IsOpen() const { return fd_ >= 0; }

uint64_t CFile::Seek(int64_t offset, int from) {
  if (fd_ < 0) throw CFileException(causeGeneric, sysInvalidHandle, path_);
  int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
  off_t r = ::lseek(fd_, static_cast<off_t>(offset), whence);
  if (r < 0) {
    int sysErr = errno == EINVAL ? sysNegativeSeek : SysErrorFromErrno(errno);
    throw CFileException(CauseFromSysError(sysErr), sysErr, path_);
  }
  return static_cast<uint64_t>(r);
}

void CFile::SetLength(uint64_t length) {
  if (fd_ < 0) throw CFileException(causeGeneric, sysInvalidHandle, path_);
  if ((flags_ & 0x3) == modeRead) throw CFileException(causeAccessDenied, sysAccessDenied, path_);
  if (length > static_cast<uint64_t>(kShareSentinel))
    throw CFileException(causeDiskFull, sysDiskFull, path_);
  if (int hookErr = writehook::Pass()) throw CFileException(CauseFromSysError(hookErr), hookErr, path_);
  int r;
  do {
    r = ftruncate(fd_, static_cast<off_t>(length));
  } while (r < 0 && errno == EINTR);
  if (r != 0) {
    int sysErr = SysErrorFromErrno(errno);
    throw CFileException(CauseFromSysError(sysErr), sysErr, path_);
  }
}

uint64_t CFile::GetLength() const {
  struct stat st;
  if (fd_ < 0 || fstat(fd_, &st) != 0) throw CFileException(causeGeneric, sysInvalidHandle, path_);
  return static_cast<uint64_t>(st.st_size);
}

uint64_t CFile::GetPosition() const {
  if (fd_ < 0) throw CFileException(causeGeneric, sysInvalidHandle, path_);
  off_t r = ::lseek(fd_, 0, SEEK_CUR);
  if (r < 0) throw CFileException(causeGeneric, SysErrorFromErrno(errno), path_);
  return static_cast<uint64_t>(r);
}

long CFile::ReadSome(void* buffer, unsigned count, int* osError) {
  if (osError) *osError = 0;
  if (fd_ < 0) {
    if (osError) *osError = sysInvalidHandle;
    return -1;
  }
  if ((flags_ & 0x3) == modeWrite) {
    if (osError) *osError = sysAccessDenied;
    return -1;
  }
  char* p = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::read(fd_, p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (osError) *osError = SysErrorFromErrno(errno);
      return done ? static_cast<long>(done) : -1;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<long>(done);
}

long CFile::WriteSome(const void* buffer, unsigned count, int* osError) {
  if (osError) *osError = 0;
  if (fd_ < 0) {
    if (osError) *osError = sysInvalidHandle;
    return -1;
  }
  if ((flags_ & 0x3) == modeRead) {
    if (osError) *osError = sysAccessDenied;
    return -1;
  }
  if (count == 0) return 0;
  if (int hookErr = writehook::Pass()) {
    if (osError) *osError = hookErr;
    return -1;
  }
  const char* p = static_cast<const char*>(buffer);
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::write(fd_, p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (osError) *osError = SysErrorFromErrno(errno);
      return done ? static_cast<long>(done) : -1;
    }
    if (n == 0) {
      if (osError) *osError = sysDiskFull;
      break;
    }
    done += static_cast<size_t>(n);
  }
  return static_cast<long>(done);
}

unsigned CFile::Read(void* buffer, unsigned count) {
  int err = 0;
  long n = ReadSome(buffer, count, &err);
  if (n < 0) throw CFileException(CauseFromSysError(err), err, path_);
  return static_cast<unsigned>(n);
}

void CFile::Write(const void* buffer, unsigned count) {
  int err = 0;
  long n = WriteSome(buffer, count, &err);
  if (n < 0) throw CFileException(CauseFromSysError(err), err, path_);
  if (static_cast<unsigned long>(n) != count) {
    if (!err) err = sysDiskFull;
    throw CFileException(CauseFromSysError(err), err, path_);
  }
}

int CFile::TryLock(uint64_t position, uint64_t count) {
  if (fd_ < 0) return sysInvalidHandle;
  const uint64_t limit = static_cast<uint64_t>(kShareSentinel);
  if (count == 0 || position >= limit || count > limit - position) return sysInvalidParameter;
  // A handle's own locks do not overlap: a second lock over any byte it holds is
  // refused, as Windows refuses it.
  for (const auto& r : held_)
    if (position < r.first + r.second && r.first < position + count) return sysLockViolation;
  int e = OfdLock(fd_, F_WRLCK, static_cast<off_t>(position), static_cast<off_t>(count));
  if (e == EAGAIN || e == EACCES) return sysLockViolation;
  if (e == EBADF) return sysAccessDenied;  // a descriptor that could only be opened read-only
  if (e) return SysErrorFromErrno(e);
  held_.emplace_back(position, count);
  return 0;
}

int CFile::Unlock(uint64_t position, uint64_t count) {
  if (fd_ < 0) return sysInvalidHandle;
  auto it = std::find(held_.begin(), held_.end(), std::make_pair(position, count));
  if (it == held_.end()) return sysNotLocked;
  int e = OfdLock(fd_, F_UNLCK, static_cast<off_t>(position), static_cast<off_t>(count));
  if (e) return SysErrorFromErrno(e);
  held_.erase(it);
  return 0;
}
