"""zvalue: the exact 48-bit arithmetic of zvalue and its evaluation of z, for Python and numpy.

    >>> import zvalue
    >>> zvalue.evaluate("30", "10").text
    '-85.31'
    >>> zvalue.Real("0.1") + 1
    Real('1.1')
    >>> zvalue.table("30 10\\n").rows()[1]
    ('30', '10', 'greater', '30', '-85.31')

Every result is the same to the last bit as that of the programs zvalue and zvalue-table, of
the C library libzvalue and of the web module: they all run the same code.
"""

import csv as _csv
import io as _io
import os as _os

import numpy as _numpy

from ._zvalue import Answer, RangeError, Real, __version__, cos, evaluate, exp, ln, sin
from . import _zvalue

__all__ = [
    "Answer", "RangeError", "Real", "evaluate", "evaluate_array", "sin", "cos", "ln", "exp",
    "storage_to_float64", "float64_to_storage", "RESULT_DTYPE", "KINDS", "BRANCHES",
    "VALUE", "NO_VALUE", "OUT_OF_RANGE", "INVALID", "EQUAL", "GREATER", "SMALLER",
    "table", "table_rows", "Table", "TableRows",
]

#: The names of the codes of the field kind of evaluate_array's result: KINDS[code], as the
#: library names them ("value", "no value", "out of range"), and "invalid"; and the codes.
KINDS = _zvalue._kinds
VALUE, NO_VALUE, OUT_OF_RANGE, INVALID = range(len(KINDS))
#: The names of the codes of the field branch: BRANCHES[code] ("" for an invalid pair), as
#: zvalue-table writes them; and the codes.
BRANCHES = _zvalue._branches
EQUAL, GREATER, SMALLER = range(1, len(BRANCHES))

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


# The size of the blocks that a file is read and the session fed in, as zvalue-table reads.
_BLOCK = 1 << 18


def _table_options(csv, decimal_comma, trace, fields, name, language):
    """The arguments of a table session, as _zvalue._TableSession takes them."""
    form = (_zvalue._TABLE_DECIMAL_COMMA if decimal_comma
            else _zvalue._TABLE_CSV if csv else _zvalue._TABLE_TABS)
    if fields is None:
        betta_field, c_field = 0, 0
    else:
        try:
            betta_field, c_field = fields
        except (TypeError, ValueError):
            raise TypeError("fields must be a pair of field numbers (B, C) or None, not "
                            + repr(fields)) from None
        for field in (betta_field, c_field):
            if isinstance(field, bool) or not isinstance(field, int):
                raise TypeError("fields must be a pair of ints, not " + repr(fields))
        if betta_field == 0 or c_field == 0:
            # The library's 0, 0 is the pair alone, which is fields=None here.
            betta_field, c_field = -1, -1
    shown_fields = repr(fields)
    if isinstance(name, str):
        name = name.encode("utf-8", "surrogatepass")
    elif not isinstance(name, bytes):
        raise TypeError("name must be a str or bytes, not " + type(name).__name__)
    if language is None:
        language = b""
    elif not isinstance(language, str):
        raise TypeError("language must be a str or None, not " + type(language).__name__)
    elif language.replace("_", "-").split("-")[0].lower() != "en":
        raise ValueError(f"language {language!r}: the library has its messages in English only "
                         "(None, 'en' or a tag of English such as 'en-GB')")
    else:
        language = language.encode("utf-8")
    return form, bool(trace), betta_field, c_field, shown_fields, name, language


def _blocks(source):
    """The bytes of a table's source in blocks, each a bytes-like object that the next block
    may overwrite; and whether the source is a file that this function opened."""
    if isinstance(source, str):
        data = memoryview(source.encode("utf-8", "surrogatepass"))
        return (data[at:at + _BLOCK] for at in range(0, len(data), _BLOCK))
    if isinstance(source, (bytes, bytearray, memoryview)):
        data = memoryview(source).cast("B")
        return (data[at:at + _BLOCK] for at in range(0, len(data), _BLOCK))
    if isinstance(source, _os.PathLike):
        return _file_blocks(open(source, "rb", buffering=0), close=True)
    if isinstance(source, _io.TextIOBase):
        raise TypeError("source is a text file: open it in binary mode ('rb'), as the table "
                        "is read in bytes")
    if callable(getattr(source, "readinto", None)) or callable(getattr(source, "read", None)):
        return _file_blocks(source, close=False)
    raise TypeError("source must be a str, bytes, a path or a binary file, not "
                    + type(source).__name__)


