/*
 * Builds a one-sheet workbook of string cells in a scratch file made by mkstemps, reads the
 * finished file back and deletes the scratch, and only then writes the bytes to the target through
 * WriteWholeFile. Writer failures come back as the writer's error text, target failures as a file
 * cause. Once it exists, the scratch file is unlinked whether the build succeeded or not.
 */
#include "platform/file/Workbook.h"

#include <stdlib.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include "platform/file/File.h"
#include "platform/file/FileSystem.h"

namespace {

std::string ScratchFolder() {
  const char* t = getenv("TMPDIR");
  return t && *t ? t : "/tmp";
}

}  // namespace

WorkbookResult WriteStringWorkbook(const std::string& path, const std::string& sheet,
                                   const std::vector<std::vector<std::string>>& rows) {
  WorkbookResult result;
  std::string folder = ScratchFolder();
  std::string scratch = folder + "/bex-workbook-XXXXXX.xlsx";
  // The 5 keeps the ".xlsx" suffix while the six X's before it are replaced; the descriptor is
  // closed at once because the writer opens the file by name itself.
  int fd = ::mkstemps(scratch.data(), 5);
  if (fd < 0) {
    result.writerError = lxw_strerror(LXW_ERROR_CREATING_TMPFILE);
    return result;
  }
  ::close(fd);
  lxw_workbook_options options = {};
  options.tmpdir = folder.data();
  lxw_workbook* book = workbook_new_opt(scratch.c_str(), &options);
  lxw_error err = book ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
  if (book) {
    lxw_worksheet* ws = workbook_add_worksheet(book, GbkToUtf8(sheet).c_str());
    if (!ws) err = LXW_ERROR_SHEETNAME_ALREADY_USED;
    // The writer drops a blank cell without a format, so a row of empty texts holds one
    // plainly formatted blank cell: otherwise it would vanish from the sheet.
    lxw_format* plain = workbook_add_format(book);
    // The loop stops at the first write error, and each text is converted from GBK to UTF-8 as it
    // is written.
    for (size_t r = 0; ws && err == LXW_NO_ERROR && r < rows.size(); ++r) {
      bool written = false;
      for (size_t c = 0; err == LXW_NO_ERROR && c < rows[r].size(); ++c) {
        if (rows[r][c].empty()) continue;
        err = worksheet_write_string(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                     GbkToUtf8(rows[r][c]).c_str(), nullptr);
        written = true;
      }
      if (!written && err == LXW_NO_ERROR) err = worksheet_write_blank(ws, static_cast<lxw_row_t>(r), 0, plain);
    }
    lxw_error closed = workbook_close(book);
    // The close still runs after a write error so the book is freed; its own result only counts
    // when everything before it succeeded.
    if (err == LXW_NO_ERROR) err = closed;
  }
  std::string bytes;
  if (err == LXW_NO_ERROR && !ReadWholeFile(scratch, &bytes)) err = LXW_ERROR_CREATING_XLSX_FILE;
  ::unlink(scratch.c_str());
  if (err != LXW_NO_ERROR) {
    result.writerError = lxw_strerror(err);
    return result;
  }
  RemoveStaleTemporaries(path);
  if (!WriteWholeFile(path, bytes)) {
    result.fileCause = FailureCause();
    return result;
  }
  result.ok = true;
  return result;
}
