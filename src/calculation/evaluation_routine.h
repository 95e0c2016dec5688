// The evaluation of z. The order of the operations is part of the result: each one rounds, and
// the last digits of z depend on it. Two files compile it, one keeping every step and one only
// the answer, so that in each the compiler inlines the arithmetic as for a single routine. The
// values are carried as real64, which gives the bits of `real` at every step without packing
// and unpacking the 48-bit layout between the steps.
#pragma once

#include "calculation/evaluate_z.h"
#include "real/elementary.h"

namespace zvalue::evaluation {

inline constexpr real64 k180(real::fromInt(180));
inline constexpr real64 k2(real::fromInt(2));
inline constexpr real64 pi64(pi);
inline constexpr real64 oneThird64(oneThird);

// Degrees to radians as pi / (180 / angle); an angle of 0 is 0 radians.
inline maybeReal64 toRadians(real64 angle) {
  if (angle.isZero()) return real64();
  return pi64 / (k180 / angle);
}

// Calls keep(&Steps::name, value) as each step gets its value, in the order of Steps. The
// values live in locals: a structure of all the steps, kept in memory and cleared at every
// call, made the plain evaluation a third slower.
// A failed operand fails every step built on it, so a check after a chain of steps stands for
// the whole chain; the checks come before each step that does not build on the one before.
template <typename Keep>
[[gnu::always_inline]] inline Answer evaluate(real bettaValue, real cValue, Keep keep) {
  const real64 betta(bettaValue), c(cValue);
  constexpr Answer outOfRange{Answer::outOfRange, real()};
  constexpr Answer noValue{Answer::noValue, real()};

  const maybeReal64 bettaRad = toRadians(betta);
  keep(&Steps::bettaRad, bettaRad);
  if (!bettaRad) return outOfRange;

  maybeReal64 x;
  if (betta == c) {
    x = k2 * betta;
  } else if (betta > c) {
    x = betta;
  } else {
    x = cos(*bettaRad) * betta;
  }
  keep(&Steps::x, x);
  if (!x) return outOfRange;
  if (x->isZero()) return noValue;

  const maybeReal64 xRad = toRadians(*x);
  keep(&Steps::xRad, xRad);
  if (!xRad) return outOfRange;

  // The cosine and the two logarithms do not depend on one another, so they are computed next
  // to each other, where their instructions overlap; each becomes a step only once the steps
  // before it have values. betta² is the same rounded product wherever the formula uses it.
  const maybeReal64 bettaSquare = betta * betta;
  keep(&Steps::bettaSquare, bettaSquare);
  const maybeReal64 sum = bettaSquare + x;
  keep(&Steps::sum, sum);
  const maybeReal64 square = x * x;
  const maybeReal64 lnSum = sum ? ln(abs(*sum)) : maybeReal64();
  // x × x below the smallest `real` is 0, whose logarithm does not exist although x² > 0.
  const maybeReal64 lnSquare = ln(square);
  const real64 cosine = cos(*xRad);

  // The real cube root of a negative sum is the negated root of its magnitude; a zero sum
  // would be a division by zero.
  if (!sum) return outOfRange;
  if (sum->isZero()) return noValue;
  keep(&Steps::lnSum, lnSum);
  const maybeReal64 lnSumThird = lnSum * oneThird64;
  keep(&Steps::lnSumThird, lnSumThird);
  const maybeReal64 root = exp(lnSumThird);
  if (!root) return outOfRange;
  const real64 cubeRoot = sum->isNegative() ? negate(*root) : *root;
  keep(&Steps::cubeRoot, cubeRoot);

  keep(&Steps::xSquare, square);
  keep(&Steps::lnXSquare, lnSquare);
  if (!lnSquare) return outOfRange;

  keep(&Steps::cosXRad, cosine);
  const maybeReal64 difference = cosine - bettaSquare;
  keep(&Steps::difference, difference);
  const maybeReal64 quotient = difference / cubeRoot;
  keep(&Steps::quotient, quotient);
  const maybeReal64 z = quotient + lnSquare;
  keep(&Steps::z, z);
  if (!z) return outOfRange;
  return {Answer::value, z->toReal()};
}

}  // namespace zvalue::evaluation
