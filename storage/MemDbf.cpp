#include "storage/MemDbf.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "storage/FieldText.h"

using namespace fieldtext;

namespace {

constexpr size_t kEntry = 26;    // one field in the directory: name, type, "%8d;", "%4d|"
constexpr size_t kIndexKey = 12;  // '*' + name, filled with '|'
constexpr size_t kChunk = 1 << 16;

std::string_view UpToNulView(std::string_view s) {
  size_t n = s.find('\0');
  return n == std::string_view::npos ? s : s.substr(0, n);
}

// The L-field letter a search value stands for.
char LogicalLetter(std::string_view value) {
  char c = value.empty() ? 0 : UpperAscii(value[0]);
  return (c == 'T' || c == 'Y') ? 'T' : 'F';
}

bool IsTrue(char c) { return c == 'T' || c == 'Y'; }

// A field read is always n bytes: blanks stand in where the image ends early.
void BlankAfter(std::string& out, size_t n, size_t got) {
  if (got < n) std::fill(out.begin() + static_cast<long>(got), out.begin() + static_cast<long>(n), ' ');
}

}  // namespace

std::atomic<bool> CMemDbf::backOfficeDefault_{false};

CMemDbf::CMemDbf() : backOffice_(backOfficeDefault_.load()) {}
CMemDbf::CMemDbf(bool backOffice) : backOffice_(backOffice) {}
CMemDbf::~CMemDbf() = default;

void CMemDbf::SetBackOfficeDefault(bool on) { backOfficeDefault_.store(on); }

// ---------------------------------------------------------------------------
// Image access. Reads never leave the image; a read past its end yields fewer bytes.

size_t CMemDbf::ReadAt(uint64_t pos, char* buffer, size_t n) const {
  if (image_ == nullptr || n == 0) return 0;
  uint64_t length = image_->GetLength();
  if (pos >= length) return 0;
  n = static_cast<size_t>(std::min<uint64_t>(n, length - pos));
  image_->Seek(static_cast<int64_t>(pos), CFile::begin);
  return image_->Read(buffer, static_cast<unsigned>(n));
}

void CMemDbf::WriteAt(uint64_t pos, const char* data, size_t n) {
  if (image_ == nullptr || n == 0) return;
  // A block index is built once; a written key or an appended record would stay outside
  // its ranges and be missed, so it goes and the next search builds it afresh.
  indexKeys_.clear();
  indexes_.clear();
  image_->Seek(static_cast<int64_t>(pos), CFile::begin);
  while (n > 0) {
    unsigned part = static_cast<unsigned>(std::min(n, kChunk));
    image_->Write(data, part);
    data += part;
    n -= part;
  }
}

void CMemDbf::Fill(uint64_t pos, uint64_t n, char byte) {
  std::string block(static_cast<size_t>(std::min<uint64_t>(n, kChunk)), byte);
  while (n > 0) {
    size_t part = static_cast<size_t>(std::min<uint64_t>(n, block.size()));
    WriteAt(pos, block.data(), part);
    pos += part;
    n -= part;
  }
}

// Copies n bytes from a later position to an earlier one, front to back.
void CMemDbf::Move(uint64_t to, uint64_t from, uint64_t n) {
  std::string buffer(static_cast<size_t>(std::min<uint64_t>(n, kChunk)), '\0');
  while (n > 0) {
    size_t part = static_cast<size_t>(std::min<uint64_t>(n, buffer.size()));
    size_t got = ReadAt(from, buffer.data(), part);
    if (got == 0) break;
    WriteAt(to, buffer.data(), got);
    to += got;
    from += got;
    n -= got;
  }
}

uint64_t CMemDbf::RecordPos(uint32_t record) const {
  return static_cast<uint64_t>(headerLength_) +
         static_cast<uint64_t>(record - 1) * static_cast<uint64_t>(recordLength_);
}

// Writes the current field's bytes, but only inside the image: a cursor whose count is
// older than the image (another cursor removed records) must not grow it.
bool CMemDbf::WriteField(const std::string& bytes) {
  if (bytes.empty() || !Writable()) return false;
  uint64_t pos = FieldPos();
  if (pos + bytes.size() > image_->GetLength()) return false;
  WriteAt(pos, bytes.data(), bytes.size());
  return true;
}

