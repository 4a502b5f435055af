// The lists of the code-table screen. Fields are shown as stored so the columns line up;
// flags are marked as the stations read them (a non-zero integer), whatever the field's
// type.
#include <cstdio>

#include "backoffice/people/System.h"
#include "backoffice/shell/State.h"
#include "common/core/Money.h"
#include "common/core/PayMethod.h"
#include "storage/FieldText.h"

namespace bex {

namespace {

// The skin every cleared line is drawn with.
constexpr int kLineSkin = 51;

// Compares the first four characters of the area's code, which is how FOOD and TTLE areas are told
// apart.
bool IsArea(const SoftKey& k, const char* code) { return k.code.substr(0, 4) == code; }

std::string Blanks(size_t n) { return std::string(n, ' '); }

// Either mark or blank takes the same column width, so the following columns stay aligned.
std::string Mark(CMemDbf& c, const char* field) { return c.GetInt(field) != 0 ? "√" : "  "; }

// Output is cut to 31 characters by snprintf.
std::string Printf(const char* format, int value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

// An unknown way of paying shows six blanks, the width every known label is padded to.
std::string PayKindText(const std::string& wise) {
  static const char* const kKinds[][2] = {
      {"1000", "现金  "}, {"2000", "会员卡"}, {"3000", "礼券  "}, {"4000", "信用卡"}, {"5000", "其他  "}};
  for (const auto& k : kKinds)
    if (wise == k[0]) return k[1];
  return Blanks(6);
}

// The title is replaced only when the first slot is a TTLE area. Every following slot on the
// current window level is reset, up to but not including slot 2 * kFirstGroup.
void CSystem::ClearLines(const char* heading) {
  if (IsArea(proc.slots[CProc::kFirstGroup], "TTLE")) proc.slots[CProc::kFirstGroup].caption = heading;
  for (int i = CProc::kFirstGroup + 1; i < 2 * CProc::kFirstGroup; ++i) {
    SoftKey& area = proc.slots[static_cast<size_t>(i)];
    if (area.page != proc.window_level) continue;
    SlotTexts& texts = proc.slot_texts[static_cast<size_t>(i)];
    area.show = kLineSkin;
    area.memo.clear();
    texts = {};
    // A line without a record: blank, without a key (never highlighted, and the
    // editors do nothing for it).
    area.caption = IsArea(area, "FOOD") ? " " : "";
  }
}

// ---------------- page 81 ----------------

void CSystem::ShowCompanyList() {
  // Each FOOD area on the page takes the next record in file order; non-FOOD areas are passed over
  // without using up a record.
  ClearLines("   公司编号   名 称1    名 称2          简称");
  if (!shop_.IsAttached()) shop_.Attach(&state().images.shop);
  shop_.GoTop();
  for (int i = CProc::kFirstGroup + 1; i < 2 * CProc::kFirstGroup; ++i) {
    SoftKey& area = proc.slots[static_cast<size_t>(i)];
    if (area.page != proc.window_level) continue;
    // Once records run out, the remaining areas keep the blank, keyless lines ClearLines left.
    if (!IsArea(area, "FOOD") || shop_.IsEof() || shop_.GetCount() == 0) continue;
    // The line key is what the editors later receive as the company number.
    proc.slot_texts[static_cast<size_t>(i)].line_key = shop_.GetString("shop_no", false);
    area.caption = shop_.GetString("shop_grp", false) + ":" + shop_.GetString("shop_no", false) + "   " +
                   shop_.GetString("shop_namc", false) +
                   fieldtext::FitText(shop_.GetString("shop_name", false), 10) + shop_.GetString("shop_jc", false);
    shop_.Skip(1);
  }
}

// ---------------- pages 82 to 84 ----------------

namespace {

// Fills the FOOD areas from the first record on: key and line of each.
template <class Line>
void FillUnpaged(CProc& proc, CodeTable& code, Line line) {
  CMemDbf& c = code.cursor;
  // Attached afresh at each drawing, so the list starts from the image's current first record.
  c.Attach(code.table.image);
  c.GoTop();
  for (int i = CProc::kFirstGroup + 1; i < 2 * CProc::kFirstGroup; ++i) {
    SoftKey& area = proc.slots[static_cast<size_t>(i)];
    // There is no paging here: records beyond the number of FOOD areas on the page are not shown.
    if (area.page != proc.window_level || !IsArea(area, "FOOD") || c.GetCount() == 0 || c.IsEof()) continue;
    proc.slot_texts[static_cast<size_t>(i)].line_key = c.GetString(code.table.key_fields[0], false);
    area.caption = line(c);
    c.Skip(1);
  }
}

}  // namespace

void CSystem::ShowReasonList() {
  ClearLines("编号   理由名称1  理由名称2  取消 消单 赠送 ");
  FillUnpaged(proc, reason_, [](CMemDbf& c) {
    return Blanks(2) + c.GetString("reason_no", false) + Blanks(3) + c.GetString("reasonnamc", false) + " " +
           c.GetString("reasonname", false) + Blanks(2) + Mark(c, "avoid") + Blanks(3) + Mark(c, "remove") +
           Blanks(3) + Mark(c, "gift");
  });
}

void CSystem::ShowPeriodList() {
  ClearLines("编号   时段名称1  时段名称2  开始时间  终止时间  关闭设置 ");
  FillUnpaged(proc, period_, [](CMemDbf& c) {
    return c.GetString("period_no", false) + Blanks(6) + c.GetString("periodnamc", false) + " " +
           c.GetString("periodname", false) + " " + c.GetString("start_time", false) + Blanks(6) +
           c.GetString("end_time", false) + Blanks(5) + (c.GetInt("no") > 0 ? "可用" : "关闭");
  });
}

void CSystem::ShowWeatherList() {
  ClearLines("编号   天气名称1   天气名称2");
  FillUnpaged(proc, weather_, [](CMemDbf& c) {
    return " " + c.GetString("tq_no", false) + Blanks(6) + c.GetString("tq_namc", false) + Blanks(2) +
           c.GetString("tq_name", false);
  });
}

// ---------------- pages 85 to 87: paged ----------------

namespace {

// Fills the FOOD areas with the records (numbers from 1) from the first index on.
template <class Line>
void FillPaged(CProc& proc, CMemDbf& c, const std::vector<int>& records, int first, Line line) {
  // first is a 1-based index into records: first 11 starts at records[10], and first of 0 or less
  // starts past the end, so no line is filled.
  size_t at = first > 0 ? static_cast<size_t>(first - 1) : records.size();
  for (int i = CProc::kFirstGroup + 1; i < 2 * CProc::kFirstGroup; ++i) {
    SoftKey& area = proc.slots[static_cast<size_t>(i)];
    SlotTexts& texts = proc.slot_texts[static_cast<size_t>(i)];
    if (area.page != proc.window_level || !IsArea(area, "FOOD")) continue;
    // Every FOOD area loses its old key, so areas past the last record stay without one.
    texts.line_key.clear();
    if (at >= records.size()) continue;
    c.Go(records[at++]);
    // The line callback sets the area's key and returns its caption.
    area.caption = line(c, texts.line_key);
  }
}

// Record numbers 1 to GetCount(), in file order.
std::vector<int> AllRecords(CMemDbf& c) {
  std::vector<int> all;
  for (int r = 1; r <= c.GetCount(); ++r) all.push_back(r);
  return all;
}

}  // namespace

int CSystem::PageOfAll(CodeTable& code, std::vector<int>* records) {
  CMemDbf& c = code.cursor;
  *records = AllRecords(c);
  // Counted at every drawing: the pages share the counters and their tables differ.
  const int first = proc.FirstOfPage(paging(), static_cast<int>(records->size()), true);
  // When nothing is selected yet, the first record of the shown page becomes the selection; here
  // the index equals the record number, since records holds every record.
  if (first > 0 && current_key().empty()) {
    c.Go(first);
    current_key() = c.GetString(code.table.key_fields[0], false);
  }
  return first;
}

void CSystem::ShowPayMethodList() {
  ClearLines("编号   方式名称1   方式名称2      比率      方式     卡号    找赎  卡号长度");
  CMemDbf& c = payment_.cursor;
  c.Attach(payment_.table.image);
  std::vector<int> records;
  const int first = PageOfAll(payment_, &records);
  FillPaged(proc, c, records, first, [](CMemDbf& m, std::string& key) {
    key = m.GetString("pay_no", false);
    return key + Blanks(3) + m.GetString("pay_namc", false) + Blanks(2) + m.GetString("pay_name", false) + " " +
           money::Text4(m.GetMoney("pay_rate"), 9) + Blanks(5) + PayKindText(m.GetString("pay_wise", false)) +
           Blanks(4) + (paymethod::TakesCard(m) ? "有" : "  ") + Blanks(6) +
           (paymethod::GivesChange(m) ? "√" : "×") + Blanks(5) + m.GetString("card_len", false);
  });
}

void CSystem::ShowDiscountTypeList() {
  // Another back office's changes show at every drawing.
  proc.ReloadImage(agiotype_.table);
  ClearLines("编号   折扣类型1   折扣类型2    折扣级别   折扣比率   折扣范围   拓展标记");
  CMemDbf& c = agiotype_.cursor;
  std::vector<int> records;
  const int first = PageOfAll(agiotype_, &records);
  FillPaged(proc, c, records, first, [](CMemDbf& t, std::string& key) {
    key = t.GetString("agio_no", false);
    return " " + key + Blanks(4) + t.GetString("agio_namc", false) + Blanks(4) + t.GetString("agio_name", false) +
           Blanks(8) + Printf("%d", t.GetInt("agio_level")) + Blanks(9) + Printf("%3d", t.GetInt("agio_rate")) + "%" +
           Blanks(18) + Printf("%d", t.GetInt("extend"));
  });
}

void CSystem::ShowCategoryDiscountList(const std::string& number) {
  proc.ReloadImage(foodagio_.table);
  ClearLines("折扣编号   大类编号   折扣比率");
  CMemDbf& c = foodagio_.cursor;
  // Every row of the type, wherever it lies in the file.
  std::vector<int> records;
  const std::string wanted = fieldtext::Trim(number);
  if (!wanted.empty())
    for (int r = 1; r <= c.GetCount(); ++r) {
      c.Go(r);
      if (fieldtext::EqualsNoCase(fieldtext::Trim(c.GetString("agio_no", false)), wanted)) records.push_back(r);
    }
  // Pages count only the rows of this type, not the whole file.
  const int first = proc.FirstOfPage(paging(), static_cast<int>(records.size()), true);
  FillPaged(proc, c, records, first, [&](CMemDbf& t, std::string& key) {
    // The key joins both numbers in the form FindCategory splits back apart.
    key = t.GetString("agio_no", false) + t.GetString("kind_no", false);
    return " " + t.GetString("agio_no", false) + Blanks(11) + t.GetString("kind_no", false) + Blanks(7) +
           Printf("%3d", t.GetInt("agio_rate")) + "%";
  });
}

}  // namespace bex
