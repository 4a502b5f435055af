// The per-floor sales lists: for every category counted per floor and every floor, what
// the day's ordinary bills sold of it there, one short document each on the bill printer.
#include <cstdio>
#include <string>
#include <vector>

#include "frontend/billing/DayLogs.h"
#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Money.h"
#include "common/core/Proc.h"
#include "common/printing/PrintLine.h"
#include "frontend/printing/PrintBuffers.h"

namespace {

constexpr const char* kAsk = "|ISOK|是|ISNO|否|MSGI|分层单|MES1|是否列印?|MES2| |";
constexpr const char* kEnd = " -1-115";
const std::string kRule = std::string("  0 1") + std::string(41, '-');
constexpr int kShortList = 10;

struct Unit {
  std::string code;
  int64_t money = 0;
  int portions = 0;
};

struct Dish {
  std::string food_no;
  std::string name;
  int portions = 0;
  int64_t money = 0;
  std::vector<Unit> units;
};

std::string Portions(int n) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%6d", n);
  return buf;
}

// A line's portions: none while part of it was given away.
int LinePortions(CMemDbf& line) { return line.GetInt("tend") > 0 ? 0 : line.GetInt("amount"); }

// The dishes of one floor and category in the kindfood variant: the category's menu
// dishes in menu order, each with its ordinary lines on the floor; unsold ones left out.
std::vector<Dish> MenuDishes(CMemDbf& lines, const std::string& kind, const std::string& floor) {
  std::vector<Dish> dishes;
  CMemDbf food;
  food.Attach(&images.food);
  for (food.GoTop(); !food.IsEof(); food.Skip(1)) {
    if (food.GetString("kind_no", false) != kind) continue;
    Dish d;
    d.food_no = food.GetString("food_no", false);
    bool named = false;
    for (lines.GoTop(); !lines.IsEof(); lines.Skip(1)) {
      if (lines.GetString("food_no", false) != d.food_no) continue;
      if (!named) d.name = lines.GetString("food_namc", false);
      named = true;
      if (lines.GetInt("bill_mode") != 0 || lines.GetString("floor_no", false) != floor) continue;
      d.portions += LinePortions(lines);
      d.money += lines.GetMoney("money");
    }
    if (named && (d.portions != 0 || d.money != 0)) dishes.push_back(d);
  }
  return dishes;
}

// The dishes of one floor and category in the default variant: in order of first sale,
// each with its unit breakdown; lines of voided and reversing bills never count.
std::vector<Dish> SoldDishes(CMemDbf& lines, const std::string& kind, const std::string& floor) {
  std::vector<Dish> dishes;
  for (lines.GoTop(); !lines.IsEof(); lines.Skip(1)) {
    if (lines.GetInt("bill_mode") > 0) continue;
    if (lines.GetString("floor_no", false) != floor || lines.GetString("kind_no", false) != kind) continue;
    const std::string no = lines.GetString("food_no", false);
    Dish* d = nullptr;
    for (Dish& x : dishes)
      if (x.food_no == no) d = &x;
    if (d == nullptr) {
      dishes.push_back({no, lines.GetString("food_namc", false), 0, 0, {}});
      d = &dishes.back();
    }
    const int portions = LinePortions(lines);
    const int64_t money = lines.GetMoney("money");
    d->portions += portions;
    d->money += money;
    const std::string code = lines.GetString("units", false);
    if (code == "    ") continue;
    Unit* u = nullptr;
    for (Unit& x : d->units)
      if (x.code == code) u = &x;
    if (u == nullptr) {
      d->units.push_back({code, 0, 0});
      u = &d->units.back();
    }
    u->money += money;
    u->portions += portions;
  }
  return dishes;
}

void PrintFloorLists(CProc& proc, bool byMenu) {
  if (proc.ShowInfo(24, kAsk, "") == 0) return;
  printline::Document doc(printline::BillPrintBuffer());
  doc.Start();
  const int cause = CProc::LoadFileImage(&images.cur_food, day_path.Get() + "\\food_log.KUV", 1);
  if (cause != 0) {
    // Lists from whatever the image held before would be another table's lines.
    proc.ShowMessage(daylogs::FailureText("food_log.KUV", cause));
    return;
  }
  CMemDbf lines, kind, floor;
  lines.Attach(&images.cur_food);
  kind.Attach(&images.foodkind);
  floor.Attach(&images.floor);
  const bool cut = feature.cutfloor.load() != 0;
  int lastCount = 0;
  for (kind.GoTop(); !kind.IsEof(); kind.Skip(1)) {
    if (kind.GetInt("floor_stat") == 0) continue;
    const std::string kindNo = kind.GetString("kind_no", false);
    for (floor.GoTop(); !floor.IsEof(); floor.Skip(1)) {
      const std::string floorNo = floor.GetString("floor_no", false);
      doc.Start();
      doc.Add(" 34 1", floor.GetString("floor_namc") + " " + kind.GetString("kind_namc"));
      doc.Add("  1 1机号:" + station_no.Get() + "    员工:" + disp_name.Get());
      const std::string stamp = proc.GetDateString() + "       " + proc.GetTimeString();
      doc.Add("  1 1" + stamp);
      doc.Add(kRule);
      const std::vector<Dish> dishes = byMenu ? MenuDishes(lines, kindNo, floorNo) : SoldDishes(lines, kindNo, floorNo);
      int count = 0;
      int64_t total = 0;
      for (const Dish& d : dishes) {
        ++count;
        total += d.money;
        doc.Add("  1 1" + d.name + Portions(d.portions) + money::Text(d.money, 12));
        for (const Unit& u : d.units) {
          ++count;
          doc.Add("  1 1" + printline::Right(std::to_string(u.portions) + proc.GetUnitName(u.code) +
                                                 money::Text(u.money, 10), 38));
        }
      }
      lastCount = count;
      if (byMenu ? total == 0 : count == 0) continue;
      doc.Add(kRule);
      CMemDbf& buffer = doc.cursor();
      buffer.Go(3);
      buffer.SetString("hzstr", printline::Cut(stamp, 25) + money::Text(total, 12));
      if (!(cut && count <= kShortList)) doc.Add(kEnd);
      proc.PrintBillBuffer();
    }
  }
  if (cut && lastCount <= kShortList) {
    doc.Start();
    doc.Add(kEnd);
    proc.PrintBillBuffer();
  }
}

}  // namespace

void CProc::PrintFloorKindList() { PrintFloorLists(*this, true); }
void CProc::PrintFloorSalesList() { PrintFloorLists(*this, false); }
