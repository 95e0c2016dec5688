# zvalue.Real: its forms (six bytes, float, shortest text) both ways, its operations against the
# C library's on random patterns, and its failures with their messages.
import fractions
import math
import pickle

import pytest
from hypothesis import given, settings, strategies as st

import zvalue
from zvalue import RangeError, Real

patterns = st.binary(min_size=6, max_size=6)
# Values whose exponent field is not 0 (the zero has many patterns, compared separately).
values = patterns.filter(lambda b: b[0] != 0)
LARGEST = (2 - 2**-39) * 2**126
SMALLEST = 2.0**-128


@given(patterns)
def test_six_bytes_go_back_as_they_came(data):
    assert Real.from_bytes(data).to_bytes() == data
    assert pickle.loads(pickle.dumps(Real.from_bytes(data))).to_bytes() == data


@given(values)
def test_the_float_is_exact_and_reads_back_as_the_same_bits(data):
    r = Real.from_bytes(data)
    assert Real(float(r)).to_bytes() == data
    # 40 significant bits, between 2**-128 and the largest value.
    f = fractions.Fraction(float(r))
    assert SMALLEST <= abs(f) <= LARGEST
    assert (abs(f) / fractions.Fraction(2) ** (data[0] - 129) * 2**39).denominator == 1


@given(values)
def test_the_shortest_text_is_the_libraries_and_reads_back_within_twelve_digits(capi, data):
    r = Real.from_bytes(data)
    text = str(r)
    assert text == capi.text(data)
    back = Real(text)
    if back != r:
        # No text of twelve digits holds the value: the text is the value to twelve digits.
        assert math.isclose(float(back), float(r), rel_tol=6e-12)


@pytest.mark.parametrize("text, shortest, fixed", [
    ("30", "30", "30.00"), ("-85.3125491494", "-85.3125491494", "-85.31"),
    ("0.001", "0.001", "0.00"), ("1e10", "10000000000", "10000000000.00"),
    ("-0.005", "-0.005", "-0.01"), ("0", "0", "0.00"),
])
def test_texts_of_a_value(text, shortest, fixed):
    r = Real(text)
    assert str(r) == shortest
    assert format(r, ".2f") == fixed == r.fixed(2)
    assert f"{r}" == shortest
    assert repr(r) == f"Real('{shortest}')"


# The parts of a fixed form: [[fill]align][sign][z][#][0][width][grouping][.precision]type.
fixed_forms = st.builds(
    lambda fill, align, sign, z, alternate, zero, width, grouping, precision, kind:
        (fill + align if align else "") + sign + z + alternate + zero + width + grouping +
        precision + kind,
    st.sampled_from(["", " ", "*", "0", "é"]), st.sampled_from(["", "<", ">", "=", "^"]),
    st.sampled_from(["", "+", "-", " "]), st.sampled_from(["", "z"]), st.sampled_from(["", "#"]),
    st.sampled_from(["", "0"]), st.sampled_from(["", "1", "7", "12", "25"]),
    st.sampled_from(["", ",", "_"]), st.sampled_from(["", ".0", ".1", ".3", ".9"]),
    st.sampled_from(["f", "F", "%"]))
# Values of few digits, whose fixed texts a float of the same value mostly shares.
few_digits = st.builds(lambda n, shift: Real(n) / Real(2**shift),
                       st.integers(-10**12, 10**12), st.integers(0, 12))


@given(few_digits, fixed_forms)
def test_a_fixed_form_lays_out_the_fixed_text_as_python_lays_out_a_float(r, form):
    precision = int(form.split(".")[1][:-1]) if "." in form else 6
    percent = form.endswith("%")
    plain = format(r, f".{precision}{form[-1]}")
    # The text itself is the library's (for '%' that of the value with two decimals more, the
    # point moved two places), whatever the rest of the form.
    text = r.fixed(precision + 2 if percent else precision)
    if percent:
        sign = text[:1] == "-"
        whole, fraction = text.lstrip("-").split(".")
        number = f"{int(whole + fraction[:2])}" + (f".{fraction[2:]}" if fraction[2:] else "")
        text = ("-" if sign else "") + number + "%"
    assert plain == text
    # Where the float's own text is the same, so is the whole layout (where they differ, the
    # float's rounding of a tie or its digits beyond eleven differ, not the layout).
    if format(float(r), f".{precision}{form[-1]}") == plain:
        assert format(r, form) == format(float(r), form), form


