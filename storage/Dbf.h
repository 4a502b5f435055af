#pragma once
// CDbf: the cursor over one table file on the shared drive.
// Open shared or exclusive, navigate past records marked deleted, search with the
// operator table, read and write fields by name, append under the header lock, mark
// deleted, pack and empty. Every change goes straight to the file.
//
// Choices made so that nothing is lost:
//  - The header lock is released on every path out of an append, exceptions included.
//  - Pack and Zap hold the header lock too. Pack counts again under it, so records other
//    stations appended are kept; Zap can no longer be overwritten by an append that
//    counted before it.
//  - Field and record writes and Delete report whether the bytes reached the file; a
//    refused write lock or a failed write leaves the cause in the last-error code.
//  - Pack keeps an undo file beside the table ("<table>.pak") and marks the header while
//    it rewrites the table in place; a station killed half way leaves the mark, and the
//    next station that opens or appends to the table puts it back as it was before the
//    pack (every live record once, the deleted ones still marked).
//  - The records end at the count or at an end marker (0x1A) where a record would begin,
//    whichever comes first, as every dBASE reader stops there. An append writes the end
//    marker before the count and Zap writes both in one write, so a station killed at any
//    write leaves a table that this engine and other readers read alike.
//  - Locate with an operator the field type does not support ('>' or '<' on a text
//    field, '$' on a number field, any operator on another type) reports "not found"
//    (1) and leaves the cursor where it was, instead of "finding" the current record.
//  - A text write cut at the field length never leaves half of a double-byte character,
//    and Locate cuts a long value at the same place, so it finds what SetString wrote.
//  - A table that cannot be read (header shorter than 32 bytes, header length below 32 or
//    past the end of the file, record length 0 or shorter than its fields, a field
//    reaching past the record) fails to open with causeInvalidFile (6); a header found so
//    when ReadHeader reads it again closes the cursor.
//  - A header that disagrees with its file (a record length other than the fields plus
//    the deletion mark, a header length other than the field count's, a count larger than
//    the file holds, or records after the count that no end marker closes) marks the table
//    damaged: it is read (up to the whole records held), but every write is refused with
//    causeInvalidFile: field writes return false, the appends and Zap raise.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "storage/QFile.h"

class CDbf {
 public:
  class err {
   public:
    explicit err(int cause = causeGeneric) : m_cause(cause) {}
    int m_cause;
  };

  CDbf();
  virtual ~CDbf();
  CDbf(const CDbf&) = delete;
  CDbf& operator=(const CDbf&) = delete;

  // ---- opening and counts -------------------------------------------------
  // 0 when open, otherwise the file-error cause 1-14 (causeInvalidFile for a table that cannot be read).
  int Open(const std::string& path, bool exclusive = false);
  void Close();
  bool IsOpen() const { return open_; }
  // The header disagrees with the file: read only (as of the last open or count).
  bool Damaged() const { return damaged_; }
  // Re-reads header, descriptors and counts: 0, or causeInvalidFile for a header that
  // cannot be read (the cursor is then closed).
  int ReadHeader();
  // Re-reads the count from the file; the live record count (0 when closed).
  int ReadCount();

  // ---- navigation and search -------------------------------------------------------------
  void Go(int n);
  void GoTop();
  // The last record not marked deleted (an addition of ours): no records, current 0 and both
  // flags on; every record deleted, current 0 and BOF on.
  void GoBottom();
  void Skip(int n);
  bool IsEof() const;  // current record number greater than the physical count
  bool IsBof() const { return bof_; }
  int FindField(const std::string& name);  // 0 found, 1 not found
  int Locate(const std::string& field, char op, const std::string& value);
  int LocateFirst(const std::string& field, char op, const std::string& value);
  int LocateNext(const std::string& field, char op, const std::string& value);

  // ---- field access and changes ---------------------------------------------
  std::string GetString(const std::string& field, bool trim = true);
  int GetInt(const std::string& field);
  // Money: a numeric or text field holding hundredths, read and written as 64 bits.
  // SetMoney refuses a value too wide for the field (false, nothing written).
  int64_t GetMoney(const std::string& field);
  bool SetMoney(const std::string& field, int64_t value);
  std::string GetRecords(int n);
  // Each true when the bytes reached the file; false when there is no current record, the
  // field is unknown, a number does not fit the field (never cut), or the write was
  // refused or failed (the cause in the last-error code).
  bool SetString(const std::string& field, const std::string& value);
  bool SetInt(const std::string& field, int value);
  bool SetBool(const std::string& field, bool value);
  bool PutRecord(const std::string& bytes);
  // A new record built whole before it is appended in one write, so a station killed
  // meanwhile leaves no blank record: blanks, then fields filled as SetString and SetInt
  // write them (false for an unknown field or a number too wide for its field).
  std::string BlankRecord() const { return std::string(recLen_, ' '); }
  bool FillString(std::string* record, const std::string& field, const std::string& value);
  bool FillInt(std::string* record, const std::string& field, int value);
  // Money in hundredths, right-aligned as SetMoney writes it.
  bool FillMoney(std::string* record, const std::string& field, int64_t value);
  void AppendBlank();
  void AppendRecords(const std::string& data, int n);
  // true when the mark reached the file.
  bool Delete();
  // TRUE when records were removed. A failed write puts the table back as it was (FALSE).
  bool Pack();
  void Zap();
  // The header lock (byte 0). It is counted per cursor: a LockHeader while this cursor
  // holds it only raises the count, and the lock goes with the matching UnlockHeader.
  void LockHeader();
  // One whole wait for the header lock (the write lock's total) instead of waiting
  // without limit: false when another station still holds it (11 in the last-error
  // code). For a read, compute and write that an operator waits for.
  bool TryLockHeader();
  void UnlockHeader();
  bool HoldsHeader() const { return headerDepth_ > 0; }
  // Holds the header lock from construction to destruction (or Release), on every path
  // out, exceptions included.
  class HeaderLockGuard {
   public:
    explicit HeaderLockGuard(CDbf& dbf) : dbf_(dbf) { dbf_.LockHeader(); }
    // Takes over a lock the caller already holds (after TryLockHeader).
    struct Adopt {};
    HeaderLockGuard(CDbf& dbf, Adopt) : dbf_(dbf) {}
    ~HeaderLockGuard() {
      if (held_) dbf_.UnlockHeader();
    }
    HeaderLockGuard(const HeaderLockGuard&) = delete;
    HeaderLockGuard& operator=(const HeaderLockGuard&) = delete;
    void Release() {
      held_ = false;
      dbf_.UnlockHeader();
    }

