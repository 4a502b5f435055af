#pragma once
// The pieces every report is made of: the cell writer, the name look-up that searches
// only when the key changes, the search count a test reads, and the taste texts of the
// menu reports.
#include <string>
#include <vector>

#include "backoffice/report/ReportSink.h"
#include "storage/MemDbf.h"

class TableImage;

namespace bex::report {

// ---- searches, counted per table image for the whole run of one report ----
void ResetSearches();
int SearchesOf(const TableImage& image);
void CountSearch(const TableImage& image);

// Cells of the list: the column counter advances for every column, also where the cell
// stays empty; the row counter only when the caller says so.
class Rows {
 public:
  explicit Rows(Sink& sink) : sink_(sink) {}
  // The next column's cell on the current row.
  void Cell(const std::string& text) { sink_.SetListText(row_, column_++, text); }
  // A cell at a given column of the current row; the counter then stands after it.
  void CellAt(int column, const std::string& text) {
    column_ = column;
    Cell(text);
  }
  // Lines of one column from the current row down; the row ends after the last.
  void Lines(int column, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      sink_.SetListText(row_, column, line);
      Next();
    }
  }
  void Next() {
    ++row_;
    column_ = 0;
  }
  int row() const { return row_; }

 private:
  Sink& sink_;
  int row_ = 0;
  int column_ = 0;
};

struct Column {
  const char* heading;
  int width;
};
void AddColumns(Sink& sink, const std::vector<Column>& columns);

// A cursor on a second table that finds the record of a key. The key is compared with
// the cursor's own key as stored first: an equal key reuses the record standing there,
// any other key searches from the first record (counted).
class Lookup {
 public:
  Lookup(TableImage& image, std::string keyField);
  // true when a record of the key was found.
  bool Find(const std::string& key);
  // A field of the record found, trimmed; "" when the last Find found nothing.
  std::string Get(const std::string& field);
  CMemDbf& cursor() { return cursor_; }

 private:
  TableImage& image_;
  std::string keyField_;
  CMemDbf cursor_;
  bool found_ = false;
};

// Runs each on every record of the cursor's table whose field equals value, from the first
// record on, in file order; through the block index when byIndex.
template <typename F>
void EachMatch(CMemDbf& cursor, const std::string& field, const std::string& value, bool byIndex, F&& each) {
  cursor.GoTop();
  auto locate = [&] {
    return byIndex ? cursor.LocateByIndex(field, '=', value) : cursor.Locate(field, '=', value);
  };
  for (int found = locate(); found == 0 && !cursor.IsEof(); found = locate()) {
    const int at = cursor.GetRecNo();
    each();
    cursor.Go(at);
    cursor.Skip(1);
  }
}

// The taste text of one food or requirement type: entries joined by "/", cut into lines
// at entry boundaries (never inside a character). A line takes the next entry while its
// bytes and the entry's stay within the limit, the "/" between them not counted; an
// entry longer than the limit by itself starts a line of its own, and coming first
// leaves the first line empty.
class TasteText {
 public:
  explicit TasteText(size_t limit) : limit_(limit) {}
  void Add(const std::string& entry);
  // The lines; the line being built is the last one when keepEmptyLast or not empty.
  std::vector<std::string> Lines(bool keepEmptyLast) const;

 private:
  size_t limit_;
  std::vector<std::string> done_;
  std::string line_;
};

// The reports, each filling the sink from the table images.
void ReportWorkers(CProc& proc, Sink& sink);
void ReportManagers(CProc& proc, Sink& sink);
void ReportMembers(CProc& proc, Sink& sink);
void ReportFoodDepts(CProc& proc, Sink& sink);
void ReportRequirements(CProc& proc, Sink& sink);
void ReportReasons(CProc& proc, Sink& sink);
void ReportWeather(CProc& proc, Sink& sink);
void ReportUnits(CProc& proc, Sink& sink);
void ReportPayments(CProc& proc, Sink& sink);
void ReportRooms(CProc& proc, Sink& sink);
void ReportFoodKinds(CProc& proc, Sink& sink);
void ReportFoodGroups(CProc& proc, Sink& sink);
void ReportFoods(CProc& proc, Sink& sink);
void ReportFoodTastes(CProc& proc, Sink& sink);
void ReportRequirementTastes(CProc& proc, Sink& sink);

}  // namespace bex::report
