// The ordering screen's send with summary on the demo shop, headless: the order ticket
// and the summary tickets land in their print folders and every state ends at 3.
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "common/printing/PrintLine.h"
#include "platform/file/File.h"
#include "storage/FieldText.h"
#include "tests/frontend/service/RfdFixture.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace rfdtest {
namespace {

using OrderingSendTest = RfdTest;

// Titles of the jobs in each print folder.
std::map<std::string, std::vector<std::string>> JobTitles(const ShopInstallation& shop) {
  std::map<std::string, std::vector<std::string>> out;
  std::vector<fs::path> jobs;  // in name order: the order they were saved
  for (const auto& e : fs::recursive_directory_iterator(shop.Local("Y:\\zovur\\print")))
    if (e.is_regular_file() && e.path().extension() == ".KUV") jobs.push_back(e.path());
  std::sort(jobs.begin(), jobs.end());
  for (const fs::path& job : jobs) {
    CMemFile file(ReadTextFile(job.string()));
    CMemDbf c;
    c.Attach(&file);
    c.Go(4);
    out[job.parent_path().filename().string()].push_back(fieldtext::Trim(c.GetString("hzstr")));
  }
  return out;
}

TEST_F(OrderingSendTest, SendWithSummaryPrintsIntoThePrintFolders) {
  TestRfd screen;
  Digits("0101");  // 凉拌黄瓜: printer 02, summary printers 02 and 05
  Click(KeyCentre("SBIL"));
  Run(screen);
  EXPECT_EQ(Lines("sent"), std::vector<std::string>{"3"});
  EXPECT_EQ(Column("Y:\\zovur\\tmp\\food\\foodA03.KUV", "sent"), std::vector<std::string>{"3"});
  const auto jobs = JobTitles(shop);
  ASSERT_EQ(jobs.count("02"), 1u);
  EXPECT_EQ(jobs.at("02"), (std::vector<std::string>{"出品单", "总  单"}));
  ASSERT_EQ(jobs.count("05"), 1u);
  EXPECT_EQ(jobs.at("05"), std::vector<std::string>{"总  单"});
}

}  // namespace
}  // namespace rfdtest
