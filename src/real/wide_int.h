// A 128-bit integer of two 64-bit halves, with the (modular) results of the compiler's own type,
// for the wide intermediate results of the arithmetic where the target has no such type
// (real/target_arithmetic.h chooses).
#pragma once

#include <bit>
#include <compare>
#include <concepts>
#include <cstdint>
#include <type_traits>

namespace zvalue::wide {

// (high × 2^64 + low) / divisor for high < divisor, with the remainder, in 64-bit operations:
// two steps of 32-bit digits of the normalised divisor (Knuth's algorithm D), each estimate
// corrected at most twice.
constexpr std::uint64_t divide128By64(std::uint64_t high, std::uint64_t low, std::uint64_t divisor,
                                      std::uint64_t& remainder) {
  constexpr std::uint64_t kBase = std::uint64_t{1} << 32;
  constexpr std::uint64_t kDigit = kBase - 1;
  const int s = std::countl_zero(divisor);
  const std::uint64_t v = divisor << s;
  const std::uint64_t vHigh = v >> 32, vLow = v & kDigit;
  const std::uint64_t u32 = (high << s) | (s == 0 ? 0 : low >> (64 - s));
  const std::uint64_t u10 = low << s;
  const std::uint64_t u1 = u10 >> 32, u0 = u10 & kDigit;

  std::uint64_t q1 = u32 / vHigh, rest = u32 - q1 * vHigh;
  while (q1 >= kBase || q1 * vLow > ((rest << 32) | u1)) {
    --q1;
    rest += vHigh;
    if (rest >= kBase) break;
  }
  const std::uint64_t u21 = (u32 << 32) + u1 - q1 * v;  // below v, so the wrap-around is exact
  std::uint64_t q0 = u21 / vHigh;
  rest = u21 - q0 * vHigh;
  while (q0 >= kBase || q0 * vLow > ((rest << 32) | u0)) {
    --q0;
    rest += vHigh;
    if (rest >= kBase) break;
  }
  remainder = ((u21 << 32) + u0 - q0 * v) >> s;
  return (q1 << 32) + q0;
}

// The full product of two 64-bit numbers from four 32 × 32-bit products.
constexpr void multiply64(std::uint64_t a, std::uint64_t b, std::uint64_t& high,
                          std::uint64_t& low) {
  constexpr std::uint64_t kDigit = 0xffffffff;
  const std::uint64_t a0 = a & kDigit, a1 = a >> 32, b0 = b & kDigit, b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const std::uint64_t middle = (p00 >> 32) + (p01 & kDigit) + (p10 & kDigit);
  low = (middle << 32) | (p00 & kDigit);
  high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
}

// A two's complement 128-bit integer in two halves. Every operation gives the result of the
// built-in type of the same signedness: sums, differences and products modulo 2^128, shifts by
// 0 to 127 places (arithmetic to the right when signed), order by value. Division is unsigned
// only, which is all the arithmetic needs.
template <bool Signed>
class Int128 {
 public:
  constexpr Int128() = default;
  // Sign-extended from signed types, as the built-in conversions do.
  template <std::integral T>
  constexpr Int128(T v) : low_(static_cast<std::uint64_t>(v)) {
    if constexpr (std::is_signed_v<T>) high_ = v < 0 ? ~std::uint64_t{0} : 0;
  }
  template <bool OtherSigned>
  requires(OtherSigned != Signed) constexpr explicit Int128(Int128<OtherSigned> v)
      : low_(v.low()), high_(v.high()) {}
  static constexpr Int128 fromHalves(std::uint64_t high, std::uint64_t low) {
    Int128 r;
    r.high_ = high;
    r.low_ = low;
    return r;
  }

  constexpr std::uint64_t high() const { return high_; }
  constexpr std::uint64_t low() const { return low_; }

  // Narrowing keeps the low bits, as for the built-in types.
  template <std::integral T>
  constexpr explicit operator T() const {
    if constexpr (std::is_same_v<T, bool>) {
      return (high_ | low_) != 0;
    } else {
      return static_cast<T>(low_);
    }
  }

