# zvalue.table and zvalue.table_rows: zvalue-table's fixtures in every form, the rows given in
# blocks against the whole table, each kind of source, the columns, and the GIL let go.
import io
import os
import pathlib
import subprocess
import sys
import threading

import numpy
import pytest
from hypothesis import given, settings, strategies as st

import zvalue

FIXTURES = pathlib.Path(__file__).resolve().parents[2] / "tests" / "table" / "fixtures"
FORMS = {"tsv": {}, "csv": {"csv": True}, "decimal-comma": {"decimal_comma": True}}


def options_of(words):
    """The keyword arguments of table() for zvalue-table's options in the list of cases."""
    options = {}
    words = list(words)
    while words:
        word = words.pop(0)
        if word == "--trace":
            options["trace"] = True
        elif word == "--fields":
            options["fields"] = tuple(int(f) for f in words.pop(0).split(","))
        else:
            raise ValueError("an option of the cases that this runner does not know: " + word)
    return options


def fixture_cases():
    cases = []
    for line in (FIXTURES / "cases").read_text(encoding="utf-8").splitlines():
        if not line or line.startswith("#"):
            continue
        name, *words = line.split()
        for form, form_options in FORMS.items():
            cases.append(pytest.param(name, form, {**form_options, **options_of(words)},
                                      id=f"{name}.{form}"))
    return cases


CASES = fixture_cases()


def expected_of(name, form):
    stem = FIXTURES / f"{name}.{form}"
    return (stem.with_suffix(stem.suffix + ".out").read_bytes(),
            stem.with_suffix(stem.suffix + ".err").read_text(encoding="utf-8"),
            int(stem.with_suffix(stem.suffix + ".status").read_text()))


def err_of(messages):
    return "".join(message + "\n" for message in messages)


class ShortReads(io.RawIOBase):
    """A binary file that gives at most the next of its sizes in turn a read, as a pipe may."""

    def __init__(self, data, sizes):
        self.data, self.sizes, self.at, self.turn = data, sizes, 0, 0

    def readable(self):
        return True

    def readinto(self, room):
        size = min(len(room), self.sizes[self.turn % len(self.sizes)], len(self.data) - self.at)
        self.turn += 1
        room[:size] = self.data[self.at:self.at + size]
        self.at += size
        return size


@pytest.mark.parametrize("name, form, options", CASES)
def test_each_fixture_gives_what_zvalue_table_gives(name, form, options):
    data = (FIXTURES / f"{name}.in").read_bytes()
    out, err, status = expected_of(name, form)
    table = zvalue.table(data, **options)
    assert table.data == out
    assert err_of(table.messages) == err
    assert table.status == status
    assert table.text == out.decode("utf-8")

    # Row by row, from a file read in short pieces: the same rows, messages and status.
    rows = zvalue.table_rows(ShortReads(data, [1, 7, 300, 4096]), **options)
    assert rows.status is None
    assert list(rows) == table.rows()
    assert (rows.messages, rows.notes, rows.status) == (table.messages, table.notes, status)


def test_the_rows_are_the_cells_that_zvalue_table_writes():
    data = (FIXTURES / "own-csv.in").read_bytes()
    tabs = zvalue.table(data).rows()
    assert ["\t".join(row) + "\n" for row in tabs] == \
        zvalue.table(data).text.splitlines(keepends=True)
    # Unquoted, the cells of the CSV forms are those of the tab-separated form, but for the
    # decimal comma of the numbers.
    assert zvalue.table(data, csv=True).rows() == tabs
    comma = [tuple(cell.replace(".", ",") for cell in row) for row in tabs]
    assert zvalue.table(data, decimal_comma=True).rows() == comma
    assert tabs[6] == ('"q"', "1", "invalid", "", "")


