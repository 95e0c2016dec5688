// The evaluation of z = ln(x²) + (cos(x°) − betta²) / ∛(betta² + x), with x chosen by comparing
// betta with c, every step one rounded `real` operation.
#pragma once

#include <array>
#include <string_view>

#include "real/real.h"

namespace zvalue {

// 0.33333333333348491578362882137298583984375 = 733007751851 / 2^41, the `real` nearest to 1/3.
inline constexpr real oneThird = real::fromFields(false, 127, 0x2aaaaaaaab);

struct Answer {
  enum Kind {
    value,       // z holds the result
    noValue,     // z does not exist: x is 0, or the cube root is 0
    outOfRange,  // a step of the evaluation left the range of `real`
  };
  // How x was chosen, decided first, so every answer has it: betta = c gives x = 2·betta,
  // betta > c gives x = betta, and betta < c gives x = cos(betta°)·betta.
  enum Branch {
    equal,
    greater,
    smaller,
  };
  Kind kind;
  real z;
  Branch branch;
};

// The names of the kinds and of the branches, as zvalue-table writes a branch and every binding
// gives both; each a literal, ended by its 0.
constexpr std::string_view kindName(Answer::Kind kind) {
  switch (kind) {
    case Answer::value:
      return "value";
    case Answer::noValue:
      return "no value";
    case Answer::outOfRange:
      break;
  }
  return "out of range";
}
constexpr std::string_view branchName(Answer::Branch branch) {
  switch (branch) {
    case Answer::equal:
      return "equal";
    case Answer::greater:
      return "greater";
    case Answer::smaller:
      break;
  }
  return "smaller";
}

// Every intermediate value of one evaluation, in the order the evaluation computes them. A step
// that was not reached has no value; when the answer is out of range, the first step without a
// value is the one that left the range.
struct Steps {
  maybeReal bettaRad;
  maybeReal x;
  maybeReal xRad;
  maybeReal bettaSquare;
  maybeReal sum;         // betta² + x
  maybeReal lnSum;       // ln |betta² + x|
  maybeReal lnSumThird;  // that times one third
  maybeReal cubeRoot;
  maybeReal xSquare;
  maybeReal lnXSquare;
  maybeReal cosXRad;
  maybeReal difference;  // cos(xRad) − betta²
  maybeReal quotient;    // the difference / cubeRoot
  maybeReal z;
};

// The steps in their order, for whoever shows them one by one.
inline constexpr std::array<maybeReal Steps::*, 14> stepsInOrder = {
    &Steps::bettaRad, &Steps::x,          &Steps::xRad,     &Steps::bettaSquare, &Steps::sum,
    &Steps::lnSum,    &Steps::lnSumThird, &Steps::cubeRoot, &Steps::xSquare,     &Steps::lnXSquare,
    &Steps::cosXRad,  &Steps::difference, &Steps::quotient, &Steps::z,
};
// Their names, as the trace heads its columns.
inline constexpr std::array<std::string_view, stepsInOrder.size()> stepNames = {
    "bettaRad", "x",       "xRad",      "bettaSquare", "sum",        "lnSum",    "lnSumThird",
    "cubeRoot", "xSquare", "lnXSquare", "cosXRad",     "difference", "quotient", "z",
};

// Fills in the steps as far as the evaluation goes, or x alone (no value when it was not reached
// or left the range); all three run the one routine.
Answer evaluateZ(real betta, real c, Steps& steps);
Answer evaluateZ(real betta, real c, maybeReal& x);
Answer evaluateZ(real betta, real c);

}  // namespace zvalue
