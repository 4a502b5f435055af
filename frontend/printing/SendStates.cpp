// Send states of order lines: new lines reach the room's files, the files follow the
// images' states below 3, and the send pipeline runs the steps in their order.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "common/core/TableImage.h"
#include "frontend/printing/PrintHooks.h"
#include "frontend/printing/TicketText.h"
#include "platform/file/File.h"
#include "storage/FieldText.h"

namespace {

std::string Key(const std::string& no) { return fieldtext::Upper(fieldtext::Trim(no)); }

// One raw append; 0 when the record reached the file, else the failure's cause.
int AppendRaw(CDbf& file, const std::string& raw) {
  if (!file.IsOpen()) return causeGeneric;
  const uint32_t before = file.RecordCount();
  printing::WritePoint();
  try {
    file.AppendRecords(raw, 1);
  } catch (const CFileException& e) {
    return e.m_cause != causeNone ? e.m_cause : causeGeneric;
  } catch (const CDbf::err& e) {
    return e.m_cause != causeNone ? e.m_cause : causeGeneric;
  }
  return file.RecordCount() == before + 1 ? 0 : causeGeneric;
}

// Record numbers of the live records of a table, grouped by their key, in order.
std::map<std::string, std::vector<int>> RecordsByKey(CDbf& c) {
  std::map<std::string, std::vector<int>> byKey;
  if (c.RecordCount() == 0) return byKey;
  for (c.GoTop(); !c.IsEof(); c.Skip(1)) byKey[Key(c.GetString("no", false))].push_back(static_cast<int>(c.RecNo()));
  return byKey;
}

}  // namespace

int printing::WriteSentState(CDbf& file, int state) {
  WritePoint();
  try {
    LastErrorCode() = 0;
    if (!file.SetInt("sent", state)) return LastErrorCode() != 0 ? LastErrorCode() : causeGeneric;
  } catch (const CFileException& e) {
    return e.m_cause != causeNone ? e.m_cause : causeGeneric;
  } catch (const CDbf::err& e) {
    return e.m_cause != causeNone ? e.m_cause : causeGeneric;
  }
  return 0;
}

void CProc::UploadNewLines() {
  CMemDbf food, feel;
  food.Attach(&images.cur_food);
  feel.Attach(&images.cur_feel);
  CDbf& foodFile = dbf[kRoomFood];
  CDbf& feelFile = dbf[kRoomFeel];
  for (food.GoTop(); !food.IsEof(); food.Skip(1)) {
    if (food.GetInt("sent") >= 1) continue;
    const int line = food.GetRecNo();
    const std::string key = Key(food.GetString("no", false));
    int cause = 0;
    // The tastes first, each already at 1; one that does not reach the file stays at 0
    // with its line, so the next send offers them again in the same order.
    for (feel.GoTop(); !feel.IsEof() && cause == 0; feel.Skip(1)) {
      if (Key(feel.GetString("no", false)) != key || feel.GetInt("sent") >= 1) continue;
      feel.SetInt("sent", 1);
      cause = AppendRaw(feelFile, feel.ReadRecords(1));
      if (cause != 0) feel.SetInt("sent", 0);
    }
    if (cause == 0) {
      food.Go(line);
      food.SetInt("sent", 1);
      cause = AppendRaw(foodFile, food.ReadRecords(1));
      if (cause != 0) food.SetInt("sent", 0);
    }
    if (cause != 0) {
      printing::Prompts().message(*this, GetFileErrorText(cause));
      return;
    }
    food.Go(line);
  }
}

void CProc::SyncSentStates() {
  // Order lines by position: the files get them in image order.
  CMemDbf food;
  food.Attach(&images.cur_food);
  CDbf& foodFile = dbf[kRoomFood];
  if (foodFile.IsOpen()) {
    const int inFile = static_cast<int>(foodFile.RecordCount());
    for (food.GoTop(); !food.IsEof(); food.Skip(1)) {
      const int r = food.GetRecNo();
      if (r > inFile) break;
      foodFile.Go(r);
      const int now = food.GetInt("sent");
      const int old = foodFile.GetInt("sent");
      if (old >= 3 || now == old) continue;
      if (Key(foodFile.GetString("no", false)) != Key(food.GetString("no", false))) continue;
      // A refused write is said once; the image keeps its state, so the next sync tries again.
      if (const int cause = printing::WriteSentState(foodFile, now); cause != 0) {
        printing::Prompts().message(*this, GetFileErrorText(cause));
        return;
      }
    }
  }
  // Tastes by key: the n-th taste of a line in the image is its n-th in the file, however
  // the tastes of several lines were interleaved or taken off.
  CMemDbf feel;
  feel.Attach(&images.cur_feel);
  CDbf& feelFile = dbf[kRoomFeel];
  if (!feelFile.IsOpen()) return;
  const std::map<std::string, std::vector<int>> inFile = RecordsByKey(feelFile);
  std::map<std::string, size_t> seen;
  for (feel.GoTop(); !feel.IsEof(); feel.Skip(1)) {
    const std::string key = Key(feel.GetString("no", false));
    const size_t n = seen[key]++;
    auto it = inFile.find(key);
    if (it == inFile.end() || n >= it->second.size()) continue;
    feelFile.Go(it->second[n]);
    const int now = feel.GetInt("sent");
    const int old = feelFile.GetInt("sent");
    if (old >= 3 || now == old) continue;
    if (const int cause = printing::WriteSentState(feelFile, now); cause != 0) {
      printing::Prompts().message(*this, GetFileErrorText(cause));
      return;
    }
  }
}




int CProc::SendToKitchen(SendKind kind, std::string* info) {
  const int opened = OpenRoomTablesIfLocked(cur_room_no.Get());
  if (opened != 0) {
    std::string text;
    if (opened == 1) text = openfileerrstr.Get();
    else if (opened == 2) text = fileisunlockerrstr.Get();
    else text = GetFileErrorText(opened);
    if (info != nullptr) *info = text;
    return opened;
  }
  CMemDbf bill;
  bill.Attach(&images.cur_bill);
  bill.GoTop();
  scratch = bill.IsEof() ? std::string() : bill.GetString("reasonname", true);
  UploadNewLines();
  PrintKitchenOrders();
  switch (kind) {
    case SendKind::kOrder:
      break;
    case SendKind::kWithoutSummary:
      tickettext::MoveSentStates(images.cur_food, 2, 3);
      tickettext::MoveSentStates(images.cur_feel, 2, 3);
      break;
    case SendKind::kWithSummary:
    case SendKind::kSettle:
    case SendKind::kBillView:
      PrintKitchenSummary();
      break;
  }
  SyncSentStates();
  if (kind == SendKind::kSettle) SettleAndPrintBill();
  CloseRoomTables();
  return 0;
}
