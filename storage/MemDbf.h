#pragma once
// The cursor over a table image: the table layout read and written inside any CFile
// (in practice a CMemFile filled from disk). It never locks, never passes over records
// marked deleted, and keeps up to 100 block indexes for fast equality searches.
//
// Rules it keeps so that nothing is lost or misfound:
//  - Appends, Remove, Pack and Zap recount from the image length first, so records
//    appended through another cursor are never cut off or overwritten.
//  - Locate with an operator the field type does not support reports "not found" (1)
//    and leaves the cursor where it was.
//  - A text write cut at the field length never leaves half of a double-byte character.
//  - Through a block index only '=' passes over blocks by their range ('#' and '$' can
//    match outside it); a header that cannot hold records is only read, never written.
//  - A cursor's block indexes go when it writes the image (a field, a record, an
//    append), so a key it wrote or appended is found by the next search.
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/file/File.h"

class CMemDbf {
 public:
  // The back office (bex) differs in two places: ReadHeader keeps the position that
  // Refresh left, and Locate goes through a field's block index for every operator.
  CMemDbf();
  explicit CMemDbf(bool backOffice);
  virtual ~CMemDbf();
  CMemDbf(const CMemDbf&) = delete;
  CMemDbf& operator=(const CMemDbf&) = delete;

  // Process-wide choice for cursors made with the default constructor (bex sets it once).
  static void SetBackOfficeDefault(bool on);
  bool IsBackOffice() const { return backOffice_; }

  // Binds the image (not owned) and reads its header; always 1. The int is not used.
  int Attach(CFile* image, int unused = 0);
  void Detach();
  bool IsAttached() const { return attached_; }
  // The header disagrees with the image (record length other than the fields and the
  // deletion mark, header length other than the field count's, a count the image cannot
  // hold, records after the count without an end marker): read, never written.
  bool IsDamaged() const { return attached_ && damaged_; }
  // IsDamaged of a cursor attached to the image, judged from the header and the byte
  // after the counted records alone: a load checks every table it reads without a walk
  // over the records.
  static bool ImageDamaged(CFile* image);

  void ReadHeader();
  // The record count, recounted from the image length when that length has changed.
  int Refresh();

  void Go(int record);
  void GoTop();
  void GoBottom();
  void Skip(int count);
  bool IsEof() const { return current_ > count_; }

  // 0 found, 1 not found.
  int FindField(const std::string& name);
  int Locate(const std::string& field, char op, const std::string& value);
  int LocateFirst(const std::string& field, char op, const std::string& value);
  int LocateNext(const std::string& field, char op, const std::string& value);
  int LocateByIndex(const std::string& field, char op, const std::string& value);

  std::string GetString(const std::string& field, bool trim = true);
  int GetInt(const std::string& field);
  // Money: a numeric or text field holding hundredths, read and written as 64 bits.
  // SetMoney refuses a value too wide for the field (false, nothing written).
  int64_t GetMoney(const std::string& field);
  bool SetMoney(const std::string& field, int64_t value);
  bool GetBool(const std::string& field);
  // Copies the field's bytes (buffer of at least the field length; no NUL added).
  void GetRaw(const std::string& field, char* buffer);
  // Copies the current record's bytes (buffer of at least the record length).
  void ReadRecord(char* buffer);
  // Bytes [offset, offset + n) of the current record into record + offset (a buffer of
  // the record's length); what the image does not hold reads as blanks.
  void ReadRecordPart(size_t offset, size_t n, char* record);
  // Writes the current record's bytes whole (exactly the record length, deletion flag
  // first): one write where a record's fields change together. False, nothing written,
  // when the size is not the record's or the cursor cannot write.
  bool WriteRecord(const std::string& bytes);
  // Writes bytes over the current record from offset (0: the deletion flag) in one write,
  // where adjacent fields change together. False, nothing written, when they reach past
  // the record or the cursor cannot write.
  bool WriteRecordPart(size_t offset, std::string_view bytes);
  std::string ReadRecords(int n);

