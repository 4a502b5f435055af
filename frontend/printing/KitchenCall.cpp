// Kitchen calls: hold, fire or rush one order line or every line of the room. Each call
// prints a ticket for the dish's printer and copies for its category's summary printers,
// then writes the new state into the room's food file and the image.
#include "frontend/printing/KitchenCall.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "common/core/CodeList.h"
#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "frontend/printing/KitchenTicket.h"
#include "frontend/printing/PrintHooks.h"
#include "frontend/printing/TicketText.h"
#include "common/core/RoomFiles.h"
#include "platform/file/File.h"
#include "storage/FieldText.h"

using fieldtext::Trim;

namespace kitchencall {

namespace {

// Hold, fire and rush. Each maps to a Member of ticket texts and to its own state rules in OnLine
// and OnTable.
enum class Call { kHold, kFire, kRush };

// The verdict on one line: its new state, or a refusal's message, or neither (ignored).
struct Verdict {
  // The new value for the line's sent field.
  int next = 0;  // 0: no change
  std::string refusal;
};

// The ShowInfo mode that shows the call menu; ShowInfo's return is the choice RunChoice acts on.
constexpr int kKitchenCallMode = 18;

struct Member {
  const char* lineMark;    // header 2 of a one-line call
  const char* tableMark;   // header 2 of a whole-table call
  const char* title;       // the call ticket's title (the rush's takes the count)
  const char* copyTitle;   // copies of a one-line call
  const char* summaryText; // header 2 of a whole-table summary
  const char* summaryTitle;
  // The sent value whose lines a summary gathers: 4 for hold, 5 for fire, 6 for rush.
  int summaryState;
};

// Static instances, one per call; any call other than hold or fire gets the rush's texts.
const Member& MemberOf(Call call) {
  static const Member hold{" 叫起 ", " 叫起 ", "  叫  起", "  叫起总单", "  叫 起 总 单 ", "  叫起总单", 4};
  static const Member fire{"  ", " 来得 ", "  来  得", "  来得总单", "  来 得 总 单 ", "  来得总单", 5};
  static const Member rush{" 追菜 ", " 追菜 ", "  追菜第%d次", "  追菜总单", "  追 菜 总 单 ", "  追菜总单", 6};
  return call == Call::kHold ? hold : call == Call::kFire ? fire : rush;
}

// The rush title carries the rush count, next minus 5: next 6 prints 1, 7 prints 2 and 8 prints 3.
std::string Title(Call call, int next) {
  if (call != Call::kRush) return MemberOf(call).title;
  return "  追菜第" + std::to_string(next - 5) + "次";
}

// Line keys compare trimmed and upper-cased, so padding and letter case never separate a line from
// its tastes.
std::string Key(const std::string& no) { return fieldtext::Upper(Trim(no)); }

std::string FoodFile(const std::string& room) { return rooms::RoomFile("food", room); }

void Say(CProc& proc, const std::string& text) { printing::Prompts().message(proc, text); }

// Hold and fire: the tastes joined with nothing between them, a new record when the next
// would pass 20 bytes.
std::vector<std::string> JoinedTastes(const std::vector<std::string>& texts) {
  // With tastes of 8, 8 and 6 bytes, 8+8 is 16 and fits, but 16+6 is 22 and passes 20. The first
  // record holds the first two tastes and the second holds the third. No tastes give no records.
  std::vector<std::string> lines;
  std::string acc;
  for (const std::string& t : texts) {
    if (acc.size() + t.size() > ticket::kTasteWidth) {
      lines.push_back(" 16 0" + acc);
      acc = t;
    } else {
      acc += t;
    }
  }
  // Flushes the last group; the loop flushes a group only when the next taste overflows it.
  if (!acc.empty()) lines.push_back(" 16 0" + acc);
  return lines;
}

// The rush: "/" before every taste; the last record is printed plain.
std::vector<std::string> SlashedTastes(const std::vector<std::string>& texts) {
  std::vector<std::string> lines = ticket::TasteLines("", texts, false, ticket::kTasteWidth, " 16 1   ");
  // Each record from TasteLines starts with the 8-character lead passed above, so substr(8) strips
  // exactly that lead before " 16 0" goes in front.
  if (!lines.empty()) lines.back() = " 16 0" + lines.back().substr(8);
  return lines;
}

// The call ticket of the food image's current line in the kitchen ticket buffer.
void BuildCallTicket(CProc& proc, ticket::Builder& t, CMemDbf& food, const std::string& mark, const std::string& title,
                     bool slashed) {
  // Remembers the line so the cursor can be put back at the end, because CallTable keeps walking
  // the same cursor after this returns.
  const int record = food.GetRecNo();
  const tickettext::LineText line = tickettext::Read(proc, food, true);
  const std::string room = cur_room_no.Get();
  t.Start(room + "  " + line.user_name + line.enter_time, room + mark + line.dish);
  t.Title(title);
  t.RoomLines(room);
  t.Add(" 16 1", tickettext::StationPart() + "-" + printline::Cut(disp_name.Get(), 6) + "   " +
                     tickettext::DayAndTime(proc.GetDateString(), proc.GetTimeString()));
  t.Add(" 16 0", line.user_name + "      " + tickettext::DayAndTime(line.enter_date, line.enter_time));
  t.Separator();
  t.AddAll(ticket::DishLines(line.dish, line.money, feature.prindept.load() != 0));
  if (!line.memo.empty()) t.Add(" 24 1", line.memo);
  std::vector<std::string> texts;
  // Tastes go on the ticket only while printone is on; otherwise the ticket shows the dish and
  // memo alone.
  if (feature.printone.load() != 0) {
    CMemDbf feel;
    feel.Attach(&images.cur_feel);
    for (feel.GoTop(); !feel.IsEof(); feel.Skip(1)) {
      // A taste belongs to the line by its no field and is printed only when its print field is
      // nonzero.
      if (Key(feel.GetString("no", false)) != Key(line.key) || feel.GetInt("print") == 0) continue;
      if (slashed) {
        texts.push_back(tickettext::TasteText(proc, feel, " "));
      } else {
        // The plain form runs amount, unit name and taste name together. GetUnitName also leaves
        // units_mode set for this unit.
        texts.push_back(Trim(feel.GetString("amount", false)) + proc.GetUnitName(feel.GetString("units", false)) +
                        Trim(feel.GetString("feel_name", false)));
      }
    }
  }
  t.AddAll(slashed ? SlashedTastes(texts) : JoinedTastes(texts));
  t.Footer(proc.scratch);
  t.Add(" -1-1");
  food.Go(record);
}

// States below 3 or above 9 get no change and no message. Hold and fire move 3 and each other's
// state to their own: fire turns 3 or 4 into 5. Each refuses a line already in its own state, at
// 9, or rushed (6 to 8). A rush counts 6, 7, 8: 3 to 5 become 6, 6 becomes 7 and 7 becomes 8,
// while 8 or 9 is refused.
Verdict OnLine(Call call, int sent) {
  if (sent < 3 || sent > 9) return {};
  switch (call) {
    case Call::kHold:
      if (sent == 3 || sent == 5) return {4, ""};
      if (sent == 4) return {0, "已叫起!"};
      if (sent == 9) return {0, "已出品,不能再叫起!"};
      return {0, "已追单,不能再叫起"};
    case Call::kFire:
      if (sent == 3 || sent == 4) return {5, ""};
      if (sent == 5) return {0, "已来得!"};
      if (sent == 9) return {0, "已出品!"};
      return {0, "已追单"};
    case Call::kRush:
      if (sent == 8) return {0, "已追单3次!"};
      if (sent == 9) return {0, "已出品!"};
      return {sent < 6 ? 6 : sent + 1, ""};
  }
  return {};
}

// Refused lines are skipped silently because only the next state counts. A whole-table hold moves
// 3 and 5 to 4 and leaves 4 and 6 to 9 alone.
int OnTable(Call call, int sent) {
  // A whole-table fire takes only held lines.
  if (call == Call::kFire) return sent == 4 ? 5 : 0;
  return OnLine(call, sent).next;
}

// Acts on the first line in the room's food image whose key matches. Record numbers start at 1, so
// 0 means no match and the call does nothing.
void CallLine(CProc& proc, Call call, const std::string& key) {
  CMemDbf food;
  food.Attach(&images.cur_food);
  int record = 0;
  for (food.GoTop(); !food.IsEof() && record == 0; food.Skip(1))
    if (Key(food.GetString("no", false)) == Key(key)) record = food.GetRecNo();
  if (record == 0) return;
  food.Go(record);
  const Verdict v = OnLine(call, food.GetInt("sent"));
  if (!v.refusal.empty()) {
    Say(proc, v.refusal);
    return;
  }
  if (v.next == 0) return;
  // The file first: a call the file cannot keep prints nothing.
  CDbf file;
  int cause = file.Open(FoodFile(food.GetString("room_no", false)));
  // The image's record number is used as the file's record number. A file with fewer records than
  // that counts as a failure before anything is printed.
  if (cause == 0 && static_cast<int>(file.RecordCount()) < record) cause = causeGeneric;
  if (cause != 0) {
    Say(proc, CProc::GetFileErrorText(cause));
    return;
  }
  const Member& m = MemberOf(call);
  const std::string p = Trim(food.GetString("print_no", false));
  // A line without a printer number gets no tickets, but its new state is still written.
  if (!p.empty()) {
    ticket::Builder t(proc);
    BuildCallTicket(proc, t, food, m.lineMark, Title(call, v.next), call == Call::kRush);
    std::string routed = p;
    if (feature.printone.load() != 0) {
      t.SaveFor(p, true);
      // routed is the printer the ticket goes to after redirection for the current floor; it stays
      // p while printone is off.
      routed = ticket::Redirect(p, cur_floor_no.Get(), true).number;
    }
    // The tastes went out with the order (2 or 3): the local ticket leaves them there.
    if (call == Call::kRush && routed == "LL") proc.PrintLocalOrder({record}, " 追单", true);
    if (feature.printsum.load() != 0) {
      t.SetTitle(m.copyTitle);
      for (const std::string& n : tickettext::Pairs(tickettext::SummaryPrinters(food.GetString("kind_no", false))))
        t.SaveFor(n, true);
    }
  }
  // The file is written before the image, so a failed write leaves this screen's state as the file
  // has it.
  file.Go(record);
  cause = printing::WriteSentState(file, v.next);
  if (cause != 0) {
    Say(proc, CProc::GetFileErrorText(cause));
    return;
  }
  food.Go(record);
  food.SetInt("sent", v.next);
  Say(proc, "已通知厨房!");
}

// Prints one summary for printerNo. It covers every line of the room at the call's summary state
// whose category lists printerNo, not only the lines this call changed. The header's user and time
// come from the first such line; with none, nothing is printed.
void Summary(CProc& proc, Call call, const std::string& printerNo) {
  const Member& m = MemberOf(call);
  CMemDbf food, feel;
  food.Attach(&images.cur_food);
  feel.Attach(&images.cur_feel);
  for (food.GoTop(); !food.IsEof() && food.GetInt("sent") != m.summaryState; food.Skip(1)) {}
  if (food.IsEof()) return;
  const tickettext::LineText head = tickettext::Read(proc, food);
  const std::string room = cur_room_no.Get();
  ticket::Builder t(proc);
  t.Start(room + "  " + head.user_name + head.enter_time, room + m.summaryText);
  t.Title(m.summaryTitle);
  t.RoomLines(room);
  t.Add(" 16 1", tickettext::StationPart() + "-" + printline::Cut(disp_name.Get(), 6) + "   " +
                     tickettext::DayAndTime(proc.GetDateString(), proc.GetTimeString()));
  t.Add(" 16 0", head.user_name + "      " + tickettext::DayAndTime(head.enter_date, head.enter_time));
  t.Separator();
  const bool withMoney = feature.prindept.load() != 0;
  for (food.GoTop(); !food.IsEof(); food.Skip(1)) {
    if (food.GetInt("sent") != m.summaryState) continue;
    // Whole printer numbers: "3124" holds 31 and 24, never 12.
    if (!codelist::HasCode(tickettext::SummaryPrinters(food.GetString("kind_no", false)), printerNo)) continue;
    const int record = food.GetRecNo();
    const tickettext::LineText line = tickettext::Read(proc, food);
    t.AddAll(ticket::DishLines(line.dish, line.money, withMoney));
    std::vector<std::string> texts;
    for (feel.GoTop(); !feel.IsEof(); feel.Skip(1))
      if (Key(feel.GetString("no", false)) == Key(line.key) && feel.GetInt("print") != 0)
        texts.push_back(tickettext::TasteText(proc, feel, " "));
    t.AddAll(ticket::TasteLines(line.memo, texts, true));
    // Puts the cursor back on the line after reading it and its tastes, so the walk continues from
    // there.
    food.Go(record);
  }
  t.Footer(proc.scratch);
  t.Add(" -1-1");
  if (call == Call::kRush) t.NameAfterFloor16();
  t.SaveFor(printerNo, false, true);
}

// Changes every eligible line in the image first and builds a call ticket for each. It then prints
// the summaries and only then writes the file.
void CallTable(CProc& proc, Call call) {
  CMemDbf bill, food;
  bill.Attach(&images.cur_bill);
  bill.GoTop();
  // The room comes from the current bill's first record, or from the current room number when the
  // bill image is empty.
  const std::string room = bill.IsEof() ? cur_room_no.Get() : bill.GetString("room_no", false);
  // The file first: a call the file cannot keep prints nothing.
  CDbf file;
  const int opened = file.Open(FoodFile(room));
  if (opened != 0) {
    Say(proc, CProc::GetFileErrorText(opened));
    return;
  }
  const Member& m = MemberOf(call);
  food.Attach(&images.cur_food);
  std::vector<std::pair<int, int>> before;  // record, state: taken back where the file refuses
  for (food.GoTop(); !food.IsEof(); food.Skip(1)) {
    const int sent = food.GetInt("sent");
    const int next = OnTable(call, sent);
    if (next == 0) continue;
    before.emplace_back(food.GetRecNo(), sent);
    food.SetInt("sent", next);
    const std::string p = Trim(food.GetString("print_no", false));
    if (p.empty()) continue;
    ticket::Builder t(proc);
    BuildCallTicket(proc, t, food, m.tableMark, Title(call, next), call == Call::kRush);
    // Call tickets are saved for their printer only while printone is on.
    if (feature.printone.load() != 0) t.SaveFor(p, true);
  }
  // Distinct summary printers in order of first appearance, taken from every line now at the
  // summary state.
  std::vector<std::string> printers;
  for (food.GoTop(); !food.IsEof(); food.Skip(1)) {
    if (food.GetInt("sent") != m.summaryState) continue;
    for (const std::string& n : tickettext::Pairs(tickettext::SummaryPrinters(food.GetString("kind_no", false))))
      if (std::find(printers.begin(), printers.end(), n) == printers.end()) printers.push_back(n);
  }
  if (feature.printsum.load() != 0)
    for (const std::string& n : printers) Summary(proc, call, n);
  if (file.RecordCount() > 0) {
    for (file.GoTop(); !file.IsEof(); file.Skip(1)) {
      // The file's own sent values decide, walked in file order, so where the image and the file
      // disagree the file's state rules.
      const int next = OnTable(call, file.GetInt("sent"));
      if (next == 0) continue;
      const int cause = printing::WriteSentState(file, next);
      if (cause != 0) {
        // The lines the file did not get keep their state on this screen too.
        const int from = static_cast<int>(file.RecNo());
        for (const auto& [record, sent] : before) {
          if (record < from) continue;
          food.Go(record);
          food.SetInt("sent", sent);
        }
        Say(proc, CProc::GetFileErrorText(cause));
        return;
      }
    }
  }
  Say(proc, "已通知厨房!");
}

}  // namespace

// Returns whether the choice was a call. Choices 1 to 4 need the cookroom flag and do nothing
// without it. Choices 5 and 6 always run, and anything else returns false.
bool RunChoice(CProc& proc, int choice, const std::string& key) {
  const bool cookroom = feature.cookroom.load() != 0;
  switch (choice) {
    case 1: if (cookroom) proc.HoldLine(key); return cookroom;
    case 2: if (cookroom) proc.HoldTable(key); return cookroom;
    case 3: if (cookroom) proc.FireLine(key); return cookroom;
    case 4: if (cookroom) proc.FireTable(key); return cookroom;
    case 5: proc.RushLine(key); return true;
    case 6: proc.RushTable(key); return true;
    default: return false;
  }
}

}  // namespace kitchencall

using kitchencall::Call;

// The menu's choice goes straight to RunChoice; its result is not used here.
void CProc::KitchenCallDialog(const std::string& key) {
  kitchencall::RunChoice(*this, ShowInfo(kitchencall::kKitchenCallMode, "", ""), key);
}

void CProc::HoldLine(const std::string& key) { kitchencall::CallLine(*this, Call::kHold, key); }
void CProc::FireLine(const std::string& key) { kitchencall::CallLine(*this, Call::kFire, key); }
void CProc::RushLine(const std::string& key) { kitchencall::CallLine(*this, Call::kRush, key); }
// Table calls act on the room held in the current images; the key is not used.
void CProc::HoldTable(const std::string&) { kitchencall::CallTable(*this, Call::kHold); }
void CProc::FireTable(const std::string&) { kitchencall::CallTable(*this, Call::kFire); }
void CProc::RushTable(const std::string&) { kitchencall::CallTable(*this, Call::kRush); }
