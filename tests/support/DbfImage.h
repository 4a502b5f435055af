#pragma once
// Builds the bytes of small dBASE tables for tests: a header, field descriptors ending
// in 0x0D, fixed-length records and, when asked, the end marker.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct DbfField {
  std::string name;  // at most 11 bytes
  char type = 'C';
  int length = 1;
  int decimals = 0;
};

class DbfImage {
 public:
  explicit DbfImage(std::vector<DbfField> fields);

  // Adds a record from one value per field (missing values are blank): C left-aligned,
  // N right-aligned, L its first byte; each fitted to the field width.
  DbfImage& Add(const std::vector<std::string>& values, bool deleted = false);
  // Adds a record from its raw bytes, deletion mark first (padded or cut to the length).
  DbfImage& AddRaw(const std::string& record);

  // The whole table; count written in bytes 4-7; 0x1A after the records when endMarker.
  std::string Bytes(bool endMarker = true) const;
  // One record's bytes as Add would store them.
  std::string Record(const std::vector<std::string>& values, bool deleted = false) const;

  int HeaderLength() const { return 32 + 32 * static_cast<int>(fields_.size()) + 1; }
  int RecordLength() const { return recordLength_; }
  int Count() const { return static_cast<int>(records_.size()); }
  const std::vector<DbfField>& Fields() const { return fields_; }

  // Writes the table to a local (not Windows) path.
  void WriteTo(const std::string& localPath, bool endMarker = true) const;

  // Header patches for damaged-table tests.
  static void PutCount(std::string& bytes, uint32_t count);
  static uint32_t GetCount(const std::string& bytes);
  // The records of a table file by its header (up to an end mark where the count's
  // records should be); "<torn>" for one the file does not hold whole.
  static std::vector<std::string> Records(const std::string& bytes);
  static void PutHeaderLength(std::string& bytes, uint16_t length);
  static void PutRecordLength(std::string& bytes, uint16_t length);
  // The ways a whole table file is found damaged on a shop's disk, each applied to the
  // file's bytes: the record length one byte off, the header length one byte off, a
  // count beyond the records held, the last record cut short, no bytes at all.
  struct Damage {
    const char* name;
    std::function<void(std::string&)> apply;
  };
  static std::vector<Damage> DamageWays();

 private:
  std::vector<DbfField> fields_;
  std::vector<int> offsets_;
  int recordLength_ = 1;
  std::vector<std::string> records_;
};
