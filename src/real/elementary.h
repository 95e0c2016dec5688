// Elementary functions on `real`: sine, cosine, natural logarithm and exponential, and the
// constant pi they and the evaluation share.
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
// Fails for t <= 0.
maybeReal ln(real t);
// Fails beyond the largest `real`; below the smallest positive value it is 0.
maybeReal exp(real t);

// The same functions on exact integer work alone: the reference that the four above equal bit
// for bit, and the path they take where binary64 cannot decide the rounding.
real exactSin(real t);
real exactCos(real t);
maybeReal exactLn(real t);
maybeReal exactExp(real t);

// The same in binary64, with the same bits.
real64 sin(real64 t);
real64 cos(real64 t);
maybeReal64 ln(real64 t);
maybeReal64 exp(real64 t);

// On results that may have failed, so that a formula reads as one expression.
inline maybeReal64 ln(maybeReal64 t) {
  return t ? ln(*t) : maybeReal64();
}
inline maybeReal64 exp(maybeReal64 t) {
  return t ? exp(*t) : maybeReal64();
}

}  // namespace zvalue