def _file_blocks(file, close):
    try:
        readinto = getattr(file, "readinto", None)
        if callable(readinto):
            room = bytearray(_BLOCK)
            view = memoryview(room)
            while True:
                n = readinto(view)
                if n is None:
                    raise BlockingIOError("source gave no bytes: a file without blocking")
                if n == 0:
                    return
                yield view[:n]
        while True:
            data = file.read(_BLOCK)
            if isinstance(data, str):
                raise TypeError("source is a text file: open it in binary mode ('rb'), as the "
                                "table is read in bytes")
            if data is None:
                raise BlockingIOError("source gave no bytes: a file without blocking")
            if not isinstance(data, (bytes, bytearray, memoryview)):
                raise TypeError("source.read() must give bytes, not " + type(data).__name__)
            if not data:
                return
            yield data
    finally:
        if close:
            file.close()


def _cells(lines, form):
    """The cells of rows as zvalue-table writes them, one line each: a tab between the cells of
    the tab-separated form (a cell holds no tab), RFC 4180 CSV with commas or semicolons."""
    if form == _zvalue._TABLE_TABS:
        return (tuple(line[:-1].split("\t")) for line in lines)
    delimiter = ";" if form == _zvalue._TABLE_DECIMAL_COMMA else ","
    return (tuple(row) for row in _csv.reader(lines, delimiter=delimiter, strict=True))


def _split_lines(text):
    """The lines of a text of whole rows, each with its line end."""
    return [line + "\n" for line in text.split("\n")[:-1]]


def _patterns_to_float64(cells):
    """The 48-bit patterns of --trace (twelve hexadecimal digits, the storage's bytes from the
    last) as float64, exactly; NaN for an empty cell."""
    out = _numpy.full(len(cells), _numpy.nan)
    given = _numpy.array([cell != "" for cell in cells], dtype=bool)
    patterns = bytes.fromhex("".join(cell for cell in cells if cell))
    storage = _numpy.frombuffer(patterns, dtype=_numpy.uint8).reshape(-1, 6)[:, ::-1]
    out[given] = storage_to_float64(storage)
    return out


class Table:
    """What zvalue-table gives for an input, as table() returns it.

    data: the bytes it writes to standard output; text: the same decoded (UTF-8); messages and
    notes: lists of str, each a line as it writes it to standard error, without the line end
    (notes are what is no fault, such as a header row passed over; zvalue-table itself does
    not write them); status: its exit status, 0 or 1 when a record was invalid.
    """

    __slots__ = ("data", "messages", "notes", "status", "_form")

    def __init__(self, data, messages, notes, status, form):
        self.data, self.messages, self.notes, self.status = data, messages, notes, status
        self._form = form

    @property
    def text(self):
        return self.data.decode("utf-8")

    def rows(self):
        """The rows as tuples of str cells, the header first: as table_rows() yields them."""
        return list(_cells(_split_lines(self.text), self._form))

    def columns(self):
        """The columns by the header's names, each a numpy array of one cell a record: x and
        every step (step.NAME) as float64 (NaN for an empty cell or one out of range), the
        other cells (betta and c as typed, branch, z as shown, step.NAME.hex) as objects of
        str. With trace the numbers are read from their 48-bit patterns, exactly; without it x
        is the value of its text, which is x itself unless 12 digits do not tell x from its
        neighbours, and then x rounded to 12 digits."""
        header, *rows = self.rows()
        comma = self._form == _zvalue._TABLE_DECIMAL_COMMA
        cells = {name: [row[i] for row in rows] for i, name in enumerate(header)}
        columns = {}
        for name, column in cells.items():
            if name == "x" or (name.startswith("step.") and not name.endswith(".hex")):
                pattern = ("step.x" if name == "x" else name) + ".hex"
                if pattern in cells:
                    columns[name] = _patterns_to_float64(cells[pattern])
                else:
                    columns[name] = _numpy.empty(len(column), dtype=_numpy.float64)
                    _zvalue._read_numbers(column, comma, columns[name])
            else:
                columns[name] = _numpy.empty(len(column), dtype=object)
                columns[name][:] = column
        return columns

    def to_dataframe(self):
        """columns() as a pandas DataFrame (pandas must be installed)."""
        import pandas
        return pandas.DataFrame(self.columns())

    def __repr__(self):
        rows = self.data.count(b"\n")
        return f"Table(status={self.status}, rows={rows}, messages={len(self.messages)})"


