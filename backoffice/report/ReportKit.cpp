/*
 * Implements the report helpers: a search counter per table image, the column adder, the look-up
 * cursor and the taste-text line builder. The counter is a function-local static map keyed by the
 * image's address. Run clears it before each report, and Lookup::Find adds one only for a search
 * it really makes, not for a reused record.
 */
#include "backoffice/report/ReportKit.h"

#include <map>
#include <utility>

#include "common/core/TableImage.h"

namespace bex::report {

namespace {
// Created on first use; keys are addresses, so a count is found only for the very object that was
// counted.
std::map<const TableImage*, int>& Searches() {
  static std::map<const TableImage*, int> counts;
  return counts;
}
}  // namespace

void ResetSearches() { Searches().clear(); }

int SearchesOf(const TableImage& image) {
  auto it = Searches().find(&image);
  return it == Searches().end() ? 0 : it->second;
}

void CountSearch(const TableImage& image) { ++Searches()[&image]; }

void AddColumns(Sink& sink, const std::vector<Column>& columns) {
  for (const Column& c : columns) sink.AddColumn(c.heading, c.width);
}

Lookup::Lookup(TableImage& image, std::string keyField) : image_(image), keyField_(std::move(keyField)) {
  cursor_.Attach(&image_);
  cursor_.GoTop();
}

bool Lookup::Find(const std::string& key) {
  // A stored key is reused only while the cursor stands on a record: not at end and with a record
  // number of at least 1.
  const bool standing = !cursor_.IsEof() && cursor_.GetRecNo() >= 1;
  if (standing && cursor_.GetString(keyField_, false) == key) {
    found_ = true;
    return true;
  }
  CountSearch(image_);
  cursor_.GoTop();
  // Found only when Locate returns 0 and the cursor is not past the last record; a miss leaves
  // found_ false, so Get gives "".
  found_ = cursor_.Locate(keyField_, '=', key) == 0 && !cursor_.IsEof();
  return found_;
}

std::string Lookup::Get(const std::string& field) { return found_ ? cursor_.GetString(field) : std::string(); }

void TasteText::Add(const std::string& entry) {
  // The line's bytes (its own "/" included) and the entry's; the "/" joining them is not counted.
  if (line_.size() + entry.size() > limit_) {
    done_.push_back(line_);
    line_ = entry;
  } else if (line_.empty()) {
    line_ = entry;
  } else {
    line_ += "/" + entry;
  }
}

std::vector<std::string> TasteText::Lines(bool keepEmptyLast) const {
  std::vector<std::string> lines = done_;
  if (keepEmptyLast || !line_.empty()) lines.push_back(line_);
  return lines;
}

}  // namespace bex::report
