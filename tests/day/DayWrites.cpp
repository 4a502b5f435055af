/*
 * Keeps, for each action kind, the largest count of disk changes seen and the set of changes a
 * killed run was stopped before. The constructor reads this from a tab-separated file, and Save
 * merges it back into that file. Draw picks the next change from this state, preferring ones not
 * hit yet. Save re-reads the file under a lock, so runs in parallel add to one another rather than
 * overwrite.
 */
#include "tests/day/DayWrites.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace day {

DayWrites::DayWrites(std::string file) : file_(std::move(file)) {
  // A value that does not parse gives 0, which leaves Draw drawing at random.
  if (const char* spread = std::getenv("KUV_DAY_SPREAD")) spread_ = static_cast<unsigned>(std::strtoul(spread, nullptr, 10));
  if (file_.empty()) return;
  std::ifstream in(file_);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string kind, count, hits;
    // Lines lacking a kind or a count are skipped. A repeated kind takes the later count but keeps
    // the hits of both lines.
    if (!std::getline(fields, kind, '\t') || !std::getline(fields, count, '\t')) continue;
    std::getline(fields, hits);
    auto& entry = kinds_[kind];
    entry.first = std::strtoull(count.c_str(), nullptr, 10);
    std::istringstream numbers(hits);
    for (std::string n; std::getline(numbers, n, ',');)
      if (!n.empty()) entry.second.insert(std::strtoull(n.c_str(), nullptr, 10));
  }
}

uint64_t DayWrites::Count(const std::string& kind) const {
  const auto it = kinds_.find(kind);
  return it == kinds_.end() ? 0 : it->second.first;
}

void DayWrites::Learn(const std::string& kind, uint64_t n) {
  auto& entry = kinds_[kind];
  if (n > entry.first) entry.first = n;
}

void DayWrites::Hit(const std::string& kind, uint64_t n) { kinds_[kind].second.insert(n); }

uint64_t DayWrites::Draw(const std::string& kind, std::mt19937& random) const {
  const uint64_t total = Count(kind);
  if (total == 0) return 0;
  // A change not hit yet first, so that a soak reaches every one.
  std::vector<uint64_t> left;
  const auto it = kinds_.find(kind);
  for (uint64_t n = 1; n <= total; ++n)
    if (it->second.second.count(n) == 0) left.push_back(n);
  const uint64_t drawn = random();  // drawn either way, so a seed's other draws stay as they were
  if (left.empty()) return 1 + drawn % total;
  // With spread_ = 3 and left = {2, 5}, the index is (3 - 1) % 2 = 0, giving change 2.
  return spread_ > 0 ? left[(spread_ - 1) % left.size()] : left[drawn % left.size()];
}

void DayWrites::Save() const {
  if (file_.empty()) return;
  const int lock = open((file_ + ".lock").c_str(), O_CREAT | O_RDWR, 0644);
  if (lock >= 0) flock(lock, LOCK_EX);
  // Reading the file inside the lock picks up what other runs saved meanwhile: Learn keeps the
  // larger count and Hit unions the sets.
  DayWrites merged(file_);
  for (const auto& [kind, entry] : kinds_) {
    merged.Learn(kind, entry.first);
    for (uint64_t n : entry.second) merged.Hit(kind, n);
  }
  merged.Write();
  if (lock >= 0) close(lock);
}

void DayWrites::Write() const {
  std::ofstream out(file_ + ".new");
  for (const auto& [kind, entry] : kinds_) {
    out << kind << '\t' << entry.first << '\t';
    bool first = true;
    for (uint64_t n : entry.second) {
      out << (first ? "" : ",") << n;
      first = false;
    }
    out << '\n';
  }
  out.close();
  std::rename((file_ + ".new").c_str(), file_.c_str());
}

}  // namespace day
