// The sold-out list on the station's bill printer: a stand-in printer on the bill port's
// pseudo-terminal receives it (bex_soldout_ticket_<lang>.png in the build folder); a
// declined question prints nothing; a port that cannot be opened shows its message over
// the menu screen (bex_soldout_no_port.png).
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "backoffice/app/BexDlg.h"
#include "backoffice/shell/Proc.h"
#include "backoffice/shell/State.h"
#include "common/core/Clock.h"
#include "common/printing/BillPrinter.h"
#include "platform/device/SerialPort.h"
#include "platform/system/StationConfig.h"
#include "platform/system/Sleep.h"
#include "platform/ui/Font.h"
#include "tests/backoffice/menu/FoodFixture.h"
#include "tests/frontend/printing/VirtualClock.h"
#include "tests/support/Golden.h"
#include "tests/support/LocalTime.h"
#include "tools/printer/Paper.h"
#include "tools/printer/StandIn.h"

namespace {

using namespace foodtest;
using bex::state;

std::time_t Morning() { return LocalMoment(2024, 6, 1, 8, 9, 10); }

// One print line as the printer gets it: size, text, line end.
std::string Line(char size, const std::string& text) { return std::string("\x1d\x21", 2) + size + text + "\r\n"; }

class SoldOutList : public BexScreenTest {
 protected:
  void SetUp() override {
    BexScreenTest::SetUp();
    hl::Use();
    RestoreMenu(inst_);
    SetClockSource(&Morning);
    // COM1, the demo station's bill port, on the stand-in's terminal.
    std::ofstream(inst_.conf(), std::ios::app) << "port.COM1 = " << device << "\n";
    StationConfig::Load(inst_.conf());
    state().oper.disp_name = "菜单文员";
  }
  void TearDown() override { SetClockSource(nullptr); }

  // Everything the printer has read once it has want bytes (or after a bounded wait).
  std::string Printed(printer::StandIn& stand, size_t want) {
    for (int i = 0; i < 500 && stand.Count() < want; ++i) SleepMilliseconds(10);
    return stand.Bytes();
  }
  int BufferCount() {
    CMemDbf c;
    c.Attach(&state().images.bill_buffer);
    return c.Refresh();
  }

