/*
 * Builds .KUV table bytes from CSV through kuvtab's parser and encoder, throwing
 * std::runtime_error with kuvtab's message when either step fails.
 */
#include "tests/support/KuvTables.h"

#include <stdexcept>

#include "tests/support/TempDir.h"
#include "tools/kuvtab/KuvTable.h"

std::string TableBytes(const std::string& csv) {
  kuvtab::Table table;
  std::string error, bytes;
  if (!kuvtab::TableFromCsv(csv, &table, &error)) throw std::runtime_error(error);
  if (!kuvtab::EncodeKuv(table, kuvtab::Date{2024, 1, 1}, &bytes, &error)) throw std::runtime_error(error);
  return bytes;
}

std::string DemoTableBytes(const std::string& relative) {
  return TableBytes(ReadTextFile(SourceDir() + "/data/" + relative));
}
