// zvalue._zvalue: the Python module's compiled part over the C API of libzvalue: the value type
// Real, the evaluation of one pair, and the loops over arrays that run without the GIL.
// zvalue/__init__.py puts the array functions' numpy side around the loops.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <zvalue/zvalue.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace py = pybind11;

namespace {

// zvalue.RangeError, made at import.
PyObject* rangeError = nullptr;

// Sets the Python error indicator first, because the error_already_set constructor picks up the
// pending error from there. It therefore needs the GIL, and rangeError must already be filled in
// by the module's initialisation.
[[noreturn]] void raiseRange(const std::string& what) {
  PyErr_SetString(rangeError, what.c_str());
  throw py::error_already_set();
}

// A failed status of an operation as the exception Python code expects of arithmetic.
[[noreturn]] void raiseStatus(zv_status status, const char* operation) {
  const std::string what = std::string(operation) + ": " + zv_status_text(status);
  // No case needs a break: raiseRange is noreturn and the other branches throw. Whatever is
  // neither a range failure nor a division by zero, such as a logarithm that does not exist,
  // becomes a ValueError.
  switch (status) {
    case ZV_OUT_OF_RANGE:
      raiseRange(what);
    case ZV_DIVISION_BY_ZERO:
      PyErr_SetString(PyExc_ZeroDivisionError, what.c_str());
      throw py::error_already_set();
    default:
      throw py::value_error(what);
  }
}

// The braces zero the storage, so a default Real has six zero bytes and not leftovers from the
// stack; Real() in Python hands out exactly this.
struct Real {
  zv_real value{};
};

Real fromDouble(double d, const char* what) {
  Real r;
  const zv_status status = zv_from_double(d, &r.value);
  if (status == ZV_OUT_OF_RANGE) {
    // The what argument names the offending parameter ("betta", "operand"), so that one converter
    // can serve every entry point and still give a precise message.
    raiseRange(std::string(what) +
               " is beyond the range of Real: " + py::repr(py::float_(d)).cast<std::string>());
  }
  if (status != ZV_OK) throw py::value_error(std::string(what) + " is not a number: nan");
  return r;
}

// A text read as the program reads a typed number; the reader's reason on failure.
Real fromText(std::string_view text, const char* what) {
  Real r;
  // The length is passed along, so the text needs no terminating zero and may contain zeros.
  const zv_status status = zv_from_text_n(text.data(), text.size(), &r.value);
  if (status == ZV_OK) return r;
  const std::string message = std::string(what) + " is not a number (" + zv_status_text(status) +
                              "): " + py::repr(py::str(std::string(text))).cast<std::string>();
  // Too many digits counts as a range failure too. RangeError is itself a ValueError, so a caller
  // that catches ValueError sees both kinds of failure.
  if (status == ZV_OUT_OF_RANGE || status == ZV_TOO_MANY_DIGITS) raiseRange(message);
  throw py::value_error(message);
}

// A Python int, rounded once to the nearest value: above 53 bits its leading 53 bits, the last
// of them set when any bit below them is (rounding to odd), hold all that the 40-bit rounding
// needs, and they convert to a double exactly.
Real fromInt(const py::int_& n, const char* what) {
  // The work is done on the magnitude because Python's right shift rounds towards minus infinity:
  // on a negative int the dropped bits would push the result away from zero, and n and -n could
  // round differently. PyNumber_Absolute returns a new reference, hence the steal.
  const py::int_ magnitude = py::reinterpret_steal<py::int_>(PyNumber_Absolute(n.ptr()));
  const auto bits = magnitude.attr("bit_length")().cast<long long>();
  double d;
  // Up to 53 bits both the int64 and the double hold the integer exactly, so fromDouble makes the
  // only rounding.
  if (bits <= 53) {
    d = static_cast<double>(magnitude.cast<std::int64_t>());
  } else {
    const long long shift = bits - 53;
    const py::object top = magnitude.attr("__rshift__")(shift);
    // Shifting back and comparing tells whether any dropped bit was set. Take n = 2^60 + 2^20 - 1,
    // which has 61 bits: shift is 8, top is 2^52 + 2^12 - 1 and rest is true. The double becomes
    // 2^60 + 2^20 - 256, still below the halfway point 2^60 + 2^20 between two 40-bit values, so
    // it rounds down to 2^60. Rounding to the nearest double first would land on the halfway point
    // and then go up.
    const bool rest = !magnitude.attr("__eq__")(top.attr("__lshift__")(shift)).cast<bool>();
    const std::int64_t leading = top.cast<std::int64_t>() | (rest ? 1 : 0);
    // Checked before the cast to int below, which a huge shift would not fit. Nothing valid is
    // lost: such an int has more than 2053 bits, while a double ends at 1024.
    if (shift > 2000)
      raiseRange(std::string(what) + " is beyond the range of Real: an int of " +
                 std::to_string(bits) + " bits");
    d = std::ldexp(static_cast<double>(leading), static_cast<int>(shift));
  }
  // The sign comes from n itself, since d was built from the magnitude.
  if (PyObject_RichCompareBool(n.ptr(), py::int_(0).ptr(), Py_LT) == 1) d = -d;
  // Ints of more than 1024 bits that passed the shift check end up here as infinity. They are
  // reported by bit length, as the value to print is gone; a finite d that is still too large for
  // Real is left to fromDouble.
  if (std::isinf(d))
    raiseRange(std::string(what) + " is beyond the range of Real: an int of " +
               std::to_string(bits) + " bits");
  return fromDouble(d, what);
}

// Real, str, int (bool too) or float; anything else is a TypeError.
Real toReal(const py::handle& value, const char* what) {
  // The order of the tests matters. Exact kinds come first, and a bool passes PyLong_Check because
  // it is a subclass of int, so True is read as 1.
  if (py::isinstance<Real>(value)) return value.cast<Real>();
  if (py::isinstance<py::str>(value)) return fromText(value.cast<std::string>(), what);
  if (py::isinstance<py::bytes>(value)) return fromText(value.cast<std::string>(), what);
  if (PyLong_Check(value.ptr())) return fromInt(py::reinterpret_borrow<py::int_>(value), what);
  if (PyFloat_Check(value.ptr())) return fromDouble(PyFloat_AsDouble(value.ptr()), what);
  // numpy scalars and other numbers that say what they are.
  if (PyIndex_Check(value.ptr()))
    return fromInt(py::reinterpret_steal<py::int_>(PyNumber_Index(value.ptr())), what);
  // Reached only by objects without __index__. Integer-like objects often have __float__ as well,
  // but going through it would round them to 53 bits and then again to 40, which fromInt avoids.
  if (PyObject_HasAttrString(value.ptr(), "__float__")) {
    const double d = PyFloat_AsDouble(value.ptr());
    // PyFloat_AsDouble returns -1.0 on failure, which is also a legitimate value; only the error
    // indicator tells the two apart.
    if (d == -1.0 && PyErr_Occurred()) throw py::error_already_set();
    return fromDouble(d, what);
  }
  throw py::type_error(std::string(what) + " must be a Real, str, int or float, not " +
                       py::str(py::type::of(value).attr("__name__")).cast<std::string>());
}

// The returned std::string copies the characters before the stack buffer goes away.
std::string shortest(const Real& r) {
  char text[ZV_TEXT_SIZE];
  zv_to_text(r.value, text, sizeof text);
  return text;
}

std::string fixed(const Real& r, int decimals) {
  char text[ZV_TEXT_SIZE];
  zv_to_fixed_text(r.value, decimals, text, sizeof text);
  return text;
}

using Binary = zv_status (*)(zv_real, zv_real, zv_real*);
using Unary = zv_status (*)(zv_real, zv_real*);

// Shared by all four arithmetic operators in both operand orders. The result is handed out only
// when the status is ZV_OK; otherwise name opens the message of the exception.
Real apply(Binary operation, const char* name, const Real& a, const Real& b) {
  Real r;
  const zv_status status = operation(a.value, b.value, &r.value);
  if (status != ZV_OK) raiseStatus(status, name);
  return r;
}

// The overload is picked by the function pointer's type, so zv_negate or zv_sin lands here and
// zv_add in the one above.
Real apply(Unary operation, const char* name, const Real& a) {
  Real r;
  const zv_status status = operation(a.value, &r.value);
  if (status != ZV_OK) raiseStatus(status, name);
  return r;
}

// Callers look only at the sign: negative when a is smaller, zero when equal, positive when
// greater.
int order(const Real& a, const Real& b) {
  int result = 0;
  zv_compare(a.value, b.value, &result);
  return result;
}

// The other operand of a comparison: a Real compares by the type's own order, an int or float
// exactly with the value's double, which holds it exactly; anything else is not comparable.
std::optional<int> compare(const Real& a, const py::handle& other) {
  if (py::isinstance<Real>(other)) return order(a, other.cast<Real>());
  if (PyLong_Check(other.ptr()) || PyFloat_Check(other.ptr())) {
    const py::float_ mine(zv_to_double(a.value));
    // Python compares a float with an int by exact value, without converting the int to a float
    // first. Real(2**53) is therefore smaller than 2**53 + 1, although that int would round to the
    // same double.
    if (PyObject_RichCompareBool(mine.ptr(), other.ptr(), Py_LT) == 1) return -1;
    if (PyObject_RichCompareBool(mine.ptr(), other.ptr(), Py_GT) == 1) return 1;
    if (PyObject_RichCompareBool(mine.ptr(), other.ptr(), Py_EQ) == 1) return 0;
    return std::nullopt;  // a NaN: unordered
  }
  return std::nullopt;
}

// Indexed directly by the outcome and the branch of an evaluation, so the order here must follow
// the numbering of the library's enums. The outcomes for unreadable text have no entry; evaluate
// cannot use them because it parses its arguments itself.
constexpr const char* kKinds[] = {"value", "no value", "out of range"};
constexpr const char* kBranches[] = {"", "equal", "greater", "smaller"};

// Owns copies of everything, so it outlives the zv_evaluation it was made from. The dict makes it
// a holder of Python objects: it may be created and destroyed only with the GIL held, which is why
// the array loops use Row instead.
struct Answer {
  std::string kind;
  std::string branch;
  double betta;
  double c;
  std::optional<double> x;
  std::optional<double> z;
  std::string text;
  py::dict steps;
};

// Both arguments go through toReal before anything is computed, betta first, so when both are bad
// the exception names betta.
Answer evaluate(const py::handle& bettaArgument, const py::handle& cArgument) {
  const Real betta = toReal(bettaArgument, "betta");
  const Real c = toReal(cArgument, "c");
  zv_evaluation e;
  zv_evaluate(betta.value, c.value, ZV_WITH_STEPS, &e);
  Answer answer;
  answer.kind = kKinds[e.outcome];
  answer.branch = kBranches[e.branch];
  answer.betta = zv_to_double(e.betta);
  answer.c = zv_to_double(e.c);
  // x and z are tested separately because x can be known while z is not. An empty optional reaches
  // Python as None.
  if (e.has_x) answer.x = zv_to_double(e.x);
  if (e.outcome == ZV_OUTCOME_VALUE) answer.z = zv_to_double(e.z);
  answer.text = e.text_utf8;
  // A Python dict keeps insertion order, so iterating over steps follows the library's step
  // numbering. A step without a value still gets its key, with None.
  for (int i = 0; i < ZV_STEP_COUNT; ++i) {
    const zv_step& step = e.steps[i];
    answer.steps[zv_step_name(i)] = step.state == ZV_STEP_HAS_VALUE
                                        ? py::object(py::float_(zv_to_double(step.value)))
                                        : py::none();
  }
  return answer;
}

// One row of evaluate_array's result, as numpy lays out its structured dtype.
struct Row {
  // The two bytes are followed by padding so that x is aligned. The module exports the offsets and
  // the size at its end, so a change of the fields here must be carried into _row_offsets.
  std::int8_t kind;
  std::int8_t branch;
  double x;
  double z;
};
// The next code after the three entries of kKinds, 0 to 2, so an invalid row cannot be mistaken
// for an evaluated one.
constexpr std::int8_t kInvalid = 3;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Does for a row what evaluate does for an Answer, with NaN in the place of None, since a float64
// column has no other way to say that a value is missing. It touches no Python object and so can
// run without the GIL.
void putRow(const zv_evaluation& e, Row& row) {
  row.kind = static_cast<std::int8_t>(e.outcome);
  row.branch = static_cast<std::int8_t>(e.branch);
  row.x = e.has_x ? zv_to_double(e.x) : kNaN;
  row.z = e.outcome == ZV_OUTCOME_VALUE ? zv_to_double(e.z) : kNaN;
}

void putInvalid(Row& row) {
  row = Row{kInvalid, 0, kNaN, kNaN};
}

// Runs work(begin, end) over 0 to count on as many threads as asked, this one among them. Each
// thread takes the next block of pairs until none is left, so that a thread that gets less of a
// shared machine's time does less of the work instead of holding up the rest.
template <typename Work>
void split(std::size_t count, unsigned threads, Work work) {
  constexpr std::size_t kBlock = 16384;
  // Rounds up so that a partial last block counts: 40000 pairs give 56383 / 16384 = 3 blocks, the
  // last one covering 32768 to 40000.
  const std::size_t blocks = (count + kBlock - 1) / kBlock;
  // More threads than blocks would find nothing to do, so 8 threads asked for 40000 pairs become
  // 3. The lower bound of 1 covers an empty array, where blocks is 0 and work(0, 0) does nothing.
  threads = static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(threads, blocks)));
  if (threads == 1) {
    work(0, count);
    return;
  }
  // Each fetch_add returns a different block number, so no two threads write the same rows.
  // Relaxed order is enough because the counter only deals out numbers; the rows become visible to
  // the caller through join.
  std::atomic<std::size_t> next{0};
  const auto take = [&] {
    for (std::size_t block; (block = next.fetch_add(1, std::memory_order_relaxed)) < blocks;) {
      // The end is clipped to count because the last block may be short.
      work(block * kBlock, std::min(count, (block + 1) * kBlock));
    }
  };
  std::vector<std::thread> others;
  // Starts at 1 because the calling thread is one of the workers. Each thread copies the lambda,
  // but the copy still refers to next, count and work in this frame, so all of them must be joined
  // before the function returns.
  for (unsigned t = 1; t < threads; ++t) others.emplace_back(take);
  take();
  for (std::thread& thread : others) thread.join();
}