bool CMemDbf::WriteRecord(const std::string& bytes) {
  if (bytes.size() != static_cast<size_t>(recordLength_)) return false;
  return WriteRecordPart(0, bytes);
}

bool CMemDbf::WriteRecordPart(size_t offset, std::string_view bytes) {
  if (bytes.empty() || offset + bytes.size() > static_cast<size_t>(recordLength_) || !Writable() || !HasRecord())
    return false;
  const uint64_t pos = RecordPos(current_) + offset;
  if (pos + bytes.size() > image_->GetLength()) return false;
  WriteAt(pos, bytes.data(), bytes.size());
  return true;
}

void CMemDbf::WriteCount(uint32_t count) {
  unsigned char bytes[4];
  PutU32(bytes, count);
  WriteAt(4, reinterpret_cast<const char*>(bytes), 4);
  std::memcpy(header_ + 4, bytes, 4);
}

const std::string& CMemDbf::IndexEntry(int k) const {
  static const std::string none;
  if (k < 1 || k > static_cast<int>(indexes_.size())) return none;
  return indexes_[k - 1];
}

// ---------------------------------------------------------------------------
// Attaching, header and count.

int CMemDbf::Attach(CFile* image, int) {
  if (attached_) Detach();
  image_ = image;
  attached_ = image != nullptr;
  current_ = 1;
  eof_ = bof_ = false;
  indexKeys_.clear();
  indexes_.clear();
  if (attached_) ReadHeader();
  return 1;
}

void CMemDbf::Detach() {
  current_ = 0;
  attached_ = false;
  image_ = nullptr;
}

uint64_t CMemDbf::ReadLayout(uint64_t* length, bool directory) {
  std::memset(header_, 0, sizeof header_);
  size_t got = ReadAt(0, reinterpret_cast<char*>(header_), sizeof header_);
  headerLength_ = GetU16(header_ + 8);
  recordLength_ = GetU16(header_ + 10);
  // A header that is cut short, overlaps its own records or gives records no length
  // describes no records; the image is then only read, never written.
  sound_ = got == sizeof header_ && headerLength_ >= 32 && recordLength_ >= 1;

  // Every descriptor that starts inside the header, read at once to its 18th byte (the
  // last one even past the header's end). The fields are parsed again only when those
  // bytes changed: a cursor that re-reads its header before each use (a reload may have
  // swapped the table) keeps its fields and the names it has found.
  layoutRead_.clear();
  if (got == sizeof header_ && headerLength_ > 32) {
    const uint64_t last = 32 + (static_cast<uint64_t>(headerLength_) - 33) / 32 * 32;
    layoutRead_.resize(static_cast<size_t>(last + 18 - 32));
    layoutRead_.resize(ReadAt(32, layoutRead_.data(), layoutRead_.size()));
  }
  if (!parsed_ || layoutRead_ != layout_ || (directory && !directoryBuilt_)) {
    layout_.swap(layoutRead_);
    parsed_ = true;
    directoryBuilt_ = directory;
    directory_ = "|";
    fields_.clear();
    for (size_t p = 0; p + 18 <= layout_.size(); p += 32) {
      const char* d = layout_.data() + p;
      unsigned char first = static_cast<unsigned char>(d[0]);
      if (first < 0x21 || first >= 0x80) break;
      uint32_t offset = GetU32(reinterpret_cast<const unsigned char*>(d) + 12);
      int width = static_cast<unsigned char>(d[16]);
      fields_.push_back(Field{d[11], offset, width});
      if (!directory) continue;
      std::string entry(1, d[0]);
      for (int i = 1; i < 11; ++i) {
        unsigned char c = static_cast<unsigned char>(d[i]);
        entry += (c < 0x21 || c >= 0x80) ? '*' : static_cast<char>(c);
      }
      entry += d[11];
      // Displacements past any record are kept as they are in the field list; the text
      // entry stays 26 characters.
      std::string number;
      FormatInt64(std::min<uint32_t>(offset, 99999999u), 8, &number);
      entry += number + ";";
      FormatInt64(width, 4, &number);
      entry += number + "|";
      directory_ += entry;
    }
    fieldByName_.clear();
  }
  uint64_t fieldBytes = 1;  // the deletion mark
  for (const Field& f : fields_) fieldBytes += static_cast<uint64_t>(f.length);

  // A header that disagrees with its image (record length, header length, a count the
  // image's records cannot hold, records after the count without an end marker) is read,
  // never written.
  *length = image_->GetLength();
  const bool records = sound_ && *length > static_cast<uint64_t>(headerLength_);
  const uint64_t whole = records ? (*length - headerLength_) / recordLength_ : 0;
  damaged_ = false;
  if (sound_) {
    const uint32_t count = GetU32(header_ + 4);
    char next = kEndMarker;
    if (whole > count) ReadAt(RecordPos(count + 1), &next, 1);
    damaged_ = fieldBytes != static_cast<uint64_t>(recordLength_) ||
               !HeaderLengthFits(static_cast<uint64_t>(headerLength_), fields_.size()) ||
               (count > whole && whole > 0) || next != kEndMarker;
  }
  return whole;
}

