/*
 * Implements the payment rules over in-memory cursors, with amounts in integer hundredths and kPar
 * as the par rate. AddLine prompts for one tender and writes it as a line; DropSystemLines and
 * Balance then strip and remake the system's cash lines so the lines match the bill; BuildReceipt
 * prints the result. HandOver writes in two calls: Prepare opens and checks both logs and leaves
 * them open on kReady, after which Write or Close must follow. One process-wide mark carries a
 * bill's PaidMark from its reopening to the hand-over.
 */
#include "frontend/billing/Payments.h"

#include <climits>

#include "frontend/billing/DayLogs.h"
#include "frontend/billing/HandOverJournal.h"
#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "common/core/Money.h"
#include "common/core/PayMethod.h"
#include "frontend/core/Session.h"
#include "common/printing/PrintLine.h"
#include "frontend/shell/Login.h"
#include "platform/file/File.h"
#include "storage/FieldText.h"

namespace payments {

namespace {

// A rate equal to this is par: a line of pay_sum 5000 at rate 15000 passes 7500 to RoundAmount in
// TenderValue.
constexpr int64_t kPar = 10000;
constexpr int kCardPromptMode = 14;
constexpr int kWholeAmountMode = 5;
constexpr int kInvoiceMode = 9;
std::string Trim(const std::string& s) { return fieldtext::Trim(s); }

bool IsChangeGiving(CMemDbf& pay) { return paymethod::GivesChange(pay); }

// Writes a line's fields; money in hundredths. false when an amount is too wide for
// its field (the line is then left half written).
bool WriteLine(CMemDbf& pay, const std::string& billNo, const Stamp& stamp, const std::string& payNo,
               const std::string& namc, const std::string& name, const std::string& payMode, int64_t rate,
               int64_t sum, int64_t money, int haveCard, int haveTips, const std::string& cardNo) {
  // The blank record is appended first and every field set on it, so the cursor stands on the new
  // line when this returns; a caller that gets false removes it there.
  pay.AppendBlank();
  pay.SetString("bill_no", billNo);
  pay.SetString("room_no", stamp.room_no);
  pay.SetString("pay_no", payNo);
  pay.SetString("pay_namc", namc);
  pay.SetString("pay_name", name);
  pay.SetString("pay_mode", payMode);
  bool fits = pay.SetMoney("pay_rate", rate);
  // fits is placed after each SetMoney, so a too-wide amount does not skip the later fields.
  fits = pay.SetMoney("pay_sum", sum) && fits;
  fits = pay.SetMoney("pay_money", money) && fits;
  pay.SetInt("have_card", haveCard);
  pay.SetInt("have_tips", haveTips);
  pay.SetString("pay_id", cardNo);
  pay.SetString("pay_time", stamp.time);
  pay.SetString("work_no", stamp.work_no);
  pay.SetString("user_no", stamp.user_no);
  pay.SetString("user_name", stamp.user_name);
  return fits;
}

// Removes the lines for which drop holds (all of them, or only the first).
template <typename Drop>
void RemoveLines(CMemDbf& pay, Drop drop, bool firstOnly) {
  pay.GoTop();
  while (pay.GetCount() > 0 && !pay.IsEof()) {
    // The cursor moves on only past a kept line; after a removal the loop tests whatever record it
    // then stands on.
    if (drop(pay)) {
      pay.Remove();
      if (firstOnly) return;
    } else {
      pay.Skip(1);
    }
  }
}

template <typename Cursor>
std::string Mark(Cursor& record) {
  // Each trimmed field ends with '|', so an empty field keeps its place and two marks compare
  // field by field; the template gives the log's CDbf and the image's CMemDbf the same string.
  std::string mark;
  for (const char* field : {"pay_sum", "tips", "casher", "work_no", "period"})
    mark += Trim(record.GetString(field, false)) + "|";
  return mark;
}

SharedText& reopened_mark() {
  // One mark for every caller, made on first use, so what the reopening sets is what the
  // hand-over's caller reads later.
  static SharedText mark;
  return mark;
}

}  // namespace

const char* const kHandOverFields[7] = {"pay_sum", "tips", "invoice", "period", "casher", "work_no", "cash_name"};

Stamp CurrentStamp(CProc& proc) {
  Stamp s;
  s.room_no = cur_room_no.Get();
  s.time = proc.GetTimeString();
  s.work_no = station_no.Get();
  s.user_no = user_no.Get();
  s.user_name = disp_name.Get();
  return s;
}

void AppendCashLine(CMemDbf& pay, const std::string& billNo, const Stamp& stamp, int64_t amount,
                    const std::string& payMode) {
  // At par with sum equal to money and no card or tips; payMode tells a system line ("1") from a
  // typed one ("0").
  WriteLine(pay, billNo, stamp, cash_pay_no, cash_pay_namc, cash_pay_name, payMode, kPar, amount, amount, 0, 0, "");
}

void Balance(CMemDbf& bill, CMemDbf& pay, const Stamp& stamp) {
  bill.GoTop();
  // Worked with b = 10000: a card of 6000 alone gives d = -4000, a cash line of 4000 and pay_sum
  // 10000; card 3000 plus change-giving 10000 gives d = 3000, a cash line of -3000, tips 3000 and
  // pay_sum 13000.
  const int64_t b = bill.GetMoney("bill_sum");
  int64_t other = 0;   // methods that give no change
  int64_t giving = 0;  // methods that give change
  for (pay.GoTop(); pay.GetCount() > 0 && !pay.IsEof(); pay.Skip(1)) {
    // Lines of nothing or less are kept but zeroed, so they count for nothing below.
    if (pay.GetMoney("pay_money") <= 0) {
      pay.SetMoney("pay_money", 0);
      pay.SetMoney("pay_sum", 0);
      continue;
    }
    if (IsChangeGiving(pay)) {
      // Whole again after a cut of an earlier balancing.
      const int64_t money = TenderValue(pay);
      pay.SetMoney("pay_money", money);
      giving += money;
    } else {
      other += pay.GetMoney("pay_money");
    }
  }
  // Change-giving money short of the bill counts as ordinary payment at what it is
  // worth; the rest is left unpaid.
  if (giving > 0 && giving < b) {
    other += giving;
    giving = 0;
  }
  // Only change-giving methods covering the bill: what was handed over beyond it comes
  // off their lines in order.
  if (giving > 0 && other == 0) {
    other = b;
    giving -= b;
    pay.GoTop();
    while (pay.GetCount() > 0 && !pay.IsEof()) {
      if (!IsChangeGiving(pay)) {
        pay.Skip(1);
        continue;
      }
      // A line smaller than the excess is dropped whole and the walk goes on; the first line that
      // can take the rest is cut by it and the walk stops, leaving giving at 0.
      const int64_t money = pay.GetMoney("pay_money");
      if (money < giving) {
        giving -= money;
        pay.Remove();
        continue;
      }
      pay.SetMoney("pay_money", money - giving);
      giving = 0;
      break;
    }
  }
  // d < 0 is the unpaid rest and d > 0 the excess; its negation goes on a system cash line, so the
  // lines' pay_money add up to b.
  const int64_t d = giving - b + other;
  bill.GoTop();
  if (d != 0) AppendCashLine(pay, bill.GetString("bill_no", false), stamp, -d, "1");
  bill.GoTop();
  if (d < 0) {
    bill.SetMoney("pay_sum", b);
    bill.SetMoney("tips", 0);
  } else {
    bill.SetMoney("tips", d);
    // What was handed over, change included, so pay_sum less tips is always the bill.
    bill.SetMoney("pay_sum", other + giving);
  }
}

int64_t TenderValue(CMemDbf& pay) {
  // The product is divided by kPar before rounding, so integer division truncates first.
  return CProc::RoundAmount(pay.GetMoney("pay_sum") * pay.GetMoney("pay_rate") / kPar);
}

int64_t ChangeDue(CMemDbf& pay) {
  const int64_t credit = pay.GetMoney("pay_money");
  if (!IsChangeGiving(pay) || credit <= 0) return 0;
  // A tender worth 10000 that Balance cut to credit 7000 gives 3000; a negative result is clamped
  // to 0.
  const int64_t change = TenderValue(pay) - credit;
  return change > 0 ? change : 0;
}

std::string ChangeText(CMemDbf& pay) {
  const int64_t change = ChangeDue(pay);
  return change > 0 ? "找零 " + money::Text(change) : std::string();
}

void DropSystemLines(CMemDbf& pay) {
  // A typed line keeps its entry mode "0"; balancing writes its cash lines with "1".
  // The shop's own cash method may well be the default one, so the number alone does
  // not tell the system's line from the cashier's.
  RemoveLines(pay, [](CMemDbf& p) {
    // Zeroed and negative lines go, the change line among them.
    if (p.GetMoney("pay_money") <= 0) return true;
    return Trim(p.GetString("pay_no", false)) == cash_pay_no && Trim(p.GetString("pay_mode", false)) != "0";
  }, false);
}

Entry AddLine(CProc& proc, CMemDbf& methods, CMemDbf& bill, CMemDbf& pay, const std::string& payNo,
              EntryKind kind, const Stamp& stamp) {
  if (Trim(payNo).empty()) return Entry::kNothing;
  methods.GoTop();
  if (methods.GetCount() == 0 || methods.Locate("pay_no", '=', payNo) != 0) return Entry::kNoMethod;
  const int64_t rate = methods.GetMoney("pay_rate");
  const std::string namc = methods.GetString("pay_namc", false);
  const std::string name = methods.GetString("pay_name", false);
  const int haveCard = methods.GetInt("have_card");
  const int haveTips = methods.GetInt("have_tips");
  // Checked before any line is removed, so a refused method leaves the earlier lines as they were.
  if (rate <= 0) {
    // Its default amount would divide by the rate.
    proc.ShowMessage("付款方式" + Trim(payNo) + "的汇率为" + std::to_string(rate) + ",不能付款!");
    return Entry::kBadRate;
  }
  std::string cardNo;
  // An ordinary method replaces every earlier line of its number; a card method, or always_card,
  // asks for the card and replaces only the first line already holding that card, under whichever
  // method.
  if (!kind.always_card && haveCard == 0) {
    const std::string want = Trim(payNo);
    RemoveLines(pay, [&](CMemDbf& p) { return Trim(p.GetString("pay_no", false)) == want; }, false);
  } else {
    CLogin dlg(nullptr);
    dlg.prompt_mode = kCardPromptMode;
    dlg.kept_digits = methods.GetInt("card_len");
    dlg.input_limit = dlg.kept_digits;
    dlg.message_text = Trim(lang_flag.load() != 0 ? name : namc);
    dlg.DoModal();
    cardNo = Trim(dlg.card_no);
    if (cardNo.empty()) return Entry::kNothing;
    RemoveLines(pay, [&](CMemDbf& p) { return Trim(p.GetString("pay_id", false)) == cardNo; }, true);
  }
  bill.GoTop();
  // Counted after the replaced line is gone, so its old amount is offered again rather than
  // subtracted.
  int64_t due = bill.GetMoney("bill_sum");
  if (kind.with_tail && rate != kPar) due += bill.GetMoney("tail");
  for (pay.GoTop(); pay.GetCount() > 0 && !pay.IsEof(); pay.Skip(1)) due -= pay.GetMoney("pay_money");
  // In the method's terms: due 10000 at rate 20000 suggests 5000. It is clamped because
  // input_limit is an int.
  int64_t suggested = due * kPar / rate;
  if (suggested > INT_MAX) suggested = INT_MAX;
  if (suggested < INT_MIN) suggested = INT_MIN;

  CLogin dlg(nullptr);
  dlg.prompt_mode = kWholeAmountMode;
  dlg.input_limit = static_cast<int>(suggested);
  // Reset so a dialog that leaves it untouched reads as 0 and adds nothing.
  dlg.result_code = 0;
  dlg.message_text = money::Text(suggested, 8);
  dlg.DoModal();
  const int64_t units = dlg.result_code;
  if (units == 0) return Entry::kNothing;

  // At par, units 50 give pay_sum 5000 and pass 5000 to RoundAmount for pay_money.
  const int64_t money = CProc::RoundAmount(units * rate / 100);
  bill.GoTop();
  if (!WriteLine(pay, bill.GetString("bill_no", false), stamp, methods.GetString("pay_no", false), namc, name, "0",
                 rate, units * 100, money, haveCard, haveTips, cardNo)) {
    // The half-written line is still the current record after WriteLine, so this removes it.
    pay.Remove();
    proc.ShowMessage("金额太大,不能付款!");
    return Entry::kNothing;
  }
  return Entry::kAdded;
}

int64_t AskInvoiceAmount() {
  CLogin dlg(nullptr);
  dlg.prompt_mode = kInvoiceMode;
  dlg.amount_result = 0;
  dlg.message_text = invoice.Get();
  dlg.DoModal();
  // Any negative answer becomes -1.
  return dlg.amount_result < 0 ? -1 : dlg.amount_result;
}

std::string PaidMark(CDbf& log) { return Mark(log); }
std::string PaidMark(CMemDbf& bill) { return Mark(bill); }
std::string ReopenedMark() { return reopened_mark().Get(); }
void SetReopenedMark(const std::string& mark) { reopened_mark().Set(mark); }

// ---- the hand-over's writes ----

bool HandOver::Fail(const std::string& file, int cause) {
  // Returns false so Write can return Fail directly; closing both logs also ends a Prepare left
  // open.
  failed_file_ = file;
  cause_ = cause == 0 ? causeGeneric : cause;
  Close();
  return false;
}

std::string HandOver::FailureText() const {
  // Text from finishing another bill's journal wins over the file and cause.
  return failed_text_.empty() ? daylogs::FailureText(failed_file_, cause_) : failed_text_;
}

void HandOver::Close() {
  bill_log_.Close();
  pay_log_.Close();
}

HandOver::Result HandOver::Prepare(CMemDbf& bill, const std::string& expectedMark) {
  bill.GoTop();
  const std::string billNo = Trim(bill.GetString("bill_no", false));
  // A hand-over of another bill left in this room is finished first; one of this bill
  // is made again by this one, which zeroes every live row of the bill before its lines.
  if (handover::Journal left; handover::ReadJournal(Trim(bill.GetString("room_no", false)), &left) &&
                              left.bill != billNo) {
    bool done = false;
    const std::string told = handover::Finish(left, &done);
    if (!done) {
      failed_text_ = told;
      return kFileError;
    }
  }
  if (int cause = daylogs::Open(bill_log_, "bill_log.KUV"); cause != 0) {
    Fail("bill_log.KUV", cause);
    return kFileError;
  }
  if (int cause = daylogs::Open(pay_log_, "pay_log.KUV"); cause != 0) {
    Fail("pay_log.KUV", cause);
    return kFileError;
  }
  bill_record_ = daylogs::FindBill(bill_log_, billNo);
  // The empty number is tested after the search but before any field is read; both logs are closed
  // either way.
  if (billNo.empty() || bill_record_ == 0) {
    Close();
    return kNotFound;
  }
  if (bill_log_.GetInt("bill_mode") != 0 || !Trim(bill_log_.GetString("void_bill", false)).empty()) {
    Close();
    return kVoided;
  }
  // The log's record is compared with the mark taken when the bill was picked up; on a difference
  // the writer's station is kept for paid_by.
  if (!expectedMark.empty() && PaidMark(bill_log_) != expectedMark) {
    paid_by_ = Trim(bill_log_.GetString("work_no", false));
    Close();
    return kPaidMeanwhile;
  }
  // Both logs stay open for Write.
  return kReady;
}

bool HandOver::Write(CMemDbf& bill, CMemDbf& pay) {
  bill.GoTop();
  handover::Journal j;
  j.bill = Trim(bill.GetString("bill_no", false));
  j.room = Trim(bill.GetString("room_no", false));
  j.count = pay.GetCount();
  // Records go across as raw bytes, so the image's record length must equal the log's; the payment
  // check applies only when there are lines.
  if (j.count > 0 && pay.GetRecordLength() != pay_log_.RecordLength()) return Fail("pay_log.KUV", causeInvalidFile);
  if (bill.GetRecordLength() != bill_log_.RecordLength()) return Fail("bill_log.KUV", causeInvalidFile);
  // Each line keeps its entry mark: a typed line stays "0", so the next payment of the
  // bill taken up again tells it from the lines balancing makes.
  if (j.count > 0) {
    pay.GoTop();
    j.lines = pay.ReadRecords(j.count);
  }
  bill.GoTop();
  for (const char* field : kHandOverFields) j.fields.emplace_back(field, bill.GetString(field, false));
  // The journal first: a station killed after it leaves a hand-over the next claim of the
  // room finishes.
  if (!handover::WriteJournal(j)) return Fail(j.room.empty() ? "pay.jnl" : "pay" + j.room + ".jnl", LastErrorCode());
  std::string failed;
  // On a failed Apply the journal stays, since it is removed only after success, so the next claim
  // of the room can finish it.
  if (int cause = handover::Apply(j, bill_log_, pay_log_, bill_record_, &failed); cause != 0) return Fail(failed, cause);
  handover::RemoveJournal(j.room);
  Close();
  return true;
}

// ---- the receipt ----

void CoverUnpaidRest(CMemDbf& bill, CMemDbf& pay, const Stamp& stamp) {
  bill.GoTop();
  const int64_t billSum = bill.GetMoney("bill_sum");
  const int64_t paySum = bill.GetMoney("pay_sum");
  // Bill 10000 with pay_sum 8000 gets a cash line of 2000 and pay_sum 10000; tips stay as they
  // were.
  if (billSum <= paySum) return;
  // Made by the system, as balancing's lines: a payment of the bill taken up again
  // replaces it.
  AppendCashLine(pay, bill.GetString("bill_no", false), stamp, billSum - paySum, "1");
  bill.GoTop();
  bill.SetMoney("pay_sum", billSum);
}

void BuildReceipt(CProc& proc, CMemDbf& bill, CMemDbf& pay, CFile& buffer, const ReceiptStyle& style) {
  const bool job = feature.print.load() != 0;
  const bool second = lang_flag.load() != 0;
  // Two sets of print-line codes: one with the print flag set (job), the other without.
  const std::string p = job ? " 16 0" : " 17 1";
  const std::string px = job ? " 16 1x" : " 17 1x";
  const std::string rule = job ? " 8 1" + std::string(style.job_rule, '-') : "  0 1" + std::string(41, '-');
  printline::Document doc(buffer);
  doc.Start();
  bill.GoTop();
  if (feature.nobillno.load() == 0) {
    doc.Add(job ? style.job_bill_no : " 17 1", bill.GetString("bill_no", false));
    doc.Add("  1-110 ");
  }
  doc.Add(job ? " 32 0" : " 51 1", Trim(bill.GetString("room_name", false)));
  const std::string date = bill.GetString("bill_date", false);
  const std::string roomNo = bill.GetString("room_no", false);
  // The date part is the five characters after the fifth of bill_date, or nothing when it is
  // shorter.
  doc.Add(job ? " 24 0" : " 17 1", (style.room_no_as_stored ? roomNo : Trim(roomNo)) + "埋脚单" +
                                       std::string(job ? style.job_title_blanks : 5, ' ') +
                                       (date.size() > 5 ? date.substr(5, 5) : std::string()));
  doc.Add(rule);
  doc.Add(p, proc.GetTimeString().substr(0, 5) + "       " + Trim(bill.GetString("cash_name", false)));
  doc.Add(rule);
  doc.Add(p, "帐单金额:" + money::Text(bill.GetMoney("bill_sum"), 12));
  for (pay.GoTop(); pay.GetCount() > 0 && !pay.IsEof(); pay.Skip(1)) {
    const int64_t rate = pay.GetMoney("pay_rate");
    const int64_t sum = pay.GetMoney("pay_sum");
    const int64_t money = pay.GetMoney("pay_money");
    // A negative line is the change line Balance wrote; it prints under the change caption.
    std::string name = money < 0 ? "找    赎" : pay.GetString(second ? "pay_name" : "pay_namc", false);
    name = printline::Cut(name, 8);
    // A line at par whose sum and credit agree prints its amount only; any other adds the
    // rate-and-credit line.
    const bool atPar = rate == kPar && sum == money;
    // The rate with two decimals, rounded as the printed form rounds it.
    const std::string rateLine =
        money::Text((rate >= 0 ? rate + 50 : rate - 50) / 100, 9) + "=" + money::Text(money, 10);
    // The sqn flag splits name and amount onto separate lines, only in the non-job variant.
    if (job || feature.sqn.load() == 0) {
      doc.Add(p, name + ":" + money::Text(sum, 12));
      if (!atPar) doc.Add(px, rateLine);
    } else {
      doc.Add(" 51 1", name + ":");
      doc.Add(" 51 1", money::Text(sum, 10));
      if (!atPar) doc.Add(" 17 1x", rateLine);
    }
    // A change-giving line cut by Balance also prints the change it owes.
    if (const int64_t change = ChangeDue(pay); change > 0) doc.Add(p, "找    零:" + money::Text(change, 12));
    if (pay.GetInt("have_card") > 0) {
      std::string centred;
      CProc::CenterText(centred, Trim(pay.GetString("pay_id", false)), 20);
      doc.Add(p, centred);
    }
  }
  doc.Add(rule);
  bill.GoTop();
  const int64_t invoiced = bill.GetMoney("invoice");
  // Printed only with the invoice flag set and a positive invoiced amount.
  if (feature.invoice.load() != 0 && invoiced > 0) {
    doc.Add(p, invoice.Get() + money::Text(invoiced, style.invoice_width));
    doc.Add((job ? " 8 1" : "  0 1") + std::string(41, '-'));
  }
  doc.Add(feature.addspace.load() != 0 ? " -1-125" : " -1-115");
}

}  // namespace payments