unsigned threadCount(int threads) {
  if (threads < 0) throw py::value_error("threads must be 0 (all cores) or more");
  // hardware_concurrency may return 0 when the number of cores is unknown, hence the lower bound
  // of 1.
  if (threads == 0) return std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(threads);
}

using Doubles = py::array_t<double, py::array::c_style>;

// The rows for two contiguous float64 arrays of the same size; a value beyond the range or a
// NaN is invalid.
void evaluateDoubles(const Doubles& betta, const Doubles& c, py::array& out, int threads) {
  // The size of betta alone drives the loop. No check is made here that c is as long or that out
  // has room for as many Rows; the caller has to see to both.
  const std::size_t count = static_cast<std::size_t>(betta.size());
  const double* b = betta.data();
  const double* cs = c.data();
  Row* rows = static_cast<Row*>(out.mutable_data());
  const unsigned n = threadCount(threads);
  // Everything that needs Python, the data pointers and the exception for a bad thread count, is
  // done above this line. From here to the end of the function only raw memory may be touched; the
  // destructor takes the GIL back.
  py::gil_scoped_release unlocked;
  split(count, n, [=](std::size_t begin, std::size_t end) {
    zv_evaluation e;
    for (std::size_t i = begin; i < end; ++i) {
      zv_real bettaValue;
      zv_real cValue;
      // One bad number spoils only its own row: the loop goes on, whereas evaluate raises for the
      // same input.
      if (zv_from_double(b[i], &bettaValue) != ZV_OK || zv_from_double(cs[i], &cValue) != ZV_OK) {
        putInvalid(rows[i]);
        continue;
      }
      // The texts are left out because putRow reads only the outcome, the branch, x and z.
      zv_evaluate(bettaValue, cValue, ZV_WITHOUT_TEXTS, &e);
      putRow(e, rows[i]);
    }
  });
}

