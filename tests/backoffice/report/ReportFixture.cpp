/*
 * Gives each report test a fixed clock, captured message boxes and an operator display name. It
 * resets the shared back-office state after each test, fills table images from CSV, and renders a
 * VectorSink with its Frame as text for golden files. SetUp must run before Load and Run, because
 * all three work on the shared bex::state(). TearDown clears the hooks and switches so that
 * nothing carries over into the next test.
 */
#include "tests/backoffice/report/ReportFixture.h"

#include "backoffice/report/ReportKit.h"
#include "common/core/Clock.h"
#include "common/core/MessageHook.h"
#include "platform/file/FileSystem.h"
#include "storage/FieldText.h"
#include "storage/MemDbf.h"
#include "tests/support/KuvTables.h"

namespace reporttest {

namespace {
std::time_t FixedNow() { return 1781000000; }
}  // namespace

std::string Show(const VectorSink& sink, const bex::report::Frame& frame) {
  std::string out = "title: " + frame.title + "\n";
  std::string date = frame.date_line;
  const std::string label = "报表日期:";
  // The date line is masked only when it is the label followed by exactly ten bytes, so the golden
  // text does not change from day to day. A date line of any other shape is shown unchanged.
  if (date.compare(0, label.size(), label) == 0 && date.size() == label.size() + 10) date = label + "yyyy.mm.dd";
  out += "date: " + date + "\npage: " + frame.page_text + "\n";
  std::string oper = frame.operator_line;
  // The last eight bytes are taken to be the time of day and replaced. A line shorter than eight
  // bytes is shown as it stands.
  if (oper.size() >= 8) oper = oper.substr(0, oper.size() - 8) + "hh:mm:ss";
  out += "operator: [" + oper + "]\ncolumns:\n";
  for (size_t i = 0; i < sink.columns.size(); ++i)
    out += "  " + std::to_string(i) + " " + sink.columns[i].first + " " + std::to_string(sink.columns[i].second) + "\n";
  out += "rows: " + std::to_string(sink.rows.size()) + "\n";
  for (size_t r = 0; r < sink.rows.size(); ++r) {
    out += "  " + std::to_string(r) + ":";
    for (size_t c = 0; c < sink.rows[r].size(); ++c) out += " [" + sink.rows[r][c] + "]";
    out += "\n";
  }
  // The text is assembled from the GBK byte strings that the report produces and is converted to
  // UTF-8 only once, at the end.
  return GbkToUtf8(out);
}

void ReportTest::SetUp() {
  bex::ResetState();
  bex::SetRunSwitches();
  SetClockSource(&FixedNow);
  SetMessageBoxHook([this](const std::string& text, const std::string&) { boxes.push_back(GbkToUtf8(text)); });
  std::string name;
  Utf8ToGbk(U8(u8"王经理"), &name);
  bex::state().oper.disp_name = name;
}

void ReportTest::TearDown() {
  SetMessageBoxHook(nullptr);
  SetClockSource(nullptr);
  storage::DebugSwitch() = false;
  storage::FieldNameMessageHook() = nullptr;
  CMemDbf::SetBackOfficeDefault(false);
  bex::ResetState();
}

void ReportTest::Load(const std::vector<Table>& tables) {
  for (const Table& t : tables) (bex::state().images.*t.image).Replace(TableBytes(t.csv));
}

bool ReportTest::Run(int code) { return bex::report::Run(code, proc, sink, frame); }

}  // namespace reporttest
