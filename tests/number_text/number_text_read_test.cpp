// Reading numbers: the typed lines, the token, the syntax and the conversion by rounded
// operations, checked against MPFR models of each step.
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

using testing::describe;
using testing::kLargest;
using testing::Mpfr;
using testing::nearest;
using testing::setFromReal;
using testing::toReal;

// Compares the descriptions, so that a value and a failure, which is an empty maybeReal, go
// through the same check and both are readable when they differ.
void expectSame(maybeReal expected, maybeReal actual) {
  EXPECT_EQ(describe(expected), describe(actual));
}

// The `real` nearest to 10^n.
real nearestPowerOfTen(int n) {
  // At 512 bits the powers asked for here, up to 10^36, are exact, so the one rounding is the one
  // in toReal. The exponent must not be negative, as it is cast to unsigned, and the power must
  // fit a `real`, as the result is dereferenced unchecked.
  Mpfr x(512);
  mpfr_ui_pow_ui(x.v, 10, static_cast<unsigned>(n), MPFR_RNDN);
  return *toReal(x.v);
}

// MPFR model of one rounded operation.
maybeReal model(real a, real b, int (*op)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t)) {
  // The result is kept to 512 bits, far more than the 40 of a `real`: a product of two mantissas
  // is exact there, and a quotient is cut off far below the last bit that counts. The rounding
  // that matters is thus left to toReal, which gives nothing when the result is too large.
  Mpfr x, y, r(512);
  setFromReal(x.v, a);
  setFromReal(y.v, b);
  op(r.v, x.v, y.v, MPFR_RNDZ);
  return toReal(r.v);
}

// The mantissa fold m = m × 10 + d, one rounding per operation.
maybeReal modelFold(const std::string& digits) {
  // Starts from zero and folds from the left: "12" gives 0 × 10 + 1 = 1, then 1 × 10 + 2 = 12.
  // Leading zeros therefore change nothing.
  real m;
  for (char c : digits) {
    const maybeReal product = model(m, real::fromInt(10), mpfr_mul);
    // The fold fails as soon as one step leaves the range. After 38 nines the value is about
    // 10^38, and the next multiplication by 10 is already too large.
    if (!product) return std::nullopt;
    const maybeReal sum = model(*product, real::fromInt(c - '0'), mpfr_add);
    if (!sum) return std::nullopt;
    m = *sum;
  }
  return m;
}

// Lines as the console delivers them: CR LF appended, then an empty view once they run out.
class Lines {
 public:
  explicit Lines(std::vector<std::string> typed) {
    // An empty typed line is stored as CR LF, which keeps it distinct from the empty view that
    // means the end of the input.
    for (auto& line : typed) lines_.push_back(line + "\r\n");
  }
  // The function returned holds a pointer to this object, and its views point into lines_. The
  // Lines object must therefore outlive the reader and stay where it is; lines_ itself does not
  // change after the constructor.
  LineSource source() {
    return [this]() -> std::string_view {
      // Requests past the end are not counted, so asked() is the number of lines handed out and
      // not the number of calls.
      if (asked_ >= lines_.size()) return {};
      return lines_[asked_++];
    };
  }
  std::size_t asked() const { return asked_; }

 private:
  std::vector<std::string> lines_;
  std::size_t asked_ = 0;
};

// The lines are exactly those the reader must take to settle the first number, blank ones
// included; an empty expected value means that the read fails.
struct ReadRow {
  std::string name;
  std::vector<std::string> lines;
  maybeReal expected;
};

