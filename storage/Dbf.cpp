#include "storage/Dbf.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/file/FileSystem.h"
#include "storage/FieldText.h"

namespace {

std::function<void()>& AppendHook() {
  static std::function<void()> hook;
  return hook;
}

// The largest physical count the cursor works with, so that count + 1 stays an int.
constexpr uint32_t kMaxCount = 0x7FFFFFFE;

// While a pack rewrites a table in place, header bytes 12-15 (unused by the format) hold
// this mark; the undo file beside the table holds what the pack overwrites.
constexpr unsigned char kPackMark[4] = {'P', 'A', 'K', 1};
constexpr int kPackMarkAt = 12;
constexpr char kUndoMagic[8] = {'K', 'U', 'V', 'P', 'A', 'K', '0', '1'};
// magic, header count bytes, header bytes 12-15, region offset, original length.
constexpr size_t kUndoHead = 8 + 4 + 4 + 8 + 8;

void PutU64(std::string* out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
uint64_t GetU64(const char* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}

using fieldtext::kEndMarker;

std::string FitBytes(const std::string& bytes, size_t width) {
  std::string out = bytes.substr(0, std::min(bytes.size(), width));
  out.resize(width, ' ');
  return out;
}

}  // namespace

void CDbf::SetAppendHook(std::function<void()> hook) { AppendHook() = std::move(hook); }

CDbf::CDbf() = default;

CDbf::~CDbf() = default;  // the data file's destructor closes an open handle

// ---- file access ------------------------------------------------------------------------------

unsigned CDbf::ReadAt(uint64_t pos, void* buf, unsigned n) {
  try {
    file_.Seek(static_cast<int64_t>(pos), CFile::begin);
  } catch (const CFileException& e) {
    LastErrorCode() = e.m_lOsError;
    return 0;
  }
  return file_.QRead(buf, n);
}

unsigned CDbf::WriteAt(uint64_t pos, const void* buf, unsigned n) {
  countCurrent_ = false;
  try {
    file_.Seek(static_cast<int64_t>(pos), CFile::begin);
  } catch (const CFileException& e) {
    LastErrorCode() = e.m_lOsError;
    return 0;
  }
  return file_.QWrite(buf, n);
}

uint64_t CDbf::RecordPos(uint32_t rec) const {
  return static_cast<uint64_t>(hdrLen_) + static_cast<uint64_t>(rec - 1) * recLen_;
}

bool CDbf::HasCurrent() const { return open_ && !emptied_ && physCount_ > 0 && current_ >= 1 && current_ <= physCount_; }

// The whole records the file holds after the header.
uint32_t CDbf::RecordsHeld() {
  uint64_t len = 0;
  try {
    len = file_.GetLength();
  } catch (const CFileException&) {
    return 0;
  }
  if (len <= hdrLen_ || recLen_ == 0) return 0;
  uint64_t held = (len - hdrLen_) / recLen_;
  return static_cast<uint32_t>(std::min<uint64_t>(held, kMaxCount));
}

char CDbf::MarkOf(uint32_t rec) {
  char mark = ' ';
  ReadAt(RecordPos(rec), &mark, 1);
  return mark;
}

// ---- opening and counts -----------------------------------------------------------------------

int CDbf::Open(const std::string& path, bool exclusive) {
  if (open_) Close();
  path_ = fieldtext::Trim(path);
  try {
    CFileException ex;
    unsigned flags = CFile::modeReadWrite | (exclusive ? CFile::shareExclusive : CFile::shareDenyNone);
    if (!file_.Open(path_, flags, &ex)) throw err(ex.m_cause ? ex.m_cause : causeGeneric);
    exclusive_ = exclusive;
    open_ = true;
    current_ = 1;
    eof_ = bof_ = false;
    file_.m_bNoLock = exclusive;
    file_.m_nRetry = 10;
    file_.m_nLockOffset = 0;
    file_.m_nLockLength = 4;
    int cause = ReadHeader();
    if (cause != 0) throw err(cause);
    unsigned char head[32];
    for (int i = 0; i < 32; ++i) head[i] = static_cast<unsigned char>(hdr32_[i]);
    if (PackMarked(head)) {
      try {
        UndoInterruptedPack();
      } catch (const CFileException& e) {
        LastErrorCode() = e.m_lOsError;  // the next opener tries again
      }
      cause = ReadHeader();
      if (cause != 0) throw err(cause);
    }
  } catch (const err& e) {
    if (open_) Close();
    return e.m_cause;
  }
  return 0;
}

void CDbf::Close() {
  if (open_) file_.Close();
  countCurrent_ = false;
  headerDepth_ = 0;
  current_ = 0;
  open_ = false;
}

// A header found damaged on a later re-read closes the cursor, as a failed open leaves
// it: a layout that no longer holds must not place any write.
int CDbf::ReadHeader() {
  if (!open_) return causeGeneric;
  int cause = ReadLayout();
  if (cause != 0) {
    fields_.clear();
    physCount_ = 0;
    liveCount_ = 0;
    Close();
  }
  return cause;
}

int CDbf::ReadLayout() {
  header_.fill(0);
  fields_.clear();
  fieldNo_ = 0;
  uint64_t fileLen = 0;
  try {
    fileLen = file_.GetLength();
  } catch (const CFileException&) {
    return causeInvalidFile;
  }
  if (ReadAt(0, header_.data(), 32) != 32) return causeInvalidFile;
  hdrLen_ = fieldtext::GetU16(&header_[8]);
  recLen_ = fieldtext::GetU16(&header_[10]);
  if (hdrLen_ < 32 || hdrLen_ > fileLen || recLen_ == 0) return causeInvalidFile;
  unsigned want = std::min<unsigned>(hdrLen_, kHeaderBuffer);
  if (ReadAt(0, header_.data(), want) != want) return causeInvalidFile;

  uint64_t total = 1;  // the deletion mark
  for (unsigned p = 32; p < hdrLen_ && p + 32 <= kHeaderBuffer; p += 32) {
    unsigned char first = header_[p];
    if (first < 0x30 || first >= 0x80) break;
    Field f;
    std::memcpy(f.name, &header_[p], 11);
    f.type = static_cast<char>(header_[p + 11]);
    f.disp = fieldtext::GetU32(&header_[p + 12]);
    f.len = header_[p + 16];
    f.dec = header_[p + 17];
    if (static_cast<uint64_t>(f.disp) + static_cast<uint64_t>(f.len) > recLen_) return causeInvalidFile;
    total += static_cast<uint64_t>(f.len);
    fields_.push_back(f);
  }
  if (total > recLen_) return causeInvalidFile;
  layoutDamaged_ = total != recLen_ || !fieldtext::HeaderLengthFits(hdrLen_, fields_.size());
  for (int i = 0; i < 32; ++i) hdr32_[i] = header_[i];
  recordText_.clear();
  liveCount_ = ReadCount();
  return 0;
}

int CDbf::ReadCount() {
  if (!open_) return 0;
  auto surveyHead = [&] {
    unsigned char head[32];
    for (int i = 0; i < 32; ++i) head[i] = static_cast<unsigned char>(hdr32_[i]);
    ReadAt(0, head, 32);  // a failed read keeps the last header bytes
    for (int i = 0; i < 32; ++i) hdr32_[i] = head[i];
    return Survey(fieldtext::GetU32(&head[4]));
  };
  Extent extent = surveyHead();
  if (!extent.sound && headerDepth_ == 0 && !exclusive_) {
    // Read without the header lock, the count can come from before another station's
    // append and the records from after it: only what still disagrees under the lock,
    // which every append and pack holds throughout, is damage.
    try {
      HeaderLockGuard lock(*this);
      extent = surveyHead();
    } catch (const CFileException&) {
      // no lock to be had: the first reading stands
    }
  }
  damaged_ = layoutDamaged_ || !extent.sound;
  physCount_ = extent.records;
  liveCount_ = extent.live;
  countCurrent_ = exclusive_;
  if (physCount_ == 0) {
    eof_ = bof_ = true;
    emptied_ = true;
    current_ = 0;
  } else {
    emptied_ = false;
  }
  return liveCount_;
}

CDbf::Extent CDbf::Survey(uint32_t count) {
  Extent extent;
  const uint32_t held = RecordsHeld();
  const uint32_t limit = std::min(count, held);
  extent.records = limit;
  // The deletion marks read a block of records at a time: one read per record made
  // opening a large log cost a system call per record.
  int live = 0;
  const uint32_t perBlock = std::max<uint32_t>(1, kCountBlock / recLen_);
  std::string block;
  for (uint32_t r = 1; r <= limit && extent.records == limit; r += perBlock) {
    const uint32_t n = std::min(perBlock, limit - r + 1);
    block.assign(static_cast<size_t>(n) * recLen_, ' ');
    ReadAt(RecordPos(r), block.data(), static_cast<unsigned>(block.size()));  // unread marks stay ' '
    for (uint32_t k = 0; k < n; ++k) {
      const char mark = block[static_cast<size_t>(k) * recLen_];
      if (mark == kEndMarker) {
        extent.records = r + k - 1;
        break;
      }
      if (mark != '*') ++live;
    }
  }
  extent.live = live;
  extent.sound = count <= held && (extent.records >= held || MarkOf(extent.records + 1) == kEndMarker);
  return extent;
}

bool CDbf::WriteRefused() {
  if (!damaged_) return false;
  LastErrorCode() = causeInvalidFile;
  return true;
}

void CDbf::ThrowDamaged() {
  damaged_ = true;
  LastErrorCode() = causeInvalidFile;
  throw CFileException(causeInvalidFile, causeInvalidFile, path_);
}

// ---- navigation ---------------------------------------------------------------------------------

bool CDbf::StandOnEmpty() {
  if (physCount_ != 0) return false;
  current_ = 0;
  eof_ = bof_ = true;
  return true;
}

void CDbf::Go(int n) {
  if (!open_) return;
  if (physCount_ == 0) {
    eof_ = bof_ = true;
    return;
  }
  uint32_t target = n <= 0 ? 0u : static_cast<uint32_t>(n);
  current_ = std::min(target, physCount_);
  eof_ = bof_ = false;
}

void CDbf::GoTop() {
  if (!open_ || StandOnEmpty()) return;
  eof_ = bof_ = false;
  for (uint32_t r = 1; r <= physCount_; ++r) {
    if (MarkOf(r) != '*') {
      current_ = r;
      return;
    }
  }
  current_ = physCount_ + 1;
  eof_ = true;
}

void CDbf::GoBottom() {
  if (!open_ || StandOnEmpty()) return;
  eof_ = bof_ = false;
  for (uint32_t r = physCount_; r >= 1; --r) {
    if (MarkOf(r) != '*') {
      current_ = r;
      return;
    }
  }
  current_ = 0;
  bof_ = true;
}

void CDbf::Skip(int n) {
  if (!open_ || StandOnEmpty()) return;
  if (n == 0) return;
  eof_ = bof_ = false;
  uint32_t cur = std::min(current_, physCount_ + 1);
  if (n > 0) {
    for (int step = 0; step < n; ++step) {
      uint32_t r = cur + 1;
      while (r <= physCount_ && MarkOf(r) == '*') ++r;
      if (r > physCount_) {
        current_ = physCount_ + 1;
        eof_ = true;
        return;
      }
      cur = r;
    }
  } else {
    for (int step = 0; step > n; --step) {
      uint32_t r = cur;
      bool found = false;
      while (r > 1) {
        --r;
        if (MarkOf(r) != '*') {
          found = true;
          break;
        }
      }
      if (!found) {
        current_ = 0;
        bof_ = true;
        return;
      }
      cur = r;
    }
  }
  current_ = cur;
}

bool CDbf::IsEof() const { return current_ > physCount_; }

// ---- fields and search ------------------------------------------------------------------------------

int CDbf::FindField(const std::string& name) {
  std::string upper = fieldtext::Upper(name);
  char slot[11] = {};
  std::memcpy(slot, upper.data(), std::min<size_t>(upper.size(), 11));
  for (size_t i = 0; i < fields_.size(); ++i) {
    const Field& f = fields_[i];
    if (std::memcmp(f.name, slot, 11) == 0) {
      fieldNo_ = static_cast<int>(i + 1);
      std::memcpy(fieldName_, f.name, 11);
      fieldType_ = f.type;
      fieldDisp_ = f.disp;
      fieldLen_ = f.len;
      fieldDec_ = f.dec;
      return 0;
    }
  }
  storage::ReportUnknownField(path_ + upper);
  return 1;
}

int CDbf::Locate(const std::string& field, char op, const std::string& value) {
  if (!open_) return 1;
  if (current_ > physCount_) {
    eof_ = true;
    return 1;
  }
  if (FindField(field) != 0) return 1;
  const char type = fieldType_;
  const bool supported = (type == 'C' && (op == '=' || op == '#' || op == '$')) ||
                         (type == 'N' && (op == '=' || op == '#' || op == '>' || op == '<')) ||
                         (type == 'L' && (op == '=' || op == '#' || op == '$' || op == '>' || op == '<'));
  if (!supported) return 1;  // nothing compared, the cursor stays: not found

  const std::string trimmed = fieldtext::Trim(value);
  // Cut where SetString cuts, so a long value finds the record written with it.
  const std::string cut = trimmed.substr(0, fieldtext::GbkPrefix(trimmed, static_cast<size_t>(fieldLen_)));
  const std::string cmpText = fieldtext::Trim(cut);
  const int cmpInt = fieldtext::ParseInt(cut);
  char letter = 'F';
  if (!trimmed.empty()) {
    char c = fieldtext::UpperAscii(trimmed[0]);
    if (c == 'T' || c == 'Y') letter = 'T';
  }

  std::string bytes(static_cast<size_t>(fieldLen_), '\0');
  for (uint32_t r = std::max<uint32_t>(current_, 1); r <= physCount_; ++r) {
    if (MarkOf(r) == '*') continue;
    std::fill(bytes.begin(), bytes.end(), '\0');
    if (fieldLen_ > 0) ReadAt(RecordPos(r) + fieldDisp_, bytes.data(), static_cast<unsigned>(fieldLen_));
    bool match = false;
    if (type == 'C') {
      std::string text = fieldtext::Trim(fieldtext::UpToNul(bytes));
      if (op == '=') match = fieldtext::EqualsNoCase(text, cmpText);
      else if (op == '#') match = !fieldtext::EqualsNoCase(text, cmpText);
      else match = text.find(trimmed) != std::string::npos;
    } else if (type == 'N') {
      int v = fieldtext::ParseInt(fieldtext::UpToNul(bytes));
      if (op == '=') match = v == cmpInt;
      else if (op == '#') match = v != cmpInt;
      else if (op == '>') match = v > cmpInt;
      else match = v < cmpInt;
    } else {
      char b = fieldLen_ > 0 ? bytes[0] : '\0';
      match = op == '=' ? b == letter : b != letter;
    }
    if (match) {
      current_ = r;
      eof_ = false;
      return 0;
    }
  }
  current_ = physCount_ + 1;
  eof_ = true;
  return 1;
}

int CDbf::LocateFirst(const std::string& field, char op, const std::string& value) {
  current_ = 1;
  return Locate(field, op, value);
}

int CDbf::LocateNext(const std::string& field, char op, const std::string& value) {
  if (current_ < UINT32_MAX) ++current_;
  return Locate(field, op, value);
}

std::string CDbf::FieldName(int i) const {
  if (i < 1 || i > FieldCount()) return {};
  return fieldtext::UpToNul(std::string_view(fields_[i - 1].name, 11));
}
char CDbf::FieldType(int i) const { return (i < 1 || i > FieldCount()) ? '\0' : fields_[i - 1].type; }
int CDbf::FieldLength(int i) const { return (i < 1 || i > FieldCount()) ? 0 : fields_[i - 1].len; }
uint32_t CDbf::FieldOffset(int i) const { return (i < 1 || i > FieldCount()) ? 0 : fields_[i - 1].disp; }

// ---- reading --------------------------------------------------------------------------------------

std::string CDbf::GetString(const std::string& field, bool trim) {
  if (!open_ || emptied_ || FindField(field) != 0 || !HasCurrent()) return {};
  std::string bytes(static_cast<size_t>(fieldLen_), '\0');
  unsigned got = fieldLen_ > 0 ? ReadAt(RecordPos(current_) + fieldDisp_, bytes.data(), static_cast<unsigned>(fieldLen_)) : 0;
  bytes.resize(got);
  std::string text = fieldtext::UpToNul(bytes);
  return trim ? fieldtext::Trim(text) : text;
}

int CDbf::GetInt(const std::string& field) {
  if (!open_ || emptied_ || FindField(field) != 0 || !HasCurrent()) return 0;
  std::string bytes(static_cast<size_t>(fieldLen_), '\0');
  unsigned got = fieldLen_ > 0 ? ReadAt(RecordPos(current_) + fieldDisp_, bytes.data(), static_cast<unsigned>(fieldLen_)) : 0;
  bytes.resize(got);
  if (fieldType_ == 'C' || fieldType_ == 'N') return fieldtext::ParseInt(fieldtext::UpToNul(bytes));
  if (fieldType_ == 'L') return !bytes.empty() && bytes[0] == 'T' ? 1 : 0;
  return 0;
}

int64_t CDbf::GetMoney(const std::string& field) {
  if (!open_ || emptied_ || FindField(field) != 0 || !HasCurrent()) return 0;
  if (fieldType_ != 'C' && fieldType_ != 'N') return 0;
  std::string bytes(static_cast<size_t>(fieldLen_), '\0');
  unsigned got = fieldLen_ > 0 ? ReadAt(RecordPos(current_) + fieldDisp_, bytes.data(), static_cast<unsigned>(fieldLen_)) : 0;
  bytes.resize(got);
  return fieldtext::ParseInt64(fieldtext::UpToNul(bytes));
}

bool CDbf::SetMoney(const std::string& field, int64_t value) {
  if (!open_ || FindField(field) != 0 || !HasCurrent() || fieldLen_ <= 0) return false;
  if (fieldType_ != 'C' && fieldType_ != 'N') return false;
  std::string bytes;
  return IntBytes(value, &bytes) && WriteField(bytes);
}

std::string CDbf::GetRecords(int n) {
  if (!HasCurrent() || n < 1) return {};
  uint64_t slots = std::min<uint64_t>(static_cast<uint64_t>(n), static_cast<uint64_t>(physCount_) - current_ + 1);
  uint64_t size = slots * recLen_;
  if (size > UINT_MAX) size = (UINT_MAX / recLen_) * recLen_;
  std::string bytes(static_cast<size_t>(size), '\0');
  unsigned got = ReadAt(RecordPos(current_), bytes.data(), static_cast<unsigned>(size));
  bytes.resize(got);
  recordText_ = fieldtext::UpToNul(bytes);
  return recordText_;
}

// ---- writing one field or record -----------------------------------------------------------------

std::string CDbf::TextBytes(const std::string& value) const {
  return fieldtext::FitText(value, static_cast<size_t>(fieldLen_));
}

bool CDbf::IntBytes(int64_t value, std::string* bytes) const {
  if (fieldType_ == 'L') {
    bytes->assign(static_cast<size_t>(fieldLen_), ' ');
    if (value != 0) (*bytes)[0] = 'T';
    return true;
  }
  // A number the field cannot hold is refused: cut, it would be another number.
  if (fieldtext::FormatInt64(value, static_cast<size_t>(fieldLen_), bytes)) return true;
  LastErrorCode() = sysInvalidParameter;
  return false;
}

bool CDbf::WriteField(const std::string& bytes) {
  if (WriteRefused()) return false;
  return WriteAt(RecordPos(current_) + fieldDisp_, bytes.data(), static_cast<unsigned>(bytes.size())) == bytes.size();
}

bool CDbf::SetString(const std::string& field, const std::string& value) {
  if (!open_ || FindField(field) != 0 || !HasCurrent() || fieldLen_ <= 0) return false;
  return WriteField(TextBytes(value));
}

bool CDbf::SetInt(const std::string& field, int value) {
  if (!open_ || FindField(field) != 0 || !HasCurrent() || fieldLen_ <= 0) return false;
  std::string bytes;
  return IntBytes(value, &bytes) && WriteField(bytes);
}

bool CDbf::SetBool(const std::string& field, bool value) {
  if (!open_ || FindField(field) != 0 || !HasCurrent() || fieldLen_ <= 0) return false;
  return WriteField(std::string(1, value ? 'T' : 'F'));
}

bool CDbf::PutRecord(const std::string& bytes) {
  if (!HasCurrent() || WriteRefused()) return false;
  std::string rec = FitBytes(bytes, recLen_);
  return WriteAt(RecordPos(current_), rec.data(), static_cast<unsigned>(rec.size())) == rec.size();
}

bool CDbf::FillString(std::string* record, const std::string& field, const std::string& value) {
  if (!open_ || FindField(field) != 0 || fieldLen_ <= 0) return false;
  record->resize(recLen_, ' ');
  record->replace(fieldDisp_, static_cast<size_t>(fieldLen_), TextBytes(value));
  return true;
}

bool CDbf::FillInt(std::string* record, const std::string& field, int value) {
  if (!open_ || FindField(field) != 0 || fieldLen_ <= 0) return false;
  std::string bytes;
  if (!IntBytes(value, &bytes)) return false;
  record->resize(recLen_, ' ');
  record->replace(fieldDisp_, static_cast<size_t>(fieldLen_), bytes);
  return true;
}

bool CDbf::FillMoney(std::string* record, const std::string& field, int64_t value) {
  if (!open_ || FindField(field) != 0 || fieldLen_ <= 0) return false;
  if (fieldType_ != 'C' && fieldType_ != 'N') return false;
  std::string bytes;
  if (!IntBytes(value, &bytes)) return false;
  record->resize(recLen_, ' ');
  record->replace(fieldDisp_, static_cast<size_t>(fieldLen_), bytes);
  return true;
}

bool CDbf::Delete() {
  if (!HasCurrent() || WriteRefused()) return false;
  char mark = '*';
  return WriteAt(RecordPos(current_), &mark, 1) == 1;
}

// ---- the header lock and appends ------------------------------------------------------------------

void CDbf::LockHeader() {
  if (!open_) throw CFileException(causeGeneric, sysInvalidHandle, path_);
  // Held already by this cursor (a caller holding it around read, compute and write that
  // then appends): only counted, so the inner UnlockHeader keeps it.
  if (headerDepth_ > 0) {
    ++headerDepth_;
    return;
  }
  if (!exclusive_) {
    // Without an upper limit while another holder refuses; any other failure (a handle
    // that cannot lock at all) raises instead of looping for ever.
    while (file_.LockRange(0, 1, 10) != 0) {
      int e = LastErrorCode();
      if (e != sysLockViolation) throw CFileException(CauseFromSysError(e), e, path_);
    }
  }
  headerDepth_ = 1;
  file_.m_bNoLock = true;
}

bool CDbf::TryLockHeader() {
  if (!open_) return false;
  if (headerDepth_ > 0 || exclusive_) {
    LockHeader();
    return true;
  }
  if (file_.LockRange(0, 1, file_.m_nRetry) != 0) {
    LastErrorCode() = causeSharingViolation;
    return false;
  }
  headerDepth_ = 1;
  file_.m_bNoLock = true;
  return true;
}

void CDbf::UnlockHeader() {
  if (!open_) return;
  if (headerDepth_ > 1) {
    --headerDepth_;
    return;
  }
  headerDepth_ = 0;
  if (exclusive_) return;
  file_.UnlockRange(0, 1);
  file_.m_bNoLock = false;
}

// Re-reads the count under the header lock (the appends' step 2). A failed header read
// raises rather than appending over records at a guessed count, and so does a header that
// disagrees with the file: an append there would land over records the count misses.
uint32_t CDbf::RecountForAppend() {
  unsigned char head[32];
  auto readHead = [&] {
    file_.Seek(0, CFile::begin);
    if (file_.QRead(head, 32) != 32) {
      int e = LastErrorCode() ? LastErrorCode() : sysHandleEof;
      throw CFileException(causeInvalidFile, e, path_);
    }
  };
  readHead();
  if (PackMarked(head)) {
    // A station killed while it packed: its table comes back before anything is appended.
    UndoInterruptedPack();
    readHead();
  }
  for (int i = 0; i < 32; ++i) hdr32_[i] = head[i];
  const Extent extent = Survey(fieldtext::GetU32(&head[4]));
  damaged_ = layoutDamaged_ || !extent.sound;
  if (damaged_) ThrowDamaged();
  emptied_ = false;
  return extent.records;
}

void CDbf::AppendBlank() {
  if (!open_) return;
  AppendRun(BlankRecord(), 1);
}

void CDbf::AppendRecords(const std::string& data, int n) {
  if (n < 1 || n > kMaxAppend || !open_) return;
  AppendRun(FitBytes(data, static_cast<size_t>(n) * recLen_), static_cast<uint32_t>(n));
}

// The run goes in behind an end marker at its first byte and with one after it, then the
// count, then its first byte: every reader, this engine by count and marker and others by
// marker, sees the table without the run until the last write and with it after.
void CDbf::AppendRun(std::string run, uint32_t n) {
  countCurrent_ = false;
  HeaderLockGuard lock(*this);
  if (AppendHook()) AppendHook()();
  const uint32_t count = RecountForAppend();
  if (static_cast<uint64_t>(count) + n > kMaxCount) throw CFileException(causeDiskFull, sysDiskFull, path_);
  const uint64_t at = RecordPos(count + 1);
  const char first = run[0];
  run[0] = kEndMarker;
  run.push_back(kEndMarker);
  file_.Seek(static_cast<int64_t>(at), CFile::begin);
  file_.CFile::Write(run.data(), static_cast<unsigned>(run.size()));
  // Bytes past the new end (a run cut off by a kill) lie behind the marker: cut them.
  if (file_.GetLength() > at + run.size()) file_.SetLength(at + run.size());
  unsigned char c[4];
  fieldtext::PutU32(c, count + n);
  file_.Seek(4, CFile::begin);
  file_.CFile::Write(c, 4);
  file_.Seek(static_cast<int64_t>(at), CFile::begin);
  file_.CFile::Write(&first, 1);
  lock.Release();
  physCount_ = count + n;
  current_ = physCount_;
  eof_ = bof_ = false;
}

// ---- pack and zap -----------------------------------------------------------------------------------

std::string CDbf::PackUndoPath() const { return path_ + ".pak"; }

bool CDbf::PackMarked(const unsigned char* head) const {
  return std::memcmp(head + kPackMarkAt, kPackMark, sizeof kPackMark) == 0;
}

// Puts back what the undo file holds: the length, the overwritten records, the count and
// the header bytes under the mark, the mark last. Every step may be repeated, so a
// station killed here leaves the mark for the next one. False when a step failed.
bool CDbf::RestoreFromUndo(const std::string& undo) {
  if (undo.size() < kUndoHead || std::memcmp(undo.data(), kUndoMagic, sizeof kUndoMagic) != 0) return false;
  const uint64_t from = GetU64(undo.data() + 16);
  const uint64_t length = GetU64(undo.data() + 24);
  if (from < hdrLen_ || length < from || undo.size() - kUndoHead != length - from) return false;
  countCurrent_ = false;
  try {
    file_.SetLength(length);
  } catch (const CFileException& e) {
    LastErrorCode() = e.m_lOsError;
    return false;
  }
  const unsigned regionSize = static_cast<unsigned>(length - from);
  if (regionSize > 0 && WriteAt(from, undo.data() + kUndoHead, regionSize) != regionSize) return false;
  if (WriteAt(4, undo.data() + 8, 4) != 4) return false;
  return WriteAt(kPackMarkAt, undo.data() + 12, 4) == 4;
}

// Under the header lock, so that a station packing right now finishes first (its mark
// is then gone when the lock is granted).
void CDbf::UndoInterruptedPack() {
  HeaderLockGuard lock(*this);
  unsigned char head[32];
  if (ReadAt(0, head, 32) != 32 || !PackMarked(head)) return;
  std::string undo;
  if (ReadWholeFile(PackUndoPath(), &undo)) {
    if (RestoreFromUndo(undo)) DeleteFile(PackUndoPath());
    return;
  }
  // The mark is set only once the undo file is complete: without one the mark is not ours.
  if (LastErrorCode() == sysFileNotFound) {
    const unsigned char zero[4] = {0, 0, 0, 0};
    WriteAt(kPackMarkAt, zero, 4);
  }
}

// Under the header lock, with the count read again: records another station appended
// since this cursor last counted are packed too, never cut off, and no append lands
// between the moves. The part of the table from the first deleted record on is saved in
// the undo file before the header is marked and the kept records are written down over
// it; a failed write puts it back (result FALSE), a kill leaves it to the next opener.
bool CDbf::Pack() {
  if (!open_) return false;
  HeaderLockGuard lock(*this);
  unsigned char head[32];
  if (ReadAt(0, head, 32) != 32) return false;
  if (PackMarked(head)) {
    UndoInterruptedPack();
    if (ReadAt(0, head, 32) != 32 || PackMarked(head)) return false;
  }
  const Extent extent = Survey(fieldtext::GetU32(&head[4]));
  damaged_ = layoutDamaged_ || !extent.sound;
  if (WriteRefused()) return false;
  const uint32_t physical = extent.records;
  uint32_t first = 0;
  for (uint32_t r = 1; r <= physical; ++r) {
    if (MarkOf(r) == '*') {
      first = r;
      break;
    }
  }
  if (first == 0) {
    // An undo file left by a station killed once its pack was done is never read again.
    if (GetFileAttributes(PackUndoPath()) != kNoFile) DeleteFile(PackUndoPath());
    return false;
  }

  uint64_t length = 0;
  try {
    length = file_.GetLength();
  } catch (const CFileException& e) {
    LastErrorCode() = e.m_lOsError;
    return false;
  }
  const uint64_t from = RecordPos(first);
  if (length < from || length - from > UINT_MAX) return false;
  std::string undo(kUndoMagic, sizeof kUndoMagic);
  undo.append(reinterpret_cast<const char*>(head + 4), 4);
  undo.append(reinterpret_cast<const char*>(head + kPackMarkAt), 4);
  PutU64(&undo, from);
  PutU64(&undo, length);
  undo.resize(kUndoHead + static_cast<size_t>(length - from));
  const unsigned regionSize = static_cast<unsigned>(length - from);
  if (regionSize > 0 && ReadAt(from, undo.data() + kUndoHead, regionSize) != regionSize) return false;

  std::string kept;
  uint32_t keptCount = first - 1;
  for (uint32_t r = first; r <= physical; ++r) {
    const char* rec = undo.data() + kUndoHead + static_cast<size_t>(r - first) * recLen_;
    if (rec[0] == '*') continue;
    kept.append(rec, recLen_);
    ++keptCount;
  }
  // An end marker after the kept records: until the length is cut, the records left
  // behind them are dead to every reader.
  kept.push_back(kEndMarker);

  if (!WriteWholeFile(PackUndoPath(), undo)) return false;
  bool sound = WriteAt(kPackMarkAt, kPackMark, 4) == 4;
  if (sound) sound = WriteAt(from, kept.data(), static_cast<unsigned>(kept.size())) == kept.size();
  if (sound) {
    unsigned char c[4];
    fieldtext::PutU32(c, keptCount);
    sound = WriteAt(4, c, 4) == 4;
  }
  if (sound) {
    try {
      file_.SetLength(RecordPos(keptCount + 1));
    } catch (const CFileException& e) {
      LastErrorCode() = e.m_lOsError;
      sound = false;
    }
  }
  if (sound) sound = WriteAt(kPackMarkAt, head + kPackMarkAt, 4) == 4;
  const int cause = LastErrorCode();
  if (!sound) {
    // Put back at once; should that fail too, the mark stays for the next opener.
    if (RestoreFromUndo(undo)) DeleteFile(PackUndoPath());
    LastErrorCode() = cause;
    lock.Release();
    ReadCount();
    GoTop();
    return false;
  }
  DeleteFile(PackUndoPath());  // without the mark a left-over undo file is never read
  LastErrorCode() = cause;
  lock.Release();
  physCount_ = keptCount;
  liveCount_ = static_cast<int>(keptCount);
  emptied_ = keptCount == 0;
  GoTop();
  return true;
}

// Under the header lock, so that an append of another station never recounts before the
// zap and then writes its count over the emptied table. The count 0 and the end marker
// where the first record begins go in one write (with the header bytes between as they
// are): from it on every reader, by count or by marker, finds the table empty, so a
// station killed later leaves it empty, never a record come back.
void CDbf::Zap() {
  if (!open_) return;
  HeaderLockGuard lock(*this);
  unsigned char head[32];
  if (ReadAt(0, head, 32) == 32 && PackMarked(head)) UndoInterruptedPack();
  // Held exclusively and unchanged since it was counted, the table is as that count
  // found it: nobody else can have written it, so the log is not read through again.
  if (!countCurrent_) ReadCount();
  if (damaged_) ThrowDamaged();
  std::string run(hdrLen_ - 4, '\0');
  if (ReadAt(4, run.data(), static_cast<unsigned>(run.size())) != run.size())
    throw CFileException(causeGeneric, LastErrorCode(), path_);
  std::fill(run.begin(), run.begin() + 4, '\0');
  run.push_back(kEndMarker);
  countCurrent_ = false;
  file_.Seek(4, CFile::begin);
  file_.CFile::Write(run.data(), static_cast<unsigned>(run.size()));
  file_.SetLength(static_cast<uint64_t>(hdrLen_) + 1);
  lock.Release();
  liveCount_ = 0;
  physCount_ = 0;
  emptied_ = true;
  current_ = 1;
  eof_ = bof_ = true;
}
