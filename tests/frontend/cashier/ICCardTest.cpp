// The member card dialog on the demo shop, with the demo station's simulated reader:
// reading cards, registering members in the system files' member table, and what the
// bill view gets back.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "frontend/cashier/ICCard.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/StationIdentity.h"
#include "frontend/shell/Login.h"
#include "platform/device/CardReader.h"
#include "platform/device/SimulatedCardReader.h"
#include "platform/file/FileSystem.h"
#include "platform/system/StationConfig.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Kit.h"
#include "storage/Dbf.h"
#include "tests/frontend/service/ShopFixture.h"
#include "tests/support/KuvTables.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace h = ui::headless;

namespace {

// The member table as the dialog names it; the fixture reads and rewrites the same table through
// shop.Local(kMembers), which maps this path to the test installation's own file.
constexpr const char* kMembers = "Y:\\zovur\\shop\\leaguer.KUV";
// Card serials as the simulated reader file names them after "field =" and "card"; the member
// table keys its records on them in lea_icno, as SetMember and the cases below show.
const std::string kChen = "3405691582", kLi = "2864434397", kWang = "1234567890", kZhao = "305419896",
                  kTransit = "2596069104";

using Edits = std::map<UINT, std::string>;

// The dialog with its message boxes noted: "box:" + text, "ask:" for the OK/Cancel question.
class NotedCard : public CICCard {
 public:
  // The vector is owned by the caller and must outlive the dialog, since every message box appends
  // to it.
  explicit NotedCard(std::vector<std::string>* shown) : shown_(shown) {}
  // Notes the box and still shows it through the base class, so the script's Answer() has a box to
  // dismiss and the dialog gets the real return value.
  int ShowBox(const std::string& text, UINT type) override {
    shown_->push_back((type == MB_OKCANCEL ? "ask:" : "box:") + GbkToUtf8(text));
    return CICCard::ShowBox(text, type);
  }

