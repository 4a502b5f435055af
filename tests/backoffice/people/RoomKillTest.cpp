// Every room editor runs in a child killed at each of its writes. room.KUV, readroom.KUV
// and roomstyl.KUV then hold every record old or new and no blank record; after the next
// opening of the screen the two room tables agree. Meanwhile a reader refreshing from
// readroom.KUV, as the stations' map does, never reads a blank or torn row.
#include <gtest/gtest.h>

#include <set>

#include "storage/FieldText.h"
#include "tests/backoffice/people/RoomFixture.h"
#include "tests/support/Process.h"

namespace {

using namespace roomtest;

struct Edit {
  const char* name;
  int line;  // the room list's line clicked first
  Script keys;
};

std::vector<std::string> RecordsOf(const char* path) {
  std::vector<std::string> records;
  CDbf f;
  if (f.Open(path, false) != 0) return records;
  for (uint32_t i = 1; i <= f.RecordCount(); ++i) {
    f.Go(static_cast<int>(i));
    records.push_back(f.GetRecords(1));
  }
  f.Close();
  return records;
}

std::set<std::string> Numbers(const char* path) {
  std::set<std::string> numbers;
  CDbf f;
  if (f.Open(path, false) != 0) return numbers;
  for (uint32_t i = 1; i <= f.RecordCount(); ++i) {
    f.Go(static_cast<int>(i));
    numbers.insert(fieldtext::Trim(f.GetString("room_no", false)));
  }
  f.Close();
  return numbers;
}

bool Blank(const std::string& record) { return record.size() < 2 || record.find_first_not_of(' ', 1) == std::string::npos; }

// The map's refresh: readroom.KUV read whole, row by row, until told to stop; the number
// of blank or unnumbered rows read (at most 100).
int MapReader(ProcessSignal& ready, ProcessSignal& stop) {
  int bad = 0;
  ready.Send();
  do {
    CDbf f;
    if (f.Open(kReadroomPath, false) != 0) continue;
    for (uint32_t i = 1; i <= f.RecordCount(); ++i) {
      f.Go(static_cast<int>(i));
      if (Blank(f.GetRecords(1)) || fieldtext::Trim(f.GetString("room_no", false)).empty()) ++bad;
    }
    f.Close();
  } while (!stop.Wait(0) && bad < 100);
  return bad;
}

class RoomKill : public RoomScreens {};

TEST_F(RoomKill, EveryEditorAtEachWrite) {
  SetFields(kReadroomPath, "room_no", "A04", {{"status", "5"}, {"bill_amt", "15600"}});
  const Edit edits[] = {
      {"add", -1, [] { hl::Key(VK_INSERT); Keys("A13"); Enter(); }},
      {"renumber", 0, [] { hl::Key('A'); Keys("A21"); Enter(); Enter(); }},
      {"name 1", 1, [] { hl::Key('B'); ReplaceText("NM"); }},
      {"name 2", 1, [] { hl::Key('D'); ReplaceText("NM"); }},
      {"hide", 2, [] { hl::Key('G'); Enter(); }},
      {"type", 2, [] { hl::Key('0'); Keys("2"); }},
      {"floor", 2, [] { hl::Key('1'); Keys("2"); }},
      {"reset", 3, [] { hl::Key('F'); Enter(); }},
      {"rate", -1, [] { hl::Key(VK_F2); hl::Click(LineCentre(152, 1).x, LineCentre(152, 1).y); hl::Key('A'); Keys("12"); Enter(); }},
      {"cover", -1, [] { hl::Key(VK_F2); hl::Click(LineCentre(152, 1).x, LineCentre(152, 1).y); hl::Key('B'); Enter(); }},
  };
  const char* const paths[] = {kRoomPath, kReadroomPath, kStylePath};
  std::vector<std::string> start;
  for (const char* p : paths) start.push_back(FileBytes(inst_, p));
  const auto restore = [&] {
    for (size_t i = 0; i < 3; ++i) PutBack(inst_, paths[i], start[i]);
    inst_.Remove(bex::CRoom::JournalPath());
  };
  ProcessSignal ready, stop;
  ChildProcess reader([&] { return MapReader(ready, stop); });
  ASSERT_TRUE(ready.Wait());
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.name);
    restore();
    std::vector<std::vector<std::string>> before, after;
    for (const char* p : paths) before.push_back(RecordsOf(p));
    const auto body = [&e] {
      hl::Use();
      OnRooms(e.line, e.keys);
      return 0;
    };
    const uint64_t total = CountWrites(body);
    ASSERT_GT(total, 0u);
    for (const char* p : paths) after.push_back(RecordsOf(p));
    ASSERT_NE(before, after) << "the edit changed nothing";
    for (uint64_t n : SpreadOver(total)) {
      SCOPED_TRACE("killed before write " + std::to_string(n) + " of " + std::to_string(total));
      restore();
      EXPECT_TRUE(RunKilledAt(n, body).killed);
      for (size_t t = 0; t < 3; ++t) {
        const std::vector<std::string> left = RecordsOf(paths[t]);
        for (size_t i = 0; i < left.size(); ++i) {
          const bool old = i < before[t].size() && left[i] == before[t][i];
          const bool now = i < after[t].size() && left[i] == after[t][i];
          EXPECT_TRUE(old || now) << paths[t] << " record " << i + 1 << " is neither old nor new";
          EXPECT_FALSE(Blank(left[i])) << paths[t] << " record " << i + 1 << " is blank";
        }
      }
      // The next opening finishes what was stopped (its message closed by Enter).
      for (const char* p : {kRoomPath, kReadroomPath}) ::CProc::LoadFileImage(&(std::string(p) == kRoomPath ? state().images.room : state().images.readroom), p, 0);
      OnRooms(-1, [] { Enter(); });
      EXPECT_EQ(Numbers(kRoomPath), Numbers(kReadroomPath));
    }
  }
  stop.Send();
  EXPECT_EQ(reader.Wait(), 0) << "the map read a blank or unnumbered row";
}

}  // namespace