LINES = st.lists(st.sampled_from([
    b"30 10", b"0,5;10", b'"0,5",1', b"1e38 1", b"betta c", b"x 1", b"-1e38 1", b"1 2 3",
    b'"open', b"# note", b"", b"\xff 1", b"\xef\xbb\xbf1 1", b"30\t10\tgreater\t30\t-85.31",
    b"30\r", b"\t", b'"a\nb",2', b"1" * 70 + b" 1",
]), max_size=30)


@settings(max_examples=60)
@given(lines=LINES, end=st.sampled_from([b"", b"\n", b"\r\n"]),
       form=st.sampled_from(sorted(FORMS)), trace=st.booleans(),
       fields=st.sampled_from([None, (1, 2), (2, 1), (1, 3)]))
def test_random_lines_give_what_zvalue_table_gives(table_program, lines, end, form, trace,
                                                  fields):
    data = b"\n".join(lines) + end
    arguments = {"csv": ["--csv"], "decimal-comma": ["--decimal-comma"], "tsv": []}[form]
    arguments += ["--trace"] if trace else []
    arguments += ["--fields", f"{fields[0]},{fields[1]}"] if fields else []
    run = subprocess.run([table_program, *arguments], input=data, capture_output=True,
                         env={"LC_ALL": "C.UTF-8"})
    table = zvalue.table(data, trace=trace, fields=fields, **FORMS[form])
    assert (table.data, err_of(table.messages), table.status) == \
        (run.stdout, run.stderr.decode(), run.returncode)


def test_a_file_of_many_blocks_gives_the_same_rows_row_by_row(tmp_path):
    # Several blocks of 256 KiB, records across their ends, one of them quoted over two lines.
    lines = [f"{i % 400 - 200}.{i % 7} {i % 13}" for i in range(200_000)]
    lines[30_000] = '"1\n2",3'
    lines[40_000] = "x 1"
    path = tmp_path / "pairs.txt"
    path.write_text("\n".join(lines) + "\n", encoding="utf-8")
    assert path.stat().st_size > 3 * (1 << 18)
    whole = zvalue.table(path, csv=True)
    rows = zvalue.table_rows(path, csv=True)
    first = next(rows)
    assert first == ("betta", "c", "branch", "x", "z") and rows.status is None
    assert [first, *rows] == whole.rows()
    assert len(whole.rows()) == 200_001
    assert rows.messages == whole.messages and len(rows.messages) == 2
    assert rows.status == whole.status == 1
    with open(path, "rb") as file:
        assert zvalue.table(file, csv=True).data == whole.data


def test_every_kind_of_source_gives_the_same_table(tmp_path):
    text = "betta c\n30 10\n0,5;1\nЗ0 1\n"
    data = text.encode()
    path = tmp_path / "pairs.txt"
    path.write_bytes(data)
    expected = zvalue.table(data)
    assert expected.notes == ["zvalue-table: (standard input):1: header: betta, c"]
    assert expected.messages == ["zvalue-table: (standard input):4: betta is not a number: З0 1"]
    with open(path, "rb") as buffered, open(path, "rb", buffering=0) as raw:
        sources = [text, bytearray(data), memoryview(data), path, buffered, raw,
                   io.BytesIO(data), ShortReads(data, [1])]
        for source in sources:
            table = zvalue.table(source)
            assert (table.data, table.messages, table.notes, table.status) == \
                (expected.data, expected.messages, expected.notes, expected.status), source


def test_name_and_language_of_the_messages():
    table = zvalue.table(b"x 1\n", name="pairs\x01.txt", language="en-GB")
    assert table.messages == ["zvalue-table: pairs\\x01.txt:1: betta is not a number: x 1"]
    table = zvalue.table(b"x 1\n", name=b"pairs\xff")
    assert table.messages == ["zvalue-table: pairs\\xff:1: betta is not a number: x 1"]
    # A lone surrogate is the three bytes it would take, as in a number's text.
    table = zvalue.table("\udc80 1\n", name=os.fsdecode(b"pairs\xff"))
    assert table.messages == ["zvalue-table: pairs\\xed\\xb3\\xbf:1: invalid UTF-8: \\xed\\xb2\\x80 1"]
    assert zvalue.table(b"x 1\n", language="en").messages == \
        zvalue.table(b"x 1\n", language=None).messages