 private:
  // Not owned; the fixture passes its own shown vector so Answer() prompts and dialog boxes end up
  // interleaved in one list.
  std::vector<std::string>* shown_;
};

// This order fixes the order of EditLines output, so expected and observed texts line up line by
// line in the same sequence.
const UINT kEditIds[16] = {CICCard::IDC_CARD_NO,   CICCard::IDC_NAME,      CICCard::IDC_GENDER,
                           CICCard::IDC_POSITION,  CICCard::IDC_NATIVE,    CICCard::IDC_BIRTH_DATE,
                           CICCard::IDC_ID_NO,     CICCard::IDC_MOBILE,    CICCard::IDC_HOME_ADDR,
                           CICCard::IDC_NATION,    CICCard::IDC_WORK_ADDR, CICCard::IDC_ISSUE_DATE,
                           CICCard::IDC_ISSUED_BY, CICCard::IDC_CASHIER,   CICCard::IDC_OPEN_AMT,
                           CICCard::IDC_ACCOUNT_AMT};

// What 陈建国's card holds and his member record's amounts.
Edits ChenEdits() {
  // Card number and name are also what CardNumber() and MemberName() must hand back when 打折 leaves
  // on a valid read.
  return {{CICCard::IDC_CARD_NO, "8800000001"},   {CICCard::IDC_NAME, "陈建国"},
          {CICCard::IDC_GENDER, "男"},            {CICCard::IDC_POSITION, "经理"},
          {CICCard::IDC_NATIVE, "广东广州"},      {CICCard::IDC_BIRTH_DATE, "1975.03.12"},
          {CICCard::IDC_ID_NO, "440106197503120011"}, {CICCard::IDC_MOBILE, "13800138001"},
          {CICCard::IDC_HOME_ADDR, "广州市天河区天河路1号"}, {CICCard::IDC_NATION, "汉族"},
          {CICCard::IDC_WORK_ADDR, "广州建设公司"}, {CICCard::IDC_ISSUE_DATE, "2023.05.01"},
          {CICCard::IDC_ISSUED_BY, "张三"},       {CICCard::IDC_CASHIER, "李四"},
          {CICCard::IDC_OPEN_AMT, "1000.00"},     {CICCard::IDC_ACCOUNT_AMT, "568.00"}};
}

// 李美玲's record in the installed table carries its own amounts, which the cases drop when the card
// is suspended.
Edits LiEdits() {
  return {{CICCard::IDC_CARD_NO, "8800000002"},   {CICCard::IDC_NAME, "李美玲"},
          {CICCard::IDC_GENDER, "女"},            {CICCard::IDC_POSITION, "会计"},
          {CICCard::IDC_NATIVE, "湖南长沙"},      {CICCard::IDC_BIRTH_DATE, "1988.11.02"},
          {CICCard::IDC_ID_NO, "430102198811020022"}, {CICCard::IDC_MOBILE, "02088886666"},
          {CICCard::IDC_HOME_ADDR, "广州市中山路8号"}, {CICCard::IDC_NATION, "汉族"},
          {CICCard::IDC_WORK_ADDR, "南方贸易行"}, {CICCard::IDC_ISSUE_DATE, "2023.08.15"},
          {CICCard::IDC_ISSUED_BY, "张三"},       {CICCard::IDC_CASHIER, "李四"},
          {CICCard::IDC_OPEN_AMT, "500.00"},      {CICCard::IDC_ACCOUNT_AMT, "120.00"}};
}

// Only what 赵敏's card holds: she has no member record, so there are no amounts, and the card
// leaves ID number, work address and cashier empty.
Edits ZhaoEdits() {
  return {{CICCard::IDC_CARD_NO, "8800000009"}, {CICCard::IDC_NAME, "赵敏"},
          {CICCard::IDC_GENDER, "女"},          {CICCard::IDC_POSITION, "设计师"},
          {CICCard::IDC_NATIVE, "江苏苏州"},    {CICCard::IDC_BIRTH_DATE, "1992.04.18"},
          {CICCard::IDC_MOBILE, "13700137009"}, {CICCard::IDC_HOME_ADDR, "广州市越秀区东风路99号"},
          {CICCard::IDC_NATION, "汉族"},        {CICCard::IDC_ISSUE_DATE, "2026.12.01"},
          {CICCard::IDC_ISSUED_BY, "张三"}};
}

// Takes the map by value, so the caller's map stays as it was; erasing an id that is not present
// leaves the copy unchanged.
Edits Without(Edits e, UINT id) {
  e.erase(id);
  return e;
}

// Every edit box of the dialog as "id=text" lines (UTF-8), empty ones left out.
std::string EditLines(const std::function<std::string(UINT)>& text) {
  // Boxes left empty are skipped, so a map that lacks an id and a dialog whose box is blank
  // produce the same text.
  std::string out;
  for (UINT id : kEditIds)
    if (!text(id).empty()) out += std::to_string(id) + "=" + GbkToUtf8(text(id)) + "\n";
  return out;
}
std::string EditLines(const Edits& e) {
  // Ids missing from the map read as empty and therefore drop out, which lets expected maps list
  // only the filled boxes.
  return EditLines([&](UINT id) {
    auto it = e.find(id);
    return it == e.end() ? std::string() : it->second;
  });
}

// Each test starts from the demo shop's installed member table, the demo reader file copied to a
// temp path, and the port and menu globals reset.
class ICCardTest : public ::testing::Test {
 public:
  // Order matters: the resource folder and images must be set before any dialog is created, and
  // MeasureButtons needs the simulated reader already configured.
  void SetUp() override {
    ui::SetResourceFolder(shop.root() + "/res");
    ui::SetResourceSpace("kuv");
    // Restores the default prompt hooks so a hook changed by an earlier test cannot answer this
    // test's prompts.
    prompt_hooks() = DefaultPromptHooks();
    // An ASSERT in SetUp stops the test before its body runs, so no script works against a
    // half-loaded catalogue.
    ASSERT_EQ(CProc::LoadFileImage(&images.showmsg, work_path + "\\showmsg.KUV", 0), 0);
    ASSERT_EQ(CProc::LoadFileImage(&images.leaguer, work_path + "\\leaguer.KUV", 0), 0);
    // Kept as text so DemoWith can derive per-case variants from the untouched demo file.
    demo_reader = ReadTextFile(shop.root() + "/cardreader.txt");
    // A snapshot of the installed table, used by RestoreMembers and by tests comparing raw bytes.
    installed_members = MembersFile();
    StationConfig::Get().Set("cardreader", "simulated");
    StationConfig::Get().Set("cardreader.file", reader_path);
    UseReader(demo_reader);
    // The port and menu globals persist between tests; the cases check rf_port and the menu values
    // after each run, so they start from known values.
    rf_port = 255;
    menu_level = 0;
    menu_step = 0;
    MeasureButtons();
  }
  // Resets the station reader so the next test does not see this test's reader file or its
  // recorded calls.
  void TearDown() override { ResetStationCardReader(); }

