// The print monitor's reading of Pstatus.KUV: each spooler's row moves the status
// columns of its port in the printsvr.KUV image (the monitor's memory, never saved) and
// its cell of the state table; a job held too long is released in the file.
//
// The image is shared with the spooler threads, which read their port's record when
// they start: every field read and write goes through the image's own lock, so a
// spooler never sees half a value.
#include <string>

#include "common/core/Globals.h"
#include "frontend/printing/PrintMonitor.h"
#include "storage/FieldText.h"

int CRps::PortIndex(const std::string& port) {
  static const std::string kPorts = "COM1COM2COM3COM4COM5COM6COM7COM8";
  const size_t at = kPorts.find(fieldtext::Trim(port));
  return at == std::string::npos ? 0 : static_cast<int>(at / 4);
}

int CRps::RefreshStatus() {
  const int opened = status_.Open(run_path + "\\Pstatus.KUV");
  if (opened != 0) return opened;
  for (status_.GoTop(); status_.RecordCount() > 0 && !status_.IsEof(); status_.Skip(1)) {
    ports_.GoTop();
    if (ports_.GetCount() == 0 || ports_.Locate("no", '=', status_.GetString("no", false)) != 0) continue;

    const std::string job = status_.GetString("work_file", false);
    if (ports_.GetInt("on_line") == status_.GetInt("on_line")) {
      // No heartbeat since the last tick.
      ports_.SetInt("run_time", ports_.GetInt("run_time") + 1);
    } else {
      ports_.SetInt("old_line", ports_.GetInt("on_line"));
      ports_.SetInt("on_line", status_.GetInt("on_line"));
      ports_.SetInt("run_time", 0);
      // Heartbeats seen with the same job.
      if (fieldtext::Trim(job).empty()) ports_.SetString("work_file", " ");
      else if (fieldtext::Trim(job) == ports_.GetString("work_file"))
        ports_.SetInt("old_time", ports_.GetInt("old_time") + 1);
      else ports_.SetInt("old_time", 0);
    }
    ports_.SetString("out_str1", status_.GetString("out_str1", false));
    ports_.SetString("out_str2", status_.GetString("out_str2", false));
    ports_.SetString("work_file", job);
    // The spooler keeps printing what it has copied; the exclusive open of the job
    // file keeps a second spooler from printing it too.
    if (ports_.GetInt("old_time") > kHeldBeats) status_.SetString("work_file", " ");

    int row = ports_.GetInt("ps_no");
    if (row < 1 || row >= kStationRows) row = 0;
    state_[row][PortIndex(ports_.GetString("ps_port")) + 1] = ports_.GetInt("run_time");
  }
  status_.Close();

  for (int row = 1; row < kStationRows; ++row) {
    int best = -1;
    for (int column = 1; column < kPortColumns; ++column)
      if (state_[row][column] >= 0 && (best < 0 || state_[row][column] < best)) best = state_[row][column];
    state_[row][0] = best;
  }
  return 0;
}
