#include "tools/glyphs/Glyphs.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"

namespace glyphs {

namespace {

struct Field {
  std::string name;
  int length;
};

// A dBASE table of text fields whose records are given raw (flag included).
std::string TableBytes(const std::vector<Field>& fields, const std::vector<std::string>& records) {
  int recordLength = 1;
  for (const Field& f : fields) recordLength += f.length;
  const int headerLength = 32 + 32 * static_cast<int>(fields.size()) + 1;
  std::string out(32, '\0');
  out[0] = 0x03;
  out[1] = 124;  // 2024-01-01: fixed, so every run writes the same bytes
  out[2] = 1;
  out[3] = 1;
  const uint32_t count = static_cast<uint32_t>(records.size());
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<char>(count >> (8 * i));
  out[8] = static_cast<char>(headerLength & 0xFF);
  out[9] = static_cast<char>(headerLength >> 8);
  out[10] = static_cast<char>(recordLength & 0xFF);
  out[11] = static_cast<char>(recordLength >> 8);
  uint32_t offset = 1;
  for (const Field& f : fields) {
    std::string d(32, '\0');
    d.replace(0, f.name.size(), f.name);
    d[11] = 'C';
    for (int i = 0; i < 4; ++i) d[12 + i] = static_cast<char>(offset >> (8 * i));
    d[16] = static_cast<char>(f.length);
    out += d;
    offset += static_cast<uint32_t>(f.length);
  }
  out += '\x0D';
  for (const std::string& r : records) out += r;
  out += '\x1A';
  return out;
}

std::vector<Field> FieldsFor(int size, int nameLength, bool single) {
  std::vector<Field> fields{{"NAME", nameLength}};
  const int stripes = size / 8;
  for (int s = 1; s <= stripes; ++s) {
    const int width = single ? size / 2 : size;
    fields.push_back({"HZ" + std::to_string(size) + std::to_string(s), width});
  }
  return fields;
}

bool IsHzk(unsigned char b1, unsigned char b2) { return b1 > 0xA0 && b2 > 0xA0; }

std::vector<std::string> DoubleCodes(bool hzk) {
  std::vector<std::string> codes;
  for (int b1 = 0x81; b1 <= 0xFE; ++b1)
    for (int b2 = 0x40; b2 <= 0xFE; ++b2) {
      if (b2 == 0x7F) continue;
      if (IsHzk(static_cast<unsigned char>(b1), static_cast<unsigned char>(b2)) != hzk) continue;
      codes.push_back(std::string{static_cast<char>(b1), static_cast<char>(b2)});
    }
  return codes;
}

bool Write(const std::string& path, const std::string& bytes, std::string* error) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    *error = "cannot write " + path;
    return false;
  }
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok ? true : (*error = "cannot write " + path, false);
}

}  // namespace

std::string RenderStripes(const std::string& code, int size) {
  const bool single = code.size() == 1;
  const int width = single ? size / 2 : size;
  ui::TextStyle style;
  style.height = size;
  style.halfWidth = size / 2;
  Canvas canvas(width, size, 0xFFFFFF);
  ui::DrawTextLine(canvas, CRect(0, 0, width, size), 0, 0, code, 0, code.size(), style, 0x000000);
  std::string stripes;
  for (int s = 0; s < size / 8; ++s)
    for (int x = 0; x < width; ++x) {
      unsigned char column = 0;
      for (int dot = 0; dot < 8; ++dot)
        if ((canvas.Pixels()[static_cast<size_t>((s * 8 + dot) * width + x)] & 0xFFFFFF) != 0xFFFFFF)
          column |= static_cast<unsigned char>(0x80 >> dot);
      stripes += static_cast<char>(column);
    }
  return stripes;
}

bool GenerateGlyphTables(const std::string& folder, std::string* error) {
  if (!ui::FontAvailable()) {
    *error = "font not available: " + ui::FontFile();
    return false;
  }
  struct Table {
    const char* file;
    int size;
    bool hzk;
  } tables[] = {{"hzk16.KUV", 16, true}, {"hzk24.KUV", 24, true}, {"gbk16.KUV", 16, false},
                {"gbk24.KUV", 24, false}};
  for (const Table& t : tables) {
    std::vector<std::string> records;
    for (const std::string& code : DoubleCodes(t.hzk)) records.push_back(" " + code + RenderStripes(code, t.size));
    if (!Write(folder + "/" + t.file, TableBytes(FieldsFor(t.size, 2, false), records), error)) return false;
  }
  std::vector<std::string> all = DoubleCodes(true);
  for (const std::string& c : DoubleCodes(false)) all.push_back(c);
  std::vector<std::string> records32;
  for (const std::string& code : all) records32.push_back(" " + code + RenderStripes(code, 32));
  if (!Write(folder + "/hzk32.KUV", TableBytes(FieldsFor(32, 2, false), records32), error)) return false;
  std::vector<Field> ascFields{{"NAME", 1}};
  for (int size : {16, 24, 32}) {
    std::vector<Field> f = FieldsFor(size, 1, true);
    ascFields.insert(ascFields.end(), f.begin() + 1, f.end());
  }
  std::vector<std::string> asc;
  for (int c = 0x21; c <= 0x7E; ++c) {
    const std::string code(1, static_cast<char>(c));
    asc.push_back(" " + code + RenderStripes(code, 16) + RenderStripes(code, 24) + RenderStripes(code, 32));
  }
  return Write(folder + "/asc.KUV", TableBytes(ascFields, asc), error);
}

}  // namespace glyphs
