/*
 * Runs the code-table screen: the companies, reasons, meal periods, weather codes, payment
 * methods, discount types and one type's category discounts. The constructor binds each code table
 * to its image, file, key, messages and publish flag. Command sends each key of the current page
 * to an editor, after checking the write right. Pages 85 to 87 also page their lists. parent_,
 * which OpenCategories sets and OnInitDialog clears, picks the discount type whose rows page 87
 * lists and adds to.
 */
#include "backoffice/people/System.h"

#include "backoffice/shell/State.h"
#include "storage/FieldText.h"

namespace bex {

namespace {

// The soft-key group ShowAgain loads as the second group after an add.
constexpr int kGroup = 181;

// Only the table's image, path and single key field are set here; the cursor pointer is already
// wired by the CodeTable constructor.
void SetUp(CodeTable& c, TableImage* image, const std::string& path, const char* key, const char* label,
           const char* newPrompt, int newLimit, const char* name1, const char* name2, bool publish) {
  c.table.image = image;
  c.table.path = path;
  c.table.key_fields = {key};
  c.label = label;
  c.new_prompt = newPrompt;
  c.new_limit = newLimit;
  c.name1 = name1;
  c.name2 = name2;
  c.publish = publish;
}

}  // namespace

CSystem::CSystem(CWnd* parent) : CMaintScreen(ScreenRowOf(ScreenId::kSystem), parent) {
  Images& im = state().images;
  const std::string work = state().folders.work + "\\";
  // The stations read reasons, periods and weather codes at their start only; payment
  // methods and discounts on their counters, so those are published.
  SetUp(reason_, &im.reason, work + "reason.kuv", "reason_no", "原因编号", "原因新编号", 10, "reasonnamc", "reasonname",
        false);
  SetUp(period_, &im.worktime, work + "worktime.kuv", "period_no", "时段编号", "时段新编号", 10, "periodnamc",
        "periodname", false);
  SetUp(weather_, &im.weather, work + "weather.kuv", "tq_no", "天气编号", "天气新编号", 1, "tq_namc", "tq_name", false);
  SetUp(payment_, &im.payment, work + "payment.kuv", "pay_no", "付款方式编号", "付款方式新编号", 5, "pay_namc",
        "pay_name", true);
  SetUp(agiotype_, &im.agiotype, work + "agiotype.kuv", "agio_no", "折扣编号", "折扣新编号", 2, "agio_namc",
        "agio_name", true);
  // The category discounts live under the food folder, not the work folder. Both name fields are
  // agio_no, since the rows have no names of their own.
  SetUp(foodagio_, &im.foodagio, state().folders.food_path + "\\foodagio.kuv", "agio_no", "折扣编号", "折扣新编号", 2,
        "agio_no", "agio_no", true);
  // The key becomes agio_no plus kind_no, so one discount type holds one row per category.
  foodagio_.table.key_fields.push_back("kind_no");
}

BOOL CSystem::OnInitDialog() {
  CMaintScreen::OnInitDialog();
  // Page 87 starts with no discount type until OpenCategories picks one.
  parent_.clear();
  return TRUE;
}

// The afresh flag is ignored: every view rebuilds its whole list. A page not listed here draws
// nothing.
void CSystem::ShowView(int shown, bool) {
  switch (shown) {
    case kCompanies: ShowCompanyList(); break;
    case kReasons: ShowReasonList(); break;
    case kPeriods: ShowPeriodList(); break;
    case kWeather: ShowWeatherList(); break;
    case kPayments: ShowPayMethodList(); break;
    case kDiscounts: ShowDiscountTypeList(); break;
    case kCategories: ShowCategoryDiscountList(parent_); break;
    default: break;
  }
}

void CSystem::EnterPage(int target) {
  const int from = page();
  // Leaving the companies, or coming to the discount types, highlights nothing; going
  // on to a type's category discounts keeps the line; else the current key's line.
  if (from == kCompanies || target == kDiscounts) last_selection().assign(1, '*');
  else if (!(from == kDiscounts && target == kCategories)) last_selection() = current_key();
}

void CSystem::RedrawList(int shown) {
  ShowView(shown, false);
  PaintListAreasMarking(last_selection());
}

void CSystem::ShowAgain(int shown, int record) {
  ListPaging& p = paging();
  // The lists without paging never count their lines: counted here before dividing.
  p.lines = proc.CountLineAreas();
  p.page = CProc::PageOf(record, p.lines);
  p.last = p.page;
  // menu_step is set to 1 before the soft keys of the page and of group 181 are loaded again, and
  // the list is drawn after them.
  state().menu_step = 1;
  proc.LoadSoftKeys(shown);
  proc.LoadSecondSoftKeys(kGroup);
  ShowView(shown, false);
  PaintCommandKeys();
  PaintListAreasMarking(last_selection());
}

void CSystem::OpenCategories() {
  const std::string number = current_key();
  // A blank current key, or one the discount-type image does not hold, opens nothing and shows no
  // message.
  if (fieldtext::Trim(number).empty() || !proc.FindInImage(agiotype_.table, {number})) return;
  if (agiotype_.cursor.GetInt("extend") == 0) {
    proc.ShowMessage("拓展标记为0,不能使用!");
    return;
  }
  // The type's number is kept as stored, untrimmed; page 87's list and its adds use it as the
  // parent.
  parent_ = agiotype_.cursor.GetString("agio_no", false);
  TurnTo(kCategories);
}

CMaintScreen::Redraw CSystem::Command(UINT key) {
  const int shown = page();
  ListPaging& p = paging();
  const bool pages = shown == kPayments || shown == kDiscounts || shown == kCategories;
  // Paging keys are 51 and 52 on page 87 and 33 and 34 on pages 85 and 86. On pages 81 to 84, 33
  // and 34 fall through to the editors below.
  const UINT back = shown == kCategories ? 51 : 33, on = shown == kCategories ? 52 : 34;
  if (pages && (key == back || key == on)) {
    if (key == back) CProc::PageBack(p, true);
    else CProc::PageOn(p, true);
    RedrawList(shown);
    return Redraw::kNone;
  }
  if (shown == kCategories && key == 50) {
    TurnTo(kDiscounts);
    return Redraw::kNone;
  }
  // Every other listed key writes, or opens page 87: sys_repl.
  const std::string k = current_key();
  auto add = [&](CodeTable& code, const char* prompt, bool highlight) {
    std::string number;
    proc.InputUserNo(number, prompt);
    // An empty number or a refused add (nonzero) leaves the page as it is; AddCode gives any
    // refusal message itself.
    if (number.empty() || AddCode(code, number) != 0) return;
    current_key() = code.cursor.GetString(code.table.key_fields[0], false);
    if (highlight) last_selection() = current_key();
    // The new record's number goes to ShowAgain, so the page that holds the new row is shown.
    ShowAgain(shown, code.cursor.GetRecNo());
  };
  auto done = [&] {
    RedrawList(shown);
    return Redraw::kNone;
  };
  auto writes = [&](bool listed) {
    // The answer is three-way. -1 is a key this page does not list, returned as kNotListed for the
    // shell to handle. 0 is a listed key refused by MayWrite, so nothing happens. 1 means the
    // editor may run.
    return listed ? (MayWrite() ? 1 : 0) : -1;
  };
  switch (shown) {
    case kCompanies: {
      const int w = writes(key == 'A' || key == 'B');
      if (w <= 0) return w < 0 ? Redraw::kNotListed : Redraw::kNone;
      if (key == 'A') {
        EditCompanyShortName(k, "");
        return done();
      }
      // Key 'B' repaints only the highlight, not the list.
      EditWorkingDate(k);
      PaintListAreasMarking(last_selection());
      return Redraw::kNone;
    }
    case kReasons: {
      const int w = writes(key >= 33 && key <= 39);
      if (w <= 0) return w < 0 ? Redraw::kNotListed : Redraw::kNone;
      switch (key) {
        case 33: RenumberReason(k, ""); break;
        case 34: EditReasonName1(k, "请输入原因名称1"); break;
        case 35: EditReasonName2(k, "请输入原因名称2"); break;
        case 36: ToggleReasonAvoid(k); break;
        case 37: ToggleReasonRemove(k); break;
        case 38: ToggleReasonGift(k); break;
        // The last listed key, 39, adds a reason; the add redraws through ShowAgain, so done() is
        // skipped.
        default: add(reason_, "原因编号", false); return Redraw::kNone;
      }
      return done();
    }
    case kPeriods: {
      const int w = writes(key >= 33 && key <= 39);
      if (w <= 0) return w < 0 ? Redraw::kNotListed : Redraw::kNone;
      switch (key) {
        case 33: RenumberPeriod(k, ""); break;
        case 34: EditPeriodName1(k, "请输入时段名称1"); break;
        case 35: EditPeriodName2(k, "请输入时段名称2"); break;
        case 36: EditPeriodStart(k, "请输入开始时间1"); break;
        case 37: EditPeriodEnd(k, "请输入开始时间2"); break;
        case 38: TogglePeriodOpen(k); break;
        default: add(period_, "时段编号", false); return Redraw::kNone;
      }
      return done();
    }
    case kWeather: {
      const int w = writes(key >= 33 && key <= 36);
      if (w <= 0) return w < 0 ? Redraw::kNotListed : Redraw::kNone;
      switch (key) {
        case 33: RenumberWeather(k, ""); break;
        case 34: EditWeatherName1(k, "请输入天气名称1"); break;
        case 35: EditWeatherName2(k, "请输入天气名称2"); break;
        // On the weather page 36 adds, and the new code is also highlighted, as on pages 85 and
        // 86.
        default: add(weather_, "天气编号", true); return Redraw::kNone;
      }
      return done();
    }
    case kPayments: {
      const int w = writes(key >= 35 && key <= 43);
      if (w <= 0) return w < 0 ? Redraw::kNotListed : Redraw::kNone;
      switch (key) {
        case 35: RenumberPayMethod(k, ""); break;
        case 36: EditPayName1(k, "请输入付款方式名称1"); break;
        case 37: EditPayName2(k, "请输入付款方式名称2"); break;
        case 38: EditPayRate(k, "请输入新比率"); break;
        case 39:
          EditPayKind(k, "请输入新方式:\n1000为现金  2000为会员卡\n3000为礼券  4000为信用卡\n5000为其他");
          break;
        case 40: TogglePayCard(k); break;
        case 41: TogglePayChange(k); break;
        case 42: EditPayCardLength(k, "请输入新长度"); break;
        default: add(payment_, "付款方式编号", true); return Redraw::kNone;
      }
      return done();
    }
    case kDiscounts: {
      const int w = writes(key >= 40 && key <= 48);
      if (w <= 0) return w < 0 ? Redraw::kNotListed : Redraw::kNone;
      switch (key) {
        case 40: RenumberDiscountType(k, ""); break;
        case 41: EditDiscountName1(k, "请输入折扣名称1"); break;
        case 42: EditDiscountName2(k, "请输入折扣名称2"); break;
        case 43: EditDiscountLevel(k); break;
        case 44: EditDiscountRate(k); break;
        case 45: add(agiotype_, "折扣编号", true); return Redraw::kNone;
        case 46:
          // A delete that returns nonzero leaves the list undrawn.
          if (DeleteDiscountType(k) != 0) return Redraw::kNone;
          break;
        case 47: ToggleDiscountExtend(k); break;
        // Key 48 opens the category discounts of the current type; OpenCategories does its own
        // redraw through TurnTo.
        default: OpenCategories(); return Redraw::kNone;
      }
      return done();
    }
    case kCategories: {
      const int w = writes(key >= 53 && key <= 56);
      if (w <= 0) return w < 0 ? Redraw::kNotListed : Redraw::kNone;
      switch (key) {
        case 53: EditCategoryDiscountRate(k); break;
        case 54: RenumberCategoryDiscount(k, ""); break;
        case 55: EditCategoryDiscountKind(k); break;
        default: {
          // Key 56 adds a row under parent_; a nonzero answer means nothing was added.
          if (AddCategoryDiscount(parent_) != 0) return Redraw::kNone;
          ListPaging& lp = paging();
          // The new row is the last of its type: the list's last page.
          lp.lines = proc.CountLineAreas();
          int rows = 0;
          CMemDbf& c = foodagio_.cursor;
          for (c.GoTop(); !c.IsEof(); c.Skip(1))
            if (fieldtext::EqualsNoCase(fieldtext::Trim(c.GetString("agio_no", false)), fieldtext::Trim(parent_))) ++rows;
          ShowAgain(shown, rows);
          return Redraw::kNone;
        }
      }
      return done();
    }
    default: return Redraw::kNotListed;
  }
}

}  // namespace bex
