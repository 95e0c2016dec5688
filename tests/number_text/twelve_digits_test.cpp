// The twelve digits near a half by exact comparison, as the web page's module forms them, against
// std::to_chars, which the programs use: exact ties, which go to the even digit, their
// neighbouring doubles, and values near a half at every scale of `real`.
#include "number_text/twelve_digits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

namespace zvalue {
namespace {

void expectSame(double v, std::uint64_t whole, int E) {
  const TwelveDigits exact = twelveDigitsByComparison(v, whole, E);
  const TwelveDigits library = twelveDigitsByCharconv(v);
  EXPECT_EQ(exact.digits, library.digits) << std::hexfloat << v << " E " << E;
  EXPECT_EQ(exact.E, library.E) << std::hexfloat << v << " E " << E;
}

TEST(TwelveDigits, ExactTiesGoToTheEvenDigit) {
  struct Case {
    double v;
    std::uint64_t whole;
    int E;
    std::uint64_t digits;
  };
  const Case cases[] = {
      {100000000000.5, 100000000000, 11, 100000000000},
      {100000000001.5, 100000000001, 11, 100000000002},
      {549755813887.5, 549755813887, 11, 549755813888},
      {1000000000005.0, 100000000000, 12, 100000000000},
      {1000000000015.0, 100000000001, 12, 100000000002},
      {999999999999.5, 999999999999, 11, 100000000000},  // carries into 10^12
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(twelveDigitsByComparison(c.v, c.whole, c.E).digits, c.digits);
    expectSame(c.v, c.whole, c.E);
  }
  EXPECT_EQ(twelveDigitsByComparison(999999999999.5, 999999999999, 11).E, 12);
}

TEST(TwelveDigits, TiesAndTheirNeighboursAgreeWithTheLibrary) {
  std::mt19937_64 random(866);
  // (2 whole + 1) × 5^j × 2^(j - 1) is whole + 1/2 at 10^j and exact in binary64 while the
  // product of the odd part stays below 2^53.
  for (int i = 0; i < 20000; ++i) {
    const int j = static_cast<int>(random() % 7);
    const std::uint64_t whole = 100000000000 + random() % 37438953472;  // below 2^37
    const double tie = std::ldexp(
        static_cast<double>((2 * whole + 1) * static_cast<std::uint64_t>(std::pow(5, j))), j - 1);
    double v = tie;
    for (int step = 0; step < 3; ++step) v = std::nextafter(v, 0.0);
    for (int step = 0; step < 7; ++step, v = std::nextafter(v, INFINITY)) {
      expectSame(v, whole, 11 + j);
    }
  }
}

TEST(TwelveDigits, ValuesNearAHalfAtEveryScaleAgreeWithTheLibrary) {
  std::mt19937_64 random(21);
  for (int E = -39; E <= 38; ++E) {
    for (int i = 0; i < 2000; ++i) {
      const std::uint64_t whole = 100000000000 + random() % 899999999999;
      const double near = (static_cast<double>(whole) + 0.5) * std::pow(10.0, E - 11);
      // As `real` holds it: 40 significant bits.
      int q = 0;
      const double fraction = std::frexp(near, &q);
      const double v = std::ldexp(std::round(std::ldexp(fraction, 40)), q - 40);
      const double t = v * std::pow(10.0, 11 - E);
      if (std::fabs(t - static_cast<double>(whole) - 0.5) > 1e-3) continue;
      expectSame(v, whole, E);
    }
  }
}

}  // namespace
}  // namespace zvalue
