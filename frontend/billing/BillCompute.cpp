// The bill's totals from its order lines: food money, line discounts, service charge,
// whole-bill discount and the shop's rounding. Every amount is a 64-bit count of
// hundredths; sums and products run in 128 bits and must fit 64 bits and their field.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/core/CodeList.h"
#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "frontend/shell/Threads.h"
#include "common/core/Money.h"
#include "common/core/Proc.h"
#include "frontend/core/Session.h"
#include "storage/FieldText.h"
#include "storage/RecordFields.h"

namespace {

using Wide = __int128;

constexpr int kSummaryMode = 7;

bool FitsInt64(Wide v) { return v >= INT64_MIN && v <= INT64_MAX; }

// Discount type codes compare blank padded and without regard to case.
bool SameCode(const std::string& a, const std::string& b) {
  return fieldtext::EqualsNoCase(fieldtext::Trim(a), fieldtext::Trim(b));
}

// The discount type the bill names, as the computation needs it.
struct DiscountType {
  std::string code;   // agio_no as stored
  std::string range;  // category list, trimmed; empty: by level alone
  int64_t rate = 0;
  bool perCategory = false;
  // First foodagio.KUV rate of each category (kind_no as stored), for perCategory.
  std::map<std::string, int64_t, std::less<>> categoryRates;

  int64_t RateOf(std::string_view kindNo) const {
    if (!perCategory) return rate;
    auto it = categoryRates.find(kindNo);
    return it == categoryRates.end() ? rate : it->second;
  }
};

// The computation reads each order line once and takes its fields by the cursor's own
// rules; a field the table lacks reads as blank.
using recordfields::Locate;
using recordfields::NumberOf;
using recordfields::Slot;
using recordfields::TextOf;

// The field's text of value, when it can be written whole: SetMoney refuses, never cuts.
bool Format(const Slot& slot, Wide value, std::string* text) {
  return (slot.type == 'C' || slot.type == 'N') && FitsInt64(value) &&
         fieldtext::FormatInt64(static_cast<int64_t>(value), slot.length, text);
}

bool Fits(const Slot& slot, Wide value) {
  std::string text;
  return Format(slot, value, &text);
}

// A money value bound for a field.
struct Target {
  const char* field;
  Slot slot;
  Wide value;
};

bool IsBlank(std::string_view text) {
  for (char c : text)
    if (!fieldtext::IsWhite(static_cast<unsigned char>(c))) return false;
  return true;
}

DiscountType FindDiscountType(const std::string& code) {
  DiscountType type;
  CMemDbf types;
  types.Attach(&images.agiotype);
  for (types.GoTop(); !types.IsEof(); types.Skip(1)) {
    if (!SameCode(types.GetString("agio_no", false), code)) continue;
    type.code = types.GetString("agio_no", false);
    type.range = types.GetString("agio_range");
    type.rate = types.GetMoney("agio_rate");
    type.perCategory = types.GetInt("extend") != 0;
    break;
  }
  if (!type.perCategory) return type;
  CMemDbf rates;
  rates.Attach(&images.foodagio);
  for (rates.GoTop(); !rates.IsEof(); rates.Skip(1)) {
    if (!SameCode(rates.GetString("agio_no", false), type.code)) continue;
    // The first row of a category holds: later ones never replace it.
    type.categoryRates.emplace(rates.GetString("kind_no", false), rates.GetMoney("agio_rate"));
  }
  return type;
}

}  // namespace

int64_t CProc::RoundAmount(int64_t amount) {
  int unit = round_amt.load();
  if (unit == 0) {
    round_amt = 100;
    unit = 100;
  }
  // Negative amounts round as their positive counterparts.
  Wide x = amount;
  const bool negative = x < 0;
  if (negative) x = -x;
  const Wide y = x + round_add.load();
  Wide result = y - y % unit;
  if (negative) result = -result;
  if (result > INT64_MAX) return INT64_MAX;
  if (result < -INT64_MAX) return -INT64_MAX;
  return static_cast<int64_t>(result);
}

void CProc::CenterText(std::string& out, const std::string& text, int width) {
  if (width <= 0) {
    out.clear();
    return;
  }
  const size_t w = static_cast<size_t>(width);
  const size_t margin = text.size() < w ? (w - text.size()) / 2 : 0;
  out = fieldtext::FitText(std::string(margin, ' ') + text, w);
}

