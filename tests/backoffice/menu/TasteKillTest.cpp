// Each taste, link, category and requirement-taste operation runs in a child killed at
// each of its writes: every record of its table then holds its old bytes or its new
// ones, never a blank or a doubled one; the sort leaves needfeel.kuv old or sorted and
// its backup whole. Meanwhile a forked station loads the tables in a loop and never
// reads a torn one.
#include <unistd.h>

#include "common/core/Proc.h"
#include "storage/MemDbf.h"
#include "tests/backoffice/menu/TasteFixture.h"
#include "tests/support/DbfImage.h"
#include "tests/support/Process.h"

namespace {

using namespace tastetest;

const char* const kTables[] = {"feel.kuv", "foodfeel.kuv", "foodgrp.kuv", "foodkind.kuv", "needfeel.kuv",
                               "needfeelone.kuv"};

std::string Bytes(const std::string& file) {
  std::string bytes;
  ReadWholeFile(FoodPath(file), &bytes);
  return bytes;
}

// The station's loop: the menu tables loaded until told to stop; the number of loads
// whose cursor read a record the file never held whole, or a blank one (at most 100).
int StationLoads(ProcessSignal& ready, ProcessSignal& stop) {
  int bad = 0;
  ready.Send();
  do {
    for (const char* file : {"feel.kuv", "foodfeel.kuv", "foodgrp.kuv", "foodkind.kuv", "needfeel.kuv"}) {
      TableImage image;
      if (::CProc::LoadFileImage(&image, FoodPath(file), 0) != 0) continue;  // refused is not torn
      // What the station's cursor reads: every record whole and not blank (a count that
      // ran ahead of the bytes read shows the records held, the old table).
      CMemDbf cursor;
      cursor.Attach(&image);
      for (int r = 1; r <= cursor.GetCount(); ++r) {
        cursor.Go(r);
        const std::string record = cursor.ReadRecords(1);
        if (static_cast<int>(record.size()) != cursor.GetRecordLength() ||
            record.find_first_not_of(' ', 1) == std::string::npos)
          ++bad;
      }
    }
    usleep(2000);  // a station looks now and then, not without pause
  } while (!stop.Wait(0) && bad < 100);
  return bad;
}

struct Op {
  const char* name;
  const char* table;
  bool whole;  // the file is old or new as a whole (the sort)
  std::function<void(Screen&)> run;
};

TEST_F(TasteTest, KilledAtEachWrite) {
  const Op ops[] = {
      {"select", "foodfeel.kuv", false, [](Screen& s) { Answer("\r"); s.proc.ToggleFoodTaste("0101", "0001"); }},
      {"unselect", "foodfeel.kuv", false, [](Screen& s) { Answer("\r"); s.proc.ToggleFoodTaste("0201", "0003"); }},
      {"link name", "foodfeel.kuv", false, [](Screen& s) { AnswerText("Hot"); s.proc.EditFoodTasteName1("0203", "01"); }},
      {"catalogue add", "feel.kuv", false, [](Screen& s) { Answer("0090\r"); s.proc.AddTaste(""); }},
      {"catalogue delete", "feel.kuv", false, [](Screen& s) { Answer("\r"); s.proc.DeleteTaste("0004"); }},
      {"group add", "foodgrp.kuv", false, [](Screen& s) { Answer("0803\r"); s.proc.AddFoodToGroup("0101"); }},
      {"group delete", "foodgrp.kuv", false, [](Screen& s) { Answer("\r"); s.proc.DeleteGroupMember("0801", "0202"); }},
      {"category add", "foodkind.kuv", false, [](Screen& s) { s.AddCategory("11"); }},
      {"category renumber", "foodkind.kuv", false,
       [](Screen& s) {
         Answer("12\r");
         Answer("\r");
         s.RenumberCategory("02", "");
       }},
      {"requirement add", "needfeel.kuv", false, [](Screen& s) { s.proc.AddRequirementTaste("306"); }},
      {"requirement delete", "needfeel.kuv", false, [](Screen& s) { s.proc.DeleteRequirementTaste("102"); }},
      {"sort", "needfeel.kuv", true,
       [](Screen& s) {
         Answer("\r");
         s.SortRequirementTastes();
       }},
  };
  std::map<std::string, std::string> original;
  for (const char* t : kTables) original[t] = Bytes(t);
  // The publications too, so every run makes the same writes.
  const std::string renewalPath = state().folders.run_path + "\\renewal.kuv";
  std::string renewal;
  ASSERT_TRUE(ReadWholeFile(renewalPath, &renewal));
  // The loading station may have a table open: each one put back until it is.
  const auto put = [](const std::string& path, const std::string& bytes) {
    for (int attempt = 0; attempt < 1000 && !WriteWholeFile(path, bytes); ++attempt) usleep(1000);
  };
  const auto restore = [&] {
    for (const auto& [file, bytes] : original) put(FoodPath(file), bytes);
    put(renewalPath, renewal);
    DeleteFile(FoodPath(".needfeel.kuv.sort"));
  };
  ProcessSignal ready, stop;
  ChildProcess station([&] { return StationLoads(ready, stop); });
  ASSERT_TRUE(ready.Wait());
  for (const Op& op : ops) {
    SCOPED_TRACE(op.name);
    const auto body = [&op] {
      hl::Use();
      Screen screen;
      op.run(screen);
      return 0;
    };
    // The sort gets a table out of order.
    const auto prepare = [&] {
      restore();
      if (op.whole) SwapRecords("needfeel.kuv", 1, 13);
    };
    prepare();
    const std::string before = Bytes(op.table);
    const uint64_t total = CountWrites(body);
    ASSERT_GT(total, 0u);
    const std::string after = Bytes(op.table);
    const std::string backupAfter = Bytes("needfeelone.kuv");
    ASSERT_NE(before, after) << "the operation changed nothing";
    for (uint64_t n : SpreadOver(total)) {
      SCOPED_TRACE("killed before write " + std::to_string(n) + " of " + std::to_string(total));
      prepare();
      const StationEnd end = RunKilledAt(n, body);
      // The loading station may hold the header lock past a write's wait: the operation is
      // then refused before that write and ends; either way the records below hold.
      EXPECT_TRUE(end.killed || end.exitCode == 0);
      const std::string leftBytes = Bytes(op.table);
      if (op.whole) {
        EXPECT_TRUE(leftBytes == before || leftBytes == after) << "needfeel.kuv is neither old nor sorted";
        const std::string backup = Bytes("needfeelone.kuv");
        EXPECT_TRUE(backup == original["needfeelone.kuv"] || backup == backupAfter) << "the backup is torn";
        continue;
      }
      const std::vector<std::string> old = DbfImage::Records(before), now = DbfImage::Records(after);
      const std::vector<std::string> left = DbfImage::Records(leftBytes);
      ASSERT_TRUE(left.size() == old.size() || left.size() == now.size()) << left.size();
      for (size_t i = 0; i < left.size(); ++i) {
        const bool wasOld = i < old.size() && left[i] == old[i];
        const bool isNew = i < now.size() && left[i] == now[i];
        EXPECT_TRUE(wasOld || isNew) << "record " << i + 1 << " is neither its old bytes nor its new";
      }
    }
  }
  stop.Send();
  EXPECT_EQ(station.Wait(), 0) << "the station loaded a torn table";
  restore();
}

}  // namespace
