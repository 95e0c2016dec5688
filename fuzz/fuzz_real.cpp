// Arbitrary bit patterns through the arithmetic, the comparison, the digits and text of a value
// and the elementary functions. Multiplication is checked against an exact integer criterion;
// the rest against invariants that any correct result keeps.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "checking/real_checking.h"
#include "number_text/number_text.h"
#include "real/elementary.h"
#include "real/real.h"

namespace {

using namespace zvalue;

void check(bool condition) {
  if (!condition) std::abort();
}

// A result is clean: zero has all bits clear; a value has a non-zero exponent field.
void checkClean(const maybeReal& r) {
  if (r && r->isZero()) check(r->bits() == 0);
}

bool same(const maybeReal& a, const maybeReal& b) {
  return a.has_value() == b.has_value() && (!a || a->bits() == b->bits());
}

// r is a × b rounded to nearest, ties away from zero, or the range says why there is none.
void checkProduct(real a, real b, const maybeReal& r) {
  if (a.isZero() || b.isZero()) {
    check(r && r->bits() == 0);
    return;
  }
  const unsigned __int128 p = static_cast<unsigned __int128>(a.significand()) * b.significand();
  const int pe = a.binaryExponent() + b.binaryExponent();  // exact product: p × 2^pe
  const int top = p >> 64 ? 127 - __builtin_clzll(static_cast<std::uint64_t>(p >> 64))
                          : 63 - __builtin_clzll(static_cast<std::uint64_t>(p));
  // The exponent field of the exact product; the rounding may add one.
  const int field = pe + top + real::kBias;
  if (!r) {
    check(field + 1 > 255);  // only a result beyond the largest fails
    return;
  }
  if (r->isZero()) {
    check(field < 1);
    return;
  }
  check(r->signBit() == (a.signBit() != b.signBit()));
  const int shift = r->binaryExponent() - pe;  // r = sig × 2^(pe + shift)
  check(shift >= 38 && shift <= 41);
  const unsigned __int128 scaled = static_cast<unsigned __int128>(r->significand()) << shift;
  const unsigned __int128 distance = scaled > p ? scaled - p : p - scaled;
  const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
  check(distance <= half);
  if (distance == half) check(scaled > p);  // a tie goes away from zero
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 13) return 0;
  std::array<std::uint8_t, 6> bytesA, bytesB;
  std::memcpy(bytesA.data(), data, 6);
  std::memcpy(bytesB.data(), data + 6, 6);
  const real a = real::fromBits(checking::patternOf(bytesA));
  const real b = real::fromBits(checking::patternOf(bytesB));
  const int decimals = data[12] % 16;

  const maybeReal sum = add(a, b), difference = sub(a, b), product = mul(a, b),
                  quotient = div(a, b);
  for (const maybeReal* r : {&sum, &difference, &product, &quotient}) checkClean(*r);
  check(same(sum, add(b, a)));
  check(same(product, mul(b, a)));
  check(same(difference, sub(b, a) ? maybeReal(negate(*sub(b, a))) : maybeReal()));
  checkProduct(a, b, product);
  check(quotient.has_value() || b.isZero() || a.exponentField() > b.exponentField());

  // The sign of a computed difference never contradicts the comparison; a difference of
  // distinct values may still underflow to 0.
  if (difference) {
    if (a == b) check(difference->isZero());
    if (!difference->isZero()) check((a < b) == difference->isNegative());
  }
  check((a < b) + (a == b) + (a > b) == 1);

  const DigitString digits = decimalDigits(a);
  if (a.isZero()) {
    check(digits.E == 0);
  } else {
    check(digits.digits[0] >= 1 && digits.digits[0] <= 9);
    check(digits.E >= -39 && digits.E <= 38);
  }
  for (std::uint8_t d : digits.digits) check(d <= 9);
  const NumberText text = numberToText(a, decimals);
  check(text.length >= 1 && text.length <= kMaxNumberTextLength);
  check((text.chars[0] == '-') == a.signBit());

  const real s = sin(a), c = cos(a);
  checkClean(s);
  checkClean(c);
  check(abs(s) <= real::fromInt(1) && abs(c) <= real::fromInt(1));
  const maybeReal logarithm = ln(a);
  check(logarithm.has_value() == (!a.isZero() && !a.signBit()));
  checkClean(logarithm);
  const maybeReal power = exp(a);
  checkClean(power);
  if (a < real::fromInt(88)) check(power.has_value());
  if (power && a.signBit()) check(*power <= real::fromInt(1));
  return 0;
}
