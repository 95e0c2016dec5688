# What the Python tests share: the C library itself through ctypes, as the oracle of the
# module's operations, and zvalue-table's rows for given lines.
import ctypes
import os
import subprocess

import pytest
from hypothesis import HealthCheck, settings

# An example's time says how fast the machine is, not whether the module is right: no deadline,
# and no health check that fails a slow generation.
settings.register_profile("any machine", deadline=None,
                          suppress_health_check=[HealthCheck.too_slow])
settings.load_profile("any machine")


class CReal(ctypes.Structure):
    _fields_ = [("bytes", ctypes.c_ubyte * 6)]


def creal(data):
    value = CReal()
    ctypes.memmove(value.bytes, bytes(data), 6)
    return value


class CApi:
    """The entry points of libzvalue that the tests compare with, on six-byte values."""

    def __init__(self, path):
        self.lib = ctypes.CDLL(path)
        for name in ("zv_add", "zv_sub", "zv_mul", "zv_div"):
            getattr(self.lib, name).argtypes = [CReal, CReal, ctypes.POINTER(CReal)]
        for name in ("zv_sin", "zv_cos", "zv_ln", "zv_exp", "zv_negate", "zv_abs", "zv_frac"):
            getattr(self.lib, name).argtypes = [CReal, ctypes.POINTER(CReal)]
        self.lib.zv_compare.argtypes = [CReal, CReal, ctypes.POINTER(ctypes.c_int)]
        self.lib.zv_to_text.argtypes = [CReal, ctypes.c_char_p, ctypes.c_size_t]
        self.lib.zv_to_double.argtypes = [CReal]
        self.lib.zv_to_double.restype = ctypes.c_double

    def call(self, name, *operands):
        """(status, six bytes or None) of the operation on six-byte operands."""
        result = CReal()
        status = getattr(self.lib, name)(*(creal(o) for o in operands), ctypes.byref(result))
        return status, bytes(result.bytes) if status == 0 else None

    def compare(self, a, b):
        order = ctypes.c_int()
        self.lib.zv_compare(creal(a), creal(b), ctypes.byref(order))
        return order.value

    def text(self, a):
        room = ctypes.create_string_buffer(64)
        self.lib.zv_to_text(creal(a), room, 64)
        return room.value.decode()

    def to_double(self, a):
        return self.lib.zv_to_double(creal(a))


def need(variable):
    value = os.environ.get(variable)
    if not value:
        pytest.skip(f"{variable} is not set (make test sets it)")
    return value


@pytest.fixture(scope="session")
def capi():
    return CApi(need("ZVALUE_LIBRARY"))


@pytest.fixture(scope="session")
def evaluation_table():
    with open(need("ZVALUE_EVALUATION_TABLE"), encoding="utf-8") as table:
        return [line.split() for line in table if line.strip() and not line.startswith("#")]


@pytest.fixture(scope="session")
def table_program():
    return need("ZVALUE_TABLE_PROGRAM")


@pytest.fixture(scope="session")
def table_rows():
    """zvalue-table --trace's rows for pairs, as dicts by the header's names."""
    program = need("ZVALUE_TABLE_PROGRAM")

    def rows(pairs):
        text = "".join(f"{b} {c}\n" for b, c in pairs)
        run = subprocess.run([program, "--trace"], input=text.encode(), capture_output=True)
        lines = run.stdout.decode().splitlines()
        header = lines[0].split("\t")
        return [dict(zip(header, line.split("\t"))) for line in lines[1:]]

    return rows
