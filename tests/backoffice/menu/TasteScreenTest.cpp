// Pages 16, 17 and 18 of the menu screen after their edits, and the pricing, department
// and level pick lists, through bex's main menu as 菜单文员: bex_taste_*.png in the build
// folder.
#include "backoffice/app/BexDlg.h"
#include "backoffice/menu/MenuViews.h"
#include "storage/FieldText.h"
#include "storage/MemDbf.h"
#include "tests/backoffice/menu/TasteFixture.h"

namespace {

using namespace tastetest;

void TypeKeys(const std::string& text) {
  for (char c : text) hl::Key(static_cast<UINT>(c));
}

// The menu clerk logs in, opens 菜谱管理 and 0203's taste page (page 18).
void OpenTastePageOf0203() {
  hl::Advance(1100);
  TypeKeys("0000220001");  // 菜单文员
  hl::Advance(1000);
  hl::Click(257, 169);     // 菜谱管理
  hl::Advance(200);
  hl::Key(111);
  TypeKeys("0203");
  hl::Key(VK_RETURN);
  hl::Key(VK_F3);
  hl::Key(VK_INSERT);      // page 18
}

TEST_F(TasteTest, PicturesAfterEdits) {
  state().oper = bex::Operator{};
  bex::CBexDlg dlg;
  std::vector<std::string> saved;
  auto picture = [&](const std::string& name) {
    hl::Advance(100);
    hl::Call([&saved, name] {
      if (hl::SaveScreen(BinaryDir() + "/bex_taste_" + name + ".png")) saved.push_back(name);
    });
  };
  auto onScreen = [](std::function<void(bex::CFoodcard&)> f) {
    hl::Call([f] {
      if (auto* screen = dynamic_cast<bex::CFoodcard*>(ui::Kit::Get().Top())) f(*screen);
    });
  };
  OpenTastePageOf0203();
  onScreen([](bex::CFoodcard& s) { s.proc.view.selection[2] = "0001"; });
  hl::Key('2');            // 0001 selected for 0203
  hl::Key(VK_RETURN);
  hl::Key(VK_INSERT);      // a new catalogue taste
  TypeKeys("0095");
  hl::Key(VK_RETURN);
  picture("18");
  hl::Key(VK_F6);          // page 16
  hl::Key(38);             // add
  TypeKeys("306");
  hl::Key(VK_RETURN);
  onScreen([](bex::CFoodcard& s) { s.proc.view.selection[5] = "201"; });
  hl::Key(41);             // the pricing code
  picture("pricing_list");
  TypeKeys("8");
  picture("16");
  hl::Key(VK_F7);          // page 17
  onScreen([](bex::CFoodcard& s) { s.proc.view.selection[0] = "01"; });
  hl::Key(42);             // department
  picture("department_list");
  TypeKeys("2");
  hl::Key(39);             // level
  picture("level_list");
  TypeKeys("0");
  hl::Key(38);             // statistics
  hl::Key(VK_RETURN);
  picture("17");
  hl::Key(VK_ESCAPE);
  hl::Key(VK_ESCAPE);
  dlg.DoModal();
  EXPECT_EQ(saved, (std::vector<std::string>{"18", "pricing_list", "16", "department_list", "level_list", "17"}));
  EXPECT_EQ(FileField("foodfeel.kuv", {{"food_no", "0203"}, {"taste_no", "0001"}}, "feel_no"), "03");
  EXPECT_EQ(CountRows("feel.kuv", {"taste_no"}, "0095"), 1);
  EXPECT_EQ(FileField("needfeel.kuv", {{"need_no", "2"}, {"feel_no", "01"}}, "method"), "7");
  EXPECT_EQ(CountRows("needfeel.kuv", {"need_no", "feel_no"}, "3,06"), 1);
  EXPECT_EQ(FileField("foodkind.kuv", {{"kind_no", "01"}}, "dept_no"), "02");
  EXPECT_EQ(FileField("foodkind.kuv", {{"kind_no", "01"}}, "kind_level"), "9");
  EXPECT_EQ(FileField("foodkind.kuv", {{"kind_no", "01"}}, "floor_stat"), "0");
}

// The confirmations of a taste link: the plain record confirmation, its title and labels
// no dish's (bex_taste_link_confirmation.png, bex_taste_link_print_confirmation.png).
TEST_F(TasteTest, TasteLinkConfirmationsSayWhatTheyConfirm) {
  std::vector<std::string> seen;  // USER, FDNO and FDNM captions of each confirmation
  auto look = [&seen](const char* picture) {
    hl::Call([&seen, picture] {
      auto* prompt = dynamic_cast<bex::CLogin*>(ui::Kit::Get().Top());
      ASSERT_NE(prompt, nullptr);
      std::string captions;
      for (const char* code : {"USER", "FDNO", "FDNM"})
        for (const SoftKey& k : prompt->keys)
          if (fieldtext::Trim(k.code) == code) captions += k.caption + "|";
      seen.push_back(captions);
      EXPECT_TRUE(hl::SaveScreen(BinaryDir() + "/" + picture));
    });
    hl::Key(VK_ESCAPE);
  };
  look("bex_taste_link_confirmation.png");
  p_.ToggleFoodTaste("0203", "0001");
  look("bex_taste_link_print_confirmation.png");
  p_.ToggleFoodTastePrint("0201", "01");
  EXPECT_EQ(seen, (std::vector<std::string>{"请确认|编号:0001|名称:少辣|", "请确认|编号:0201 01|名称:少辣|"}));
}

// Three tastes added on page 18, the third the first record of a new page: the list
// turns to the page that holds it (bex_taste_18_third.png).
TEST_F(TasteTest, InsertOnTheCatalogueShowsTheTasteJustAdded) {
  state().oper = bex::Operator{};
  bex::CBexDlg dlg;
  std::vector<std::string> keys;  // the line keys shown after each add
  auto shown = [&keys](bex::CFoodcard& s) {
    std::string line;
    for (size_t slot = 101; slot < 200; ++slot)
      if (!s.proc.slot_texts[slot].line_key.empty()) line += s.proc.slot_texts[slot].line_key + " ";
    keys.push_back(line);
  };
  auto onScreen = [](std::function<void(bex::CFoodcard&)> f) {
    hl::Call([f] {
      auto* screen = dynamic_cast<bex::CFoodcard*>(ui::Kit::Get().Top());
      ASSERT_NE(screen, nullptr);
      f(*screen);
    });
  };
  OpenTastePageOf0203();
  int lines = 0;
  onScreen([&lines](bex::CFoodcard& s) {
    // The catalogue two tastes short of a full page.
    lines = bex::menu::Paging(s.proc, 18).lines;
    CMemDbf feelImage;
    feelImage.Attach(&state().images.feel);
    const int have = feelImage.GetCount();
    for (int n = have; n < lines - 2; ++n)
      AppendToFile("feel.kuv", {{"taste_no", std::to_string(5000 + n)}, {"feel_namc", "T"}, {"print", "1"}});
    bex::EditTable feel = bex::menu::FeelTable(s.proc);
    s.proc.ReloadImage(feel);
  });
  for (const char* no : {"0091", "0092", "0093"}) {
    hl::Key(VK_INSERT);
    TypeKeys(no);
    hl::Key(VK_RETURN);
    onScreen(shown);
  }
  hl::Advance(100);
  hl::Call([] { EXPECT_TRUE(hl::SaveScreen(BinaryDir() + "/bex_taste_18_third.png")); });
  hl::Key(VK_ESCAPE);
  hl::Key(VK_ESCAPE);
  dlg.DoModal();
  ASSERT_GT(lines, 3);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_NE(keys[0].find("0091"), std::string::npos) << keys[0];
  EXPECT_NE(keys[1].find("0092"), std::string::npos) << keys[1];
  EXPECT_EQ(keys[2], "0093 ") << "the new page holds the third taste alone";
  EXPECT_EQ(CountRows("feel.kuv", {"taste_no"}, "0093"), 1);
}

}  // namespace
