// The C API of libzvalue: each entry point converts its arguments, calls the project's own
// `real`, number text and evaluation, and converts the results back. Nothing is kept between
// calls.
#include <zvalue/zvalue.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>

#include "calculation/evaluate_batch.h"
#include "calculation/evaluate_z.h"
#include "charset/charset.h"
#include "number_text/number_text.h"
#include "real/elementary.h"
#include "real/real.h"
#include "texts/answer_text.h"

namespace zvalue {
namespace {

// The six bytes are the low ones of the 48-bit layout, the lowest first. Where the machine keeps
// its numbers so, they are copied as they are: a value made of single bytes here would be read
// back whole just after, which stalls the processor. As four bytes and two, since a copy of six
// becomes six loads of one.
real realOf(const zv_real& value) {
  std::uint64_t bits = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::uint32_t low;
    std::uint16_t high;
    std::memcpy(&low, value.bytes, sizeof low);
    std::memcpy(&high, value.bytes + sizeof low, sizeof high);
    bits = std::uint64_t{high} << 32 | low;
  } else {
    for (int i = 5; i >= 0; --i) bits = bits << 8 | value.bytes[i];
  }
  return real::fromBits(bits);
}

void put(real value, zv_real& out) {
  std::uint64_t bits = value.bits();
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out.bytes, &bits, sizeof out.bytes);
  } else {
    for (unsigned char& byte : out.bytes) {
      byte = static_cast<unsigned char>(bits & 0xff);
      bits >>= 8;
    }
  }
}

// A result of an operation, with the status of its failure.
zv_status put(maybeReal value, zv_real* result) {
  if (result == nullptr) return ZV_INVALID_ARGUMENT;
  switch (value.failure()) {
    case Failure::none:
      put(*value, *result);
      return ZV_OK;
    case Failure::divisionByZero:
      return ZV_DIVISION_BY_ZERO;
    case Failure::notPositive:
      return ZV_NOT_POSITIVE;
    case Failure::outOfRange:
      break;
  }
  return ZV_OUT_OF_RANGE;
}

zv_status putText(std::string_view text, char* buffer, std::size_t size) {
  if (buffer == nullptr) return ZV_INVALID_ARGUMENT;
  if (size <= text.size()) return ZV_BUFFER_TOO_SMALL;
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return ZV_OK;
}

// One number with separators around it, read as the number reader reads a typed one.
zv_status numberOfText(std::string_view text, real& value) {
  const OneNumber number = readOneNumber(text, Around::separators);
  switch (number.fault) {
    case NumberFault::none:
      value = number.value;
      return ZV_OK;
    case NumberFault::tooLong:
      return ZV_TOO_LONG;
    case NumberFault::digits:
      return ZV_TOO_MANY_DIGITS;
    case NumberFault::exponent:
      return ZV_EXPONENT;
    case NumberFault::scale:
      return ZV_SCALE;
    case NumberFault::range:
      return ZV_OUT_OF_RANGE;
    case NumberFault::syntax:
      break;
  }
  return ZV_SYNTAX;
}

// Code page 866 bytes as UTF-8, with the terminating 0; out has room for three bytes a byte.
// A number is ASCII, the same in both.
void putUtf8(std::string_view cp866, bool ascii, char* out) {
  if (ascii) {
    std::memcpy(out, cp866.data(), cp866.size());
    out[cp866.size()] = '\0';
    return;
  }
  constexpr Charset kUtf8;
  for (const char byte : cp866) out += encodeCp866(kUtf8, static_cast<unsigned char>(byte), out);
  *out = '\0';
}

// The kinds and branches of the evaluation map onto the outcomes and branches of the C API by
// a cast and by adding 1, without a branch.
static_assert(ZV_OUTCOME_VALUE == int{Answer::value} &&
              ZV_OUTCOME_NO_VALUE == int{Answer::noValue} &&
              ZV_OUTCOME_OUT_OF_RANGE == int{Answer::outOfRange});
static_assert(ZV_BRANCH_EQUAL == Answer::equal + 1 && ZV_BRANCH_GREATER == Answer::greater + 1 &&
              ZV_BRANCH_SMALLER == Answer::smaller + 1);
constexpr zv_outcome outcomeOf(Answer::Kind kind) {
  return static_cast<zv_outcome>(kind);
}
constexpr zv_branch branchOf(Answer::Branch branch) {
  return static_cast<zv_branch>(branch + 1);
}

