#include "tools/demo/DemoInstallation.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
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

// Printer numbers the menu routes to: each gets its print-job folder ready.
bool PrinterNumbers(const fs::path& foodCsv, std::set<std::string>* numbers, std::string* error) {
  std::string csv, why;
  kuvtab::Table t;
  if (!kuvtab::ReadFileBytes(foodCsv.string(), &csv, error)) return false;
  if (!kuvtab::TableFromCsv(csv, &t, &why)) {
    if (error) *error = foodCsv.string() + ": " + why;
    return false;
  }
  int k = kuvtab::FindField(t, "print_no");
  if (k < 0) return true;
  for (const kuvtab::Record& r : t.records) {
    std::string no = TrimAscii(r.values[k]);
    if (!no.empty() && no.find_first_of("/\\.") == std::string::npos) numbers->insert(no);
  }
  return true;
}

}  // namespace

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
      "zovur/tmp/feel", "zovur/tmp/pay",  "zovur/tmp/work", "zovur/print",    "zovur/print/PT",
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
      if (e.is_regular_file() && e.path().extension() == ".csv") csvs.push_back(e.path());
    std::sort(csvs.begin(), csvs.end());
    for (const fs::path& csv : csvs) {
      if (!kuvtab::BuildKuvFile(csv.string(), (to / (csv.stem().string() + ".KUV")).string(), error)) return false;
    }
  }
  for (const std::string& f : EmptyFolders())
    if (!MakeFolder(out / f, error)) return false;

  std::set<std::string> printers;
  if (fs::exists(data / "food/food.csv") && !PrinterNumbers(data / "food/food.csv", &printers, error)) return false;
  for (const std::string& no : printers)
    if (!MakeFolder(out / "zovur/print" / no, error)) return false;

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
