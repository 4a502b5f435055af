#pragma once
// The file layer: files opened with Windows-style modes and share modes, byte-range
// locks that belong to one handle, memory files, and Windows paths mapped onto the
// local tree.  Nothing outside platform/ calls POSIX directly.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// File-error causes 1 to 14, as the table cursors report them.
enum FileCause {
  causeNone = 0,
  causeGeneric = 1,
  causeFileNotFound = 2,
  causeBadPath = 3,
  causeTooManyOpenFiles = 4,
  causeAccessDenied = 5,
  causeInvalidFile = 6,
  causeRemoveCurrentDir = 7,
  causeDirectoryFull = 8,
  causeBadSeek = 9,
  causeHardIO = 10,
  causeSharingViolation = 11,
  causeLockViolation = 12,
  causeDiskFull = 13,
  causeEndOfFile = 14,
};

// System error numbers as the stations report them (Windows numbering, so the
// numbers kept in the last-error code mean the same on every station).
enum SysError {
  sysOk = 0,
  sysFileNotFound = 2,
  sysPathNotFound = 3,
  sysTooManyOpenFiles = 4,
  sysAccessDenied = 5,
  sysInvalidHandle = 6,
  sysSharingViolation = 32,
  sysLockViolation = 33,
  sysHandleEof = 38,
  sysHandleDiskFull = 39,
  sysFileExists = 80,
  sysInvalidParameter = 87,
  sysDiskFull = 112,
  sysNegativeSeek = 131,
  sysDirNotEmpty = 145,
  sysNotLocked = 158,
  sysAlreadyExists = 183,
  sysGenFailure = 31,
  sysIoDevice = 1117,
};

// The SysError number for a POSIX errno value, and the file-error cause (1-14) for it.
int SysErrorFromErrno(int err);
int CauseFromSysError(int sysError);

// Raised by the raising operations (Seek, SetLength, Write of CFile, growth of a CMemFile).
class CFileException {
 public:
  CFileException() = default;
  CFileException(int cause, int osError, std::string fileName = {})
      : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName)) {}
  int m_cause = causeNone;
  int m_lOsError = 0;
  std::string m_strFileName;
};

// The per-thread last-error code of the file layer (0: no failure).
int& LastErrorCode();
// The file-error cause (1-14) of the failure the last-error code records, for its text:
// codes 1-14 are causes already (the write lock's 11, a short write's 13, the cursors'
// open causes), others are system errors and are mapped; causeGeneric when it holds 0.
int FailureCause();

class CFile {
 public:
  enum OpenFlags : unsigned {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoTruncate = 0x1000,
    modeCreate = 0x2000,
  };
  enum SeekPosition { begin = 0, current = 1, end = 2 };

  CFile();
  virtual ~CFile();
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // Opens a file by its Windows path. A failure fills *error (cause 1-14) and returns false.
  virtual bool Open(const std::string& path, unsigned flags, CFileException* error = nullptr);
  virtual void Close();
  virtual bool IsOpen() const;

  // Raising operations: a failure throws CFileException.
  virtual uint64_t Seek(int64_t offset, int from);
  uint64_t SeekToBegin() { return Seek(0, begin); }
  uint64_t SeekToEnd() { return Seek(0, end); }
  virtual void SetLength(uint64_t length);
  virtual uint64_t GetLength() const;
  virtual uint64_t GetPosition() const;
  virtual unsigned Read(void* buffer, unsigned count);
  virtual void Write(const void* buffer, unsigned count);

  // Non-raising forms: the bytes moved, or -1 with *osError set (SysError numbering).
  virtual long ReadSome(void* buffer, unsigned count, int* osError);
  virtual long WriteSome(const void* buffer, unsigned count, int* osError);

  // Byte-range locks, exclusive and non-blocking, held by this handle alone.
  // TryLock: 0 when granted, else a SysError (sysLockViolation when held elsewhere).
  // Unlock: 0, sysNotLocked when this handle does not hold exactly that range, or another SysError.
  virtual int TryLock(uint64_t position, uint64_t count);
  virtual int Unlock(uint64_t position, uint64_t count);

  // A file whose content lies in memory calls read(content) with all of it where it lies,
  // taken at one moment, and returns true; any other returns false without calling it.
  // read must not call back into the file.
  virtual bool ReadInPlace(const std::function<void(std::string_view)>&) const { return false; }

  const std::string& GetFilePath() const { return path_; }
  int Descriptor() const { return fd_; }
  // The length the file had when Open looked at it: a whole-file read needs no second look.
  uint64_t LengthAtOpen() const { return length_at_open_; }

 protected:
  std::string path_;   // the Windows path given to Open
  std::string native_; // the mapped local path
  int fd_ = -1;
  unsigned flags_ = 0;
  uint64_t length_at_open_ = 0;
  std::vector<std::pair<uint64_t, uint64_t>> held_;  // ranges this handle has locked
};

// A growable byte buffer with a file position, used through the CFile interface.
// Table images are memory files. Locks always succeed (an image is private to its process).
class CMemFile : public CFile {
 public:
  CMemFile() = default;
  explicit CMemFile(std::string bytes) : data_(std::move(bytes)) {}

  bool Open(const std::string& path, unsigned flags, CFileException* error = nullptr) override;
  void Close() override;
  bool IsOpen() const override { return true; }
  uint64_t Seek(int64_t offset, int from) override;
  void SetLength(uint64_t length) override;
  uint64_t GetLength() const override { return data_.size(); }
  uint64_t GetPosition() const override { return pos_; }
  unsigned Read(void* buffer, unsigned count) override;
  void Write(const void* buffer, unsigned count) override;
  long ReadSome(void* buffer, unsigned count, int* osError) override;
  long WriteSome(const void* buffer, unsigned count, int* osError) override;
  int TryLock(uint64_t, uint64_t) override { return 0; }
  int Unlock(uint64_t, uint64_t) override { return 0; }
  bool ReadInPlace(const std::function<void(std::string_view)>& read) const override {
    read(data_);
    return true;
  }

  // The whole content.
  const std::string& Bytes() const { return data_; }
  void SetBytes(std::string bytes) { data_ = std::move(bytes); pos_ = 0; }
  std::string Detach() { pos_ = 0; return std::exchange(data_, std::string()); }

  // Images above this size refuse to grow (the raising write throws causeDiskFull).
  static constexpr uint64_t kMaxLength = 1ull << 31;

 private:
  std::string data_;
  uint64_t pos_ = 0;
};
