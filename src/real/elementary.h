// Elementary functions on `real`: sine, cosine, natural logarithm and exponential, and the
// constant pi they and the evaluation share. Each rounds its value once to the nearest `real`.
#pragma once

#include "real/real.h"

namespace zvalue {

// 3.14159265358830452896654605865478515625, the `real` nearest to pi.
inline constexpr real pi = real::fromFields(false, 130, 0x490fdaa221);
// pi halved and doubled exactly, by its exponent alone.
inline constexpr real halfPi = real::fromFields(false, pi.exponentField() - 1, pi.fraction());
inline constexpr real twoPi = real::fromFields(false, pi.exponentField() + 1, pi.fraction());

// The sine; the argument is first brought into 0 to pi/2 by `real` operations.
real sin(real t);
// The cosine of t is the sine of pi/2 - t.
real cos(real t);
// Fails for t <= 0, with Failure::notPositive.
maybeReal ln(real t);
// Fails beyond the largest `real`; below the smallest positive value it is 0.
maybeReal exp(real v);

namespace detail {
// The two forms of ln and exp in binary64: with fused multiply-adds, which ln and exp take where
// the processor has them (target::useFusedMultiplyAdd), and without. Both give the same bits;
// the tests check each, the fused one wherever it runs (target::fusedMultiplyAddRuns).
maybeReal lnPlain(real t);
maybeReal lnFused(real t);
maybeReal expPlain(real v);
maybeReal expFused(real v);
}  // namespace detail

// On results that may have failed, so that a formula reads as one expression.
inline maybeReal ln(maybeReal t) {
  return t ? ln(*t) : maybeReal();
}
inline maybeReal exp(maybeReal v) {
  return v ? exp(*v) : maybeReal();
}

}  // namespace zvalue