// A fixed-width numpy string element as bytes: 'S' as it is, 'U' (UCS-4) with every character
// beyond ASCII made a byte that no number holds. Padding zeros are separators to the reader.
std::string_view elementText(const char* element, std::size_t width, bool unicode, char* room) {
  // The view points straight into the array's memory, trailing zeros included, so nothing is
  // copied and the room is not used.
  if (!unicode) return {element, width};
  const std::size_t characters = width / 4;
  for (std::size_t i = 0; i < characters; ++i) {
    std::uint32_t u;
    // Copied bytewise because the element's address need not be aligned for a 32-bit read. An
    // element of five characters is 20 bytes wide and gives a view of 5.
    std::memcpy(&u, element + 4 * i, 4);
    // Merely cutting the code down to a byte would turn foreign letters into digits: U+0131 would
    // become 0x31, the digit 1.
    room[i] = u < 0x80 ? static_cast<char>(u) : '\x7f';
  }
  return {room, characters};
}

// The rows for two contiguous string arrays ('S' or 'U') of the same size; a text that is no
// number is invalid.
void evaluateTexts(const py::array& betta, const py::array& c, py::array& out, int threads) {
  const std::size_t count = static_cast<std::size_t>(betta.size());
  const char* b = static_cast<const char*>(betta.data());
  const char* cs = static_cast<const char*>(c.data());
  // The widths and kinds are taken for each array separately, so an 'S' column can be paired with
  // a 'U' column of another width.
  const std::size_t bWidth = static_cast<std::size_t>(betta.itemsize());
  const std::size_t cWidth = static_cast<std::size_t>(c.itemsize());
  const bool bUnicode = betta.dtype().kind() == 'U';
  const bool cUnicode = c.dtype().kind() == 'U';
  Row* rows = static_cast<Row*>(out.mutable_data());
  const unsigned n = threadCount(threads);
  py::gil_scoped_release unlocked;
  split(count, n, [=](std::size_t begin, std::size_t end) {
    zv_evaluation e;
    // Allocated once for each call of the work, so threads share no buffer and a block reuses its
    // own. The two rooms must be distinct, because both texts are read together in the evaluation.
    // One byte for each byte of the element is more than a 'U' text needs.
    std::vector<char> bRoom(bWidth);
    std::vector<char> cRoom(cWidth);
    for (std::size_t i = begin; i < end; ++i) {
      const std::string_view bText = elementText(b + i * bWidth, bWidth, bUnicode, bRoom.data());
      const std::string_view cText = elementText(cs + i * cWidth, cWidth, cUnicode, cRoom.data());
      zv_evaluate_text_n(bText.data(), bText.size(), cText.data(), cText.size(), ZV_WITHOUT_TEXTS,
                         &e);
      // Both reading failures are folded into the one invalid code, so the row does not say which
      // of the two texts was bad.
      if (e.outcome == ZV_OUTCOME_BAD_BETTA || e.outcome == ZV_OUTCOME_BAD_C) {
        putInvalid(rows[i]);
      } else {
        putRow(e, rows[i]);
      }
    }
  });
}