  // Writes the reader text first and resets the station reader afterwards, so the reset takes
  // place with the new file already in place.
  void UseReader(const std::string& text) {
    WriteTextFile(reader_path, text);
    ResetStationCardReader();
  }
  // A reference dynamic_cast throws std::bad_cast if the station reader is not the simulated one
  // that SetUp configured.
  SimulatedCardReader& Reader() { return dynamic_cast<SimulatedCardReader&>(StationCardReader()); }

  // The demo reader's file with another card in the field and lines added to one card.
  std::string DemoWith(const std::string& field, const std::string& card = "", const std::string& lines = "") {
    // Needs the demo text to contain "field = <陈建国's serial>"; std::string::replace throws
    // std::out_of_range when find returns npos. DemoWith(kZhao) turns that line into "field =
    // 305419896".
    std::string text = demo_reader;
    const std::string was = "field = " + kChen + "\n";
    text.replace(text.find(was), was.size(), "field = " + field + "\n");
    return card.empty() ? text : WithLines(text, card, lines);
  }
  static std::string WithLines(std::string text, const std::string& card, const std::string& lines) {
    // The added lines go right after the card's "card <serial>" header, so they come first in that
    // card's section.
    const std::string head = "card " + card + "\n";
    text.insert(text.find(head) + head.size(), lines);
    return text;
  }

  // Changes a field of a member of the system files' member table.
  static void SetMember(const std::string& icno, const std::string& field, const std::string& value) {
    // Fails the calling test if the table cannot be opened or the serial has no record; only the
    // first matching record is changed.
    CDbf t;
    ASSERT_EQ(t.Open(kMembers), 0);
    ASSERT_EQ(t.LocateFirst("lea_icno", '=', icno), 0) << icno;
    t.SetString(field, value);
  }
  // Raw bytes of the table file, so comparisons catch any change, including changes in fields a
  // test does not name.
  std::string MembersFile() const { return ReadTextFile(shop.Local(kMembers)); }
  // The member table as installed.
  void RestoreMembers() const { WriteTextFile(shop.Local(kMembers), installed_members); }

  // Opens a throwaway dialog once and records the screen centre of the buttons and the card number
  // box that Press clicks.
  void MeasureButtons() {
    CICCard probe;
    h::Use();
    h::Call([&] {
      // Only these five ids are measured; Press on any other id would, through std::map
      // operator[], click a default-constructed point.
      for (UINT id : {CICCard::IDC_WRITE, CICCard::IDC_DISCOUNT, CICCard::IDC_READ, CICCard::IDC_EXIT,
                      CICCard::IDC_CARD_NO}) {
        CRect r;
        probe.GetDlgItem(static_cast<int>(id))->GetWindowRect(&r);
        centre[id] = r.CenterPoint();
      }
    });
    // The queued call runs while this modal dialog is up, which is when the controls have window
    // rectangles.
    probe.DoModal();
    h::Use();
  }
  // Clicks a button or an edit box.
  void Press(UINT id) { h::Click(centre[id].x, centre[id].y); }
  // Notes the prompt on top, if any, and answers it (or the message box) with key.
  void Answer(UINT key = VK_RETURN) {
    // Only login-style prompt pages are noted here; plain message boxes are noted by NotedCard,
    // and the key is sent in either case.
    h::Call([this] {
      auto* p = dynamic_cast<CLogin*>(ui::Kit::Get().Top());
      if (!p) return;
      // The page shows the message on its USER area when it has one.
      const std::string text = p->user_index >= 0 ? p->keys[p->user_index].caption : p->message_text;
      shown.push_back("prompt:" + GbkToUtf8(text));
    });
    // The key goes out even when nothing was noted, so one Answer() per expected note also
    // dismisses boxes.
    h::Key(key);
  }
  // Notes what the dialog shows at this point of the script.
  void Look(CICCard& dlg, std::string* edits, bool* valid = nullptr) {
    // Runs inside the script, so it captures the boxes at this moment rather than after the dialog
    // has closed.
    h::Call([&dlg, edits, valid] {
      *edits = EditLines([&](UINT id) { return dlg.GetDlgItem(static_cast<int>(id))->GetWindowText(); });
      if (valid) *valid = dlg.CardValid();
    });
  }
  std::vector<int> Beeps() {
    std::vector<int> beeps;
    // Keeps the number after "beep " (five characters) from each recorded reader call, in call
    // order.
    for (const std::string& c : Reader().Calls())
      if (c.rfind("beep ", 0) == 0) beeps.push_back(std::stoi(c.substr(5)));
    return beeps;
  }