bool CMemDbf::ImageDamaged(CFile* image) {
  if (image == nullptr) return false;
  CMemDbf cursor;
  cursor.image_ = image;
  cursor.attached_ = true;
  uint64_t length = 0;
  cursor.ReadLayout(&length, false);
  return cursor.damaged_;
}

void CMemDbf::ReadHeader() {
  if (!attached_ || image_ == nullptr) return;
  uint64_t length = 0;
  const uint64_t whole = ReadLayout(&length, true);
  if (!sound_ || length <= static_cast<uint64_t>(headerLength_)) {
    emptied_ = true;
    count_ = 0;
  } else {
    emptied_ = false;
    const uint32_t counted = count_;  // as found at the length seen last
    count_ = static_cast<uint32_t>(std::min<uint64_t>(GetU32(header_ + 4), whole));
    // An image of a new length is counted to its end marker by Refresh below. One of the
    // length seen last keeps its header's count, but records counted beyond what was found
    // there may be an append a kill cut off behind an end marker: not there yet.
    if (length == lastLength_ && count_ > counted) count_ = RecordsBeforeMarker(count_);
  }
  // An image without records that keeps a table's count is an emptied copy of its
  // header: its count becomes 0.
  if (sound_ && !damaged_ && GetU32(header_ + 4) > whole && length > static_cast<uint64_t>(headerLength_))
    WriteCount(0);
  Refresh();
  if (!backOffice_) current_ = 1;
}

int CMemDbf::Refresh() {
  if (!attached_ || image_ == nullptr) return 0;
  uint64_t length = image_->GetLength();
  if (length == lastLength_) return static_cast<int>(count_);
  lastLength_ = length;
  if (!sound_ || length <= static_cast<uint64_t>(headerLength_)) {
    count_ = 0;
  } else {
    ReadAt(0, reinterpret_cast<char*>(header_), sizeof header_);
    count_ = RecordsBeforeMarker(static_cast<uint32_t>(
        std::min<uint64_t>((length - headerLength_) / recordLength_, UINT32_MAX - 1)));
  }
  if (count_ == 0) {
    eof_ = bof_ = true;
    emptied_ = true;
    current_ = 0;
  } else {
    emptied_ = false;
  }
  return static_cast<int>(count_);
}