int CProc::ComputeBill(bool display) {
  CMemDbf& bill = mem[kCurBill];
  CMemDbf& food = mem[kCurFood];
  if (!bill.IsAttached()) bill.Attach(&images.cur_bill);
  if (!food.IsAttached()) food.Attach(&images.cur_food);
  // A bill takes the discount rates in force when it is computed.
  ReloadOnChange(watchAgiotype, &images.agiotype);
  ReloadOnChange(watchFoodagio, &images.foodagio);
  bill.ReadHeader();
  food.ReadHeader();
  bill.GoTop();
  // No bill record: nothing to compute, nothing to settle.
  if (bill.GetCount() == 0) return 0;

  std::string refused;  // fields whose value was not written
  auto note = [&](const char* field) {
    if (refused.find(field) == std::string::npos) refused += std::string(refused.empty() ? "" : " ") + field;
    return false;
  };
  // Writes the values when each fits its field (a field the table lacks is left out);
  // otherwise notes the fields and writes nothing.
  auto put = [&](CMemDbf& cursor, std::initializer_list<Target> targets) {
    bool all = true;
    for (const Target& t : targets)
      if (t.slot.present && !Fits(t.slot, t.value)) all = note(t.field);
    for (const Target& t : targets)
      if (all && t.slot.present && !cursor.SetMoney(t.field, static_cast<int64_t>(t.value))) all = note(t.field);
    return all;
  };

  const bool single = feature.single.load() != 0;
  const DiscountType type = FindDiscountType(bill.GetString("agio_no", false));
  const int64_t level = bill.GetMoney("agio_level");

  const Slot money = Locate(food, "money"), billMoney = Locate(food, "bill_money"), mode = Locate(food, "food_mode"),
             group = Locate(food, "food_grp"), lineLevel = Locate(food, "agio_no"), kind = Locate(food, "kind_no"),
             charge = Locate(food, "charge"), rate = Locate(food, "agio_rate"), amount = Locate(food, "agio_ramt"),
             special = Locate(food, "agio_sfood"), annul = Locate(food, "annul"), tend = Locate(food, "tend");
  std::string record(static_cast<size_t>(food.GetRecordLength()), ' ');
  // Each line is read only where the fields the computation takes lie: one span, and
  // annul and tend apart, as only a single-item discount needs them.
  auto span = [](std::initializer_list<Slot> slots) {
    size_t from = SIZE_MAX, to = 0;
    for (const Slot& s : slots)
      if (s.present) {
        from = std::min(from, s.offset);
        to = std::max(to, s.offset + s.length);
      }
    return std::pair<size_t, size_t>(from, from < to ? to - from : 0);
  };
  // Plain variables, not structured bindings: the scan's lambda captures them.
  const std::pair<size_t, size_t> readSpan = span({money, billMoney, mode, group, lineLevel, kind, charge, rate, amount, special});
  const size_t spanFrom = readSpan.first, spanLength = readSpan.second;
  const std::pair<size_t, size_t> voidSpan = span({annul, tend});
  const size_t voidFrom = voidSpan.first, voidLength = voidSpan.second;
  // Writes the values into the line's record and the span of the record they cover back
  // in one write when each fits its field (a field the table lacks is left out);
  // otherwise notes the fields and writes nothing.
  auto putLine = [&](std::initializer_list<Target> targets) {
    if (targets.size() > 2) return false;
    std::string texts[2];
    size_t n = 0, from = record.size(), to = 0;
    bool all = true;
    for (const Target& t : targets)
      if (t.slot.present && !Format(t.slot, t.value, &texts[n++])) all = note(t.field);
    if (!all) return false;
    n = 0;
    for (const Target& t : targets)
      if (t.slot.present) {
        record.replace(t.slot.offset, t.slot.length, texts[n++]);
        from = std::min(from, t.slot.offset);
        to = std::max(to, t.slot.offset + t.slot.length);
      }
    if (from >= to) return true;
    return food.WriteRecordPart(from, std::string_view(record).substr(from, to - from)) || note("agio_ramt");
  };

  // The discounts to write, in line order, each with its line's bytes where the write
  // lands (the bytes between the two fields stay as read).
  struct Pending {
    uint32_t line;
    int64_t rate;
    Wide amount;
  };
  std::vector<Pending> pending;
  std::string pendingBytes;
  const std::pair<size_t, size_t> writeSpan = span({rate, amount});
  const size_t writeFrom = writeSpan.first, writeLength = writeSpan.second;

  // F food, D discountable base, K charged base, L line discounts, S special money,
  // P special discounts.
  Wide F = 0, D = 0, K = 0, L = 0, S = 0, P = 0;
  // The lines are read where they lie, under the image's lock once; what the image does
  // not hold reads as blanks, as through the cursor.
  const size_t header = static_cast<size_t>(food.GetHeaderLength());
  const uint32_t count = static_cast<uint32_t>(food.GetCount());
  images.cur_food.View([&](std::string_view image) {
    for (uint32_t r = 1; r <= count; ++r) {
      const size_t at = header + (r - 1) * record.size();
      auto read = [&](size_t from, size_t n) {
        if (n == 0) return;
        const size_t start = std::min(image.size(), at + from);
        const size_t got = std::min(n, image.size() - start);
        std::copy_n(image.data() + start, got, record.data() + from);
        std::fill_n(record.data() + from + got, n - got, ' ');
      };
      read(spanFrom, spanLength);
      const std::string_view line = record;
      const int64_t sfood = single ? NumberOf(line, special) : 0;
      if (sfood != 0) {
        read(voidFrom, voidLength);
        S += NumberOf(line, money);
        if (NumberOf(line, annul) <= 0 && NumberOf(line, tend) <= 0 && NumberOf(line, rate) != 0) P += sfood;
      }
      const int64_t foodMode = NumberOf(line, mode);
      if (foodMode == 2 || foodMode == 3) {
        // A set meal or banquet counts once, by its bill money; its members not at all.
        F += NumberOf(line, billMoney);
        continue;
      }
      // Members of a set meal, and lines counted above by their single-item discount,
      // take no further part.
      if (!IsBlank(TextOf(line, group)) || sfood != 0) continue;
      const int64_t m = NumberOf(line, money);
      F += m;
      if (NumberOf(line, lineLevel) <= level) {
        if (type.range.empty()) {
          D += m;
          const int64_t lineRate = type.RateOf(TextOf(line, kind));
          const Wide ramt = Wide(m) * lineRate / 100;
          // A line that already holds its discount is not written again.
          if (rate.present && amount.present && NumberOf(line, rate) == lineRate && NumberOf(line, amount) == ramt) {
            L += ramt;
          } else {
            pending.push_back({r, lineRate, ramt});
            if (writeLength > 0) pendingBytes.append(record, writeFrom, writeLength);
          }
        } else if (codelist::Has(type.range, TextOf(line, kind))) {
          D += m;
        }
      }
      if (NumberOf(line, charge) != 0) K += m;
    }
  });
  // Then each discount is written to its line, in line order.
  food.GoTop();
  uint32_t current = 1;
  for (size_t i = 0; i < pending.size(); ++i) {
    const Pending& p = pending[i];
    food.Skip(static_cast<int>(p.line - current));
    current = p.line;
    if (writeLength > 0) pendingBytes.copy(record.data() + writeFrom, writeLength, i * writeLength);
    if (putLine({{"agio_rate", rate, p.rate}, {"agio_ramt", amount, p.amount}})) L += amount.present ? p.amount : 0;
  }

  // Service charge on the bill's own rate; it always joins the discountable base.
  const int64_t chargeRate = bill.GetMoney("chargerate");
  cover_rate = static_cast<int>(chargeRate);
  const Wide Z = bill.GetInt("charge") != 0 ? K * chargeRate / 100 : 0;
  cover_agio = 1;
  D += Z;

  Wide B = bill.GetMoney("agio_bamt");
  Wide T = L + B + P;
  const Wide gross = F + Z + S;
  Wide G = FitsInt64(gross - T) ? RoundAmount(static_cast<int64_t>(gross - T)) : gross - T;
  if (G < 0) {
    // The whole-bill discount is cut so that the bill comes to exactly 0.
    G = 0;
    B = gross - L - P;
    T = gross;
  }
  const Wide tail = G - (gross - T);

  // The bill is written whole or not at all.
  auto to = [&](const char* field, Wide value) { return Target{field, Locate(bill, field), value}; };
  if (refused.empty() && put(bill, {to("book_amt", F + S), to("chargebook", K), to("agio_book", D),
                                    to("charge_amt", Z), to("agio_ramt", L), to("agio_bamt", B), to("agio_amt", T),
                                    to("chargerate", chargeRate), to("bill_sum", G), to("tail", tail),
                                    to("tips", 0)})) {
    bill.SetString("checker", user_no.Get());
    bill.SetString("bill_mode", "0");
    std::string date, time;
    GetDateAndTime(&date, &time);
    bill.SetString("bill_date", date);
    bill.SetString("bill_time", time);
  }
  if (!refused.empty()) {
    ShowMessage("金额超出范围: " + refused);
    return 0;
  }
  if (!display) return 0;
  const std::string name = lang_flag.load() ? cur_room_name.Get() : cur_room_namc.Get();
  const std::string summary = "|ROOM|:" + cur_room_no.Get() + "|RMNM|:" + name +
                              "|FAMT|:" + money::Text(bill.GetMoney("book_amt")) +
                              "|SAMT|:" + money::Text(bill.GetMoney("charge_amt")) +
                              "|DAMT|:" + money::Text(bill.GetMoney("agio_amt")) +
                              "|ZAMT|:" + money::Text(bill.GetMoney("bill_sum")) + "|";
  return ShowInfo(kSummaryMode, summary, "");
}
