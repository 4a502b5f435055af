#pragma once
// A table image: the whole content of one table file in memory, shared by every thread
// of the process. Cursors (CMemDbf) attach to it as to any file. Each step (a seek, a
// read, a write) runs under the image's own lock and each thread keeps its own
// position, so a reload on one thread never tears a read on another; a reload swaps
// the whole content at once and the other threads' cursors see the new length.
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "platform/file/File.h"

class TableImage : public CFile {
 public:
  TableImage();
  ~TableImage() override;

  // A table image is always open; Open and Close change nothing.
  bool Open(const std::string& path, unsigned flags, CFileException* error = nullptr) override;
  void Close() override;
  bool IsOpen() const override { return true; }

  uint64_t Seek(int64_t offset, int from) override;
  void SetLength(uint64_t length) override;
  uint64_t GetLength() const override;
  uint64_t GetPosition() const override;
  unsigned Read(void* buffer, unsigned count) override;
  void Write(const void* buffer, unsigned count) override;
  long ReadSome(void* buffer, unsigned count, int* osError) override;
  long WriteSome(const void* buffer, unsigned count, int* osError) override;
  int TryLock(uint64_t, uint64_t) override { return 0; }
  int Unlock(uint64_t, uint64_t) override { return 0; }
  bool ReadInPlace(const std::function<void(std::string_view)>& read) const override {
    View([&](std::string_view bytes) { read(bytes); });
    return true;
  }

  // A copy of the whole content, taken at one moment.
  std::string Bytes() const;
  // Calls read(content) with the whole content where it lies, under the image's lock
  // once: a scan of many records neither copies them nor locks for each. read must not
  // call back into the image.
  template <typename Read>
  void View(Read read) const {
    std::shared_lock<std::shared_mutex> lock(mutex_);
    read(std::string_view(data_));
  }
  // A private copy for a thread that wants to read without seeing later reloads.
  std::unique_ptr<CMemFile> Copy() const;
  // Replaces the whole content at once (a reload); this thread's position goes to 0.
  void Replace(std::string bytes);
  // The content a reload replaced, for the next reload to read into: storage already
  // in use, so the next read neither zero-fills nor faults in fresh pages.
  std::string TakeSpare();
  // Empties the image (an empty image is not a damaged one).
  void Clear();
  // Counts the replacements, so a reader can tell that a reload happened.
  uint64_t Generation() const;
  // TableDamage of the content as it was last loaded (Replace): a cursor that attaches
  // cuts a count the image cannot hold, so the damage is judged before any cursor
  // could hide it.
  int Damage() const;

  static constexpr uint64_t kMaxLength = CMemFile::kMaxLength;

 private:
  uint64_t& Position() const;

  const uint64_t id_;
  mutable std::shared_mutex mutex_;
  std::string data_;
  std::string spare_;
  uint64_t generation_ = 0;
  int damage_ = 0;
};

// causeInvalidFile when the bytes cannot be a whole table (a header cut short or longer
// than the bytes, records of no length, a record count the bytes cannot hold), else 0:
// a table cut short is refused out loud rather than read as a shorter menu.
int TableDamage(std::string_view bytes);

// The whole content of an image (a table image, a memory file or any open file).
std::string ImageBytes(CFile* image);
