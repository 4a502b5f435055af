#pragma once
// The menu screen: eight pages on the maintenance frame (food list, food detail, tastes,
// groups, members, requirement tastes, categories, taste catalogue), each key of each
// page calling a view, an editor or the screen's own find, add and renumber.
#include <string>

#include "backoffice/shell/MaintScreen.h"

namespace bex {

// Every operation a key of the menu screen calls.
enum class MenuOp {
  kPublish,  // a = the table's path
  kAddFood, kDeleteFood, kRenumberFood, kCopyFood,
  kEditFoodKind, kEditFoodName1, kEditFoodName2, kEditFoodDeal, kEditFoodUnits, kToggleFoodCurrentPrice,
  kEditFoodPrice, kEditFoodDailyQuota, kEditFoodGiftLevel, kToggleFoodCommission, kToggleFoodRehow,
  kToggleFoodCharge, kEditFoodPrinter, kToggleFoodClosePrint, kEditFoodMode, kToggleFoodPause,
  kEditFoodDiscountLevel, kSortFoods, kPrintSoldOutList, kToggleFoodStatistics,
  kDeleteFoodTaste, kRenumberFoodTaste, kEditFoodTasteMethod, kEditFoodTasteName1, kEditFoodTasteName2,
  kEditFoodTasteDeal, kEditFoodTasteUnits, kEditFoodTastePrice, kEditFoodTastePrinter, kToggleFoodTastePrint,
  kAddFoodToGroup, kAddGroupMember, kDeleteGroupMember, kEditGroupMemberUnits, kEditGroupMemberDeal,
  kRenumberRequirementTaste, kEditRequirementTasteName1, kEditRequirementTasteName2, kAddRequirementTaste,
  kEditRequirementTasteDeal, kEditRequirementTastePrinter, kEditRequirementTasteMethod, kSortRequirementTastes,
  kEditRequirementTastePrice, kDeleteRequirementTaste,
  kRenumberCategory, kEditCategoryName1, kEditCategoryName2, kToggleCategoryFloorStat, kEditCategoryLevel,
  kAddCategory, kEditCategorySummaryPrinter1, kEditCategoryDepartment, kEditCategorySummaryPrinter2,
  kAddTaste, kDeleteTaste, kToggleFoodTaste, kEditTasteName,
};
const char* MenuOpName(MenuOp op);

// One call: the operation and its arguments as the key map passes them.
struct MenuCall {
  MenuOp op;
  std::string a, b;
  int n = 0;
};

class CFoodcard : public CMaintScreen {
 public:
  CFoodcard();
  ~CFoodcard() override;

  // ---- the screen's own operations of categories, requirement tastes and the food
  // sort; 0 from an add when added ----
  void SortFoods();
  void ShowCategoryList();
  void RenumberRequirementTaste(const std::string& key, const std::string& newNo);
  void EditRequirementTasteName1(const std::string& key, const std::string& prompt);
  void EditRequirementTasteName2(const std::string& key, const std::string& prompt);
  void EditRequirementTasteMethod(const std::string& key);
  void SortRequirementTastes();
  void RenumberCategory(const std::string& kindNo, const std::string& newNo);
  void EditCategoryName1(const std::string& kindNo, const std::string& prompt);
  void EditCategoryName2(const std::string& kindNo, const std::string& prompt);
  void ToggleCategoryFloorStat(const std::string& kindNo);
  void EditCategoryLevel(const std::string& kindNo);
  int AddCategory(const std::string& kindNo);
  void EditCategorySummaryPrinter1(const std::string& kindNo);
  void EditCategoryDepartment(const std::string& kindNo);
  void EditCategorySummaryPrinter2(const std::string& kindNo);
  // Pick lists: the chosen entry from its code on, "" when cancelled or empty.
  void ChooseDepartment(std::string& out);
  void ChooseSummaryPrinter(std::string& out);
  // The chosen code digit, "" when cancelled.
  void ChooseRequirementPricingMethod(std::string& out);

 protected:
  Redraw Command(UINT key) override;
  void ShowView(int page, bool afresh) override;
  void EnterPage(int page) override;

  // Every operation a key calls goes through here: 0 when done. CopyFood's new number
  // comes back in out.
  virtual int Run(const MenuCall& call, std::string* out = nullptr);
  // The screen's own questions: the typed answer, "" when cancelled.
  virtual std::string AskFoodNo(const std::string& prompt);
  virtual std::string AskText(const std::string& initial, const std::string& prompt);
  virtual std::string AskUserNo(const std::string& prompt);
  virtual void Tell(const std::string& text);

 private:
  Redraw FoodCommand(UINT key);
  Redraw TasteCommand(UINT key);
  Redraw GroupCommand(UINT key);
  Redraw MemberCommand(UINT key);
  Redraw RequirementCommand(UINT key);
  Redraw CategoryCommand(UINT key);
  Redraw ChoiceCommand(UINT key);
  Redraw NewFood();
  Redraw FindFood();
  Redraw RenumberCurrentFood();
  // The food cursor's record becomes the current food, and the food list's page follows.
  void FollowFoodCursor();
  Redraw Publish(const char* file);
  int Call(MenuOp op, const std::string& a = "", const std::string& b = "", int n = 0);
  std::string& Current();
  std::string& Sel(int index);
};

}  // namespace bex
