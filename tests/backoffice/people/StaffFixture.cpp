/*
 * Test helpers for the staff and user screens. They locate soft keys and list lines in the
 * installed layout (showbex), read and write single records of worker.kuv and manager.kuv by
 * user_no, snapshot and restore table files, and drive either dialog headlessly. Each write or
 * restore reloads the matching in-memory table image afterwards, so a dialog opened later shows
 * what the file holds. The slot readers scan one group of a CProc's slots.
 */
#include "tests/backoffice/people/StaffFixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "backoffice/people/Manager.h"
#include "backoffice/people/Worker.h"
#include "storage/FieldText.h"

namespace stafftest {

// The first showbex row matching both level and trimmed code wins; its centre is an integer
// average, e.g. x0=100, x1=151 gives x=125.
CPoint AreaCentre(int level, const std::string& code) {
  CMemDbf c;
  c.Attach(&state().images.showbex);
  for (c.GoTop(); !c.IsEof(); c.Skip(1)) {
    if (c.GetInt("soft_level") != level || c.GetString("soft_no", true) != code) continue;
    return CPoint((c.GetInt("soft_x0") + c.GetInt("soft_x1")) / 2, (c.GetInt("soft_y0") + c.GetInt("soft_y1")) / 2);
  }
  return CPoint(-1, -1);
}

CPoint LineCentre(int group, int line) {
  CMemDbf c;
  c.Attach(&state().images.showbex);
  int n = 0;
  for (c.GoTop(); !c.IsEof(); c.Skip(1)) {
    if (c.GetInt("soft_level") != group || c.GetString("soft_no", true) != "FOOD") continue;
    if (n++ == line)
      return CPoint((c.GetInt("soft_x0") + c.GetInt("soft_x1")) / 2, (c.GetInt("soft_y0") + c.GetInt("soft_y1")) / 2);
  }
  return CPoint(-1, -1);
}

std::string FileField(const char* path, const std::string& number, const std::string& field) {
  CDbf f;
  if (f.Open(path, false) != 0) return "<no file>";
  std::string value = "<none>";
  f.GoTop();
  if (f.RecordCount() > 0 && f.Locate("user_no", '=', number) == 0) value = f.GetString(field, true);
  f.Close();
  return value;
}

void SetFileFields(const char* path, const std::string& number,
                   const std::vector<std::pair<std::string, std::string>>& fields) {
  CDbf f;
  ASSERT_EQ(f.Open(path, false), 0);
  f.GoTop();
  ASSERT_EQ(f.Locate("user_no", '=', number), 0);
  for (const auto& [field, value] : fields) EXPECT_TRUE(f.SetString(field, value)) << field;
  f.Close();
  // Only worker.kuv reloads the worker image; any other path reloads the manager image.
  TableImage& image = std::string(path) == kWorkerPath ? state().images.worker : state().images.manager;
  ::CProc::LoadFileImage(&image, path, 0);
}

std::string LocalFile(const BexInstallation& inst, const char* path) {
  // The file whatever the case of its name on disk.
  const std::filesystem::path local(inst.Local(path));
  const std::string want = fieldtext::Upper(local.filename().string());
  // Names are compared upper-cased; with no match the path is returned unchanged, and FileBytes on
  // it then gives "<no file>".
  for (const auto& e : std::filesystem::directory_iterator(local.parent_path()))
    if (fieldtext::Upper(e.path().filename().string()) == want) return e.path().string();
  return local.string();
}

std::string FileBytes(const BexInstallation& inst, const char* path) {
  std::ifstream in(LocalFile(inst, path), std::ios::binary);
  if (!in) return "<no file>";
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void RestoreFile(const BexInstallation& inst, const char* path, const std::string& bytes) {
  // Renamed over the file: a station reading meanwhile sees the old file or this one.
  const std::string file = LocalFile(inst, path);
  std::ofstream(file + ".new", std::ios::binary | std::ios::trunc) << bytes;
  std::filesystem::rename(file + ".new", file);
  TableImage& image = std::string(path) == kWorkerPath ? state().images.worker : state().images.manager;
  ::CProc::LoadFileImage(&image, path, 0);
}

int RecordCount(const char* path) {
  CDbf f;
  // -1 when the file will not open, distinct from an empty table's 0.
  if (f.Open(path, false) != 0) return -1;
  const int n = static_cast<int>(f.RecordCount());
  f.Close();
  return n;
}

void StaffScreens::SetUp() {
  inst_.Start(app_);
  inst_.UseScreen();
  GrantAll();
  // Cleared so a test's message checks see only its own messages.
  bex::CProc::MessagesShown().clear();
}

void StaffScreens::GrantAll() {
  bex::Operator& o = state().oper;
  o.logged_in = 1;
  o.user_no = kAdmin;
  o.staff_read = o.staff_repl = o.pass_repl = o.bexe_read = o.bexe_repl = 1;
}

void OnLineOne(bool staff, bool detail, const Script& keys) {
  const auto script = [&] {
    const CPoint line = LineCentre(staff ? 131 : 141, 1);
    hl::Click(line.x, line.y);
    if (detail) {
      hl::Key(VK_F2);
      const CPoint row = AreaCentre(staff ? 132 : 142, staff ? "CASH" : "GIFT");
      hl::Click(row.x, row.y);
    }
    keys();
  };
  if (staff) {
    bex::CWorker w;
    RunDialog<bex::CWorker>(w, script);
  } else {
    bex::CManager m;
    RunDialog<bex::CManager>(m, script);
  }
}

std::string CaptionOf(bex::CProc& proc, const std::string& code) {
  // Scans slots from kFirstGroup+1 up to 2*kFirstGroup-1; the first trimmed code match wins.
  for (size_t i = bex::CProc::kFirstGroup + 1; i < 2 * bex::CProc::kFirstGroup; ++i)
    if (fieldtext::Trim(proc.slots[i].code) == code) return proc.slots[i].caption;
  return "";
}

int SkinOf(bex::CProc& proc, const std::string& code) {
  for (size_t i = bex::CProc::kFirstGroup + 1; i < 2 * bex::CProc::kFirstGroup; ++i)
    if (fieldtext::Trim(proc.slots[i].code) == code) return proc.slots[i].show;
  return -1;
}

std::vector<std::pair<std::string, std::string>> Lines(bex::CProc& proc) {
  std::vector<std::pair<std::string, std::string>> lines;
  // Codes starting with FOOD mark list lines; each is paired with its line key.
  for (size_t i = bex::CProc::kFirstGroup + 1; i < 2 * bex::CProc::kFirstGroup; ++i)
    if (proc.slots[i].code.substr(0, 4) == "FOOD") lines.emplace_back(proc.slots[i].caption, proc.slot_texts[i].line_key);
  return lines;
}

}  // namespace stafftest