def test_the_columns_hold_the_numbers_exactly():
    text = "30 10\n0,5;1\n1e38 1\nx 1\n"
    for form in FORMS.values():
        table = zvalue.table(text, trace=True, **form)
        columns = table.columns()
        assert list(columns) == list(table.rows()[0])
        assert list(columns["betta"]) == ["30", "0,5", "1e38", "x"]
        assert list(columns["branch"]) == ["greater", "smaller", "greater", "invalid"]
        assert columns["x"].dtype == numpy.float64
        expected = [zvalue.evaluate(b, c) for b, c in [("30", "10"), ("0.5", "1"), ("1e38", 1)]]
        assert list(columns["x"][:3]) == [answer.x for answer in expected]
        assert numpy.isnan(columns["x"][3])
        assert columns["step.z"][0] == expected[0].z
        assert list(columns["step.bettaRad"][:3]) == [a.steps["bettaRad"] for a in expected]
        assert numpy.isnan(columns["step.z"][2]) and numpy.isnan(columns["step.z"][3])
        assert numpy.isnan(columns["step.bettaSquare"][2])
        assert columns["z"][1] == expected[1].text.replace(".", "," if "decimal_comma" in form
                                                            else ".")
        assert columns["step.x.hex"].dtype == object
        # Without the patterns x is read from its text.
        assert list(zvalue.table(text, **form).columns()["x"][:2]) == [30.0, expected[1].x]
    empty = zvalue.table("").columns()
    assert list(empty) == ["betta", "c", "branch", "x", "z"]
    assert all(len(column) == 0 for column in empty.values())


def test_the_dataframe_has_the_columns():
    pandas = pytest.importorskip("pandas")
    frame = zvalue.table("30 10\n0 5\n").to_dataframe()
    assert isinstance(frame, pandas.DataFrame)
    assert list(frame.columns) == ["betta", "c", "branch", "x", "z"]
    assert frame["x"].tolist() == [30.0, 0.0]
    assert frame["z"].tolist() == ["-85.31", "Не существует"]


def test_rows_left_unread_close_the_file_opened_from_a_path(tmp_path):
    path = tmp_path / "pairs.txt"
    path.write_bytes(b"30 10\n" * 100_000)
    descriptors = len(os.listdir("/proc/self/fd"))
    with zvalue.table_rows(path) as rows:
        assert next(rows) == ("betta", "c", "branch", "x", "z")
        assert next(rows) == ("30", "10", "greater", "30", "-85.31")
        assert len(os.listdir("/proc/self/fd")) == descriptors + 1
    assert len(os.listdir("/proc/self/fd")) == descriptors
    assert rows.status is None
    with pytest.raises(StopIteration):
        next(rows)
    with open(path, "rb") as file:
        rows = zvalue.table_rows(file)
        next(rows)
        rows.close()
        assert not file.closed


def test_the_gil_is_let_go_while_a_table_is_fed():
    data = b"30 10\n0,5;1\n" * 400_000
    expected = zvalue.table(data).data
    # With a long switch interval a thread that holds the GIL keeps it until it lets it go
    # itself; this thread takes it while the other is inside table() only if the feeding lets
    # it go. A busy machine may run the feeding before this thread waits, so a few attempts.
    def attempt():
        state = {"inside": False, "done": False, "result": None}

        def work():
            state["inside"] = True
            state["result"] = zvalue.table(data).data
            state["done"] = True

        thread = threading.Thread(target=work)
        seen = False
        interval = sys.getswitchinterval()
        sys.setswitchinterval(10)
        try:
            thread.start()
            while thread.is_alive():
                seen = seen or (state["inside"] and not state["done"])
                thread.join(0.001)
        finally:
            sys.setswitchinterval(interval)
        assert state["result"] == expected
        return seen

    assert any(attempt() for _ in range(5))
