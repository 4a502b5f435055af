/*
 * Keeps a file's contents in a byte buffer with a position, so reads and writes behave like a disk
 * file without touching one. Open starts empty and ignores its flags, Close only rewinds and keeps
 * the bytes, and kMaxLength bounds seeks, lengths and writes.
 */
#include "platform/file/File.h"

#include <cstring>

bool CMemFile::Open(const std::string& path, unsigned, CFileException*) {
  path_ = path;
  data_.clear();
  pos_ = 0;
  return true;
}

void CMemFile::Close() { pos_ = 0; }

uint64_t CMemFile::Seek(int64_t offset, int from) {
  // Anything other than begin or current counts from the end; e.g. Seek(-4, end) on 10 bytes gives
  // 6, and a target of exactly kMaxLength is still allowed.
  int64_t base = from == begin ? 0 : from == current ? static_cast<int64_t>(pos_)
                                                      : static_cast<int64_t>(data_.size());
  int64_t target = base + offset;
  if (target < 0 || static_cast<uint64_t>(target) > kMaxLength)
    throw CFileException(causeBadSeek, 0, path_);
  pos_ = static_cast<uint64_t>(target);
  return pos_;
}

void CMemFile::SetLength(uint64_t length) {
  if (length > kMaxLength) throw CFileException(causeDiskFull, sysDiskFull, path_);
  data_.resize(length, '\0');
  // Shrinking below the position pulls it back to the new end, so the next read returns nothing.
  if (pos_ > length) pos_ = length;
}

long CMemFile::ReadSome(void* buffer, unsigned count, int* osError) {
  if (osError) *osError = 0;
  if (pos_ >= data_.size() || count == 0) return 0;
  size_t n = std::min<size_t>(count, data_.size() - pos_);
  std::memcpy(buffer, data_.data() + pos_, n);
  pos_ += n;
  return static_cast<long>(n);
}

unsigned CMemFile::Read(void* buffer, unsigned count) {
  return static_cast<unsigned>(ReadSome(buffer, count, nullptr));
}

long CMemFile::WriteSome(const void* buffer, unsigned count, int* osError) {
  if (osError) *osError = 0;
  if (count == 0) return 0;
  if (pos_ + count > kMaxLength) {
    if (osError) *osError = sysDiskFull;
    return -1;
  }
  // A write after a seek past the end fills the gap with zero bytes.
  if (pos_ + count > data_.size()) data_.resize(pos_ + count, '\0');
  std::memcpy(data_.data() + pos_, buffer, count);
  pos_ += count;
  return static_cast<long>(count);
}

void CMemFile::Write(const void* buffer, unsigned count) {
  int err = 0;
  if (WriteSome(buffer, count, &err) < 0) throw CFileException(causeDiskFull, err, path_);
}
