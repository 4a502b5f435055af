// kuvtab: builds .KUV tables from CSV and dumps them back as CSV.
#include <cstdio>
#include <iostream>
#include <string>

#include "tools/kuvtab/KuvTable.h"

namespace {

// Printed to standard output for --help or -h, and to standard error with exit code 2 for any
// other unrecognised command line.
const char kHelp[] =
    "usage: kuvtab build IN.csv OUT.KUV   make a table from a CSV file\n"
    "       kuvtab dump IN.KUV [OUT.csv]  print a table as CSV (or write it to OUT.csv)\n"
    "\n"
    "CSV is UTF-8. The first row defines the fields, one cell each:\n"
    "  name:C:20       text, 20 bytes of GBK, left-aligned and blank-padded\n"
    "  amount:N:10:2   number, 10 wide with 2 decimals, right-aligned (decimals optional)\n"
    "  disp_flag:L:1   logical, T, F or blank\n"
    "  open_date:D:8   date, YYYYMMDD or blank\n"
    "Every further row is one record. A deleted record has one extra cell in front\n"
    "holding \"*\":  *,0101,...  dump writes deleted records the same way.\n"
    "Names are stored upper-case and dumped lower-case. Text that GBK cannot hold, or that\n"
    "does not fit its field, is refused with the line and field named; nothing is cut.\n"
    "Text values lose trailing blanks when dumped, numbers are dumped as stored\n"
    "(with all their decimals).\n";

// Exit code 1 means the command was understood but failed; code 2 is kept for usage errors.
int Fail(const std::string& message) {
  std::cerr << "kuvtab: " << message << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Help wins even when more arguments follow.
  if (argc >= 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::cout << kHelp;
    return 0;
  }
  std::string error;
  // build needs exactly two paths; any other count falls through to the usage text.
  if (argc == 4 && std::string(argv[1]) == "build") {
    if (!kuvtab::BuildKuvFile(argv[2], argv[3], &error)) return Fail(error);
    return 0;
  }
  if ((argc == 3 || argc == 4) && std::string(argv[1]) == "dump") {
    std::string csv;
    if (!kuvtab::DumpKuvFile(argv[2], &csv, &error)) return Fail(error);
    // With an output path the CSV goes through WriteFileBytes, so a failed dump leaves no
    // half-written CSV file.
    if (argc == 4) {
      if (!kuvtab::WriteFileBytes(argv[3], csv, &error)) return Fail(error);
    } else {
      std::cout << csv;
      // The flush is checked so that a failed write to standard output, such as a closed pipe,
      // still gives a non-zero exit.
      if (!std::cout.flush()) return Fail("cannot write to standard output");
    }
    return 0;
  }
  std::cerr << kHelp;
  return 2;
}
