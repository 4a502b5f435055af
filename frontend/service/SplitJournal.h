#pragma once
// A split under way between two rooms. Its journal, written before the first write to
// either room, holds every record the split writes, so each step can be repeated: the
// target's steps (holder marks, bill, moved line, tastes), each skipped when the target
// already has it, then the source's (line lowered or removed, tastes removed). Whoever
// next claims either room finishes it.
#include <functional>
#include <string>
#include <utility>

#include "common/core/Journal.h"
#include "common/core/Proc.h"
#include "common/core/RoomFiles.h"
#include "storage/Dbf.h"

namespace split {

// What the journal of every move of lines between two rooms (a split, a transfer) holds
// first.
struct MoveHead {
  enum State { kTarget, kSource };  // the steps still to make start with these
  State state = kTarget;
  std::string source, target;  // room numbers, trimmed
  bool freeTarget = false;     // the target is opened by the move
};
void PutHead(const MoveHead& head, journal::Entries* entries);
// false when the head is not whole.
bool GetHead(const journal::Entries& entries, MoveHead* head);
// Finishes, by finish, each journal folder\<prefix>*.jnl whose head names the room as
// source or target; 0 none left, 1 one still unfinished.
int FinishEach(const std::string& folder, const std::string& prefix, const std::string& room,
               const std::function<int(const journal::Entries&)>& finish);

struct Journal : MoveHead {
  std::string key;             // the source line's key
  std::string targetKey;       // the moved line's key in the target
  bool whole = false;          // every ordered portion moves: the source line goes
  std::string lowered;         // the source line's record after the split (not whole)
  std::string line;            // the moved line's record
  std::string tastes;          // the moved tastes' records
  int tasteCount = 0;
  std::string bill;            // the free target's bill record
};

// Appends count records in one append; false when it failed (the cause in the
// last-error code).
bool Append(CDbf& table, const std::string& records, int count);

// tmp_path\split\split<source>.jnl
std::string JournalPath(const std::string& source);
bool WriteJournal(const Journal& j);
bool RemoveJournal(const Journal& j);

// The target's files: its readroom.KUV row (the cursor on it) and its working files.
struct TargetFiles {
  CDbf readroom, bill, food, feel;
  int status = 0;     // the row's status when opened
  bool made = false;  // its working files were made
};
enum class Opened { kOpen, kClosedRoom, kNotMade, kFileFailed };
// Opens them; with mayMake, a target whose row is still below 3 gets its working files
// made first. kClosedRoom: status above 4; kNotMade: no row, or the files not made;
// kFileFailed: *failed names the file (the cause in the last-error code).
Opened OpenTarget(CProc& proc, const std::string& target, bool mayMake, TargetFiles* files, std::string* failed);
// "" or the file's name (the cause in the last-error code).
std::string OpenRoomFile(const char* kind, const std::string& room, CDbf* table);

// The target's steps, each skipped when made: "" or the file that failed.
std::string TargetSteps(const Journal& j, TargetFiles& files);
// The source's steps: "" or the file that failed.
std::string SourceSteps(const Journal& j, CDbf& food, CDbf& feel);

// The finishing of an operation a stopped station left between two rooms, one of them
// (held) claimed by the caller: the other is claimed when a step needs it, and the
// operator is told what was under way and how it ended.
class Finishing {
 public:
  // what: "上次 <source> <verb> <target> 未完成".
  Finishing(CProc& proc, std::string what, std::string held)
      : proc_(proc), what_(std::move(what)), held_(std::move(held)) {}
  // True when the room is claimed; else the operator is told which room holds it.
  bool Claimed(const std::string& room);
  // A file that failed (its cause in the last-error code) told; 1.
  int FailedOn(const std::string& file);
  // Told as finished; 0.
  int Done();
  // The steps in their order, each "" or the file that failed: with the target claimed
  // its steps (state target), then the journal moved on to the source's (by moveOn, the
  // state already set); with the source claimed its steps, then the journal removed.
  // 0 finished, 1 left for a later claim (told).
  int Run(MoveHead& head, const std::string& journalPath, const std::function<std::string()>& targetSteps,
          const std::function<bool()>& moveOn, const std::function<std::string()>& sourceSteps,
          const std::function<bool()>& remove);

 private:
  CProc& proc_;
  std::string what_, held_;
  rooms::RoomClaim claim_;
};

// Finishes the splits whose journals name the room (held by the caller) as source or
// target; 0 none left, 1 one still unfinished. The operator is told either way.
int FinishSplits(CProc& proc, const std::string& room);
// Tells the operator (a prompt tests can answer).
void Tell(CProc& proc, const std::string& text);

}  // namespace split