   private:
    CDbf& dbf_;
    bool held_ = true;
  };

  // ---- counts and state --------------------------------------------------------------------
  int LiveCount() const { return liveCount_; }
  uint32_t RecordCount() const { return physCount_; }  // physical count, deleted included
  uint32_t RecNo() const { return current_; }
  bool EofFlag() const { return eof_; }
  bool Emptied() const { return emptied_; }
  bool IsExclusive() const { return exclusive_; }
  int HeaderLength() const { return static_cast<int>(hdrLen_); }
  int RecordLength() const { return static_cast<int>(recLen_); }
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  const std::string& GetPath() const { return path_; }
  const std::string& RecordText() const { return recordText_; }
  // Descriptor i (1 to FieldCount): name up to its first NUL, type, length, displacement.
  std::string FieldName(int i) const;
  char FieldType(int i) const;
  int FieldLength(int i) const;
  uint32_t FieldOffset(int i) const;
  // The current field, as the last successful FindField set it.
  int CurrentField() const { return fieldNo_; }
  char CurrentFieldType() const { return fieldType_; }
  int CurrentFieldLength() const { return fieldLen_; }
  uint32_t CurrentFieldOffset() const { return fieldDisp_; }

  // The data file (tests count its lock attempts).
  CQFile& File() { return file_; }

  // Called while an append holds the header lock, before it writes (a test seam:
  // lets a test stand between lock and write, or make the append raise).
  static void SetAppendHook(std::function<void()> hook);

  static constexpr int kHeaderBuffer = 8192;
  static constexpr int kMaxAppend = 100000;
  static constexpr uint32_t kCountBlock = 65536;  // bytes read at a time when counting

 private:
  struct Field {
    char name[11];
    char type;
    uint32_t disp;
    int len;
    int dec;
  };

  int ReadLayout();
  // The records of a table whose header holds `count`: those before the first end marker
  // at a record's start, the live ones among them, and whether the count agrees with the
  // file (no more than it holds, and no record after it without an end marker between).
  struct Extent {
    uint32_t records = 0;
    int live = 0;
    bool sound = true;
  };
  Extent Survey(uint32_t count);
  // True (and causeInvalidFile in the last-error code) when the table may not be written.
  bool WriteRefused();
  [[noreturn]] void ThrowDamaged();
  void AppendRun(std::string run, uint32_t n);
  bool HasCurrent() const;
  uint64_t RecordPos(uint32_t rec) const;
  uint32_t RecordsHeld();
  unsigned ReadAt(uint64_t pos, void* buf, unsigned n);
  unsigned WriteAt(uint64_t pos, const void* buf, unsigned n);
  char MarkOf(uint32_t rec);
  // A table without records has no current record and stands at both ends: true then.
  bool StandOnEmpty();
  uint32_t RecountForAppend();
  // The bytes SetString / SetInt write into the current field (FindField ran).
  std::string TextBytes(const std::string& value) const;
  // false (nothing to write) for a number the field cannot hold.
  bool IntBytes(int64_t value, std::string* bytes) const;
  bool WriteField(const std::string& bytes);
  // Pack's undo file, and the putting back of a pack that did not finish.
  std::string PackUndoPath() const;
  bool PackMarked(const unsigned char* head) const;
  void UndoInterruptedPack();
  bool RestoreFromUndo(const std::string& undo);

  std::string path_;
  int liveCount_ = 0;
  bool eof_ = false, bof_ = false;
  uint32_t current_ = 1;
  int fieldNo_ = 0;
  char fieldName_[11] = {};
  char fieldType_ = 0;
  uint32_t fieldDisp_ = 0;
  int fieldLen_ = 0;
  int fieldDec_ = 0;
  std::string recordText_;
  CQFile file_;
  uint32_t hdrLen_ = 0;
  bool exclusive_ = false;
  std::array<int, 32> hdr32_{};
  uint32_t recLen_ = 0;
  uint32_t physCount_ = 0;
  std::vector<Field> fields_;
  bool emptied_ = false;
  std::array<unsigned char, kHeaderBuffer> header_{};
  bool open_ = false;
  bool layoutDamaged_ = false;
  bool damaged_ = false;
  // The last count still describes the file: the table is held exclusively and this
  // cursor has written nothing since.
  bool countCurrent_ = false;
  int headerDepth_ = 0;
};
