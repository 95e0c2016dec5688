# zvalue.evaluate and zvalue.evaluate_array against zvalue-table's rows: on the evaluation table
# (every branch and outcome) and on random pairs; their failures; the GIL let go in the loops.
import random
import threading
import time

import numpy
import pytest
from hypothesis import given, strategies as st

import zvalue
from zvalue import Real

KIND_OF_TEXT = {"Не существует": "no value", "Вне диапазона": "out of range"}


def real_of_hex(text):
    return Real.from_bytes(bytes.fromhex(text)[::-1])


def check_answer(answer, row):
    assert answer.text == row["z"]
    assert answer.kind == KIND_OF_TEXT.get(row["z"], "value")
    assert answer.branch == row["branch"]
    if row["x"]:
        assert str(Real(answer.x)) == row["x"]
    else:
        assert answer.x is None
    for name, value in answer.steps.items():
        cell = row["step." + name + ".hex"]
        if cell:
            assert Real(value).to_bytes() == real_of_hex(cell).to_bytes(), name
        else:
            assert value is None, name
    if answer.kind == "value":
        assert Real(answer.z).to_bytes() == real_of_hex(row["step.z.hex"]).to_bytes()
    else:
        assert answer.z is None


def check_rows(result, rows):
    for got, row in zip(result, rows):
        kind = zvalue.KINDS[got["kind"]]
        if row["branch"] == "invalid":
            assert kind == "invalid" and got["branch"] == 0
            continue
        assert kind == KIND_OF_TEXT.get(row["z"], "value"), row
        assert zvalue.BRANCHES[got["branch"]] == row["branch"]
        assert (str(Real(got["x"])) if not numpy.isnan(got["x"]) else "") == row["x"]
        if kind == "value":
            assert Real(got["z"]).to_bytes() == real_of_hex(row["step.z.hex"]).to_bytes()
        else:
            assert numpy.isnan(got["z"])
    assert len(result) == len(rows)


def test_the_evaluation_table_as_zvalue_table_gives_it(evaluation_table, table_rows):
    rows = table_rows(evaluation_table)
    kinds = set()
    for (betta, c), row in zip(evaluation_table, rows):
        if row["branch"] == "invalid":
            with pytest.raises(ValueError):
                zvalue.evaluate(betta, c)
            continue
        answer = zvalue.evaluate(betta, c)
        check_answer(answer, row)
        # The same from the values as floats, and as Reals.
        assert zvalue.evaluate(answer.betta, answer.c).text == answer.text
        assert zvalue.evaluate(Real(betta), Real(c)).steps == answer.steps
        kinds.add((answer.kind, answer.branch))
    assert {kind for kind, _ in kinds} == {"value", "no value", "out of range"}
    assert {branch for _, branch in kinds} == {"equal", "greater", "smaller"}
    texts = numpy.array(evaluation_table)
    check_rows(zvalue.evaluate_array(texts[:, 0], texts[:, 1]), rows)


def random_pairs(count, seed):
    """Texts of random pairs of every branch and magnitude, as str(Real) writes them."""
    rng = random.Random(seed)
    pairs = []
    for _ in range(count):
        betta = Real(rng.choice([rng.uniform(-400, 400), rng.uniform(-2, 2),
                                 rng.uniform(-1, 1) * 10.0 ** rng.randint(-40, 38)]))
        c = rng.choice([betta, Real(rng.uniform(-400, 400)), betta + rng.choice([-1, 1])])
        pairs.append((str(betta), str(c)))
    return pairs


def test_random_pairs_as_zvalue_table_gives_them(table_rows):
    pairs = random_pairs(3000, 30)
    rows = table_rows(pairs)
    for (betta, c), row in zip(pairs[:500], rows):
        check_answer(zvalue.evaluate(betta, c), row)
    texts = numpy.array(pairs)
    check_rows(zvalue.evaluate_array(texts[:, 0], texts[:, 1], threads=3), rows)
    # As float64, which hold every Real exactly, and as bytes.
    values = numpy.array([[float(Real(b)), float(Real(c))] for b, c in pairs])
    check_rows(zvalue.evaluate_array(values[:, 0], values[:, 1], threads=2), rows)
    check_rows(zvalue.evaluate_array(texts[:, 0].astype("S"), texts[:, 1].astype("S")), rows)