using Bytes = py::array_t<std::uint8_t, py::array::c_style>;

// Six bytes a value, contiguous, to float64 exactly.
void storageToDoubles(const Bytes& storage, Doubles& out) {
  // Counted by the output, so storage has to hold at least 6 * count bytes.
  const std::size_t count = static_cast<std::size_t>(out.size());
  const std::uint8_t* in = storage.data();
  double* values = out.mutable_data();
  py::gil_scoped_release unlocked;
  for (std::size_t i = 0; i < count; ++i) {
    zv_real r;
    std::memcpy(r.bytes, in + 6 * i, 6);
    values[i] = zv_to_double(r);
  }
}

// float64 to six bytes a value, rounded; the index of the first value that has no Real, or -1.
long long doublesToStorage(const Doubles& values, Bytes& out) {
  const std::size_t count = static_cast<std::size_t>(values.size());
  const double* in = values.data();
  std::uint8_t* storage = out.mutable_data();
  py::gil_scoped_release unlocked;
  for (std::size_t i = 0; i < count; ++i) {
    zv_real r;
    // Stops at the first failure: the values before index i are already stored and the rest of out
    // is untouched, so the output is complete only when -1 is returned. The early return also
    // takes the GIL back.
    if (zv_from_double(in[i], &r) != ZV_OK) return static_cast<long long>(i);
    std::memcpy(storage + 6 * i, r.bytes, 6);
  }
  return -1;
}