// The records end at an end marker where a record begins, as on disk: a table whose
// append was cut off by a kill holds the appended records behind one.
uint32_t CMemDbf::RecordsBeforeMarker(uint32_t whole) const {
  // An image in memory: the marker byte looked for where the bytes lie, no copy.
  uint32_t before = whole;
  auto find = [&](std::string_view bytes) {
    const size_t from = static_cast<size_t>(headerLength_), length = static_cast<size_t>(recordLength_);
    if (from >= bytes.size() || length == 0) return;
    const size_t end = std::min<uint64_t>(bytes.size(), from + static_cast<uint64_t>(whole) * length);
    for (size_t at = from; at < end;) {
      const auto* hit = static_cast<const char*>(std::memchr(bytes.data() + at, kEndMarker, end - at));
      if (hit == nullptr) return;
      const size_t pos = static_cast<size_t>(hit - bytes.data());
      if ((pos - from) % length == 0) {
        before = static_cast<uint32_t>((pos - from) / length);
        return;
      }
      at = pos + 1;
    }
  };
  if (image_ != nullptr && image_->ReadInPlace(find)) return before;
  const uint32_t perBlock = std::max<uint32_t>(1, static_cast<uint32_t>(kChunk / static_cast<size_t>(recordLength_)));
  std::string block;
  for (uint32_t r = 1; r <= whole; r += perBlock) {
    const uint32_t n = std::min(perBlock, whole - r + 1);
    block.resize(static_cast<size_t>(n) * static_cast<size_t>(recordLength_));
    const size_t got = ReadAt(RecordPos(r), block.data(), block.size());
    for (uint32_t k = 0; k < n && static_cast<size_t>(k) * recordLength_ < got; ++k)
      if (block[static_cast<size_t>(k) * recordLength_] == kEndMarker) return r + k - 1;
  }
  return whole;
}

// ---------------------------------------------------------------------------
// Navigation: deleted records are stood on like any other.

void CMemDbf::Go(int record) {
  Refresh();
  if (count_ == 0) {
    eof_ = bof_ = true;
    return;
  }
  current_ = record < 0 ? 0 : std::min(static_cast<uint32_t>(record), count_);
  eof_ = bof_ = false;
}

void CMemDbf::GoTop() {
  current_ = 1;
  eof_ = bof_ = count_ == 0;
}

void CMemDbf::GoBottom() {
  current_ = count_;
  eof_ = bof_ = count_ == 0;
}

void CMemDbf::Skip(int n) {
  if (count_ == 0) {
    current_ = 0;
    eof_ = bof_ = true;
    return;
  }
  int64_t target = static_cast<int64_t>(current_) + n;
  if (target > static_cast<int64_t>(count_)) {
    target = static_cast<int64_t>(count_) + 1;
    eof_ = true;
  } else {
    eof_ = false;
  }
  if (target < 1) {
    target = 0;
    bof_ = true;
  } else {
    bof_ = false;
  }
  current_ = static_cast<uint32_t>(target);
}

// ---------------------------------------------------------------------------
// Fields.

int CMemDbf::FindField(const std::string& name) {
  // Callers name the same few fields again and again: remember where each spelling led.
  if (auto hit = fieldByName_.find(name); hit != fieldByName_.end()) {
    SelectField(hit->second);
    return 0;
  }
  std::string upper = Upper(name);
  std::string key = "|" + upper + "*";
  // Only a match at the start of an entry counts: name bytes such as '|' must not
  // make a key match inside another entry.
  size_t p = directory_.find(key);
  while (p != std::string::npos && (p % kEntry != 0 || p / kEntry >= fields_.size()))
    p = directory_.find(key, p + 1);
  if (p == std::string::npos) {
    storage::ReportUnknownField(upper);
    return 1;
  }
  const size_t index = p / kEntry;
  SelectField(index);
  fieldByName_.emplace(name, index);
  return 0;
}

void CMemDbf::SelectField(size_t index) {
  const Field& f = fields_[index];
  fieldType_ = f.type;
  // A field reaching past its record is cut at the record's end, so no read or write
  // of it touches the next record.
  uint32_t rl = static_cast<uint32_t>(recordLength_);
  fieldOffset_ = static_cast<int>(std::min(f.offset, rl));
  fieldLength_ = f.offset >= rl ? 0 : static_cast<int>(std::min<uint32_t>(f.length, rl - f.offset));
}

std::string CMemDbf::GetString(const std::string& field, bool trim) {
  if (FindField(field) != 0 || emptied_ || !HasRecord()) return "";
  std::string bytes(static_cast<size_t>(fieldLength_), ' ');
  BlankAfter(bytes, bytes.size(), ReadAt(FieldPos(), bytes.data(), bytes.size()));
  std::string text = UpToNul(bytes);
  return trim ? Trim(text) : text;
}

