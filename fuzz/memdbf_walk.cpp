// Attaches the image cursor to arbitrary bytes and walks it: navigation, every field
// read, the searches, and the operations that change the image, also through a second
// cursor on the same image.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "storage/MemDbf.h"

namespace {

// Field names as the descriptors spell them (up to 11 bytes, cut at the first NUL).
std::vector<std::string> Names(const std::string& image) {
  std::vector<std::string> names{"CODE", "NAME"};
  for (size_t at = 32; at + 32 <= image.size() && names.size() < 12; at += 32) {
    if (static_cast<unsigned char>(image[at]) == 0x0D) break;
    std::string n = image.substr(at, 11);
    size_t nul = n.find('\0');
    if (nul != std::string::npos) n.resize(nul);
    names.push_back(n);
  }
  return names;
}

void ReadAll(CMemDbf& d, const std::vector<std::string>& names) {
  std::vector<char> buffer(static_cast<size_t>(d.GetRecordLength()) + 300);
  for (const std::string& n : names) {
    std::string s = d.GetString(n, false);
    if (s.size() > static_cast<size_t>(d.GetRecordLength())) std::abort();
    d.GetString(n, true);
    d.GetInt(n);
    d.GetBool(n);
    d.GetRaw(n, buffer.data());
  }
  d.ReadRecord(buffer.data());
  d.ReadRecords(2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  bool backOffice = data[0] & 1;
  size_t script = data[1] % 24;
  if (size < 2 + script) return 0;
  const uint8_t* ops = data + 2;
  std::string bytes(reinterpret_cast<const char*>(data + 2 + script), size - 2 - script);

  CMemFile image(bytes);
  CMemDbf first(backOffice), other(backOffice);
  first.Attach(&image, 0);
  other.Attach(&image, 0);
  std::vector<std::string> names = Names(bytes);
  static const char kOps[] = "=#$<>";

  for (first.GoTop(); !first.IsEof() && first.GetRecNo() <= 400; first.Skip(1)) ReadAll(first, names);

  for (size_t i = 0; i < script; ++i) {
    uint8_t op = ops[i];
    // With bit 1 of the first byte, every other step goes through a second cursor on the
    // same image, so the first one works with a count that is out of date.
    CMemDbf& d = (data[0] & 2) && (i % 2 == 1) ? other : first;
    const std::string& field = names[(op >> 4) % names.size()];
    std::string value = d.GetString(names[(op >> 2) % names.size()]);
    char cmp = kOps[(op >> 3) % 5];
    try {
      switch (op % 16) {
        case 0: d.Go(op >> 4); break;
        case 1: d.Skip(static_cast<int>(op >> 4) - 8); break;
        case 2: d.GoTop(); break;
        case 3: d.GoBottom(); break;
        case 4: d.LocateFirst(field, cmp, value); break;
        case 5: d.LocateNext(field, cmp, value); break;
        case 6: d.LocateByIndex(field, cmp, value); break;
        case 7: d.SetString(field, value + "\xD6\xD0"); break;
        case 8: d.SetInt(field, static_cast<int>(op) * -37); break;
        case 9: d.SetBool(field, op & 0x10); break;
        case 10: if (d.GetCount() < 500) d.AppendBlank(); break;
        case 11: d.Delete(); break;
        case 12: d.Remove(); break;
        case 13: d.Pack(); break;
        case 14: d.Zap(); break;
        case 15: {
          std::vector<std::string> values{value, "12", "T"};
          std::vector<std::string> fields{field, names[0], names[names.size() - 1]};
          d.SetFields(fields, values);
          if (d.GetCount() < 500) d.AppendRecords(value, 1 + (op >> 6));
          break;
        }
      }
    } catch (const CFileException&) {
      // an image that cannot grow raises to the caller by design
    }
    ReadAll(first, names);
    ReadAll(other, names);  // a cursor left out of date reads only what the image holds
    d.Refresh();
    // The count never claims more whole records than the image holds.
    if (d.IsAttached() && d.GetRecordLength() > 0 && d.GetCount() > 0) {
      uint64_t need = static_cast<uint64_t>(d.GetHeaderLength()) +
                      static_cast<uint64_t>(d.GetCount()) * static_cast<uint64_t>(d.GetRecordLength());
      if (need > image.GetLength()) std::abort();
    }
  }
  first.Detach();
  other.Detach();
  return 0;
}