def table(source, *, csv=False, decimal_comma=False, trace=False, fields=None,
          name="(standard input)", language=None):
    """zvalue-table's reading of a table: its rows, messages and exit status for the input.

    source is a str (the text itself, as UTF-8), bytes (or a bytearray or memoryview), a path
    (os.PathLike: the file's bytes; a str is a text, not a path) or a binary file object. The
    options are those of zvalue-table: csv (--csv), decimal_comma (--decimal-comma, which wins
    over csv), trace (--trace), fields=(B, C) (--fields B,C; None for the pair alone), name
    (the input's name in messages), language (None or English: the library's messages are
    English only; any other language raises ValueError). Gives a Table.
    """
    options = _table_options(csv, decimal_comma, trace, fields, name, language)
    session = _zvalue._TableSession(*options)
    blocks = _blocks(source)
    for block in blocks:
        session.feed(block)
    status = session.end()
    data, messages, notes = session.take()
    return Table(data, messages, notes, status, options[0])


class TableRows:
    """The rows of table_rows(): an iterator of tuples of str cells, the header first.

    messages and notes grow as the rows come (lists of str, as Table's); status is None until
    the last row has been given, then zvalue-table's exit status. close(), or the end of a
    with block, stops it early.
    """

    def __init__(self, source, options):
        self.messages, self.notes, self.status = [], [], None
        self._form = options[0]
        self._session = _zvalue._TableSession(*options)
        self._blocks = _blocks(source)
        self._rows = self._take()

    def __iter__(self):
        return self

    def __next__(self):
        return next(self._rows)

    def close(self):
        """Stops the rows: the session ends without its status, and a file opened from a path
        is closed (a file object given stays open)."""
        self._rows.close()
        self._session = None

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def _lines(self):
        rest = b""
        for block in self._blocks:
            self._session.feed(block)
            rest = yield from self._given(rest)
        self.status = self._session.end()
        rest = yield from self._given(rest)
        if rest:
            raise RuntimeError("zvalue: the table session ended inside a row")

    def _given(self, rest):
        data, messages, notes = self._session.take()
        self.messages += messages
        self.notes += notes
        # The session gives whole rows; a row cut off would wait for the rest of its bytes.
        data = rest + data
        end = data.rfind(b"\n") + 1
        for line in data[:end].decode("utf-8").split("\n")[:-1]:
            yield line + "\n"
        return data[end:]

    def _take(self):
        try:
            yield from _cells(self._lines(), self._form)
        finally:
            self._blocks.close()


def table_rows(source, *, csv=False, decimal_comma=False, trace=False, fields=None,
               name="(standard input)", language=None):
    """table() row by row, for an input of any size: the source is read and the session fed
    in blocks of 256 KiB, each block's rows given before the next is read, so that the memory
    held stays the same however long the input. Takes what table() takes, and gives a
    TableRows: an iterator of the rows as tuples of str cells, the header first, the cells of
    the CSV forms unquoted; its messages, notes and status as it goes."""
    options = _table_options(csv, decimal_comma, trace, fields, name, language)
    return TableRows(source, options)