int CMemDbf::GetInt(const std::string& field) {
  if (FindField(field) != 0 || emptied_ || !HasRecord()) return 0;
  std::string bytes(static_cast<size_t>(fieldLength_), ' ');
  BlankAfter(bytes, bytes.size(), ReadAt(FieldPos(), bytes.data(), bytes.size()));
  switch (fieldType_) {
    case 'C':
    case 'N':
      return ParseInt(UpToNulView(bytes));
    case 'L':
      return !bytes.empty() && IsTrue(bytes[0]) ? 1 : 0;
    default:
      return 0;
  }
}

int64_t CMemDbf::GetMoney(const std::string& field) {
  if (FindField(field) != 0 || emptied_ || !HasRecord()) return 0;
  if (fieldType_ != 'C' && fieldType_ != 'N') return 0;
  std::string bytes(static_cast<size_t>(fieldLength_), ' ');
  BlankAfter(bytes, bytes.size(), ReadAt(FieldPos(), bytes.data(), bytes.size()));
  return ParseInt64(UpToNulView(bytes));
}

bool CMemDbf::SetMoney(const std::string& field, int64_t value) {
  if (FindField(field) != 0 || !HasRecord() || fieldLength_ < 1) return false;
  if (fieldType_ != 'C' && fieldType_ != 'N') return false;
  std::string bytes;
  if (!FormatInt64(value, static_cast<size_t>(fieldLength_), &bytes)) return false;
  return WriteField(bytes);
}

bool CMemDbf::GetBool(const std::string& field) {
  if (FindField(field) != 0 || emptied_ || !HasRecord() || fieldType_ != 'L' || fieldLength_ < 1)
    return false;
  char c = ' ';
  ReadAt(FieldPos(), &c, 1);
  return IsTrue(c);
}

void CMemDbf::GetRaw(const std::string& field, char* buffer) {
  if (buffer == nullptr || FindField(field) != 0 || !HasRecord()) return;
  size_t n = static_cast<size_t>(fieldLength_);
  size_t got = ReadAt(FieldPos(), buffer, n);
  if (got < n) std::memset(buffer + got, ' ', n - got);
}

void CMemDbf::ReadRecord(char* buffer) { ReadRecordPart(0, static_cast<size_t>(recordLength_), buffer); }

void CMemDbf::ReadRecordPart(size_t offset, size_t n, char* record) {
  if (record == nullptr || !HasRecord() || offset >= static_cast<size_t>(recordLength_)) return;
  n = std::min(n, static_cast<size_t>(recordLength_) - offset);
  const size_t got = ReadAt(RecordPos(current_) + offset, record + offset, n);
  if (got < n) std::memset(record + offset + got, ' ', n - got);
}

std::string CMemDbf::ReadRecords(int n) {
  if (!HasRecord() || n < 1 || image_ == nullptr) return "";
  uint64_t pos = RecordPos(current_);
  uint64_t length = image_->GetLength();
  if (pos >= length) return "";
  uint64_t want = std::min<uint64_t>(static_cast<uint64_t>(n) * recordLength_, length - pos);
  std::string bytes(static_cast<size_t>(want), '\0');
  bytes.resize(ReadAt(pos, bytes.data(), bytes.size()));
  recordText_ = UpToNul(bytes);
  return recordText_;
}

void CMemDbf::SetString(const std::string& field, const std::string& value) {
  if (FindField(field) != 0 || !HasRecord()) return;
  WriteField(FitText(value, static_cast<size_t>(fieldLength_)));
}

void CMemDbf::SetInt(const std::string& field, int value) {
  if (FindField(field) != 0 || !HasRecord() || fieldLength_ < 1) return;
  size_t width = static_cast<size_t>(fieldLength_);
  if (fieldType_ == 'L') {
    std::string bytes(width, ' ');
    bytes[0] = value != 0 ? 'T' : ' ';
    WriteField(bytes);
  } else if (std::string bytes; FormatInt64(value, width, &bytes)) {
    WriteField(bytes);  // a number too wide is refused, never cut
  }
}

void CMemDbf::SetBool(const std::string& field, bool value) {
  if (FindField(field) != 0 || !HasRecord() || fieldLength_ < 1) return;
  WriteField(std::string(1, value ? 'T' : 'F'));
}

