// The reports of the back office: which code runs which report, and the frame around it.
#include <set>

#include "backoffice/report/ReportKit.h"
#include "backoffice/shell/Proc.h"
#include "backoffice/shell/State.h"
#include "storage/FieldText.h"

namespace bex::report {

namespace {

struct Entry {
  int code;
  const char* title;
  const char* time_label;
  void (*fill)(CProc&, Sink&);
};

const Entry kReports[] = {
    {21, "员工资料报表", " 时间:", ReportWorkers},
    {22, "管理员资料报表", " 时间:", ReportManagers},
    {24, "会员用户资料报表", " 时间:", ReportMembers},
    {31, "食品部门资料报表", " 时间:", ReportFoodDepts},
    {32, "食品大类资料报表", " 时间:", ReportFoodKinds},
    {33, "食品组别资料报表", " 时间:", ReportFoodGroups},
    {34, "食品资料报表", " 时间:", ReportFoods},
    {35, "食品口味资料报表", "时间:", ReportFoodTastes},
    {36, "要求类型资料报表", "时间:", ReportRequirements},
    {37, "理由原因资料报表", "时间:", ReportReasons},
    {38, "天气资料报表", "时间:", ReportWeather},
    {39, "计量单位资料报表", "时间:", ReportUnits},
    {40, "要求口味资料报表", "时间:", ReportRequirementTastes},
    {51, "付款方式资料报表", " 时间:", ReportPayments},
    {52, "房号资料报表", " 时间:", ReportRooms},
};

const Entry* Find(int code) {
  for (const Entry& e : kReports)
    if (e.code == code) return &e;
  return nullptr;
}

// While a report runs, a field its table lacks is named once: the report reads it for
// every record, and a box per cell would bury the screen. The field's cells stay empty.
class FieldBoxOnce {
 public:
  FieldBoxOnce() : saved_(storage::FieldNameMessageHook()) {
    storage::FieldNameMessageHook() = [this](const std::string& name) {
      if (seen_.insert(name).second && saved_) saved_(name);
    };
  }
  ~FieldBoxOnce() { storage::FieldNameMessageHook() = saved_; }
  FieldBoxOnce(const FieldBoxOnce&) = delete;
  FieldBoxOnce& operator=(const FieldBoxOnce&) = delete;

 private:
  storage::FieldMessageHook saved_;
  std::set<std::string> seen_;
};

}  // namespace

bool IsReport(int code) { return Find(code) != nullptr; }

bool Run(int code, CProc& proc, Sink& sink, Frame& frame) {
  const Entry* e = Find(code);
  if (e == nullptr) return false;
  frame.title = e->title;
  // The day the report was made; the reports take nothing from the dialog's dates.
  frame.date_line = "报表日期:" + proc.GetDateString();
  frame.page_text = "第n页";
  frame.operator_line = "操作员工:" + state().oper.disp_name + e->time_label + proc.GetTimeString();
  sink.ClearList();
  ResetSearches();
  FieldBoxOnce once;
  e->fill(proc, sink);
  return true;
}

}  // namespace bex::report
