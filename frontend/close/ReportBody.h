#pragma once
// The report body that the shift hand-over, its reprint and the day close print over
// the bills left in the current-room images: bill, discount, business and sales data.
#include <cstdint>
#include <string>
#include <vector>

class CProc;

namespace report {

// Where the three documents differ.
struct Settings {
  // Raw print-line records put before the bill data (the title block).
  std::vector<std::string> header;
  // A bill with bill_mode 0 and a void_bill counts as voided.
  enum class VoidMark { kNone, kAbove0, kNotBlank } void_mark = VoidMark::kNone;
  // The rated-payment line: its prefix and the width of its money.
  std::string rated_prefix = "  1 1       x";
  int rated_width = 12;
  bool banquet_totals = true;
  bool by_department = true;
  bool rule_before_invoice_always = false;
};

struct DiscountEntry {
  std::string no;    // agio_no as stored
  std::string name;  // agio_nm of the first bill met
  int count = 0;
  int64_t amount = 0;
};

struct PaymentEntry {
  std::string name;  // the method's name field as stored
  int lines = 0;     // lines with pay_money above 0
  int64_t sum = 0;   // pay_sum
  int64_t money = 0; // pay_money
  int rate = 0;      // pay_rate
};

struct Tallies {
  int bills = 0;
  int voided = 0;
  int guests = 0;
  int64_t food = 0, service = 0, line_discounts = 0, bill_discounts = 0;
  // The rest of each bill's whole discount (agio_amt): its single-item discounts.
  int64_t single_discounts = 0;
  int64_t Discounts() const { return line_discounts + bill_discounts + single_discounts; }
  int64_t bill_amount = 0, tail = 0;
  int invoices = 0;
  int64_t invoice_amount = 0;
  std::vector<DiscountEntry> discounts;  // in order of first appearance
  std::vector<PaymentEntry> payments;    // payment.KUV order, every method
  int64_t payment_total = 0;
  int64_t category_total = 0;
  int64_t banquet = 0, set_meal = 0;
  std::string first_time, last_time, first_bill, last_bill;
};

// The shift documents' title block: title with the shift number, date and time, the
// station's areas, station and operator, rule.
std::vector<std::string> ShiftHeader(CProc& proc, int shiftNo);

// The day close's variation points (its title block left to DayCloseHeader).
Settings DayCloseSettings();
// The day close's title block: shop, business date (the first bill's, as stored),
// title, date and time, station and operator, rule.
std::vector<std::string> DayCloseHeader(CProc& proc, const std::string& billDate);

// The area text of the title: every floor of the station's area list by name, or all.
std::string AreaText();

// The hand-over summary shown before printing.
std::string Summary(const Tallies& t);

}  // namespace report