void CMemDbf::SetFields(const std::string* names, std::string* values, int n) {
  if (names == nullptr || values == nullptr) return;
  for (int i = 0; i < n; ++i) {
    if (FindField(names[i]) != 0) continue;
    size_t width = static_cast<size_t>(fieldLength_);
    std::string& v = values[i];
    switch (fieldType_) {
      case 'C':
        v.append(width, ' ');
        if (HasRecord()) WriteField(FitText(v, width));
        break;
      case 'N':
        if (v.size() < width) v.insert(0, width - v.size(), ' ');
        if (HasRecord()) WriteField(FitText(v, width));
        break;
      case 'L':
        if (HasRecord() && width >= 1)
          WriteField(std::string(1, !v.empty() && (v[0] == 'T' || v[0] == 't') ? 'T' : 'F'));
        break;
      default:
        break;
    }
  }
}

void CMemDbf::SetFields(const std::vector<std::string>& names, std::vector<std::string>& values) {
  SetFields(names.data(), values.data(), static_cast<int>(std::min(names.size(), values.size())));
}

// ---------------------------------------------------------------------------
// Appends and removals. The image ends right after the last record, except after
// Remove, Pack and Zap, which leave the end marker after it.

void CMemDbf::AppendBlank() {
  if (!Writable()) return;
  Refresh();  // never cut off or overwrite records appended through another cursor
  uint32_t count = count_;
  image_->SetLength(RecordPos(count + 2));
  Fill(RecordPos(count + 1), static_cast<uint64_t>(recordLength_), ' ');
  WriteCount(count + 1);
  count_ = count + 1;
  lastLength_ = image_->GetLength();
  current_ = count_;
  eof_ = bof_ = false;
  emptied_ = false;
}

void CMemDbf::AppendRecords(const std::string& data, int n) {
  if (n < 1 || n > kMaxAppend) return;
  if (!Writable()) return;
  Refresh();
  uint32_t count = count_;
  uint64_t bytes = static_cast<uint64_t>(n) * recordLength_;
  // Grow first: an image that cannot hold the records raises before anything is written.
  image_->SetLength(RecordPos(count + 1) + bytes);
  size_t given = static_cast<size_t>(std::min<uint64_t>(data.size(), bytes));
  WriteAt(RecordPos(count + 1), data.data(), given);
  if (given < bytes) Fill(RecordPos(count + 1) + given, bytes - given, ' ');
  WriteCount(count + static_cast<uint32_t>(n));
  count_ = count + static_cast<uint32_t>(n);
  lastLength_ = image_->GetLength();
  current_ = count_;
  eof_ = bof_ = false;
  emptied_ = false;
}

void CMemDbf::Delete() {
  if (!HasRecord() || !Writable()) return;
  uint64_t pos = RecordPos(current_);
  if (pos >= image_->GetLength()) return;
  WriteAt(pos, "*", 1);
}

void CMemDbf::Remove() {
  if (!Writable()) return;
  Refresh();  // the records another cursor appended stay behind the moved ones
  if (!HasRecord()) return;
  // A count older than the image (shortened through another cursor) moves nothing.
  if (RecordPos(count_ + 1) > image_->GetLength()) return;
  uint64_t pos = RecordPos(current_);
  uint64_t next = pos + recordLength_;
  Move(pos, next, RecordPos(count_ + 1) - next);
  uint32_t count = count_ - 1;
  WriteAt(RecordPos(count + 1), &kEndMarker, 1);
  image_->SetLength(RecordPos(count + 1) + 1);
  WriteCount(count);
  count_ = count;
  lastLength_ = image_->GetLength();
  if (current_ > count_) {
    current_ = count_ + 1;
    eof_ = true;
  } else {
    eof_ = false;
  }
  bof_ = current_ == 0;
}

