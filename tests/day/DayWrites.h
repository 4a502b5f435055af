#pragma once
// How many changes to disk a run of each kind of action makes, and which of them a
// killed run was killed before. An action's first run that ends is counted (the write
// hook of the started station writes its count); each later run is killed before a
// change drawn from the whole count (those not hit yet first), so over many days every
// change of every action is hit. Kept in a file when one is named (scripts/soak names one), else for this run only.
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>

namespace day {

class DayWrites {
 public:
  explicit DayWrites(std::string file);  // "" : nothing kept between runs

  // The changes a run of kind makes (0: not counted yet).
  uint64_t Count(const std::string& kind) const;
  // A counted run of kind made n changes: the count is the largest seen.
  void Learn(const std::string& kind, uint64_t n);
  // A run of kind was killed before change n.
  void Hit(const std::string& kind, uint64_t n);
  // The change to kill the next run of kind before, drawn from those not hit yet while
  // any are left, else from all: 0 while the kind is not counted. Days run at once from
  // the same file each take a different one: KUV_DAY_SPREAD=i takes the i-th not hit yet.
  uint64_t Draw(const std::string& kind, std::mt19937& random) const;
  // Kinds, their count and the distinct changes hit so far.
  const std::map<std::string, std::pair<uint64_t, std::set<uint64_t>>>& All() const { return kinds_; }
  // Adds what this run learned to the file (when one is named), under a lock, so that
  // runs in parallel each add theirs: "kind<TAB>count<TAB>n,n,..." a line.
  void Save() const;

  // Shops kept (keep: a folder): each run of an action only counted, and the shop as it
  // stood before the run of each kind that made the most changes on a business day kept
  // in keep/<kind>-<date>/ with its step, kind and count in step.txt.
  std::string keep;
  bool orderCut = false;  // an order cut short while keeping, once a test
  // One step swept (sweepStep: from a shop kept before it): the other steps skipped, the
  // first run of sweepKind killed before change sweepAt, the others left to end.
  std::string sweepStep, sweepKind;
  uint64_t sweepAt = 0;

 private:
  void Write() const;

  std::string file_;
  unsigned spread_ = 0;  // KUV_DAY_SPREAD, 0: drawn at random
  std::map<std::string, std::pair<uint64_t, std::set<uint64_t>>> kinds_;
};

}  // namespace day
