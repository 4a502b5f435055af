#pragma once
// Payment lines of a settled bill: the entry of one line, the balancing against the
// bill, the hand-over's writes into bill_log.KUV and pay_log.KUV and its receipt. Each
// works on a cursor over the bill record and one over the payment lines, so the bill
// view and the cashier screen run the same rules on their own images.
#include <cstdint>
#include <string>

#include "common/core/Proc.h"
#include "storage/Dbf.h"
#include "storage/MemDbf.h"

class CFile;

namespace payments {

// Who writes a line and when: the current room, the time, the station and the operator.
struct Stamp {
  std::string room_no;
  std::string time;
  std::string work_no;
  std::string user_no;
  std::string user_name;
};
// The stamp of now: the current room, this station and the logged-in operator.
Stamp CurrentStamp(CProc& proc);

// Appends a line of the default cash method ("1001") of amount hundredths.
void AppendCashLine(CMemDbf& pay, const std::string& billNo, const Stamp& stamp, int64_t amount,
                    const std::string& payMode);

// Works out the change or the unpaid rest: afterwards the lines' pay_money add up to the
// bill's bill_sum, and the bill's pay_sum less its tips is bill_sum. A line never
// credits more than its tender is worth: what the tenders leave unpaid goes on a
// default cash line. bill stands on the bill record.
void Balance(CMemDbf& bill, CMemDbf& pay, const Stamp& stamp);

// What the line's tender is worth in local hundredths, rounded by the shop's rule: the
// value the line was entered with. pay stands on the line.
int64_t TenderValue(CMemDbf& pay);
// The change due on a change-giving line that balancing cut to what the bill needed:
// its tender's worth less what it credits (0 for any other line).
int64_t ChangeDue(CMemDbf& pay);
// "找零 40.00" for a line with change due, else "".
std::string ChangeText(CMemDbf& pay);

// Before a new payment: drops the lines balancing makes again (the change line, lines
// of nothing and the default cash lines it wrote), keeping a cash payment typed in.
void DropSystemLines(CMemDbf& pay);

// How a payment key enters its line.
struct EntryKind {
  bool always_card = false;  // the card number is asked whatever the method says
  bool with_tail = false;    // a method off par adds the bill's tail to the amount due
};
enum class Entry { kAdded, kNothing, kNoMethod, kBadRate };
// Asks for one payment of the method payNo and writes it as a line, replacing the
// method's earlier line (or the same card's). methods is a cursor on payment.KUV.
// A method whose rate is 0 or below is refused with a message.
Entry AddLine(CProc& proc, CMemDbf& methods, CMemDbf& bill, CMemDbf& pay, const std::string& payNo,
              EntryKind kind, const Stamp& stamp);

// The invoice prompt: the amount in hundredths, or -1 when cancelled.
int64_t AskInvoiceAmount();

// What a bill record's payment looked like when it was taken up for payment; a
// hand-over refuses the bill when its log record no longer shows the same.
std::string PaidMark(CDbf& log);
std::string PaidMark(CMemDbf& bill);
// The mark of the bill taken up last on this station ("" when none).
std::string ReopenedMark();
void SetReopenedMark(const std::string& mark);

// The writes of a hand-over at a cash point, in two steps so the receipt may print
// between them. Prepare finishes a hand-over of another bill left in the room, opens the
// two logs and finds the bill; Write leaves the room's hand-over journal, then stores the
// payment lines (earlier rows of the bill zeroed with their amount kept in pay_old, then
// every line, its entry mark kept, appended as one run) and the bill's changed fields
// last, so a station killed on the way leaves a hand-over the next claim finishes.
class HandOver {
 public:
  enum Result { kReady = 0, kFileError, kNotFound, kVoided, kPaidMeanwhile };
  // expectedMark: the bill's PaidMark when it was taken up ("" skips the test).
  Result Prepare(CMemDbf& bill, const std::string& expectedMark);
  // true when every write reached the file; else FailureText says which.
  bool Write(CMemDbf& bill, CMemDbf& pay);
  // The failed file's name and the file-error text.
  std::string FailureText() const;
  // The station that handed the bill over meanwhile (kPaidMeanwhile).
  const std::string& paid_by() const { return paid_by_; }
  void Close();

 private:
  bool Fail(const std::string& file, int cause);
  CDbf bill_log_, pay_log_;
  int bill_record_ = 0;
  std::string failed_file_;
  int cause_ = 0;
  std::string failed_text_;
  std::string paid_by_;
};

// The fields of the bill record that paying and the hand-over change.
extern const char* const kHandOverFields[7];

// Step before the hand-over: a bill paid less than its amount gets a default cash line
// for the rest, marked as the system's (pay_mode "1"), and its pay_sum becomes bill_sum.
void CoverUnpaidRest(CMemDbf& bill, CMemDbf& pay, const Stamp& stamp);

// Where the receipts of the bill view and of the cashier point differ.
struct ReceiptStyle {
  const char* job_bill_no = " 24 0";  // the bill number's line of the job variant
  bool room_no_as_stored = false;     // the title's room number untrimmed
  int job_title_blanks = 2;           // blanks after 埋脚单 in the job variant
  int job_rule = 40;                  // hyphens of the job variant's rules
  int invoice_width = 11;             // the invoiced amount's width
};
inline constexpr ReceiptStyle kCashierReceipt{" 16 0", true, 1, 41, 12};

// The receipt 埋脚单 of the bill and its lines into the print-line buffer, by the
// station's flags (print, nobillno, sqn, invoice, addspace) and language.
void BuildReceipt(CProc& proc, CMemDbf& bill, CMemDbf& pay, CFile& buffer, const ReceiptStyle& style = {});

}  // namespace payments