bool CMemDbf::Pack() {
  if (!Writable()) return false;
  Refresh();
  if (count_ == 0) return false;
  if (RecordPos(count_ + 1) > image_->GetLength()) return false;
  uint32_t first = 0;
  for (uint32_t r = 1; r <= count_ && first == 0; ++r) {
    char mark = ' ';
    ReadAt(RecordPos(r), &mark, 1);
    if (mark == '*') first = r;
  }
  if (first == 0) return false;
  std::string record(static_cast<size_t>(recordLength_), ' ');
  uint32_t free = first;
  for (uint32_t r = first + 1; r <= count_; ++r) {
    ReadAt(RecordPos(r), record.data(), record.size());
    if (record[0] == '*') continue;
    WriteAt(RecordPos(free), record.data(), record.size());
    ++free;
  }
  uint32_t kept = free - 1;
  WriteAt(RecordPos(kept + 1), &kEndMarker, 1);
  image_->SetLength(RecordPos(kept + 1) + 1);
  WriteCount(kept);
  count_ = kept;
  lastLength_ = image_->GetLength();
  GoTop();
  return true;
}

void CMemDbf::Zap() {
  if (!Writable()) return;
  Refresh();
  if (count_ == 0) return;
  WriteAt(static_cast<uint64_t>(headerLength_), &kEndMarker, 1);
  image_->SetLength(static_cast<uint64_t>(headerLength_) + 1);
  WriteCount(0);
  lastLength_ = image_->GetLength();
  emptied_ = true;
  count_ = 0;
  current_ = 1;
  eof_ = bof_ = true;
}

// ---------------------------------------------------------------------------
// Searching.

int CMemDbf::LocateFirst(const std::string& field, char op, const std::string& value) {
  current_ = 1;
  return Locate(field, op, value);
}

int CMemDbf::LocateNext(const std::string& field, char op, const std::string& value) {
  ++current_;
  return Locate(field, op, value);
}

int CMemDbf::Locate(const std::string& field, char op, const std::string& value) {
  if (current_ > count_) {
    eof_ = true;
    return 1;
  }
  if (FindField(field) != 0) return 1;
  if ((backOffice_ || (fieldType_ == 'C' && op == '=')) && !indexKeys_.empty()) {
    std::string key = "*" + Upper(field);
    if (key.size() < kIndexKey) key.append(kIndexKey - key.size(), '|');
    if (std::find(indexKeys_.begin(), indexKeys_.end(), key) != indexKeys_.end())
      return LocateByIndex(field, op, value);
  }
  return LocateLinear(op, value);
}

// The scan over every record from the current one; the current field is set.
int CMemDbf::LocateLinear(char op, const std::string& value) {
  std::string trimmed = Trim(value);
  size_t width = static_cast<size_t>(fieldLength_);
  // Cut where SetString would have cut, then compare trimmed texts as the disk cursor does.
  std::string_view cut = TrimView(std::string_view(trimmed).substr(0, GbkPrefix(trimmed, width)));

  enum { kNone, kText, kNumber, kLogical } kind = kNone;
  if (fieldType_ == 'C' && (op == '=' || op == '#' || op == '$')) kind = kText;
  if (fieldType_ == 'N' && (op == '=' || op == '#' || op == '>' || op == '<')) kind = kNumber;
  if (fieldType_ == 'L' && (op == '=' || op == '#' || op == '$' || op == '>' || op == '<')) kind = kLogical;
  // A comparison the field type does not have finds nothing; the cursor stays.
  if (kind == kNone) return 1;

  if (image_ != nullptr) {
    int number = ParseInt(cut);
    char letter = LogicalLetter(trimmed);
    // The field's bytes, always width long (blanks where the image ends early).
    auto match = [&](std::string_view bytes) {
      std::string_view text = UpToNulView(bytes);
      switch (kind) {
        case kText: {
          std::string_view t = TrimView(text);
          if (op == '$') return t.find(trimmed) != std::string_view::npos;
          return EqualsNoCase(t, cut) == (op == '=');
        }
        case kNumber: {
          int v = ParseInt(text);
          return op == '=' ? v == number : op == '#' ? v != number : op == '>' ? v > number : v < number;
        }
        case kLogical: return width > 0 && (bytes[0] == letter) == (op == '=');
        default: return false;
      }
    };
    std::string bytes(width, ' ');
    uint32_t r = current_ == 0 ? 1 : current_;
    // An image in memory is searched where its bytes lie, under its lock once.
    const bool inPlace = image_->ReadInPlace([&](std::string_view all) {
      for (; r <= count_; ++r) {
        const uint64_t pos = RecordPos(r) + fieldOffset_;
        if (pos + width <= all.size()) {
          if (match(all.substr(static_cast<size_t>(pos), width))) break;
          continue;
        }
        const size_t got = pos < all.size() ? all.size() - static_cast<size_t>(pos) : 0;
        if (got > 0) bytes.replace(0, got, all.substr(static_cast<size_t>(pos), got));
        BlankAfter(bytes, width, got);
        if (match(bytes)) break;
      }
    });
    if (!inPlace)
      for (; r <= count_; ++r) {
        BlankAfter(bytes, width, ReadAt(RecordPos(r) + fieldOffset_, bytes.data(), width));
        if (match(bytes)) break;
      }
    current_ = r;
  }
  eof_ = current_ > count_;
  return eof_ ? 1 : 0;
}

