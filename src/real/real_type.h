// The number type `real` itself and the result that may have failed, `maybeReal`: the value, its
// fields and its 48-bit layout, and no operations (real/real.h). A `real` is a sign, a 40-bit
// significand with its leading 1 and a binary exponent from -128 to 126, or zero, held as the
// binary64 number of the same value, which every `real` is. Its storage form is the 48-bit layout:
// an 8-bit exponent field with bias 129, 39 fraction bits and a sign bit.
#pragma once

#include <bit>
#include <compare>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace zvalue {

class real;
namespace detail {
// The `real` of a binary64 value that is one already (40 significant bits within the range, or
// a zero); for the roundings and the exact operations, which make sure of it.
constexpr real realOf(double value);
}  // namespace detail

class real {
 public:
  static constexpr int kBias = 129;
  static constexpr int kFractionBits = 39;
  static constexpr int kSignificandBits = 40;
  static constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kFractionBits) - 1;

  constexpr real() = default;

  // The 48-bit layout, as a number: bits 0-7 exponent field, bits 8-46 fraction, bit 47 sign;
  // as the six bytes lie in memory (little-endian), byte 0 is the exponent field. Exponent field
  // 0 is the value 0 whatever the other bits hold; of such a zero only the sign bit is kept (the
  // writer shows it), so it comes back without its other bits.
  static constexpr real fromBits(std::uint64_t bits) {
    const std::uint64_t sign = (bits >> 47 & 1) << 63;
    const std::uint64_t field = bits & 0xff;
    if (field == 0) return real(std::bit_cast<double>(sign));
    return real(std::bit_cast<double>(sign | (field + (kBinary64Bias - kBias)) << 52 |
                                      ((bits >> 8) & kFractionMask) << kDroppedBits));
  }
  constexpr std::uint64_t bits() const {
    const auto d = std::bit_cast<std::uint64_t>(value_);
    const std::uint64_t sign = (d >> 63) << 47;
    if (isZero()) return sign;
    return sign | ((d >> kDroppedBits) & kFractionMask) << 8 |
           (((d >> 52) & 0x7ff) - (kBinary64Bias - kBias));
  }

  // The fields of the layout; exponentField 0 gives zero (all bits clear).
  static constexpr real fromFields(bool negative, int exponentField, std::uint64_t fraction) {
    if (exponentField == 0) return real();
    return fromBits(std::uint64_t{negative} << 47 | (fraction & kFractionMask) << 8 |
                    static_cast<std::uint64_t>(exponentField & 0xff));
  }
  constexpr int exponentField() const { return static_cast<int>(bits() & 0xff); }
  constexpr std::uint64_t fraction() const { return (bits() >> 8) & kFractionMask; }
  constexpr bool signBit() const { return (std::bit_cast<std::uint64_t>(value_) >> 63) != 0; }
  constexpr bool isZero() const { return value_ == 0; }
  // Negative means a non-zero value with the sign bit set.
  constexpr bool isNegative() const { return value_ < 0; }
  // The 40-bit significand with its leading 1 (0 for zero); value = significand × 2^binaryExponent.
  constexpr std::uint64_t significand() const {
    if (isZero()) return 0;
    return ((std::bit_cast<std::uint64_t>(value_) >> kDroppedBits) & kFractionMask) |
           std::uint64_t{1} << kFractionBits;
  }
  // For zero, the exponent of exponent field 0.
  constexpr int binaryExponent() const {
    if (isZero()) return -kBias - kFractionBits;
    return static_cast<int>((std::bit_cast<std::uint64_t>(value_) >> 52) & 0x7ff) - kBinary64Bias -
           kFractionBits;
  }

  // Exact up to 40 significant bits (every 32-bit integer); a wider magnitude is rounded to the
  // nearest `real`, a tie away from zero, by the rounding of integer magnitudes.
  static constexpr real fromInt(std::int64_t n);

  // The binary64 number that holds the value: -0 for a zero with the sign bit set.
  constexpr double binary64() const { return value_; }

 private:
  static constexpr int kBinary64Bias = 1023;
  // The 13 bits of a binary64 significand below the 40 of a `real`.
  static constexpr int kDroppedBits = 52 - kFractionBits;

  friend constexpr real detail::realOf(double value);
  constexpr explicit real(double value) : value_(value) {}
  double value_ = 0;
};

constexpr real detail::realOf(double value) {
  return real(value);
}

// Why a result failed; none for a value.
enum class Failure : std::uint8_t { none, outOfRange, divisionByZero, notPositive };

// A result that may have failed: no value means the result lies beyond the largest `real`, a
// division by zero, or a logarithm of a value that is not positive. This is the one failure
// mechanism of the arithmetic; nothing outside it sees an infinity or a NaN. A failed result
// holds a NaN in place of the value, which every binary64 operation passes on and every rounding
// turns into a failure again, so that an operation on a failed operand fails by itself, without a
// test. It behaves as std::optional<real>. The NaN says why the operation that made it failed,
// in payload bits above the 13 low ones (which stay 0); a failure passed on from a failed operand
// says the operand's where the processor keeps a NaN's payload (x86, ARM), and may say another
// where it need not (WebAssembly).
class maybeReal {
 public:
  constexpr maybeReal() : maybeReal(Failure::outOfRange) {}
  constexpr explicit maybeReal(Failure failure)
      : value_(detail::realOf(std::bit_cast<double>(kFailedBits | failureBits(failure)))) {}
  constexpr maybeReal(std::nullopt_t) : maybeReal() {}
  constexpr maybeReal(real value) : value_(value) {}
  constexpr maybeReal(const std::optional<real>& value) : maybeReal() {
    if (value) value_ = *value;
  }

  constexpr bool has_value() const { return value_.binary64() == value_.binary64(); }
  constexpr explicit operator bool() const { return has_value(); }
  // A failed result gives the NaN, which fails whatever the operations below compute from it.
  constexpr const real& operator*() const { return value_; }
  constexpr const real* operator->() const { return &value_; }
  // For results that cannot have failed; a failed one ends the program.
  real value() const {
    if (!has_value()) std::abort();
    return value_;
  }
  constexpr Failure failure() const {
    if (has_value()) return Failure::none;
    return failureOf(value_.binary64());
  }

  // The failure a NaN says, of one made here or passed on from one; 0 for another NaN.
  static constexpr unsigned failureCode(double nan) {
    return static_cast<unsigned>(std::bit_cast<std::uint64_t>(nan) >> kFailureShift & 3);
  }

 private:
  static constexpr std::uint64_t kFailedBits = 0x7ff8000000000000;
  static constexpr int kFailureShift = 48;
  static constexpr std::uint64_t failureBits(Failure failure) {
    return std::uint64_t{static_cast<std::uint8_t>(failure)} << kFailureShift;
  }
  static constexpr Failure failureOf(double nan) {
    const unsigned code = failureCode(nan);
    return code == 0 ? Failure::outOfRange : static_cast<Failure>(code);
  }

  real value_;
};

}  // namespace zvalue
