#pragma once
// The rooms screen on a fresh demo shop, headless: its four tables read and set through
// their files, the screen run through a script.
#include <string>
#include <utility>
#include <vector>

#include "backoffice/people/Room.h"
#include "tests/backoffice/people/StaffFixture.h"

namespace roomtest {

using namespace stafftest;

inline constexpr const char* kRoomPath = "Y:\\zovur\\work\\room.kuv";
inline constexpr const char* kReadroomPath = "Y:\\zovur\\run\\readroom.kuv";
inline constexpr const char* kStylePath = "Y:\\zovur\\work\\roomstyl.kuv";
inline constexpr const char* kFloorPath = "Y:\\zovur\\work\\floor.kuv";

// One field of the record whose key field holds key, trimmed; "<none>" without it.
std::string Field(const char* path, const char* keyField, const std::string& key, const std::string& field);
inline std::string RoomField(const std::string& room, const std::string& field) {
  return Field(kRoomPath, "room_no", room, field);
}
inline std::string StatusField(const std::string& room, const std::string& field) {
  return Field(kReadroomPath, "room_no", room, field);
}
inline std::string StyleField(const std::string& style, const std::string& field) {
  return Field(kStylePath, "style_no", style, field);
}
// Writes the fields of the record and loads the table's image again.
void SetFields(const char* path, const char* keyField, const std::string& key,
               const std::vector<std::pair<std::string, std::string>>& fields);
// Puts the file's bytes back (renamed over it) and loads a room table's image again.
void PutBack(const BexInstallation& inst, const char* path, const std::string& bytes);
// The four tables' bytes.
std::vector<std::string> TableBytes(const BexInstallation& inst);

class RoomScreens : public ::testing::Test {
 protected:
  void SetUp() override;
  BexInstallation inst_{"station = 1\n"};
  bex::CBexApp app_;
};

// Opens the rooms screen, clicks the line (from 0) of the room list when line >= 0, runs
// the keys; the check runs before Esc. No assertion inside: children run it too.
void OnRooms(int line, const Script& keys, const std::function<void(bex::CRoom&)>& check = nullptr);

}  // namespace roomtest
