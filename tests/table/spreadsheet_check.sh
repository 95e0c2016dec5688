#!/usr/bin/env bash
# zvalue-table --decimal-comma against LibreOffice Calc in a Russian locale: a sheet saved as
# such a spreadsheet saves CSV (byte order mark, semicolons, decimal commas, CR LF, a header, a
# note over two lines) goes through the program, and Calc, converting the result headless, must
# find numbers in the columns betta, c, x and z of each valid row; and numbers that Calc saves
# as shown, their thousands grouped, go through the program as the same numbers without groups.
#
#   tests/table/spreadsheet_check.sh [PROGRAM]     (PROGRAM: build/zvalue-table unless given)
set -euo pipefail
cd "$(dirname "$0")/../.."
program=$(readlink -f "${1:-build/zvalue-table}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '\xef\xbb\xbfУгол;Примечание;c\r\n0,5;обычная;10\r\n30;"две\r\nстроки";12,25\r\n-1,5E2;"с ""кавычками""; и точкой с запятой";-0,5\r\n1e20;;1\r\n' \
  > "$work/sheet.csv"
LC_ALL=C.UTF-8 "$program" --fields 1,3 --decimal-comma "$work/sheet.csv" > "$work/results.csv"

# Semicolons, quotes, UTF-8, from row 1, the columns as Calc guesses them, Russian (1049).
HOME="$work" LC_ALL=C.UTF-8 timeout 300 soffice --headless --norestore \
  --infilter="CSV:59,34,76,1,,1049" --convert-to fods --outdir "$work" "$work/results.csv" \
  > "$work/soffice.log" 2>&1 || { cat "$work/soffice.log" >&2; exit 1; }

# The other way: Calc in a Russian locale saves formatted numbers as shown, their thousands
# grouped with U+00A0, and zvalue-table reads them as the same numbers without the groups.
cat > "$work/grouped.fods" <<'SHEET'
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
  xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
  xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
  xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
  office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:automatic-styles>
  <number:number-style style:name="N1" number:language="ru" number:country="RU">
   <number:number number:decimal-places="1" number:min-integer-digits="1" number:grouping="true"/>
  </number:number-style>
  <number:number-style style:name="N0" number:language="ru" number:country="RU">
   <number:number number:decimal-places="0" number:min-integer-digits="1" number:grouping="true"/>
  </number:number-style>
  <style:style style:name="ce1" style:family="table-cell" style:data-style-name="N1"/>
  <style:style style:name="ce0" style:family="table-cell" style:data-style-name="N0"/>
 </office:automatic-styles>
 <office:body><office:spreadsheet><table:table table:name="Sheet1">
  <table:table-row>
   <table:table-cell table:style-name="ce1" office:value-type="float" office:value="1234.5"/>
   <table:table-cell table:style-name="ce0" office:value-type="float" office:value="10"/>
  </table:table-row>
  <table:table-row>
   <table:table-cell table:style-name="ce0" office:value-type="float" office:value="-12345678"/>
   <table:table-cell table:style-name="ce1" office:value-type="float" office:value="1000.5"/>
  </table:table-row>
 </table:table></office:spreadsheet></office:body></office:document>
SHEET
HOME="$work" LC_ALL=C.UTF-8 timeout 300 soffice --headless --norestore \
  --convert-to "csv:Text - txt - csv (StarCalc):59,34,76,1,,1049" --outdir "$work" \
  "$work/grouped.fods" > "$work/soffice.log" 2>&1 || { cat "$work/soffice.log" >&2; exit 1; }
shown=$(< "$work/grouped.csv")
if [ "$shown" != $'1\xc2\xa0234,5;10\n-12\xc2\xa0345\xc2\xa0678;1\xc2\xa0000,5' ]; then
  echo "Calc saved the grouped numbers as $(od -c "$work/grouped.csv"), not with U+00A0" >&2
  exit 1
fi
grouped=$(LC_ALL=C.UTF-8 "$program" --decimal-comma "$work/grouped.csv" | cut -d';' -f3-)
plain=$(printf '1234,5;10\n-12345678;1000,5\n' | LC_ALL=C.UTF-8 "$program" --decimal-comma |
  cut -d';' -f3-)
if [ "$grouped" != "$plain" ]; then
  printf 'zvalue-table read the grouped numbers as\n%s\nnot as\n%s\n' "$grouped" "$plain" >&2
  exit 1
fi

python3 - "$work/results.fods" <<'PYTHON'
import re
import sys

content = open(sys.argv[1], encoding="utf-8").read()
rows = []
for row in re.findall(r"<table:table-row[^>]*>(.*?)</table:table-row>", content, re.S):
    cells = []
    for attributes, body in re.findall(
            r"<table:table-cell([^>]*?)(?:/>|>(.*?)</table:table-cell>)", row, re.S):
        kind = re.search(r'office:value-type="(\w+)"', attributes)
        value = re.search(r'office:value="([^"]+)"', attributes)
        text = re.sub(r"<[^>]+>", "", body or "").strip()
        cells.append((kind.group(1) if kind else "", value.group(1) if value else text))
    if cells:
        rows.append(cells[:5])

wanted = [
    [("string", "betta"), ("string", "c"), ("string", "branch"), ("string", "x"), ("string", "z")],
    [("float", 0.5), ("float", 10), ("string", "smaller"), ("float", 0.499980961532),
     ("float", -0.56)],
    [("float", 30), ("float", 12.25), ("string", "greater"), ("float", 30), ("float", -85.31)],
    [("float", -150), ("float", -0.5), ("string", "smaller"), ("float", 129.903810567),
     ("float", -785.76)],
    [("float", 1e20), ("float", 1), ("string", "greater"), ("float", 1e20),
     ("string", "Вне диапазона")],
]
failed = False
for number, (row, expected) in enumerate(zip(rows, wanted), 1):
    for (kind, value), (wanted_kind, wanted_value) in zip(row, expected):
        same = kind == wanted_kind and (float(value) == wanted_value if kind == "float"
                                        else value == wanted_value)
        if not same:
            print(f"row {number}: Calc read {kind} {value!r}, not {wanted_kind} {wanted_value!r}",
                  file=sys.stderr)
            failed = True
if len(rows) != len(wanted):
    print(f"Calc read {len(rows)} rows, not {len(wanted)}", file=sys.stderr)
    failed = True
sys.exit(1 if failed else 0)
PYTHON
echo "LibreOffice Calc reads the numbers of zvalue-table --decimal-comma as numbers," \
  "and zvalue-table those that Calc saves with grouped thousands"