  friend constexpr Int128 operator+(Int128 a, Int128 b) {
    const std::uint64_t low = a.low_ + b.low_;
    return fromHalves(a.high_ + b.high_ + (low < a.low_), low);
  }
  friend constexpr Int128 operator-(Int128 a, Int128 b) {
    return fromHalves(a.high_ - b.high_ - (a.low_ < b.low_), a.low_ - b.low_);
  }
  friend constexpr Int128 operator-(Int128 a) { return Int128() - a; }
  friend constexpr Int128 operator~(Int128 a) { return fromHalves(~a.high_, ~a.low_); }
  friend constexpr Int128 operator*(Int128 a, Int128 b) {
    std::uint64_t high = 0, low = 0;
    multiply64(a.low_, b.low_, high, low);
    return fromHalves(high + a.low_ * b.high_ + a.high_ * b.low_, low);
  }
  friend constexpr Int128 operator/(Int128 a, Int128 b) requires(!Signed) {
    Int128 remainder;
    return divide(a, b, remainder);
  }
  friend constexpr Int128 operator%(Int128 a, Int128 b) requires(!Signed) {
    Int128 remainder;
    divide(a, b, remainder);
    return remainder;
  }
  friend constexpr Int128 operator&(Int128 a, Int128 b) {
    return fromHalves(a.high_ & b.high_, a.low_ & b.low_);
  }
  friend constexpr Int128 operator|(Int128 a, Int128 b) {
    return fromHalves(a.high_ | b.high_, a.low_ | b.low_);
  }
  friend constexpr Int128 operator^(Int128 a, Int128 b) {
    return fromHalves(a.high_ ^ b.high_, a.low_ ^ b.low_);
  }
  friend constexpr Int128 operator<<(Int128 a, int n) {
    if (n == 0) return a;
    if (n >= 64) return fromHalves(a.low_ << (n - 64), 0);
    return fromHalves((a.high_ << n) | (a.low_ >> (64 - n)), a.low_ << n);
  }
  friend constexpr Int128 operator>>(Int128 a, int n) {
    // The bits shifted in at the top: copies of the sign bit when signed.
    const std::uint64_t fill = Signed ? 0 - (a.high_ >> 63) : 0;
    if (n == 0) return a;
    if (n >= 64) {
      const std::uint64_t low = n == 64 ? a.high_ : (a.high_ >> (n - 64)) | (fill << (128 - n));
      return fromHalves(fill, low);
    }
    return fromHalves((a.high_ >> n) | (fill << (64 - n)), (a.low_ >> n) | (a.high_ << (64 - n)));
  }

  friend constexpr bool operator==(Int128 a, Int128 b) {
    return a.high_ == b.high_ && a.low_ == b.low_;
  }
  friend constexpr std::strong_ordering operator<=>(Int128 a, Int128 b) {
    if (a.high_ != b.high_) {
      if constexpr (Signed) {
        return static_cast<std::int64_t>(a.high_) <=> static_cast<std::int64_t>(b.high_);
      } else {
        return a.high_ <=> b.high_;
      }
    }
    return a.low_ <=> b.low_;
  }

  constexpr Int128& operator+=(Int128 b) { return *this = *this + b; }
  constexpr Int128& operator-=(Int128 b) { return *this = *this - b; }
  constexpr Int128& operator*=(Int128 b) { return *this = *this * b; }
  constexpr Int128& operator/=(Int128 b) { return *this = *this / b; }
  constexpr Int128& operator&=(Int128 b) { return *this = *this & b; }
  constexpr Int128& operator|=(Int128 b) { return *this = *this | b; }
  constexpr Int128& operator^=(Int128 b) { return *this = *this ^ b; }
  constexpr Int128& operator<<=(int n) { return *this = *this << n; }
  constexpr Int128& operator>>=(int n) { return *this = *this >> n; }

 private:
  // Unsigned a / b and a % b; a divisor below 2^64, the arithmetic's case at run time, takes
  // two 128 / 64-bit steps, a wider one (met only in compile-time tables) one bit at a time.
  static constexpr Int128 divide(Int128 a, Int128 b, Int128& remainder) {
    if (b.high_ == 0) {
      std::uint64_t rest = a.high_ % b.low_;
      const std::uint64_t high = a.high_ / b.low_;
      const std::uint64_t low = divide128By64(rest, a.low_, b.low_, rest);
      remainder = Int128(rest);
      return fromHalves(high, low);
    }
    Int128 quotient;
    Int128 rest;
    for (int i = 127; i >= 0; --i) {
      rest = (rest << 1) | ((a >> i) & 1);
      quotient <<= 1;
      if (rest >= b) {
        rest -= b;
        quotient |= 1;
      }
    }
    remainder = rest;
    return quotient;
  }

  std::uint64_t low_ = 0;
  std::uint64_t high_ = 0;
};

using PortableU128 = Int128<false>;
using PortableI128 = Int128<true>;

}  // namespace zvalue::wide
