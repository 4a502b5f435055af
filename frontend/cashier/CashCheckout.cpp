// The checkout statement (结帐单): one page of plain text with character-mode commands,
// written straight to the parallel port.
#include <map>
#include <vector>

#include "frontend/cashier/Cash.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Money.h"
#include "frontend/core/Session.h"
#include "platform/device/ParallelPort.h"
#include "platform/file/File.h"
#include "storage/FieldText.h"

namespace {

// Page height in units: after the payment lines, blank lines pad the page to exactly this many
// units, with tall lines counting two.
constexpr int kPageUnits = 54;
// Width of the dashed rules; the total lines also use it, putting each label right-aligned in 38
// bytes (58 - 20) before a 10-byte amount.
constexpr int kRuleLength = 58;
// The idle counter while the statement prints: the list never reloads meanwhile.
constexpr int kPrinting = -99999999;
// Both opening the port and prefixing its error messages use this one name.
const char kPortName[] = "Lpt1";

// A cursor is on a record only while the table has rows and is not past its end; every loop over
// an image in this file stops on either case.
bool OnRecord(const CMemDbf& t) { return t.GetCount() > 0 && !t.IsEof(); }

// text right-aligned in width bytes, as "%<width>s" makes it.
std::string Right(const std::string& text, size_t width) {
  // Longer text is never cut: "ab" at width 5 gives "   ab", while "abcdef" at width 5 stays
  // whole.
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// The page as it is sent: each line FS ! n, its text, CR LF; double height counts two
// units of the page.
class Page {
 public:
  // Only tall lines add two units, so the padding at the end of the statement counts page height
  // and not lines.
  void Line(const std::string& text, bool tall) {
    bytes_ += std::string("\x1c\x21", 2) + static_cast<char>(tall ? 8 : 0) + text + "\r\n";
    units_ += tall ? 2 : 1;
  }
  void Blank() { Line(" ", false); }
  // Raw bytes get no line prefix and add no units, so the page-length arithmetic never sees them.
  void Raw(const std::string& bytes) { bytes_ += bytes; }
  int units() const { return units_; }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
  int units_ = 0;
};

}  // namespace

// Reads the header and totals from bills_ at its current record, so the caller must first put
// bills_ on the bill, as key 9 does through OnSelectedBill. A port that fails to open ends the
// call before anything is loaded or changed.
void CCash::PrintCheckoutSlip(const std::string& billNo) {
  ParallelPort port;
  if (!port.Open(kPortName)) {
    proc.ShowMessage(std::string(kPortName) + "\n" + CProc::GetFileErrorText(CauseFromSysError(SysErrorFromErrno(port.error()))));
    return;
  }
  // The whole day's food log goes into the current-room image, replacing any single bill's lines
  // that LoadBillItems put there.
  const int loaded = CProc::LoadFileImage(&images.cur_food, day_path + "\\food_log.KUV", 1);
  if (loaded != 0) {
    proc.ShowMessage("food_log.KUV\n" + CProc::GetFileErrorText(loaded));
    return;
  }
  // idle_ goes back to 0 at the end, so after printing the idle count starts again from zero.
  idle_ = kPrinting;
  const std::string rule(kRuleLength, '-');
  Page page;
  page.Raw("\x1b\x33\x1c\r\n");
  for (int i = 0; i < 5; ++i) page.Blank();

  page.Line(Right(fieldtext::Trim(shop_jc.Get()), 30) + " 结 帐 单", true);
  page.Line("操作员:" + bills_.GetString("cash_name", false) + Right(" ", 26) + " No:" + billNo, true);
  page.Line("房台:" + bills_.GetString("room_no", false) + " " + bills_.GetString("room_name", false) + Right(" ", 10) +
                "日期:" + proc.GetDateString() + " " + proc.GetTimeString(),
            true);
  page.Line("    项目" + Right(" ", 34) + "金　额", true);
  page.Line(rule, false);

  // The bill's lines are one run in the food log: the first run is counted.
  std::map<std::string, int64_t> totals;
  food_.Attach(&images.cur_food);
  food_.GoTop();
  // LocateFirst returns 0 on a match; from there lines are summed only while bill_no still
  // matches, so lines of the bill after another bill's line are left out. Zero-money lines are
  // skipped, and sums are kept per kind_no.
  if (food_.GetCount() > 0 && food_.LocateFirst("bill_no", '=', billNo) == 0)
    for (; OnRecord(food_) && food_.GetString("bill_no", false) == billNo; food_.Skip(1))
      if (food_.GetMoney("money") != 0) totals[food_.GetString("kind_no", false)] += food_.GetMoney("money");
  CMemDbf kinds;
  kinds.Attach(&images.foodkind);
  // Kinds print in the kind table's order, and only kinds that have a sum; a kind_no that has no
  // row in that table never prints.
  for (kinds.GoTop(); OnRecord(kinds); kinds.Skip(1)) {
    const auto total = totals.find(kinds.GetString("kind_no", false));
    if (total != totals.end())
      page.Line("    " + kinds.GetString("kind_namc", false) + money::Text(total->second, 36), true);
  }
  page.Line(rule, false);

  auto totalLine = [&](const std::string& label, int64_t amount) {
    page.Line(Right(label, kRuleLength - 20) + money::Text(amount, 10), true);
  };
  totalLine("合　计:", bills_.GetMoney("book_amt"));
  // Service charge and discount lines appear only when non-zero; the subtotal and the grand total
  // always print.
  if (bills_.GetMoney("charge_amt") != 0) totalLine("服务费:", bills_.GetMoney("charge_amt"));
  if (bills_.GetMoney("agio_amt") != 0) totalLine("折　扣:", bills_.GetMoney("agio_amt"));
  totalLine("总　价:", bills_.GetMoney("bill_sum"));
  page.Line(rule, false);

  const std::string nameField = lang_flag.load() != 0 ? "pay_name" : "pay_namc";
  std::string pending;
  paylog_.Attach(&images.pay_log);
  // Payment entries of this bill with non-zero money build up in pending until it passes 30 bytes,
  // so short entries can share one tall line; whatever is left prints after the loop.
  for (paylog_.GoTop(); OnRecord(paylog_); paylog_.Skip(1)) {
    if (paylog_.GetString("bill_no", false) != billNo || paylog_.GetMoney("pay_money") == 0) continue;
    pending += paylog_.GetString("pay_id", false) + std::string(8, ' ') + paylog_.GetString(nameField, false) +
               money::Text(paylog_.GetMoney("pay_money"), 10);
    if (pending.size() > 30) {
      page.Line(pending, true);
      pending.clear();
    }
  }
  if (!pending.empty()) page.Line(pending, true);
  page.Line(rule, false);

  // Half the free units go above the signature line. For example, a body of 30 units gives 12
  // blanks, the signature brings it to 44, and 10 more blanks reach 54.
  for (int i = (kPageUnits - page.units()) / 2; i > 0; --i) page.Blank();
  page.Line("         客人签名：__________________", true);
  while (page.units() < kPageUnits) page.Blank();

  // A short write shows the error, but the port is closed and idle_ reset either way.
  if (port.Write(page.bytes()) != static_cast<int>(page.bytes().size()))
    proc.ShowMessage(std::string(kPortName) + "\n" + CProc::GetFileErrorText(CauseFromSysError(SysErrorFromErrno(port.error()))));
  port.Close();
  idle_ = 0;
}
