// Writing numbers and texts: the digits of a value, fixed notation and field widths. Values are
// obtained from MPFR, not from the reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "checking/mpfr_oracle.h"
#include "dialogue/text_writer.h"
#include "number_text/number_text.h"

namespace zvalue {
namespace {

using testing::differenceInUnits;
using testing::kLargest;
using testing::kSmallest;
using testing::Mpfr;
using testing::nearest;
using testing::setFromReal;
using testing::toReal;

// Exponent field 0 is zero whatever the other bits hold; this one has the sign bit set.
const real kSignedZero = real::fromBits((std::uint64_t{1} << 47) | (std::uint64_t{12345} << 8));

// The digits are held as numbers 0 to 9, not characters, so each is shifted by '0'. The sign and
// the power of ten, E, are left out; tests check those separately.
std::string digitsOf(const DigitString& ds) {
  std::string s;
  for (auto d : ds.digits) s += static_cast<char>('0' + d);
  return s;
}

// Formats and pads in one go: numberToText makes the text, writeText sets it in the width, and the
// callback joins the pieces in `out`. The result is taken only after endWrite, so whatever that
// call still passes on is included.
std::string written(real value, int width, int decimals) {
  std::string out;
  TextWriter writer([&](std::string_view piece) { out += piece; });
  writer.writeText(numberToText(value, decimals).view(), width);
  writer.endWrite();
  return out;
}

// `width` counts the whole text, sign and point included, and 0 asks for no padding; `name` serves
// only to tell which row failed.
struct NumberRow {
  std::string name;
  real value;
  int width;
  int decimals;
  std::string text;
};

TEST(TextWriter, WritingTable) {
  // A half in the digits rounds away from zero, so 0.125 gives 0.13 and -0.125 gives -0.13. The
  // sign stays even when every shown digit is 0. Digits past the eleventh significant one become
  // zeros: 123456789012345 ends in 10000, not 12345.
  const std::vector<NumberRow> rows = {
      {"0", real(), 0, 2, "0.00"},
      {"1", nearest("1"), 0, 2, "1.00"},
      {"-1", nearest("-1"), 0, 2, "-1.00"},
      {"0.125", nearest("0.125"), 0, 2, "0.13"},
      {"0.375", nearest("0.375"), 0, 2, "0.38"},
      {"-0.125", nearest("-0.125"), 0, 2, "-0.13"},
      {"1.005", nearest("1.005"), 0, 2, "1.00"},
      {"2.675", nearest("2.675"), 0, 2, "2.67"},
      {"0.005", nearest("0.005"), 0, 2, "0.01"},
      {"-0.005", nearest("-0.005"), 0, 2, "-0.01"},
      {"-0.004", nearest("-0.004"), 0, 2, "-0.00"},
      {"0.00001", nearest("0.00001"), 0, 2, "0.00"},
      {"-0.00001", nearest("-0.00001"), 0, 2, "-0.00"},
      {"12345.678", nearest("12345.678"), 0, 2, "12345.68"},
      {"99.995", nearest("99.995"), 0, 2, "100.00"},
      {"-85.31", nearest("-85.31"), 0, 2, "-85.31"},
      {"123456789012345", nearest("123456789012345"), 0, 2, "123456789010000.00"},
      {"10^20", nearest("1e20"), 0, 2, "100000000000000000000.00"},
      {"largest", kLargest, 0, 2, "170141183460000000000000000000000000000.00"},
      {"zero with the sign bit set", kSignedZero, 0, 2, "-0.00"},
      {"12345.678, 0 decimals", nearest("12345.678"), 0, 0, "12346"},
      {"12345.678, 11 decimals", nearest("12345.678"), 0, 11, "12345.67800000000"},
      {"12345.678, 15 decimals", nearest("12345.678"), 0, 15, "12345.67800000000"},
      {"0.000123456, 3 decimals", nearest("0.000123456"), 0, 3, "0.000"},
      {"2.5, 0 decimals", nearest("2.5"), 0, 0, "3"},
      {"99.5, 0 decimals", nearest("99.5"), 0, 0, "99"},
      {"9.996", nearest("9.996"), 0, 2, "10.00"},
      {"3.14159, width 8", nearest("3.14159"), 8, 2, "    3.14"},
      {"3.14159, width 1", nearest("3.14159"), 1, 2, "3.14"},
      {"3.14159, width -5", nearest("3.14159"), -5, 2, "3.14"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(written(row.value, row.width, row.decimals), row.text);
  }
  // 39 digits before the point, the point itself and 2 decimals make 42.
  EXPECT_EQ(numberToText(kLargest, 2).length, 42);

  struct TextRow {
    std::string text;
    int width;
    std::string shown;
  };
  // Padding goes on the left. A width that is too small or negative leaves the text whole, and an
  // empty text still fills its width with spaces.
  const std::vector<TextRow> textRows = {
      {"abc", 5, "  abc"}, {"abc", 3, "abc"}, {"abc", 2, "abc"}, {"abc", -4, "abc"}, {"", 3, "   "},
  };
  for (const auto& row : textRows) {
    SCOPED_TRACE(row.text + " width " + std::to_string(row.width));
    std::string out;
    TextWriter writer([&](std::string_view piece) { out += piece; });
    writer.writeText(row.text, row.width);
    writer.endWrite();
    EXPECT_EQ(out, row.shown);
  }
}

TEST(TextWriter, TheRowsNearAHalfAreStoredOnTheSideTheyShow) {
  // 1.005 and 2.675 are stored just below the half, 0.005 just above; 99.5 scales to
  // 9.94999999999….
  EXPECT_EQ(digitsOf(decimalDigits(nearest("1.005"))).substr(0, 6), "100499");
  // Two decimals keep 267 and round on the next digit, a 4, hence 2.67 in the table.
  EXPECT_EQ(digitsOf(decimalDigits(nearest("2.675"))).substr(0, 6), "267499");
  // The leading 5 stands at 10^-3, just past the second decimal, so it alone decides the rounding
  // up to 0.01.
  EXPECT_EQ(digitsOf(decimalDigits(nearest("0.005"))).substr(0, 3), "500");
  // With no decimals 99 is kept and the third digit, 4, rounds down.
  EXPECT_EQ(digitsOf(decimalDigits(nearest("99.5"))), "994999999999");
}

TEST(DecimalDigits, Examples) {
  struct Row {
    real value;
    std::string digits;
    int E;
  };
  // E is the power of ten of the first digit: 12345.678 starts at 10^4. The sign has no effect on
  // the digits, and zero gives twelve zeros with E 0.
  const std::vector<Row> rows = {
      {real(), "000000000000", 0},
      {kSignedZero, "000000000000", 0},
      {nearest("12345.678"), "123456780000", 4},
      {nearest("-12345.678"), "123456780000", 4},
      {nearest("9.996"), "999599999999", 0},
      {nearest("1"), "100000000000", 0},
  };
  for (const auto& row : rows) {
    const DigitString ds = decimalDigits(row.value);
    EXPECT_EQ(digitsOf(ds), row.digits);
    EXPECT_EQ(ds.E, row.E);
  }
  // The largest and smallest values fix the two ends of E, 38 and -39. Only leading digits are
  // compared, which leaves the last ones free to be a few units off.
  const DigitString largest = decimalDigits(kLargest);
  EXPECT_EQ(digitsOf(largest).substr(0, 11), "17014118346");
  EXPECT_EQ(largest.E, 38);
  const DigitString smallest = decimalDigits(kSmallest);
  EXPECT_EQ(digitsOf(smallest).substr(0, 8), "29387358");
  EXPECT_EQ(smallest.E, -39);
}

// Random values of every exponent field, plus the ends of every binade.
std::vector<real> sampleValues() {
  std::vector<real> values;
  std::mt19937_64 random(3);
  // Field 0 is skipped because it means zero, which has no leading digit from 1 to 9.
  for (int e = 1; e <= 255; ++e) {
    for (bool negative : {false, true}) {
      values.push_back(real::fromFields(negative, e, 0));
      values.push_back(real::fromFields(negative, e, real::kFractionMask));
    }
  }
  for (int i = 0; i < 20000; ++i)
    values.push_back(real::fromFields(random() % 2, 1 + static_cast<int>(random() % 255),
                                      random() & real::kFractionMask));
  return values;
}

// Every non-zero value: d0 in 1 to 9 (so the scaled value lay in 1 to 10), E in −39 to 38, and
// the digits within a few units of their last place of the value.
TEST(DecimalDigits, EveryNonZeroValueHasALeadingDigitAndCloseDigits) {
  for (const real value : sampleValues()) {
    const DigitString ds = decimalDigits(value);
    SCOPED_TRACE(value.binary64());
    ASSERT_GE(ds.digits[0], 1);
    ASSERT_LE(ds.digits[0], 9);
    for (auto d : ds.digits) ASSERT_LE(d, 9);
    ASSERT_GE(ds.E, -39);
    ASSERT_LE(ds.E, 38);
    // The twelve digits are written as a whole number, so the exponent drops by 11: 12345.678
    // becomes 123456780000e-7.
    const std::string text = digitsOf(ds) + "e" + std::to_string(ds.E - 11);
    ASSERT_LE(differenceInUnits(text, abs(value), ds.E - 11), 10.0);
  }
}

// Fixed notation for any count of decimals: its form, its length, its sign, and a value within
// one unit of its last shown place (at most 11 significant digits).
TEST(NumberToText, FormLengthAndValue) {
  std::mt19937_64 random(9);
  for (const real value : sampleValues()) {
    // Runs from -3 to 16, so counts on both sides of the accepted 0 to 11 occur; the clamp below
    // states what they must act as.
    const int decimals = static_cast<int>(random() % 20) - 3;
    const int count = std::clamp(decimals, 0, 11);
    const NumberText text = numberToText(value, decimals);
    const std::string s(text.view());
    SCOPED_TRACE(s + " decimals " + std::to_string(decimals));
    ASSERT_LE(text.length, kMaxNumberTextLength);
    ASSERT_EQ(s[0] == '-', value.signBit());
    const std::size_t start = value.signBit() ? 1 : 0;
    const std::size_t point = s.find('.');
    if (count == 0) {
      ASSERT_EQ(point, std::string::npos);
    } else {
      ASSERT_EQ(s.size() - point - 1, static_cast<std::size_t>(count));
    }
    // Without a point, npos as the length takes the rest. For -85.31, start is 1 and point is 3,
    // which gives 85.
    const std::string whole = s.substr(start, point == std::string::npos ? point : point - start);
    ASSERT_FALSE(whole.empty());
    ASSERT_TRUE(whole == "0" || whole[0] != '0');
    ASSERT_EQ(s.find_first_not_of("0123456789.", start), std::string::npos);
    // Significant digits beyond the eleventh read 0.
    const std::string digits = whole + (point == std::string::npos ? "" : s.substr(point + 1));
    // Stays npos when every shown digit is 0, as for 0.00001 with 2 decimals; there is then no
    // eleventh digit to look past.
    const std::size_t first = digits.find_first_not_of('0');
    if (first != std::string::npos && digits.size() > first + 11) {
      ASSERT_EQ(digits.find_first_not_of('0', first + 11), std::string::npos);
    }

    const int E = decimalDigits(value).E;
    // The unit is the coarser of the last decimal and the eleventh digit. For 12345.678, E is 4: 2
    // decimals give 10^-2, but 11 decimals give 10^-6.
    ASSERT_LE(differenceInUnits(s, value, std::max(-count, E - 10)), 1.0);

    const int width = static_cast<int>(random() % 70) - 5;
    // The width may be negative or beyond the text; the output is as long as the larger of the
    // two, so text is padded but not cut.
    ASSERT_EQ(written(value, width, decimals).size(),
              static_cast<std::size_t>(std::max(text.length, width)));
  }
}

// A value written with 11 significant digits reads back within two units of its last place:
// half a unit from the text, the rest from the rounding of each ×10 while reading a long whole
// part.
TEST(NumberToText, ElevenSignificantDigitsReadBack) {
  int checked = 0;
  for (const real value : sampleValues()) {
    const int E = decimalDigits(value).E;
    // Eleven significant digits need 10 - E decimals. At E = -1 that is 11, the most numberToText
    // gives; smaller values would lose digits.
    if (E < -1) continue;
    // From E = 10 up the whole part already holds eleven digits or more, so no decimals are
    // needed.
    const int decimals = E <= 10 ? 10 - E : 0;
    const std::string s(numberToText(value, decimals).view());
    SCOPED_TRACE(s);
    const auto back = numberFromText(s);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->unconsumed, 0);
    ASSERT_EQ(back->value.signBit(), value.signBit());
    Mpfr a(512), b(512), unit(512);
    setFromReal(a.v, value);
    setFromReal(b.v, back->value);
    mpfr_sub(a.v, a.v, b.v, MPFR_RNDN);
    mpfr_abs(a.v, a.v, MPFR_RNDN);
    mpfr_set_si(unit.v, 10, MPFR_RNDN);
    // 10^(E-10) is the place of the eleventh digit, the unit in which the difference is measured.
    mpfr_pow_si(unit.v, unit.v, E - 10, MPFR_RNDN);
    mpfr_div(a.v, a.v, unit.v, MPFR_RNDN);
    ASSERT_LE(mpfr_get_d(a.v, MPFR_RNDN), 2.0);
    ++checked;
  }
  // Guards against the skip above leaving too few values for the test to mean anything.
  EXPECT_GT(checked, 5000);
}

}  // namespace
}  // namespace zvalue
