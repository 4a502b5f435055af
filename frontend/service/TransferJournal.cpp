// The steps of a table transfer that survive a kill, and their journal. Order of the
// writes (after the target is claimed, its holder marked and a free target's working set
// made):
//   1. the journal (state "target"), holding every record the transfer appends;
//   2. the target's bill record (free target), order lines, tastes and payments, each
//      skipped when the table already holds them;
//   3. the journal again (state "source");
//   4. the target's status 3 (free target), then the source's status 1, its amount blank;
//   5. the journal removed.
// A free target whose row is still below 3 has had nothing kept: its working set is
// made again before step 2.
#include "frontend/service/TransferJournal.h"

#include "common/core/Globals.h"
#include "common/core/Journal.h"
#include "platform/file/FileSystem.h"
#include "storage/FieldText.h"

namespace transfer {
namespace {

std::string Folder() { return tmp_path.Get() + "\\move"; }

const char* const kKinds[] = {"bill", "food", "feel", "pay"};

std::string FileName(const char* kind, const std::string& room) { return kind + room + ".KUV"; }

void SetRecords(journal::Entries& e, const std::string& name, const rooms::Records& r) {
  e.Set(name, journal::ToHex(r.bytes));
  e.Set(name + "_count", std::to_string(r.count));
}

bool GetRecords(const journal::Entries& e, const std::string& name, rooms::Records* r) {
  r->count = fieldtext::ParseInt(e.Get(name + "_count"));
  return r->count >= 0 && journal::FromHex(e.Get(name), &r->bytes) && (r->count == 0) == r->bytes.empty();
}

bool ReadJournal(const journal::Entries& e, Journal* j) {
  for (int i = 0; i < 4; ++i)
    j->before[i] = static_cast<uint32_t>(fieldtext::ParseInt(e.Get(std::string("before_") + kKinds[i])));
  // Written whole, so a journal missing a part was never a transfer's.
  return split::GetHead(e, j) && journal::FromHex(e.Get("bill"), &j->bill) &&
         GetRecords(e, "food", &j->food) && GetRecords(e, "feel", &j->feel) && GetRecords(e, "pay", &j->pay);
}

// Appends the records unless the table already holds them: it holds `before` records
// when they are still to come, `before` + count once they are in. false otherwise, or
// when the append fails (the cause in the last-error code).
bool AppendOnce(CDbf& table, uint32_t before, const std::string& records, int count) {
  if (count == 0) return true;
  table.ReadCount();
  const uint32_t now = table.RecordCount();
  if (now == before + static_cast<uint32_t>(count)) return true;
  if (now != before) {
    LastErrorCode() = causeGeneric;
    return false;
  }
  return split::Append(table, records, count);
}

// The room's status, or -1 when readroom.KUV or the row cannot be read.
int RoomStatus(const std::string& room) {
  CDbf readroom;
  if (const int cause = readroom.Open(run_path + "\\readroom.KUV"); cause != 0) {
    LastErrorCode() = cause;
    return -1;
  }
  return rooms::FindRoom(readroom, room) ? readroom.GetInt("status") : -1;
}

// Finishes one transfer with `held` claimed by the caller; the other room is claimed here
// when a step needs it. 0 finished, 1 left for a later claim.
int Finish(CProc& proc, Journal j, const std::string& held) {
  split::Finishing finishing(proc, "上次 " + j.source + " 转台到 " + j.target + " 未完成", held);
  return finishing.Run(
      j, JournalPath(j.source),
      [&] {
        const int status = RoomStatus(j.target);
        if (status < 0) return std::string("readroom.KUV");
        if (j.freeTarget && status < 3 && proc.CreateRoomFiles(j.target) != 0) return FileName("food", j.target);
        TargetFiles files;
        const std::string failed = OpenTarget(j.target, &files);
        return failed.empty() ? TargetSteps(j, files) : failed;
      },
      [&] { return WriteJournal(j); }, [&] { return StatusSteps(j); }, [&] { return RemoveJournal(j); });
}

}  // namespace

std::string JournalPath(const std::string& source) { return Folder() + "\\move" + source + ".jnl"; }

bool WriteJournal(const Journal& j) {
  journal::Entries e;
  split::PutHead(j, &e);
  for (int i = 0; i < 4; ++i) e.Set(std::string("before_") + kKinds[i], std::to_string(j.before[i]));
  e.Set("bill", journal::ToHex(j.bill));
  SetRecords(e, "food", j.food);
  SetRecords(e, "feel", j.feel);
  SetRecords(e, "pay", j.pay);
  return rooms::EnsureFolder(Folder()) && journal::Write(JournalPath(j.source), e);
}

bool RemoveJournal(const Journal& j) { return journal::Remove(JournalPath(j.source)); }

std::string OpenTarget(const std::string& target, TargetFiles* f) {
  CDbf* const tables[] = {&f->bill, &f->food, &f->feel, &f->pay};
  for (int i = 0; i < 4; ++i)
    if (const int cause = tables[i]->Open(rooms::RoomFile(kKinds[i], target)); cause != 0) {
      LastErrorCode() = cause;
      return FileName(kKinds[i], target);
    }
  return "";
}

std::string TargetSteps(const Journal& j, TargetFiles& f) {
  if (j.freeTarget && !AppendOnce(f.bill, j.before[0], j.bill, j.bill.empty() ? 0 : 1))
    return FileName("bill", j.target);
  if (!AppendOnce(f.food, j.before[1], j.food.bytes, j.food.count)) return FileName("food", j.target);
  if (!AppendOnce(f.feel, j.before[2], j.feel.bytes, j.feel.count)) return FileName("feel", j.target);
  if (!AppendOnce(f.pay, j.before[3], j.pay.bytes, j.pay.count)) return FileName("pay", j.target);
  return "";
}

std::string StatusSteps(const Journal& j) {
  CDbf readroom;
  if (const int cause = readroom.Open(run_path + "\\readroom.KUV"); cause != 0) {
    LastErrorCode() = cause;
    return "readroom.KUV";
  }
  bool written = rooms::FindRoom(readroom, j.target) &&
                 (readroom.GetInt("status") >= 3 || readroom.SetInt("status", 3)) &&
                 rooms::FindRoom(readroom, j.source);
  if (written && (readroom.GetInt("status") != 1 || !readroom.GetString("bill_amt").empty()))
    written = readroom.SetString("bill_amt", " ") && readroom.SetInt("status", 1);
  if (written) return "";
  if (LastErrorCode() == 0) LastErrorCode() = causeGeneric;
  return "readroom.KUV";
}

int FinishTransfers(CProc& proc, const std::string& room) {
  return split::FinishEach(Folder(), "move", room, [&](const journal::Entries& e) {
    Journal j;
    return ReadJournal(e, &j) ? Finish(proc, j, fieldtext::Trim(room)) : 0;
  });
}

}  // namespace transfer