Real fromBytes(const py::handle& data) {
  // Makes a bytes object from whatever supports the buffer protocol; on failure it returns null
  // with the Python error set, which is passed on as it is.
  const py::bytes bytes = py::reinterpret_steal<py::bytes>(PyBytes_FromObject(data.ptr()));
  if (!bytes) throw py::error_already_set();
  // The view borrows the memory of bytes, which therefore has to stay alive until the copy below.
  const std::string_view view = bytes;
  if (view.size() != 6) {
    throw py::value_error("Real.from_bytes needs exactly 6 bytes, not " +
                          std::to_string(view.size()));
  }
  Real r;
  std::memcpy(r.value.bytes, view.data(), 6);
  return r;
}

// The length is given explicitly because the storage may contain zero bytes, which would end a C
// string early.
py::bytes toBytes(const Real& r) {
  return py::bytes(reinterpret_cast<const char*>(r.value.bytes), 6);
}

// format(r, form): ".Nf" (and "f", six decimals) is the fixed form of the type, with at most
// 11 decimals and 11 significant digits; "" is str(r); anything else formats float(r).
std::string format(const Real& r, const std::string& form) {
  if (form.empty()) return shortest(r);
  if (form.back() == 'f' && (form.size() == 1 || form[0] == '.')) {
    int decimals = 6;
    if (form.size() > 1) {
      // Drops the leading dot and the final f: ".3f" leaves "3", while ".f" leaves nothing and is
      // refused below.
      const std::string digits = form.substr(1, form.size() - 2);
      // With at most three digits, nothing but 0 to 9, std::stoi can neither overflow nor fail.
      if (digits.empty() || digits.size() > 3 ||
          !std::all_of(digits.begin(), digits.end(),
                       [](char ch) { return ch >= '0' && ch <= '9'; })) {
        throw py::value_error("invalid format for Real: " + form);
      }
      decimals = std::stoi(digits);
    }
    return fixed(r, decimals);
  }
  return py::str(py::float_(zv_to_double(r.value))).attr("__format__")(form).cast<std::string>();
}

}  // namespace

