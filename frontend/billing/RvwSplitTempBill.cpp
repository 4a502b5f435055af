// The temporary bill 临时单: the open bill as last computed, on the bill printer. It
// writes no file, log, bill number or room status.
#include <cstdio>
#include <string>

#include "frontend/billing/Rvw.h"
#include "frontend/billing/TempBill.h"
#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Money.h"
#include "frontend/core/Session.h"
#include "common/printing/PrintLine.h"
#include "frontend/printing/PrintBuffers.h"
#include "storage/FieldText.h"

namespace {

using fieldtext::Trim;

// Pads the fixed columns of the receipt text.
std::string Blanks(size_t n) { return std::string(n, ' '); }
std::string Dashes(size_t n) { return std::string(n, '-'); }

}  // namespace

namespace tempbill {

// Reads only the current bill and line images and writes into the bill print buffer.
void Build(CProc& proc) {
  CMemDbf bill, food;
  bill.Attach(&images.cur_bill);
  food.Attach(&images.cur_food);
  bill.GoTop();
  const bool second = lang_flag.load() != 0;
  const std::string total = money::Text(bill.GetMoney("bill_sum"), 8);
  // Keeps the first five characters of the bill time.
  const std::string hours = bill.GetString("bill_time", false).substr(0, 5);
  const int64_t charge = bill.GetMoney("charge_amt");
  const int64_t agio = bill.GetMoney("agio_amt");

  printline::Document doc(printline::BillPrintBuffer());
  doc.Start();
  // With the flag on, the total goes on its own line.
  if (feature.bigmoney.load() != 0) {
    doc.Add(" 17 1", "临时单  " + hours);
    doc.Add(" 17 1", total);
  } else {
    doc.Add(" 17 1", "临时单  " + hours + total);
  }
  doc.Add("  1 1", " ");
  doc.Add(" 51 1", Trim(bill.GetString("room_name", false)));
  // The approver line appears only when the flag is on and the discount is nonzero.
  if (feature.agiouser.load() != 0 && agio != 0) {
    doc.Add("  1-1", "3 ");
    doc.Add(" 17 1", bill.GetString("agio_name", false) + ":" + bill.GetString("agior", false));
  }
  doc.Add("  1-1", "10 ");
  doc.Add(" 17 1", shop_jc.Get());
  // Room number and guest count are padded to 15 columns.
  const std::string guests =
      printline::Fit(cur_room_no.Get() + "(" + Trim(bill.GetString("poll", false)) + (second ? "Poll" : "人") + ")" +
                         Blanks(10),
                     15);
  doc.Add("  1 1", guests + bill.GetString("bill_date", false) + Blanks(6) + station_no.Get() + "-" + disp_name.Get());
  doc.Add("  0 1", Dashes(41));
  int dishes = 0;
  for (food.GoTop(); !food.IsEof(); food.Skip(1)) {
    const std::string name = Trim(food.GetString(second ? "food_name" : "food_namc", false));
    const std::string unit = proc.GetUnitName(food.GetString("units", false));
    const int64_t m = food.GetMoney("money");
    doc.Add("  1 1", printline::Fit(name, 20) + food.GetString("amount", false) + printline::Fit(unit, 4) +
                         money::Text(m, 8));
    // Only lines with positive money count as dishes; lines with zero or negative money print but
    // are not counted.
    if (m > 0) ++dishes;
  }
  doc.Add("  0 1", Dashes(41));
  const std::string foodTotal = "食品价:" + money::Text(bill.GetMoney("book_amt"), 10);
  if (feature.fooditem.load() != 0) {
    char count[32];
    std::snprintf(count, sizeof count, "   共%3d项", dishes);
    doc.Add("  1 1", count + Blanks(15) + foodTotal);
  } else {
    doc.Add("  1 1", Blanks(25) + foodTotal);
  }
  if (charge != 0) doc.Add("  1 1", Blanks(25) + "服务费:" + money::Text(charge, 10));
  if (agio != 0) doc.Add("  1 1", Blanks(25) + "折  扣:" + money::Text(agio, 10));
  doc.Add("  1 1", Blanks(25) + "总  价:" + money::Text(bill.GetMoney("bill_sum"), 10));
  doc.Add("  0 1", Blanks(25) + Dashes(17));
  // A zero service charge prints the exemption notice instead of a charge line.
  if (charge == 0) doc.Add(" 17 1", "免收服务费");
  // The integer division means a discount under 100 prints no line here, though the amount line
  // above still shows it.
  if (agio / 100 != 0) doc.Add(" 17 1", "折扣" + std::to_string(agio / 100) + "元");
  doc.Add("  0 1", Dashes(42));
  doc.Add(" 17 1", "    欢　迎　惠　顾");
  doc.Add(" -1-1", "15");
}

}  // namespace tempbill

// Builds the receipt and then sends it to the bill printer.
void CRvw::PrintTempBill() {
  tempbill::Build(proc);
  proc.PrintBillBuffer();
}
