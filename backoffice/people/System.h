#pragma once
// The code-table screen: 81 the companies with their short name and working date, 82
// the reasons, 83 the meal periods, 84 the weather codes, 85 the payment methods, 86 the
// discount types and 87 the category discounts of one type. Paging needs no right; every
// writing key and the opening of page 87 need sys_repl. The tables a running station
// reloads on its counter (payment, discount types, category discounts) are published
// after every change; the reasons, periods and weather codes are read at a station's
// start.
#include <cstdint>
#include <string>
#include <vector>

#include "backoffice/shell/MaintScreen.h"

namespace bex {

// One code table as its page edits it: the table, the label of its messages, the
// prompt and limit of a new number, and whether a change is published.
struct CodeTable {
  CodeTable() { table.cursor = &cursor; }
  CodeTable(const CodeTable&) = delete;
  CodeTable& operator=(const CodeTable&) = delete;
  CMemDbf cursor;
  EditTable table;
  std::string label;          // "原因编号"
  std::string new_prompt;     // "原因新编号"
  int new_limit = 10;
  std::string name1, name2;   // the two name fields
  bool publish = false;
};

// The rate a payment method converts by, typed as the list shows it: a decimal with at
// most four places ("0.93" is 9300 ten-thousandths as stored, "7" is 70000). false for 0,
// a negative, another character or a value wider than width digits.
bool ParsePayRate(const std::string& typed, int width, int64_t* rate);
// The kind text of a payment method's pay_wise, six bytes; six blanks for another code.
std::string PayKindText(const std::string& wise);
// A discount rate typed: its leading digits as a whole number, held to 0-100.
int ParseDiscountRate(const std::string& typed);

// A company's working date: accounts.KUV of its run folder, and its day folder, where a
// close under way keeps its journal and holds the logs.
struct WorkingDay {
  std::string accounts, day_folder;
  // The folders through workshop.kuv of the company's data folder; false when its run or
  // day folder cannot be found.
  bool Find(const std::string& workPath);
  // today as stored; the file error, or 0.
  int ReadToday(std::string* today) const;
  // Why the date may not move now ("" when it may), and the bills the day logs hold.
  std::string Refusal(int* bills) const;
  // today := date, a valid business date, when nothing stands in the way; "" when
  // written, else the refusal.
  std::string Write(const std::string& date) const;
};

class CSystem : public CMaintScreen {
 public:
  static constexpr int kCompanies = 81, kReasons = 82, kPeriods = 83, kWeather = 84, kPayments = 85,
                       kDiscounts = 86, kCategories = 87;

