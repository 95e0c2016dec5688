// The evaluation of z. The order of the operations is part of the result: each one rounds, and
// the last digits of z depend on it. One routine serves every caller: the one that keeps every
// step, the one that wants x besides the answer and the one that wants only the answer.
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

// Where the steps go as they get their values: each sink keeps the ones its caller asked for, and
// the evaluation is made once for each sink, so a step nobody asked for costs nothing.
struct EverySteps {
  Steps& steps;
  template <maybeReal Steps::*step>
  [[gnu::always_inline]] void keep(maybeReal value) {
    steps.*step = value;
  }
};

struct NoSteps {
  template <maybeReal Steps::*step>
  [[gnu::always_inline]] void keep(maybeReal) {}
};

struct OnlyX {
  maybeReal& x;
  template <maybeReal Steps::*step>
  [[gnu::always_inline]] void keep(maybeReal value) {
    if constexpr (step == &Steps::x) x = value;
  }
};

// Gives each step to the sink. A failed operand fails every step built on it, so a check after a
// chain of steps stands for the whole chain; the checks come before each step that does not build
// on the one before.
template <typename Sink>
[[gnu::noinline]] Answer evaluate(real betta, real c, Sink sink) {
  const Answer::Branch branch = betta == c  ? Answer::equal
                                : betta > c ? Answer::greater
                                            : Answer::smaller;
  const Answer outOfRange{Answer::outOfRange, real(), branch};
  const Answer noValue{Answer::noValue, real(), branch};

  const maybeReal bettaRad = toRadians(betta);
  sink.template keep<&Steps::bettaRad>(bettaRad);
  if (!bettaRad) return outOfRange;

  maybeReal x;
  switch (branch) {
    case Answer::equal:
      x = k2 * betta;
      break;
    case Answer::greater:
      x = betta;
      break;
    case Answer::smaller:
      x = cos(*bettaRad) * betta;
      break;
  }
  sink.template keep<&Steps::x>(x);
  if (!x) return outOfRange;
  if (x->isZero()) return noValue;

  const maybeReal xRad = toRadians(*x);
  sink.template keep<&Steps::xRad>(xRad);
  if (!xRad) return outOfRange;

  // The cosine and the two logarithms do not depend on one another, so they are computed next
  // to each other, where their instructions overlap; each becomes a step only once the steps
  // before it have values. betta² is the same rounded product wherever the formula uses it.
  const maybeReal bettaSquare = betta * betta;
  sink.template keep<&Steps::bettaSquare>(bettaSquare);
  const maybeReal sum = bettaSquare + x;
  sink.template keep<&Steps::sum>(sum);
  const maybeReal square = x * x;
  const maybeReal lnSum = sum ? ln(abs(*sum)) : maybeReal();
  // x × x below the smallest `real` is 0, whose logarithm does not exist although x² > 0.
  const maybeReal lnSquare = ln(square);
  const real cosine = cos(*xRad);

  // The real cube root of a negative sum is the negated root of its magnitude; a zero sum
  // would be a division by zero.
  if (!sum) return outOfRange;
  if (sum->isZero()) return noValue;
  sink.template keep<&Steps::lnSum>(lnSum);
  const maybeReal lnSumThird = lnSum * oneThird;
  sink.template keep<&Steps::lnSumThird>(lnSumThird);
  const maybeReal root = exp(lnSumThird);
  if (!root) return outOfRange;
  const real cubeRoot = sum->isNegative() ? negate(*root) : *root;
  sink.template keep<&Steps::cubeRoot>(cubeRoot);

  sink.template keep<&Steps::xSquare>(square);
  sink.template keep<&Steps::lnXSquare>(lnSquare);
  if (!lnSquare) return outOfRange;

  sink.template keep<&Steps::cosXRad>(cosine);
  const maybeReal difference = cosine - bettaSquare;
  sink.template keep<&Steps::difference>(difference);
  const maybeReal quotient = difference / cubeRoot;
  sink.template keep<&Steps::quotient>(quotient);
  const maybeReal z = quotient + lnSquare;
  sink.template keep<&Steps::z>(z);
  if (!z) return outOfRange;
  return {Answer::value, *z, branch};
}

}  // namespace

Answer evaluateZ(real betta, real c, Steps& steps) {
  steps = Steps{};
  return evaluate(betta, c, EverySteps{steps});
}

Answer evaluateZ(real betta, real c, maybeReal& x) {
  x = maybeReal();
  return evaluate(betta, c, OnlyX{x});
}

Answer evaluateZ(real betta, real c) {
  return evaluate(betta, c, NoSteps{});
}

}  // namespace zvalue