// Every row: the value or the failure comes from the typed lines alone, without asking for a
// further line; the rest of the last line is dropped, so the next number comes from a new line.
TEST(NumberReader, ReadingTable) {
  // Used for an exponent whose leading zeros alone are longer than any useful exponent, and for
  // the longest run of nines that stays in range.
  const std::string zeros39(39, '0');
  const std::string nines38(38, '9');
  const maybeReal failure;
  // Traced examples: "1E$10" has a hexadecimal exponent, 16. In "scale -74" ten zeros and a 1 make
  // 11 decimals, and -63 - 11 = -74 is still accepted; one more zero makes -75, which fails. "1
  // point 40 zeros" fails although its value is 1, because all 41 digits are folded before the
  // scale is applied. In "65 characters" the token ends after 64, so the final 2 is left out and
  // the result is 1.
  const std::vector<ReadRow> rows = {
      {"12.5", {"12.5"}, nearest("12.5")},
      {"blanks around 7", {"  7 "}, real::fromInt(7)},
      {"empty and blank lines first", {"", "   ", "42"}, real::fromInt(42)},
      {"two numbers", {"30 10"}, real::fromInt(30)},
      {"number and word", {"12 abc"}, real::fromInt(12)},
      {"point at the end", {"5."}, real::fromInt(5)},
      {"point at the start", {".5"}, nearest("0.5")},
      {"point alone", {"."}, real()},
      {"minus point", {"-."}, real()},
      {"point and exponent", {".e5"}, real()},
      {"minus zero", {"-0"}, real()},
      {"plus", {"+12"}, real::fromInt(12)},
      {"leading zeros", {"00012"}, real::fromInt(12)},
      {"1e5", {"1e5"}, real::fromInt(100000)},
      {"1E+05", {"1E+05"}, real::fromInt(100000)},
      {"exponent with 39 leading zeros", {"1E" + zeros39 + "5"}, real::fromInt(100000)},
      {"1E$10", {"1E$10"}, nearestPowerOfTen(16)},
      {"1e$a", {"1e$a"}, real::fromInt(10000000000)},
      {"eight F", {"1E$FFFFFFFF"}, numberFromText("0.1")->value},
      {"12abc", {"12abc"}, failure},
      {"abc", {"abc"}, failure},
      {"comma", {"1,5"}, failure},
      {"plus alone", {"+"}, failure},
      {"minus alone", {"-"}, failure},
      {"minus blank 5", {"- 5"}, failure},
      {"two signs", {"+-5"}, failure},
      {"1e", {"1e"}, failure},
      {"1e+", {"1e+"}, failure},
      {"e5", {"e5"}, failure},
      {"$10", {"$10"}, failure},
      {"1..5", {"1..5"}, failure},
      {"1.5.", {"1.5."}, failure},
      {"1E5.5", {"1E5.5"}, failure},
      {"1E5E5", {"1E5E5"}, failure},
      {"1EA", {"1EA"}, failure},
      {"1e$-1", {"1e$-1"}, failure},
      {"Cyrillic exponent letter",
       {"1\xA5"
        "5"},
       failure},
      {"1E39", {"1E39"}, failure},
      {"0E39", {"0E39"}, failure},
      {"1E64", {"1E64"}, failure},
      {"1E-64", {"1E-64"}, failure},
      {"1E-74", {"1E-74"}, failure},
      {"1E-39", {"1E-39"}, real()},
      {"-1E-39", {"-1E-39"}, real()},
      {"1E-63", {"1E-63"}, real()},
      {"2.9E-39", {"2.9E-39"}, real()},
      {"scale -74", {"." + std::string(10, '0') + "1E-63"}, real()},
      {"scale -75", {"." + std::string(11, '0') + "1E-63"}, failure},
      {"one unit below the largest",
       {"1.7014118346E38"},
       real::fromFields(false, 255, real::kFractionMask - 1)},
      {"1.70141183461E38", {"1.70141183461E38"}, failure},
      {"1.8E38", {"1.8E38"}, failure},
      {"38 nines", {nines38}, modelFold(nines38)},
      {"39 nines", {nines38 + "9"}, failure},
      {"1 point 40 zeros", {"1." + std::string(40, '0')}, failure},
      {"65 characters", {std::string(63, '0') + "12"}, real::fromInt(1)},
      {"64 characters", {std::string(62, '0') + "12"}, real::fromInt(12)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> lines = row.lines;
    // A marker line behind the row's own. Were the reader to ask for one line too many, the count
    // below would be off; were the rest of a line kept, "30 10" would give 10 next instead of 777.
    lines.push_back("777");
    Lines input(lines);
    NumberReader reader(input.source());
    const maybeReal got = reader.readNumber();
    expectSame(row.expected, got);
    // No row gives a negative value.
    if (got) {
      // This includes "-0" and "-1E-39", whose results are zeros: the minus sign must not survive
      // on a zero.
      EXPECT_FALSE(got->signBit());
    }
    EXPECT_EQ(input.asked(), row.lines.size());
    // Done after failures as well, so an invalid token does not spoil the number on the next line.
    reader.skipRestOfLine();
    expectSame(real::fromInt(777), reader.readNumber());
  }
}

TEST(NumberReader, ReadingTableValuesAreTheNamedOnes) {
  // 38 nines: about 1.0000000000015 × 10^38, as the fold rounds it.
  const auto nines = numberFromText(std::string(38, '9'));
  // Stops the test here on a failure, since the next line dereferences the result.
  ASSERT_TRUE(nines);
  // Rounded just once, the value would lie within 2^-40, about 0.9 × 10^-12, of 1 after the
  // division. The window of 10^-13 around 1.0000000000015 excludes that, so the check tells the
  // fold with its rounding at every digit from a correctly rounded conversion.
  EXPECT_NEAR(nines->value.binary64() / 1e38, 1.0000000000015, 1e-13);
  // Eight F is −1: the row equals 1 / 10.
  expectSame(div(real::fromInt(1), real::fromInt(10)), numberFromText("0.1")->value);
}

TEST(NumberReader, NegativeValuesKeepTheirSign) {
  // Both signs stand on one line, the second before a number with a hexadecimal exponent: $10 is
  // 16, so the value is -10^16.
  Lines input({"-12.5 -1E$10"});
  NumberReader reader(input.source());
  expectSame(negate(nearest("12.5")), reader.readNumber());
  expectSame(negate(nearestPowerOfTen(16)), reader.readNumber());
}

TEST(NumberReader, TokensFollowEachOtherOnOneLineAndAcrossLines) {
  Lines input({"1 2", "", "3"});
  NumberReader reader(input.source());
  expectSame(real::fromInt(1), reader.readNumber());
  expectSame(real::fromInt(2), reader.readNumber());
  // The second number came from the rest of the first line, without a request for another.
  EXPECT_EQ(input.asked(), 1u);
  expectSame(real::fromInt(3), reader.readNumber());
  // Three, because the empty line was requested and passed over on the way to the last number.
  EXPECT_EQ(input.asked(), 3u);
}

TEST(NumberReader, TheRestOfAStoppedTokenStaysUnread) {
  // The token stops after 64 characters; the two characters after it are the next token.
  Lines input({std::string(63, '0') + "123"});
  NumberReader reader(input.source());
  expectSame(real::fromInt(1), reader.readNumber());
  expectSame(real::fromInt(23), reader.readNumber());
}

TEST(NumberReader, SkipRestOfLineNeverAsksForALine) {
  Lines input({"5"});
  NumberReader reader(input.source());
  // Before the first read there is no line to drop, and the call must not fetch one: on a console
  // that would wait for typing and then throw away the number.
  reader.skipRestOfLine();
  EXPECT_EQ(input.asked(), 0u);
  expectSame(real::fromInt(5), reader.readNumber());
  reader.skipRestOfLine();
  // A second call finds the line already dropped and again asks for nothing.
  reader.skipRestOfLine();
  EXPECT_EQ(input.asked(), 1u);
}

TEST(NumberReader, EndedInputFails) {
  Lines input({"", "  "});
  NumberReader reader(input.source());
  EXPECT_FALSE(reader.readNumber());
  // Reading again after the end fails again; it neither blocks nor brings back an earlier line.
  EXPECT_FALSE(reader.readNumber());
}

// Lines of any bytes, full length: the reader stays inside them (checked under the sanitizers)
// and gives the same result as converting the token that ends at the first separator or after
// 64 characters.
TEST(NumberReader, AnyBytesAtFullLength) {
  // The seed is fixed, so a failing line comes up again in the next run.
  std::mt19937_64 random(7);
  const std::string alphabet = "0123456789+-.eE$aF \xA5\xFF!";
  for (int round = 0; round < 2000; ++round) {
    std::string line(126, ' ');
    for (auto& c : line) {
      // One character in four is any byte from 32 to 255 (32 + 0..223), the others come from the
      // characters of numbers and a few that break them. No byte below 32 occurs, which is why the
      // model below needs to look only for the space as a separator.
      c = random() % 4 == 0 ? static_cast<char>(32 + random() % 224)
                            : alphabet[random() % alphabet.size()];
    }
    Lines input({line});
    NumberReader reader(input.source());
    const maybeReal got = reader.readNumber();
    const std::size_t start = line.find_first_not_of(' ');
    // A line of spaces holds no token; the reader asks for the next line, finds the input ended
    // and fails.
    if (start == std::string::npos) {
      EXPECT_FALSE(got);
      continue;
    }
    std::string token;
    for (std::size_t i = start; i < line.size() && token.size() < 64 && line[i] != ' '; ++i)
      token += line[i];
    const auto converted = numberFromText(token);
    // numberFromText gives a value even when characters are left over, as for "12abc", while the
    // reader accepts only a token that is used up. The model therefore turns a leftover into a
    // failure.
    const maybeReal expected =
        converted && converted->unconsumed == 0 ? maybeReal(converted->value) : maybeReal();
    SCOPED_TRACE(line);
    expectSame(expected, got);
  }
}

TEST(NumberReader, APromptReachesTheSinkBeforeTheReaderWaits) {
  std::string screen;
  std::vector<std::string> seenAtEachWait;
  TextWriter writer([&](std::string_view piece) { screen += piece; });
  const std::string typed[] = {"\r\n", "42\r\n"};
  std::size_t next = 0;
  NumberReader reader([&]() -> std::string_view {
    // The screen is recorded at the moment the reader asks for a line, which is when a user would
    // be looking at the prompt. Text still held back in the writer would be missing from the
    // record.
    seenAtEachWait.push_back(screen);
    return next < 2 ? std::string_view(typed[next++]) : std::string_view();
  });
  writer.writeText("\x82\xa2\xa5\xa4\xa8\xe2\xa5 \xe3\xa3\xae\xab betta= ", 0);
  writer.endWrite();
  expectSame(real::fromInt(42), reader.readNumber());
  // One wait for the empty line and one for "42". The size is asserted first because the lines
  // below index the vector.
  ASSERT_EQ(seenAtEachWait.size(), 2u);
  // The empty line is passed over without the prompt being written again.
  EXPECT_EQ(seenAtEachWait[0], "\x82\xa2\xa5\xa4\xa8\xe2\xa5 \xe3\xa3\xae\xab betta= ");
  EXPECT_EQ(seenAtEachWait[1], seenAtEachWait[0]);
}

struct ConversionRow {
  std::string token;
  maybeReal value;
  // Number of characters left after the part that was converted. It is checked only in rows that
  // have a value, so the 0 of a failing row means nothing.
  int unconsumed;
};

// Conversion stops at the first character that does not fit: "1,5" gives 1 with ",5" left, which
// is 2. After an E the two cases differ: with a wrong character there, as in "1EA" or "1E+x", the
// number stands and that character is left over, but a token that ends there, as "1E" or "1E-",
// fails.
TEST(NumberFromText, ValueAndUnconsumedCharacters) {
  const maybeReal failure;
  const std::vector<ConversionRow> rows = {
      {"12abc", real::fromInt(12), 3},
      {"1,5", real::fromInt(1), 2},
      {"1..5", real::fromInt(1), 2},
      {"1.5.", nearest("1.5"), 1},
      {"1E5.5", real::fromInt(100000), 2},
      {"1E5E5", real::fromInt(100000), 2},
      {"1EA", real::fromInt(1), 1},
      {"1E+x", real::fromInt(1), 1},
      {"-7-", real::fromInt(-7), 1},
      {"", failure, 0},
      {".", real(), 0},
      {"+.", real(), 0},
      {"-.5", nearest("-0.5"), 0},
      {"5.e2", real::fromInt(500), 0},
      {"1E", failure, 0},
      {"1E-", failure, 0},
      {"1E$", failure, 0},
      {"1E$g", failure, 0},
      {"1E-$A", nearest("1e-10"), 0},
      {"1E$000000000000000A", real::fromInt(10000000000), 0},
      {"1E$00000026", *scaleByPowerOfTen(real::fromInt(1), 38), 0},
      {"1E$27", failure, 0},                   // 39
      {"1E$40", failure, 0},                   // 64
      {"1E$FFFFFFC1", real(), 0},              // −63
      {"1E$FFFFFFC0", failure, 0},             // −64
      {"1E$100000000", failure, 0},            // a set bit pushed out of 32 bits
      {"1E$80000000", failure, 0},             // −2^31
      {"1E-$80000000", failure, 0},            // its negation, beyond 32 bits
      {"1E-$FFFFFFFF", real::fromInt(10), 0},  // −(−1)
      {"1E" + std::string(30, '9'), failure, 0},
      {"1E-" + std::string(60, '0') + "5", nearest("1e-5"), 0},
      {"1E" + std::string(1000, '0') + "1", real::fromInt(10), 0},
      {std::string(5000, '0') + ".5", nearest("0.5"), 0},
      {"." + std::string(5000, '0') + "1", failure, 0},
      {std::string(5000, '9'), failure, 0},
      {"0E38", real(), 0},
      {"0E-74", failure, 0},
      {"0." + std::string(74, '0'), real(), 0},  // decimal scale −74
      {"0." + std::string(75, '0'), failure, 0},
  };
  for (const auto& row : rows) {
    // Some tokens are thousands of characters long, so the trace shows only the first 80.
    SCOPED_TRACE(row.token.substr(0, 80));
    const auto got = numberFromText(row.token);
    expectSame(row.value, got ? maybeReal(got->value) : maybeReal());
    if (got && row.value) {
      EXPECT_EQ(got->unconsumed, row.unconsumed);
    }
  }
}

// The order of the checks shows in the rows: syntax comes before size, so "1e40abc" is a syntax
// fault. The digits fault is the fold going out of range, the exponent fault is a written exponent
// beyond 63 either way. The scale is the exponent less the decimals: 12 decimals with E-63 give
// -75, one too low. At a scale of 39 a zero has a scale fault and "1E39" a range fault.
TEST(NumberFault, SaysWhyATokenIsNotWhollyANumber) {
  const struct {
    std::string token;
    NumberFault fault;
  } rows[] = {
      {"12", NumberFault::none},
      {"-.", NumberFault::none},
      {"1E-$A", NumberFault::none},
      {"12345678901234567890", NumberFault::none},  // rounded to 40 bits
      {"1e-40", NumberFault::none},                 // below the smallest `real`: 0
      {"1.7014118346E38", NumberFault::none},
      {"", NumberFault::syntax},
      {"abc", NumberFault::syntax},
      {"12abc", NumberFault::syntax},
      {"1,5", NumberFault::syntax},
      {"1E", NumberFault::syntax},
      {"1E$g", NumberFault::syntax},
      {"1EA", NumberFault::syntax},
      {"1e40abc", NumberFault::syntax},  // the syntax first
      {std::string(39, '9'), NumberFault::digits},
      {"1." + std::string(40, '0'), NumberFault::digits},
      {"1E64", NumberFault::exponent},
      {"1E-64", NumberFault::exponent},
      {"1E$100000000", NumberFault::exponent},
      {"0E39", NumberFault::scale},
      {"1." + std::string(12, '0') + "E-63", NumberFault::scale},
      {"0." + std::string(75, '0'), NumberFault::scale},
      {"1E39", NumberFault::range},
      {"1e40", NumberFault::range},
      {"-2E38", NumberFault::range},
      {"1E$27", NumberFault::range},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.token);
    EXPECT_EQ(numberFault(row.token), row.fault);
    const auto converted = numberFromText(row.token);
    // Ties the two functions together: there is no fault exactly when numberFromText converts the
    // token to its last character.
    EXPECT_EQ(row.fault == NumberFault::none, converted && converted->unconsumed == 0);
  }
}

