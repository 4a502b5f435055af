#include "tests/day/DayRig.h"

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/TempDir.h"
#include "tests/support/UnknownFields.h"
#include "tools/demo/DemoInstallation.h"

namespace fs = std::filesystem;

namespace day {
namespace {

const char* const kPorts[] = {"COM1", "COM2", "COM3", "COM4", "COM5"};

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A file that cannot be opened yields an empty string.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

// Uses the monotonic clock, so wall-clock changes do not affect it; 12 s plus 500000000 ns gives
// 12.5.
double Seconds() {
  struct timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

const char* const kOpenMap = "wait 1000\nclick 110 183\nwait 500\n";

std::string MapScript(const Table& t) {
  std::ostringstream s;
  s << "# " << t.station << " serves table " << t.room << "\n";
  s << kOpenMap;
  // floorClick is written verbatim after "click", so it must already hold both coordinates.
  if (!t.floorClick.empty()) s << "click " << t.floorClick << "\nwait 500\n";
  s << "click " << t.x << " " << t.y << "\n";
  return s.str();
}

std::string KeyScript(const std::vector<std::string>& dishes) {
  std::ostringstream s;
  for (const std::string& dish : dishes) {
    // Only the first four characters are keyed as the dish number: "0201+" keys 0201 and then
    // clicks at 220 485.
    s << "keys " << dish.substr(0, 4) << "\nwait 200\n";
    if (dish.size() > 4) s << "click 220 485\nwait 200\n";  // the first taste of the dish
  }
  return s.str();
}

std::string OpenAndKeyScript(const Table& t) {
  return MapScript(t) + "keys " + t.login + "\nkeys 4\nkey Return\nwait 1000\n" + KeyScript(t.dishes);
}

std::string OrderAndSettleScript(const Table& t) {
  // 送单结帐, its question answered, then real time for the bill printer.
  return OpenAndKeyScript(t) + "click 751 192\nwait 1000\nkey Return\nwait 3000\nsleep 2000\n";
}

void DayRig::StartFrom(const std::string& kept) {
  fs::copy(kept + "/zovur", root() + "/zovur", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// Each attempt clears the destination first, so a partial copy never mixes with the next; six
// attempts (0 to 5) before it throws.
void DayRig::Keep(const std::string& kept) const {
  // The spoolers may take a job file away while the shop is copied.
  for (int attempt = 0;; ++attempt) {
    std::error_code e;
    fs::remove_all(kept, e);
    fs::create_directories(kept);
    fs::copy(root() + "/zovur", kept + "/zovur", fs::copy_options::recursive, e);
    if (!e) return;
    if (attempt == 5) throw std::runtime_error("cannot keep the shop: " + e.message());
  }
}

// kuv_ is pointed at the copy afterwards, so every later Start and StartSpoolers runs the copy in
// root()/program.
DayRig::DayRig() {
  kuv_ = BinaryDir() + "/programs/KUV";
  if (!fs::exists(kuv_)) throw std::runtime_error("KUV is not built: " + kuv_);
  fs::copy_file(kuv_, root() + "/program/KUV", fs::copy_options::overwrite_existing);
  kuv_ = root() + "/program/KUV";
  // Copied before any thread starts: a child forked while the copy is open for writing
  // would keep it open, and the program could not be started (text file busy).
  if (fs::exists(BinaryDir() + "/programs/bex")) {
    bex_ = root() + "/program/bex";
    fs::copy_file(BinaryDir() + "/programs/bex", bex_, fs::copy_options::overwrite_existing);
  }
  for (const char* station : {"0001", "0002"}) {
    fs::create_directories(root() + "/dev" + station);
    for (const char* port : kPorts) {
      // Keyed as "station/port", e.g. "0001/COM2", which is the form Printer looks up.
      auto p = std::make_unique<printer::StandIn>(root() + "/dev" + station + "/" + port, 19200);
      if (!p->ok()) throw std::runtime_error("no pseudo-terminal for a printer");
      printers_[std::string(station) + "/" + port] = std::move(p);
    }
  }
  capture_ = std::thread([this] { CaptureJobs(); });
}

// capturing_ is cleared before the join, so the capture loop ends after its current pass.
DayRig::~DayRig() {
  capturing_ = false;
  capture_.join();
  for (const std::string& log : officeLogs_) unknownfields::FailOnProgramOutput(ReadTextFile(log));
}

// Returns nullptr for any pair the constructor did not create, such as station 0003.
printer::StandIn* DayRig::Printer(const std::string& station, const std::string& port) {
  auto it = printers_.find(station + "/" + port);
  return it == printers_.end() ? nullptr : it->second.get();
}

std::string DayRig::WriteConf(const std::string& station, const std::string& tag, const std::vector<std::string>& ports,
                              const std::string& script, const std::string& scriptKey) {
  std::string text = demo::StationConfText(root());
  const size_t at = text.find("station = 1");
  // Replaces the 11 characters of "station = 1" with the parsed number: "0002" becomes "station =
  // 2".
  if (at != std::string::npos) text.replace(at, 11, "station = " + std::to_string(std::stoi(station)));
  // Each process its own single-instance folder: the spoolers and the screens of one
  // station run as two processes.
  const std::string lockdir = root() + "/lock-" + tag;
  fs::create_directories(lockdir);
  text += "lockdir = " + lockdir + "\nheadless = 1\n";
  for (const std::string& port : ports) text += "port." + port + " = " + root() + "/dev" + station + "/" + port + "\n";
  // The tag names the lock folder, the script and the conf, so reusing a tag overwrites the
  // earlier run's files.
  const std::string scriptPath = root() + "/script-" + tag + ".txt";
  WriteTextFile(scriptPath, script);
  text += scriptKey + " = " + scriptPath + "\n";
  const std::string conf = root() + "/station-" + tag + ".conf";
  WriteTextFile(conf, text);
  return conf;
}

pid_t DayRig::StartStation(const std::string& station, const std::string& script, const std::string& tag,
                           const std::vector<std::string>& env) {
  // The screens' process has the bill printer; the kitchen printers are the spoolers'.
  return Start(kuv_, WriteConf(station, tag, {"COM1"}, script), tag, env);
}

pid_t DayRig::StartBackOffice(const std::string& script, const std::string& tag, const std::vector<std::string>& env) {
  if (bex_.empty()) return -1;
  officeLogs_.push_back(LogOf(tag));
  return Start(bex_, WriteConf("0001", tag, {}, script, "bex.script"), tag, env);
}

pid_t DayRig::Start(const std::string& program, const std::string& conf, const std::string& tag,
                    const std::vector<std::string>& env) {
  // The child gets only KUV_CONF, LANG and the extra entries. The array is built before fork, so
  // the child only uses memory that is already prepared.
  std::vector<std::string> entries = {"KUV_CONF=" + conf, "LANG=C.UTF-8"};
  entries.insert(entries.end(), env.begin(), env.end());
  std::vector<char*> envp;
  for (std::string& e : entries) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string folder = root() + "/program";
  const std::string log = LogOf(tag);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // Exit 126 when the folder cannot be entered and 127 when execve fails; Wait hands these back as
  // exit codes.
  if (chdir(folder.c_str()) != 0) _exit(126);
  // The child's stderr goes to the tag's log, which StartBackOffice also adds to officeLogs_.
  FILE* out = std::freopen(log.c_str(), "w", stderr);
  (void)out;
  char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
  execve(program.c_str(), argv, envp.data());
  std::fprintf(stderr, "cannot start %s: %s\n", program.c_str(), std::strerror(errno));
  _exit(127);
}

pid_t DayRig::StartSpoolers(const std::string& station) {
  // The counter gives each call a new tag, e.g. the second call for 0001 gives "spool0001-2", so
  // lock folders and confs never clash.
  static int runs = 0;
  const std::string tag = "spool" + station + "-" + std::to_string(++runs);
  // The script only sleeps for an hour, so the spoolers run until the test kills them.
  const std::string conf = WriteConf(station, tag, {"COM2", "COM3", "COM4", "COM5"}, "sleep 3600000\n");
  const std::string env = "KUV_CONF=" + conf;
  const std::string program = root() + "/program";
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (chdir(program.c_str()) != 0) _exit(126);
  char* const argv[] = {const_cast<char*>(kuv_.c_str()), nullptr};
  char* const envp[] = {const_cast<char*>(env.c_str()), const_cast<char*>("LANG=C.UTF-8"), nullptr};
  execve(kuv_.c_str(), argv, envp);
  _exit(127);
}

// Polls every 20 ms. It returns the exit code, or 128 plus the signal when the process was
// signalled (SIGKILL gives 137). It returns -1 for a non-positive pid or a waitpid error, and -2
// when it kills the process at the timeout.
int DayRig::Wait(pid_t pid, int timeoutMs) {
  if (pid <= 0) return -1;
  int status = 0;
  for (int waited = 0;; waited += 20) {
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0) return -1;
    if (waited >= timeoutMs) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -2;
    }
    Pause(20);
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

int DayRig::RunStation(const std::string& station, const std::string& script, const std::string& tag, int timeoutMs) {
  return Wait(StartStation(station, script, tag), timeoutMs);
}

// Checks every 200 ms whether any subfolder of zovur/print still holds a .KUV file; the iterators
// take no error code, so a missing print folder throws.
bool DayRig::PrintFoldersEmpty(int limitMs) {
  for (int waited = 0;; waited += 200) {
    bool empty = true;
    for (const auto& folder : fs::directory_iterator(root() + "/zovur/print"))
      if (folder.is_directory())
        for (const auto& f : fs::directory_iterator(folder.path()))
          if (f.path().extension() == ".KUV") empty = false;
    if (empty) return true;
    if (waited >= limitMs) return false;
    Pause(200);
  }
}

void DayRig::CaptureJobs() {
  const fs::path print = root() + "/zovur/print";
  while (capturing_) {
    std::error_code ec;
    for (const auto& folder : fs::directory_iterator(print, ec)) {
      if (!folder.is_directory(ec)) continue;
      for (const auto& f : fs::directory_iterator(folder.path(), ec)) {
        if (f.path().extension() != ".KUV") continue;
        const uintmax_t size = fs::file_size(f.path(), ec);
        if (ec || size == 0) continue;
        const fs::file_time_type time = fs::last_write_time(f.path(), ec);
        // The key is the folder name, a backslash and the file stem; tests select a printer's jobs
        // by a prefix such as "01\\".
        const std::string key = folder.path().filename().string() + "\\" + f.path().stem().string();
        std::lock_guard<std::mutex> lock(jobsMutex_);
        // Unchanged size and write time mean the file was already read, so it is skipped.
        if (sizes_[key] == size && times_[key] == time) continue;  // read again only when it changed
        const std::string bytes = ReadAll(f.path());
        // A length that differs from the size just read is treated as a file still being written;
        // the next pass reads it again.
        if (bytes.size() != size) continue;
        times_[key] = time;
        last_[key] = bytes;
        // last_ always takes the newest bytes, while jobs_ is replaced only when the size differs
        // from the last recorded one.
        if (sizes_[key] == size) continue;
        sizes_[key] = size;
        jobs_[key] = bytes;
      }
    }
    Pause(10);
  }
}

// Returns a copy, so callers can iterate while the capture thread keeps writing.
std::map<std::string, std::string> DayRig::LastJobs() {
  std::lock_guard<std::mutex> lock(jobsMutex_);
  return last_;
}

std::map<std::string, std::string> DayRig::Jobs() {
  std::lock_guard<std::mutex> lock(jobsMutex_);
  return jobs_;
}

}  // namespace day
