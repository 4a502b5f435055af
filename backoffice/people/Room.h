#pragma once
// The rooms screen: room.kuv (the rooms on the stations' table map) with their live rows
// of readroom.kuv, the room types of roomstyl.kuv with their service charge, and the
// floors. Page 51 lists the rooms, 52 the types, 53 the floors. A room a station holds
// or has in use is never renumbered or reset under it.
#include <functional>
#include <string>

#include "backoffice/shell/MaintScreen.h"
#include "common/core/TableImage.h"

namespace rooms {
struct RoomClaim;
}

namespace bex {

class CRoom : public CMaintScreen {
 public:
  CRoom();
  BOOL OnInitDialog() override;

  // The three views: each fills the second group's lines and paints nothing.
  void ShowRoomList();
  void ShowRoomTypeList();
  void ShowFloorList();

  // The editors; an empty number ends each silently.
  // 0 when both rows of the new room were written (the room cursor on it), else 1.
  int AddRoom(const std::string& number);
  void RenumberRoom(const std::string& oldNumber, std::string newNumber);
  void EditRoomName1(const std::string& number, const std::string& prompt);
  void EditRoomName2(const std::string& number, const std::string& prompt);
  void ResetRoomStatus(const std::string& number);
  void ToggleRoomDisplay(const std::string& number);
  std::string ChooseRoomType();
  std::string ChooseFloor();
  void EditRoomType(const std::string& number);
  void EditRoomFloor(const std::string& number);
  void ToggleTypeCover(const std::string& styleNo);
  void EditTypeCoverRate(const std::string& styleNo);

  // Finishes an add or a renumber that a stopped office left half way (its journal in
  // run_path), so that room.kuv and readroom.kuv agree; true when there was one.
  bool FinishRoomJournal();
  // The journal's path.
  static std::string JournalPath();

 protected:
  Redraw Command(UINT key) override;
  void ShowView(int page, bool afresh) override;

 private:
  EditTable RoomTable();
  EditTable ReadroomTable();
  EditTable StyleTable();
  // The list of the cursor's table under its header, a line per record from line(key).
  void FillList(const char* header, CMemDbf& c, const char* keyField,
                const std::function<std::string(const std::string& key)>& line);
  Redraw RoomCommand(UINT key);
  Redraw TypeCommand(UINT key);
  Redraw FloorCommand(UINT key);
  // PgUp, PgDn, publishing and the find of pages 52 and 53; table: the page's own.
  Redraw SecondPageKeys(UINT key, const char* table);
  // '/': the room typed becomes the current key; on the room list also its page.
  void FindTypedRoom(bool turnPage);
  void Insert();
  // A number typed for an add or a renumber must be able to name the room's files.
  bool NumberUsable(const std::string& number);
  // Claims the room and reads its status from readroom.kuv; false (with a message)
  // when a station holds it, its row is missing or its files cannot be claimed.
  bool ClaimRoom(const std::string& number, rooms::RoomClaim* claim, int* status);
  void EditName(const std::string& number, const std::string& prompt, bool first);
  void EditPlace(const std::string& number, const char* field, void (CProc::*chooser)(std::string&));
  bool FindStyle(EditTable& t, const std::string& styleNo);
  // Both new rows, room.kuv first; the rows in place (2 both; an existing one counts
  // only when onlyMissing).
  int AppendRoomRows(const std::string& number, bool onlyMissing);

  CMemDbf style_, styleLook_, floorLook_, statusLook_;
  TableImage liveStatus_;  // readroom.kuv as last read for the status column
};

}  // namespace bex
