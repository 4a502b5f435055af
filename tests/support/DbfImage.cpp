/*
 * Builds dBASE table images in memory for tests and reads their headers back. The constructor lays
 * the fields end to end after the one-byte deletion flag. Add and AddRaw store fixed-length
 * records, and Bytes writes the header, 32-byte field descriptors, terminator, records and
 * optional end marker. The static helpers read and patch the little-endian count, header length
 * and record length of finished bytes for damage tests.
 */
#include "tests/support/DbfImage.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace {
// Little-endian: 300 gives 44 at b[at] and 1 at b[at + 1].
void Put16(std::string& b, size_t at, uint32_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
}  // namespace

// recordLength_ starts at 1 for the deletion flag, so widths 6 and 12 give offsets 1 and 7 and a
// record length of 19.
DbfImage::DbfImage(std::vector<DbfField> fields) : fields_(std::move(fields)) {
  for (const DbfField& f : fields_) {
    offsets_.push_back(recordLength_);
    recordLength_ += f.length;
  }
}

std::string DbfImage::Record(const std::vector<std::string>& values, bool deleted) const {
  std::string rec(static_cast<size_t>(recordLength_), ' ');
  rec[0] = deleted ? '*' : ' ';
  // Extra values are ignored, and fields without a value keep rec's blanks.
  for (size_t i = 0; i < fields_.size() && i < values.size(); ++i) {
    const DbfField& f = fields_[i];
    std::string v = values[i];
    size_t width = static_cast<size_t>(f.length);
    if (v.size() > width) v.resize(width);
    // N is padded on the left and every other type on the right, so "42" in a width of 5 becomes
    // three blanks then 42. After the cut above, width - v.size() cannot underflow.
    if (f.type == 'N') v.insert(0, width - v.size(), ' ');
    else v.resize(width, ' ');
    // L keeps only the first byte of the uncut value, or a blank when the value is empty; the
    // width guard skips zero-width fields.
    if (f.type == 'L' && width > 0) v = std::string(1, values[i].empty() ? ' ' : values[i][0]) + std::string(width - 1, ' ');
    rec.replace(static_cast<size_t>(offsets_[i]), width, v);
  }
  return rec;
}

DbfImage& DbfImage::Add(const std::vector<std::string>& values, bool deleted) {
  records_.push_back(Record(values, deleted));
  return *this;
}

DbfImage& DbfImage::AddRaw(const std::string& record) {
  std::string rec = record;
  rec.resize(static_cast<size_t>(recordLength_), ' ');
  records_.push_back(rec);
  return *this;
}

std::string DbfImage::Bytes(bool endMarker) const {
  // The zero fill leaves at 0 every descriptor byte not set below; five fields give 32 + 160 + 1 =
  // 193 bytes.
  std::string b(static_cast<size_t>(HeaderLength()), '\0');
  b[0] = 0x03;
  b[1] = 124;  // 2024-05-17
  b[2] = 5;
  b[3] = 17;
  Put32(b, 4, static_cast<uint32_t>(records_.size()));
  Put16(b, 8, static_cast<uint32_t>(HeaderLength()));
  Put16(b, 10, static_cast<uint32_t>(recordLength_));
  for (size_t i = 0; i < fields_.size(); ++i) {
    size_t at = 32 + 32 * i;
    const DbfField& f = fields_[i];
    std::memcpy(&b[at], f.name.data(), std::min<size_t>(f.name.size(), 11));
    b[at + 11] = f.type;
    Put32(b, at + 12, static_cast<uint32_t>(offsets_[i]));
    b[at + 16] = static_cast<char>(f.length);
    b[at + 17] = static_cast<char>(f.decimals);
  }
  b[b.size() - 1] = 0x0D;
  for (const std::string& r : records_) b += r;
  if (endMarker) b += '\x1A';
  return b;
}

void DbfImage::WriteTo(const std::string& localPath, bool endMarker) const {
  std::ofstream out(localPath, std::ios::binary | std::ios::trunc);
  std::string bytes = Bytes(endMarker);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + localPath);
}

void DbfImage::PutCount(std::string& bytes, uint32_t count) { Put32(bytes, 4, count); }
uint32_t DbfImage::GetCount(const std::string& bytes) {
  uint32_t v = 0;
  // Assembles bytes 7 down to 4, so the count reads little-endian, as Put32 wrote it.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[4 + i]);
  return v;
}
std::vector<std::string> DbfImage::Records(const std::string& bytes) {
  std::vector<std::string> records;
  if (bytes.size() < 12) return records;
  const size_t header = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
  const size_t length = static_cast<unsigned char>(bytes[10]) | static_cast<unsigned char>(bytes[11]) << 8;
  const uint32_t count = GetCount(bytes);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = header + i * length;
    // A record that begins with the end marker is not there yet (an append's last step).
    if (at < bytes.size() && bytes[at] == 0x1A) break;
    // A record the file does not hold whole shows as "<torn>", so it still counts in the result.
    records.push_back(at + length <= bytes.size() ? bytes.substr(at, length) : "<torn>");
  }
  return records;
}
void DbfImage::PutHeaderLength(std::string& bytes, uint16_t length) { Put16(bytes, 8, length); }
void DbfImage::PutRecordLength(std::string& bytes, uint16_t length) { Put16(bytes, 10, length); }

std::vector<DbfImage::Damage> DbfImage::DamageWays() {
  const auto get16 = [](const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
  };
  return {
      {"record length one byte off", [=](std::string& b) { PutRecordLength(b, get16(b, 10) + 1); }},
      {"header length one byte off", [=](std::string& b) { PutHeaderLength(b, get16(b, 8) + 1); }},
      {"count beyond the file", [](std::string& b) { PutCount(b, GetCount(b) + 3); }},
      {"cut short", [=](std::string& b) {
         // Into the last record the header counts (the end marker and half a record off).
         const size_t end = get16(b, 8) + static_cast<size_t>(GetCount(b)) * get16(b, 10);
         // With header 65, count 2 and record length 10, the records end at 85, so an 86-byte file
         // with its end marker is cut to 80, half into the second record.
         b.resize(std::min(b.size(), end) - get16(b, 10) / 2);
       }},
      {"zero bytes", [](std::string& b) { b.clear(); }},
  };
}
