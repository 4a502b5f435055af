#include "tools/demo/DemoInstallation.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "tools/kuvtab/KuvTable.h"
#include "tools/skins/Skins.h"

namespace fs = std::filesystem;

namespace demo {

namespace {

bool MakeFolder(const fs::path& p, std::string* error) {
  std::error_code ec;
  fs::create_directories(p, ec);
  if (ec || !fs::is_directory(p)) {
    if (error) *error = p.string() + ": cannot create folder";
    return false;
  }
  return true;
}

bool WriteText(const fs::path& p, const std::string& text, std::string* error) {
  return kuvtab::WriteFileBytes(p.string(), text, error);
}

std::string TrimAscii(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

bool ReadCsvTable(const fs::path& csvPath, kuvtab::Table* t, std::string* error);

// The folders the installation's tables name, beside the fixed ones: each folder of a
// `*_path` field on drive Y:, and a print-job folder for each printer number the menu,
// the printer groups, the categories' summary printers and the spoolers route to.
bool NamedFolders(const fs::path& data, std::set<std::string>* folders, std::string* error) {
  const struct {
    const char* csv;
    const char* field;  // "*_path": every field so named
    size_t width;       // printer numbers of that many characters, one after the other
  } sources[] = {{"shop/shop.csv", "*_path", 0},     {"work/workshop.csv", "*_path", 0},
                 {"food/food.csv", "print_no", 2},   {"work/printgrp.csv", "print_no", 2},
                 {"food/foodkind.csv", "prt_sum", 2}, {"work/printsvr.csv", "ps_prt_no", 2},
                 {"work/printsvr.csv", "ps_prt_bk", 2}};
  for (const auto& src : sources) {
    if (!fs::exists(data / src.csv)) continue;
    kuvtab::Table t;
    if (!ReadCsvTable(data / src.csv, &t, error)) return false;
    for (size_t k = 0; k < t.fields.size(); ++k) {
      std::string name = t.fields[k].name;
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      const bool pathField = src.width == 0 && name.size() > 5 && name.compare(name.size() - 5, 5, "_path") == 0;
      if (!pathField && name != src.field) continue;
      for (const kuvtab::Record& r : t.records) {
        if (r.deleted || k >= r.values.size()) continue;
        const std::string value = TrimAscii(r.values[k]);
        if (pathField) {
          // "Y:\zovur\tmp": the drive's root is the installation's.
          if (value.size() < 3 || (value.compare(0, 3, "Y:\\") != 0 && value.compare(0, 3, "y:\\") != 0)) continue;
          std::string rest = value.substr(3);
          std::replace(rest.begin(), rest.end(), '\\', '/');
          if (!rest.empty() && fs::path(rest).lexically_normal().string().rfind("..", 0) != 0) folders->insert(rest);
          continue;
        }
        for (size_t at = 0; at + src.width <= value.size(); at += src.width) {
          const std::string no = value.substr(at, src.width);
          if (no.find_first_of("/\\. ") == std::string::npos) folders->insert("zovur/print/" + no);
        }
      }
    }
  }
  return true;
}

bool ReadCsvTable(const fs::path& csvPath, kuvtab::Table* t, std::string* error) {
  std::string csv, why;
  if (!kuvtab::ReadFileBytes(csvPath.string(), &csv, error)) return false;
  if (!kuvtab::TableFromCsv(csv, t, &why)) {
    if (error) *error = csvPath.string() + ": " + why;
    return false;
  }
  return true;
}

// A room the demo leaves in use or settled has its working set, as the station that
// opened it left it: the hold file and the bill, food, feel, pay and work tables
// (empty after a settlement). Without the hold file nobody could claim the room to
// take its payment.
bool WriteRoomWorkingSets(const fs::path& data, const fs::path& out, std::string* error) {
  const fs::path readroom = data / "run/readroom.csv";
  if (!fs::exists(readroom)) return true;
  kuvtab::Table t;
  if (!ReadCsvTable(readroom, &t, error)) return false;
  const int roomField = kuvtab::FindField(t, "room_no"), statusField = kuvtab::FindField(t, "status");
  if (roomField < 0 || statusField < 0) return true;
  for (const kuvtab::Record& r : t.records) {
    const std::string room = TrimAscii(r.values[roomField]);
    if (r.deleted || std::atoi(r.values[statusField].c_str()) < 3) continue;
    if (room.empty() || room.find_first_of("/\\.") != std::string::npos) continue;
    for (const char* kind : {"room", "bill", "food", "feel", "pay", "work"}) {
      const fs::path from = out / "zovur/day" / (std::string(kind) + "_tmp.KUV");
      if (!fs::exists(from)) continue;
      const fs::path to = out / "zovur/tmp" / kind / (kind + room + ".KUV");
      std::error_code ec;
      fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
      if (ec) {
        if (error) *error = to.string() + ": " + ec.message();
        return false;
      }
    }
  }
  return true;
}

kuvtab::Date AddDays(const kuvtab::Date& date, int days) {
  std::tm t{};
  t.tm_year = date.year - 1900;
  t.tm_mon = date.month - 1;
  t.tm_mday = date.day + days;
  t.tm_hour = 12;  // midday: no daylight-saving change moves it to another day
  std::mktime(&t);
  return kuvtab::Date{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday};
}

}  // namespace

const char* const kDemoBookings = "bookings.csv";

bool WriteDemoBookings(const std::string& dataDir, const std::string& outDir, const kuvtab::Date& today,
                       std::string* error) {
  const fs::path book = fs::path(dataDir) / "book";
  if (!fs::exists(book / kDemoBookings)) return true;
  kuvtab::Table templ, bookings;
  if (!ReadCsvTable(book / "bookroom.csv", &templ, error) || !ReadCsvTable(book / kDemoBookings, &bookings, error))
    return false;
  const int day = kuvtab::FindField(bookings, "day"), meal = kuvtab::FindField(bookings, "meal");
  const int room = kuvtab::FindField(bookings, "room_no"), templRoom = kuvtab::FindField(templ, "room_no");
  if (day < 0 || meal < 0 || room < 0 || templRoom < 0) {
    if (error) *error = (book / kDemoBookings).string() + ": needs day, meal and room_no, and the template room_no";
    return false;
  }
  // One day file per day offset and meal: the template with that day's bookings in it.
  std::map<std::pair<int, int>, kuvtab::Table> days;
  for (const kuvtab::Record& r : bookings.records) {
    const std::pair<int, int> key{std::atoi(r.values[day].c_str()), std::atoi(r.values[meal].c_str())};
    kuvtab::Table& t = days.try_emplace(key, templ).first->second;
    auto it = std::find_if(t.records.begin(), t.records.end(),
                           [&](const kuvtab::Record& rec) { return TrimAscii(rec.values[templRoom]) == TrimAscii(r.values[room]); });
    if (it == t.records.end()) {
      if (error) *error = (book / kDemoBookings).string() + ": line " + std::to_string(r.line) + ": no such room";
      return false;
    }
    for (size_t k = 0; k < bookings.fields.size(); ++k) {
      const int f = kuvtab::FindField(t, bookings.fields[k].name);
      if (f >= 0 && static_cast<int>(k) != room) it->values[f] = r.values[k];
    }
  }
  for (const auto& [key, table] : days) {
    const kuvtab::Date d = AddDays(today, key.first);
    char folder[32];
    std::snprintf(folder, sizeof folder, "%04d%02d%02d.%d", d.year, d.month, d.day, key.second);
    const fs::path dir = fs::path(outDir) / "zovur/book" / folder;
    std::string bytes;
    if (!MakeFolder(dir, error) || !kuvtab::EncodeKuv(table, today, &bytes, error) ||
        !kuvtab::WriteFileBytes((dir / "bookroom.KUV").string(), bytes, error))
      return false;
  }
  return true;
}

const std::vector<FolderMapping>& DataFolders() {
  static const std::vector<FolderMapping> folders = {
      {"shop", "zovur/shop"}, {"work", "zovur/work"}, {"food", "zovur/food"},
      {"run", "zovur/run"},   {"day", "zovur/day"},   {"book", "zovur/book"},
      {"program", "program"},
  };
  return folders;
}

const std::vector<std::string>& EmptyFolders() {
  static const std::vector<std::string> folders = {
      "zovur/tmp",      "zovur/tmp/lock", "zovur/tmp/room", "zovur/tmp/bill", "zovur/tmp/food",
      "zovur/tmp/feel", "zovur/tmp/pay",  "zovur/tmp/work", "zovur/tmp/split", "zovur/tmp/move", "zovur/print",   "zovur/print/PT",
      "zovur/history",  "zovur/flags",    "zovur/hzk",      "zovur/help",     "program",
      "res",
  };
  return folders;
}

std::string StationConfText(const std::string& outDir) {
  return "# Demo station: drive Y: is this installation, the station is number 1.\n"
         "drive.Y = " + outDir + "\n"
         "station = 1\n"
         "resources = " + outDir + "/res\n"
         "# The card reader is simulated: the cards on it are in cardreader.txt.\n"
         "cardreader = simulated\n"
         "cardreader.file = " + outDir + "/cardreader.txt\n"
         "# The parallel port is a file: the cashier's checkout statements (key 9) land in it.\n"
         "port.LPT1 = " + outDir + "/lpt1.txt\n";
}

bool PlaceSkinsAndGlyphs(const std::string& outDir, std::string* error) {
  const fs::path res = fs::path(outDir) / "res";
  return MakeFolder(res, error) && GenerateSkins(res.string(), error) &&
         MakeFolder(fs::path(outDir) / "zovur/hzk", error);
}

bool BuildDemoInstallation(const std::string& dataDir, const std::string& outDirIn, std::string* error) {
  std::error_code ec;
  if (!MakeFolder(outDirIn, error)) return false;
  const fs::path out = fs::absolute(fs::path(outDirIn), ec).lexically_normal();
  const fs::path data(dataDir);
  if (!fs::is_directory(data)) {
    if (error) *error = dataDir + ": no data folder";
    return false;
  }
  for (const FolderMapping& m : DataFolders()) {
    const fs::path from = data / m.dataFolder;
    const fs::path to = out / m.installFolder;
    if (!MakeFolder(to, error)) return false;
    if (!fs::is_directory(from)) continue;
    std::vector<fs::path> csvs;
    for (const fs::directory_entry& e : fs::directory_iterator(from, ec))
      if (e.is_regular_file() && e.path().extension() == ".csv" && e.path().filename() != kDemoBookings)
        csvs.push_back(e.path());
    std::sort(csvs.begin(), csvs.end());
    for (const fs::path& csv : csvs) {
      if (!kuvtab::BuildKuvFile(csv.string(), (to / (csv.stem().string() + ".KUV")).string(), error)) return false;
    }
  }
  for (const std::string& f : EmptyFolders())
    if (!MakeFolder(out / f, error)) return false;
  if (!WriteRoomWorkingSets(data, out, error)) return false;

  std::set<std::string> named;
  if (!NamedFolders(data, &named, error)) return false;
  for (const std::string& folder : named)
    if (!MakeFolder(out / folder, error)) return false;

  // Feature flags: one name a line in flags.txt, '#' starts a comment.
  const fs::path flagList = data / "flags/flags.txt";
  if (fs::exists(flagList)) {
    std::ifstream in(flagList);
    std::string line;
    while (std::getline(in, line)) {
      std::string name = TrimAscii(line.substr(0, line.find('#')));
      if (name.empty()) continue;
      if (name.find_first_of("/\\") != std::string::npos) {
        if (error) *error = flagList.string() + ": \"" + name + "\" is not a file name";
        return false;
      }
      if (!WriteText(out / "zovur/flags" / name, "", error)) return false;
    }
  }
  // Present, the front end leaves the machine running when it exits.
  if (!WriteText(out / "program/exit.bat", "", error)) return false;
  if (!WriteDemoBookings(dataDir, out.string(), kuvtab::Today(), error)) return false;
  if (!PlaceSkinsAndGlyphs(out.string(), error)) return false;
  // The station's simulated card reader, beside its configuration.
  const fs::path reader = data / "station/cardreader.txt";
  if (fs::exists(reader)) {
    std::string text;
    if (!kuvtab::ReadFileBytes(reader.string(), &text, error) || !WriteText(out / "cardreader.txt", text, error))
      return false;
  }
  // The parallel port's stand-in: the port opens only a file that is there.
  if (!fs::exists(out / "lpt1.txt") && !WriteText(out / "lpt1.txt", "", error)) return false;
  return WriteText(out / "station.conf", StationConfText(out.string()), error);
}

}  // namespace demo
