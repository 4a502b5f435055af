/*
 * Builds each test's installation by copying one demo installation, built once per test binary,
 * into a fresh temporary folder. It then writes a station configuration that maps drive Y:, the
 * lock folder and the resources onto that copy, and switches the UI to headless. Windows paths on
 * Y: are turned into local paths by Local, which Write, Remove, Read and RenewalFile all go
 * through. Start resets the back office's global state before loading its start-up tables, and the
 * destructor resets the hooks and globals a test may have changed to their defaults.
 */
#include "tests/backoffice/shell/BexFixture.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "backoffice/shell/State.h"
#include "common/core/MessageHook.h"
#include "common/core/Proc.h"
#include "platform/file/File.h"
#include "platform/system/StationConfig.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Wnd.h"
#include "storage/FieldText.h"
#include "storage/MemDbf.h"
#include "tests/support/UnknownFields.h"
#include "tools/demo/DemoInstallation.h"

namespace fs = std::filesystem;

namespace {

// One demo installation per test binary, copied for each test.
const std::string& DemoTemplate() {
  // Heap-allocated and never deleted, so the template folder is not removed while the binary runs
  // and every later copy can still read it.
  static TempDir* dir = new TempDir();
  // Runs once, on the first call; if the build throws, the static stays uninitialized and the next
  // call tries the build again.
  static const std::string path = [] {
    std::string error;
    const std::string out = dir->path() + "/demo";
    if (!demo::BuildDemoInstallation(SourceDir() + "/data", out, &error)) throw std::runtime_error(error);
    return out;
  }();
  return path;
}

}  // namespace

