// Independent reference for `real` results: values carried in MPFR, rounded to 40 bits to
// nearest with ties away from zero, and mapped back onto the 48-bit layout with its range.
#pragma once

#include <mpfr.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "real/real.h"

namespace zvalue::testing {

// RAII holder of one MPFR number.
struct Mpfr {
  mpfr_t v;
  explicit Mpfr(mpfr_prec_t precision = 256) { mpfr_init2(v, precision); }
  Mpfr(const Mpfr&) = delete;
  Mpfr& operator=(const Mpfr&) = delete;
  ~Mpfr() { mpfr_clear(v); }
};

// Exact: a `real` has 40 significant bits. Significands pass through a double, which holds
// them exactly, rather than an unsigned long, which may have only 32 bits.
inline void setFromReal(mpfr_t out, real a) {
  if (a.isZero()) {
    mpfr_set_zero(out, 1);
    return;
  }
  mpfr_set_d(out, static_cast<double>(a.significand()), MPFR_RNDN);
  mpfr_mul_2si(out, out, a.binaryExponent(), MPFR_RNDN);
  if (a.signBit()) mpfr_neg(out, out, MPFR_RNDN);
}

// What the 48-bit type makes of an exact value: rounded to 40 bits, ties away from zero;
// below the smallest positive value 0; beyond the largest, no value.
inline std::optional<real> toReal(const mpfr_t exact) {
  if (mpfr_zero_p(exact)) return real();
  Mpfr rounded(40);
  mpfr_set(rounded.v, exact, MPFR_RNDN);
  // MPFR rounds ties to even; redo a tie away from zero.
  {
    Mpfr trial(40);
    mpfr_set(trial.v, exact, MPFR_RNDA);
    Mpfr down(40);
    mpfr_set(down.v, exact, MPFR_RNDZ);
    if (!mpfr_equal_p(trial.v, down.v)) {
      // Midpoint of the two neighbours, exact at 42 bits.
      Mpfr mid(42);
      mpfr_add(mid.v, trial.v, down.v, MPFR_RNDN);
      mpfr_div_2ui(mid.v, mid.v, 1, MPFR_RNDN);
      mpfr_set(rounded.v, mpfr_cmpabs(exact, mid.v) >= 0 ? trial.v : down.v, MPFR_RNDN);
    }
  }
  const long e = mpfr_get_exp(rounded.v);  // value in [2^(e-1), 2^e)
  const long field = e - 1 + real::kBias;
  if (field > 255) return std::nullopt;
  if (field < 1) return real();
  Mpfr scaled(40);
  mpfr_mul_2si(scaled.v, rounded.v, real::kSignificandBits - e, MPFR_RNDN);
  mpfr_abs(scaled.v, scaled.v, MPFR_RNDN);
  const auto significand = static_cast<std::uint64_t>(mpfr_get_d(scaled.v, MPFR_RNDN));
  return real::fromFields(mpfr_signbit(rounded.v) != 0, static_cast<int>(field),
                          significand & real::kFractionMask);
}

// a + b exactly, after b, whose exponent is not above that of a, is cut to 8 bits below the last
// significand bit of a: exact at 256 bits.
inline void setCutSum(mpfr_t out, real a, real b) {
  Mpfr x, y;
  setFromReal(x.v, a);
  setFromReal(y.v, b);
  const int lowest = a.binaryExponent() - 8;
  mpfr_mul_2si(y.v, y.v, -lowest, MPFR_RNDN);
  mpfr_trunc(y.v, y.v);
  mpfr_mul_2si(y.v, y.v, lowest, MPFR_RNDN);
  mpfr_add(out, x.v, y.v, MPFR_RNDN);
}

// Addition and subtraction keep the operand of smaller exponent only down to 8 bits below the
// last significand bit of the other; the reference applies that truncation first, exactly, and
// then rounds the exact sum.
inline std::optional<real> referenceSum(real a, real b, bool subtract) {
  if (subtract) b = negate(b);
  if (a.isZero()) return b.isZero() ? real() : b;
  if (b.isZero()) return a;
  if (a.exponentField() < b.exponentField()) std::swap(a, b);
  if (a.exponentField() - b.exponentField() >= 41) return a;
  Mpfr sum;
  setCutSum(sum.v, a, b);
  return toReal(sum.v);
}

inline std::optional<real> referenceProduct(real a, real b) {
  Mpfr x, y, r;
  setFromReal(x.v, a);
  setFromReal(y.v, b);
  mpfr_mul(r.v, x.v, y.v, MPFR_RNDN);  // exact: 80 bits
  return toReal(r.v);
}

inline std::optional<real> referenceQuotient(real a, real b) {
  if (b.isZero()) return std::nullopt;
  Mpfr x, y, r;
  setFromReal(x.v, a);
  setFromReal(y.v, b);
  // Truncated at 256 bits: a quotient of 40-bit numbers that is no 41-bit midpoint lies far
  // further than 2^-256 from one, so the rounding decision is the exact one.
  mpfr_div(r.v, x.v, y.v, MPFR_RNDZ);
  return toReal(r.v);
}

inline constexpr real kLargest = real::fromFields(false, 255, real::kFractionMask);
inline constexpr real kSmallest = real::fromFields(false, 1, 0);

// The `real` nearest to a decimal in the form MPFR reads.
inline real nearest(const char* decimal) {
  Mpfr exact(512);
  mpfr_set_str(exact.v, decimal, 10, MPFR_RNDN);
  return toReal(exact.v).value();
}

// |text − value| measured exactly, in units of 10^place.
inline double differenceInUnits(const std::string& text, real value, int place) {
  Mpfr shown(512), exact(512), unit(512);
  mpfr_set_str(shown.v, text.c_str(), 10, MPFR_RNDN);
  setFromReal(exact.v, value);
  mpfr_sub(shown.v, shown.v, exact.v, MPFR_RNDN);
  mpfr_abs(shown.v, shown.v, MPFR_RNDN);
  mpfr_set_si(unit.v, 10, MPFR_RNDN);
  mpfr_pow_si(unit.v, unit.v, place, MPFR_RNDN);
  mpfr_div(shown.v, shown.v, unit.v, MPFR_RNDN);
  return mpfr_get_d(shown.v, MPFR_RNDN);
}

// Bits and value, for messages.
inline std::string describe(maybeReal r) {
  if (!r) return "failure";
  char text[64];
  std::snprintf(text, sizeof text, "%012llx (%.17g)", static_cast<unsigned long long>(r->bits()),
                r->binary64());
  return text;
}

}  // namespace zvalue::testing