def test_floats_and_ints_round_to_the_nearest_value_a_tie_away_from_zero():
    one = Real(1)
    ulp = 2.0**-39
    assert float(Real(1 + ulp / 2)) == 1 + ulp  # a tie goes away from zero
    assert float(Real(-(1 + ulp / 2))) == -(1 + ulp)
    assert float(Real(1 + ulp / 2 - 2**-52)) == 1
    assert Real(True) == one
    # Above 53 bits an int is rounded once, not through a double first.
    assert float(Real(2**60 + 2**20)) == 2**60 + 2**21
    assert float(Real(2**60 + 2**20 + 1)) == 2**60 + 2**21
    assert float(Real(2**60 + 2**20 - 1)) == 2**60
    assert float(Real(2.0**-129)) == 0  # below the smallest value: 0


def nearest(n):
    """The int n rounded to 40 significant bits, a tie away from zero, exactly."""
    shift = max(0, abs(n).bit_length() - 40)
    q, r = divmod(abs(n), 2**shift)
    q += 2 * r >= 2**shift if shift else 0
    return (q << shift) * (1 if n >= 0 else -1)


@given(st.one_of(st.integers(min_value=-(2**126), max_value=2**126),
                 st.integers(min_value=0, max_value=2**80).map(lambda n: n | 1 << 80)))
def test_an_int_rounds_once_to_the_nearest_value(n):
    assert float(Real(n)) == nearest(n)


OPERATIONS = [("zv_add", lambda a, b: a + b), ("zv_sub", lambda a, b: a - b),
              ("zv_mul", lambda a, b: a * b), ("zv_div", lambda a, b: a / b)]
EXCEPTIONS = {1: RangeError, 2: ZeroDivisionError, 3: ValueError}


@settings(max_examples=300)
@given(patterns, patterns)
def test_operations_are_the_libraries(capi, a, b):
    x, y = Real.from_bytes(a), Real.from_bytes(b)
    for name, operation in OPERATIONS:
        status, expected = capi.call(name, a, b)
        if status == 0:
            assert operation(x, y).to_bytes() == expected, name
        else:
            with pytest.raises(EXCEPTIONS[status]):
                operation(x, y)
    order = capi.compare(a, b)
    assert (x < y, x == y, x > y) == (order < 0, order == 0, order > 0)
    assert (x <= y, x != y, x >= y) == (order <= 0, order != 0, order >= 0)


FUNCTIONS = [("zv_sin", zvalue.sin), ("zv_cos", zvalue.cos), ("zv_ln", zvalue.ln),
             ("zv_exp", zvalue.exp), ("zv_negate", lambda r: -r), ("zv_abs", abs),
             ("zv_frac", Real.frac)]


@settings(max_examples=300)
@given(patterns)
def test_functions_are_the_libraries(capi, a):
    x = Real.from_bytes(a)
    for name, function in FUNCTIONS:
        status, expected = capi.call(name, a)
        if status == 0:
            assert function(x).to_bytes() == expected, name
        else:
            with pytest.raises(EXCEPTIONS[status]):
                function(x)


@given(values, st.floats(allow_nan=False))
def test_a_float_compares_exactly_and_hashes_alike(data, f):
    r = Real.from_bytes(data)
    exact = float(r)
    assert (r < f, r == f, r > f) == (exact < f, exact == f, exact > f)
    assert r == exact and hash(r) == hash(exact)
    assert Real("0.1") != 0.1  # the nearest Real is not the nearest double


def test_mixed_operands_and_zeros():
    assert Real(2) + 1 == 3 and 1 + Real(2) == 3 and 10 / Real(4) == 2.5 and 1.5 * Real(2) == 3
    negative_zero = Real.from_bytes(bytes([0, 0, 0, 0, 0, 0x80]))
    assert negative_zero == Real(0) == 0 and hash(negative_zero) == hash(0) and not negative_zero
    assert {Real(1), Real("1"), 1} == {1}
    assert float(Real(7) / Real(2)) == 3.5 and int(Real("-3.75")) == -3
    assert Real("3.75").frac() == 0.75


def test_range_error_is_both_arithmetic_and_value_error():
    assert issubclass(RangeError, ArithmeticError) and issubclass(RangeError, ValueError)