  std::string device = inst_.root() + "/COM1";
};

TEST_F(SoldOutList, PrintsPausedDishesWithANameRecordOnTheBillPort) {
  // On disk only (the images are stale): 0202 paused, and a paused 0950 without a
  // foodname record.
  SetOnDisk("0202", "pause", 1);
  CDbf food;
  ASSERT_EQ(food.Open(FoodPath("food.kuv")), 0);
  food.AppendBlank();
  food.SetString("food_no", "0950");
  food.SetString("food_namc", "无名菜");
  food.SetInt("pause", 1);
  food.Close();

  struct Case {
    int lang_no;
    std::vector<std::string> dishes;  // the list's dish lines: number, two blanks, name
  } cases[] = {
      // The list names dishes by the language the screens do not show.
      {0, {"0202  Yuxiang pork", "0208  Roast goose", "0604  Custard buns"}},
      {1, {"0202  鱼香肉丝", "0208  脆皮烧鹅", "0604  流沙包"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang_no);
    state().lang_no = c.lang_no;
    printer::StandIn stand(device, 19200);
    ASSERT_TRUE(stand.ok());
    std::string want = Line(34, "沽清列表") + Line(1, "机号:0001    员工:菜单文员") +
                       Line(1, "2024.06.01       08:09:10") + Line(0, std::string(41, '-'));
    for (const std::string& d : c.dishes) want += Line(1, d);

    const size_t messages = bex::CProc::MessagesShown().size();
    bex::CProc proc;
    std::vector<Seen> seen;
    Answer(&seen, Enter());
    proc.PrintSoldOutList();
    ASSERT_EQ(Modes(seen), std::vector<int>{24});
    EXPECT_EQ(seen[0].text, "|ISOK|是|ISNO|否|MSGI|沽清列表|MES1|是否打印?|MES2| |");
    const std::string got = Printed(stand, want.size());
    EXPECT_EQ(ShowBytes(got), ShowBytes(want));
    EXPECT_EQ(BufferCount(), 0) << "emptied once out";
    EXPECT_EQ(bex::CProc::MessagesShown().size(), messages);
    // The images were loaded again from disk.
    EXPECT_EQ(state().images.food.Bytes(), inst_.Read(FoodPath("food.kuv")));
    EXPECT_EQ(state().images.foodname.Bytes(), inst_.Read(FoodPath("foodname.kuv")));
    // The ticket as paper: the list is not cut, so the piece still on the printer.
    if (ui::FontAvailable()) {
      printer::Paper paper;
      paper.Feed(got);
      EXPECT_TRUE(paper.Current().SavePng(BinaryDir() + "/bex_soldout_ticket_" + std::to_string(c.lang_no) + ".png"));
    }
  }
}

TEST_F(SoldOutList, DeclinedPrintsNothing) {
  printer::StandIn stand(device, 19200);
  ASSERT_TRUE(stand.ok());
  const std::string buffer = state().images.bill_buffer.Bytes();
  bex::CProc proc;
  std::vector<Seen> seen;
  Answer(&seen, Esc());
  proc.PrintSoldOutList();
  EXPECT_EQ(Modes(seen), std::vector<int>{24});
  // What a print would have sent by now has had time to arrive.
  SleepMilliseconds(200);
  EXPECT_EQ(stand.Count(), 0u);
  EXPECT_EQ(state().images.bill_buffer.Bytes(), buffer);
}

// A printer that is not ready asks at once (the virtual clock has no time at the
// printer); given up, the list stays in the buffer and nothing is printed.
TEST_F(SoldOutList, PrinterNotReadyAsksNamingThePort) {
  VirtualClock clock;
  printer::StandIn stand(device, 19200);
  ASSERT_TRUE(stand.ok());
  stand.SetLines(modemDsr);
  bex::CProc proc;
  std::vector<Seen> seen;
  Answer(&seen, Enter());
  Answer(&seen, Esc());
  proc.PrintSoldOutList();
  ASSERT_EQ(Modes(seen), (std::vector<int>{24, 15}));
  EXPECT_EQ(seen[1].text, "|PCOM|端口:COM1|");
  EXPECT_EQ(BufferCount(), 6);
  EXPECT_EQ(stand.Count(), 0u);
}

// Through the menu screen as 菜单文员: 'R', yes, and no printer behind the bill port.
TEST_F(SoldOutList, NoPortShowsTheMessageOverTheMenuScreen) {
  state().oper = bex::Operator{};
  bex::CBexDlg dlg;
  std::vector<int> seen;  // the prompt's mode at the picture
  hl::Advance(1100);
  Keys("0000220001")();  // 菜单文员
  hl::Advance(1000);
  hl::Click(257, 169);  // 菜谱管理
  hl::Advance(200);
  hl::Key('R');
  hl::Key(VK_RETURN);
  hl::Advance(100);
  hl::Call([&seen] {
    auto* prompt = dynamic_cast<bex::CLogin*>(ui::Kit::Get().Top());
    seen.push_back(prompt ? prompt->prompt_mode : 0);
    EXPECT_TRUE(hl::SaveScreen(BinaryDir() + "/bex_soldout_no_port.png"));
  });
  hl::Key(VK_RETURN);
  hl::Key(VK_ESCAPE);
  hl::Key(VK_ESCAPE);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(seen, std::vector<int>{91});
  ASSERT_FALSE(bex::CProc::MessagesShown().empty());
  EXPECT_EQ(bex::CProc::MessagesShown().back(), printing::kBillPortFailed);
  EXPECT_EQ(BufferCount(), 6) << "nothing printed: the list stays";
}

}  // namespace
