/*
 * Lists a machine's network adapters from a sysfs-style folder, with one subfolder per interface,
 * reading each interface's type, address, ifindex and device entries. Loopback interfaces are
 * dropped, and so are addresses that do not parse to six non-zero bytes. The rest are sorted by
 * interface index, then by name; when any adapter has a device entry, only adapters with one are
 * kept. ConfiguredStationNumber reads the station key from the shared configuration.
 */
#include "platform/device/Adapters.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "platform/device/DeviceName.h"
#include "platform/system/StationConfig.h"

namespace {

constexpr int kLoopbackType = 772;  // ARPHRD_LOOPBACK

std::string ReadFirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line)) return "";
  return TrimAscii(line);
}

long ParseLong(const std::string& text, long def) {
  if (text.empty()) return def;
  long v = 0;
  for (char c : text) {
    // A value above 100000000 before another digit gives def, so a result is at most 1000000009;
    // any non-digit, such as the minus of "-1", also gives def.
    if (c < '0' || c > '9' || v > 100000000) return def;
    v = v * 10 + (c - '0');
  }
  return v;
}

// "02:fc:00:00:00:01" -> "02FC00000001"; "" unless it is six bytes and not all zero.
std::string FormatAddress(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  bool nonZero = false;
  std::size_t i = 0;
  for (int byte = 0; byte < 6; ++byte) {
    if (byte > 0) {
      if (i >= text.size() || text[i] != ':') return "";
      ++i;
    }
    if (i + 2 > text.size()) return "";
    int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return "";
    i += 2;
    out += kHex[hi];
    out += kHex[lo];
    nonZero = nonZero || hi != 0 || lo != 0;
  }
  // Trailing text after the sixth byte, as in "02:fc:00:00:00:01:ff", gives "" just as an all-zero
  // address does.
  if (i != text.size() || !nonZero) return "";
  return out;
}

struct Adapter {
  bool hardware;
  long index;
  std::string name;
  std::string address;
};

}  // namespace

std::vector<std::string> AdapterAddresses(const std::string& sysfsRoot) {
  std::vector<Adapter> found;
  if (DIR* dir = ::opendir(sysfsRoot.c_str())) {
    while (struct dirent* e = ::readdir(dir)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      std::string base = sysfsRoot + "/" + name;
      if (name == "lo" || ParseLong(ReadFirstLine(base + "/type"), 0) == kLoopbackType) continue;
      std::string address = FormatAddress(ReadFirstLine(base + "/address"));
      if (address.empty()) continue;
      // A missing ifindex file reads as 0, which sorts ahead of every real index.
      long ix = ParseLong(ReadFirstLine(base + "/ifindex"), 0);
      struct stat st;
      bool hardware = ::stat((base + "/device").c_str(), &st) == 0;
      found.push_back({hardware, ix, name, address});
    }
    ::closedir(dir);
  }
  // This is taken before filtering, so virtual adapters are dropped only when at least one adapter
  // has a device entry.
  bool anyHardware = std::any_of(found.begin(), found.end(), [](const Adapter& a) { return a.hardware; });
  std::sort(found.begin(), found.end(), [](const Adapter& a, const Adapter& b) {
    if (a.index != b.index) return a.index < b.index;
    return a.name < b.name;
  });
  std::vector<std::string> out;
  for (const auto& a : found) {
    if (anyHardware && !a.hardware) continue;
    // After the sort, the first adapter with a given address keeps its place; later adapters with
    // the same address add nothing.
    if (std::find(out.begin(), out.end(), a.address) == out.end()) out.push_back(a.address);
  }
  return out;
}

std::string ConfiguredStationNumber() { return StationConfig::Get().Value("station"); }
