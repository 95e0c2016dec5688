// zvalue._zvalue: the Python module's compiled part over the C API of libzvalue: the value type
// Real, the evaluation of one pair, the loops over arrays and the table session's feeding, which
// run without the GIL.
// zvalue/__init__.py puts the array functions' numpy side around the loops.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <zvalue/zvalue.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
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

// A status that only a fault of this module could cause (a null pointer, a buffer too short).
void check(zv_status status, const char* call) {
  if (status != ZV_OK) {
    throw std::runtime_error(std::string("zvalue: ") + call + " failed: " + zv_status_text(status));
  }
}

// The braces zero the storage, so a default Real has six zero bytes and not leftovers from the
// stack; Real() in Python hands out exactly this.
struct Real {
  zv_real value{};
};

// A str as UTF-8, a lone surrogate as the three bytes it would take, as no number holds them; and
// back, for texts that hold what the form gave.
std::string utf8Of(const py::handle& text) {
  const py::object bytes = py::reinterpret_steal<py::object>(
      PyUnicode_AsEncodedString(text.ptr(), "utf-8", "surrogatepass"));
  if (!bytes) throw py::error_already_set();
  return bytes.cast<std::string>();
}

py::str strOf(const std::string& text) {
  const py::object str = py::reinterpret_steal<py::object>(
      PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "surrogatepass"));
  if (!str) throw py::error_already_set();
  return py::reinterpret_borrow<py::str>(str);
}

Real fromDouble(double d, const char* what) {
  Real r;
  const zv_status status = zv_from_double(d, &r.value);
  if (status == ZV_OUT_OF_RANGE) {
    raiseRange(std::string(what) +
               " is beyond the range of Real: " + py::repr(py::float_(d)).cast<std::string>());
  }
  if (status == ZV_NOT_A_NUMBER) throw py::value_error(std::string(what) + " is not a number: nan");
  check(status, "zv_from_double");
  return r;
}

// A text read as the program reads a typed number; the reader's reason on failure, with the text
// as given (str or bytes).
Real fromText(std::string_view text, const py::handle& given, const char* what) {
  Real r;
  const zv_status status = zv_from_text_n(text.data(), text.size(), &r.value);
  if (status == ZV_OK) return r;
  if (status == ZV_INVALID_ARGUMENT) check(status, "zv_from_text_n");
  const std::string message = std::string(what) + " is not a number (" + zv_status_text(status) +
                              "): " + py::repr(given).cast<std::string>();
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
  if (py::isinstance<Real>(value)) return value.cast<Real>();
  if (py::isinstance<py::str>(value)) return fromText(utf8Of(value), value, what);
  if (py::isinstance<py::bytes>(value)) return fromText(value.cast<std::string>(), value, what);
  if (PyLong_Check(value.ptr())) return fromInt(py::reinterpret_borrow<py::int_>(value), what);
  if (PyFloat_Check(value.ptr())) return fromDouble(PyFloat_AsDouble(value.ptr()), what);
  // numpy scalars and other numbers that say what they are.
  if (PyIndex_Check(value.ptr()))
    return fromInt(py::reinterpret_steal<py::int_>(PyNumber_Index(value.ptr())), what);
  if (PyObject_HasAttrString(value.ptr(), "__float__")) {
    const double d = PyFloat_AsDouble(value.ptr());
    if (d == -1.0 && PyErr_Occurred()) throw py::error_already_set();
    return fromDouble(d, what);
  }
  throw py::type_error(std::string(what) + " must be a Real, str, int or float, not " +
                       py::str(py::type::of(value).attr("__name__")).cast<std::string>());
}

std::string shortest(const Real& r) {
  char text[ZV_TEXT_SIZE];
  check(zv_to_text(r.value, text, sizeof text), "zv_to_text");
  return text;
}

