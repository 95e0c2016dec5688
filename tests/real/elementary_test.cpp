// sin, cos, ln and exp of `real`, checked against MPFR: bit-exact cases, the consequences of the
// cosine's range reduction, and the accuracy over many random arguments.
#include "real/elementary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "checking/mpfr_oracle.h"

namespace zvalue {
namespace {

using testing::describe;
using testing::kLargest;
using testing::kSmallest;
using testing::Mpfr;
using testing::setFromReal;
using testing::toReal;

// Precision of the oracle's values before they are rounded to 40 bits.
constexpr mpfr_prec_t kOraclePrecision = 128;

// ±(1 + fraction / 2^39) × 2^power.
real value(bool negative, int power, std::uint64_t fraction = 0) {
  return real::fromFields(negative, power + real::kBias, fraction);
}
const real kOne = real::fromInt(1);

// The neighbour of a non-zero value, one unit of the last place further from (up) or nearer to
// zero; fraction and exponent field together count the values of one sign.
real step(real a, bool up) {
  const std::uint64_t code = (std::uint64_t(a.exponentField()) << 39) | a.fraction();
  const std::uint64_t next = up ? code + 1 : code - 1;
  return real::fromFields(a.signBit(), static_cast<int>(next >> 39), next & real::kFractionMask);
}

// How far a result lies from the exact value, in units of the last place of the exact value.
double ulpError(real computed, const mpfr_t exact) {
  Mpfr difference(kOraclePrecision + 64);
  setFromReal(difference.v, computed);
  mpfr_sub(difference.v, difference.v, exact, MPFR_RNDN);
  if (mpfr_zero_p(exact)) return mpfr_zero_p(difference.v) ? 0.0 : INFINITY;
  // |exact| lies in [2^(e-1), 2^e), its unit of the last place is 2^(e-40).
  mpfr_mul_2si(difference.v, difference.v, real::kSignificandBits - mpfr_get_exp(exact), MPFR_RNDN);
  return std::fabs(mpfr_get_d(difference.v, MPFR_RNDN));
}

// Accuracy of one function over many arguments.
struct Accuracy {
  explicit Accuracy(const char* functionAndRange) : name(functionAndRange) {}
  const char* name;
  long count = 0;
  long correctlyRounded = 0;
  double worstUlps = 0;
  std::string worstCase;

  void add(real argument, real computed, const mpfr_t exact) {
    ++count;
    const maybeReal nearest = toReal(exact);
    if (nearest && nearest->bits() == computed.bits()) ++correctlyRounded;
    const double ulps = ulpError(computed, exact);
    if (ulps > worstUlps) {
      worstUlps = ulps;
      worstCase = "argument " + describe(argument) + ", result " + describe(computed) +
                  ", nearest " + describe(nearest);
    }
  }
  double share() const { return count == 0 ? 0 : double(correctlyRounded) / double(count); }
  void reportAndCheck() const {
    std::printf("%-28s %8ld arguments, %.5f %% correctly rounded, worst error %.6f ulp\n", name,
                count, 100 * share(), worstUlps);
    ::testing::Test::RecordProperty(std::string(name) + " correctly rounded %",
                                    std::to_string(100 * share()));
    ::testing::Test::RecordProperty(std::string(name) + " worst ulp", std::to_string(worstUlps));
    EXPECT_GE(share(), 0.9999) << name;
    EXPECT_LT(worstUlps, 1.0) << name << ": " << worstCase;
  }
};

using MpfrFunction = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

void exactOf(MpfrFunction f, real argument, mpfr_t out) {
  Mpfr x(64);
  setFromReal(x.v, argument);
  f(out, x.v, MPFR_RNDN);
}

class Arguments {
 public:
  // A uniformly drawn bit pattern with an exponent field in [lowField, highField].
  real anyWithField(int lowField, int highField, bool negative) {
    const int field = std::uniform_int_distribution<int>(lowField, highField)(random_);
    return real::fromFields(negative, field, random_() & real::kFractionMask);
  }
  // Uniform in value over [0, limit): n units of the last place of limit, n below its significand.
  real uniformBelow(real limit) {
    const std::uint64_t ceiling = limit.significand();
    const std::uint64_t n = std::uniform_int_distribution<std::uint64_t>(0, ceiling - 1)(random_);
    return *detail::roundPack(false, limit.binaryExponent(), n);
  }
  bool coin() { return random_() & 1; }
  std::uint64_t below(std::uint64_t n) {
    return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(random_);
  }

