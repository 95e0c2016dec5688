// The evaluation of z. The order of the operations is part of the result: each one rounds, and
// the last digits of z depend on it.
#include "calculation/evaluate_z.h"

#include "real/elementary.h"

namespace zvalue {

namespace {

const real k180 = real::fromInt(180);
const real k2 = real::fromInt(2);

// Degrees to radians as pi / (180 / angle); an angle of 0 is 0 radians.
maybeReal toRadians(real angle) {
  if (angle.isZero()) return real();
  return pi / (k180 / angle);
}

}  // namespace

Answer evaluateZ(real betta, real c) {
  constexpr Answer outOfRange{Answer::outOfRange, real()};
  constexpr Answer noValue{Answer::noValue, real()};

  const maybeReal bettaRad = toRadians(betta);
  if (!bettaRad) return outOfRange;

  maybeReal x;
  if (betta == c) {
    x = k2 * betta;
  } else if (betta > c) {
    x = betta;
  } else {
    x = cos(*bettaRad) * betta;
  }
  if (!x) return outOfRange;
  if (x->isZero()) return noValue;

  const maybeReal xRad = toRadians(*x);
  if (!xRad) return outOfRange;

  // The cosine and the two logarithms do not depend on one another, so they are computed next
  // to each other, where their instructions overlap; the checks keep the order of the steps.
  // betta² is the same rounded product wherever the formula uses it.
  const maybeReal bettaSquare = betta * betta;
  const maybeReal sum = bettaSquare + x;
  const maybeReal square = x * x;
  const maybeReal lnSum = sum ? ln(abs(*sum)) : maybeReal();
  // x × x below the smallest `real` is 0, whose logarithm does not exist although x² > 0.
  const maybeReal lnSquare = ln(square);
  const real cosine = cos(*xRad);

  // The real cube root of a negative sum is the negated root of its magnitude; a zero sum
  // would be a division by zero.
  if (!sum) return outOfRange;
  if (sum->isZero()) return noValue;
  const maybeReal root = exp(lnSum * oneThird);
  if (!root) return outOfRange;
  const real cubeRoot = sum->isNegative() ? negate(*root) : *root;

  if (!square) return outOfRange;
  const maybeReal z = (cosine - bettaSquare) / cubeRoot + lnSquare;
  if (!z) return outOfRange;
  return {Answer::value, *z};
}

}  // namespace zvalue
