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

// The steps of Steps as the evaluation carries them.
struct Steps64 {
  maybeReal64 bettaRad, x, xRad, bettaSquare, sum, lnSum, lnSumThird, cubeRoot, xSquare, lnXSquare,
      cosXRad, difference, quotient, z;

  Steps toSteps() const {
    return {bettaRad.toMaybeReal(),    x.toMaybeReal(),        xRad.toMaybeReal(),
            bettaSquare.toMaybeReal(), sum.toMaybeReal(),      lnSum.toMaybeReal(),
            lnSumThird.toMaybeReal(),  cubeRoot.toMaybeReal(), xSquare.toMaybeReal(),
            lnXSquare.toMaybeReal(),   cosXRad.toMaybeReal(),  difference.toMaybeReal(),
            quotient.toMaybeReal(),    z.toMaybeReal()};
  }
};

// A failed operand fails every step built on it, so a check after a chain of steps stands for
// the whole chain; the checks come before each step that does not build on the one before.
[[gnu::always_inline]] inline Answer evaluate(real bettaValue, real cValue, Steps64& s) {
  const real64 betta(bettaValue), c(cValue);
  constexpr Answer outOfRange{Answer::outOfRange, real()};
  constexpr Answer noValue{Answer::noValue, real()};

  s.bettaRad = toRadians(betta);
  if (!s.bettaRad) return outOfRange;

  if (betta == c) {
    s.x = k2 * betta;
  } else if (betta > c) {
    s.x = betta;
  } else {
    s.x = cos(*s.bettaRad) * betta;
  }
  if (!s.x) return outOfRange;
  if (s.x->isZero()) return noValue;

  s.xRad = toRadians(*s.x);
  if (!s.xRad) return outOfRange;

  // The cosine and the two logarithms do not depend on one another, so they are computed next
  // to each other, where their instructions overlap; each becomes a step only once the steps
  // before it have values. betta² is the same rounded product wherever the formula uses it.
  s.bettaSquare = betta * betta;
  s.sum = s.bettaSquare + s.x;
  const maybeReal64 square = s.x * s.x;
  const maybeReal64 lnSum = s.sum ? ln(abs(*s.sum)) : maybeReal64();
  // x × x below the smallest `real` is 0, whose logarithm does not exist although x² > 0.
  const maybeReal64 lnSquare = ln(square);
  const real64 cosine = cos(*s.xRad);

  // The real cube root of a negative sum is the negated root of its magnitude; a zero sum
  // would be a division by zero.
  if (!s.sum) return outOfRange;
  if (s.sum->isZero()) return noValue;
  s.lnSum = lnSum;
  s.lnSumThird = lnSum * oneThird64;
  const maybeReal64 root = exp(s.lnSumThird);
  if (!root) return outOfRange;
  s.cubeRoot = s.sum->isNegative() ? negate(*root) : *root;

  s.xSquare = square;
  s.lnXSquare = lnSquare;
  if (!lnSquare) return outOfRange;

  s.cosXRad = cosine;
  s.difference = s.cosXRad - s.bettaSquare;
  s.quotient = s.difference / s.cubeRoot;
  s.z = s.quotient + s.lnXSquare;
  if (!s.z) return outOfRange;
  return {Answer::value, s.z->toReal()};
}

}  // namespace zvalue::evaluation
