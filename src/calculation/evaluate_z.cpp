// The evaluation of z. The order of the operations is part of the result: each one rounds, and
// the last digits of z depend on it. One routine serves both callers: the one that keeps every
// step and the one that wants only the answer.
#include "calculation/evaluate_z.h"

#include "real/elementary.h"

namespace zvalue {

namespace {

constexpr real k180 = real::fromInt(180);
constexpr real k2 = real::fromInt(2);

// Degrees to radians as pi / (180 / angle); an angle of 0 is 0 radians.
[[gnu::always_inline]] inline maybeReal toRadians(real angle) {
  if (angle.isZero()) return real();
  return pi / (k180 / angle);
}

// A step as it gets its value, for a caller that asked for the steps: a store behind a branch
// that always goes the same way, which costs nothing measurable where nobody asks
// (bench/zvalue_bench.cpp).
[[gnu::always_inline]] inline void keep(Steps* steps, maybeReal Steps::*step, maybeReal value) {
  if (steps != nullptr) [[unlikely]]
    steps->*step = value;
}

// Keeps each step in *steps unless steps is null. A failed operand fails every step built on it,
// so a check after a chain of steps stands for the whole chain; the checks come before each step
// that does not build on the one before.
[[gnu::noinline]] Answer evaluate(real betta, real c, Steps* steps) {
  constexpr Answer outOfRange{Answer::outOfRange, real()};
  constexpr Answer noValue{Answer::noValue, real()};

  const maybeReal bettaRad = toRadians(betta);
  keep(steps, &Steps::bettaRad, bettaRad);
  if (!bettaRad) return outOfRange;

  maybeReal x;
  if (betta == c) {
    x = k2 * betta;
  } else if (betta > c) {
    x = betta;
  } else {
    x = cos(*bettaRad) * betta;
  }
  keep(steps, &Steps::x, x);
  if (!x) return outOfRange;
  if (x->isZero()) return noValue;

  const maybeReal xRad = toRadians(*x);
  keep(steps, &Steps::xRad, xRad);
  if (!xRad) return outOfRange;

  // The cosine and the two logarithms do not depend on one another, so they are computed next
  // to each other, where their instructions overlap; each becomes a step only once the steps
  // before it have values. betta² is the same rounded product wherever the formula uses it.
  const maybeReal bettaSquare = betta * betta;
  keep(steps, &Steps::bettaSquare, bettaSquare);
  const maybeReal sum = bettaSquare + x;
  keep(steps, &Steps::sum, sum);
  const maybeReal square = x * x;
  const maybeReal lnSum = sum ? ln(abs(*sum)) : maybeReal();
  // x × x below the smallest `real` is 0, whose logarithm does not exist although x² > 0.
  const maybeReal lnSquare = ln(square);
  const real cosine = cos(*xRad);

  // The real cube root of a negative sum is the negated root of its magnitude; a zero sum
  // would be a division by zero.
  if (!sum) return outOfRange;
  if (sum->isZero()) return noValue;
  keep(steps, &Steps::lnSum, lnSum);
  const maybeReal lnSumThird = lnSum * oneThird;
  keep(steps, &Steps::lnSumThird, lnSumThird);
  const maybeReal root = exp(lnSumThird);
  if (!root) return outOfRange;
  const real cubeRoot = sum->isNegative() ? negate(*root) : *root;
  keep(steps, &Steps::cubeRoot, cubeRoot);

  keep(steps, &Steps::xSquare, square);
  keep(steps, &Steps::lnXSquare, lnSquare);
  if (!lnSquare) return outOfRange;

  keep(steps, &Steps::cosXRad, cosine);
  const maybeReal difference = cosine - bettaSquare;
  keep(steps, &Steps::difference, difference);
  const maybeReal quotient = difference / cubeRoot;
  keep(steps, &Steps::quotient, quotient);
  const maybeReal z = quotient + lnSquare;
  keep(steps, &Steps::z, z);
  if (!z) return outOfRange;
  return {Answer::value, *z};
}

}  // namespace

Answer evaluateZ(real betta, real c, Steps& steps) {
  steps = Steps{};
  return evaluate(betta, c, &steps);
}

Answer evaluateZ(real betta, real c) {
  return evaluate(betta, c, nullptr);
}

}  // namespace zvalue
