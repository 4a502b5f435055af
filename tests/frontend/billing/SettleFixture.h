#pragma once
// A demo shop with a room opened and ordered on: the bill with a cancellation, a gift,
// a taste, a discount and a service charge that the settlement tests settle.
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common/core/Proc.h"
#include "tests/frontend/service/ShopFixture.h"

namespace settletest {

using Row = std::vector<std::pair<std::string, std::string>>;

// Appends a record to a table file in one write; numbers right-aligned in their field.
bool AddRow(const std::string& windowsPath, const Row& row);
// Overwrites fields of a record of a table file.
bool SetRow(const std::string& windowsPath, int record, const Row& row);
// The trimmed field of every record, in order.
std::vector<std::string> Values(const std::string& windowsPath, const std::string& field);
int Count(const std::string& windowsPath);

// The room's working files and the day logs.
std::string RoomFile(const char* kind, const std::string& room);
std::string Log(const char* name);

// What the files say about the settlement of a room whose order has `lines` lines and
// `tastes` tastes: "settled <no>" when the logs, readroom.KUV and the emptied room files
// agree on one bill; "open" when the room keeps its lines and nobody knows a bill;
// anything else names what is out of place.
std::string Outcome(const std::string& room, int lines, int tastes);
// The records of a print-line table, each without its trailing blanks, one a line.
std::string Records(CFile& buffer);
// The last bill number accounts.KUV gave out.
std::string AccountsCounter();

// The standard order: a dish of 4 with 2 cancelled (and its adjustment line), a fish
// given away (and its adjustment line), rice, one taste on the first dish.
std::vector<Row> StandardLines();
std::vector<Row> StandardTastes();

// A bill of three dishes with discounts as the ordering screen and the discount
// operations leave it: its bill fields, its lines, whether single-item discounts are on,
// and the bill_sum it settles at (service charge 10%, rounding to whole units).
struct DiscountedBill {
  const char* name;
  bool single;
  Row bill;
  std::vector<Row> lines;
  int64_t settled;
};
// One bill for each kind of discount: single-item, line, category, member card, whole
// bill, and some together.
const std::vector<DiscountedBill>& DiscountedBills();
void PrintTo(const DiscountedBill& bill, std::ostream* os);

// A station's settlement of the room, as a body for a child process: the room claimed
// and loaded, settled with the summary confirmed; 3 when the room cannot be claimed.
std::function<int()> SettleInChild(const std::string& room);

// While it lives, the n-th table append from its making fails as on a full disk; the
// others go through.
class FailedAppend {
 public:
  explicit FailedAppend(int n);
  ~FailedAppend();
  FailedAppend(const FailedAppend&) = delete;
  FailedAppend& operator=(const FailedAppend&) = delete;
};

// The shop, the operator, the prompt seams and the flags every settlement test starts
// from. Messages shown by the settlement are collected in messages().
class SettleShop {
 public:
  SettleShop();
  ~SettleShop();
  // Opens the room for guests, writes the lines and tastes into its files, and leaves
  // it claimed by this station with its images loaded, ready to settle. false on a
  // failure of any step.
  bool OpenRoom(const std::string& room, int guests, const std::vector<Row>& lines,
                const std::vector<Row>& tastes, const Row& bill = {{"agio_bamt", "500"}});
  // Claims the room again and loads its images (a station coming to the room).
  bool Claim(const std::string& room);
  // Settles the current room, confirming the summary.
  void Settle();
  // Opens the room with the bill's lines and discounts and settles it, with the
  // discount tables loaded and single-item discounts switched as the bill needs.
  bool SettleDiscounted(const std::string& room, const DiscountedBill& bill);
  std::vector<std::string>& messages();
  ShopInstallation& shop() { return *shop_; }
  CProc proc;

 private:
  std::unique_ptr<ShopInstallation> shop_;
};

}  // namespace settletest
