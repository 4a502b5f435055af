#!/usr/bin/python3
"""Reads a report's workbook with openpyxl and compares it with the expected cells.

Usage: check_workbook.py WORKBOOK WANT.json
WANT.json is a list of rows, each a list of texts (row 1 the headings). The workbook must
hold exactly one sheet, "Exceldemo", and that many rows; each expected text is a string
cell equal to it (an empty text is an empty cell). Prints what differs; exit 1 then.
"""
import io
import json
import sys

import openpyxl


def main():
    path, want_path = sys.argv[1], sys.argv[2]
    with open(want_path, encoding="utf-8") as f:
        want = json.load(f)
    # Read from the bytes: a path typed without ".xlsx" is still a workbook.
    with open(path, "rb") as f:
        book = openpyxl.load_workbook(io.BytesIO(f.read()))
    problems = []
    if book.sheetnames != ["Exceldemo"]:
        problems.append("sheets %r" % book.sheetnames)
    sheet = book.worksheets[0]
    if sheet.max_row != len(want) and not (len(want) == 0 and sheet.max_row == 1):
        problems.append("%d rows, want %d" % (sheet.max_row, len(want)))
    width = max((len(r) for r in want), default=0)
    if want and sheet.max_column != width:
        problems.append("%d columns, want %d" % (sheet.max_column, width))
    for r, row in enumerate(want, start=1):
        for c, text in enumerate(row, start=1):
            cell = sheet.cell(row=r, column=c)
            if text == "":
                if cell.value not in (None, ""):
                    problems.append("%s holds %r, want empty" % (cell.coordinate, cell.value))
                continue
            if cell.data_type != "s" or not isinstance(cell.value, str):
                problems.append("%s is of type %s (%r), want a string" % (cell.coordinate, cell.data_type, cell.value))
            elif cell.value != text:
                problems.append("%s holds %r, want %r" % (cell.coordinate, cell.value, text))
    for p in problems[:20]:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
