// The evaluation of z. The order of the operations is part of the result: each one rounds, and
// the last digits of z depend on it. Two files compile it, one keeping every step and one only
// the answer, so that in each the compiler inlines the arithmetic as for a single routine.
#pragma once

#include "calculation/evaluate_z.h"
#include "real/elementary.h"

namespace zvalue::evaluation {

inline constexpr real k180 = real::fromInt(180);
inline constexpr real k2 = real::fromInt(2);

// Degrees to radians as pi / (180 / angle); an angle of 0 is 0 radians.
inline maybeReal toRadians(real angle) {
  if (angle.isZero()) return real();
  return pi / (k180 / angle);
}

// A failed operand fails every step built on it, so a check after a chain of steps stands for
// the whole chain; the checks come before each step that does not build on the one before.
[[gnu::always_inline]] inline Answer evaluate(real betta, real c, Steps& s) {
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
  const maybeReal square = s.x * s.x;
  const maybeReal lnSum = s.sum ? ln(abs(*s.sum)) : maybeReal();
  // x × x below the smallest `real` is 0, whose logarithm does not exist although x² > 0.
  const maybeReal lnSquare = ln(square);
  const real cosine = cos(*s.xRad);

  // The real cube root of a negative sum is the negated root of its magnitude; a zero sum
  // would be a division by zero.
  if (!s.sum) return outOfRange;
  if (s.sum->isZero()) return noValue;
  s.lnSum = lnSum;
  s.lnSumThird = lnSum * oneThird;
  const maybeReal root = exp(s.lnSumThird);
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
  return {Answer::value, *s.z};
}

}  // namespace zvalue::evaluation