// Where the evaluation went out of range, the first step without a value is the one that left.
void putSteps(const Steps& steps, const Answer& answer, zv_evaluation& out) {
  bool marked = false;
  for (std::size_t i = 0; i < stepsInOrder.size(); ++i) {
    const maybeReal value = steps.*stepsInOrder[i];
    zv_step& step = out.steps[i];
    step = zv_step{};
    if (value) {
      step.state = ZV_STEP_HAS_VALUE;
      put(*value, step.value);
    } else if (answer.kind == Answer::outOfRange && !marked) {
      step.state = ZV_STEP_LEFT_RANGE;
      marked = true;
    }
  }
}

static_assert(stepsInOrder.size() == ZV_STEP_COUNT);

// All the steps not reached, all bits 0, as stores of eight bytes that the compiler pairs: a loop
// would become a string instruction, which for these few bytes costs a third of the rest.
static_assert(ZV_STEP_NOT_REACHED == 0 && sizeof(zv_evaluation::steps) % 8 == 0);
template <std::size_t... word>
[[gnu::always_inline]] inline void clearSteps(zv_evaluation& out, std::index_sequence<word...>) {
  constexpr std::uint64_t zero = 0;
  auto* bytes = reinterpret_cast<unsigned char*>(out.steps);
  (std::memcpy(bytes + 8 * word, &zero, sizeof zero), ...);
}
static_assert(kMaxNumberTextLength < ZV_TEXT_SIZE);
// The longest answer text, "Не существует", is 13 bytes of code page 866, all but the blank
// Cyrillic letters of two bytes each in UTF-8; a number has at most 41 (two decimals).
static_assert(2 * 13 < ZV_ANSWER_TEXT_SIZE);

// Every field is written once. Without ZV_WITH_STEPS the evaluation keeps x alone, and the steps
// are cleared.
void evaluateInto(real betta, real c, unsigned flags, zv_evaluation& out) {
  Answer answer;
  maybeReal x;
  if (flags & ZV_WITH_STEPS) {
    Steps steps;
    answer = evaluateZ(betta, c, steps);
    x = steps.x;
    putSteps(steps, answer, out);
  } else {
    answer = evaluateZ(betta, c, x);
    clearSteps(out, std::make_index_sequence<sizeof out.steps / 8>());
  }
  out.outcome = outcomeOf(answer.kind);
  out.fault = ZV_OK;
  out.branch = branchOf(answer.branch);
  put(betta, out.betta);
  put(c, out.c);
  out.has_x = x ? 1 : 0;
  put(x ? *x : real(), out.x);
  put(answer.z, out.z);
  if (flags & ZV_WITHOUT_TEXTS) {
    out.text_cp866[0] = '\0';
    out.text_utf8[0] = '\0';
  } else {
    const NumberText text = answerText(answer);
    std::memcpy(out.text_cp866, text.chars.data(), static_cast<std::size_t>(text.length));
    out.text_cp866[text.length] = '\0';
    putUtf8(text.view(), answer.kind == Answer::value, out.text_utf8);
  }
}

// The pairs of zv_evaluate_array go to the evaluation in blocks of this many, with room on the
// stack for the arrays a caller leaves out: enough to keep the batch's lanes full, few enough to
// stay in the first-level cache.
constexpr std::size_t kArrayBlock = 256;

static_assert(sizeof(maybeReal) == sizeof(double) && sizeof(real) == sizeof(double));

// Room for a block's values on the stack, left unset: every element is written before it is
// read, and clearing it for each block would cost as much as a conversion.
template <typename T>
struct Room {
  Room() {}
  union {
    T items[kArrayBlock];
  };
};

// The columns of the evaluation are the outputs of zv_evaluate_array as they are, the kinds of
// operands that are no Real among them.
static_assert(sizeof(zv_outcome) == sizeof(std::int32_t) &&
              sizeof(zv_branch) == sizeof(std::int32_t));
static_assert(ZV_BRANCH_NONE == 0 && ZV_OUTCOME_BAD_BETTA == AnswerColumns::kBettaNotReal &&
              ZV_OUTCOME_BAD_C == AnswerColumns::kCNotReal);