BexInstallation::BexInstallation(const std::string& extraConf) {
  // The copy lands in the root of this test's own folder, so every path below is relative to dir_.
  fs::copy(DemoTemplate(), dir_.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::create_directories(sysfs());
  fs::create_directories(dir_.path() + "/lock");
  // extraConf is written last, after the fixed lines, so a test can add keys such as "station =
  // 1\n".
  std::ofstream(conf()) << "drive.Y = " << dir_.path() << "\nlockdir = " << dir_.path()
                        << "/lock\nresources = " << dir_.path() << "/res\nheadless = 1\n"
                        << extraConf;
  // Loaded here so that anything started later reads this installation's configuration.
  StationConfig::Load(conf());
  // No display: a box would wait for a hand that never comes.
  ui::headless::Use();
}

BexInstallation::~BexInstallation() {
  // These are process-wide, so each is reset to its default for the next test in the same binary.
  SetMessageBoxHook(nullptr);
  storage::DebugSwitch() = false;
  storage::FieldNameMessageHook() = nullptr;
  CMemDbf::SetBackOfficeDefault(false);
  ::CProc::CatalogueError() = 0;
  LastErrorCode() = 0;
  StationConfig::Reset();
}

std::string BexInstallation::Local(const std::string& windowsPath) const {
  // Drops the first two characters, taken to be the drive, and turns backslashes into slashes:
  // "Y:\\zovur\\run" becomes "/zovur/run" under the root.
  std::string p = windowsPath.substr(2);
  for (char& c : p)
    if (c == '\\') c = '/';
  return dir_.path() + p;
}

void BexInstallation::Write(const std::string& windowsPath, const std::string& bytes) const {
  const std::string local = Local(windowsPath);
  // Parent folders are made first, so a file can go into a folder the demo lacks, such as run.bak.
  fs::create_directories(fs::path(local).parent_path());
  std::ofstream(local, std::ios::binary) << bytes;
}

// remove_all also takes a folder with its contents, and a missing path is not an error.
void BexInstallation::Remove(const std::string& windowsPath) const { fs::remove_all(Local(windowsPath)); }

std::string BexInstallation::Read(const std::string& windowsPath) const {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(Local(windowsPath), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void BexInstallation::SetAdapters(const std::vector<std::string>& addresses) const {
  // Clears the previous adapters, so each call sets the whole list.
  fs::remove_all(sysfs());
  fs::create_directories(sysfs());
  // Interface indexes start at 2 while the folder numbers start at 0: the first address gets eth0
  // with ifindex 2, the second eth1 with 3. Type 1 is the Ethernet hardware type.
  int index = 2;
  for (const std::string& a : addresses) {
    const std::string base = sysfs() + "/eth" + std::to_string(index - 2);
    fs::create_directories(base + "/device");
    std::ofstream(base + "/address") << a << "\n";
    std::ofstream(base + "/ifindex") << index++ << "\n";
    std::ofstream(base + "/type") << "1\n";
  }
}

void BexInstallation::Start(bex::CBexApp& app) const {
  // The state is reset before the switches and tables are loaded, so nothing left over from an
  // earlier start-up is read.
  bex::ResetState();
  bex::SetRunSwitches();
  ::CProc::CatalogueError() = 0;
  LastErrorCode() = 0;
  // Points the app at this copy's adapter folder and program folder instead of the machine's.
  app.sysfs_root = sysfs();
  app.program_folder = program();
  app.LoadStartupTables();
}

void BexScreenTest::SetUp() {
  inst_.Start(app_);
  inst_.UseScreen();
}

void BexInstallation::UseScreen() const {
  ui::headless::Use();
  ui::SetResourceFolder(dir_.path() + "/res");
  ui::SetResourceSpace("bex");
}

void BexInstallation::InstallProgram(const std::string& program) const {
  // program() ends with a slash, so the file name is joined to it directly.
  fs::copy_file(BinaryDir() + "/programs/" + program, this->program() + program, fs::copy_options::overwrite_existing);
}

int BexInstallation::RunProgram(const std::string& program, std::string* err) const {
  // The standard error file sits in the root, so it also appears in a later Snapshot.
  const std::string errFile = root() + "/stderr.txt";
  const std::string command =
      "cd " + this->program() + " && KUV_CONF=" + conf() + " timeout 120 ./" + program + " 2>" + errFile;
  const int status = std::system(command.c_str());
  const std::string errors = ReadTextFile(errFile);
  unknownfields::FailOnProgramOutput(errors);
  if (err) *err = errors;
  // A run ended by a signal gives -1, while an exit status set by timeout itself comes back as an
  // ordinary exit.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::pair<std::string, std::string>> BexInstallation::Snapshot() const {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& e : fs::recursive_directory_iterator(dir_.path())) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    files.emplace_back(e.path().string(), s.str());
  }
  // Sorting by path makes two snapshots compare equal whatever order the folder walk returned.
  std::sort(files.begin(), files.end());
  return files;
}

DbfImage StationTable() {
  return DbfImage({{"WORK_NO", 'C', 4}, {"WORK_NAMC", 'C', 20}, {"WORK_NAME", 'C', 20}, {"WORK_MEMO", 'C', 20},
                   {"WORK_MAC", 'C', 12}});
}
DbfImage ParamTable() {
  return DbfImage({{"WORK_NO", 'C', 4}, {"SHOP_GRP", 'C', 5}, {"SHOP_NO", 'C', 5}, {"LANG_NO", 'N', 1},
                   {"BILLPORT", 'C', 4}, {"BAUDRATE", 'N', 6}});
}
DbfImage ShopTable() { return DbfImage({{"SHOP_NO", 'C', 5}, {"SHOP_GRP", 'C', 5}, {"WORK_PATH", 'C', 100}}); }
DbfImage SourceTable() {
  return DbfImage({{"INFO_NAME", 'C', 20}, {"INFO_0", 'C', 60}, {"INFO_1", 'C', 60}, {"INFO_2", 'C', 60}});
}

DbfImage RenewalTable() { return DbfImage({{"FILENAME", 'C', 120}, {"STATUS", 'N', 10}}); }

std::string RenewalFile(const BexInstallation& inst) {
  // Matches the name in upper case, so "renewal.kuv" and "RENEWAL.KUV" are both found; if no such
  // file exists, the installed path is returned.
  for (const auto& e : fs::directory_iterator(inst.Local(kRunFolder)))
    if (fieldtext::Upper(e.path().filename().string()) == "RENEWAL.KUV") return e.path().string();
  return inst.Local(kRenewalPath);
}

DbfImage LayoutTable() {
  return DbfImage({{"SOFT_NO", 'C', 4}, {"SOFT_NAMC", 'C', 20}, {"SOFT_NAME", 'C', 20}, {"SOFT_X0", 'N', 4},
                   {"SOFT_Y0", 'N', 4}, {"SOFT_X1", 'N', 4}, {"SOFT_Y1", 'N', 4}, {"SOFT_KEY", 'N', 3},
                   {"SOFT_LEVEL", 'N', 3}, {"SOFT_SHOW", 'N', 3}, {"SOFT_HIDE", 'N', 3}, {"SOFT_MEMO", 'C', 40},
                   {"SYS_FUNC", 'N', 3}, {"SYS_PROC", 'N', 3}});
}

// Now() is divided by 1000 and added to a fixed epoch value, so 5000 gives the fixed moment plus 5
// seconds.
std::time_t ScriptClock() { return 1717200000 + static_cast<std::time_t>(ui::headless::Now() / 1000); }

// Row by row, with x1 and y1 excluded: (0, 0, 2, 1) yields the two pixels (0,0) and (1,0).
std::vector<std::uint32_t> ScreenArea(int x0, int y0, int x1, int y1) {
  const Canvas& screen = ui::headless::Screen();
  std::vector<std::uint32_t> v;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) v.push_back(screen.At(x, y));
  return v;
}
