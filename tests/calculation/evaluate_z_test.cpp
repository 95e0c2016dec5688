// The evaluation of z over the reference cases, with z written to two decimals.
#include "calculation/evaluate_z.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "checking/mpfr_oracle.h"
#include "number_text/number_text.h"

namespace zvalue {
namespace {

using testing::nearest;

std::string written(Answer answer) {
  switch (answer.kind) {
    case Answer::value:
      return std::string(numberToText(answer.z, 2).view());  // as the result row writes it
    case Answer::noValue:
      return "no value";
    case Answer::outOfRange:
      return "out of range";
  }
  return "?";
}

struct Case {
  const char* betta;
  const char* c;
  const char* expected;
};

TEST(EvaluateZ, ReferenceCases) {
  const Case cases[] = {
      // betta = c: x = 2 betta
      {"30", "30", "-82.99"},
      {"45", "45", "-148.76"},  // cos of 90 degrees is exactly 0
      {"0.5", "0.5", "0.70"},
      {"-2.5", "-2.5", "-1.66"},
      // betta > c: x = betta
      {"30", "10", "-85.31"},
      {"100", "-5", "-453.42"},
      {"2", "1", "-0.27"},  // z = -0.265004504..., just beyond the midpoint
      {"1", "0", "-0.00"},  // z = -0.000120884...: the minus stays
      {"-2", "-3", "-1.00"},
      {"123.456", "7", "-603.47"},
      {"0.001", "0", "-3.82"},
      {"0.00001", "0", "23.39"},
      {"1000000", "0", "-99999939.03"},
      // betta < c: x = cos(betta in radians) * betta
      {"30", "60", "-85.73"},
      {"60", "90", "-227.38"},
      {"45", "50", "-152.24"},
      {"10", "20", "-16.10"},
      {"-30", "0", "-87.52"},
      {"360", "400", "-2546.80"},
      {"270", "300", "-1786.55"},  // the cosine of 270 degrees is about -3.6e-12, not 0
      // x = 0: the cosine of the converted angle is exactly 0, or betta is 0
      {"90", "100", "no value"},
      {"-90", "0", "no value"},
      {"450", "500", "no value"},
      {"-450", "0", "no value"},
      {"630", "700", "no value"},
      {"810", "900", "no value"},
      {"1170", "1200", "no value"},
      {"-1e15", "0", "no value"},  // the cosine's argument is beyond 2^39 * 2pi
      {"0", "5", "no value"},
      {"0", "-5", "no value"},
      {"0", "0", "no value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("betta = ") + c.betta + ", c = " + c.c);
    EXPECT_EQ(written(evaluateZ(nearest(c.betta), nearest(c.c))), c.expected);
  }
}

// Where the formula has a value that the plain steps would miss, or no `real` can hold a step.
TEST(EvaluateZ, SumsAndRangesTheStepsDoNotCover) {
  const Case cases[] = {
      // betta² + x < 0: the real cube root of a negative sum
      {"-1", "-1", "1.39"},
      {"-0.5", "0", "-2.58"},
      // betta² + x = 0: the division by the cube root has no value
      {"-2", "-2", "no value"},
      {"-1", "-5", "no value"},
      // a step beyond the range of `real`
      {"1e20", "0", "out of range"},     // betta * betta
      {"1e-37", "0", "out of range"},    // 180 / betta
      {"1e38", "1e38", "out of range"},  // 2 * betta
      {"7e18", "7e18", "out of range"},  // x * x
      {"1e-20", "0", "out of range"},    // x * x is 0, its logarithm does not exist
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("betta = ") + c.betta + ", c = " + c.c);
    EXPECT_EQ(written(evaluateZ(nearest(c.betta), nearest(c.c))), c.expected);
  }
}

// Each step against the formula's own value in double, so a step that holds the wrong
// intermediate, or the steps in the wrong places, shows.
TEST(EvaluateZ, TheStepsOfThirtyAndTenAreTheFormulasIntermediates) {
  Steps s;
  const Answer answer = evaluateZ(real::fromInt(30), real::fromInt(10), s);
  ASSERT_EQ(answer.kind, Answer::value);
  const double betta = 30, x = 30, rad = M_PI / 180;
  const double sum = betta * betta + x;
  const double cubeRoot = std::cbrt(sum);
  const double expected[] = {
      betta * rad,
      x,
      x * rad,
      betta * betta,
      sum,
      std::log(sum),
      std::log(sum) / 3,
      cubeRoot,
      x * x,
      std::log(x * x),
      std::cos(x * rad),
      std::cos(x * rad) - betta * betta,
      (std::cos(x * rad) - betta * betta) / cubeRoot,
      std::log(x * x) + (std::cos(x * rad) - betta * betta) / cubeRoot,
  };
  for (std::size_t i = 0; i < stepsInOrder.size(); ++i) {
    SCOPED_TRACE(i);
    const maybeReal step = s.*stepsInOrder[i];
    ASSERT_TRUE(step.has_value());
    EXPECT_NEAR(step->binary64(), expected[i], std::fabs(expected[i]) * 1e-10);
  }
  EXPECT_EQ(s.z->bits(), answer.z.bits());
}

// The index of the first step without a value; 14 when every step has one.
std::size_t firstEmptyStep(const Steps& s) {
  std::size_t i = 0;
  while (i < stepsInOrder.size() && (s.*stepsInOrder[i]).has_value()) ++i;
  return i;
}

TEST(EvaluateZ, StepsEndWhereTheEvaluationEnds) {
  struct StepCase {
    const char* betta;
    const char* c;
    Answer::Kind kind;
    std::size_t firstEmpty;  // an out-of-range step, or the one after the last step reached
  };
  const StepCase cases[] = {
      {"30", "10", Answer::value, 14},
      {"0", "5", Answer::noValue, 2},         // x = 0
      {"90", "100", Answer::noValue, 2},      // x = cos(pi/2) × 90 = 0
      {"-2", "-2", Answer::noValue, 5},       // betta² + x = 0
      {"1e-37", "0", Answer::outOfRange, 0},  // 180 / betta
      {"1e38", "1e38", Answer::outOfRange, 1},
      {"1e20", "0", Answer::outOfRange, 3},  // betta × betta
      {"7e18", "7e18", Answer::outOfRange, 8},
      {"1e-20", "0", Answer::outOfRange, 9},  // ln of x × x = 0
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(std::string("betta = ") + c.betta + ", c = " + c.c);
    Steps s;
    const Answer answer = evaluateZ(nearest(c.betta), nearest(c.c), s);
    EXPECT_EQ(answer.kind, c.kind);
    const std::size_t first = firstEmptyStep(s);
    EXPECT_EQ(first, c.firstEmpty);
    for (std::size_t i = first; i < stepsInOrder.size(); ++i) {
      EXPECT_FALSE((s.*stepsInOrder[i]).has_value()) << "step " << i << " after the end";
    }
  }
}

TEST(EvaluateZ, NegativeSumGivesTheNegatedCubeRootOfItsMagnitude) {
  // betta = c = -1: x = -2, betta² + x = -1, whose cube root is exactly -1 after rounding:
  // z = ln 4 + (cos(-2 degrees) - 1) / -1.
  const Answer answer = evaluateZ(real::fromInt(-1), real::fromInt(-1));
  ASSERT_EQ(answer.kind, Answer::value);
  EXPECT_NEAR(answer.z.binary64(), std::log(4.0) + (1 - std::cos(2 * M_PI / 180)), 1e-10);
}

}  // namespace
}  // namespace zvalue
