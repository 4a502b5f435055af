// The printed bill 结帐单: print-line records built from the current-room images in the
// bill print buffer. Amounts are printed from the stored integers.
#include <cstdio>
#include <string>

#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Money.h"
#include "common/core/Proc.h"
#include "frontend/core/Session.h"
#include "common/printing/PrintLine.h"
#include "frontend/printing/PrintBuffers.h"
#include "common/core/RoomFiles.h"
#include "storage/FieldText.h"

namespace {

using printline::Cut;
using printline::Fit;
using rooms::OnRecord;

// Pads a name with spaces before Fitted cuts it, so the quantity and money that follow start at a
// fixed column.
std::string Repeat(int n, char c) { return std::string(static_cast<size_t>(n), c); }

// Name and tail cut together to width bytes (never through a double-byte character).
std::string Fitted(const std::string& text, int width) { return Fit(text, width > 0 ? width : 0); }

// Money text at the three widths in use: F7 for line amounts in the print layout, F8 for line
// amounts otherwise, F10 for the header amount and every total.
std::string F7(int64_t v) { return money::Text(v, 7); }
std::string F8(int64_t v) { return money::Text(v, 8); }
std::string F10(int64_t v) { return money::Text(v, 10); }

// The flags the document reads, taken once.
struct Flags {
  // Each flag is read once, when a Flags is made, and Build reads only these copies.
  bool print = feature.print.load() != 0;
  bool oldtruec = feature.oldtruec.load() != 0;
  bool bigmoney = feature.bigmoney.load() != 0;
  bool nobillno = feature.nobillno.load() != 0;
  bool agiouser = feature.agiouser.load() != 0;
  bool agioname = feature.agioname.load() != 0;
  bool noavoid = feature.noavoid.load() != 0;
  bool fooditem = feature.fooditem.load() != 0;
  bool sqn = feature.sqn.load() != 0;
  bool reprint = false;
  // A reprint has one layout whatever the bill printer's flags.
  static Flags Reprint() {
    // Only print, oldtruec and bigmoney are forced off. nobillno, agiouser, agioname, noavoid,
    // fooditem and sqn still follow the current settings, and Build takes the reprint header
    // branch first.
    Flags f;
    f.print = f.oldtruec = f.bigmoney = false;
    f.reprint = true;
    return f;
  }
};

// Joins every taste whose "no" equals the line's number, each behind a "/". A line with tastes A
// and B gets "/A/B", and a line with none gets "". The whole taste image is scanned once per line.
std::string Tastes(CMemDbf& feel, const std::string& lineNo) {
  std::string out;
  for (feel.GoTop(); OnRecord(feel); feel.Skip(1))
    if (feel.GetString("no", false) == lineNo) out += "/" + feel.GetString("feel_name");
  return out;
}

// Reads the first record of the current bill image, then every order line and taste. It adds
// print-line records to the bill print buffer in this order: header, order lines, totals, footer.
void Build(CProc& proc, const std::string& no, const Flags& f) {
  CMemDbf bill, food, feel;
  bill.Attach(&images.cur_bill);
  food.Attach(&images.cur_food);
  feel.Attach(&images.cur_feel);
  bill.GoTop();
  printline::Document doc(printline::BillPrintBuffer());
  doc.Start();

  // A non-zero lang_flag picks the "Poll" guest word and the food_name column; zero picks "人" and
  // food_namc.
  const bool second = lang_flag.load() != 0;
  const std::string t5 = bill.GetString("bill_time", false).substr(0, 5);
  const std::string date = bill.GetString("bill_date", false);
  // Characters six to ten of the stored date. A date of five or fewer characters gives an empty
  // d5.
  const std::string d5 = date.size() > 5 ? date.substr(5, 5) : std::string();
  const std::string amount = F10(bill.GetMoney("bill_sum"));
  const std::string guestWord = second ? "Poll" : "人";
  const std::string station = station_no.Get();
  const std::string op6 = Cut(disp_name.Get(), 6);
  const std::string shop = shop_jc.Get();
  const std::string roomNo = bill.GetString("room_no", false);
  const std::string roomName = bill.GetString("room_name");
  const std::string guests = bill.GetString("poll");
  const int64_t agioAmt = bill.GetMoney("agio_amt");
  const int64_t chargeAmt = bill.GetMoney("charge_amt");

  // ---- header ----
  if (f.reprint) {
    // In the reprint header, nobillno puts six spaces where the number would be. The
    // discount-giver lines are added whenever the discount is non-zero, while the normal header
    // needs it above zero.
    if (f.nobillno) doc.Add(" 17 1" + t5 + Repeat(6, ' ') + amount);
    else doc.Add(" 17 1" + no + " " + t5 + amount);
    if (f.agiouser && agioAmt != 0) {
      doc.Add("  1-14 ");
      doc.Add(" 17 1" + bill.GetString("agio_name", false) + ":" + bill.GetString("agior", false));
    }
    doc.Add("  1-15 ");
    doc.Add(" 51 1" + roomName);
    doc.Add("  0 1 ");
    doc.Add(" 17 1" + shop);
    doc.Add("  1 1" + Cut("重印帐单(" + guests + guestWord + ")" + Repeat(10, ' '), 15) + date + Repeat(6, ' ') +
            station + "-" + disp_name.Get());
  } else if (f.oldtruec) {
    char line[128];
    std::snprintf(line, sizeof line, "  1 1单号:%s%32s", no.c_str(), t5.c_str());
    doc.Add(line);
    doc.Add("  1-1 9");
    doc.Add("  1 1TOTAL:                \x1d\x21\x11" + amount);
    doc.Add(" 34 1" + roomName);
    doc.Add(" 17 1" + shop);
    doc.Add("  0 1" + Repeat(42, '-'));
    doc.Add("  1 1" + Fitted("台号:" + roomNo + Repeat(28, ' '), 32) + date);
    // Takes two characters of the station number from its third on, or nothing when it has two or
    // fewer, then the operator. Station "0103" and operator "AB" give "03-AB", trimmed and then
    // padded on the left to ten characters.
    std::string s = station.substr(std::min<size_t>(2, station.size()), 2) + "-" + op6;
    s = fieldtext::Trim(s);
    if (s.size() < 10) s.insert(0, 10 - s.size(), ' ');
    doc.Add("  1 1" + Fitted("人数:" + guests + guestWord + Repeat(25, ' '), 32) + s);
  } else {
    // The amount line follows the first of these flags that holds: print with nobillno, then
    // print, bigmoney, nobillno, and finally the plain number, time and amount line.
    if (f.print && f.nobillno) {
      doc.Add(" 16 0" + t5 + Repeat(6, ' ') + amount);
    } else if (f.print) {
      doc.Add(" 16 0" + no + " " + t5 + amount);
    } else if (f.bigmoney) {
      doc.Add(" 17 1" + t5);
      doc.Add(" 51 1" + amount);
    } else if (f.nobillno) {
      doc.Add(" 17 1" + t5 + Repeat(6, ' ') + amount);
    } else {
      doc.Add(" 17 1" + no + " " + t5 + amount);
    }
    if (f.agiouser && agioAmt > 0) {
      const std::string who = bill.GetString("agio_name", false) + ":" + bill.GetString("agior", false);
      if (f.print) {
        doc.Add(" 16 0" + who);
      } else {
        doc.Add("  1-13 ");
        doc.Add(" 17 1" + who);
      }
    }
    doc.Add("  1-110");
    doc.Add((f.print ? " 32 0" : f.bigmoney ? " 17 1" : " 51 1") + roomName);
    doc.Add("  1-15");
    doc.Add((f.print ? " 24 0" : " 17 1") + shop);
    const std::string title =
        Cut(roomNo + "结帐单" + "(" + guests + guestWord + (f.print ? ")   " : ")          "), 20);
    if (f.print) {
      doc.Add(" 16 1" + title + d5);
      doc.Add(" 16 1" + station + "-" + op6);
    } else {
      doc.Add("  1 1" + title + d5 + Repeat(6, ' ') + station + "-" + op6);
    }
  }

  // ---- order lines ----
  const std::string rule = f.print ? " 8 1" + Repeat(41, '-') : "  0 1" + Repeat(f.reprint ? 41 : 42, '-');
  // The rule is 41 dashes in the print layout and in a reprint, 42 otherwise. The same rule also
  // closes the order lines.
  doc.Add(rule);
  // Counts only normal lines whose money is above zero; gift, net and left-out lines never add to
  // it.
  int items = 0;
  for (food.GoTop(); OnRecord(food); food.Skip(1)) {
    const std::string name = second ? food.GetString("food_name") : food.GetString("food_namc");
    const std::string unitName = proc.GetUnitName(food.GetString("units", false));
    const std::string unit4 = Fit(unitName, 4);
    const std::string unitShort = Cut(unitName, 4);
    const int amount = food.GetInt("amount");
    const int annul = food.GetInt("annul");
    const int tend = food.GetInt("tend");
    const int64_t lineMoney = food.GetMoney("money");
    enum { kNone, kNormal, kGift, kNet } kind = kNormal;
    // Without noavoid every line prints as normal. With it, a line with annul above zero is left
    // out, and one with tend above zero prints as a gift. A line whose annul plus tend is negative
    // prints its net quantity, or is left out when that net is zero. For example, amount 3, annul
    // -1, tend 0 gives a net line of 2.
    if (f.noavoid) {
      if (annul > 0)
        kind = kNone;
      else if (tend > 0)
        kind = kGift;
      else if (annul + tend < 0)
        kind = amount + annul + tend == 0 ? kNone : kNet;
    }
    if (kind == kNone) continue;
    const std::string lineNo = food.GetString("no", false);
    if (kind == kGift) {
      const std::string q = food.GetString("amount") + unit4;
      // qs is a byte count, so the fitted name leaves exactly as many bytes as the quantity takes
      // before the fixed column.
      const int qs = static_cast<int>(q.size());
      if (f.print)
        doc.Add(" 16 0" + Fitted(name + Repeat(22, ' '), 18 - qs) + q + "(赠送)");
      else
        doc.Add("  1 1" + Fitted(name + Repeat(34, ' '), 34 - qs) + q + "(赠送)");
      continue;
    }
    // A reprint names the tastes of net lines only.
    const std::string tastes = f.reprint && kind != kNet ? std::string() : Tastes(feel, lineNo);
    if (kind == kNet) {
      const int64_t n = amount + annul + tend;
      const int64_t price = food.GetMoney("price");
      const int64_t rate = food.GetInt("rate");
      const int64_t feelMoney = food.GetMoney("feel_money");
      const int64_t feelRate = food.GetInt("feel_rate");
      // Uses integer arithmetic, with each product divided by 100 and cut toward zero. With
      // units_mode 1 the taste charge counts once per line, otherwise once per unit. Price 1000,
      // net 2, rate 90 and a taste of 200 at rate 100 give 1800 + 200 = 2000, or 1800 + 400 =
      // 2200.
      const int64_t net = units_mode.load() == 1 ? price * n * rate / 100 + feelMoney * feelRate / 100
                                                 : price * n * rate / 100 + n * feelMoney * feelRate / 100;
      const std::string q = std::to_string(n) + (f.print ? unitShort : unit4);
      const int qs = static_cast<int>(q.size());
      if (f.print)
        doc.Add(" 16 0" + Fitted(name + tastes + Repeat(30, ' '), 17 - qs) + q + F7(net));
      else
        doc.Add("  1 1" + Fitted(name + tastes + Repeat(30, ' '), 34 - qs) + q + F8(net));
      continue;
    }
    std::string q = food.GetString("amount") + (f.print ? unitShort : unit4);
    // Only a negative amount is marked. When annul and tend are both above zero, the gift mark
    // ends up in front of the cancel mark.
    if (amount < 0) {
      if (annul > 0) q = "(取消)" + q;
      if (tend > 0) q = "(赠送)" + q;
    }
    const int qs = static_cast<int>(q.size());
    if (f.print)
      doc.Add(" 16 0" + Fitted(name + tastes + Repeat(18, ' '), 17 - qs) + q + F7(lineMoney));
    else
      doc.Add("  1 1" + Fitted(name + tastes + Repeat(30, ' '), 34 - qs) + q + F8(lineMoney));
    if (lineMoney > 0) ++items;
  }

  // ---- totals and footer ----
  doc.Add(rule);
  // All total lines share one label prefix: six spaces in the print layout, 25 otherwise.
  const std::string label = f.print ? " 16 0      " : "  1 1" + Repeat(25, ' ');
  char count[64];
  if (f.print) {
    if (f.fooditem) {
      std::snprintf(count, sizeof count, " 16 0共%3d项  ", items);
      doc.Add(count);
    }
    doc.Add(label + "食品价:" + F10(bill.GetMoney("book_amt")));
  } else if (f.fooditem) {
    std::snprintf(count, sizeof count, "  1 1   共%3d项               ", items);
    // With sqn the item-count line stands alone, and no food price line is printed in this layout.
    doc.Add(f.sqn ? std::string(count) : count + std::string("食品价:") + F10(bill.GetMoney("book_amt")));
  } else {
    doc.Add(label + "食品价:" + F10(bill.GetMoney("book_amt")));
  }
  if (chargeAmt != 0) doc.Add(label + "服务费:" + F10(chargeAmt));
  if (agioAmt != 0) doc.Add(label + "折  扣:" + F10(agioAmt));
  doc.Add(label + "总  价:" + F10(bill.GetMoney("bill_sum")));
  doc.Add(f.print ? " 8 1" + Repeat(25, ' ') + Repeat(16, '-') : "  0 1" + Repeat(25, ' ') + Repeat(17, '-'));
  const std::string big = f.print ? " 24 0" : " 17 1";
  // The free-service line appears only when the charge amount is zero. The charge and discount
  // lines above appear only when their amounts are non-zero.
  if (chargeAmt == 0) doc.Add(big + (f.oldtruec ? "     " : "") + "免收服务费");
  if (agioAmt != 0) {
    // Trim drops the padding of the ten-wide text, so the amount follows the label directly.
    const std::string x = fieldtext::Trim(F10(agioAmt));
    const std::string agioNm = bill.GetString("agio_nm");
    // With agioname and a non-empty agio_nm, the discount is shown under that name with a minus
    // sign; otherwise it is shown under the word 折扣.
    doc.Add(big + (f.agioname && !agioNm.empty() ? agioNm + ": -" + x + "元" : "折扣" + x + "元"));
  }
  doc.Add(f.print ? " 8 1" + Repeat(41, '-') : "  0 1" + Repeat(42, '-'));
  const std::string greeting = f.oldtruec ? "  欢　 迎 　惠 　顾" : "    欢　迎　惠　顾";
  doc.Add((f.print ? " 36 0" : " 17 1") + greeting);
  doc.Add(" -1-115");
}

}  // namespace

// The settlement layout, using the flags as they stand when it is called.
void CProc::BuildBillDocument(const std::string& no) { Build(*this, no, Flags()); }

// The reprint layout reads the same current-room images, so they must still hold the bill being
// reprinted.
void CProc::BuildReprintDocument(const std::string& no) { Build(*this, no, Flags::Reprint()); }