  ShopInstallation shop;
  TempDir dir;
  // Initialised after dir because members are built in declaration order; dir must exist first.
  std::string reader_path = dir / "cardreader.txt";
  std::string demo_reader;
  std::string installed_members;
  std::map<UINT, CPoint> centre;
  // Shared by Answer and NotedCard, so one list holds prompts and boxes in the order they
  // appeared.
  std::vector<std::string> shown;
};

// ---- reading a card ----

TEST_F(ICCardTest, ReadsCardsThroughTheReader) {
  // The number of entries in shown also sets how many times the script calls Answer().
  struct Case {
    const char* name;
    std::string reader;
    std::function<void()> setup;
    std::vector<std::string> shown;
    Edits edits;
    bool valid;
    std::vector<int> beeps;
  };
  const std::string lost = "box:此卡已挂失!";
  std::vector<Case> cases = {
      {"good card", demo_reader, nullptr, {}, ChenEdits(), true, {10, 5, 20}},
      {"unknown card", DemoWith(kZhao), nullptr, {"box:没有此会员卡资料,需要写入数据库!"}, ZhaoEdits(), false, {10, 5, 20}},
      {"suspended card", DemoWith(kLi), [] { SetMember(kLi, "used_flag", "2"); }, {"box:此卡已暂停使用!"},
       Without(Without(LiEdits(), CICCard::IDC_OPEN_AMT), CICCard::IDC_ACCOUNT_AMT), false, {10, 5, 20}},
      {"lost card", DemoWith(kWang), nullptr, {lost},
       {{CICCard::IDC_CARD_NO, "8800000003"}, {CICCard::IDC_NAME, "王强"}, {CICCard::IDC_GENDER, "男"},
        {CICCard::IDC_BIRTH_DATE, "1980.07.21"}, {CICCard::IDC_MOBILE, "13900139003"},
        {CICCard::IDC_ISSUE_DATE, "2022.01.10"}, {CICCard::IDC_ISSUED_BY, "张三"}},
       false, {10, 5, 20}},
      // The read goes on past the failing block and leaves only its field empty.
      {"read error on one block", DemoWith(kChen, kChen, "fail = 9\n"), nullptr, {},
       Without(ChenEdits(), CICCard::IDC_NATIVE), true, {10, 5, 20}},
      {"half of a two-block field fails", DemoWith(kChen, kChen, "fail = 17\n"), nullptr, {},
       [] { Edits e = ChenEdits(); e[CICCard::IDC_HOME_ADDR] = "广州市天河区天河"; return e; }(), true, {10, 5, 20}},
      // 李美玲's card comes after block 21 of 陈建国's, and her block 17 cannot be read:
      // any of his bytes left from before would show in her home address.
      {"card swapped in the middle of a read",
       WithLines(DemoWith(kChen, kChen, "swap after 21 = " + kLi + "\n"), kLi, "fail = 17\n"), nullptr, {},
       LiEdits(), true, {10, 5, 5, 20}},
      {"no reader answers", DemoWith(kChen) + "port = 7\n", nullptr, {"prompt:找不到RF10读卡器"}, {}, false, {}},
      {"no card on the reader", DemoWith("none"), nullptr, {"prompt:找不到会员卡!"}, {}, false, {10, 50}},
      {"card of another tag type", DemoWith(kTransit), nullptr, {"prompt:不是标准的会员卡!"}, {}, false, {10, 50}},
      {"card taken away during the read", DemoWith(kChen, kChen, "swap after 10 = none\n"), nullptr,
       {"prompt:找不到会员卡!"}, {}, false, {10, 5, 50}},
  };
  // Each case restores the table and resets rf_port because earlier cases change a member's flag
  // and the remembered port.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RestoreMembers();
    UseReader(c.reader);
    if (c.setup) c.setup();
    rf_port = 255;
    shown.clear();
    NotedCard dlg(&shown);
    std::string edits;
    bool valid = true;
    h::Use();
    Press(CICCard::IDC_READ);
    // One answer per expected note; a missing note would leave a key unanswered and change later
    // steps.
    for (size_t i = 0; i < c.shown.size(); ++i) Answer();
    Look(dlg, &edits, &valid);
    // Leaves through 打折 in every case; only Cancelled() shows whether the member was handed over.
    Press(CICCard::IDC_DISCOUNT);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    std::vector<std::string> want;
    for (const std::string& s : c.shown) want.push_back(GbkToUtf8(s));
    EXPECT_EQ(shown, want);
    EXPECT_EQ(edits, EditLines(c.edits));
    EXPECT_EQ(valid, c.valid);
    EXPECT_EQ(Beeps(), c.beeps);
    // 打折 hands the member over only for a valid card.
    EXPECT_EQ(dlg.Cancelled(), !c.valid);
    if (c.valid) {
      EXPECT_EQ(dlg.CardNumber(), c.edits.at(CICCard::IDC_CARD_NO));
      EXPECT_EQ(GbkToUtf8(dlg.MemberName()), GbkToUtf8(c.edits.at(CICCard::IDC_NAME)));
    }
    // Checked after every case and never reset inside the loop, so each read must leave these
    // globals at the same values.
    EXPECT_EQ(menu_level.load(), 2);
    EXPECT_EQ(menu_step.load(), 1);
  }
}