std::string fixed(const Real& r, int decimals) {
  char text[ZV_TEXT_SIZE];
  const zv_status status = zv_to_fixed_text(r.value, decimals, text, sizeof text);
  if (status == ZV_INVALID_ARGUMENT && decimals < 0) {
    throw py::value_error("fixed: decimals must be 0 or more, not " + std::to_string(decimals));
  }
  check(status, "zv_to_fixed_text");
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

int order(const Real& a, const Real& b) {
  int result = 0;
  check(zv_compare(a.value, b.value, &result), "zv_compare");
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

// The library's names of an outcome and of a branch.
std::string outcomeName(zv_outcome outcome) {
  const char* name = zv_outcome_name(outcome);
  if (name == nullptr) throw std::runtime_error("zvalue: zv_outcome_name failed");
  return name;
}
std::string branchName(zv_branch branch) {
  const char* name = zv_branch_name(branch);
  if (name == nullptr) throw std::runtime_error("zvalue: zv_branch_name failed");
  return name;
}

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

Answer evaluate(const py::handle& bettaArgument, const py::handle& cArgument) {
  const Real betta = toReal(bettaArgument, "betta");
  const Real c = toReal(cArgument, "c");
  zv_evaluation e;
  check(zv_evaluate(betta.value, c.value, ZV_WITH_STEPS, &e), "zv_evaluate");
  Answer answer;
  answer.kind = outcomeName(e.outcome);
  answer.branch = branchName(e.branch);
  answer.betta = zv_to_double(e.betta);
  answer.c = zv_to_double(e.c);
  if (e.has_x) answer.x = zv_to_double(e.x);
  if (e.outcome == ZV_OUTCOME_VALUE) answer.z = zv_to_double(e.z);
  answer.text = e.text_utf8;
  for (int i = 0; i < ZV_STEP_COUNT; ++i) {
    const zv_step& step = e.steps[i];
    const char* name = zv_step_name(i);
    if (name == nullptr) throw std::runtime_error("zvalue: zv_step_name failed");
    answer.steps[name] = step.state == ZV_STEP_HAS_VALUE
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
// The kind of a pair that is no two Reals, after the outcomes of an evaluation.
constexpr std::int8_t kInvalid = ZV_OUTCOME_OUT_OF_RANGE + 1;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The pairs that a thread hands to zv_evaluate_array at a time, and converts on its stack.
constexpr std::size_t kArrayBlock = 256;

// The kind of a row from the outcome of its pair.
std::int8_t kindOf(zv_outcome outcome) {
  const bool invalid = outcome == ZV_OUTCOME_BAD_BETTA || outcome == ZV_OUTCOME_BAD_C;
  return invalid ? kInvalid : static_cast<std::int8_t>(outcome);
}

// From this size of a result on, its rows are written with stores that bypass the caches.
constexpr std::size_t kStreamBytes = std::size_t{16} << 20;

#if defined(__SSE2__)
static_assert(sizeof(Row) == 24 && offsetof(Row, kind) == 0 && offsetof(Row, branch) == 1 &&
              offsetof(Row, x) == 8 && offsetof(Row, z) == 16);

// Two rows at a place aligned to 16 bytes, as three stores that bypass the caches; the bytes
// between branch and x are 0.
void streamRows(Row* rows, const zv_outcome* outcome, const zv_branch* branch, const double* x,
                const double* z) {
  const auto head = [&](int k) {
    return static_cast<long long>(static_cast<std::uint8_t>(kindOf(outcome[k])) |
                                  static_cast<std::uint64_t>(static_cast<std::uint8_t>(branch[k]))
                                      << 8);
  };
  const auto bits = [](double d) { return std::bit_cast<long long>(d); };
  __m128i* to = reinterpret_cast<__m128i*>(rows);
  _mm_stream_si128(to, _mm_set_epi64x(bits(x[0]), head(0)));
  _mm_stream_si128(to + 1, _mm_set_epi64x(head(1), bits(z[0])));
  _mm_stream_si128(to + 2, _mm_set_epi64x(bits(z[1]), bits(x[1])));
}
#endif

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

// One operand of evaluate_array, contiguous: float64, rounded as a float is; bytes ('S') and
// UCS-4 ('U', in either byte order) read as the program reads a typed number, a str as its
// UTF-8; or objects, read beforehand as evaluate() reads each.
class Operand {
 public:
  Operand(const py::array& array, std::size_t count, const char* what) {
    const py::dtype type = array.dtype();
    if (static_cast<std::size_t>(array.size()) != count || !(array.flags() & py::array::c_style)) {
      throw std::runtime_error("zvalue: an operand of another size, or not contiguous");
    }
    data_ = static_cast<const char*>(array.data());
    width_ = static_cast<std::size_t>(array.itemsize());
    switch (type.kind()) {
      case 'f':
        if (width_ != sizeof(double) || !type.attr("isnative").cast<bool>()) break;
        form_ = Form::doubles;
        return;
      case 'S':
        form_ = Form::bytes;
        return;
      case 'U': {
        const char order = type.byteorder();
        const char native = std::endian::native == std::endian::little ? '<' : '>';
        form_ = order == '=' || order == native ? Form::ucs4 : Form::ucs4Swapped;
        room_.resize(4 * (width_ / 4));
        return;
      }
      case 'O':
        form_ = Form::reals;
        readObjects(count, what);
        return;
      default:
        break;
    }
    throw std::runtime_error("zvalue: an operand of dtype " +
                             py::str(py::handle(type)).cast<std::string>());
  }

  // Element i's text, of bytes or UCS-4 (in room_). Each thread reads through its own copy.
  std::string_view text(std::size_t i) {
    const char* element = data_ + i * width_;
    if (form_ == Form::bytes) return {element, width_};
    return {room_.data(), utf8(element)};
  }

  // Elements begin to begin + count as doubles for zv_evaluate_array, which rounds them as
  // zv_from_double does: in place when they are float64 and aligned, else in room. A text or an
  // object is read as its Real, which a double holds exactly; one that is no Real is a NaN,
  // which zv_evaluate_array marks as no pair. Fails only for a status of this module's fault.
  const double* doubles(std::size_t begin, std::size_t count, double* room, zv_status& failure) {
    const char* first = data_ + begin * width_;
    if (form_ == Form::doubles) {
      if (reinterpret_cast<std::uintptr_t>(first) % alignof(double) == 0) {
        return reinterpret_cast<const double*>(first);
      }
      std::memcpy(room, first, count * sizeof(double));
      return room;
    }
    for (std::size_t i = 0; i < count; ++i) {
      zv_real value;
      const zv_status status = read(begin + i, value);
      if (status == ZV_INVALID_ARGUMENT) failure = status;
      room[i] = status == ZV_OK ? zv_to_double(value) : kNaN;
    }
    return room;
  }

  // Element i as a Real; the status of the conversion.
  zv_status read(std::size_t i, zv_real& value) {
    switch (form_) {
      case Form::doubles: {
        double d;
        std::memcpy(&d, data_ + i * width_, sizeof d);
        return zv_from_double(d, &value);
      }
      case Form::bytes:
      case Form::ucs4:
      case Form::ucs4Swapped: {
        const std::string_view t = text(i);
        return zv_from_text_n(t.data(), t.size(), &value);
      }
      case Form::reals:
        value = (*reals_)[i];
        return (*statuses_)[i];
    }
    return ZV_INVALID_ARGUMENT;
  }

 private:
  enum class Form { doubles, bytes, ucs4, ucs4Swapped, reals };

  // The code points of a UCS-4 element in room_ as UTF-8, a surrogate as three bytes as a str's
  // is, one beyond Unicode as a byte that UTF-8 never holds. The zeros that pad it are
  // separators to the reader, and left out.
  std::size_t utf8(const char* element) {
    std::size_t characters = width_ / 4;
    while (characters > 0 && std::memcmp(element + 4 * (characters - 1), "\0\0\0\0", 4) == 0) {
      --characters;
    }
    std::size_t length = 0;
    for (std::size_t i = 0; i < characters; ++i) {
      std::uint32_t u;
      std::memcpy(&u, element + 4 * i, 4);
      if (form_ == Form::ucs4Swapped) u = __builtin_bswap32(u);
      char* out = room_.data() + length;
      if (u < 0x80) {
        out[0] = static_cast<char>(u);
        length += 1;
      } else if (u < 0x800) {
        out[0] = static_cast<char>(0xc0 | u >> 6);
        out[1] = static_cast<char>(0x80 | (u & 0x3f));
        length += 2;
      } else if (u < 0x10000) {
        out[0] = static_cast<char>(0xe0 | u >> 12);
        out[1] = static_cast<char>(0x80 | (u >> 6 & 0x3f));
        out[2] = static_cast<char>(0x80 | (u & 0x3f));
        length += 3;
      } else if (u < 0x110000) {
        out[0] = static_cast<char>(0xf0 | u >> 18);
        out[1] = static_cast<char>(0x80 | (u >> 12 & 0x3f));
        out[2] = static_cast<char>(0x80 | (u >> 6 & 0x3f));
        out[3] = static_cast<char>(0x80 | (u & 0x3f));
        length += 4;
      } else {
        out[0] = '\xff';
        length += 1;
      }
    }
    return length;
  }

  // Each object as evaluate() takes it, with the GIL: a failure of a ValueError (a text that is
  // no number, a NaN, beyond the range) is the status of an invalid pair; another type raises.
  void readObjects(std::size_t count, const char* what) {
    const auto reals = std::make_shared<std::vector<zv_real>>(count);
    const auto statuses = std::make_shared<std::vector<zv_status>>(count, ZV_OK);
    reals_ = reals;
    statuses_ = statuses;
    PyObject* const* objects = reinterpret_cast<PyObject* const*>(data_);
    for (std::size_t i = 0; i < count; ++i) {
      const py::handle object(objects[i]);
      zv_real& value = (*reals)[i];
      zv_status& status = (*statuses)[i];
      if (PyUnicode_Check(object.ptr())) {
        const std::string text = utf8Of(object);
        status = zv_from_text_n(text.data(), text.size(), &value);
      } else if (PyBytes_Check(object.ptr())) {
        const std::string_view text = py::reinterpret_borrow<py::bytes>(object);
        status = zv_from_text_n(text.data(), text.size(), &value);
      } else if (PyFloat_Check(object.ptr())) {
        status = zv_from_double(PyFloat_AsDouble(object.ptr()), &value);
      } else {
        try {
          value = toReal(object, what).value;
        } catch (const py::value_error&) {
          status = ZV_SYNTAX;
        } catch (py::error_already_set& error) {
          if (!error.matches(PyExc_ValueError)) throw;
          status = ZV_SYNTAX;
        }
      }
      if (status == ZV_INVALID_ARGUMENT) check(status, "zv_from_text_n");
    }
  }

  Form form_ = Form::doubles;
  const char* data_ = nullptr;
  std::size_t width_ = 0;
  std::vector<char> room_;
  std::shared_ptr<const std::vector<zv_real>> reals_;
  std::shared_ptr<const std::vector<zv_status>> statuses_;
};

// The rows for two operands of the size of out, in blocks through zv_evaluate_array: a pair
// either of whose numbers is no Real is invalid. The objects are read with the GIL, the rest
// without it.
void evaluateArrays(const py::array& betta, const py::array& c, py::array& out, int threads) {
  const std::size_t count = static_cast<std::size_t>(out.size());
  if (out.itemsize() != sizeof(Row) || !(out.flags() & py::array::c_style)) {
    throw std::runtime_error("zvalue: a result array not of RESULT_DTYPE");
  }
  const unsigned n = threadCount(threads);
  const Operand bettaOperand(betta, count, "betta");
  const Operand cOperand(c, count, "c");
  Row* rows = static_cast<Row*>(out.mutable_data());
  // A result far larger than the caches is written past them: the lines are not read first only
  // to be overwritten, which saves a third of the time outside the evaluation.
  const bool stream =
      count * sizeof(Row) >= kStreamBytes && reinterpret_cast<std::uintptr_t>(rows) % 16 == 0;
  std::atomic<int> failed{ZV_OK};
  {
    py::gil_scoped_release unlocked;
    split(count, n, [&](std::size_t begin, std::size_t end) {
      Operand b = bettaOperand;
      Operand cs = cOperand;
      double bettaRoom[kArrayBlock];
      double cRoom[kArrayBlock];
      zv_outcome outcome[kArrayBlock];
      zv_branch branch[kArrayBlock];
      double x[kArrayBlock];
      double z[kArrayBlock];
      for (std::size_t first = begin; first < end; first += kArrayBlock) {
        const std::size_t size = std::min(kArrayBlock, end - first);
        zv_status failure = ZV_OK;
        const double* bettaValues = b.doubles(first, size, bettaRoom, failure);
        const double* cValues = cs.doubles(first, size, cRoom, failure);
        if (failure == ZV_OK) {
          failure = zv_evaluate_array(bettaValues, cValues, size, outcome, branch, x, z);
        }
        if (failure != ZV_OK) {
          failed.store(failure, std::memory_order_relaxed);
          return;
        }
        std::size_t i = 0;
#if defined(__SSE2__)
        if (stream) {
          for (; i + 2 <= size; i += 2)
            streamRows(rows + first + i, outcome + i, branch + i, x + i, z + i);
        }
#endif
        for (; i < size; ++i) {
          rows[first + i] =
              Row{kindOf(outcome[i]), static_cast<std::int8_t>(branch[i]), x[i], z[i]};
        }
      }
#if defined(__SSE2__)
      if (stream) _mm_sfence();
#endif
    });
  }
  check(static_cast<zv_status>(failed.load()), "the evaluation of an array");
}

using Doubles = py::array_t<double, py::array::c_style>;
using Bytes = py::array_t<std::uint8_t, py::array::c_style>;

// Six bytes a value, contiguous, to float64 exactly.
void storageToDoubles(const Bytes& storage, Doubles& out) {
  const std::size_t count = static_cast<std::size_t>(out.size());
  if (static_cast<std::size_t>(storage.size()) != 6 * count) {
    throw std::runtime_error("zvalue: storage of another size");
  }
  const std::uint8_t* in = storage.data();
  double* values = out.mutable_data();
  py::gil_scoped_release unlocked;
  for (std::size_t i = 0; i < count; ++i) {
    zv_real r;
    std::memcpy(r.bytes, in + 6 * i, 6);
    values[i] = zv_to_double(r);
  }
}

// float64 to six bytes a value, rounded; the index of the first value that has no Real (a NaN or
// one beyond the range), or -1.
long long doublesToStorage(const Doubles& values, Bytes& out) {
  const std::size_t count = static_cast<std::size_t>(values.size());
  if (static_cast<std::size_t>(out.size()) != 6 * count) {
    throw std::runtime_error("zvalue: storage of another size");
  }
  const double* in = values.data();
  std::uint8_t* storage = out.mutable_data();
  zv_status status = ZV_OK;
  std::size_t i = 0;
  {
    py::gil_scoped_release unlocked;
    for (; i < count; ++i) {
      zv_real r;
      status = zv_from_double(in[i], &r);
      if (status != ZV_OK) break;
      std::memcpy(storage + 6 * i, r.bytes, 6);
    }
  }
  if (status == ZV_OUT_OF_RANGE || status == ZV_NOT_A_NUMBER) return static_cast<long long>(i);
  check(status, "zv_from_double");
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

// The digits of an integer part as Python lays them out: grouped by three with separator (none
// for 0), and zero-padded to at least minWidth characters where the form pads with zeros.
std::string groupedDigits(std::string_view digits, char separator, long long minWidth) {
  std::string out;  // from the right
  long long remaining = static_cast<long long>(digits.size());
  const auto take = [&](long long length, bool separated) {
    if (separated) out += separator;
    const long long chars = std::max(0LL, std::min(remaining, length));
    for (long long i = 0; i < chars; ++i)
      out += digits[static_cast<std::size_t>(remaining - 1 - i)];
    out.append(static_cast<std::size_t>(std::max(0LL, length - remaining)), '0');
    remaining -= chars;
  };
  bool separated = false;
  if (separator != '\0') {
    for (;;) {
      const long long length = std::min(3LL, std::max({remaining, minWidth, 1LL}));
      take(length, separated);
      separated = true;
      minWidth -= length;
      if (remaining <= 0 && minWidth <= 0) return {out.rbegin(), out.rend()};
      minWidth -= 1;
    }
  }
  take(std::max({remaining, minWidth, 1LL}), separated);
  return {out.rbegin(), out.rend()};
}

// The fixed forms of format(): the fixed text of the C library (for '%' that of the value with
// two decimals more, the point moved two places to the right), laid out by the rest of the
// form as Python lays out a float: fill and align, sign, 'z', '#', '0', width and grouping.
// The form is one that float's format took, so it has the grammar of Python's forms.
std::string formatFixed(const Real& r, const std::string& form) {
  std::size_t pos = 0;
  std::string fill = " ";
  char align = '>';
  bool fillGiven = false;
  bool alignGiven = false;
  const auto isAlign = [](char ch) { return ch == '<' || ch == '>' || ch == '=' || ch == '^'; };
  // The fill is one character, of as many bytes as its UTF-8 takes.
  std::size_t first = 1;
  while (first < form.size() && (static_cast<unsigned char>(form[first]) & 0xc0) == 0x80) ++first;
  if (first < form.size() && isAlign(form[first])) {
    fill = form.substr(0, first);
    align = form[first];
    fillGiven = alignGiven = true;
    pos = first + 1;
  } else if (!form.empty() && isAlign(form[0])) {
    align = form[0];
    alignGiven = true;
    pos = 1;
  }
  char sign = '-';
  if (pos < form.size() && (form[pos] == '+' || form[pos] == '-' || form[pos] == ' ')) {
    sign = form[pos++];
  }
  bool noNegativeZero = false;
  if (pos < form.size() && form[pos] == 'z') {
    noNegativeZero = true;
    ++pos;
  }
  bool alternate = false;
  if (pos < form.size() && form[pos] == '#') {
    alternate = true;
    ++pos;
  }
  if (!fillGiven && pos < form.size() && form[pos] == '0') {
    fill.assign(1, '0');  // not = "0", which GCC 12 takes for an overlapping copy
    if (!alignGiven) align = '=';
    ++pos;
  }
  const auto number = [&]() {
    long long n = 0;
    bool any = false;
    while (pos < form.size() && form[pos] >= '0' && form[pos] <= '9') {
      n = std::min(n * 10 + (form[pos++] - '0'), 1LL << 40);
      any = true;
    }
    return any ? n : -1;
  };
  const long long width = number();
  char separator = '\0';
  if (pos < form.size() && (form[pos] == ',' || form[pos] == '_')) separator = form[pos++];
  long long precision = 6;
  if (pos < form.size() && form[pos] == '.') {
    ++pos;
    precision = number();
  }
  const bool percent = form.back() == '%';

  // Decimals above 11 are 11, as the library takes them.
  const long long decimals = std::min(precision + (percent ? 2 : 0), 11LL);
  std::string text = fixed(r, static_cast<int>(decimals));
  bool negative = !text.empty() && text[0] == '-';
  if (negative) text.erase(0, 1);
  const std::size_t point = text.find('.');
  std::string whole = text.substr(0, point);
  std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  if (percent) {
    whole += fraction.substr(0, 2);
    fraction.erase(0, 2);
    const std::size_t nonzero = whole.find_first_not_of('0');
    whole.erase(0, nonzero == std::string::npos ? whole.size() - 1 : nonzero);
  }
  if (noNegativeZero && whole.find_first_not_of('0') == std::string::npos &&
      fraction.find_first_not_of('0') == std::string::npos) {
    negative = false;
  }
  const std::string signText = negative ? "-" : sign == '+' ? "+" : sign == ' ' ? " " : "";
  std::string rest;
  if (!fraction.empty() || alternate) rest = "." + fraction;
  if (percent) rest += '%';

  const long long fixedWidth = static_cast<long long>(signText.size() + rest.size());
  const bool zeros = fill == "0" && align == '=';
  const std::string digits = groupedDigits(whole, separator, zeros ? width - fixedWidth : 0);
  const long long padding = width - fixedWidth - static_cast<long long>(digits.size());
  long long left = 0, middle = 0, right = 0;
  if (padding > 0) {
    switch (align) {
      case '<':
        right = padding;
        break;
      case '^':
        left = padding / 2;
        right = padding - left;
        break;
      case '=':
        middle = padding;
        break;
      default:
        left = padding;
        break;
    }
  }
  std::string out;
  const auto pad = [&](long long n) {
    for (long long i = 0; i < n; ++i) out += fill;
  };
  pad(left);
  out += signText;
  pad(middle);
  out += digits;
  out += rest;
  pad(right);
  return out;
}

// format(r, form): "" is str(r); the fixed forms 'f', 'F' and '%' are formatFixed's; any other
// formats float(r). Every form goes to float's format first, which refuses those it does not
// take with Python's own message.
py::str format(const Real& r, const py::str& form) {
  const py::str asFloat = py::float_(zv_to_double(r.value)).attr("__format__")(form);
  const std::string text = utf8Of(form);
  if (text.empty()) return py::str(shortest(r));
  const char type = text.back();
  if (type != 'f' && type != 'F' && type != '%') return asFloat;
  return strOf(formatFixed(r, text));
}

// A table session of the C API for the package's table() and table_rows(). Its sink gathers
// the rows, messages and notes in buffers of its own, so that feed() runs without the GIL; take()
// hands them to Python and empties them. One thread feeds a session at a time.
class TableSession {
 public:
  // shownFields: the fields as given, for the message that refuses them.
  TableSession(int form, bool trace, const py::int_& bettaField, const py::int_& cField,
               const std::string& shownFields, const py::bytes& name, const py::bytes& language)
      : name_(name), language_(language) {
    if (name_.find('\0') != std::string::npos) {
      throw py::value_error("name must not hold a NUL character");
    }
    zv_table_options options{};
    options.form = static_cast<zv_table_form>(form);
    options.trace = trace ? 1 : 0;
    options.betta_field = fieldOf(bettaField);
    options.c_field = fieldOf(cField);
    options.name = name_.c_str();
    // The package gives "" for the environment's choice.
    options.language = language_.empty() ? nullptr : language_.c_str();
    const zv_table_sink sink{&TableSession::putRows, &TableSession::putMessage,
                             &TableSession::putNote, this};
    const zv_status status = zv_table_begin(&options, &sink, &table_);
    if (status == ZV_INVALID_ARGUMENT) {
      throw py::value_error(
          "fields must be two field numbers from 1, as zvalue-table --fields "
          "takes them, or None, not " +
          shownFields);
    }
    check(status, "zv_table_begin");
  }
  TableSession(const TableSession&) = delete;
  TableSession& operator=(const TableSession&) = delete;
  ~TableSession() {
    if (table_ != nullptr) zv_table_end(table_);
  }

  // The bytes of a contiguous buffer, fed without the GIL.
  void feed(const py::buffer& bytes) {
    const py::buffer_info info = bytes.request();
    if (!PyBuffer_IsContiguous(info.view(), 'C')) {
      throw std::runtime_error("zvalue: a table block that is not contiguous");
    }
    const Use use(*this);
    const auto size = static_cast<std::size_t>(info.size * info.itemsize);
    zv_status status;
    {
      py::gil_scoped_release unlocked;
      status = zv_table_feed(table_, info.ptr, size);
    }
    check(status, "zv_table_feed");
  }

  // Ends the input and the session; zvalue-table's exit status.
  int end() {
    const Use use(*this);
    const int status = zv_table_end(table_);
    table_ = nullptr;
    if (status < 0) throw std::runtime_error("zvalue: zv_table_end failed");
    return status;
  }

  // The rows, messages and notes given since the last take, the two lists of str without their
  // line ends.
  py::tuple take() {
    const py::bytes rows(rows_);
    rows_.clear();
    return py::make_tuple(rows, listOf(messages_), listOf(notes_));
  }

 private:
  // Marks the session as fed or ended by one thread, which holds the GIL when it starts.
  class Use {
   public:
    explicit Use(TableSession& session) : session_(session) {
      if (session.table_ == nullptr) throw py::value_error("the table session has ended");
      if (session.busy_) throw std::runtime_error("zvalue: a table session fed by two threads");
      session.busy_ = true;
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    ~Use() { session_.busy_ = false; }

   private:
    TableSession& session_;
  };

  static int fieldOf(const py::int_& field) {
    int overflow = 0;
    const long value = PyLong_AsLongAndOverflow(field.ptr(), &overflow);
    if (value == -1 && PyErr_Occurred()) throw py::error_already_set();
    // Beyond an int, as beyond the largest field: the library refuses it.
    if (overflow != 0 || value < 0 || value > std::numeric_limits<int>::max()) return -1;
    return static_cast<int>(value);
  }

  static py::list listOf(std::vector<std::string>& lines) {
    py::list list;
    for (std::string& line : lines) {
      if (!line.empty() && line.back() == '\n') line.pop_back();
      list.append(strOf(line));
    }
    lines.clear();
    return list;
  }

  static void putRows(void* user, const char* bytes, std::size_t size) {
    static_cast<TableSession*>(user)->rows_.append(bytes, size);
  }
  static void putMessage(void* user, const char* text, std::size_t size) {
    static_cast<TableSession*>(user)->messages_.emplace_back(text, size);
  }
  static void putNote(void* user, const char* text, std::size_t size) {
    static_cast<TableSession*>(user)->notes_.emplace_back(text, size);
  }

  std::string name_;
  std::string language_;
  zv_table* table_ = nullptr;
  bool busy_ = false;
  std::string rows_;
  std::vector<std::string> messages_;
  std::vector<std::string> notes_;
};

// The cells of a column of numbers of zvalue-table (x, the steps) as float64, each read by the
// library's number reader, exactly; NaN for an empty cell or another text ("out of range").
// comma: the decimal comma of --decimal-comma.
void readNumbers(const py::list& cells, bool comma, Doubles& out) {
  if (static_cast<std::size_t>(out.size()) != cells.size()) {
    throw std::runtime_error("zvalue: numbers of another size");
  }
  double* values = out.mutable_data();
  std::string text;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    text = utf8Of(cells[i]);
    if (comma) std::replace(text.begin(), text.end(), ',', '.');
    zv_real value;
    const zv_status status = zv_from_text_n(text.data(), text.size(), &value);
    if (status == ZV_INVALID_ARGUMENT) check(status, "zv_from_text_n");
    values[i] = status == ZV_OK ? zv_to_double(value) : kNaN;
  }
}

// The names of the field kind of evaluate_array's result by its code (the outcomes of an
// evaluation, then kInvalid), and of the field branch.
py::tuple kindNames() {
  return py::make_tuple(outcomeName(ZV_OUTCOME_VALUE), outcomeName(ZV_OUTCOME_NO_VALUE),
                        outcomeName(ZV_OUTCOME_OUT_OF_RANGE), "invalid");
}
py::tuple branchNames() {
  return py::make_tuple(branchName(ZV_BRANCH_NONE), branchName(ZV_BRANCH_EQUAL),
                        branchName(ZV_BRANCH_GREATER), branchName(ZV_BRANCH_SMALLER));
}

// The module's parts, each made by one step of its initialisation.

// zvalue.RangeError, and the version.
void defineErrors(py::module_& m) {
  const py::object exceptions = py::module_::import("builtins");
  rangeError = PyErr_NewExceptionWithDoc(
      "zvalue.RangeError",
      "A result, or a number given, beyond the range of Real: larger in magnitude than "
      "(2 - 2**-39) * 2**126, about 1.7014118346e38.",
      py::make_tuple(exceptions.attr("ArithmeticError"), exceptions.attr("ValueError")).ptr(),
      nullptr);
  m.attr("RangeError") = py::handle(rangeError);
  m.attr("__version__") = zv_version();
}

// Real itself: its constructors, conversions, texts and exact operations.
py::class_<Real> defineReal(py::module_& m) {
  py::class_<Real> real(m, "Real", R"(A 48-bit real of zvalue: 40 significant bits, from about
2.9387e-39 to 1.7014118346e38 in magnitude, every operation rounded once to the nearest value
(a tie away from zero), the same to the last bit on every machine.

Real(value=0) takes a str (read as the program reads a typed number: "30", "-12.5e-3"), an
int or a float (rounded to the nearest Real), or a Real. A str that is no number raises
ValueError with the reader's reason; a number beyond the range raises RangeError.

str(r) is the shortest text that reads back; format(r, form) with the types 'f', 'F' and '%'
lays out the fixed text of r.fixed() (for '%' that of 100·r, exactly) with the fill, align,
sign, width and grouping of the form as Python lays out a float's; other types format float(r).)");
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
           "digits, rounded half away from zero: Real('-85.3125').fixed(2) is '-85.31'; "
           "ValueError for decimals below 0.");
  return real;
}

// + - * / with a Real, an int or a float on either side.
void defineArithmetic(py::class_<Real>& real) {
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
    const Binary operation = binary.operation;
    const char* what = binary.what;
    real.def(
        binary.name,
        [=](const Real& a, const py::handle& b) -> py::object {
          if (py::isinstance<py::str>(b))
            return py::reinterpret_borrow<py::object>(Py_NotImplemented);
          return py::cast(apply(operation, what, a, toReal(b, "operand")));
        },
        py::is_operator());
    real.def(
        binary.reflected,
        [=](const Real& a, const py::handle& b) -> py::object {
          if (py::isinstance<py::str>(b))
            return py::reinterpret_borrow<py::object>(Py_NotImplemented);
          return py::cast(apply(operation, what, toReal(b, "operand"), a));
        },
        py::is_operator());
  }
}

// == != < <= > >= with a Real, an int or a float.
void defineComparisons(py::class_<Real>& real) {
  const struct {
    const char* name;
    bool (*holds)(int);
  } comparisons[] = {
      {"__eq__", [](int o) { return o == 0; }}, {"__ne__", [](int o) { return o != 0; }},
      {"__lt__", [](int o) { return o < 0; }},  {"__le__", [](int o) { return o <= 0; }},
      {"__gt__", [](int o) { return o > 0; }},  {"__ge__", [](int o) { return o >= 0; }}};
  for (const auto& comparison : comparisons) {
    const auto holds = comparison.holds;
    const bool ne = std::strcmp(comparison.name, "__ne__") == 0;
    real.def(
        comparison.name,
        [=](const Real& a, const py::handle& b) -> py::object {
          if (!py::isinstance<Real>(b) && !PyLong_Check(b.ptr()) && !PyFloat_Check(b.ptr())) {
            return py::reinterpret_borrow<py::object>(Py_NotImplemented);
          }
          const std::optional<int> o = compare(a, b);
          return py::bool_(o ? holds(*o) : ne);
        },
        py::is_operator());
  }
}

// sin, cos, ln and exp of the module.
void defineFunctions(py::module_& m) {
  const struct {
    const char* name;
    Unary operation;
    const char* doc;
  } functions[] = {{"sin", zv_sin, "The sine of x radians, as a Real."},
                   {"cos", zv_cos, "The cosine of x radians, as a Real."},
                   {"ln", zv_ln, "The natural logarithm of x, as a Real; ValueError unless x > 0."},
                   {"exp", zv_exp, "e to the power x, as a Real; RangeError beyond the range."}};
  for (const auto& function : functions) {
    const Unary operation = function.operation;
    const char* name = function.name;
    m.def(
        name, [=](const py::handle& x) { return apply(operation, name, toReal(x, "x")); },
        py::arg("x"), function.doc);
  }
}

// Answer and evaluate().
void defineEvaluation(py::module_& m) {
  py::class_<Answer>(m, "Answer", R"(The answer of evaluate(betta, c).

kind: "value", "no value" or "out of range"; branch: "equal", "greater" or "smaller";
betta, c: the two numbers as read; x: the argument chosen, or None where the evaluation left
the range before it was had (at bettaRad or at x);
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
}

// The parts that zvalue/__init__.py wraps: the loops over arrays, the table session, and the
// layouts, codes and names it builds its own from.
void defineInternals(py::module_& m) {
  m.def("_evaluate_arrays", &evaluateArrays);
  m.def("_storage_to_doubles", &storageToDoubles);
  m.def("_doubles_to_storage", &doublesToStorage);
  m.def("_read_numbers", &readNumbers);
  py::class_<TableSession>(m, "_TableSession")
      .def(py::init<int, bool, const py::int_&, const py::int_&, const std::string&,
                    const py::bytes&, const py::bytes&>())
      .def("feed", &TableSession::feed)
      .def("end", &TableSession::end)
      .def("take", &TableSession::take);
  m.attr("_TABLE_TABS") = static_cast<int>(ZV_TABLE_TABS);
  m.attr("_TABLE_CSV") = static_cast<int>(ZV_TABLE_CSV);
  m.attr("_TABLE_DECIMAL_COMMA") = static_cast<int>(ZV_TABLE_DECIMAL_COMMA);
  m.attr("_row_size") = sizeof(Row);
  m.attr("_row_offsets") = py::make_tuple(offsetof(Row, kind), offsetof(Row, branch),
                                          offsetof(Row, x), offsetof(Row, z));
  m.attr("_kinds") = kindNames();
  m.attr("_branches") = branchNames();
}

}  // namespace

PYBIND11_MODULE(_zvalue, m) {
  m.doc() = "The compiled part of zvalue; use the package zvalue.";
  defineErrors(m);
  py::class_<Real> real = defineReal(m);
  defineArithmetic(real);
  defineComparisons(real);
  defineFunctions(m);
  defineEvaluation(m);
  defineInternals(m);
  // The package is where they are found, also by pickle.
  real.attr("__module__") = "zvalue";
  m.attr("Answer").attr("__module__") = "zvalue";
}