// The slot of the key's index, built now when the key is new; -1 when the cursor
// already holds all the indexes it may.
int CMemDbf::IndexSlot(const std::string& key) {
  auto it = std::find(indexKeys_.begin(), indexKeys_.end(), key);
  if (it != indexKeys_.end()) return static_cast<int>(it - indexKeys_.begin());
  if (static_cast<int>(indexKeys_.size()) >= kMaxIndexes) return -1;

  size_t width = static_cast<size_t>(fieldLength_);
  std::string entry;
  entry.reserve((count_ / kBlock + 1) * 2 * width);
  std::string value(width, ' '), low, high;
  for (uint32_t r = 1; r <= count_; ++r) {
    BlankAfter(value, width, ReadAt(RecordPos(r) + fieldOffset_, value.data(), width));
    if ((r - 1) % kBlock == 0) {
      if (r > 1) entry.append(low).append(high);
      low = high = value;
    } else {
      if (value < low) low = value;
      if (value > high) high = value;
    }
  }
  if (count_ > 0) entry.append(low).append(high);
  indexKeys_.push_back(key);
  indexes_.push_back(std::move(entry));
  return static_cast<int>(indexKeys_.size()) - 1;
}

int CMemDbf::LocateByIndex(const std::string& field, char op, const std::string& value) {
  if (count_ == 0) return 1;
  if (FindField(field) != 0) return 1;
  // Only text fields are indexed and only '=', '#' and '$' compare through an index;
  // everything else gives the linear search's result.
  if (fieldType_ != 'C' || (op != '=' && op != '#' && op != '$')) return LocateLinear(op, value);

  std::string trimmed = Trim(value);
  size_t width = static_cast<size_t>(fieldLength_);
  std::string cut = trimmed.substr(0, GbkPrefix(trimmed, width));
  std::string key = "*" + Upper(field);
  if (key.size() < kIndexKey) key.append(kIndexKey - key.size(), '|');

  int slot = IndexSlot(key);
  if (slot < 0) return LocateLinear(op, value);
  const std::string& index = indexes_[static_cast<size_t>(slot)];

  std::string bytes(width, ' ');
  uint64_t r = current_ == 0 ? 1 : current_;
  while (r <= count_) {
    uint64_t block = (r - 1) / kBlock;
    uint64_t blockEnd = std::min<uint64_t>(count_, (block + 1) * kBlock);
    // The range test only holds for equality: a record outside a block's range can
    // still differ from the value or contain it.
    if (op == '=') {
      std::string_view low, high;
      if ((block + 1) * 2 * width <= index.size()) {
        low = std::string_view(index).substr(block * 2 * width, width);
        high = std::string_view(index).substr(block * 2 * width + width, width);
      }
      if (std::string_view(trimmed) < low || std::string_view(trimmed) > high) {
        r = blockEnd + 1;
        continue;
      }
    }
    for (; r <= blockEnd; ++r) {
      BlankAfter(bytes, width, ReadAt(RecordPos(static_cast<uint32_t>(r)) + fieldOffset_, bytes.data(), width));
      bool match;
      if (op == '$') match = bytes.find(trimmed) != std::string::npos;
      else match = EqualsNoCase(bytes, cut) == (op == '=');
      if (match) {
        current_ = static_cast<uint32_t>(r);
        eof_ = false;
        return 0;
      }
    }
  }
  // Not found: the cursor stands after the last record, as after a linear search.
  current_ = count_ + 1;
  eof_ = true;
  return 1;
}
