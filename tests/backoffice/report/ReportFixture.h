#pragma once
// The reports run against table images built from CSV, into a sink that keeps what the
// list would hold; the result shown as text for golden files.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "backoffice/report/ReportSink.h"
#include "backoffice/shell/Proc.h"
#include "backoffice/shell/State.h"

namespace reporttest {

inline std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// The list as the report dialog keeps it: a row beyond the count adds rows up to it.
class VectorSink : public bex::report::Sink {
 public:
  void ClearList() override {
    columns.clear();
    rows.clear();
    ++clears;
  }
  void AddColumn(const std::string& heading, int width) override { columns.emplace_back(heading, width); }
  void SetListText(int row, int column, const std::string& text) override {
    if (row < 0 || column < 0) return;
    if (static_cast<size_t>(row) >= rows.size()) rows.resize(static_cast<size_t>(row) + 1);
    std::vector<std::string>& r = rows[static_cast<size_t>(row)];
    if (static_cast<size_t>(column) >= r.size()) r.resize(static_cast<size_t>(column) + 1);
    r[static_cast<size_t>(column)] = text;
  }
  // The cell's text ("" for one never written).
  std::string Cell(size_t row, size_t column) const {
    return row < rows.size() && column < rows[row].size() ? rows[row][column] : "";
  }

  std::vector<std::pair<std::string, int>> columns;
  std::vector<std::vector<std::string>> rows;
  int clears = 0;
};

// Headings with widths, then each row's cells in brackets (trailing blanks visible),
// in UTF-8; the frame's time of day shown as hh:mm:ss.
std::string Show(const VectorSink& sink, const bex::report::Frame& frame);

// A run of the report with every table image not given empty.
struct Table {
  TableImage bex::Images::*image;
  std::string csv;  // UTF-8
};

class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Fills the images and runs the report.
  void Load(const std::vector<Table>& tables);
  bool Run(int code);

  bex::CProc proc;
  VectorSink sink;
  bex::report::Frame frame;
  std::vector<std::string> boxes;  // message boxes shown, UTF-8
};

}  // namespace reporttest
