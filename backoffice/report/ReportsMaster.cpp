// The master-data reports: staff, back-office users, members, payment methods, rooms and
// the code tables. One row per record of the main table, in file order.
#include <functional>

#include "backoffice/report/ReportKit.h"
#include "backoffice/shell/State.h"
#include "common/core/Money.h"
#include "common/core/PayMethod.h"

namespace bex::report {

namespace {

// Every record of the image in file order, deleted and blank-keyed ones included; each
// fills one row.
void EachRecord(TableImage& image, Sink& sink, const std::function<void(CMemDbf&, Rows&)>& fill) {
  // Rows starts at row 0, column 0; each record's fill writes from column 0 and Next moves down
  // one row, so a fill that returns early leaves the rest of its row empty.
  CMemDbf c;
  c.Attach(&image);
  Rows rows(sink);
  for (c.GoTop(); !c.IsEof(); c.Skip(1)) {
    fill(c, rows);
    rows.Next();
  }
}

// Shared by the three code-table reports and by the first columns of reasons and units; CodeCells
// fills exactly these three, in this order.
const std::vector<Column> kCodeColumns = {{"编号", 50}, {"名称1", 100}, {"名称2", 100}};

// The code, first and second name of a code table.
void CodeCells(CMemDbf& c, Rows& rows, const char* code, const char* first, const char* second) {
  rows.Cell(c.GetString(code));
  rows.Cell(c.GetString(first));
  rows.Cell(c.GetString(second));
}

void CodeTable(TableImage& image, Sink& sink, const char* code, const char* first, const char* second) {
  AddColumns(sink, kCodeColumns);
  EachRecord(image, sink, [&](CMemDbf& c, Rows& rows) { CodeCells(c, rows, code, first, second); });
}

// A field the table lacks leaves its cell empty, also where a value of 0 would show.
bool Has(CMemDbf& c, const char* field) { return c.FindField(field) == 0; }

// Only true shows "是"; false leaves the cell empty rather than showing a "no".
std::string Yes(bool on) { return on ? "是" : ""; }

}  // namespace

void ReportFoodDepts(CProc&, Sink& sink) {
  // Food departments, requirement types and weather differ only in the table and its three field
  // names.
  CodeTable(state().images.fooddept, sink, "dept_no", "dept_namc", "dept_name");
}

void ReportRequirements(CProc&, Sink& sink) {
  CodeTable(state().images.need, sink, "need_no", "need_namc", "need_name");
}

void ReportWeather(CProc&, Sink& sink) { CodeTable(state().images.weather, sink, "tq_no", "tq_namc", "tq_name"); }

void ReportReasons(CProc&, Sink& sink) {
  AddColumns(sink, kCodeColumns);
  AddColumns(sink, {{"取消可用", 80}, {"招待可用", 80}, {"消单可用", 80}, {"赠送可用", 80}});
  EachRecord(state().images.reason, sink, [](CMemDbf& c, Rows& rows) {
    CodeCells(c, rows, "reason_no", "reasonnamc", "reasonname");
    // One cell per flag, in the order of the four headings added above, each shown as the table
    // stores it.
    for (const char* flag : {"AVOID", "TEND", "REMOVE", "Gift"}) rows.Cell(c.GetString(flag));
  });
}

void ReportUnits(CProc&, Sink& sink) {
  AddColumns(sink, kCodeColumns);
  AddColumns(sink, {{"计量方法", 120}});
  EachRecord(state().images.units, sink, [](CMemDbf& c, Rows& rows) {
    CodeCells(c, rows, "units", "units_namc", "units_name");
    // Returning here leaves only the last column empty, since the mode cell is the row's final
    // one.
    if (!Has(c, "units_mode")) return;
    const int mode = c.GetInt("units_mode");
    // Mode 2 shows 按时间计价 and 1 shows 按数量计价; any other value, 0 included, shows 按份量计价.
    rows.Cell(mode == 2 ? "按时间计价" : mode == 1 ? "按数量计价" : "按份量计价");
  });
}

void ReportPayments(CProc&, Sink& sink) {
  AddColumns(sink, {{"编号", 40}, {"名称1", 80}, {"名称2", 80}, {"汇率", 80}, {"组别", 50}, {"卡号", 50},
                    {"长度", 50}, {"找赎", 50}});
  EachRecord(state().images.payment, sink, [](CMemDbf& c, Rows& rows) {
    // The code is read with false, like pay_wise below, so the group comparison uses both fields
    // in the same form.
    const std::string no = c.GetString("pay_no", false);
    rows.Cell(no);
    rows.Cell(c.GetString("pay_namc"));
    rows.Cell(c.GetString("pay_name"));
    // The rate is kept in ten-thousandths.
    rows.Cell(Has(c, "pay_rate") ? money::Text4(c.GetMoney("pay_rate")) : "");
    const std::string wise = c.GetString("pay_wise", false);
    // A method whose group equals its own code heads a group and shows 组别: pay_no "03" with
    // pay_wise "03" gives 组别, with "01" it gives 01.
    rows.Cell(Has(c, "pay_wise") && wise == no ? "组别" : wise);
    const bool card = paymethod::TakesCard(c);
    rows.Cell(card ? "需要" : "");
    // The card length shows only for a method that takes a card; other rows leave both card cells
    // empty.
    rows.Cell(card ? c.GetString("card_len") : "");
    // A method that gives change is ticked, as on the code-table screen.
    rows.Cell(!Has(c, "have_tips") ? "" : paymethod::GivesChange(c) ? "√" : "不要");
  });
}

void ReportRooms(CProc&, Sink& sink) {
  AddColumns(sink, {{"编号", 50}, {"名称1", 100}, {"名称2", 100}, {"类型", 80}, {"楼层", 50}});
  State& s = state();
  // Both lookups live for the whole report, so consecutive rooms of one style or floor reuse the
  // found record without a counted search.
  Lookup styles(s.images.roomstyl, "style_no");
  Lookup floors(s.images.floor, "floor_no");
  EachRecord(s.images.room, sink, [&](CMemDbf& c, Rows& rows) {
    rows.Cell(c.GetString("room_no", false));
    rows.Cell(c.GetString("room_namc"));
    rows.Cell(c.GetString("room_name"));
    // Find's result is not checked: after a miss Get returns "", so the name cell simply stays
    // empty.
    styles.Find(c.GetString("style_no", false));
    rows.Cell(styles.Get("style_namc"));
    floors.Find(c.GetString("floor_no", false));
    rows.Cell(floors.Get("floor_namc"));
  });
}

void ReportWorkers(CProc&, Sink& sink) {
  AddColumns(sink, {{"编号", 50},       {"名称1", 80},      {"名称2", 80},      {"IC卡号", 80},
                    {"挂失", 40},       {"员工级别", 40},   {"收银权", 40},     {"服务员权", 40},
                    {"报表权", 40},     {"清机权", 40},     {"转更权", 40},     {"房间预订权", 40},
                    {"印单权", 40},     {"分单权", 40},     {"消单权", 40},     {"落单权", 40},
                    {"印暂时单权", 40}, {"结单权", 40},     {"开单权", 40},     {"取消食品权", 40},
                    {"暂停食品权", 40}, {"免服务费权", 40}, {"改数量权", 40},   {"改价钱权", 40},
                    {"赠送", 40},       {"落单范围", 40},   {"开始时间", 40},   {"周期", 40},
                    {"优惠额", 80}});
  // Each record fills 29 cells in heading order: the code, three texts, the lost flag, the level,
  // 19 rights, range, start date, cycle and the discount.
  EachRecord(state().images.worker, sink, [](CMemDbf& c, Rows& rows) {
    rows.Cell(c.GetString("User_no", false));
    for (const char* f : {"User_namc", "User_name", "User_icno"}) rows.Cell(c.GetString(f));
    // Lost shows 是 only for a nonzero value.
    rows.Cell(Yes(c.GetInt("Lossed") != 0));
    rows.Cell(c.GetString("Work_level"));
    // The rights as the staff maintenance keeps them, blanks and all.
    for (const char* f : {"Cash", "Room_serv", "Report", "Finish", "Ganger", "Room_book", "Prn_bill", "Split_bill",
                          "Removebill", "Food_down", "Temp_bill", "Check_bill", "Room_open", "Undo_level",
                          "Pause_food", "No_charge", "Rehow", "Reprice", "Gift_level"})
      rows.Cell(c.GetString(f, false));
    for (const char* f : {"Down_range", "Start_date", "Wheel_day"}) rows.Cell(c.GetString(f));
    const int64_t amount = c.GetMoney("Agio_bamt");
    // A zero discount leaves the cell empty rather than showing a zero amount.
    rows.Cell(amount != 0 ? money::Text(amount, 7) : "");
  });
}

void ReportManagers(CProc&, Sink& sink) {
  AddColumns(sink, {{"编号", 50},       {"名称1", 80},      {"名称2", 80},      {"IC卡号", 80},
                    {"挂失", 40},       {"食品功能读", 80}, {"食品功能写", 50}, {"房间功能读", 80},
                    {"房间功能写", 50}, {"员工资料读", 80}, {"员工资料写", 50}, {"收银资料读", 80},
                    {"收银资料写", 50}, {"系统资料读", 80}, {"系统资料写", 50}, {"菜牌选用", 80},
                    {"看报表", 50},     {"密码修改", 80},   {"会员管理读", 50}, {"会员管理写", 80},
                    {"后台管理读", 50}, {"后台管理写", 80}});
  // Four texts, then 18 flags each shown as 是 when nonzero, matching the 22 headings.
  EachRecord(state().images.manager, sink, [](CMemDbf& c, Rows& rows) {
    rows.Cell(c.GetString("User_no", false));
    for (const char* f : {"User_namc", "User_name", "User_icno"}) rows.Cell(c.GetString(f));
    for (const char* f : {"Lossed", "Food_read", "Food_repl", "Room_read", "Room_repl", "Staff_read", "Staff_repl",
                          "Cash_read", "Cash_repl", "Sys_read", "Sys_repl", "Card_repl", "Rept_read", "pass_repl",
                          "Leag_read", "Leag_repl", "bexe_read", "bexe_repl"})
      rows.Cell(Yes(c.GetInt(f) != 0));
  });
}

void ReportMembers(CProc&, Sink& sink) {
  AddColumns(sink, {{"会员编号", 80}, {"会员名称", 80}, {"标志", 40}, {"电话", 80}, {"开始日期", 80}, {"备注", 40},
                    {"类型编号", 40}, {"类型名称", 80}, {"房客会员类型", 80}, {"只打折", 80}, {"折扣编号", 40},
                    {"折扣级别", 50}});
  // One lookup on member types for the whole report; members of one type in a row reuse the record
  // found.
  Lookup types(state().images.leagrp, "Leagrp_no");
  EachRecord(state().images.leaguer, sink, [&](CMemDbf& c, Rows& rows) {
    for (const char* f : {"Leag_no", "leag_namc", "Used_flag", "phone", "Open_date", "Remark"})
      rows.Cell(c.GetString(f));
    const std::string type = c.GetString("Leagrp_no", false);
    // The type code, read with false, is both shown and used as the lookup key.
    rows.Cell(type);
    types.Find(type);
    // The five type fields come from the type record found; an unknown type leaves all five empty.
    for (const char* f : {"Leagrpnamc", "Leag_room", "Dis_only", "Agio_no", "Agio_level"}) rows.Cell(types.Get(f));
  });
}

}  // namespace bex::report
