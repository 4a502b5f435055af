// The bill's totals from its order lines: food money, line discounts, service charge,
// whole-bill discount and the shop's rounding. Every amount is a 64-bit count of
// hundredths; sums and products run in 128 bits and must fit 64 bits and their field.
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <utility>

#include "frontend/core/CodeList.h"
#include "frontend/core/FeatureFlags.h"
#include "frontend/core/Globals.h"
#include "frontend/core/Images.h"
#include "frontend/core/Money.h"
#include "frontend/core/Proc.h"
#include "frontend/core/Session.h"
#include "storage/FieldText.h"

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
  std::unordered_map<std::string, int64_t> categoryRates;

  int64_t RateOf(const std::string& kindNo) const {
    if (!perCategory) return rate;
    auto it = categoryRates.find(kindNo);
    return it == categoryRates.end() ? rate : it->second;
  }
};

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
  bill.ReadHeader();
  food.ReadHeader();
  bill.GoTop();
  // No bill record: nothing to compute, nothing to settle.
  if (bill.GetCount() == 0) return 0;

  std::string refused;  // fields whose value did not fit
  // True when every value fits its field (a field the table lacks is left out);
  // otherwise the fields are noted and nothing is written.
  auto fits = [&](CMemDbf& cursor, std::initializer_list<std::pair<const char*, Wide>> values) {
    bool all = true;
    for (const auto& [field, value] : values) {
      if (cursor.FindField(field) != 0) continue;
      std::string text;
      if (FitsInt64(value) && fieldtext::FormatInt64(static_cast<int64_t>(value),
                                                     static_cast<size_t>(cursor.FieldLength()), &text))
        continue;
      all = false;
      if (refused.find(field) == std::string::npos) refused += std::string(refused.empty() ? "" : " ") + field;
    }
    return all;
  };
  auto put = [&](CMemDbf& cursor, std::initializer_list<std::pair<const char*, Wide>> values) {
    if (!fits(cursor, values)) return false;
    for (const auto& [field, value] : values)
      if (cursor.FindField(field) == 0) cursor.SetMoney(field, static_cast<int64_t>(value));
    return true;
  };

  const bool single = feature.single.load() != 0;
  const DiscountType type = FindDiscountType(bill.GetString("agio_no", false));
  const int64_t level = bill.GetMoney("agio_level");

  // F food, D discountable base, K charged base, L line discounts, S special money,
  // P special discounts.
  Wide F = 0, D = 0, K = 0, L = 0, S = 0, P = 0;
  for (food.GoTop(); !food.IsEof(); food.Skip(1)) {
    const int64_t special = single ? food.GetMoney("agio_sfood") : 0;
    if (special != 0) {
      S += food.GetMoney("money");
      if (food.GetMoney("annul") <= 0 && food.GetMoney("tend") <= 0 && food.GetMoney("agio_rate") != 0) P += special;
    }
    const int mode = food.GetInt("food_mode");
    if (mode == 2 || mode == 3) {
      // A set meal or banquet counts once, by its bill money; its members not at all.
      F += food.GetMoney("bill_money");
      continue;
    }
    // Members of a set meal, and lines counted above by their single-item discount,
    // take no further part.
    if (!food.GetString("food_grp").empty() || special != 0) continue;
    const int64_t m = food.GetMoney("money");
    F += m;
    if (food.GetMoney("agio_no") <= level) {
      if (type.range.empty()) {
        D += m;
        const int64_t r = type.RateOf(food.GetString("kind_no", false));
        if (put(food, {{"agio_rate", r}, {"agio_ramt", Wide(m) * r / 100}})) L += food.GetMoney("agio_ramt");
      } else if (codelist::Has(type.range, food.GetString("kind_no", false))) {
        D += m;
      }
    }
    if (food.GetInt("charge") != 0) K += m;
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
  if (refused.empty() && put(bill, {{"book_amt", F + S},
                                    {"chargebook", K},
                                    {"agio_book", D},
                                    {"charge_amt", Z},
                                    {"agio_ramt", L},
                                    {"agio_bamt", B},
                                    {"agio_amt", T},
                                    {"chargerate", chargeRate},
                                    {"bill_sum", G},
                                    {"tail", tail},
                                    {"tips", 0}})) {
    bill.SetString("checker", user_no.Get());
    bill.SetString("bill_mode", "0");
    bill.SetString("bill_date", GetDateString());
    bill.SetString("bill_time", GetTimeString());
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