  explicit CSystem(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;

  // ---- page 81 ----
  void ShowCompanyList();
  void EditCompanyShortName(std::string number, std::string prompt);
  void EditWorkingDate(std::string number);

  // ---- pages 82 to 84 ----
  void ShowReasonList();
  void ShowPeriodList();
  void ShowWeatherList();
  int AddReason(const std::string& number) { return AddCode(reason_, number); }
  int AddPeriod(const std::string& number) { return AddCode(period_, number); }
  int AddWeather(const std::string& number) { return AddCode(weather_, number); }
  void RenumberReason(const std::string& old, std::string fresh) { RenumberCode(reason_, old, fresh); }
  void RenumberPeriod(const std::string& old, std::string fresh) { RenumberCode(period_, old, fresh); }
  void RenumberWeather(const std::string& old, std::string fresh) { RenumberCode(weather_, old, fresh); }
  void EditReasonName1(const std::string& n, const std::string& p) { EditCodeText(reason_, n, "reasonnamc", p); }
  void EditReasonName2(const std::string& n, const std::string& p) { EditCodeText(reason_, n, "reasonname", p); }
  void EditPeriodName1(const std::string& n, const std::string& p) { EditCodeText(period_, n, "periodnamc", p); }
  void EditPeriodName2(const std::string& n, const std::string& p) { EditCodeText(period_, n, "periodname", p); }
  void EditPeriodStart(const std::string& n, const std::string& p) { EditCodeText(period_, n, "start_time", p); }
  void EditPeriodEnd(const std::string& n, const std::string& p) { EditCodeText(period_, n, "end_time", p); }
  void EditWeatherName1(const std::string& n, const std::string& p) { EditCodeText(weather_, n, "tq_namc", p); }
  void EditWeatherName2(const std::string& n, const std::string& p) { EditCodeText(weather_, n, "tq_name", p); }
  void ToggleReasonAvoid(const std::string& n) { ToggleCode(reason_, n, "avoid", "修改取消"); }
  void ToggleReasonRemove(const std::string& n) { ToggleCode(reason_, n, "remove", "修改消单"); }
  void ToggleReasonGift(const std::string& n) { ToggleCode(reason_, n, "gift", "修改赠送"); }
  void TogglePeriodOpen(const std::string& n) { ToggleCode(period_, n, "no", "修改关闭设置"); }

  // ---- page 85 ----
  void ShowPayMethodList();
  int AddPayMethod(const std::string& number) { return AddCode(payment_, number); }
  void RenumberPayMethod(const std::string& old, std::string fresh) { RenumberCode(payment_, old, fresh); }
  void EditPayName1(const std::string& n, const std::string& p) { EditCodeText(payment_, n, "pay_namc", p); }
  void EditPayName2(const std::string& n, const std::string& p) { EditCodeText(payment_, n, "pay_name", p); }
  void EditPayRate(const std::string& number, const std::string& prompt);
  void EditPayKind(const std::string& n, const std::string& p) { EditCodeText(payment_, n, "pay_wise", p); }
  void EditPayCardLength(const std::string& n, const std::string& p) { EditCodeText(payment_, n, "card_len", p); }
  void TogglePayCard(const std::string& n) { ToggleCode(payment_, n, "have_card", "修改卡号是否存在"); }
  void TogglePayChange(const std::string& n) { ToggleCode(payment_, n, "have_tips", "修改是否找赎"); }

  // ---- pages 86 and 87 ----
  void ShowDiscountTypeList();
  void ShowCategoryDiscountList(const std::string& number);
  int AddDiscountType(const std::string& number) { return AddCode(agiotype_, number); }
  int DeleteDiscountType(const std::string& number);
  void RenumberDiscountType(const std::string& old, std::string fresh) { RenumberCode(agiotype_, old, fresh); }
  void EditDiscountName1(const std::string& n, const std::string& p) { EditCodeText(agiotype_, n, "agio_namc", p); }
  void EditDiscountName2(const std::string& n, const std::string& p) { EditCodeText(agiotype_, n, "agio_name", p); }
  void EditDiscountRate(const std::string& number);
  void EditDiscountLevel(const std::string& number);
  void ToggleDiscountExtend(const std::string& number);
  int AddCategoryDiscount(const std::string& number);
  void EditCategoryDiscountRate(const std::string& key);
  void RenumberCategoryDiscount(const std::string& key, std::string fresh);
  void EditCategoryDiscountKind(const std::string& key);

  // The current key (the first page selection) and the line highlighted.
  std::string& current_key() { return proc.view.selection[0]; }
  std::string& last_selection() { return proc.view.last_selection; }
  const std::string& parent_discount() const { return parent_; }
  ListPaging& paging() { return proc.view.paging[0]; }

 protected:
  Redraw Command(UINT key) override;
  void ShowView(int page, bool afresh) override;
  void EnterPage(int page) override;

 private:
  // The four kinds of editor of every code table.
  int AddCode(CodeTable& code, const std::string& number);
  void RenumberCode(CodeTable& code, const std::string& old, std::string fresh);
  void EditCodeText(CodeTable& code, const std::string& number, const std::string& field, const std::string& prompt);
  void ToggleCode(CodeTable& code, const std::string& number, const std::string& field, const std::string& question);
  // A number typed for a record of the table: not blank once trimmed, not wider than the
  // key field; else a message and false.
  void Published(CodeTable& code);
  // A category discount's record in the image by its key (agio_no + kind_no, equal).
  bool FindCategory(const std::string& key);
  // The list of the page, then the line areas with the last selection highlighted.
  void RedrawList(int shown);
  // Shows the page again after an add: soft keys reloaded, the list, both painters.
  void ShowAgain(int shown, int record);
  void OpenCategories();
  // Every record of the table, and the first on the current page (0: none); an empty
  // current key becomes that record's number.
  int PageOfAll(CodeTable& code, std::vector<int>* records);
  void ClearLines(const char* heading);

  CMemDbf shop_;
  CodeTable reason_, period_, weather_, payment_, agiotype_, foodagio_;
  std::string parent_;  // the discount type whose category discounts page 87 shows
};

}  // namespace bex