// One block of zv_evaluate_array: the evaluation rounds the operands as zv_from_double does and
// writes the caller's arrays itself, and room on the stack for those left out.
void evaluateBlock(const double* betta, const double* c, std::size_t count, zv_outcome* outcome,
                   zv_branch* branch, double* x, double* z) {
  Room<std::int32_t> kindRoom;
  Room<std::int32_t> branchRoom;
  Room<double> xRoom;
  Room<double> zRoom;
  const AnswerColumns columns{
      outcome != nullptr ? reinterpret_cast<std::int32_t*>(outcome) : kindRoom.items,
      branch != nullptr ? reinterpret_cast<std::int32_t*>(branch) : branchRoom.items,
      x != nullptr ? x : xRoom.items,
      z != nullptr ? z : zRoom.items,
  };
  evaluateBatch(betta, c, count, columns);
}

constexpr unsigned kKnownFlags = ZV_WITH_STEPS | ZV_WITHOUT_TEXTS;

// An enumeration a C caller passes may hold any value of its integer type, and loading one that
// is none of the enumeration's values is undefined in C++: it is read as that integer.
template <typename Enum>
std::underlying_type_t<Enum> integerOf(const Enum& given) {
  std::underlying_type_t<Enum> value;
  std::memcpy(&value, &given, sizeof value);
  return value;
}

}  // namespace
}  // namespace zvalue

using namespace zvalue;