// The file lets only port 2 answer: the first read tries rf_port 255, then 0, 1 and 2; the second
// read starts at the remembered 2 at once, giving five inits in all.
TEST_F(ICCardTest, TheReaderPortThatAnsweredIsTriedFirstNextTime) {
  UseReader(DemoWith(kChen) + "port = 2\n");
  for (int read = 0; read < 2; ++read) {
    CICCard dlg;
    h::Use();
    Press(CICCard::IDC_READ);
    Press(CICCard::IDC_EXIT);
    dlg.DoModal();
  }
  std::vector<std::string> inits;
  for (const std::string& c : Reader().Calls())
    if (c.rfind("init ", 0) == 0) inits.push_back(c);
  EXPECT_EQ(inits, (std::vector<std::string>{"init 255", "init 0", "init 1", "init 2", "init 2"}));
  EXPECT_EQ(rf_port.load(), 2);
}

// StationConfig persists across tests, so the key is cleared after the dialog closes.
TEST_F(ICCardTest, AWrongSectorKeyReadsNothing) {
  StationConfig::Get().Set("cardreader.key", "A0A1A2A3A4A5");
  CICCard dlg;
  std::string edits;
  h::Use();
  Press(CICCard::IDC_READ);
  Look(dlg, &edits);
  Press(CICCard::IDC_EXIT);
  dlg.DoModal();
  StationConfig::Get().Set("cardreader.key", "");
  // Only the member record's amounts: no block of the card could be read.
  EXPECT_EQ(edits, EditLines({{CICCard::IDC_OPEN_AMT, "1000.00"}, {CICCard::IDC_ACCOUNT_AMT, "568.00"}}));
}

// With lea_amt set to "F" for 李美玲, the second read keeps the amounts shown for 陈建国's card instead
// of clearing them.
TEST_F(ICCardTest, AmountsStayWhenTheMemberDoesNotShowThem) {
  SetMember(kLi, "lea_amt", "F");
  CICCard dlg;
  std::string first, second;
  h::Use();
  Press(CICCard::IDC_READ);
  Look(dlg, &first);
  // The next card goes on the reader between the two presses of 读卡.
  h::Call([this] { WriteTextFile(reader_path, DemoWith(kLi)); });
  Press(CICCard::IDC_READ);
  Look(dlg, &second);
  Press(CICCard::IDC_EXIT);
  dlg.DoModal();
  EXPECT_EQ(first, EditLines(ChenEdits()));
  Edits li = LiEdits();
  li[CICCard::IDC_OPEN_AMT] = "1000.00";
  li[CICCard::IDC_ACCOUNT_AMT] = "568.00";
  EXPECT_EQ(second, EditLines(li));
}

// ---- leaving ----