def test_arrays_broadcast_and_mark_what_is_no_real():
    result = zvalue.evaluate_array([[30], [0], [numpy.nan]], [10, 30, 1e39])
    assert result.shape == (3, 3) and result.dtype == zvalue.RESULT_DTYPE
    assert result[0, 0]["z"] == zvalue.evaluate(30, 10).z
    assert result[0, 1]["branch"] == zvalue.EQUAL and result[1, 0]["kind"] == zvalue.NO_VALUE
    assert (result[2]["kind"] == zvalue.INVALID).all() and (result[:, 2]["kind"] == zvalue.INVALID).all()
    assert numpy.isnan(result[2]["x"]).all()
    texts = zvalue.evaluate_array(numpy.array(["30", " 30 ", "1.2.3", "З0", "1e-37"]), 10)
    assert list(texts["kind"]) == [zvalue.VALUE, zvalue.VALUE, zvalue.INVALID, zvalue.INVALID,
                                   zvalue.OUT_OF_RANGE]
    assert zvalue.evaluate_array(numpy.array(["30"]), numpy.array([10.0]))["z"][0] == result[0, 0]["z"]
    strided = numpy.arange(20.0)[::2]
    assert numpy.array_equal(zvalue.evaluate_array(strided, 1)["z"],
                             zvalue.evaluate_array(strided.copy(), 1)["z"], equal_nan=True)
    # float64 that is not aligned, as a record of a file may hold it, is read as it is.
    unaligned = numpy.frombuffer(b"\0" + strided.tobytes(), dtype=numpy.float64, offset=1)
    assert not unaligned.flags.aligned
    got = zvalue.evaluate_array(unaligned, strided[::-1])
    wanted = zvalue.evaluate_array(strided, strided[::-1])
    for field in zvalue.RESULT_DTYPE.names:
        assert numpy.array_equal(got[field], wanted[field], equal_nan=field in ("x", "z"))
    assert zvalue.evaluate_array(30, 10).shape == ()
    assert zvalue.evaluate_array([], []).shape == (0,)
    with pytest.raises(ValueError, match="shape mismatch"):
        zvalue.evaluate_array([1, 2], [1, 2, 3])
    with pytest.raises(ValueError, match="threads must be 0"):
        zvalue.evaluate_array([1], [2], threads=-1)


# Texts that are numbers, nearly numbers and none: blanks, commas, underscores, zero bytes and
# characters beyond ASCII (a lone surrogate, a digit of another script) among them.
CHARACTERS = list("0123456789+-.eE ,_\t\x00") + ["\u00a0", "З", "\udc80", "\u0661", "\U0001d7ce"]
texts = st.one_of(
    st.floats().map(repr),
    st.integers(-10**40, 10**40).map(str),
    st.builds("{}e{}".format, st.integers(-10**12, 10**12), st.integers(-80, 80)),
    st.text(st.sampled_from(CHARACTERS), max_size=70))
# Each kind of array that holds strings, from a list of str; bytes as their UTF-8.
STRING_ARRAYS = {
    "U": numpy.array,
    ">U": lambda items: numpy.array(items).astype(numpy.array(items).dtype.newbyteorder(">")),
    "S": lambda items: numpy.array([item.encode("utf-8", "surrogatepass") for item in items], dtype="S"),
    "object of str": lambda items: numpy.array(items, dtype=object),
    "object of bytes": lambda items: numpy.array(
        [item.encode("utf-8", "surrogatepass") for item in items], dtype=object),
}


def check_row_is_evaluates(got, betta, c):
    """A row of evaluate_array as evaluate(betta, c) answers, field by field."""
    try:
        answer = zvalue.evaluate(betta, c)
    except ValueError:
        assert (got["kind"], got["branch"]) == (zvalue.INVALID, 0), (betta, c)
        assert numpy.isnan(got["x"]) and numpy.isnan(got["z"])
        return
    assert zvalue.KINDS[got["kind"]] == answer.kind, (betta, c)
    assert zvalue.BRANCHES[got["branch"]] == answer.branch
    for field, value in (("x", answer.x), ("z", answer.z)):
        if value is None:
            assert numpy.isnan(got[field]), (betta, c, field)
        else:
            assert got[field] == value, (betta, c, field)


@given(st.lists(st.tuples(texts, texts), min_size=1, max_size=20),
       st.sampled_from(sorted(STRING_ARRAYS)), st.sampled_from(sorted(STRING_ARRAYS)))
