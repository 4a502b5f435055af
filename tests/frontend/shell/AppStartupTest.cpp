/*
 * Builds the demo installation once per test binary with kuvdemo, and gives each DemoCopy its own
 * copy, configuration and lock folder. RunStartup runs a child that loads the configuration, lets
 * the test's prepare hook change the application, runs InitInstance and writes program-wide values
 * as "key=value" lines. ReadReport turns that file back into a map in the parent. A test's
 * main-window hook runs inside InitInstance and adds its own keys to the same report before the
 * report is written.
 */
#include "tests/frontend/shell/AppStartup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "frontend/core/Session.h"
#include "common/core/StationIdentity.h"
#include "frontend/shell/Ports.h"
#include "platform/file/File.h"
#include "platform/system/Program.h"
#include "platform/system/StationConfig.h"
#include "storage/MemDbf.h"
#include "tests/support/Process.h"
#include "tools/kuvtab/KuvTable.h"

namespace fs = std::filesystem;

namespace {

const std::string& DemoTemplate() {
  // Never deleted, so the template outlives every test and is not removed during static
  // destruction.
  static TempDir* dir = new TempDir;  // kept for the whole test binary
  static std::string root;
  // An empty root means kuvdemo has not yet succeeded; a failed build is retried on the next call,
  // and DemoCopy throws in the meantime.
  if (root.empty()) {
    std::string tool = BinaryDir() + "/tools/demo/kuvdemo";
    std::string out = *dir / "demo";
    if (RunProgram(tool, {out}) == 0) root = out;
  }
  return root;
}

std::string Escape(std::string text) {
  // Newlines become '|' so each value fits on one report line; ReadReport does not turn them back.
  for (char& c : text)
    if (c == '\n') c = '|';
  return text;
}

}  // namespace

std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

DemoCopy::DemoCopy() {
  const std::string& from = DemoTemplate();
  if (from.empty()) throw std::runtime_error("kuvdemo did not build the demo installation");
  root_ = dir_ / "demo";
  fs::copy(from, root_, fs::copy_options::recursive);
  fs::create_directories(lockdir());
  Configure();
}

void DemoCopy::Configure(const std::string& extraLines) {
  // Rewrites the whole file, so each call drops the extra lines of any earlier call.
  WriteTextFile(conf(), "drive.Y = " + root_ + "\nstation = 1\nresources = " + root_ + "/res\nheadless = 1\nlockdir = " +
                            lockdir() + "\n" + extraLines);
}

void DemoCopy::WriteTable(const std::string& relative, const std::string& csvUtf8) const {
  kuvtab::Table table;
  std::string bytes, error;
  // The first of parse, encode and write that fails throws with the table's path and its message.
  if (!kuvtab::TableFromCsv(csvUtf8, &table, &error) || !kuvtab::EncodeKuv(table, kuvtab::Today(), &bytes, &error) ||
      !kuvtab::WriteFileBytes(Local(relative), bytes, &error))
    throw std::runtime_error(relative + ": " + error);
}

int StartupInThisProcess(const DemoCopy& demo, const StartupRun& run, const std::string& out) {
  {
    StationConfig::Load(demo.conf());
    StartupReport r;
    CKUVApp app;
    app.program_folder = demo.Local("program/");
    // Stays "0" unless the main-window hook is reached, which is how tests see that start-up ended
    // early.
    r["main_window"] = "0";
    if (run.main_window) {
      app.run_main_window = [&] {
        r["main_window"] = "1";
        run.main_window(r);
      };
    }
    // Runs after the hook is installed, so a prepare step could also replace it.
    if (run.prepare) run.prepare(app);
    app.InitInstance();

    r["outcome"] = std::to_string(app.outcome());
    r["last_error"] = std::to_string(LastErrorCode());
    r["station_no"] = station_no.Get();
    r["shop_grp"] = shop_grp.Get();
    r["shop_no"] = shop_no.Get();
    r["shop_jc"] = shop_jc.Get();
    r["work_path"] = work_path.Get();
    r["sys_path"] = sys_path.Get();
    r["food_path"] = food_path.Get();
    r["book_dir"] = book_dir.Get();
    r["program_dir"] = program_dir.Get();
    r["billport"] = billport.Get();
    r["area_list"] = area_list.Get();
    r["baudrate"] = std::to_string(baudrate);
    r["lang_flag"] = std::to_string(lang_flag);
    r["lang_flag2"] = std::to_string(lang_flag2);
    r["menu"] = std::to_string(menu_level) + "," + std::to_string(menu_step);
    r["round"] = std::to_string(round_amt) + "," + std::to_string(round_add);
    r["copy_count"] = std::to_string(feature.copy_count);
    r["date_text"] = date_text.Get();
    r["title_order"] = title_order.Get();
    r["codes"] = noticket_no.Get() + "," + billprn_no.Get();
    for (const char* key : {"grpstr", "ltdstr", "clostr", "viewtitle", "invoice"}) r[key] = LanguageText(key)->Get();
    std::string ports;
    // One character per entry of port_handles, in slot order.
    for (const SerialPort& p : port_handles) ports += p.valid() ? '1' : '0';
    r["ports"] = ports;
    r["handover"] = std::to_string(port_slot) + "," + port_printer_no.Get();

    CMemDbf param;
    param.Attach(&images.param);
    r["param_count"] = std::to_string(param.GetCount());
    param.GoBottom();
    // A start that ended before the table was loaded has no last record to report.
    for (const char* f : {"work_no", "shop_grp", "shop_no", "sys_func", "sys_proc", "lang_no", "billport", "baudrate"})
      r[std::string("param_last.") + f] = param.GetCount() > 0 ? param.GetString(f, false) : "";
    param.Detach();

    std::ofstream file(out);
    for (const auto& [k, v] : r) file << k << "=" << Escape(v) << "\n";
    // Nonzero when the report could not be written, which fails RunStartup's check.
    return file.good() ? 0 : 1;
  }
}

StartupReport RunStartup(const DemoCopy& demo, const StartupRun& run, const std::string& reportName) {
  const std::string out = demo.scratch(reportName);
  // Removed first so that a child which dies before writing leaves no stale values from an earlier
  // run.
  fs::remove(out);
  EXPECT_EQ(RunInChild([&] { return StartupInThisProcess(demo, run, out); }), 0) << "the start-up child failed";
  return ReadReport(out);
}

StartupReport ReadReport(const std::string& out) {
  StartupReport report;
  std::ifstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    std::size_t eq = line.find('=');
    // Splits at the first '=' only, so values may contain '='; lines without one are skipped, and
    // a repeated key keeps its last value.
    if (eq != std::string::npos) report[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return report;
}
