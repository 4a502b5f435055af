#pragma once
// Tables between CSV text (UTF-8) and .KUV files (dBASE III, GBK text).
//
// CSV form: the first row defines the fields, one cell each: name:C:width,
// name:N:width[:decimals], name:L:1, name:D:8. Every further row is one record with a
// cell per field. A deleted record is a row with one more cell in front holding "*".
// Values: C text as is; N a decimal number (blank for an empty field); L "T", "F" or
// blank (Y/N and lower case are read too); D "YYYYMMDD" or blank.
#include <string>
#include <string_view>
#include <vector>

namespace kuvtab {

struct Field {
  std::string name;  // as written in the CSV; the file holds it upper-case
  char type = 'C';
  int length = 0;
  int decimals = 0;
};

struct Record {
  bool deleted = false;
  std::vector<std::string> values;  // UTF-8, one per field
  int line = 0;                     // CSV line, for error messages (0: not from a CSV)
};

struct Table {
  std::vector<Field> fields;
  std::vector<Record> records;
};

struct Date {
  int year = 2000;
  int month = 1;
  int day = 1;
};
Date Today();

// "name:C:20" and the like; names are 1 to 10 letters, digits or '_', starting with a letter.
bool ParseFieldDef(std::string_view def, Field* field, std::string* error);
std::string FieldDef(const Field& field);  // names lower-case, the system's convention
int FindField(const Table& table, std::string_view name);  // ASCII case ignored; -1 when missing

bool TableFromCsv(std::string_view csv, Table* table, std::string* error);
std::string TableToCsv(const Table& table);

// One value in its field's bytes (GBK, padded to the width), or an error saying why.
bool EncodeValue(const Field& field, const std::string& utf8, std::string* bytes, std::string* why);

// The whole file: header with version 0x03, the date, record count, header length
// 32+32n+1 ending in 0x0D, record length, field displacements, language driver 0x7A
// (code page 936); the records; the end mark 0x1A. Errors name the record's line and field.
bool EncodeKuv(const Table& table, const Date& date, std::string* bytes, std::string* error);
bool DecodeKuv(std::string_view bytes, Table* table, std::string* error);

// File-level helpers of the kuvtab program and the demo builder.
bool ReadFileBytes(const std::string& path, std::string* bytes, std::string* error);
// Writes beside the target and renames into place, so a failure leaves no half file.
bool WriteFileBytes(const std::string& path, const std::string& bytes, std::string* error);
bool BuildKuvFile(const std::string& csvPath, const std::string& kuvPath, std::string* error);
bool DumpKuvFile(const std::string& kuvPath, std::string* csv, std::string* error);

}  // namespace kuvtab
