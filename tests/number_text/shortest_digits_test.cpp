// The shortest digits of a value: their text, read by the program's own reader, gives the same
// bits, and no text with fewer digits does; checked against MPFR's exact decimal expansion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "checking/mpfr_oracle.h"
#include "number_text/number_text.h"

namespace zvalue {
namespace {

using testing::kLargest;
using testing::kSmallest;
using testing::Mpfr;
using testing::setFromReal;
using testing::toReal;

// The value the reader makes of a typed number.
real typed(const char* text) {
  const auto converted = numberFromText(text);
  EXPECT_TRUE(converted && converted->unconsumed == 0) << text;
  return converted ? converted->value : real();
}

bool readsBackAs(const std::string& text, real value) {
  const auto converted = numberFromText(text);
  return converted && converted->unconsumed == 0 && converted->value.bits() == value.bits();
}

// `digits` (the first not 0), the first at 10^E, laid out as the table shows x: a whole number
// below 10^12 bare, fixed notation down to 10^-5, else d.ddd, "E" and the exponent.
std::string layout(bool negative, const std::string& digits, int E) {
  std::string text = negative ? "-" : "";
  const int n = static_cast<int>(digits.size());
  if (E >= 0 && E <= 11) {
    if (n <= E + 1) return text + digits + std::string(static_cast<std::size_t>(E + 1 - n), '0');
    return text + digits.substr(0, static_cast<std::size_t>(E + 1)) + "." +
           digits.substr(static_cast<std::size_t>(E + 1));
  }
  if (E >= -5 && E < 0)
    return text + "0." + std::string(static_cast<std::size_t>(-E - 1), '0') + digits;
  text += digits.substr(0, 1);
  if (n > 1) text += "." + digits.substr(1);
  return text + "E" + std::to_string(E);
}

// The first `count` digits of |value| from MPFR, rounded as `rounding` says, and the power of ten
// of the first.
std::pair<std::string, int> mpfrDigits(real value, int count, mpfr_rnd_t rounding) {
  Mpfr x;
  setFromReal(x.v, abs(value));
  mpfr_exp_t exponent = 0;
  char* s = mpfr_get_str(nullptr, &exponent, 10, static_cast<std::size_t>(count), x.v, rounding);
  std::string digits(s);
  mpfr_free_str(s);
  return {digits, static_cast<int>(exponent) - 1};
}

// The value rounded to twelve digits, in the table's layout.
std::string twelveDigitRounding(real value) {
  const auto [digits, E] = mpfrDigits(value, 12, MPFR_RNDN);
  return layout(value.signBit(), digits, E);
}

struct Shortest {
  int count = 0;
  std::string text;
};

// Brute force: every text of k digits, k = 1 to 12, whose first digit stands at 10^(E-1), 10^E
// or 10^(E+1), within 10 units of its last digit of the exact value (80 units for twelve
// digits), read by numberFromText. The fewest digits that read back as the value, and the
// nearest text of those (of two as near, the larger, as the program rounds half away from
// zero); none when no text does.
std::optional<Shortest> bruteForce(real value) {
  Mpfr exact(1024);
  setFromReal(exact.v, abs(value));
  const int E = mpfrDigits(value, 2, MPFR_RNDZ).second;
  for (int k = 1; k <= 12; ++k) {
    const double least = std::pow(10.0, k - 1), most = std::pow(10.0, k) - 1;
    const int reach = k == 12 ? 80 : 10;
    std::optional<Shortest> best;
    Mpfr bestDistance(64);
    for (int e = E - 1; e <= E + 1; ++e) {
      const int s = e - k + 1;
      Mpfr power(1024), t(1024), distance(64);
      mpfr_ui_pow_ui(power.v, 10, static_cast<unsigned>(s < 0 ? -s : s), MPFR_RNDN);
      if (s < 0) {
        mpfr_mul(t.v, exact.v, power.v, MPFR_RNDN);
      } else {
        mpfr_div(t.v, exact.v, power.v, MPFR_RNDN);
      }
      Mpfr below(1024);
      mpfr_floor(below.v, t.v);
      const double floor = mpfr_get_d(below.v, MPFR_RNDN);
      for (double c = std::max(floor - reach, least); c <= std::min(floor + reach, most); ++c) {
        const std::string text =
            layout(value.signBit(), std::to_string(static_cast<std::uint64_t>(c)), e);
        if (!readsBackAs(text, value)) continue;
        // |c - t| / t: comparable across the three powers.
        mpfr_set_d(distance.v, c, MPFR_RNDN);
        mpfr_sub(distance.v, distance.v, t.v, MPFR_RNDN);
        mpfr_div(distance.v, distance.v, t.v, MPFR_RNDN);
        mpfr_abs(distance.v, distance.v, MPFR_RNDN);
        if (!best || mpfr_lessequal_p(distance.v, bestDistance.v)) {
          best = Shortest{k, text};
          mpfr_set(bestDistance.v, distance.v, MPFR_RNDN);
        }
      }
    }
    if (best) return best;
  }
  return std::nullopt;
}

// The neighbour `steps` units of the last place away from a non-zero value, in magnitude.
real neighbour(real value, int steps) {
  std::uint64_t ordered =
      (static_cast<std::uint64_t>(value.exponentField()) << 39) | value.fraction();
  ordered += static_cast<std::uint64_t>(static_cast<std::int64_t>(steps));
  return real::fromFields(value.signBit(), static_cast<int>(ordered >> 39),
                          ordered & real::kFractionMask);
}

// Fields 1 to 255, both signs, `perBinade` random fractions each.
std::vector<real> valuesOfEveryBinade(int perBinade, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::vector<real> values;
  for (int field = 1; field <= 255; ++field) {
    for (int i = 0; i < perBinade; ++i) {
      values.push_back(real::fromFields(i % 2 == 1, field, random() & real::kFractionMask));
    }
  }
  return values;
}

TEST(ShortestText, Examples) {
  struct Row {
    std::string name;
    real value;
    std::string text;
    bool readsBack;
  };
  const std::vector<Row> rows = {
      {"0.001", typed("0.001"), "0.001", true},
      {"8.002", typed("8.002"), "8.002", true},
      {"-8.002", typed("-8.002"), "-8.002", true},
      {"1e20", typed("1e20"), "1E20", true},
      {"30", typed("30"), "30", true},
      {"0", real(), "0", true},
      {"-4", typed("-4"), "-4", true},
      {"-3.5", typed("-3.5"), "-3.5", true},
      {"12345.678", typed("12345.678"), "12345.678", true},
      {"0.00001, the last in fixed notation", typed("0.00001"), "0.00001", true},
      {"0.000001", typed("0.000001"), "1E-6", true},
      {"123456789012, the last whole number", typed("123456789012"), "123456789012", true},
      {"1e12", typed("1e12"), "1E12", true},
      {"1e11", typed("1e11"), "100000000000", true},
      {"1E$ffffffff, the same value as 0.1", typed("1E$ffffffff"), "0.1", true},
      {"-2.5E-30", typed("-2.5E-30"), "-2.5E-30", true},
      // Stored below 10^-7: the rounding up of 9.99... carries into one digit.
      {"1e-7", typed("1e-7"), "1E-7", true},
      {"1e38", typed("1e38"), "1E38", true},
      {"1e-38", typed("1e-38"), "1E-38", true},
      {"99999999999.9", typed("99999999999.9"), "99999999999.9", true},
      // ".99" reads back too, but ".98" lies nearer to the stored 9999999999.984375.
      {"9999999999.99", typed("9999999999.99"), "9999999999.98", true},
      // Read as the last but one `real` of the range; the largest itself has no text.
      {"1.7014118346E38", typed("1.7014118346E38"), "1.7014118346E38", true},
      {"largest", kLargest, "1.70141183460E38", false},
      {"smallest", kSmallest, "2.93873587706E-39", false},
      {"2.9387358771E-39, the second smallest", typed("2.9387358771E-39"), "2.9387358771E-39",
       true},
      // Twelve digits where a real lies between two of them.
      {"0.6666666666666", typed("0.6666666666666"), "0.666666666667", true},
      {"0.666666666672", real::fromBits(0x2aaaaaaab080), "0.666666666672", false},
      // The twelve digits keep their zeros: this is not 30 but the `real` after it.
      {"just above 30", real::fromBits(0x700000000185), "30.0000000000", false},
      // With its power of ten rounded the reader reads "1E-25" as a neighbour, but "1.000E-25"
      // as this value.
      {"1.000E-25", typed("1.000E-25"), "1.000E-25", true},
      {"1e-25", typed("1e-25"), "1E-25", true},
      // Twelve digits two units from the nearest, after a walk.
      {"a walk of two", real::fromBits(0x5be6fecba65f), "9.99999999160E-11", true},
      {"zero with the sign bit set", real::fromBits(std::uint64_t{1} << 47), "-0", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(shortestText(row.value).view(), row.text);
    EXPECT_EQ(shortestDigits(row.value).readsBack, row.readsBack);
    if (row.readsBack && !row.value.isZero()) {
      EXPECT_TRUE(readsBackAs(row.text, row.value));
    }
  }
}

TEST(ShortestText, EveryBinadeReadsBackOrHasTheTwelveDigitRounding) {
  int fallbacks = 0;
  for (const real value : valuesOfEveryBinade(400, 1)) {
    const std::string text(shortestText(value).view());
    const ShortestDigits digits = shortestDigits(value);
    if (digits.readsBack) {
      EXPECT_TRUE(readsBackAs(text, value)) << text << " bits " << value.bits();
    } else {
      ++fallbacks;
      EXPECT_EQ(digits.count, 12);
      EXPECT_EQ(text, twelveDigitRounding(value)) << value.bits();
    }
  }
  // Some 40-bit values lie closer together than twelve-digit decimals.
  EXPECT_GT(fallbacks, 0);
}

TEST(ShortestText, NoShorterTextReadsBackAndTheNearestIsTaken) {
  std::vector<real> values = valuesOfEveryBinade(20, 2);
  // Near every power of ten, where the texts change their power and the carries happen.
  for (int n = -38; n <= 38; ++n) {
    Mpfr power(512);
    mpfr_set_ui(power.v, 10, MPFR_RNDN);
    mpfr_pow_si(power.v, power.v, n, MPFR_RNDN);
    const real nearest = *toReal(power.v);
    for (int steps = -3; steps <= 3; ++steps) values.push_back(neighbour(nearest, steps));
  }
  // Short decimals and their neighbours.
  std::mt19937_64 random(3);
  for (int i = 0; i < 300; ++i) {
    const std::string text = std::to_string(random() % 100000) + "E" +
                             std::to_string(static_cast<int>(random() % 70) - 38);
    const auto converted = numberFromText(text);
    if (!converted || converted->value.isZero()) continue;
    for (int steps = -1; steps <= 1; ++steps) values.push_back(neighbour(converted->value, steps));
  }
  values.push_back(kLargest);
  values.push_back(kSmallest);

  for (const real value : values) {
    const std::string text(shortestText(value).view());
    SCOPED_TRACE(text + " bits " + std::to_string(value.bits()));
    const auto brute = bruteForce(value);
    const ShortestDigits digits = shortestDigits(value);
    ASSERT_EQ(digits.readsBack, brute.has_value());
    if (brute) {
      EXPECT_EQ(digits.count, brute->count);
      EXPECT_EQ(text, brute->text);
    }
  }
}

TEST(ShortestText, ANumberTypedWithUpToTenDigitsShowsAsTyped) {
  std::mt19937_64 random(4);
  int shown = 0;
  for (int i = 0; i < 20000; ++i) {
    const int count = 1 + static_cast<int>(random() % 10);
    std::string digits = std::to_string(1 + random() % 9);
    for (int j = 1; j < count; ++j) digits += static_cast<char>('0' + random() % 10);
    if (count > 1 && digits.back() == '0') digits.back() = '7';
    const int E = static_cast<int>(random() % 77) - 38;
    const std::string text = layout(random() % 2 == 1, digits, E);
    const auto converted = numberFromText(text);
    if (!converted || converted->value.isZero()) continue;
    ++shown;
    EXPECT_EQ(shortestText(converted->value).view(), text);
  }
  EXPECT_GT(shown, 19000);
}

}  // namespace
}  // namespace zvalue
