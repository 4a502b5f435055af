/*
 * Test helpers that read and set single fields of the room tables straight in their files, then
 * reload the matching in-memory table image so the running screen sees the same data. PutBack
 * restores a file whole by writing a sibling ".new" file and renaming it over the original.
 * TableBytes snapshots the four tables in the fixed order room, readroom, style, floor, which
 * callers index as 0 to 3. SetUp logs in as admin with both room rights, and OnRooms drives one
 * CRoom dialog through RunDialog.
 */
#include "tests/backoffice/people/RoomFixture.h"

#include <filesystem>
#include <fstream>

#include "storage/FieldText.h"

namespace roomtest {

namespace {

// Any path other than the three named ones falls through to the floor image.
TableImage& ImageOf(const std::string& path) {
  bex::Images& i = state().images;
  if (path == kRoomPath) return i.room;
  if (path == kReadroomPath) return i.readroom;
  if (path == kStylePath) return i.roomstyl;
  return i.floor;
}

}  // namespace

std::string Field(const char* path, const char* keyField, const std::string& key, const std::string& field) {
  CDbf f;
  if (f.Open(path, false) != 0) return "<no file>";
  std::string value = "<none>";
  f.GoTop();
  if (f.RecordCount() > 0 && f.Locate(keyField, '=', key) == 0) value = f.GetString(field, true);
  f.Close();
  return value;
}

// A failed ASSERT here returns from this helper alone, not the calling test, so the image reload
// at the end is skipped.
void SetFields(const char* path, const char* keyField, const std::string& key,
               const std::vector<std::pair<std::string, std::string>>& fields) {
  CDbf f;
  ASSERT_EQ(f.Open(path, false), 0);
  f.GoTop();
  ASSERT_EQ(f.Locate(keyField, '=', key), 0) << key;
  for (const auto& [field, value] : fields) EXPECT_TRUE(f.SetString(field, value)) << field;
  f.Close();
  ::CProc::LoadFileImage(&ImageOf(path), path, 0);
}

// The temporary ofstream is closed at the end of its statement, so the bytes are on disk before
// the rename replaces the file in one step; only the four table paths get their images reloaded.
void PutBack(const BexInstallation& inst, const char* path, const std::string& bytes) {
  const std::string file = LocalFile(inst, path);
  std::ofstream(file + ".new", std::ios::binary | std::ios::trunc) << bytes;
  std::filesystem::rename(file + ".new", file);
  const std::string p = path;
  if (p == kRoomPath || p == kReadroomPath || p == kStylePath || p == kFloorPath)
    ::CProc::LoadFileImage(&ImageOf(p), path, 0);
}

std::vector<std::string> TableBytes(const BexInstallation& inst) {
  return {FileBytes(inst, kRoomPath), FileBytes(inst, kReadroomPath), FileBytes(inst, kStylePath),
          FileBytes(inst, kFloorPath)};
}

// Every test starts as admin with room_read and room_repl both set, so a test that needs a right
// withdrawn clears it itself.
void RoomScreens::SetUp() {
  inst_.Start(app_);
  inst_.UseScreen();
  bex::Operator& o = state().oper;
  o.logged_in = 1;
  o.user_no = kAdmin;
  o.room_read = o.room_repl = 1;
  bex::CProc::MessagesShown().clear();
}

// A negative line skips the click, leaving the list's own selection; the click lands on list 151.
void OnRooms(int line, const Script& keys, const std::function<void(bex::CRoom&)>& check) {
  bex::CRoom r;
  RunDialog<bex::CRoom>(
      r,
      [&] {
        if (line >= 0) {
          const CPoint at = LineCentre(151, line);
          hl::Click(at.x, at.y);
        }
        keys();
      },
      check);
}

}  // namespace roomtest
