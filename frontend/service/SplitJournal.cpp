// The steps of a split that survive a kill, and their journal. Order of the writes:
//   1. the journal (state "target"), holding every record the split writes;
//   2. the target's readroom.KUV row (holder marks, status 3 for a free target), its bill
//      record, the moved line, the tastes: each skipped when the target has it;
//   3. the journal again (state "source");
//   4. the source line lowered or removed, its tastes removed;
//   5. the journal removed.
// A free target whose row is still below 3 has had nothing written: its files are made
// again before step 2.
#include "frontend/service/SplitJournal.h"

#include "common/core/Globals.h"
#include "common/core/Journal.h"
#include "frontend/printing/PrintHooks.h"
#include "common/core/RoomFiles.h"
#include "platform/file/FileSystem.h"
#include "storage/FieldText.h"

namespace split {
namespace {

using rooms::OnRecord;

// Every split journal lives in this one folder; JournalPath names each by its source room, and
// FinishEach lists split*.jnl here.
std::string Folder() { return tmp_path.Get() + "\\split"; }

// Fills j from the entries; the chain stops at the first part that fails, and a split that is not
// whole must also carry its lowered record, since SourceSteps writes it.
bool ReadJournal(const journal::Entries& e, Journal* j) {
  j->whole = e.Get("whole") == "1";
  j->tasteCount = fieldtext::ParseInt(e.Get("taste_count"));
  // Written whole, so a journal missing a part was never a split's.
  return GetHead(e, j) && journal::FromHex(e.Get("key"), &j->key) &&
         journal::FromHex(e.Get("target_key"), &j->targetKey) && journal::FromHex(e.Get("line"), &j->line) &&
         !j->line.empty() && journal::FromHex(e.Get("lowered"), &j->lowered) &&
         journal::FromHex(e.Get("tastes"), &j->tastes) && journal::FromHex(e.Get("bill"), &j->bill) &&
         (j->whole || !j->lowered.empty());
}

bool HasKey(CDbf& table, const std::string& key) {
  // Compares the key as stored, untrimmed, so the journal's keys must match the field's padding; a
  // hit lets a repeated step skip its append.
  for (table.GoTop(); OnRecord(table); table.Skip(1))
    if (table.GetString("no", false) == key) return true;
  return false;
}

// Marks every record whose key is `key` deleted and packs; false when a write failed.
bool RemoveKey(CDbf& table, const std::string& key) {
  // any records whether a record was marked, so Pack runs only then; with no matching record the
  // call succeeds, which lets a repeated removal pass.
  bool any = false;
  for (table.GoTop(); OnRecord(table); table.Skip(1)) {
    if (table.GetString("no", false) != key) continue;
    if (!table.Delete()) return false;
    any = true;
  }
  return !any || table.Pack();
}

// The name told to the operator: kind "food" and room "12" give "food12.KUV".
std::string FileName(const char* kind, const std::string& room) { return kind + room + ".KUV"; }

// Finishes one split with `held` claimed by the caller; the other room is claimed here
// when a step needs it. 0 finished, 1 left for a later claim.
int Finish(CProc& proc, Journal j, const std::string& held) {
  // held is the room the caller already claimed; Finishing claims the other only when its steps
  // run.
  Finishing finishing(proc, "上次 " + j.source + " 分单到 " + j.target + " 未完成", held);
  return finishing.Run(
      j, JournalPath(j.source),
      [&] {
        TargetFiles files;
        std::string failed;
        // A target with no row, a closed room or files not made leaves failed empty, so
        // readroom.KUV is named.
        if (OpenTarget(proc, j.target, j.freeTarget, &files, &failed) != Opened::kOpen)
          return failed.empty() ? std::string("readroom.KUV") : failed;
        return TargetSteps(j, files);
      },
      [&] { return WriteJournal(j); },
      [&] {
        CDbf food, feel;
        std::string failed = OpenRoomFile("food", j.source, &food);
        if (failed.empty()) failed = OpenRoomFile("feel", j.source, &feel);
        return failed.empty() ? SourceSteps(j, food, feel) : failed;
      },
      [&] { return RemoveJournal(j); });
}

}  // namespace

// Room "12" gives tmp_path\split\split12.jnl.
std::string JournalPath(const std::string& source) { return Folder() + "\\split" + source + ".jnl"; }

bool Append(CDbf& table, const std::string& records, int count) {
  // No records, such as a line without tastes, succeed without touching the table.
  if (count == 0) return true;
  try {
    table.AppendRecords(records, count);
    return true;
  } catch (const CFileException& e) {
    // An exception without a cause is stored as causeGeneric, so the last-error code is never
    // causeNone after a failed append.
    LastErrorCode() = e.m_cause != causeNone ? e.m_cause : causeGeneric;
    return false;
  }
}

bool WriteJournal(const Journal& j) {
  journal::Entries e;
  PutHead(j, &e);
  e.Set("key", journal::ToHex(j.key));
  e.Set("target_key", journal::ToHex(j.targetKey));
  e.Set("whole", j.whole ? "1" : "0");
  e.Set("lowered", journal::ToHex(j.lowered));
  e.Set("line", journal::ToHex(j.line));
  e.Set("tastes", journal::ToHex(j.tastes));
  e.Set("taste_count", std::to_string(j.tasteCount));
  e.Set("bill", journal::ToHex(j.bill));
  return rooms::EnsureFolder(Folder()) && journal::Write(JournalPath(j.source), e);
}

bool RemoveJournal(const Journal& j) { return journal::Remove(JournalPath(j.source)); }

std::string OpenRoomFile(const char* kind, const std::string& room, CDbf* table) {
  const int cause = table->Open(rooms::RoomFile(kind, room));
  if (cause == 0) return "";
  LastErrorCode() = cause;
  return FileName(kind, room);
}

Opened OpenTarget(CProc& proc, const std::string& target, bool mayMake, TargetFiles* f, std::string* failed) {
  failed->clear();
  if (const int cause = f->readroom.Open(run_path + "\\readroom.KUV"); cause != 0) {
    LastErrorCode() = cause;
    *failed = "readroom.KUV";
    return Opened::kFileFailed;
  }
  if (!rooms::FindRoom(f->readroom, target)) return Opened::kNotMade;
  f->status = f->readroom.GetInt("status");
  if (f->status > 4) return Opened::kClosedRoom;
  // Only a free target still below status 3 has its files made; a row raised to 3 by an earlier
  // run keeps what that run wrote.
  f->made = mayMake && f->status < 3;
  if (f->made && proc.CreateRoomFiles(target) != 0) return Opened::kNotMade;
  *failed = OpenRoomFile("bill", target, &f->bill);
  if (failed->empty()) *failed = OpenRoomFile("food", target, &f->food);
  if (failed->empty()) *failed = OpenRoomFile("feel", target, &f->feel);
  return failed->empty() ? Opened::kOpen : Opened::kFileFailed;
}

std::string TargetSteps(const Journal& j, TargetFiles& f) {
  // Holder marks first; status goes to 3 only for a free target still below 3, and a failed write
  // stops the chain before the later ones.
  const bool marked = f.readroom.SetString("work_no", station_no.Get()) &&
                      f.readroom.SetString("user_name", rooms::HolderName()) &&
                      (!j.freeTarget || f.readroom.GetInt("status") >= 3 || f.readroom.SetInt("status", 3));
  if (!marked) return "readroom.KUV";
  if (j.freeTarget) {
    // The count is read fresh so a bill appended by an earlier run is seen and not appended twice.
    f.bill.ReadCount();
    if (f.bill.RecordCount() == 0 && !Append(f.bill, j.bill, 1)) return FileName("bill", j.target);
  }
  if (!HasKey(f.food, j.targetKey) && !Append(f.food, j.line, 1)) return FileName("food", j.target);
  // The tastes are appended together and tested by the target key, so any taste of that key
  // already there skips the whole group.
  if (j.tasteCount > 0 && !HasKey(f.feel, j.targetKey) && !Append(f.feel, j.tastes, j.tasteCount))
    return FileName("feel", j.target);
  return "";
}

std::string SourceSteps(const Journal& j, CDbf& food, CDbf& feel) {
  // Only the first record with the source key is handled; with none found the loop just ends and
  // the tastes are still removed.
  for (food.GoTop(); OnRecord(food); food.Skip(1)) {
    if (food.GetString("no", false) != j.key) continue;
    // A whole split deletes and packs the line; otherwise a record already equal to lowered is
    // left, else lowered is written over it.
    const bool written = j.whole ? food.Delete() && food.Pack()
                                 : food.GetRecords(1) == j.lowered || food.PutRecord(j.lowered);
    if (!written) return FileName("food", j.source);
    break;
  }
  return RemoveKey(feel, j.key) ? "" : FileName("feel", j.source);
}

int FinishSplits(CProc& proc, const std::string& room) {
  // A journal that does not read as a split's counts as finished (0); the trimmed room is the one
  // the caller holds.
  return FinishEach(Folder(), "split", room, [&](const journal::Entries& e) {
    Journal j;
    return ReadJournal(e, &j) ? Finish(proc, j, fieldtext::Trim(room)) : 0;
  });
}

void PutHead(const MoveHead& h, journal::Entries* e) {
  e->Set("state", h.state == MoveHead::kSource ? "source" : "target");
  e->Set("source", h.source);
  e->Set("target", h.target);
  e->Set("free", h.freeTarget ? "1" : "0");
}

bool GetHead(const journal::Entries& e, MoveHead* h) {
  const std::string state = e.Get("state");
  h->state = state == "source" ? MoveHead::kSource : MoveHead::kTarget;
  h->source = e.Get("source");
  h->target = e.Get("target");
  h->freeTarget = e.Get("free") == "1";
  return (state == "source" || state == "target") && rooms::PlainRoomName(h->source) &&
         rooms::PlainRoomName(h->target);
}

int FinishEach(const std::string& folder, const std::string& prefix, const std::string& roomIn,
               const std::function<int(const journal::Entries&)>& finish) {
  const std::string room = fieldtext::Trim(roomIn);
  if (!rooms::PlainRoomName(room)) return 0;
  int left = 0;
  // A journal folder not made yet holds no journal: that is no file error.
  const int before = LastErrorCode();
  const std::vector<std::string> names = ListFolder(folder + "\\" + prefix + "*.jnl");
  LastErrorCode() = before;
  for (const std::string& name : names) {
    journal::Entries e;
    MoveHead head;
    // Unreadable journals, bad heads and journals of other rooms are skipped; left |= finish(e)
    // gives 1 once any one stays unfinished.
    if (!journal::Read(folder + "\\" + name, &e) || !GetHead(e, &head) ||
        (head.source != room && head.target != room))
      continue;
    left |= finish(e);
  }
  return left;
}

void Tell(CProc& proc, const std::string& text) { printing::Prompts().message(proc, text); }

bool Finishing::Claimed(const std::string& room) {
  // The caller's room needs no claim; any earlier claim is released first, so this object holds at
  // most one claim besides the caller's.
  if (room == held_) return true;
  claim_.Release();
  if (rooms::ClaimRoom(room, &claim_) == 0) return true;
  Tell(proc_, what_ + ",房台 " + room + " 正在使用,请稍后再试!");
  return false;
}

int Finishing::FailedOn(const std::string& file) {
  Tell(proc_, what_ + "!\n" + file + " " + CProc::GetFileErrorText(FailureCause()));
  return 1;
}

int Finishing::Done() {
  Tell(proc_, what_ + ",已补完!\n请告知厨房。");
  return 0;
}

int Finishing::Run(MoveHead& head, const std::string& journalPath, const std::function<std::string()>& targetSteps,
                   const std::function<bool()>& moveOn, const std::function<std::string()>& sourceSteps,
                   const std::function<bool()>& remove) {
  if (head.state == MoveHead::kTarget) {
    // If the journal write fails, the journal on disk still says target, and a later run repeats
    // the target's steps, which skip what is done.
    if (!Claimed(head.target)) return 1;
    if (const std::string failed = targetSteps(); !failed.empty()) return FailedOn(failed);
    head.state = MoveHead::kSource;
    if (!moveOn()) return FailedOn(journalPath);
  }
  if (!Claimed(head.source)) return 1;
  std::string failed = sourceSteps();
  // The journal goes only after the source's steps succeed; failing to remove it names the journal
  // path.
  if (failed.empty() && !remove()) failed = journalPath;
  return failed.empty() ? Done() : FailedOn(failed);
}

}  // namespace split

int CProc::FinishSplit(const std::string& room) { return split::FinishSplits(*this, room); }