  void SetString(const std::string& field, const std::string& value);
  void SetInt(const std::string& field, int value);
  void SetBool(const std::string& field, bool value);
  // Writes several fields of the current record; the values come back padded.
  void SetFields(const std::string* names, std::string* values, int n);
  void SetFields(const std::vector<std::string>& names, std::vector<std::string>& values);

  void AppendBlank();
  void AppendRecords(const std::string& data, int n);
  void Delete();
  void Remove();
  bool Pack();
  void Zap();

  // State, for callers and tests.
  int GetCount() const { return static_cast<int>(count_); }
  int GetRecNo() const { return static_cast<int>(current_); }
  bool GetEofFlag() const { return eof_; }
  bool GetBofFlag() const { return bof_; }
  bool IsEmptied() const { return emptied_; }
  int GetHeaderLength() const { return headerLength_; }
  int GetRecordLength() const { return recordLength_; }
  int GetFieldCount() const { return static_cast<int>(fields_.size()); }
  // The current field as FindField set it.
  char FieldType() const { return fieldType_; }
  int FieldOffset() const { return fieldOffset_; }
  int FieldLength() const { return fieldLength_; }
  const std::string& RecordText() const { return recordText_; }
  // Keys of the block indexes, in the order they were built.
  const std::vector<std::string>& IndexKeys() const { return indexKeys_; }
  // Block minimum and maximum pairs of the index for the k-th key (from 1).
  const std::string& IndexEntry(int k) const;

  static constexpr int kBlock = 100;       // records per index block
  static constexpr int kMaxIndexes = 100;  // block indexes per cursor
  static constexpr int kMaxAppend = 100000;

 private:
  struct Field {
    char type;
    uint32_t offset;
    int length;
  };

  bool HasRecord() const { return count_ > 0 && current_ >= 1 && current_ <= count_; }
  bool Usable() const { return attached_ && image_ != nullptr && sound_; }
  bool Writable() const { return Usable() && !damaged_; }
  uint64_t RecordPos(uint32_t record) const;
  // Reads the header and the fields (with the directory FindField searches, when asked)
  // and judges the damage; the image's whole records (0 when the header describes none)
  // at the length it saw, which goes to *length.
  uint64_t ReadLayout(uint64_t* length, bool directory);
  void SelectField(size_t index);
  uint64_t FieldPos() const { return RecordPos(current_) + fieldOffset_; }
  size_t ReadAt(uint64_t pos, char* buffer, size_t n) const;
  void WriteAt(uint64_t pos, const char* data, size_t n);
  bool WriteField(const std::string& bytes);
  void WriteCount(uint32_t count);
  void Fill(uint64_t pos, uint64_t n, char byte);
  void Move(uint64_t to, uint64_t from, uint64_t n);
  int LocateLinear(char op, const std::string& value);
  uint32_t RecordsBeforeMarker(uint32_t whole) const;
  int IndexSlot(const std::string& key);

  CFile* image_ = nullptr;
  uint32_t count_ = 0;
  bool eof_ = false;
  bool bof_ = false;
  uint32_t current_ = 1;
  char fieldType_ = 0;
  int fieldOffset_ = 0;
  int fieldLength_ = 0;
  int headerLength_ = 0;
  int recordLength_ = 0;
  std::string directory_;
  std::string layout_;      // the field descriptors' bytes directory_ and fields_ come from
  std::string layoutRead_;  // the same bytes as read now, to compare
  bool parsed_ = false;
  bool directoryBuilt_ = false;  // directory_ was built with the fields
  std::unordered_map<std::string, size_t> fieldByName_;  // name as given -> fields_ index
  std::string recordText_;
  uint64_t lastLength_ = 0;
  unsigned char header_[32] = {};
  std::vector<std::string> indexKeys_;
  std::vector<std::string> indexes_;
  std::vector<Field> fields_;
  bool emptied_ = false;
  bool attached_ = false;
  bool sound_ = false;  // the header describes a layout records can live in
  bool damaged_ = false;  // the header disagrees with the image: never written
  bool backOffice_ = false;

  static std::atomic<bool> backOfficeDefault_;
};
