# The six-byte storage form of arrays: to float64 exactly, back rounded, and a record file read
# with numpy.fromfile.
import numpy
import pytest
from hypothesis import given, strategies as st

import zvalue
from zvalue import Real


@given(st.lists(st.binary(min_size=6, max_size=6), max_size=50))
def test_storage_to_float64_is_each_values_float(patterns):
    raw = numpy.frombuffer(b"".join(patterns), dtype=numpy.uint8).reshape(len(patterns), 6)
    expected = [float(Real.from_bytes(p)) for p in patterns]
    assert zvalue.storage_to_float64(raw).tolist() == expected
    assert zvalue.storage_to_float64(raw.view("V6").reshape(len(patterns))).tolist() == expected
    back = zvalue.float64_to_storage(expected, as_uint8=True)
    assert [Real.from_bytes(b.tobytes()) for b in back] == [Real.from_bytes(p) for p in patterns]


def test_a_record_file_in_two_lines(tmp_path):
    values = [Real("30"), Real("-85.3125491494"), Real("1e-30"), Real(0)]
    path = tmp_path / "records.dat"
    path.write_bytes(b"".join(i.to_bytes(2, "little") + v.to_bytes() for i, v in enumerate(values)))
    records = numpy.fromfile(path, dtype=[("id", "<i2"), ("value", "V6")])
    assert zvalue.storage_to_float64(records["value"]).tolist() == [float(v) for v in values]
    assert records["id"].tolist() == [0, 1, 2, 3]


def test_shapes_rounding_and_failures():
    grid = numpy.array([[0.1, -2.5], [1e30, 2.0**-130]])
    storage = zvalue.float64_to_storage(grid)
    assert storage.dtype == numpy.dtype("V6") and storage.shape == (2, 2)
    assert zvalue.float64_to_storage(grid, as_uint8=True).shape == (2, 2, 6)
    back = zvalue.storage_to_float64(storage)
    assert back.shape == (2, 2)
    assert back.tolist() == [[float(Real(0.1)), -2.5], [float(Real(1e30)), 0.0]]
    with pytest.raises(zvalue.RangeError, match=r"1e\+39 at index \(1, 0\) is beyond the range"):
        zvalue.float64_to_storage([[1.0, 2.0], [1e39, numpy.inf]])
    with pytest.raises(ValueError, match=r"not a number at index \(1,\)"):
        zvalue.float64_to_storage([1.0, numpy.nan])
    with pytest.raises(TypeError, match="dtype V6, or of uint8 with a last axis of 6"):
        zvalue.storage_to_float64(numpy.zeros((3, 5), dtype=numpy.uint8))