extern "C" {

const char* zv_version(void) {
  return ZV_VERSION_STRING;
}

const char* zv_status_text(zv_status status) {
  switch (integerOf(status)) {
    case ZV_OK:
      return "no failure";
    case ZV_OUT_OF_RANGE:
      return "out of range";
    case ZV_DIVISION_BY_ZERO:
      return "division by zero";
    case ZV_NOT_POSITIVE:
      return "logarithm of a value that is not positive";
    case ZV_NOT_A_NUMBER:
      return "not a number";
    case ZV_SYNTAX:
      return "not the syntax of a number";
    case ZV_TOO_MANY_DIGITS:
      return "too many digits";
    case ZV_EXPONENT:
      return "exponent beyond -63..63";
    case ZV_SCALE:
      return "exponent less decimals beyond -74..38";
    case ZV_TOO_LONG:
      return "longer than 64 characters";
    case ZV_INVALID_ARGUMENT:
      return "invalid argument";
    case ZV_BUFFER_TOO_SMALL:
      return "buffer too small";
  }
  return "unknown status";
}

double zv_to_double(zv_real value) {
  const real r = realOf(value);
  return r.isZero() ? 0.0 : r.binary64();
}

zv_status zv_from_double(double value, zv_real* result) {
  if (result == nullptr) return ZV_INVALID_ARGUMENT;
  if (value != value) return ZV_NOT_A_NUMBER;
  return put(detail::rounded(value), result);
}

zv_status zv_from_text_n(const char* text, size_t length, zv_real* result) {
  if ((text == nullptr && length != 0) || result == nullptr) return ZV_INVALID_ARGUMENT;
  real value;
  const zv_status status = numberOfText({text, length}, value);
  if (status == ZV_OK) put(value, *result);
  return status;
}

zv_status zv_from_text(const char* text, zv_real* result) {
  if (text == nullptr) return ZV_INVALID_ARGUMENT;
  return zv_from_text_n(text, std::strlen(text), result);
}

zv_status zv_to_text(zv_real value, char* buffer, size_t size) {
  return putText(shortestText(realOf(value)).view(), buffer, size);
}

zv_status zv_to_fixed_text(zv_real value, int decimals, char* buffer, size_t size) {
  if (decimals < 0) return ZV_INVALID_ARGUMENT;
  return putText(numberToText(realOf(value), decimals).view(), buffer, size);
}

zv_status zv_add(zv_real a, zv_real b, zv_real* result) {
  return put(add(realOf(a), realOf(b)), result);
}

zv_status zv_sub(zv_real a, zv_real b, zv_real* result) {
  return put(sub(realOf(a), realOf(b)), result);
}

zv_status zv_mul(zv_real a, zv_real b, zv_real* result) {
  return put(mul(realOf(a), realOf(b)), result);
}

zv_status zv_div(zv_real a, zv_real b, zv_real* result) {
  return put(div(realOf(a), realOf(b)), result);
}

zv_status zv_negate(zv_real a, zv_real* result) {
  return put(negate(realOf(a)), result);
}

zv_status zv_abs(zv_real a, zv_real* result) {
  return put(abs(realOf(a)), result);
}

zv_status zv_frac(zv_real a, zv_real* result) {
  return put(frac(realOf(a)), result);
}

zv_status zv_compare(zv_real a, zv_real b, int* order) {
  if (order == nullptr) return ZV_INVALID_ARGUMENT;
  const auto ordering = realOf(a) <=> realOf(b);
  *order = ordering < 0 ? -1 : ordering > 0 ? 1 : 0;
  return ZV_OK;
}

zv_status zv_sin(zv_real a, zv_real* result) {
  return put(sin(realOf(a)), result);
}

zv_status zv_cos(zv_real a, zv_real* result) {
  return put(cos(realOf(a)), result);
}

zv_status zv_ln(zv_real a, zv_real* result) {
  return put(ln(realOf(a)), result);
}

zv_status zv_exp(zv_real a, zv_real* result) {
  return put(exp(realOf(a)), result);
}

const char* zv_step_name(int index) {
  if (index < 0 || index >= ZV_STEP_COUNT) return nullptr;
  // Each name is a literal, ended by its 0.
  return stepNames[static_cast<std::size_t>(index)].data();
}

const char* zv_outcome_name(zv_outcome outcome) {
  switch (integerOf(outcome)) {
    case ZV_OUTCOME_VALUE:
      return kindName(Answer::value).data();
    case ZV_OUTCOME_NO_VALUE:
      return kindName(Answer::noValue).data();
    case ZV_OUTCOME_OUT_OF_RANGE:
      return kindName(Answer::outOfRange).data();
    case ZV_OUTCOME_BAD_BETTA:
      return "bad betta";
    case ZV_OUTCOME_BAD_C:
      return "bad c";
  }
  return nullptr;
}

const char* zv_branch_name(zv_branch branch) {
  switch (integerOf(branch)) {
    case ZV_BRANCH_NONE:
      return "";
    case ZV_BRANCH_EQUAL:
      return branchName(Answer::equal).data();
    case ZV_BRANCH_GREATER:
      return branchName(Answer::greater).data();
    case ZV_BRANCH_SMALLER:
      return branchName(Answer::smaller).data();
  }
  return nullptr;
}

zv_status zv_evaluate(zv_real betta, zv_real c, unsigned flags, zv_evaluation* result) {
  if (result == nullptr || (flags & ~kKnownFlags) != 0) return ZV_INVALID_ARGUMENT;
  evaluateInto(realOf(betta), realOf(c), flags, *result);
  return ZV_OK;
}

zv_status zv_evaluate_text_n(const char* betta, size_t betta_length, const char* c, size_t c_length,
                             unsigned flags, zv_evaluation* result) {
  if ((betta == nullptr && betta_length != 0) || (c == nullptr && c_length != 0) ||
      result == nullptr || (flags & ~kKnownFlags) != 0)
    return ZV_INVALID_ARGUMENT;
  real bettaValue;
  real cValue;
  zv_status fault = numberOfText({betta, betta_length}, bettaValue);
  zv_outcome bad = ZV_OUTCOME_BAD_BETTA;
  if (fault == ZV_OK) {
    fault = numberOfText({c, c_length}, cValue);
    bad = ZV_OUTCOME_BAD_C;
  }
  if (fault == ZV_OK) {
    evaluateInto(bettaValue, cValue, flags, *result);
    return ZV_OK;
  }
  *result = zv_evaluation{};
  result->outcome = bad;
  result->fault = fault;
  return ZV_OK;
}

zv_status zv_evaluate_text(const char* betta, const char* c, unsigned flags,
                           zv_evaluation* result) {
  if (betta == nullptr || c == nullptr) return ZV_INVALID_ARGUMENT;
  return zv_evaluate_text_n(betta, std::strlen(betta), c, std::strlen(c), flags, result);
}

zv_status zv_evaluate_array(const double* betta, const double* c, size_t count, zv_outcome* outcome,
                            zv_branch* branch, double* x, double* z) {
  if (count != 0 && (betta == nullptr || c == nullptr)) return ZV_INVALID_ARGUMENT;
  for (std::size_t begin = 0; begin < count; begin += kArrayBlock) {
    const std::size_t n = std::min(kArrayBlock, count - begin);
    evaluateBlock(betta + begin, c + begin, n, outcome ? outcome + begin : nullptr,
                  branch ? branch + begin : nullptr, x ? x + begin : nullptr,
                  z ? z + begin : nullptr);
  }
  return ZV_OK;
}

}  // extern "C"
