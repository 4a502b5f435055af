// Two back offices on one shop: a number another office gave since this office's
// images loaded is never given twice (by a renumber or an add, of every table of the
// people and code-table screens), a toggle asks from the file's value and writes the
// state it named, and a staff number no login can take is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "backoffice/people/Leaguer.h"
#include "backoffice/people/Manager.h"
#include "backoffice/people/Room.h"
#include "backoffice/people/Staff.h"
#include "backoffice/people/System.h"
#include "backoffice/people/Worker.h"
#include "backoffice/shell/Login.h"
#include "storage/FieldText.h"
#include "tests/backoffice/people/StaffFixture.h"
#include "tests/support/Process.h"

namespace {

using namespace stafftest;
using Msgs = std::vector<std::string>;

std::string Work(const char* file) { return std::string("Y:\\zovur\\work\\") + file; }
const std::string kRoom = Work("room.kuv"), kReadroom = "Y:\\zovur\\run\\readroom.kuv",
                  kFoodagio = "Y:\\zovur\\food\\foodagio.kuv", kLeaguer = Work("leaguer.kuv");

// The live records of the file whose key fields hold the keys (trimmed).
int Count(const std::string& path, const std::vector<std::string>& fields, const std::vector<std::string>& keys) {
  CDbf f;
  if (f.Open(path, false) != 0) return -1;
  int n = 0;
  for (uint32_t r = 1; r <= f.RecordCount(); ++r) {
    f.Go(static_cast<int>(r));
    const std::string record = f.GetRecords(1);
    if (record.empty() || record[0] == '*') continue;
    bool all = true;
    for (size_t i = 0; i < fields.size(); ++i)
      all = all && fieldtext::Trim(f.GetString(fields[i], false)) == keys[i];
    n += all ? 1 : 0;
  }
  f.Close();
  return n;
}

// Another back office, a process of its own, adds the record through the edit pattern
// on a fresh image of the file; 0 when it did.
int OtherOfficeAdds(const std::string& path, const std::vector<std::string>& fields,
                    const std::vector<std::string>& keys) {
  return RunInChild([&] {
    bex::CProc p;
    TableImage image;
    CMemDbf cursor;
    bex::EditTable t{&cursor, &image, path, fields};
    ::CProc::LoadFileImage(&image, path, 0);
    bex::FieldValues values;
    for (size_t i = 0; i < fields.size(); ++i) values.emplace_back(fields[i], keys[i]);
    return p.AppendRecord(t, keys, values) == bex::CProc::Added::kAdded ? 0 : 1;
  });
}

// Another back office sets one field of the record of the key.
int OtherOfficeSets(const std::string& path, const char* keyField, const std::string& key, const char* field,
                    const std::string& value) {
  return RunInChild([&] {
    CDbf f;
    if (f.Open(path, false) != 0) return 1;
    f.GoTop();
    const bool ok = f.Locate(keyField, '=', key) == 0 && f.SetString(field, value);
    f.Close();
    return ok ? 0 : 1;
  });
}

// The bytes put back (renamed over the file) and the table's image loaded again.
void Restore(const BexInstallation& inst, const std::string& path, const std::string& bytes) {
  const std::string file = LocalFile(inst, path.c_str());
  std::ofstream(file + ".new", std::ios::binary | std::ios::trunc) << bytes;
  std::filesystem::rename(file + ".new", file);
  bex::Images& im = state().images;
  const std::string name = path.substr(path.find_last_of('\\') + 1);
  const std::pair<const char*, TableImage*> images[] = {
      {"payment.kuv", &im.payment}, {"reason.kuv", &im.reason},     {"worktime.kuv", &im.worktime},
      {"weather.kuv", &im.weather}, {"agiotype.kuv", &im.agiotype}, {"foodagio.kuv", &im.foodagio},
      {"room.kuv", &im.room},       {"readroom.kuv", &im.readroom}, {"leaguer.kuv", &im.leaguer},
      {"worker.kuv", &im.worker},   {"manager.kuv", &im.manager},   {"roomstyl.kuv", &im.roomstyl}};
  for (const auto& [file, image] : images)
    if (name == file) ::CProc::LoadFileImage(image, path, 0);
}

// The fill (or message) of each prompt in front when the queue reaches it, then Enter.
void AnswerEnter(std::vector<std::string>* seen) {
  hl::Call([seen] {
    if (auto* p = dynamic_cast<bex::CLogin*>(ui::Kit::Get().Top()))
      seen->push_back(p->message_fill.empty() ? p->message : p->message_fill);
    else seen->push_back("<no prompt>");
  });
  Enter();
}

class KeyOnce : public StaffScreens {};

// For each table: the other office adds the number after this office's images loaded;
// this office then renumbers (or adds) onto it and confirms. The number is in each file
// once, and this office is told.
TEST_F(KeyOnce, ANumberAnotherOfficeGaveIsRefused) {
  struct Table {
    std::string path;
    std::vector<std::string> fields, keys;
  };
  struct Case {
    const char* name;
    std::vector<Table> tables;  // what the other office adds, and where it is counted
    int prompts;                // this office's prompts before the message
    std::function<void()> edit;
    std::string told;
  } cases[] = {
      {"payment renumber", {{Work("payment.kuv"), {"pay_no"}, {"7001"}}}, 1,
       [] { bex::CSystem s; s.RenumberPayMethod("1001", "7001"); }, "付款方式编号7001已存在!"},
      {"reason renumber", {{Work("reason.kuv"), {"reason_no"}, {"77"}}}, 1,
       [] { bex::CSystem s; s.RenumberReason("01", "77"); }, "原因编号77已存在!"},
      {"meal period renumber", {{Work("worktime.kuv"), {"period_no"}, {"77"}}}, 1,
       [] { bex::CSystem s; s.RenumberPeriod("01", "77"); }, "时段编号77已存在!"},
      {"weather renumber", {{Work("weather.kuv"), {"tq_no"}, {"7"}}}, 1,
       [] { bex::CSystem s; s.RenumberWeather("1", "7"); }, "天气编号7已存在!"},
      {"discount type renumber", {{Work("agiotype.kuv"), {"agio_no"}, {"77"}}}, 1,
       [] { bex::CSystem s; s.RenumberDiscountType("01", "77"); }, "折扣编号77已存在!"},
      {"category discount renumber", {{kFoodagio, {"agio_no", "kind_no"}, {"77", "01"}}}, 1,
       [] { bex::CSystem s; s.RenumberCategoryDiscount("0601", "77"); }, "折扣编号77已存在!"},
      {"reason add", {{Work("reason.kuv"), {"reason_no"}, {"77"}}}, 0,
       [] { bex::CSystem s; s.AddReason("77"); }, "原因编号77已经存在"},
      {"room renumber", {{kRoom, {"room_no"}, {"A21"}}, {kReadroom, {"room_no"}, {"A21"}}}, 1,
       [] { bex::CRoom r; r.RenumberRoom("A01", "A21"); }, "房台编号A21已存在!"},
      {"member renumber", {{kLeaguer, {"leag_no"}, {"8800000077"}}}, 1,
       [] { bex::CProc p; p.RenumberMember("8800000001", "8800000077"); }, "会员用户编号8800000077已存在!"},
      {"member add", {{kLeaguer, {"leag_no"}, {"8800000077"}}}, 0,
       [] { bex::CProc p; p.AddMember("8800000077"); }, "会员用户编号8800000077已经存在"},
      {"worker renumber", {{kWorkerPath, {"user_no"}, {"0000100077"}}}, 1,
       [] { bex::CWorker w; w.RenumberWorker(kLiu, "0000100077"); }, "前台用户编号0000100077已存在!"},
      {"office user renumber", {{kManagerPath, {"user_no"}, {"0000100077"}}}, 1,
       [] { bex::CManager m; m.RenumberUser(kHr, "0000100077"); }, "后台用户编号0000100077已存在!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> before;
    for (const Table& t : c.tables) before.push_back(FileBytes(inst_, t.path.c_str()));
    inst_.UseScreen();
    bex::CProc::MessagesShown().clear();
    for (const Table& t : c.tables) ASSERT_EQ(OtherOfficeAdds(t.path, t.fields, t.keys), 0);
    std::vector<std::string> seen;
    for (int i = 0; i < c.prompts + 1; ++i) AnswerEnter(&seen);
    c.edit();
    for (const Table& t : c.tables) EXPECT_EQ(Count(t.path, t.fields, t.keys), 1) << t.path;
    EXPECT_EQ(bex::CProc::MessagesShown(), Msgs{c.told});
    for (size_t i = 0; i < c.tables.size(); ++i) Restore(inst_, c.tables[i].path, before[i]);
  }
}

// A staff number no login can take (not the shop group followed by five characters) is
// refused with what it needs, by the add and by the renumber; the files unchanged.
TEST_F(KeyOnce, AStaffNumberThatCannotLogInIsRefused) {
  const std::string worker = FileBytes(inst_, kWorkerPath), manager = FileBytes(inst_, kManagerPath);
  struct Case {
    const char* name;
    std::function<void()> edit;
    std::string told;
  } cases[] = {
      {"a five-digit worker added", [] { bex::CProc p; p.AddWorker("00008     "); },
       "前台用户编号00008不能登录!\n编号须为店组号00001加5位!"},
      {"a worker renumbered to five digits", [] { bex::CWorker w; w.RenumberWorker(kLiu, "00008     "); },
       "前台用户编号00008不能登录!\n编号须为店组号00001加5位!"},
      {"another shop group", [] { bex::CProc p; p.AddWorker("0000200008"); },
       "前台用户编号0000200008不能登录!\n编号须为店组号00001加5位!"},
      {"an office user of five digits", [] { bex::CManager m; m.AddUser("00008     "); },
       "后台用户编号00008不能登录!\n编号须为店组号00001加5位!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    inst_.UseScreen();
    bex::CProc::MessagesShown().clear();
    std::vector<std::string> seen;
    AnswerEnter(&seen);
    c.edit();
    EXPECT_EQ(bex::CProc::MessagesShown(), Msgs{c.told});
    EXPECT_EQ(FileBytes(inst_, kWorkerPath), worker);
    EXPECT_EQ(FileBytes(inst_, kManagerPath), manager);
  }
}

// One card, one person, worded alike on the member and the staff screens: a card that
// another record holds is refused with its holder, the file unchanged.
TEST_F(KeyOnce, ACardHeldByAnotherIsRefused) {
  const std::string members = FileBytes(inst_, kLeaguer.c_str()), workers = FileBytes(inst_, kWorkerPath);
  struct Case {
    const char* name;
    std::function<void()> edit;
    std::string told;
  } cases[] = {
      {"member", [] { bex::CLeaguer l; l.EditMemberCardNo("8800000001", "2864434397"); },
       "IC卡号2864434397\n已属于会员8800000002 李美玲!"},
      {"worker", [] { bex::CProc p; bex::EditTable t = p.WorkerTable(); bex::staff::EditCardNo(p, t, kLiu, "9000000004"); },
       std::string("IC卡号9000000004\n已属于") + kSun + " 孙服务!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    inst_.UseScreen();
    bex::CProc::MessagesShown().clear();
    std::vector<std::string> seen;
    AnswerEnter(&seen);
    c.edit();
    EXPECT_EQ(bex::CProc::MessagesShown(), Msgs{c.told});
    EXPECT_EQ(FileBytes(inst_, kLeaguer.c_str()), members);
    EXPECT_EQ(FileBytes(inst_, kWorkerPath), workers);
  }
}

// Each toggle after another office changed the flag since this office's images loaded:
// the box says what the file holds, and 确认 gives the state the box named.
TEST_F(KeyOnce, AToggleAsksFromTheFileAndWritesWhatItSaid) {
  struct Case {
    const char* name;
    std::string path;
    const char* keyField;
    std::string key;
    const char* field;
    std::string otherSets;  // the other office's value
    std::function<void()> toggle;
    std::string boxHas;  // a text of the box
    std::string after;   // the field afterwards
  } cases[] = {
      {"member card lost elsewhere", kLeaguer, "leag_no", "8800000001", "lossed", "T",
       [] { bex::CLeaguer l; l.ToggleCardLoss("8800000001"); }, "|STOP|恢复|FDST|:此卡号已挂失!|", "F"},
      {"worker card lost elsewhere", kWorkerPath, "user_no", kLiu, "lossed", "1",
       [] { bex::CProc p; p.ToggleWorkerCardLoss(kLiu); }, "|STOP|恢复|FDST|:此卡号已挂失!|", "0"},
      {"office user card lost elsewhere", kManagerPath, "user_no", kHr, "lossed", "1",
       [] { bex::CManager m; m.ToggleCardLoss(kHr); }, "|STOP|恢复|FDST|:此卡号已挂失!|", "0"},
      {"service charge turned off elsewhere", Work("roomstyl.kuv"), "style_no", "2", "cover", "0",
       [] { bex::CRoom r; r.ToggleTypeCover("2"); }, "现在状态:免收服务费", "1"},
      {"room hidden elsewhere", kRoom, "room_no", "A01", "disp_flag", "F",
       [] { bex::CRoom r; r.ToggleRoomDisplay("A01"); }, "隐台->显台!", "T"},
      {"a right granted elsewhere", kWorkerPath, "user_no", kSun, "cash", "1",
       [] {
         bex::CProc p;
         bex::EditTable t = p.WorkerTable();
         bex::staff::ToggleRight(p, t, kSun, "cash", "收银");
       },
       "收银", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = FileBytes(inst_, c.path.c_str());
    inst_.UseScreen();
    ASSERT_EQ(OtherOfficeSets(c.path, c.keyField, c.key, c.field, c.otherSets), 0);
    std::vector<std::string> seen;
    AnswerEnter(&seen);
    hl::Call([&] { seen.push_back("<a prompt too many>"); });
    Esc();
    c.toggle();
    ASSERT_GE(seen.size(), 1u);
    EXPECT_NE(seen[0].find(c.boxHas), std::string::npos) << seen[0];
    EXPECT_EQ(seen.size(), 1u);
    CDbf f;
    ASSERT_EQ(f.Open(c.path, false), 0);
    f.GoTop();
    ASSERT_EQ(f.Locate(c.keyField, '=', c.key), 0);
    EXPECT_EQ(fieldtext::Trim(f.GetString(c.field, false)), c.after);
    f.Close();
    if (c.path == kRoom) {
      EXPECT_EQ(Count(kReadroom, {"room_no", "disp_flag"}, {"A01", c.after}), 1);
    }
    Restore(inst_, c.path, before);
  }
}

}  // namespace
