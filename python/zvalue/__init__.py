"""zvalue: the exact 48-bit arithmetic of zvalue and its evaluation of z, for Python and numpy.

    >>> import zvalue
    >>> zvalue.evaluate("30", "10").text
    '-85.31'
    >>> zvalue.Real("0.1") + 1
    Real('1.1')

Every result is the same to the last bit as that of the programs zvalue and zvalue-table, of
the C library libzvalue and of the web module: they all run the same code.
"""

import numpy as _numpy

from ._zvalue import Answer, RangeError, Real, __version__, cos, evaluate, exp, ln, sin
from . import _zvalue

__all__ = [
    "Answer", "RangeError", "Real", "evaluate", "evaluate_array", "sin", "cos", "ln", "exp",
    "storage_to_float64", "float64_to_storage", "RESULT_DTYPE", "KINDS", "BRANCHES",
    "VALUE", "NO_VALUE", "OUT_OF_RANGE", "INVALID", "EQUAL", "GREATER", "SMALLER",
]

#: The codes of the field kind of evaluate_array's result, and their names: KINDS[code].
VALUE, NO_VALUE, OUT_OF_RANGE, INVALID = 0, 1, 2, 3
KINDS = ("value", "no value", "out of range", "invalid")
#: The codes of the field branch, and their names: BRANCHES[code] ("" for an invalid pair).
EQUAL, GREATER, SMALLER = 1, 2, 3
BRANCHES = ("", "equal", "greater", "smaller")

#: The dtype of evaluate_array's result: kind and branch as int8 codes, x and z as float64.
RESULT_DTYPE = _numpy.dtype({
    "names": ["kind", "branch", "x", "z"],
    "formats": ["i1", "i1", "<f8", "<f8"],
    "offsets": list(_zvalue._row_offsets),
    "itemsize": _zvalue._row_size,
})


def _threads(threads):
    if isinstance(threads, bool) or not isinstance(threads, int):
        raise TypeError("threads must be an int, not " + type(threads).__name__)
    return threads


def _operand(a):
    """An operand of evaluate_array as the module reads it: strings and objects as they are,
    other numbers as float64."""
    a = _numpy.asarray(a)
    return a if a.dtype.kind in "USO" else a.astype(_numpy.float64, copy=False)


def evaluate_array(betta, c, *, threads=1):
    """evaluate() over arrays: numpy arrays (or anything numpy.asarray takes), broadcast against
    each other as numpy broadcasts, each element read as evaluate() reads it: strings (str or
    bytes, of dtype U in either byte order, S, or objects, as pandas gives them) as the program
    reads a typed number, float64 and other numbers (converted to float64) rounded to the
    nearest Real; in an object array each element by its own type.

    Gives a structured array of the broadcast shape with dtype RESULT_DTYPE:

    - kind: VALUE (0), NO_VALUE (1), OUT_OF_RANGE (2) or INVALID (3), named by KINDS[kind];
      INVALID where betta or c is no Real (a text that is no number, a NaN, a value beyond
      the range), where evaluate() would raise ValueError; an object of a type that evaluate()
      does not take raises TypeError;
    - branch: EQUAL (1), GREATER (2) or SMALLER (3), named by BRANCHES[branch]; 0 if invalid;
    - x: the argument chosen, exactly; NaN where the evaluation left the range before x was
      had (at bettaRad or at x), or the pair is invalid;
    - z: the result, exactly; NaN unless kind is VALUE.

    The loop runs without the GIL (objects are read before it, with the GIL), on threads
    threads (0: one for each core), each taking the next block of 16,384 pairs until none is
    left.
    """
    threads = _threads(threads)
    betta, c = _numpy.broadcast_arrays(_operand(betta), _operand(c))
    out = _numpy.empty(betta.shape, dtype=RESULT_DTYPE)
    _zvalue._evaluate_arrays(_numpy.asarray(betta, order="C"), _numpy.asarray(c, order="C"),
                             out, threads)
    return out


def _storage_bytes(a):
    a = _numpy.asarray(a)
    if a.dtype == _numpy.dtype("V6"):
        return a.shape, _numpy.ascontiguousarray(a).view(_numpy.uint8).reshape(a.shape + (6,))
    if a.dtype == _numpy.uint8 and a.ndim >= 1 and a.shape[-1] == 6:
        return a.shape[:-1], _numpy.ascontiguousarray(a)
    raise TypeError("storage_to_float64 takes an array of dtype V6, or of uint8 with a last "
                    f"axis of 6, not of dtype {a.dtype} and shape {a.shape}")


def storage_to_float64(a):
    """The values of six-byte storage as float64, exactly: a is an array of dtype V6 (as a
    field of a record file read with numpy.fromfile), or of uint8 whose last axis has 6 bytes.

        records = numpy.fromfile(path, dtype=[("id", "<i2"), ("value", "V6")])
        values = zvalue.storage_to_float64(records["value"])
    """
    shape, storage = _storage_bytes(a)
    out = _numpy.empty(shape, dtype=_numpy.float64)
    _zvalue._storage_to_doubles(storage, out)
    return out


def float64_to_storage(a, *, as_uint8=False):
    """float64 values (or anything numpy.asarray takes) as six-byte storage, each rounded to
    the nearest Real: an array of dtype V6 of the same shape, or of uint8 with a last axis of
    6 when as_uint8 is true. A value beyond the range raises RangeError, a NaN ValueError,
    naming the index of the first.
    """
    values = _numpy.asarray(a, dtype=_numpy.float64, order="C")
    out = _numpy.empty(values.shape + (6,), dtype=_numpy.uint8)
    first = _zvalue._doubles_to_storage(values, out)
    if first >= 0:
        index = tuple(int(i) for i in _numpy.unravel_index(first, values.shape))
        value = values[index]
        if _numpy.isnan(value):
            raise ValueError(f"float64_to_storage: not a number at index {index}")
        raise RangeError(f"float64_to_storage: {float(value)!r} at index {index} is beyond the range of Real")
    return out if as_uint8 else out.view("V6").reshape(values.shape)
