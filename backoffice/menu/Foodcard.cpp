/*
 * The food card screen turns keys on pages 11 to 18 into menu operations and draws those pages.
 * Each command handler checks the page's keys, asks MayWrite before any key that changes data, and
 * then goes through Call and Run, which send the MenuOp to CProc or to the screen's own methods.
 * The handlers share two kinds of state with the views: the selection slots in
 * proc.view.selection, and each page's ListPaging. They set both after a write so that the next
 * redraw shows the changed record. When the screen is built, any renumber or copy cut short is
 * finished first.
 */
#include "backoffice/menu/Foodcard.h"

#include "backoffice/menu/MenuViews.h"
#include "backoffice/shell/State.h"
#include "platform/file/FileSystem.h"
#include "storage/FieldText.h"

namespace bex {

namespace {

using menu::Paging;

// PgUp, PgDn, End and Home must keep consecutive codes. FoodCommand tests them as the one range
// kPgUp..kHome.
constexpr UINT kPgUp = 33, kPgDn = 34, kEnd = 35, kHome = 36, kInsert = 45, kDelete = 46, kPublish = 47;
constexpr UINT kFind = 111, kCopy = 107;
// Selections: current food, detail row, taste, member, group, requirement taste.
constexpr int kFirst = 0, kThird = 2, kFourth = 3, kFifth = 4, kSixth = 5;

// Each name is indexed by its MenuOp's numeric value, so this list must follow the enum's order
// entry for entry.
const char* const kOpNames[] = {
    "Publish", "AddFood", "DeleteFood", "RenumberFood", "CopyFood",
    "EditFoodKind", "EditFoodName1", "EditFoodName2", "EditFoodDeal", "EditFoodUnits", "ToggleFoodCurrentPrice",
    "EditFoodPrice", "EditFoodDailyQuota", "EditFoodGiftLevel", "ToggleFoodCommission", "ToggleFoodRehow",
    "ToggleFoodCharge", "EditFoodPrinter", "ToggleFoodClosePrint", "EditFoodMode", "ToggleFoodPause",
    "EditFoodDiscountLevel", "SortFoods", "PrintSoldOutList", "ToggleFoodStatistics",
    "DeleteFoodTaste", "RenumberFoodTaste", "EditFoodTasteMethod", "EditFoodTasteName1", "EditFoodTasteName2",
    "EditFoodTasteDeal", "EditFoodTasteUnits", "EditFoodTastePrice", "EditFoodTastePrinter", "ToggleFoodTastePrint",
    "AddFoodToGroup", "AddGroupMember", "DeleteGroupMember", "EditGroupMemberUnits", "EditGroupMemberDeal",
    "RenumberRequirementTaste", "EditRequirementTasteName1", "EditRequirementTasteName2", "AddRequirementTaste",
    "EditRequirementTasteDeal", "EditRequirementTastePrinter", "EditRequirementTasteMethod", "SortRequirementTastes",
    "EditRequirementTastePrice", "DeleteRequirementTaste",
    "RenumberCategory", "EditCategoryName1", "EditCategoryName2", "ToggleCategoryFloorStat", "EditCategoryLevel",
    "AddCategory", "EditCategorySummaryPrinter1", "EditCategoryDepartment", "EditCategorySummaryPrinter2",
    "AddTaste", "DeleteTaste", "ToggleFoodTaste", "EditTasteName",
};
// Only the count is checked against the last enumerator. A reordered entry would still compile and
// give the wrong name.
static_assert(sizeof kOpNames / sizeof kOpNames[0] == static_cast<size_t>(MenuOp::kEditTasteName) + 1);

// The food field editors by letter, on pages 11 and 12.
struct Editor {
  // The key as Command receives it; FoodCommand compares it directly.
  UINT key;
  MenuOp op;
  bool keys;  // page 11 repaints its command keys after it
};
// FoodCommand searches this table in order. A letter missing from it falls through to the
// list-only commands on page 11 and is not listed on page 12.
const Editor kFoodEditors[] = {
    {'B', MenuOp::kEditFoodKind, true},          {'C', MenuOp::kEditFoodName1, true},
    {'D', MenuOp::kEditFoodName2, true},         {'E', MenuOp::kEditFoodDeal, false},
    {'F', MenuOp::kEditFoodUnits, false},        {'G', MenuOp::kToggleFoodCurrentPrice, false},
    {'H', MenuOp::kEditFoodPrice, false},        {'J', MenuOp::kEditFoodDailyQuota, false},
    {'K', MenuOp::kEditFoodGiftLevel, false},    {'L', MenuOp::kToggleFoodCommission, false},
    {'M', MenuOp::kToggleFoodRehow, false},      {'N', MenuOp::kToggleFoodCharge, false},
    {'P', MenuOp::kEditFoodPrinter, false},      {'Q', MenuOp::kToggleFoodClosePrint, false},
    {'T', MenuOp::kEditFoodMode, false},         {'W', MenuOp::kToggleFoodPause, false},
    {'Z', MenuOp::kEditFoodDiscountLevel, false},
};

// The taste link editors by letter, on page 13.
const std::pair<UINT, MenuOp> kTasteEditors[] = {
    {'B', MenuOp::kEditFoodTasteMethod}, {'C', MenuOp::kEditFoodTasteName1}, {'D', MenuOp::kEditFoodTasteName2},
    {'E', MenuOp::kEditFoodTasteDeal},   {'F', MenuOp::kEditFoodTasteUnits}, {'H', MenuOp::kEditFoodTastePrice},
    {'P', MenuOp::kEditFoodTastePrinter}, {'Q', MenuOp::kToggleFoodTastePrint},
};

// PgUp and PgDn of the tastes, groups and members: back while above the first page, on
// without end (the view brings a page past the end back). Other keys: false.
// A page key steps the list's page without turning round; true for a page key.
bool StepPage(ListPaging& paging, UINT key) {
  // True is returned for both page keys, whether or not the page actually moved.
  if (key == kPgUp) CProc::PageBack(paging, false);
  else if (key == kPgDn) CProc::PageOn(paging, false);
  return key == kPgUp || key == kPgDn;
}

}  // namespace

// The position in kOpNames is the enumerator's value. The static_assert makes this hold for every
// enumerator up to kEditTasteName.
const char* MenuOpName(MenuOp op) { return kOpNames[static_cast<size_t>(op)]; }

// A renumber cut short is finished before the screen shows the menu.
CFoodcard::CFoodcard() : CMaintScreen(ScreenRowOf(ScreenId::kFoodcard)) {
  // The renumber is finished before the copy. Each step does nothing when it finds no journal.
  proc.FinishFoodRenumber();
  proc.FinishFoodCopy();
}
CFoodcard::~CFoodcard() = default;

// This returns a reference, so assigning to it changes the shared current food. CopyFood reads
// that slot when it is given no number.
std::string& CFoodcard::Current() { return proc.view.selection[kFirst]; }
// Index values are the kFirst..kSixth constants; there is no range check here.
std::string& CFoodcard::Sel(int index) { return proc.view.selection[static_cast<size_t>(index)]; }

// The result is Run's result, and the copy's output is dropped. Editors that return nothing always
// give 0.
int CFoodcard::Call(MenuOp op, const std::string& a, const std::string& b, int n) { return Run(MenuCall{op, a, b, n}); }

// ---------------- views ----------------

void CFoodcard::ShowView(int page, bool afresh) {
  // The afresh flag sends -1 to the tastes, groups and members views and to the taste choice.
  // Otherwise each view gets its stored page, and the choice view gets 0. Pages 11, 12, 16 and 17
  // ignore the flag.
  switch (page) {
    case 11: proc.ShowFoodList(); break;
    case 12: proc.ShowFoodDetail(); break;
    case 13: proc.ShowFoodTastes(afresh ? -1 : Paging(proc, 13).page); break;
    case 14: proc.ShowFoodGroups(afresh ? -1 : Paging(proc, 14).page); break;
    case 15: proc.ShowGroupContents(afresh ? -1 : Paging(proc, 15).page); break;
    case 16: proc.ShowRequirementTastes(); break;
    case 17: ShowCategoryList(); break;
    case 18: proc.ShowTasteChoice(afresh ? -1 : 0); break;
    default: break;
  }
}

void CFoodcard::EnterPage(int page) {
  // Entering the requirement tastes clears their selection and starts at page 0.
  if (page == 16) {
    Sel(kSixth).clear();
    Paging(proc, 16).page = Paging(proc, 16).last = 0;
  } else if (page == 18) {
    Paging(proc, 18).page = Paging(proc, 18).last = 0;
  }
}

// ---------------- the seams ----------------

int CFoodcard::Run(const MenuCall& c, std::string* out) {
  // A command opens the menu's files again and again under names in another case than
  // on disk: each folder is listed once for the whole command.
  FolderListingCache listings;
  const std::string& a = c.a;
  const std::string& b = c.b;
  CProc& p = proc;
  // Operations that return do so with their own result. Those that break end with 0, so an
  // editor's failure is not reported to the caller.
  switch (c.op) {
    // Here a is the full path that Publish built from the food folder.
    case MenuOp::kPublish: p.MarkTableRenewed(a); return 0;
    case MenuOp::kAddFood: return p.AddFood(a);
    case MenuOp::kDeleteFood: return p.DeleteFood(a);
    // true (renumbered) maps to 0, the success value that RenumberCurrentFood tests.
    case MenuOp::kRenumberFood: return p.RenumberFood(a, b) ? 0 : 1;
    case MenuOp::kCopyFood: {
      // An empty number means no copy was made. The number is handed out only when the caller
      // asked for it.
      const std::string copied = p.CopyFood(a);
      if (out) *out = copied;
      return copied.empty() ? 1 : 0;
    }
    case MenuOp::kEditFoodKind: p.EditFoodKind(a); break;
    case MenuOp::kEditFoodName1: p.EditFoodName1(a); break;
    case MenuOp::kEditFoodName2: p.EditFoodName2(a); break;
    case MenuOp::kEditFoodDeal: p.EditFoodDeal(a); break;
    case MenuOp::kEditFoodUnits: p.EditFoodUnits(a); break;
    case MenuOp::kToggleFoodCurrentPrice: p.ToggleFoodCurrentPrice(a); break;
    case MenuOp::kEditFoodPrice: p.EditFoodPrice(a); break;
    case MenuOp::kEditFoodDailyQuota: p.EditFoodDailyQuota(a); break;
    case MenuOp::kEditFoodGiftLevel: p.EditFoodGiftLevel(a); break;
    case MenuOp::kToggleFoodCommission: p.ToggleFoodCommission(a); break;
    case MenuOp::kToggleFoodRehow: p.ToggleFoodRehow(a); break;
    case MenuOp::kToggleFoodCharge: p.ToggleFoodCharge(a); break;
    case MenuOp::kEditFoodPrinter: p.EditFoodPrinter(a); break;
    case MenuOp::kToggleFoodClosePrint: p.ToggleFoodClosePrint(a); break;
    case MenuOp::kEditFoodMode: p.EditFoodMode(a); break;
    case MenuOp::kToggleFoodPause: p.ToggleFoodPause(a); break;
    case MenuOp::kEditFoodDiscountLevel: p.EditFoodDiscountLevel(a); break;
    case MenuOp::kSortFoods: SortFoods(); break;
    case MenuOp::kPrintSoldOutList: p.PrintSoldOutList(); break;
    case MenuOp::kToggleFoodStatistics: p.ToggleFoodStatistics(a); break;
    case MenuOp::kDeleteFoodTaste: return p.DeleteFoodTaste(a, b);
    case MenuOp::kRenumberFoodTaste: p.RenumberFoodTaste(a, b); break;
    case MenuOp::kEditFoodTasteMethod: p.EditFoodTasteMethod(a, b); break;
    case MenuOp::kEditFoodTasteName1: p.EditFoodTasteName1(a, b); break;
    case MenuOp::kEditFoodTasteName2: p.EditFoodTasteName2(a, b); break;
    case MenuOp::kEditFoodTasteDeal: p.EditFoodTasteDeal(a, b); break;
    case MenuOp::kEditFoodTasteUnits: p.EditFoodTasteUnits(a, b); break;
    case MenuOp::kEditFoodTastePrice: p.EditFoodTastePrice(a, b); break;
    case MenuOp::kEditFoodTastePrinter: p.EditFoodTastePrinter(a, b); break;
    case MenuOp::kToggleFoodTastePrint: p.ToggleFoodTastePrint(a, b); break;
    case MenuOp::kAddFoodToGroup: return p.AddFoodToGroup(a);
    case MenuOp::kAddGroupMember: return p.AddGroupMember(a);
    case MenuOp::kDeleteGroupMember: return p.DeleteGroupMember(a, b);
    case MenuOp::kEditGroupMemberUnits: p.EditGroupMemberUnits(a, b); break;
    case MenuOp::kEditGroupMemberDeal: p.EditGroupMemberDeal(a, b); break;
    case MenuOp::kRenumberRequirementTaste: RenumberRequirementTaste(a, b); break;
    case MenuOp::kEditRequirementTasteName1: EditRequirementTasteName1(a, b); break;
    case MenuOp::kEditRequirementTasteName2: EditRequirementTasteName2(a, b); break;
    case MenuOp::kAddRequirementTaste: return p.AddRequirementTaste(a);
    case MenuOp::kEditRequirementTasteDeal: p.EditRequirementTasteDeal(a); break;
    case MenuOp::kEditRequirementTastePrinter: p.EditRequirementTastePrinter(a, c.n); break;
    case MenuOp::kEditRequirementTasteMethod: EditRequirementTasteMethod(a); break;
    case MenuOp::kSortRequirementTastes: SortRequirementTastes(); break;
    case MenuOp::kEditRequirementTastePrice: p.EditRequirementTastePrice(a); break;
    case MenuOp::kDeleteRequirementTaste: return p.DeleteRequirementTaste(a);
    case MenuOp::kRenumberCategory: RenumberCategory(a, b); break;
    case MenuOp::kEditCategoryName1: EditCategoryName1(a, b); break;
    case MenuOp::kEditCategoryName2: EditCategoryName2(a, b); break;
    case MenuOp::kToggleCategoryFloorStat: ToggleCategoryFloorStat(a); break;
    case MenuOp::kEditCategoryLevel: EditCategoryLevel(a); break;
    case MenuOp::kAddCategory: return AddCategory(a);
    case MenuOp::kEditCategorySummaryPrinter1: EditCategorySummaryPrinter1(a); break;
    case MenuOp::kEditCategoryDepartment: EditCategoryDepartment(a); break;
    case MenuOp::kEditCategorySummaryPrinter2: EditCategorySummaryPrinter2(a); break;
    case MenuOp::kAddTaste: return p.AddTaste(a);
    case MenuOp::kDeleteTaste: return p.DeleteTaste(a);
    case MenuOp::kToggleFoodTaste: p.ToggleFoodTaste(a, b); break;
    case MenuOp::kEditTasteName: p.EditTasteName(a, c.n); break;
  }
  return 0;
}

// Returns the number typed, or empty when nothing was entered; callers take empty as cancelled.
std::string CFoodcard::AskFoodNo(const std::string& prompt) {
  std::string out;
  proc.InputFoodNo(out, prompt);
  return out;
}

// The operator's text starts from initial, as the search prompt uses it.
std::string CFoodcard::AskText(const std::string& initial, const std::string& prompt) {
  std::string out;
  proc.InputFoodName(out, initial, prompt);
  return out;
}

std::string CFoodcard::AskUserNo(const std::string& prompt) {
  std::string out;
  proc.InputUserNo(out, prompt);
  return out;
}

void CFoodcard::Tell(const std::string& text) { proc.ShowMessage(text); }

// ---------------- the key map ----------------

CMaintScreen::Redraw CFoodcard::Command(UINT key) {
  // The food list and the food detail share one handler, which tells them apart by page(). Pages
  // not listed here have no commands.
  switch (page()) {
    case 11:
    case 12: return FoodCommand(key);
    case 13: return TasteCommand(key);
    case 14: return GroupCommand(key);
    case 15: return MemberCommand(key);
    case 16: return RequirementCommand(key);
    case 17: return CategoryCommand(key);
    case 18: return ChoiceCommand(key);
    default: return Redraw::kNotListed;
  }
}

CMaintScreen::Redraw CFoodcard::Publish(const char* file) {
  // The publish is sent with the file's full path in the food folder. The screen needs no redraw
  // afterwards.
  Call(MenuOp::kPublish, state().folders.food_path + "\\" + file);
  return Redraw::kNone;
}

// The current food is set to the record under proc.food, and the list page is set to the page that
// holds that record.
void CFoodcard::FollowFoodCursor() {
  Current() = proc.food.GetString("food_no", false);
  Paging(proc, 11).page = CProc::PageOf(proc.food.GetRecNo(), Paging(proc, 11).lines);
}

CMaintScreen::Redraw CFoodcard::FoodCommand(UINT key) {
  const bool list = page() == 11;
  ListPaging& paging = Paging(proc, 11);
  // Browsing: the list pages on 11; the detail walks the food image in record order.
  if (key >= kPgUp && key <= kHome) {
    // On the list, PgUp and PgDn pass true (turning round at the ends) only while no search is
    // active. End jumps to the last page and Home to page 0.
    if (list) {
      const bool searching = !proc.menu.search.empty();
      if (key == kPgUp) CProc::PageBack(paging, !searching);
      else if (key == kPgDn) CProc::PageOn(paging, !searching);
      else paging.page = key == kEnd ? paging.last : 0;
      return Redraw::kList;
    }
    // The food cursor is bound to the shared image before its count and record number are read.
    menu::Bind(proc.food, state().images.food);
    const int count = proc.food.GetCount();
    // With no foods there is nothing to move to.
    if (count == 0) return Redraw::kMarking;
    const int at = proc.food.GetRecNo();
    // Moving wraps around. With 5 foods at record 1, PgUp gives 0 and goes to 5. At record 5, PgDn
    // gives 6 and goes to 1.
    int to = key == kHome ? 1 : key == kEnd ? count : key == kPgUp ? at - 1 : at + 1;
    if (to < 1) to = count;
    if (to > count) to = 1;
    proc.food.Go(to);
    FollowFoodCursor();
    return Redraw::kMarking;
  }
  // Publish and Find are reached before the write check, so they need no write right.
  if (key == kPublish) return Publish("food.kuv");
  if (key == kFind) return FindFood();
  // The list's own commands are not the detail's.
  if (!list && (key == kDelete || key == 'S' || key == '1' || key == 'R' || key == 'O')) return Redraw::kNotListed;
  // Every capital letter counts as a write. The search ('S'), the sold-out print ('R') and
  // statistics ('O') therefore also need the write right on the list.
  const bool writes = key == kInsert || key == kCopy || (key >= 'A' && key <= 'Z') || (list && (key == kDelete || key == '1'));
  if (!writes) return Redraw::kNotListed;
  if (!MayWrite()) return Redraw::kNone;
  if (key == kInsert) return NewFood();
  if (key == 'A') return RenumberCurrentFood();
  if (key == kCopy) {
    std::string copied;
    // The copied number comes back through Run's out parameter. A failure or an empty number
    // leaves the screen as it was.
    if (Run(MenuCall{MenuOp::kCopyFood, Current(), "", 0}, &copied) != 0 || copied.empty()) return Redraw::kNone;
    Current() = copied;
    // The list page is computed from the food cursor as the copy left it.
    paging.page = CProc::PageOf(proc.food.GetRecNo(), paging.lines);
    if (list) {
      // A copy made from the list opens the detail of the new food.
      TurnTo(12);
      return Redraw::kNone;
    }
    // On the detail page the soft keys are reloaded for the copied food.
    proc.LoadSoftKeys(12);
    proc.LoadSecondSoftKeys(112);
    return Redraw::kKeysAndMarking;
  }
  for (const Editor& e : kFoodEditors)
    if (e.key == key) {
      // On the list, only the editors flagged keys repaint the command keys; on the detail, the
      // marking is redrawn.
      Call(e.op, Current());
      return !list ? Redraw::kMarking : e.keys ? Redraw::kKeysAndList : Redraw::kList;
    }
  if (!list) return Redraw::kNotListed;
  switch (key) {
    // The list is redrawn only when the food was actually deleted (0).
    case kDelete: return Call(MenuOp::kDeleteFood, Current()) == 0 ? Redraw::kList : Redraw::kNone;
    case 'S':
      // The current search text is offered for editing. The last page is reset so the view works
      // it out again for the new search.
      proc.menu.search = AskText(proc.menu.search, "请输入搜索内容");
      paging.last = 0;
      return Redraw::kList;
    case '1': Call(MenuOp::kSortFoods); return Redraw::kList;
    case 'R': Call(MenuOp::kPrintSoldOutList); return Redraw::kNone;
    case 'O': Call(MenuOp::kToggleFoodStatistics, Current()); return Redraw::kNone;
    default: return Redraw::kNotListed;
  }
}

CMaintScreen::Redraw CFoodcard::NewFood() {
  // The number is asked here; AddFood refuses a number that already exists.
  const std::string foodNo = AskFoodNo("");
  if (foodNo.empty()) return Redraw::kNone;
  if (Call(MenuOp::kAddFood, foodNo) != 0) return Redraw::kNone;
  Current() = foodNo;
  Paging(proc, 11).page = CProc::PageOf(proc.food.GetRecNo(), Paging(proc, 11).lines);
  // A food added from the list opens its detail page.
  if (page() == 11) {
    TurnTo(12);
    return Redraw::kNone;
  }
  return Redraw::kMarking;
}

CMaintScreen::Redraw CFoodcard::FindFood() {
  const std::string foodNo = AskFoodNo("");
  if (foodNo.empty()) return Redraw::kNone;
  menu::Bind(proc.food, state().images.food);
  proc.food.GoTop();
  // Locate gives 0 when found, and it is called only on a non-empty image.
  if (proc.food.GetCount() == 0 || proc.food.Locate("food_no", '=', foodNo) != 0) {
    Tell("食品编号" + foodNo + "不存在");
    return Redraw::kNone;
  }
  // The number as typed.
  Current() = foodNo;
  Paging(proc, 11).page = CProc::PageOf(proc.food.GetRecNo(), Paging(proc, 11).lines);
  return page() == 11 ? Redraw::kList : Redraw::kMarking;
}

CMaintScreen::Redraw CFoodcard::RenumberCurrentFood() {
  // The number is checked against the food image first. RenumberFood asks and checks again before
  // it writes anything.
  const std::string newNo = AskFoodNo("食品新编号");
  if (newNo.empty()) return Redraw::kNone;
  menu::Bind(proc.food, state().images.food);
  proc.food.GoTop();
  if (proc.food.GetCount() > 0 && proc.food.Locate("food_no", '=', newNo) == 0) {
    Tell("食品编号" + newNo + "已经存在");
    return Redraw::kNone;
  }
  // Only a food that was renumbered changes the current food.
  if (Call(MenuOp::kRenumberFood, Current(), newNo) == 0) Current() = newNo;
  // The command keys are repainted whether or not the renumber took place.
  return page() == 11 ? Redraw::kKeysAndList : Redraw::kKeysAndMarking;
}

CMaintScreen::Redraw CFoodcard::TasteCommand(UINT key) {
  ListPaging& paging = Paging(proc, 13);
  // Page keys here do not turn round at the ends.
  if (StepPage(paging, key)) return Redraw::kMarking;
  switch (key) {
    // End and Home move to the last or first food, not to a taste page. The taste list is cleared
    // so that the new food's tastes are shown from page 0.
    case kEnd:
    case kHome:
      menu::Bind(proc.food, state().images.food);
      if (proc.food.GetCount() > 0) {
        proc.food.Go(key == kEnd ? proc.food.GetCount() : 1);
        FollowFoodCursor();
      }
      proc.menu.taste_list.clear();
      paging.page = 0;
      return Redraw::kMarking;
    case kPublish: return Publish("foodfeel.kuv");
    default: break;
  }
  // Insert, Delete, 'A' and the editor letters need the write right.
  const bool writes = key == kInsert || key == kDelete || key == 'A';
  bool editor = false;
  for (const auto& [k, op] : kTasteEditors) editor = editor || k == key;
  if (!writes && !editor) return Redraw::kNotListed;
  if (!MayWrite()) return Redraw::kNone;
  // Insert opens the taste choice page. ChoiceCommand relies on this write check having been made.
  if (key == kInsert) {
    TurnTo(18);
    return Redraw::kNone;
  }
  if (key == kDelete) {
    // The taste page returns to page 0 only after a successful delete.
    if (Call(MenuOp::kDeleteFoodTaste, Current(), Sel(kThird)) != 0) return Redraw::kNone;
    paging.page = 0;
    return Redraw::kMarking;
  }
  if (key == 'A') {
    Call(MenuOp::kRenumberFoodTaste, Current(), Sel(kThird));
    paging.page = 0;
    return Redraw::kKeysAndMarking;
  }
  // The selected taste on the current food is edited, and the page goes back to 0 whatever the
  // result.
  for (const auto& [k, op] : kTasteEditors)
    if (k == key) Call(op, Current(), Sel(kThird));
  paging.page = 0;
  return Redraw::kMarking;
}

CMaintScreen::Redraw CFoodcard::GroupCommand(UINT key) {
  if (StepPage(Paging(proc, 14), key)) return Redraw::kMarking;
  // Only on this page the publishing key needs the write right.
  if (key != kInsert && key != kDelete && key != kPublish && key != 'A') return Redraw::kNotListed;
  if (!MayWrite()) return Redraw::kNone;
  switch (key) {
    case kInsert: return Call(MenuOp::kAddFoodToGroup, Current()) == 0 ? Redraw::kMarking : Redraw::kNone;
    // Here the selected group is the first argument and the current food the second. The members
    // page passes them the other way round.
    case kDelete: return Call(MenuOp::kDeleteGroupMember, Sel(kFifth), Current()) == 0 ? Redraw::kMarking : Redraw::kNone;
    case kPublish: return Publish("foodgrp.kuv");
    default: Call(MenuOp::kRenumberFoodTaste, Current(), Sel(kThird)); return Redraw::kMarking;
  }
}

CMaintScreen::Redraw CFoodcard::MemberCommand(UINT key) {
  if (StepPage(Paging(proc, 15), key)) return Redraw::kMarking;
  switch (key) {
    // On the members page, publishing needs no write right.
    case kPublish: return Publish("foodgrp.kuv");
    case kInsert: case kDelete: case 'A': case 'B': break;
    default: return Redraw::kNotListed;
  }
  if (!MayWrite()) return Redraw::kNone;
  switch (key) {
    case kInsert: return Call(MenuOp::kAddGroupMember, Current()) == 0 ? Redraw::kMarking : Redraw::kNone;
    case kDelete: return Call(MenuOp::kDeleteGroupMember, Current(), Sel(kFourth)) == 0 ? Redraw::kMarking : Redraw::kNone;
    // 'A' edits the member's units and 'B' its deal.
    case 'A': Call(MenuOp::kEditGroupMemberUnits, Current(), Sel(kFourth)); return Redraw::kMarking;
    default: Call(MenuOp::kEditGroupMemberDeal, Current(), Sel(kFourth)); return Redraw::kMarking;
  }
}

CMaintScreen::Redraw CFoodcard::RequirementCommand(UINT key) {
  ListPaging& paging = Paging(proc, 16);
  // Requirement pages turn round at the ends.
  if (key == kPgUp || key == kPgDn) {
    if (key == kPgUp) CProc::PageBack(paging, true);
    else CProc::PageOn(paging, true);
    return Redraw::kMarking;
  }
  // The codes 35-43 are the page's commands (the keyboard's End, Home and arrows too).
  if (!((key >= 35 && key <= 43) || key == kDelete || key == 'P')) return Redraw::kNotListed;
  if (!MayWrite()) return Redraw::kNone;
  // Every command below acts on the selected requirement taste.
  const std::string& k = Sel(kSixth);
  switch (key) {
    case 35: Call(MenuOp::kRenumberRequirementTaste, k, ""); break;
    case 36: Call(MenuOp::kEditRequirementTasteName1, k, "请输入要求名称1"); break;
    case 37: Call(MenuOp::kEditRequirementTasteName2, k, "请输入要求名称2"); break;
    case 38: {
      std::string answer = AskUserNo("输入三位编号");
      // Trailing blanks are dropped. "12 " becomes "12". An all-blank answer gives npos + 1, which
      // is 0, so the result is empty and nothing is added.
      answer = answer.substr(0, answer.find_last_not_of(' ') + 1);
      if (answer.empty() || Call(MenuOp::kAddRequirementTaste, answer) != 0) return Redraw::kNone;
      Sel(kSixth) = answer;
      // Both the page and the last page are set to the page of the new record under the needfeel
      // cursor.
      paging.page = paging.last = CProc::PageOf(proc.needfeel.GetRecNo(), paging.lines);
      return Redraw::kKeysAndMarking;
    }
    case 39: Call(MenuOp::kEditRequirementTasteDeal, k); break;
    case 40: Call(MenuOp::kEditRequirementTastePrinter, k, "", 0); break;
    case 41: Call(MenuOp::kEditRequirementTasteMethod, k); break;
    case 42: Call(MenuOp::kSortRequirementTastes); break;
    case 43: Call(MenuOp::kEditRequirementTastePrice, k); break;
    case kDelete: return Call(MenuOp::kDeleteRequirementTaste, k) == 0 ? Redraw::kMarking : Redraw::kNone;
    // Only 'P' reaches here: the same printer editor as code 40, but with n = 1 instead of 0.
    default: Call(MenuOp::kEditRequirementTastePrinter, k, "", 1); break;
  }
  return Redraw::kMarking;
}

CMaintScreen::Redraw CFoodcard::CategoryCommand(UINT key) {
  // The categories page with the food list's current page and their own last page.
  ListPaging& paging = Paging(proc, 11);
  const int last = Paging(proc, 17).last;
  if (key == kPgUp) {
    // The pages wrap. PgUp on page 0 goes to the categories' last page, and PgDn on or past the
    // last page goes to 0.
    paging.page = paging.page > 0 ? paging.page - 1 : last;
    return Redraw::kList;
  }
  if (key == kPgDn) {
    paging.page = paging.page >= last ? 0 : paging.page + 1;
    return Redraw::kList;
  }
  // Only the codes 35 to 43 are category commands.
  if (key < 35 || key > 43) return Redraw::kNotListed;
  if (!MayWrite()) return Redraw::kNone;
  // Categories are selected through the current selection slot, the same slot that holds the
  // current food.
  const std::string& kind = Current();
  switch (key) {
    case 35: Call(MenuOp::kRenumberCategory, kind, ""); break;
    case 36: Call(MenuOp::kEditCategoryName1, kind, "请输入大类名称1"); break;
    case 37: Call(MenuOp::kEditCategoryName2, kind, "请输入大类名称2"); break;
    case 38: Call(MenuOp::kToggleCategoryFloorStat, kind); break;
    case 39: Call(MenuOp::kEditCategoryLevel, kind); break;
    case 40: {
      const std::string answer = AskUserNo("大类编号");
      if (answer.empty() || Call(MenuOp::kAddCategory, answer) != 0) return Redraw::kNone;
      // The number as stored: the prompt pads it with blanks.
      Current() = fieldtext::Trim(answer);
      // The new category's page under the foodkind cursor becomes both the current page and the
      // categories' last page.
      paging.page = Paging(proc, 17).last = CProc::PageOf(proc.foodkind.GetRecNo(), paging.lines);
      proc.LoadSoftKeys(17);
      proc.LoadSecondSoftKeys(113);
      // The new category is also kept as the last selection.
      proc.view.last_selection = Current();
      return Redraw::kKeysAndList;
    }
    case 41: Call(MenuOp::kEditCategorySummaryPrinter1, kind); break;
    case 42: Call(MenuOp::kEditCategoryDepartment, kind); break;
    // Only code 43 reaches here.
    default: Call(MenuOp::kEditCategorySummaryPrinter2, kind); break;
  }
  return Redraw::kList;
}

CMaintScreen::Redraw CFoodcard::ChoiceCommand(UINT key) {
  // Reached only through Insert on the tastes page, which tested the right.
  ListPaging& paging = Paging(proc, 18);
  switch (key) {
    case kPgUp: CProc::PageBack(paging, true); return Redraw::kMarking;
    case kPgDn: CProc::PageOn(paging, true); return Redraw::kMarking;
    case kInsert:
      if (Call(MenuOp::kAddTaste, "") != 0) return Redraw::kNone;
      // The last page of the catalogue as the add left it: the new taste is its last record.
      menu::Bind(proc.feel, state().images.feel);
      // The page count comes from the feel image's record count, read after the cursor is rebound
      // to it.
      paging.page = CProc::LastPage(proc.feel.GetCount(), paging.lines);
      return Redraw::kMarking;
    case kDelete: return Call(MenuOp::kDeleteTaste, Sel(kThird)) == 0 ? Redraw::kMarking : Redraw::kNone;
    case kPublish: return Publish("foodgrp.kuv");
    // '2' toggles the link between the current food and the selected taste.
    case '2': Call(MenuOp::kToggleFoodTaste, Current(), Sel(kThird)); return Redraw::kMarking;
    case 'A': Call(MenuOp::kRenumberFoodTaste, Current(), Sel(kThird)); return Redraw::kKeysAndMarking;
    // The n argument picks which of the taste's two names is edited: 1 for 'C' and 2 for 'D'.
    case 'C': Call(MenuOp::kEditTasteName, Sel(kThird), "", 1); return Redraw::kMarking;
    case 'D': Call(MenuOp::kEditTasteName, Sel(kThird), "", 2); return Redraw::kMarking;
    default: return Redraw::kNotListed;
  }
}

// ---------------- the screen's own operations, not built yet ----------------


}  // namespace bex
