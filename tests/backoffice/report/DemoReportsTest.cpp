// Every report over the demo shop as installed: rows, no missing-field box, no file
// written.
#include <gtest/gtest.h>

#include "backoffice/report/ReportKit.h"
#include "common/core/MessageHook.h"
#include "platform/file/FileSystem.h"
#include "tests/backoffice/report/ReportFixture.h"
#include "tests/backoffice/shell/BexFixture.h"

namespace reporttest {
namespace {

TEST(DemoReports, EveryReportOverTheDemoShop) {
  BexInstallation inst("station = 1\n");
  bex::CBexApp app;
  inst.Start(app);
  ASSERT_EQ(LastErrorCode(), 0);
  std::vector<std::string> boxes;
  SetMessageBoxHook([&](const std::string& text, const std::string&) { boxes.push_back(GbkToUtf8(text)); });
  const auto before = inst.Snapshot();
  bex::CProc proc;
  for (int code : {21, 22, 24, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 51, 52}) {
    VectorSink sink;
    bex::report::Frame frame;
    ASSERT_TRUE(bex::report::Run(code, proc, sink, frame)) << code;
    EXPECT_FALSE(sink.rows.empty()) << code;
    EXPECT_FALSE(sink.columns.empty()) << code;
    EXPECT_TRUE(boxes.empty()) << code << ": " << boxes.front();
    boxes.clear();
  }
  // The group report mends stale hints in memory only.
  EXPECT_TRUE(inst.Snapshot() == before);
}

}  // namespace
}  // namespace reporttest