PYBIND11_MODULE(_zvalue, m) {
  m.doc() = "The compiled part of zvalue; use the package zvalue.";
  const py::object exceptions = py::module_::import("builtins");
  // Made before anything that could raise it. Its two bases let Python code catch it as an
  // ArithmeticError or as a ValueError, and the global keeps its own reference beside the module
  // attribute.
  rangeError = PyErr_NewExceptionWithDoc(
      "zvalue.RangeError",
      "A result, or a number given, beyond the range of Real: larger in magnitude than "
      "(2 - 2**-39) * 2**126, about 1.7014118346e38.",
      py::make_tuple(exceptions.attr("ArithmeticError"), exceptions.attr("ValueError")).ptr(),
      nullptr);
  m.attr("RangeError") = py::handle(rangeError);
  m.attr("__version__") = zv_version();

  py::class_<Real> real(m, "Real", R"(A 48-bit real of zvalue: 40 significant bits, from about
2.9387e-39 to 1.7014118346e38 in magnitude, every operation rounded once to the nearest value
(a tie away from zero), the same to the last bit on every machine.

Real(value=0) takes a str (read as the program reads a typed number: "30", "-12.5e-3"), an
int or a float (rounded to the nearest Real), or a Real. A str that is no number raises
ValueError with the reader's reason; a number beyond the range raises RangeError.)");
  // The one-argument constructor takes any object, so toReal decides what is acceptable and words
  // the errors. __hash__ goes through the double because compare makes a Real equal to an int or
  // float of the same value, and equal objects must hash alike to work as dict keys.
  real.def(py::init([]() { return Real{}; }))
      .def(py::init([](const py::handle& value) { return toReal(value, "value"); }),
           py::arg("value"))
      .def_static("from_bytes", &fromBytes, py::arg("data"),
                  "The Real of six bytes of storage (bytes, bytearray or memoryview): byte 0 the "
                  "exponent field, bytes 1 to 5 the fraction from its lowest bits, bit 7 of byte "
                  "5 the sign. Every pattern is a value.")
      .def("to_bytes", &toBytes, "The six bytes of storage, as Real.from_bytes reads them.")
      .def("__float__", [](const Real& r) { return zv_to_double(r.value); })
      .def("__int__", [](const Real& r) { return py::int_(py::float_(zv_to_double(r.value))); })
      .def("__bool__", [](const Real& r) { return zv_to_double(r.value) != 0.0; })
      .def("__str__", &shortest)
      .def("__repr__", [](const Real& r) { return "Real('" + shortest(r) + "')"; })
      .def("__format__", &format)
      .def("__hash__", [](const Real& r) { return py::hash(py::float_(zv_to_double(r.value))); })
      .def(py::pickle([](const Real& r) { return py::make_tuple(toBytes(r)); },
                      [](const py::tuple& state) {
                        // The state is a tuple holding the six storage bytes, so a pickled Real
                        // comes back bit for bit, without passing through text.
                        if (state.size() != 1) throw py::value_error("a Real's state is its bytes");
                        return fromBytes(state[0]);
                      }))
      .def("__neg__", [](const Real& a) { return apply(zv_negate, "negation", a); })
      .def("__pos__", [](const Real& a) { return a; })
      .def("__abs__", [](const Real& a) { return apply(zv_abs, "abs", a); })
      .def(
          "frac", [](const Real& a) { return apply(zv_frac, "frac", a); },
          "The fraction: the value less its whole part, with its sign.")
      .def("fixed", &fixed, py::arg("decimals"),
           "Fixed notation with the given decimals (at most 11), at most 11 significant "
           "digits, rounded half away from zero: Real('-85.3125').fixed(2) is '-85.31'.");

  const struct {
    const char* name;
    const char* reflected;
    Binary operation;
    const char* what;
  } binaries[] = {{"__add__", "__radd__", zv_add, "addition"},
                  {"__sub__", "__rsub__", zv_sub, "subtraction"},
                  {"__mul__", "__rmul__", zv_mul, "multiplication"},
                  {"__truediv__", "__rtruediv__", zv_div, "division"}};
  for (const auto& binary : binaries) {
    // Copied out of the table because the lambdas live as long as the class, while binaries is
    // gone when the initialisation ends.
    const Binary operation = binary.operation;
    const char* what = binary.what;
    real.def(
        binary.name,
        [=](const Real& a, const py::handle& b) -> py::object {
          // A str is turned down although the constructor would read one, so that adding text to a
          // Real gives Python's usual TypeError instead of quietly parsing it.
          if (py::isinstance<py::str>(b))
            return py::reinterpret_borrow<py::object>(Py_NotImplemented);
          return py::cast(apply(operation, what, a, toReal(b, "operand")));
        },
        py::is_operator());
    // Python calls this one when the Real stands on the right. The operands go to apply in written
    // order: 5 - Real('2') must compute 5 less 2, not the reverse.
    real.def(
        binary.reflected,
        [=](const Real& a, const py::handle& b) -> py::object {
          if (py::isinstance<py::str>(b))
            return py::reinterpret_borrow<py::object>(Py_NotImplemented);
          return py::cast(apply(operation, what, toReal(b, "operand"), a));
        },
        py::is_operator());
  }
  // One function gives the order and each entry turns its sign into a yes or no, so the six
  // operators cannot disagree with one another.
  const struct {
    const char* name;
    bool (*holds)(int);
  } comparisons[] = {
      {"__eq__", [](int o) { return o == 0; }}, {"__ne__", [](int o) { return o != 0; }},
      {"__lt__", [](int o) { return o < 0; }},  {"__le__", [](int o) { return o <= 0; }},
      {"__gt__", [](int o) { return o > 0; }},  {"__ge__", [](int o) { return o >= 0; }}};
  for (const auto& comparison : comparisons) {
    const auto holds = comparison.holds;
    // An unordered pair, that is one with a NaN, makes every comparison false except !=, as for
    // Python floats.
    const bool ne = std::strcmp(comparison.name, "__ne__") == 0;
    // pybind11 sets __hash__ to None when __eq__ is added to a class that has no __hash__ of its
    // own, so it matters that the class already got one above.
    real.def(
        comparison.name,
        [=](const Real& a, const py::handle& b) -> py::object {
          // NotImplemented lets Python ask the other operand. If that declines as well, == falls
          // back to identity and gives False, while < raises a TypeError.
          if (!py::isinstance<Real>(b) && !PyLong_Check(b.ptr()) && !PyFloat_Check(b.ptr())) {
            return py::reinterpret_borrow<py::object>(Py_NotImplemented);
          }
          const std::optional<int> o = compare(a, b);
          return py::bool_(o ? holds(*o) : ne);
        },
        py::is_operator());
  }

  const struct {
    const char* name;
    Unary operation;
    const char* doc;
  } functions[] = {{"sin", zv_sin, "The sine of x radians, as a Real."},
                   {"cos", zv_cos, "The cosine of x radians, as a Real."},
                   {"ln", zv_ln, "The natural logarithm of x, as a Real; ValueError unless x > 0."},
                   {"exp", zv_exp, "e to the power x, as a Real; RangeError beyond the range."}};
  for (const auto& function : functions) {
    // Copied for the same reason as in the operator table: the functions outlive the loop. The
    // name serves both as the Python name and as the start of the error message.
    const Unary operation = function.operation;
    const char* name = function.name;
    m.def(
        name, [=](const py::handle& x) { return apply(operation, name, toReal(x, "x")); },
        py::arg("x"), function.doc);
  }

  py::class_<Answer>(m, "Answer", R"(The answer of evaluate(betta, c).

kind: "value", "no value" or "out of range"; branch: "equal", "greater" or "smaller";
betta, c: the two numbers as read; x: the argument chosen, or None where it left the range;
z: the result, or None unless kind is "value"; text: the result as the dialogue shows it
("-85.31", "Не существует", "Вне диапазона"); steps: every step of the evaluation by the name
zvalue-table --trace gives it, None where it was not reached or left the range.)")
      .def_readonly("kind", &Answer::kind)
      .def_readonly("branch", &Answer::branch)
      .def_readonly("betta", &Answer::betta)
      .def_readonly("c", &Answer::c)
      .def_readonly("x", &Answer::x)
      .def_readonly("z", &Answer::z)
      .def_readonly("text", &Answer::text)
      .def_readonly("steps", &Answer::steps)
      .def("__repr__", [](const Answer& a) {
        // Leaves out betta, c and the steps to stay on one short line; missing x and z print as
        // None.
        return "Answer(kind=" + py::repr(py::str(a.kind)).cast<std::string>() +
               ", branch=" + py::repr(py::str(a.branch)).cast<std::string>() +
               ", x=" + py::repr(py::cast(a.x)).cast<std::string>() +
               ", z=" + py::repr(py::cast(a.z)).cast<std::string>() +
               ", text=" + py::repr(py::str(a.text)).cast<std::string>() + ")";
      });

  m.def("evaluate", &evaluate, py::arg("betta"), py::arg("c"),
        R"(z = ln(x²) + (cos(x°) - betta²) / ∛(betta² + x) for an angle betta in degrees and a
number c, x chosen by comparing them: 2·betta when equal, betta when betta is greater,
cos(betta°)·betta when it is smaller; all in Real arithmetic. betta and c may each be a Real,
a str (read as the program reads a typed number; ValueError with the reader's reason), an int
or a float (rounded to the nearest Real; RangeError beyond its range). Gives an Answer.)");

  // These helpers write into arrays that the caller has allocated. The output must already have
  // the exact dtype and be contiguous, since pybind11 may otherwise convert an argument into a
  // temporary array, and the results would go there.
  m.def("_evaluate_doubles", &evaluateDoubles);
  m.def("_evaluate_texts", &evaluateTexts);
  m.def("_storage_to_doubles", &storageToDoubles);
  m.def("_doubles_to_storage", &doublesToStorage);
  // The package is where they are found, also by pickle.
  real.attr("__module__") = "zvalue";
  m.attr("Answer").attr("__module__") = "zvalue";
  // Size and offsets come from the compiler, so a dtype built from them agrees with the padding of
  // Row on each platform.
  m.attr("_row_size") = sizeof(Row);
  m.attr("_row_offsets") = py::make_tuple(offsetof(Row, kind), offsetof(Row, branch),
                                          offsetof(Row, x), offsetof(Row, z));
}
