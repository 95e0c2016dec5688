#!/usr/bin/env python3
"""A record file of six-byte values read with numpy and zvalue.storage_to_float64.

Each record is a little-endian 16-bit id and a value of the 48-bit type as six bytes. The
example writes such a file with zvalue.float64_to_storage, then reads it back in two lines.

    python3 examples/python/record_file.py [FILE]
"""
import sys
import tempfile

import numpy

import zvalue

RECORD = numpy.dtype([("id", "<i2"), ("value", "V6")])

if len(sys.argv) > 1:
    path = sys.argv[1]
else:
    path = tempfile.NamedTemporaryFile(suffix=".dat", delete=False).name
    records = numpy.zeros(4, dtype=RECORD)
    records["id"] = [1, 2, 3, 4]
    records["value"] = zvalue.float64_to_storage([30.0, -85.3125491494, 0.1, 1e30])
    records.tofile(path)

records = numpy.fromfile(path, dtype=RECORD)
values = zvalue.storage_to_float64(records["value"])
for record_id, value in zip(records["id"], values):
    print(f"{record_id}\t{zvalue.Real(value)}\t{value!r}")