 private:
  std::mt19937_64 random_{20240611};
};

TEST(ElementaryConstants, PiHoldsTheNearestValueWithItsExactDecimal) {
  Mpfr decimal(256), nearest(256);
  mpfr_set_str(decimal.v, "3.14159265358830452896654605865478515625", 10, MPFR_RNDN);
  Mpfr bits(256);
  setFromReal(bits.v, pi);
  EXPECT_TRUE(mpfr_equal_p(decimal.v, bits.v));
  mpfr_const_pi(nearest.v, MPFR_RNDN);
  EXPECT_EQ(toReal(nearest.v)->bits(), pi.bits());
}

TEST(ElementaryExact, ValuesThatAreExact) {
  EXPECT_EQ(sin(real()).bits(), 0u);
  const real zeroWithSign = real::fromBits(std::uint64_t{1} << 47);
  EXPECT_EQ(sin(zeroWithSign).bits(), 0u);
  EXPECT_EQ(cos(zeroWithSign), kOne);
  EXPECT_EQ(cos(halfPi).bits(), 0u);          // u is 0
  EXPECT_EQ(cos(negate(halfPi)).bits(), 0u);  // u is pi, which step 3 makes 0: no -0
  EXPECT_EQ(sin(pi).bits(), 0u);
  EXPECT_EQ(sin(negate(pi)).bits(), 0u);
  EXPECT_EQ(cos(real()), kOne);
  EXPECT_EQ(exp(real())->bits(), kOne.bits());
  EXPECT_EQ(ln(kOne)->bits(), 0u);
  EXPECT_EQ(sin(kSmallest), kSmallest);
  // A tiny negative argument: u + 2pi leaves 2pi, which steps 3 and 4 make 0.
  EXPECT_EQ(sin(negate(kSmallest)).bits(), 0u);
}

TEST(ElementaryFailures, LogarithmOfZeroOrNegativeAndExponentialBeyondTheRange) {
  EXPECT_FALSE(ln(real()));
  EXPECT_FALSE(ln(real::fromFields(true, 0, 12345)));  // a zero with the sign bit set
  EXPECT_FALSE(ln(negate(kOne)));
  EXPECT_FALSE(ln(negate(kSmallest)));
  EXPECT_FALSE(ln(negate(kLargest)));
  EXPECT_FALSE(exp(real::fromInt(89)));
  EXPECT_FALSE(exp(real::fromInt(96)));
  EXPECT_FALSE(exp(kLargest));
  EXPECT_EQ(exp(real::fromInt(-89))->bits(), 0u);
  EXPECT_EQ(exp(real::fromInt(-96))->bits(), 0u);
  EXPECT_EQ(exp(negate(kLargest))->bits(), 0u);
  EXPECT_TRUE(ln(kLargest));
  EXPECT_TRUE(ln(kSmallest));
  // Each failure says why, in the fused form and the plain one alike.
  for (const real t : {real(), real::fromFields(true, 0, 12345), negate(kOne), negate(kLargest)}) {
    EXPECT_EQ(ln(t).failure(), Failure::notPositive);
    EXPECT_EQ(detail::lnPlain(t).failure(), Failure::notPositive);
    EXPECT_EQ(detail::integerLn(t).failure(), Failure::notPositive);
  }
  EXPECT_EQ(exp(kLargest).failure(), Failure::outOfRange);
  EXPECT_EQ(ln(kOne).failure(), Failure::none);
}

// Angles in degrees converted as the evaluation does, pi / (180 / deg), then their cosine.
TEST(CosineOfConvertedDegrees, ConsequencesOfTheRangeReduction) {
  struct Case {
    std::int64_t degrees;
    maybeReal expected;  // exactly
  };
  const real minusUlpOfPi = value(true, 1 - 39);  // -2^-38, about -3.6e-12
  const Case cases[] = {
      {0, kOne},
      {90, real()},
      {-90, real()},
      {450, real()},
      {-450, real()},
      {630, real()},
      {810, real()},
      {1170, real()},
      {270, minusUlpOfPi},
      {180, negate(kOne)},
      {-1000000000000000, real()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    const maybeReal radians =
        c.degrees == 0 ? real() : div(pi, *div(real::fromInt(180), real::fromInt(c.degrees)));
    ASSERT_TRUE(radians);
    const real result = cos(*radians);
    EXPECT_EQ(result.bits(), c.expected->bits()) << describe(result);
  }
}

// From 2^39 × 2pi on, u / 2pi has no fraction bits, so both functions give 0.
TEST(SineAndCosine, ZeroFromTwoToThe39TimesTwoPiOn) {
  const real boundary = real::fromFields(false, twoPi.exponentField() + 39, twoPi.fraction());
  const real arguments[] = {boundary, step(boundary, true), real::fromInt(1000000000000000),
                            value(false, 60, 0x123456789), kLargest};
  for (const real t : arguments) {
    for (const real signedT : {t, negate(t)}) {
      SCOPED_TRACE(describe(signedT));
      EXPECT_EQ(sin(signedT).bits(), 0u);
      EXPECT_EQ(cos(signedT).bits(), 0u);
    }
  }
}

TEST(SineAccuracy, ReducedArgumentsAgainstMpfr) {
  Arguments arguments;
  Accuracy uniform{"sin, uniform on [0, pi/2)"};
  Accuracy scattered{"sin, all exponents < pi/2"};
  Mpfr exact(kOraclePrecision);
  for (int i = 0; i < 100000; ++i) {
    const real u = arguments.uniformBelow(halfPi);
    exactOf(mpfr_sin, u, exact.v);
    uniform.add(u, sin(u), exact.v);
  }
  for (int i = 0; i < 100000; ++i) {
    const real u = arguments.anyWithField(1, real::kBias, false);
    if (u >= halfPi) continue;
    exactOf(mpfr_sin, u, exact.v);
    scattered.add(u, sin(u), exact.v);
  }
  // The ends of the range, and arguments near 2^-19.5, where the sine first rounds below them.
  for (const real u : {halfPi, step(halfPi, false), value(false, -20), value(false, -20, 1),
                       step(value(false, -19), false)}) {
    exactOf(mpfr_sin, u, exact.v);
    scattered.add(u, sin(u), exact.v);
  }
  uniform.reportAndCheck();
  scattered.reportAndCheck();
}

// The four steps that bring a sine's argument into 0 to pi/2, each one `real` operation.
real reduced(real u, bool& negative) {
  if (abs(u) >= twoPi) u = *mul(twoPi, frac(*div(u, twoPi)));
  if (u < real()) u = *add(u, twoPi);
  negative = u >= pi;
  if (negative) u = *sub(u, pi);
  if (u >= halfPi) u = *sub(pi, u);
  return u;
}

// Wide arguments: the result is the sine of the reduced argument (accuracy measured against it)
// and stays near the sine of the argument itself, the reduction costing about |t| × 2^-40.
TEST(SineAccuracy, WideArgumentsAgainstMpfr) {
  Arguments arguments;
  Accuracy accuracy{"sin, |t| up to 2^45"};
  Mpfr exact(kOraclePrecision), exactOfT(kOraclePrecision), difference(kOraclePrecision);
  double worstRelativeToT = 0;
  for (int i = 0; i < 100000; ++i) {
    const real t = arguments.anyWithField(real::kBias - 3, real::kBias + 45, arguments.coin());
    bool negative;
    const real u = reduced(t, negative);
    const real result = sin(t);
    exactOf(mpfr_sin, u, exact.v);
    if (negative) mpfr_neg(exact.v, exact.v, MPFR_RNDN);
    accuracy.add(t, result, exact.v);

    exactOf(mpfr_sin, t, exactOfT.v);
    setFromReal(difference.v, result);
    mpfr_sub(difference.v, difference.v, exactOfT.v, MPFR_RNDN);
    const double error = std::fabs(mpfr_get_d(difference.v, MPFR_RNDN));
    worstRelativeToT = std::max(worstRelativeToT, error / (std::fabs(t.binary64()) + 8));
  }
  accuracy.reportAndCheck();
  std::printf("sin, worst |sin(t) - exact sin t| / (|t| + 8) = %.3g\n", worstRelativeToT);
  EXPECT_LT(worstRelativeToT, std::ldexp(1.0, -39));
}

// Up to 20 the error is that of the reduction: pi/2 - t rounded (up to 1.5e-11), u / 2pi and
// its product rounded (1.5e-11), 2pi up to three times 3e-12 too small, the rounding of u + 2pi
// and pi's own error in the later steps (under 1e-11): below 5e-11 always, and about 3e-11 at
// worst in practice (2.9e-11 seen in millions of arguments).
TEST(CosineAccuracy, NearTheExactCosineUpToTwenty) {
  Arguments arguments;
  Mpfr exact(kOraclePrecision), difference(kOraclePrecision);
  const real twenty = real::fromInt(20);
  double worst = 0;
  for (int i = 0; i < 100000; ++i) {
    const real magnitude = i % 2 ? arguments.uniformBelow(twenty)
                                 : arguments.anyWithField(1, twenty.exponentField(), false);
    if (magnitude > twenty) continue;
    const real t = arguments.coin() ? negate(magnitude) : magnitude;
    exactOf(mpfr_cos, t, exact.v);
    setFromReal(difference.v, cos(t));
    mpfr_sub(difference.v, difference.v, exact.v, MPFR_RNDN);
    worst = std::max(worst, std::fabs(mpfr_get_d(difference.v, MPFR_RNDN)));
  }
  std::printf("cos, |t| <= 20: worst absolute error %.3g\n", worst);
  EXPECT_LT(worst, 5e-11);
}

TEST(LogarithmAccuracy, AgainstMpfr) {
  Arguments arguments;
  Accuracy everywhere{"ln, all positive values"};
  Accuracy nearOne{"ln, within 2^-8 of 1"};
  Mpfr exact(kOraclePrecision);
  for (int i = 0; i < 150000; ++i) {
    const real t = arguments.anyWithField(1, 255, false);
    exactOf(mpfr_log, t, exact.v);
    everywhere.add(t, *ln(t), exact.v);
  }
  for (int i = 0; i < 50000; ++i) {
    // 1 + n × 2^-39 or 1 - n × 2^-40, n drawn on a logarithmic scale below 2^31.
    const std::uint64_t n = 1 + arguments.below(std::uint64_t{1} << arguments.below(31));
    const real t = arguments.coin() ? real::fromFields(false, real::kBias, n)
                                    : *detail::roundPack(false, -40, (std::uint64_t{1} << 40) - n);
    exactOf(mpfr_log, t, exact.v);
    nearOne.add(t, *ln(t), exact.v);
  }
  for (const real t : {kSmallest, kLargest, step(kOne, true), step(kOne, false), real::fromInt(2),
                       value(false, -1)}) {
    exactOf(mpfr_log, t, exact.v);
    everywhere.add(t, *ln(t), exact.v);
  }
  everywhere.reportAndCheck();
  nearOne.reportAndCheck();
}

TEST(ExponentialAccuracy, AgainstMpfr) {
  Arguments arguments;
  Accuracy finite{"exp, uniform where finite"};
  Accuracy small{"exp, all exponents, |v| < 1"};
  Mpfr exact(kOraclePrecision);
  const real limit = real::fromInt(88);  // e^88 and e^-88 are inside the range
  for (int i = 0; i < 150000; ++i) {
    const real magnitude = arguments.uniformBelow(limit);
    const real v = arguments.coin() ? negate(magnitude) : magnitude;
    exactOf(mpfr_exp, v, exact.v);
    finite.add(v, *exp(v), exact.v);
  }
  for (int i = 0; i < 100000; ++i) {
    const real v = arguments.anyWithField(1, real::kBias - 1, arguments.coin());
    exactOf(mpfr_exp, v, exact.v);
    small.add(v, *exp(v), exact.v);
  }
  finite.reportAndCheck();
  small.reportAndCheck();
}

// Near ln of the largest value and ln of the smallest, consecutive arguments: each result is
// the nearest `real`, a failure exactly where the nearest lies beyond the largest, and 0 where it
// lies below the smallest.
TEST(ExponentialAccuracy, EndsOfTheRange) {
  Mpfr exact(kOraclePrecision), end(kOraclePrecision);
  Accuracy accuracy{"exp, next to the ends"};
  long failures = 0, zeros = 0;
  for (const bool upper : {true, false}) {
    setFromReal(end.v, upper ? kLargest : kSmallest);
    mpfr_log(end.v, end.v, MPFR_RNDN);
    const real centre = *toReal(end.v);
    real v = centre;
    for (int i = 0; i < 2000; ++i) v = step(v, false);  // toward 0
    for (int i = 0; i < 4000; ++i, v = step(v, true)) {
      SCOPED_TRACE(describe(v));
      exactOf(mpfr_exp, v, exact.v);
      const maybeReal expected = toReal(exact.v);
      const maybeReal result = exp(v);
      ASSERT_EQ(expected.has_value(), result.has_value());
      if (!result) {
        ++failures;
        continue;
      }
      if (result->isZero()) {
        ++zeros;
        EXPECT_EQ(expected->bits(), 0u);
        continue;
      }
      accuracy.add(v, *result, exact.v);
    }
  }
  EXPECT_GT(failures, 0);
  EXPECT_GT(zeros, 0);
  accuracy.reportAndCheck();
}

}  // namespace
}  // namespace zvalue
