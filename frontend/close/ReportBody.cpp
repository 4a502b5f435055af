/*
 * Builds the printed report body in the bill print buffer from the current-room bill, order-line
 * and payment images, which callers load first. CProc::BuildReportBody can first rewrite bills to
 * bill_mode 1 per Settings::void_mark, and this must come before Tally, which reads bill_mode. It
 * then tallies bills, payment lines by method and ordinary order lines by category, and writes the
 * header records followed by the bill, discount, business and sales sections. The other public
 * helpers build the shift and day-close title blocks, the area text and the summary shown before a
 * hand-over.
 */
#include "frontend/close/ReportBody.h"

#include <cstdio>
#include <utility>
#include <unordered_map>
#include <vector>

#include "common/core/CodeList.h"
#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "common/core/ImageRecords.h"
#include "frontend/core/Images.h"
#include "common/core/Money.h"
#include "common/core/Proc.h"
#include "frontend/core/Session.h"
#include "common/printing/PrintLine.h"
#include "frontend/printing/PrintBuffers.h"
#include "storage/RecordFields.h"

namespace report {
namespace {

constexpr const char* kTitle = " 17 1";
constexpr const char* kData = "  1 1";
const std::string kRule = std::string("  0 1") + std::string(41, '-');
constexpr const char* kEnd = " -1-115";

// The caller supplies a printf format for one long long; snprintf truncates anything past 47
// characters.
std::string Int(const char* format, long long v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// The rate in ten-thousandths shown with two decimals, rounded half away from zero.
std::string Rate(int rate) {
  const int64_t r = rate;
  // Integer division truncates toward zero, so 50 is added or subtracted first: 1250 gives 1300 /
  // 100 = 13, and -1250 gives -1300 / 100 = -13.
  return money::Text(r >= 0 ? (r + 50) / 100 : (r - 50) / 100, 8);
}

// With "pay_" this gives "pay_name" while lang_flag is set, else "pay_namc".
std::string NameField(const char* stem) { return std::string(stem) + (lang_flag.load() ? "name" : "namc"); }

// One in-place walk over the bills with the field slots located once beforehand. bill_mode 1 only
// adds to the void count, any other non-zero mode is skipped entirely, and only mode 0 bills are
// summed.
void Tally(CMemDbf& bill, const TableImage& image, Tallies& t) {
  using namespace recordfields;
  const Slot mode = Locate(bill, "bill_mode"), poll = Locate(bill, "poll"), food = Locate(bill, "book_amt"),
             service = Locate(bill, "charge_amt"), lineDiscount = Locate(bill, "agio_ramt"),
             billDiscount = Locate(bill, "agio_bamt"), wholeDiscount = Locate(bill, "agio_amt"),
             sum = Locate(bill, "bill_sum"), tail = Locate(bill, "tail"),
             invoice = Locate(bill, "invoice"), agioNo = Locate(bill, "agio_no"), agioName = Locate(bill, "agio_nm");
  const bool invoices = feature.invoice.load();
  EachRecordInPlace(bill, image, [&](int, std::string_view r) {
    const int m = IntOf(r, mode);
    if (m == 1) {
      ++t.voided;
      return;
    }
    if (m != 0) return;
    ++t.bills;
    t.guests += IntOf(r, poll);
    t.food += NumberOf(r, food);
    t.service += NumberOf(r, service);
    const int64_t discount = NumberOf(r, lineDiscount);
    t.line_discounts += discount;
    t.bill_discounts += NumberOf(r, billDiscount);
    // Example: agio_amt 500, agio_ramt 300 and agio_bamt 100 leave 100 as single-item discount.
    t.single_discounts += NumberOf(r, wholeDiscount) - discount - NumberOf(r, billDiscount);
    t.bill_amount += NumberOf(r, sum);
    t.tail += NumberOf(r, tail);
    if (invoices && NumberOf(r, invoice) > 0) {
      ++t.invoices;
      t.invoice_amount += NumberOf(r, invoice);
    }
    // Only bills with a line discount reach the discount list, and each adds only its agio_ramt to
    // its entry.
    if (discount == 0) return;
    const std::string no = Text(r, agioNo, false);
    DiscountEntry* entry = nullptr;
    for (DiscountEntry& e : t.discounts)
      if (e.no == no) entry = &e;
    if (entry == nullptr) {
      t.discounts.push_back({no, Text(r, agioName, false), 0, 0});
      entry = &t.discounts.back();
    }
    ++entry->count;
    entry->amount += discount;
  });
}

struct PaySums {
  int lines = 0;
  int64_t sum = 0, money = 0;
};

// One walk over the payment lines, summed by method, whatever the number of methods.
void TallyPayments(CMemDbf& pay, const TableImage& image, Tallies& t) {
  // operator[] creates an entry for every pay_no met, including codes that are not in the payment
  // image; those entries never reach t.payments.
  std::unordered_map<std::string, PaySums> byMethod;
  {
    using namespace recordfields;
    const Slot no = Locate(pay, "pay_no"), sum = Locate(pay, "pay_sum"), paid = Locate(pay, "pay_money");
    EachRecordInPlace(pay, image, [&](int, std::string_view r) {
      PaySums& m = byMethod[Text(r, no, false)];
      const int64_t money = NumberOf(r, paid);
      // Only lines paying above zero count as lines, but pay_sum and pay_money are added for every
      // line.
      if (money > 0) ++m.lines;
      m.sum += NumberOf(r, sum);
      m.money += money;
    });
  }
  CMemDbf method;
  method.Attach(&images.payment);
  // Every method in the payment image gets an entry, all zeros if it had no lines; payment_total
  // adds pay_money, not pay_sum.
  for (method.GoTop(); !method.IsEof(); method.Skip(1)) {
    PaymentEntry e;
    e.name = method.GetString(NameField("pay_"), false);
    e.rate = method.GetInt("pay_rate");
    const auto found = byMethod.find(method.GetString("pay_no", false));
    if (found != byMethod.end()) {
      e.lines = found->second.lines;
      e.sum = found->second.sum;
      e.money = found->second.money;
    }
    t.payment_total += e.money;
    t.payments.push_back(e);
  }
}

struct CategorySale {
  std::string name;
  int quantity = 0;
  int64_t money = 0;
};

using KindSums = std::unordered_map<std::string, CategorySale>;

// The ordinary bills' order lines summed by category, with the money of their banquet
// (food_mode 3) and set-meal (2) lines.
struct LineSums {
  KindSums kinds;
  int64_t banquet = 0, set_meal = 0;
};

// One walk over the order lines of ordinary bills.
LineSums SumLines(CMemDbf& food, const TableImage& image) {
  using namespace recordfields;
  LineSums sums;
  const Slot mode = Locate(food, "bill_mode"), kind = Locate(food, "kind_no"), money = Locate(food, "money"),
             tend = Locate(food, "tend"), amount = Locate(food, "amount"), foodMode = Locate(food, "food_mode"),
             billMoney = Locate(food, "bill_money");
  EntryBySpelling kindOf(sums.kinds, [](std::string_view spelled) { return std::string(spelled); });
  EachRecordInPlace(food, image, [&](int, std::string_view r) {
    // Lines of voided or other non-ordinary bills add nothing to any category.
    if (IntOf(r, mode) != 0) return;
    CategorySale& s = kindOf(TextOf(r, kind));
    s.money += NumberOf(r, money);
    // Money always counts, but quantity only when tend is 0 or below.
    if (IntOf(r, tend) <= 0) s.quantity += IntOf(r, amount);
    const int lineMode = IntOf(r, foodMode);
    // Banquet and set-meal totals add bill_money, not the line's money.
    if (lineMode == 3) sums.banquet += NumberOf(r, billMoney);
    else if (lineMode == 2) sums.set_meal += NumberOf(r, billMoney);
  });
  return sums;
}

// A category with no sales still gets an entry with zero quantity and money; its name always comes
// from the category image, never from the sums.
CategorySale TallyCategory(const KindSums& sums, CMemDbf& kind) {
  CategorySale s;
  const auto found = sums.find(kind.GetString("kind_no", false));
  if (found != sums.end()) s = found->second;
  s.name = kind.GetString(NameField("kind_"), false);
  return s;
}

// The categories in report order: by department (those without one left out) or alone.
std::vector<CategorySale> TallySales(const KindSums& sums, bool byDepartment) {
  std::vector<CategorySale> sales;
  CMemDbf kind;
  kind.Attach(&images.foodkind);
  if (!byDepartment) {
    for (kind.GoTop(); !kind.IsEof(); kind.Skip(1)) sales.push_back(TallyCategory(sums, kind));
    return sales;
  }
  CMemDbf dept;
  dept.Attach(&images.fooddept);
  // Output follows department order, then category-image order within each department. A category
  // whose dept_no matches no department is left out, and one matching two departments would appear
  // twice.
  for (dept.GoTop(); !dept.IsEof(); dept.Skip(1)) {
    const std::string no = dept.GetString("dept_no", false);
    for (kind.GoTop(); !kind.IsEof(); kind.Skip(1))
      if (kind.GetString("dept_no", false) == no) sales.push_back(TallyCategory(sums, kind));
  }
  return sales;
}

void MarkVoided(CMemDbf& bill, const TableImage& image, Settings::VoidMark mark) {
  if (mark == Settings::VoidMark::kNone) return;
  using namespace recordfields;
  const Slot mode = Locate(bill, "bill_mode"), voids = Locate(bill, "void_bill");
  std::vector<int> marked;
  // Positions are collected during the walk and only rewritten after it ends. kAbove0 marks a
  // void_bill above 0, kNotBlank any non-empty void_bill. The rewrite stays in the image, so
  // everything that reads it afterwards sees these bills as voided.
  EachRecordInPlace(bill, image, [&](int at, std::string_view r) {
    if (IntOf(r, mode) != 0) return;
    if (mark == Settings::VoidMark::kAbove0 ? IntOf(r, voids) > 0 : !Text(r, voids).empty()) marked.push_back(at);
  });
  for (int at : marked) {
    bill.Go(at);
    bill.SetString("bill_mode", "1");
  }
}

}  // namespace

std::string AreaText() {
  const std::string areas = area_list.Get();
  // A blank or all-space area list means every area.
  if (areas.find_first_not_of(' ') == std::string::npos) return "区域:全部";
  std::string text = "区域";
  CMemDbf floor;
  floor.Attach(&images.floor);
  for (floor.GoTop(); !floor.IsEof(); floor.Skip(1))
    if (codelist::Has(areas, floor.GetString("floor_no"))) text += ":" + floor.GetString("floor_namc");
  return text;
}

std::vector<std::string> ShiftHeader(CProc& proc, int shiftNo) {
  std::vector<std::string> h;
  // kTitle and kData are the print-line prefixes carried by each record.
  h.push_back(std::string(kTitle) + "转更报表    更数:" + std::to_string(shiftNo));
  h.push_back(std::string(kData) + "      " + proc.GetDateString() + "   " + proc.GetTimeString());
  h.push_back(std::string(kData) + "      " + AreaText());
  const std::string name = lang_flag.load() ? user_name.Get() : user_namc.Get();
  h.push_back(std::string(kData) + "      机号:" + station_no.Get() + "           员工:" + name);
  h.push_back(kRule);
  return h;
}

Settings DayCloseSettings() {
  Settings close;
  // Differs from the defaults: a non-blank void_bill voids, categories are listed without
  // departments, and a rule always precedes the invoice line.
  close.void_mark = Settings::VoidMark::kNotBlank;
  close.by_department = false;
  close.rule_before_invoice_always = true;
  return close;
}

std::vector<std::string> DayCloseHeader(CProc& proc, const std::string& billDate) {
  std::vector<std::string> h;
  h.push_back(std::string(kTitle) + shop_jc.Get());
  h.push_back(std::string(kTitle) + billDate);
  h.push_back(std::string(kTitle) + "   清  机  报  表");
  const std::string date = proc.GetDateString();
  h.push_back(std::string(kData) + "      " + date + "   " + proc.GetTimeString());
  const std::string name = lang_flag.load() ? user_name.Get() : user_namc.Get();
  h.push_back(std::string(kData) + "      机号:" + station_no.Get() + "           员工:" + name);
  h.push_back(kRule);
  return h;
}

std::string Summary(const Tallies& t) {
  // Amounts are shown in whole units, truncated: 12345 prints as 123.
  std::string kv = "|CASH|总计:" + std::to_string(t.bill_amount / 100) + "|CASH|单数:" + std::to_string(t.bills);
  for (const PaymentEntry& p : t.payments) {
    // Both branches come to pay_sum. Methods with zero are left out, and names lose spaces at both
    // ends.
    const int64_t shown = p.sum == p.money ? p.money : p.sum;
    if (shown == 0) continue;
    std::string name = p.name;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    kv += "|CASH|" + name + ":" + std::to_string(shown / 100);
  }
  // The invoice entry is appended only while the invoice flag is set.
  if (feature.invoice.load()) kv += "|CASH|" + invoice.Get() + money::Text(t.invoice_amount);
  return kv + "|";
}

}  // namespace report

using report::Tallies;

void CProc::BuildReportBody(const report::Settings& s, report::Tallies* out) {
  Tallies t;
  CMemDbf bill, food, pay;
  bill.Attach(&images.cur_bill);
  food.Attach(&images.cur_food);
  pay.Attach(&images.cur_pay);
  report::MarkVoided(bill, images.cur_bill, s.void_mark);

  bill.GoTop();
  // With no bills, the four range fields stay empty. Otherwise first and last come from image
  // order, voided bills included, and "12:34:56" is cut to "12:34".
  if (!bill.IsEof()) {
    t.first_time = bill.GetString("bill_time", false).substr(0, 5);
    t.first_bill = bill.GetString("bill_no", false);
    bill.GoBottom();
    t.last_time = bill.GetString("bill_time", false).substr(0, 5);
    t.last_bill = bill.GetString("bill_no", false);
  }
  // MarkVoided has already run, so bills it marked count in voided.
  report::Tally(bill, images.cur_bill, t);
  report::TallyPayments(pay, images.cur_pay, t);
  const report::LineSums lines = report::SumLines(food, images.cur_food);
  const std::vector<report::CategorySale> sales = report::TallySales(lines.kinds, s.by_department);
  // Only categories TallySales kept are counted, so with by_department the total leaves out
  // categories that have no department.
  for (const report::CategorySale& c : sales) t.category_total += c.money;
  t.banquet = lines.banquet;
  t.set_meal = lines.set_meal;

  using report::Int;
  const std::string data = std::string(report::kData) + "      ";
  const std::string& rule = report::kRule;
  printline::Document doc(printline::BillPrintBuffer());
  doc.Start();
  for (const std::string& h : s.header) doc.Add(h);
  doc.Add(report::kTitle, "---帐  单  数  据---");
  doc.Add(data + "结帐时间:        " + t.first_time + "-" + t.last_time);
  doc.Add(data + "结帐单号:        " + t.first_bill + "-" + t.last_bill);
  doc.Add(data + "帐 单 数:" + Int("%19lld", t.bills));
  doc.Add(data + "消 单 数:" + Int("%19lld", t.voided));
  doc.Add(data + "人    数:" + Int("%19lld", t.guests));
  doc.Add(data + "食品金额:" + money::Text(t.food, 19));
  doc.Add(data + "服 务 费:" + money::Text(t.service, 19));
  // The printed lines add up: food + service - discount + tail = bill amount.
  doc.Add(data + "折    扣:" + money::Text(t.Discounts(), 19));
  doc.Add(data + "约    数:" + money::Text(t.tail, 19));
  doc.Add(data + "帐单金额:" + money::Text(t.bill_amount, 19));
  doc.Add(rule);
  // Bill discounts alone do not bring this section out.
  if (t.line_discounts != 0 || t.single_discounts != 0) {
    doc.Add(report::kTitle, "---折  扣  数  据---");
    doc.Add(rule);
    for (const report::DiscountEntry& e : t.discounts)
      doc.Add(data + printline::Fit(e.name, 8) + ":" + Int("%10lld", e.count).substr(3) + money::Text(e.amount, 12));
    if (t.single_discounts != 0) doc.Add(data + "单项折扣:       " + money::Text(t.single_discounts, 12));
    doc.Add(data + "优惠金额:       " + money::Text(t.bill_discounts, 12));
    doc.Add(rule);
    doc.Add(data + "折扣合计:" + money::Text(t.Discounts(), 19));
    doc.Add(rule);
  }
  doc.Add(report::kTitle, "---营  业  数  据---");
  doc.Add(rule);
  for (const report::PaymentEntry& p : t.payments) {
    // A method is skipped only when pay_sum and pay_money are both zero. When the two differ, a
    // second line shows the rate and the resulting money.
    if (p.sum == p.money && p.sum == 0) continue;
    doc.Add(data + p.name + ":" + Int("%5lld", p.lines) + money::Text(p.sum, 12));
    if (p.sum != p.money) doc.Add(s.rated_prefix + report::Rate(p.rate) + "=" + money::Text(p.money, s.rated_width));
  }
  doc.Add(rule);
  doc.Add(data + "合    计:" + money::Text(t.payment_total, 19));
  const bool invoiced = feature.invoice.load() != 0;
  if (invoiced || s.rule_before_invoice_always) doc.Add(rule);
  if (invoiced) {
    char caption[64];
    // The invoice name is right-aligned in 9 columns and the count in 5.
    std::snprintf(caption, sizeof caption, "%9s   %5d", invoice.Get().c_str(), t.invoices);
    doc.Add(data + caption + money::Text(t.invoice_amount, 12));
  }
  doc.Add(rule);
  doc.Add(report::kTitle, "---销  售  数  据---");
  doc.Add(rule);
  for (const report::CategorySale& c : sales)
    if (c.quantity != 0 || c.money != 0)
      doc.Add(data + c.name + Int("%8lld", c.quantity) + money::Text(c.money, 12));
  doc.Add(rule);
  if (s.banquet_totals && t.banquet != 0) doc.Add(data + "酒席总额:" + money::Text(t.banquet, 19));
  if (s.banquet_totals && t.set_meal != 0) doc.Add(data + "套餐总额:" + money::Text(t.set_meal, 19));
  doc.Add(data + "大类总额:" + money::Text(t.category_total, 19));
  doc.Add(report::kEnd);
  // out receives a copy of the tallies; the document stays in the bill print buffer until the
  // caller prints it.
  if (out != nullptr) *out = t;
}
