// The settled bill as plain text on the parallel port "Lpt1", laid out for pre-printed
// forms: repeats of a dish merged into one line, pages of 42 counted lines, the totals
// at fixed lines of the last page.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Money.h"
#include "common/core/Proc.h"
#include "common/core/RoomFiles.h"
#include "platform/device/ParallelPort.h"
#include "storage/FieldText.h"

namespace {

using rooms::OnRecord;

constexpr int kPageLines = 42;
constexpr int kLastBodyLine = 40;

const std::string kNormal("\x1c\x21\x00", 3);
const std::string kTall = "\x1c\x21\x08";
const std::string kBlankLine = kNormal + " \r\n";

// "%<width>.2f" of hundredths.
std::string Amount(int64_t hundredths, int width) { return money::Text(hundredths, width); }

// Puts the bill's raw lines back into the image on every way out.
class RestoreLines {
 public:
  RestoreLines(CMemDbf& food, std::string raw, int count) : food_(food), raw_(std::move(raw)), count_(count) {}
  ~RestoreLines() {
    food_.Zap();
    if (count_ > 0) food_.AppendRecords(raw_, count_);
  }

 private:
  CMemDbf& food_;
  std::string raw_;
  int count_;
};

struct Line {
  std::string key;
  std::string raw;
  int amount, annul, tend;
  int64_t money;
};

// The port ends the document when it stops taking bytes; the rest is not sent.
class Port {
 public:
  explicit Port(ParallelPort& port) : port_(port) {}
  void Send(const std::string& bytes) {
    if (failed_) return;
    if (port_.Write(bytes) != static_cast<int>(bytes.size())) failed_ = true;
  }

 private:
  ParallelPort& port_;
  bool failed_ = false;
};

}  // namespace

void CProc::PrintBillLpt(const std::string& billNoIn) {
  const std::string billNo = fieldtext::Trim(billNoIn);
  CMemDbf food;
  food.Attach(&images.cur_food);

  // 1. The bill's lines: the first line with the number and those following it.
  int first = 0, count = 0;
  for (food.GoTop(); OnRecord(food); food.Skip(1)) {
    const bool ours = fieldtext::Trim(food.GetString("bill_no", false)) == billNo;
    if (first == 0 && ours) first = food.GetRecNo();
    if (first != 0) {
      if (!ours) break;
      ++count;
    }
  }
  if (count == 0) return;
  food.Go(first);
  const std::string raw = food.ReadRecords(count);
  const size_t length = raw.size() / static_cast<size_t>(count);
  RestoreLines restore(food, raw, count);

  // 2. Stable sort by kind, dish and unit as stored.
  std::vector<Line> lines;
  lines.reserve(static_cast<size_t>(count));
  food.Zap();
  food.AppendRecords(raw, count);
  for (int i = 1; i <= count; ++i) {
    food.Go(i);
    lines.push_back({food.GetString("kind_no", false) + food.GetString("food_no", false) +
                         food.GetString("units", false),
                     raw.substr(static_cast<size_t>(i - 1) * length, length), food.GetInt("amount"),
                     food.GetInt("annul"), food.GetInt("tend"), food.GetMoney("money")});
  }
  std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.key < b.key; });

  // 3. Merge runs of equal keys into their last record. The sums start from the first
  // sorted line as it is; every later line adds its quantities only when it ordered
  // something, and always adds its money.
  food.Zap();
  for (size_t i = 0; i < lines.size();) {
    size_t end = i;
    while (end < lines.size() && lines[end].key == lines[i].key) ++end;
    Line sum{{}, lines[end - 1].raw, 0, 0, 0, 0};
    for (size_t j = i; j < end; ++j) {
      if (j == 0 || lines[j].amount > 0) {
        sum.amount += lines[j].amount;
        sum.annul += lines[j].annul;
        sum.tend += lines[j].tend;
      }
      sum.money += lines[j].money;
    }
    food.AppendRecords(sum.raw, 1);
    food.GoBottom();
    food.SetInt("amount", sum.amount);
    food.SetInt("annul", sum.annul);
    food.SetInt("tend", sum.tend);
    food.SetMoney("money", sum.money);
    i = end;
  }

  // 4. The port; without it nothing is printed.
  ParallelPort device;
  if (!device.Open("Lpt1")) return;
  Port port(device);

  CMemDbf& bill = mem[kCurBill];
  if (!bill.IsAttached()) bill.Attach(&images.cur_bill);
  if (bill.GetRecNo() < 1 || bill.IsEof()) bill.GoTop();
  const std::string today = GetDateString();
  char header[256];
  std::snprintf(header, sizeof header, "%6s%8s%8s%8s%8s%10s", cur_floor_disp.Get().c_str(),
                cur_style_disp.Get().c_str(), today.substr(5, 5).c_str(), bill.GetString("room_name").c_str(),
                bill.GetString("poll").c_str(), bill.GetString("bill_name").c_str());

  const int merged = food.GetCount();
  int next = 1;
  while (next <= merged) {
    port.Send("\x1b\x33\x1c\r\n");
    int lineCount = 0;
    for (int i = 0; i < 6; ++i) port.Send(kBlankLine);
    lineCount += 6;
    port.Send(kTall + header + "\r\n\r\n\r\n");
    lineCount += 4;
    for (; next <= merged; ++next) {
      food.Go(next);
      if (fieldtext::Trim(food.GetString("bill_no", false)) != billNo) {
        next = merged + 1;
        break;
      }
      const int amount = food.GetInt("amount");
      const int annul = food.GetInt("annul");
      const int tend = food.GetInt("tend");
      const std::string unit = fieldtext::Trim(GetUnitName(food.GetString("units", false)));
      std::string quantity = std::to_string(amount);
      if (annul + tend < 0) {
        if (annul < 0) quantity += std::to_string(annul) + "(取消)";
        if (tend < 0) quantity += std::to_string(tend) + "(赠送)";
        quantity += "=" + std::to_string(amount + annul + tend);
      }
      quantity += unit;
      std::string name = food.GetString("food_namc");
      if (name.size() + quantity.size() < 30) name.append(30 - name.size() - quantity.size(), ' ');
      port.Send(kNormal + name + quantity + Amount(food.GetMoney("price"), 10) + Amount(food.GetMoney("money"), 10) +
                "\r\n");
      ++lineCount;
      if (lineCount > kLastBodyLine) {
        ++next;
        break;
      }
    }
    port.Send(kNormal + std::string(50, '-') + "\r\n");
    ++lineCount;
    if (next > merged) {
      for (; lineCount < kPageLines; ++lineCount) port.Send(kBlankLine);
      for (const char* field : {"book_amt", "charge_amt", "agio_amt", "bill_sum"})
        port.Send(kTall + Amount(bill.GetMoney(field), 50) + "\r\n");
      for (int i = 0; i < 5; ++i) port.Send(kBlankLine);
    } else {
      for (int i = 0; i < 12; ++i) port.Send(kBlankLine);
    }
  }
  device.Close();
}
