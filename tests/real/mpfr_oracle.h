// Independent reference for `real` results: values carried in MPFR, rounded to 40 bits to
// nearest with ties away from zero, and mapped back onto the 48-bit layout with its range.
#pragma once

#include <mpfr.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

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

inline constexpr real kLargest = real::fromFields(false, 255, real::kFractionMask);
inline constexpr real kSmallest = real::fromFields(false, 1, 0);

// The `real` nearest to a decimal in the form MPFR reads.
inline real nearest(const char* decimal) {
  Mpfr exact(512);
  mpfr_set_str(exact.v, decimal, 10, MPFR_RNDN);
  return toReal(exact.v).value();
}

// Bits and value, for messages.
inline std::string describe(maybeReal r) {
  if (!r) return "failure";
  char text[64];
  std::snprintf(text, sizeof text, "%012llx (%.17g)", static_cast<unsigned long long>(r->bits()),
                r->toDouble());
  return text;
}

}  // namespace zvalue::testing