TEST_F(ICCardTest, TheBillViewGetsTheMemberOnlyThroughDiscount) {
  // Each script is queued before ShowMemberCardDialog runs it on its own dialog; the answer is
  // empty unless the member leaves through 打折.
  struct Case {
    const char* name;
    std::function<void(ICCardTest*)> script;
    bool cancelled;
  };
  const std::vector<Case> cases = {
      {"read, then 打折", [](ICCardTest* t) { t->Press(CICCard::IDC_READ); t->Press(CICCard::IDC_DISCOUNT); }, false},
      {"read, then 退出", [](ICCardTest* t) { t->Press(CICCard::IDC_READ); t->Press(CICCard::IDC_EXIT); }, true},
      // Enter on a button presses it; in an edit box it leaves.
      {"read, then Enter in an edit", [](ICCardTest* t) {
         t->Press(CICCard::IDC_READ);
         t->Press(CICCard::IDC_CARD_NO);
         h::Key(VK_RETURN);
       }, true},
      {"read, then Esc", [](ICCardTest* t) { t->Press(CICCard::IDC_READ); h::Key(VK_ESCAPE); }, true},
      {"打折 before any read", [](ICCardTest* t) { t->Press(CICCard::IDC_DISCOUNT); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h::Use();
    c.script(this);
    // Runs the queued script; card_no and name come back empty whenever cancelled is set.
    const MemberCardAnswer a = ShowMemberCardDialog(nullptr);
    EXPECT_EQ(a.cancelled, c.cancelled);
    EXPECT_EQ(a.card_no, c.cancelled ? "" : "8800000001");
    EXPECT_EQ(GbkToUtf8(a.name), GbkToUtf8(c.cancelled ? "" : "陈建国"));
  }
}

// The screenshot goes to the binary folder for inspection; only the two pixel checks decide the
// test.
TEST_F(ICCardTest, AGoodReadOnScreen) {
  CICCard dlg;
  h::Use();
  Press(CICCard::IDC_READ);
  h::Call([] { EXPECT_TRUE(h::SaveScreen(BinaryDir() + "/iccard_good_read.png")); });
  h::Call([] {
    // The blue of the dialog, an edit box's own blue, and nothing of the dialog outside it.
    EXPECT_EQ(h::Pixel(80 + 4, 66 + 4), RGB(10, 39, 122));
    EXPECT_EQ(h::Pixel(80 + 2 * 200, 66 + 2 * 130 + 3), RGB(131, 159, 245));
  });
  Press(CICCard::IDC_EXIT);
  dlg.DoModal();
}

// ---- registering the member ----

TEST_F(ICCardTest, WritingBeforeAnyReadDoesNothing) {
  // With nothing read, 写入数据库 shows no box and leaves every byte of the table as it was.
  const std::string before = MembersFile();
  NotedCard dlg(&shown);
  h::Use();
  Press(CICCard::IDC_WRITE);
  Press(CICCard::IDC_EXIT);
  dlg.DoModal();
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(MembersFile(), before);
}

// The first write appends without asking; each later write asks first, Esc keeps the record and
// Enter overwrites it, so afterCancel must equal afterFirst.
TEST_F(ICCardTest, ANewCardIsAppendedAndThenOverwrittenOnlyWhenConfirmed) {
  UseReader(DemoWith(kZhao));
  const std::vector<std::string> before = Column(kMembers, "lea_icno");
  // The in-memory members image is compared at the end to show that writing changes only the file.
  const std::string catalogue = images.leaguer.Bytes();
  NotedCard dlg(&shown);
  std::string afterFirst, afterCancel;
  h::Use();
  Press(CICCard::IDC_READ);
  Answer();  // not registered
  Press(CICCard::IDC_WRITE);
  h::Call([&] { afterFirst = MembersFile(); });
  Press(CICCard::IDC_WRITE);
  Answer(VK_ESCAPE);  // keep what is there
  h::Call([&] { afterCancel = MembersFile(); });
  Press(CICCard::IDC_WRITE);
  Answer(VK_RETURN);  // overwrite
  // The dialog now finds the member: registered, not yet usable.
  Press(CICCard::IDC_READ);
  Answer();
  Press(CICCard::IDC_EXIT);
  dlg.DoModal();

  EXPECT_EQ(shown, (std::vector<std::string>{GbkToUtf8("box:没有此会员卡资料,需要写入数据库!"),
                                             GbkToUtf8("ask:此会员资料已经存在,是否需要修改!"),
                                             GbkToUtf8("ask:此会员资料已经存在,是否需要修改!"),
                                             GbkToUtf8("box:此卡已暂停使用!")}));
  // Exactly one record is appended for 赵敏 despite three writes.
  std::vector<std::string> icnos = before;
  icnos.push_back(kZhao);
  EXPECT_EQ(Column(kMembers, "lea_icno"), icnos);
  EXPECT_EQ(afterCancel, afterFirst);
  CDbf t;
  ASSERT_EQ(t.Open(kMembers), 0);
  ASSERT_EQ(t.LocateFirst("lea_icno", '=', kZhao), 0);
  // Fields the card does not fill, including the amounts and used_flag, are stored empty.
  const std::map<std::string, std::string> want = {
      {"lea_no", "8800000009"},  {"lea_namc", "赵敏"},        {"lea_name", "赵敏"},
      {"lea_male", "女"},        {"lea_idname", "设计师"},    {"lea_native", "江苏苏州"},
      {"lea_date", "1992.04.18"}, {"lea_idno", ""},          {"lea_mobile", "13700137009"},
      {"lea_addr", "广州市越秀区东风路99号"}, {"lea_nation", "汉族"}, {"lea_comp", ""},
      {"open_date", "2026.12.01"}, {"openworker", "张三"},    {"used_flag", ""},
      {"open_amt", ""},          {"bill_amt", ""}};
  for (const auto& [field, value] : want) EXPECT_EQ(GbkToUtf8(t.GetString(field)), GbkToUtf8(value)) << field;
  // The catalogue's members image still holds the work folder's members.
  EXPECT_EQ(images.leaguer.Bytes(), catalogue);
}

TEST_F(ICCardTest, AReadThatStopsHalfWayLeavesTheLastCardToWrite) {
  // 赵敏's card is taken away after its first block: the read stops, and what shows is
  // still 陈建国's card, so 写入数据库 goes to his record, never under 赵敏's serial.
  const std::string before = MembersFile();
  // The first read shows 陈建国; the second stops after one block with the "no card" prompt.
  NotedCard dlg(&shown);
  std::string edits;
  h::Use();
  Press(CICCard::IDC_READ);
  h::Call([this] { WriteTextFile(reader_path, DemoWith(kZhao, kZhao, "swap after 1 = none\n")); });
  Press(CICCard::IDC_READ);
  Answer();  // no card
  Look(dlg, &edits);
  Press(CICCard::IDC_WRITE);
  Answer(VK_ESCAPE);
  Press(CICCard::IDC_EXIT);
  dlg.DoModal();
  EXPECT_EQ(shown, (std::vector<std::string>{GbkToUtf8("prompt:找不到会员卡!"),
                                             GbkToUtf8("ask:此会员资料已经存在,是否需要修改!")}));
  EXPECT_EQ(edits, EditLines(ChenEdits()));
  // The serial is still 陈建国's, so the write that follows asks about his existing record.
  EXPECT_EQ(dlg.Serial(), 3405691582u);
  EXPECT_EQ(MembersFile(), before);
}

TEST_F(ICCardTest, TheWriteLandsInTheMembersOwnRecordAfterOthersChangedTheTable) {
  // 王强's card is read before the other process changes the table.
  UseReader(DemoWith(kWang));
  // Another station: deletes 陈建国, packs the table (王强 moves up a record) and
  // registers two new members, after this station has read 王强's card.
  ProcessSignal go, done;
  // Each failing step returns its own code, so other.Wait() tells which one failed.
  ChildProcess other([&] {
    if (!go.Wait()) return 1;
    CDbf t;
    if (t.Open(kMembers) != 0 || t.LocateFirst("lea_icno", '=', kChen) != 0 || !t.Delete() || !t.Pack()) return 2;
    for (const char* icno : {"111", "222"}) {
      t.AppendBlank();
      t.SetString("lea_icno", icno);
      t.SetString("lea_namc", "新会员");
    }
    done.Send();
    return 0;
  });
  std::string changed;
  NotedCard dlg(&shown);
  h::Use();
  Press(CICCard::IDC_READ);
  Answer();  // lost
  // Sending go inside the script and waiting for done makes the change happen between the read and
  // the write.
  h::Call([&] {
    go.Send();
    EXPECT_TRUE(done.Wait());
    changed = MembersFile();
  });
  Press(CICCard::IDC_WRITE);
  Answer(VK_RETURN);  // overwrite
  Press(CICCard::IDC_EXIT);
  dlg.DoModal();
  EXPECT_EQ(other.Wait(), 0);

  // After the pack, 李美玲 is record 0 and 王强 record 1; the write must find him by serial, not at the
  // record number he had when read.
  EXPECT_EQ(Column(kMembers, "lea_icno"), (std::vector<std::string>{kLi, kWang, "111", "222"}));
  EXPECT_EQ(GbkToUtf8(Column(kMembers, "lea_namc")[1]), GbkToUtf8("王强"));
  EXPECT_EQ(Column(kMembers, "lea_mobile"), (std::vector<std::string>{"", "13900139003", "", ""}));
  EXPECT_EQ(Column(kMembers, "lea_date"), (std::vector<std::string>{"", "1980.07.21", "", ""}));
  EXPECT_EQ(GbkToUtf8(Column(kMembers, "lea_namc")[2]), GbkToUtf8("新会员"));
  // Only 王强's record changed, and his own fields the card does not fill stayed.
  const std::string now = MembersFile();
  CDbf t;
  ASSERT_EQ(t.Open(kMembers), 0);
  // Bytes before the end of record 0 (first + length) and from record 2 on (first + 2 * length)
  // must be unchanged, so only record 1 may differ.
  const size_t first = static_cast<size_t>(t.HeaderLength()), length = static_cast<size_t>(t.RecordLength());
  ASSERT_EQ(now.size(), changed.size());
  EXPECT_EQ(now.substr(0, first + length), changed.substr(0, first + length));
  EXPECT_EQ(now.substr(first + 2 * length), changed.substr(first + 2 * length));
  ASSERT_EQ(t.LocateFirst("lea_icno", '=', kWang), 0);
  // used_flag and lossed are not on the card; these checks show the write kept them.
  EXPECT_EQ(t.GetInt("used_flag"), 1);
  EXPECT_EQ(t.GetString("lossed"), "T");
}

TEST_F(ICCardTest, CardTextsLongerThanTheirFieldAreCutAtACharacter) {
  // The member table with its name and address narrowed: both keep whole characters only.
  WriteWholeFile(kMembers, TableBytes("lea_no:C:16,lea_namc:C:5,lea_name:C:12,lea_icno:C:10,lea_male:C:4,"
                                      "lea_idname:C:16,lea_native:C:16,lea_date:C:16,lea_idno:C:32,lea_mobile:C:16,"
                                      "lea_addr:C:9,lea_nation:C:16,lea_comp:C:32,open_date:C:16,openworker:C:16,"
                                      "used_flag:N:1,lossed:L:1,lea_amt:L:1,open_amt:N:10,bill_amt:N:10\n"));
  NotedCard dlg(&shown);
  h::Use();
  Press(CICCard::IDC_READ);
  Answer();  // not registered
  Press(CICCard::IDC_WRITE);
  Press(CICCard::IDC_EXIT);
  dlg.DoModal();
  // The new table starts empty, so 陈建国's write is its only record.
  EXPECT_EQ(Column(kMembers, "lea_icno"), std::vector<std::string>{kChen});
  // Column with false keeps the padding, showing the cut falls between characters and a space
  // fills the last byte.
  EXPECT_EQ(Column(kMembers, "lea_addr", false), std::vector<std::string>{"广州市天 "});
  EXPECT_EQ(Column(kMembers, "lea_namc", false), std::vector<std::string>{"陈建 "});
  // lea_name is 12 bytes wide, so the whole name fits there.
  EXPECT_EQ(Column(kMembers, "lea_name"), std::vector<std::string>{"陈建国"});
}

TEST_F(ICCardTest, AMemberTableThatCannotBeOpenedIsNamed) {
  struct Case {
    const char* name;
    std::function<void(std::unique_ptr<CDbf>*)> block;
    std::string text;
  };
  // Each case blocks the table a different way and expects its own box for both the read and the
  // write.
  const std::vector<Case> cases = {
      {"missing", [this](std::unique_ptr<CDbf>*) { std::remove(shop.Local(kMembers).c_str()); }, "文件没有找到!"},
      {"held by another", [](std::unique_ptr<CDbf>* holder) {
         *holder = std::make_unique<CDbf>();
         (*holder)->Open(kMembers, true);
       }, "共享冲突!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RestoreMembers();
    shown.clear();
    NotedCard dlg(&shown);
    // Declared inside the loop, so the second case starts with no holder left from the first.
    std::unique_ptr<CDbf> holder;
    h::Use();
    // Runs as the first step of the script, so the table is blocked only once the dialog is up.
    h::Call([&] { c.block(&holder); });
    Press(CICCard::IDC_READ);
    Answer();
    Press(CICCard::IDC_WRITE);
    Answer();
    Press(CICCard::IDC_DISCOUNT);
    dlg.DoModal();
    EXPECT_EQ(shown, (std::vector<std::string>{"box:" + GbkToUtf8(c.text), "box:" + GbkToUtf8(c.text)}));
    // The failed read left no valid card, so 打折 hands nothing over.
    EXPECT_TRUE(dlg.Cancelled());
  }
}

}  // namespace
