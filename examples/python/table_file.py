#!/usr/bin/env python3
"""A file of pairs read as zvalue-table reads it: row by row, and as columns.

    python3 examples/python/table_file.py [FILE]

Without FILE it writes a small file of pairs, one of them no number. zvalue.table_rows reads
the file one block at a time, so that a file of any size takes the same memory; zvalue.table
gives the whole table, whose columns are numpy arrays or a pandas DataFrame.
"""
import pathlib
import sys
import tempfile

import zvalue

if len(sys.argv) > 1:
    path = pathlib.Path(sys.argv[1])
else:
    with tempfile.NamedTemporaryFile("w", suffix=".csv", delete=False, encoding="utf-8") as file:
        file.write("betta;c\n30;10\n0,5;1\n90;100\nthirty;10\n")
    path = pathlib.Path(file.name)
name = path.name if len(sys.argv) > 1 else "pairs.csv"

# Row by row: the header first, then one tuple of cells a record.
branches = {}
with zvalue.table_rows(path, name=name) as rows:
    header = next(rows)
    for row in rows:
        branch = row[header.index("branch")]
        branches[branch] = branches.get(branch, 0) + 1
print("branches:", ", ".join(f"{branch} {count}" for branch, count in sorted(branches.items())))
for message in rows.messages:
    print(message)
print("status:", rows.status)

# The whole table as columns: x as float64, exactly, the other cells as text.
table = zvalue.table(path, name=name)
columns = table.columns()
print("x:", columns["x"].tolist())
try:
    import pandas  # noqa: F401
except ImportError:
    print("(pandas is not installed: no DataFrame)")
else:
    print(table.to_dataframe().to_string())