def test_strings_of_every_kind_read_as_evaluate_reads_them(pairs, betta_kind, c_kind):
    betta = STRING_ARRAYS[betta_kind]([b for b, _ in pairs])
    c = STRING_ARRAYS[c_kind]([c for _, c in pairs])
    for got, b, c_item in zip(zvalue.evaluate_array(betta, c), betta.tolist(), c.tolist()):
        check_row_is_evaluates(got, b, c_item)


@given(st.lists(st.tuples(st.floats(), texts), min_size=1, max_size=20),
       st.sampled_from(sorted(STRING_ARRAYS)))
def test_a_number_beside_a_string_is_rounded_as_evaluate_rounds_it(pairs, kind):
    numbers = numpy.array([number for number, _ in pairs], dtype=numpy.float64)
    strings = STRING_ARRAYS[kind]([text for _, text in pairs])
    for got, number, text in zip(zvalue.evaluate_array(numbers, strings), numbers.tolist(),
                                 strings.tolist()):
        check_row_is_evaluates(got, number, text)
    for got, number, text in zip(zvalue.evaluate_array(strings, numbers), numbers.tolist(),
                                 strings.tolist()):
        check_row_is_evaluates(got, text, number)


def test_the_answers_of_the_dialogue():
    assert zvalue.evaluate("30", "10").text == "-85.31"
    answer = zvalue.evaluate(90, 100)
    assert (answer.kind, answer.branch, answer.x, answer.z, answer.text) == \
        ("no value", "smaller", 0.0, None, "Не существует")
    answer = zvalue.evaluate("1e-37", 0)
    assert (answer.kind, answer.x, answer.text) == ("out of range", None, "Вне диапазона")
    assert answer.steps["bettaRad"] is None and answer.steps["z"] is None


def test_a_result_larger_than_the_caches_has_the_rows_of_small_ones():
    # Beyond some megabytes the rows are written otherwise; an odd count, values that are no Real
    # and on several threads.
    rng = numpy.random.default_rng(7)
    count = 1_000_003
    betta = rng.uniform(-400, 400, count)
    c = numpy.where(rng.random(count) < 1 / 3, betta, rng.uniform(-400, 400, count))
    places = rng.integers(0, count, 200)
    betta[places[:100]] = rng.choice([0.0, numpy.nan, 1e39, -numpy.inf, 1e-300], 100)
    c[places[100:]] = rng.choice([0.0, numpy.nan, -1e39, numpy.inf, 1.5e38], 100)
    pieces = numpy.concatenate([zvalue.evaluate_array(betta[i:i + 999], c[i:i + 999])
                                for i in range(0, count, 999)])
    for threads in (1, 3):
        whole = zvalue.evaluate_array(betta, c, threads=threads)
        for field in zvalue.RESULT_DTYPE.names:
            assert numpy.array_equal(whole[field], pieces[field], equal_nan=field in ("x", "z"))


def test_the_gil_is_let_go_while_arrays_are_evaluated():
    pairs = numpy.random.default_rng(2).uniform(-400, 400, (2, 1_500_000))
    expected = zvalue.evaluate_array(pairs[0], pairs[1])

    # Two calls on two threads, while this one counts its turns. Held, the GIL would let no two
    # calls overlap and this thread not run inside them; let go, they may still not overlap when
    # a busy machine runs the threads one after the other, so a few attempts are allowed.
    def attempt():
        results, spans = [None, None], [None, None]

        def work(i):
            start = time.perf_counter()
            results[i] = zvalue.evaluate_array(pairs[0], pairs[1])
            spans[i] = (start, time.perf_counter())

        threads = [threading.Thread(target=work, args=(i,)) for i in range(2)]
        ticks = []
        for thread in threads:
            thread.start()
        while any(thread.is_alive() for thread in threads):
            ticks.append(time.perf_counter())
        for thread in threads:
            thread.join()
        for result in results:
            for field in zvalue.RESULT_DTYPE.names:
                assert numpy.array_equal(result[field], expected[field], equal_nan=True)
        overlap = (max(start for start, _ in spans), min(end for _, end in spans))
        return overlap[0] < overlap[1] and any(overlap[0] < t < overlap[1] for t in ticks)

    assert any(attempt() for _ in range(10))