// One number read whole, as the C library and zvalue-table's fields read it: only separators
// around it where they are allowed, the token at most 64 characters, its fault otherwise.
TEST(ReadOneNumber, TakesTheWholeTextOrSaysWhyNot) {
  // "0." and 62 zeros are 64 characters, the longest token allowed; the rows that add a single
  // zero to it must be too long.
  const std::string longest = "0." + std::string(62, '0');
  // With Around::nothing a single blank beside the number is a syntax fault. With
  // Around::separators control characters count as blanks too, as in the row with a zero byte and
  // 0x01; that text is given with its length, 5, because it begins with the zero byte, which would
  // otherwise end it.
  const struct {
    std::string text;
    Around around;
    NumberFault fault;
    const char* value;  // its shortest text where it is a number
  } rows[] = {
      {"30", Around::nothing, NumberFault::none, "30"},
      {"-12.5e-3", Around::nothing, NumberFault::none, "-0.0125"},
      {" 30", Around::nothing, NumberFault::syntax, nullptr},
      {"30\t", Around::nothing, NumberFault::syntax, nullptr},
      {" \t30\r\n", Around::separators, NumberFault::none, "30"},
      {std::string("\0"
                   "1e3\x01",
                   5),
       Around::separators, NumberFault::none, "1000"},
      {"30 10", Around::separators, NumberFault::syntax, nullptr},
      {"  ", Around::separators, NumberFault::syntax, nullptr},
      {"", Around::nothing, NumberFault::syntax, nullptr},
      {longest, Around::nothing, NumberFault::none, "0"},
      {longest + "0", Around::nothing, NumberFault::tooLong, nullptr},
      {" " + longest + "0 ", Around::separators, NumberFault::tooLong, nullptr},
      // What stands beside the number counts before its length.
      {longest + "0 x", Around::separators, NumberFault::syntax, nullptr},
      {std::string(39, '9'), Around::nothing, NumberFault::digits, nullptr},
      {"1E64", Around::separators, NumberFault::exponent, nullptr},
      {"0E39", Around::nothing, NumberFault::scale, nullptr},
      {" 1E39", Around::separators, NumberFault::range, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    const OneNumber number = readOneNumber(row.text, row.around);
    EXPECT_EQ(number.fault, row.fault);
    // The value is compared only where the row has one; after a fault nothing is required of it.
    if (row.value != nullptr) {
      EXPECT_EQ(shortestText(number.value).view(), row.value);
    }
  }
}

// Every digit is folded by rounded operations (the fast integer fold must agree with them),
// and the decimal scale goes through scaleByPowerOfTen, dividing first by 10^36 below −36.
TEST(NumberFromText, MatchesTheModelOfEachOperation) {
  std::mt19937_64 random(11);
  for (int round = 0; round < 3000; ++round) {
    std::string digits;
    // From 1 to 30 digits, so the fold stays below 10^30 and cannot overflow: failures in this
    // test come from the scale or the final result.
    const int length = 1 + static_cast<int>(random() % 30);
    for (int i = 0; i < length; ++i) digits += static_cast<char>('0' + random() % 10);
    // Ranges from 0 to the length, so the point may also stand before the first digit or after the
    // last.
    const int pointAt = static_cast<int>(random() % (length + 1));
    // From -63 to 63, the exponents that the conversion accepts.
    const int e = static_cast<int>(random() % 127) - 63;
    const std::string token =
        digits.substr(0, pointAt) + "." + digits.substr(pointAt) + "e" + std::to_string(e);
    SCOPED_TRACE(token);

    maybeReal expected = modelFold(digits);
    // The digits after the point lower the scale: "12.345e-3" is 12345 with s = -3 - 3 = -6.
    int s = e - (length - pointAt);
    // This step is what makes -74 the lowest scale: -74 + 36 = -38 is the last power
    // scaleByPowerOfTen takes, while -75 leaves -39 and the result is a failure. The division is a
    // rounded operation of its own, so dividing once by the whole power could give another last
    // bit.
    if (expected && s < -36) {
      expected = model(*expected, nearestPowerOfTen(36), mpfr_div);
      s += 36;
    }
    if (expected) expected = scaleByPowerOfTen(*expected, s);
    const auto got = numberFromText(token);
    expectSame(expected, got ? maybeReal(got->value) : maybeReal());
  }
}

TEST(PowersOfTen, EachIsTheNearestReal) {
  for (int k = 0; k < 10; ++k) {
    SCOPED_TRACE(k);
    // The table holds every fourth power, so entry k is 10^(4k) and the last, entry 9, is 10^36.
    expectSame(nearestPowerOfTen(4 * k), powersOfTen[k]);
  }
}

// The power is the table entry times 10, rounded, a mod 4 times; then one rounded operation.
TEST(ScaleByPowerOfTen, MatchesTheModel) {
  std::mt19937_64 random(5);
  for (int round = 0; round < 4000; ++round) {
    const real value = real::fromFields(random() % 2, static_cast<int>(random() % 256),
                                        random() & real::kFractionMask);
    // From -38 to 38, the whole range in which a power is formed.
    const int n = static_cast<int>(random() % 77) - 38;
    const int a = n < 0 ? -n : n;
    // The integer division picks the table entry: for n = 7 it is 10^4, then multiplied by 10
    // three times. For 38 it is 10^36 and two multiplications.
    real p = nearestPowerOfTen(4 * (a / 4));
    for (int i = 0; i < a % 4; ++i) p = *model(p, real::fromInt(10), mpfr_mul);
    // A negative n divides by the rounded power and does not multiply by a rounded inverse, which
    // would round once more. Random fields can also make a zero with leftover sign or fraction
    // bits, and the result must then be the plain zero.
    const maybeReal expected =
        value.isZero() ? real() : model(value, p, n >= 0 ? mpfr_mul : mpfr_div);
    SCOPED_TRACE(describe(value) + " n=" + std::to_string(n));
    expectSame(expected, scaleByPowerOfTen(value, n));
  }
}

TEST(ScaleByPowerOfTen, RangeOfNAndOfTheResult) {
  const real one = real::fromInt(1);
  EXPECT_FALSE(scaleByPowerOfTen(one, 39));
  EXPECT_FALSE(scaleByPowerOfTen(one, -39));
  // The limit on n holds before the value is looked at: even zero fails at 39, though its product
  // would be zero.
  EXPECT_FALSE(scaleByPowerOfTen(real(), 39));
  expectSame(real(), scaleByPowerOfTen(real(), 38));
  // Too large a result is a failure, whereas the next line shows that one too small becomes zero.
  EXPECT_FALSE(scaleByPowerOfTen(kLargest, 1));
  expectSame(real(), scaleByPowerOfTen(real::fromFields(false, 1, 0), -1));
  // An exponent field of 0 means zero whatever the sign and fraction say, and the result drops
  // both, even with n = 0.
  expectSame(real(), scaleByPowerOfTen(real::fromFields(true, 0, 5), 0));
  // The largest power formed: 10^36 × 10 × 10, each rounded.
  const real p38 = *mul(*mul(powersOfTen[9], real::fromInt(10)), real::fromInt(10));
  expectSame(p38, scaleByPowerOfTen(one, 38));
  // The inverse power is one division by the same p38, so an error in the rounding of the power
  // shows up in both directions.
  expectSame(div(one, p38), scaleByPowerOfTen(one, -38));
}

}  // namespace
}  // namespace zvalue
