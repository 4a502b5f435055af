/*
 * Keeps a table file's whole content in one string shared by every thread, guarded by a
 * reader-writer lock, while each thread's position for each image lives in a thread-local map
 * keyed by an id that is never reused. Every seek, read and write takes the position from that
 * map, then locks the content only for the step itself. Replace swaps in new content in one locked
 * step, rates it with TableDamage, counts the generation and keeps the old storage as a spare for
 * TakeSpare to hand back. Clear is a Replace with empty content followed by resetting the damage.
 */
#include "common/core/TableImage.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "storage/FieldText.h"

namespace {
// Ids start at 1, so a thread's initial lastId of 0 can never match a real image and the first
// Position call always does the map lookup.
std::atomic<uint64_t> g_nextId{1};

// Positions of this thread, one per image it has touched.
struct ThreadPositions {
  std::unordered_map<uint64_t, uint64_t> byImage;
  uint64_t lastId = 0;
  uint64_t* last = nullptr;
};
thread_local ThreadPositions t_positions;
}  // namespace

TableImage::TableImage() : id_(g_nextId.fetch_add(1)) {}

// Ids are never reused, so a thread's stale position entry is harmless; the program-wide
// images outlive the main thread's thread-locals, so the destructor must not touch them.
TableImage::~TableImage() = default;

// Caches a pointer to the last image's entry, so a run of steps on one image skips the hash
// lookup. A thread new to an image gets a fresh entry of 0, so it starts at the beginning.
uint64_t& TableImage::Position() const {
  ThreadPositions& t = t_positions;
  if (t.lastId != id_ || t.last == nullptr) {
    t.last = &t.byImage[id_];  // node addresses stay put while the map grows
    t.lastId = id_;
  }
  return *t.last;
}

bool TableImage::Open(const std::string& path, unsigned, CFileException*) {
  path_ = path;
  return true;
}

void TableImage::Close() { Position() = 0; }

// Any origin other than current or end counts from 0. Only the end origin needs the lock, because
// the position belongs to this thread. Example: length 100, Seek(-10, end) gives 90, while
// Seek(-200, end) gives -100 and throws causeBadSeek. A target past the end is allowed up to
// kMaxLength.
uint64_t TableImage::Seek(int64_t offset, int from) {
  uint64_t& pos = Position();
  int64_t base = 0;
  if (from == current) {
    base = static_cast<int64_t>(pos);
  } else if (from == end) {
    std::shared_lock<std::shared_mutex> lock(mutex_);
    base = static_cast<int64_t>(data_.size());
  }
  const int64_t target = base + offset;
  if (target < 0 || static_cast<uint64_t>(target) > kMaxLength)
    throw CFileException(causeBadSeek, 0, path_);
  pos = static_cast<uint64_t>(target);
  return pos;
}

// Only this thread's position is pulled back to the new length. Other threads may be left beyond
// the end, where ReadSome returns 0 and WriteSome extends the content again.
void TableImage::SetLength(uint64_t length) {
  if (length > kMaxLength) throw CFileException(causeDiskFull, sysDiskFull, path_);
  {
    std::unique_lock<std::shared_mutex> lock(mutex_);
    data_.resize(length, '\0');
  }
  uint64_t& pos = Position();
  if (pos > length) pos = length;
}

uint64_t TableImage::GetLength() const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  return data_.size();
}

uint64_t TableImage::GetPosition() const { return Position(); }

// Example: size 10, position 8, count 5 gives n = 2 and leaves the position at 10. A position at
// or past the end reads 0 bytes and is not an error.
long TableImage::ReadSome(void* buffer, unsigned count, int* osError) {
  if (osError) *osError = 0;
  uint64_t& pos = Position();
  std::shared_lock<std::shared_mutex> lock(mutex_);
  if (pos >= data_.size() || count == 0) return 0;
  const size_t n = std::min<size_t>(count, data_.size() - pos);
  std::memcpy(buffer, data_.data() + pos, n);
  pos += n;
  return static_cast<long>(n);
}

unsigned TableImage::Read(void* buffer, unsigned count) {
  return static_cast<unsigned>(ReadSome(buffer, count, nullptr));
}

// The limit is checked before locking, against this thread's own position. A write past the end
// zero-fills the gap: position 20 on 10 bytes with count 4 grows the content to 24, and bytes 10
// to 19 become zero.
long TableImage::WriteSome(const void* buffer, unsigned count, int* osError) {
  if (osError) *osError = 0;
  if (count == 0) return 0;
  uint64_t& pos = Position();
  if (pos + count > kMaxLength) {
    if (osError) *osError = sysDiskFull;
    return -1;
  }
  std::unique_lock<std::shared_mutex> lock(mutex_);
  if (pos + count > data_.size()) data_.resize(pos + count, '\0');
  std::memcpy(data_.data() + pos, buffer, count);
  pos += count;
  return static_cast<long>(count);
}

// The -1 from WriteSome becomes a causeDiskFull exception that carries the error code WriteSome
// set.
void TableImage::Write(const void* buffer, unsigned count) {
  int err = 0;
  if (WriteSome(buffer, count, &err) < 0) throw CFileException(causeDiskFull, err, path_);
}

std::string TableImage::Bytes() const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  return data_;
}

std::unique_ptr<CMemFile> TableImage::Copy() const { return std::make_unique<CMemFile>(Bytes()); }

// After the first swap, bytes holds the old content, and it becomes the spare. The previous spare
// moves into bytes and is freed when the function returns. Only this thread's position is reset;
// other threads keep theirs against the new length.
void TableImage::Replace(std::string bytes) {
  {
    std::unique_lock<std::shared_mutex> lock(mutex_);
    data_.swap(bytes);
    damage_ = TableDamage(data_);
    ++generation_;
    spare_.swap(bytes);
  }
  Position() = 0;
  // an older spare is released here, outside the lock
}

std::string TableImage::TakeSpare() {
  std::string spare;
  std::unique_lock<std::shared_mutex> lock(mutex_);
  spare.swap(spare_);
  return spare;
}

// Replace rates empty content as causeInvalidFile because it is under 32 bytes, so the damage is
// set back to 0 afterwards. The taken spare is dropped at the end of the function.
void TableImage::Clear() {
  Replace(std::string());
  std::string spare = TakeSpare();  // an emptied image keeps no storage
  std::unique_lock<std::shared_mutex> lock(mutex_);
  damage_ = 0;
}

int TableImage::Damage() const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  return damage_;
}

// Reads the record count at offset 4, the header length at offset 8 and the record length at
// offset 10. The header must be strictly longer than 32 bytes. Example: 1000 bytes with a header
// of 98 and records of 50 hold (1000 - 98) / 50 = 18 whole records, so a count of 19 is rejected.
int TableDamage(std::string_view bytes) {
  constexpr size_t kHeader = 32;
  if (bytes.size() < kHeader) return causeInvalidFile;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const uint64_t count = fieldtext::GetU32(p + 4);
  const uint64_t headerLength = fieldtext::GetU16(p + 8);
  const uint64_t recordLength = fieldtext::GetU16(p + 10);
  if (headerLength <= kHeader || headerLength > bytes.size() || recordLength == 0) return causeInvalidFile;
  if ((bytes.size() - headerLength) / recordLength < count) return causeInvalidFile;
  return 0;
}

uint64_t TableImage::Generation() const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  return generation_;
}
