// The C API through the shared library: every entry point on a table of cases with each of its
// failures, the six-byte form over random patterns, the evaluation against zvalue-table, and
// threads evaluating at once.
#include <gtest/gtest.h>
#include <zvalue/zvalue.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Checks the functions of zvalue.h against expected statuses, texts and bit patterns. read() and
// textOf() check the status of their own conversion, so tests can nest them and a failed
// conversion is still reported. Most tests loop over a local array of cases. The evaluation test
// instead takes its expectations from tableRows(), which runs the zvalue-table program, and the
// thread test from a first pass on one thread. The C functions declared here take plain ints,
// which lets a test pass numbers that are outside an enumeration.
extern "C" int zvalueHeaderInC(void);
// In C, where an enumeration may hold any int (header_in_c.c).
extern "C" const char* zvalueStatusTextOf(int status);
extern "C" const char* zvalueOutcomeNameOf(int outcome);
extern "C" const char* zvalueBranchNameOf(int branch);

namespace {

// Puts the lowest eight bits into bytes[0] and goes upwards, so 0x81 gives a first byte of 0x81
// and zeros after it. Shifting makes the result the same on any host byte order. Bits above the
// 48th are dropped.
zv_real fromBits(std::uint64_t bits) {
  zv_real value;
  for (unsigned char& byte : value.bytes) {
    byte = static_cast<unsigned char>(bits & 0xff);
    bits >>= 8;
  }
  return value;
}

// The inverse of fromBits: it starts at bytes[5], which ends up highest, so the sign is bit 47 and
// the exponent field is the low eight bits.
std::uint64_t bitsOf(zv_real value) {
  std::uint64_t bits = 0;
  for (int i = 5; i >= 0; --i) bits = bits << 8 | value.bytes[i];
  return bits;
}

// Uses EXPECT because ASSERT needs a function that returns void. The value starts as zeros, so
// that after a failed reading the test goes on with defined bytes.
zv_real read(const char* text) {
  zv_real value{};
  EXPECT_EQ(zv_from_text(text, &value), ZV_OK) << text;
  return value;
}

std::string textOf(zv_real value) {
  char buffer[ZV_TEXT_SIZE];
  EXPECT_EQ(zv_to_text(value, buffer, sizeof buffer), ZV_OK);
  return buffer;
}

TEST(CApi, VersionAndStatusTexts) {
  EXPECT_STREQ(zv_version(), ZVALUE_PROJECT_VERSION);
  EXPECT_STREQ(zv_status_text(ZV_OUT_OF_RANGE), "out of range");
  for (const int unknown : {12, 15, 16, 99, -1}) {
    EXPECT_STREQ(zvalueStatusTextOf(unknown), "unknown status") << unknown;
  }
}

TEST(CApi, TheStorageFormLiesAsInMemory) {
  // 1 is exponent field 129 and no fraction; -85.3125 = -1.3330078125 × 2^6.
  EXPECT_EQ(bitsOf(read("1")), 0x81u);
  // 0.5 is 2^(128−129), so its exponent field is 128, or 0x80, in the lowest byte; the minus sets
  // bit 47, the highest.
  EXPECT_EQ(bitsOf(read("-0.5")), 0x800000000080u);
  const zv_real value = read("-85.3125");
  EXPECT_EQ(value.bytes[0], 129 + 6);
  // The last byte holds the sign in bit 7 and the seven highest fraction bits below it:
  // 0.3330078125 × 128 = 42.625, so they are 42, or 0x2a, and the .625 goes on in the lower bytes.
  EXPECT_EQ(value.bytes[5], 0x80 | 0x2a);
  EXPECT_EQ(zv_to_double(value), -85.3125);
}

// A null shortest marks a text that must fail, and then the output must keep its old bytes.
struct TextCase {
  const char* text;
  zv_status status;
  const char* shortest;  // read back, when read
};

TEST(CApi, FromTextTakesOneNumberWithSeparatorsAround) {
  // 65 characters. It is a named string because the cases keep a pointer into it and so must not
  // outlive it.
  const std::string tooLong = "1" + std::string(64, '0');
  // Some rows fix less obvious rules: a lone point reads as 0, and $ starts a hexadecimal
  // exponent, so 1E$10 is 1E16. Failures are told apart too: 1e39 has an acceptable exponent but
  // too large a value, while 1e99 already fails on its exponent.
  const TextCase cases[] = {
      {"30", ZV_OK, "30"},
      {"  -12.5e-3\t\r\n", ZV_OK, "-0.0125"},
      {"1E10", ZV_OK, "10000000000"},
      {".5", ZV_OK, "0.5"},
      {"1E$10", ZV_OK, "1E16"},
      {".", ZV_OK, "0"},
      {"-0", ZV_OK, "0"},
      {"1.7014118346E38", ZV_OK, "1.7014118346E38"},
      {"", ZV_SYNTAX, nullptr},
      {"   ", ZV_SYNTAX, nullptr},
      {"abc", ZV_SYNTAX, nullptr},
      {"1 2", ZV_SYNTAX, nullptr},
      {"1,5", ZV_SYNTAX, nullptr},
      {"12x", ZV_SYNTAX, nullptr},
      {"1e99", ZV_EXPONENT, nullptr},
      {"0.000000000001e-63", ZV_SCALE, nullptr},
      {"1e39", ZV_OUT_OF_RANGE, nullptr},
      {"1.8e38", ZV_OUT_OF_RANGE, nullptr},
      {"999999999999999999999999999999999999999999", ZV_TOO_MANY_DIGITS, nullptr},
      {tooLong.c_str(), ZV_TOO_LONG, nullptr},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.text);
    // A pattern that is not zero, so that a failed call which cleared or changed the output would
    // be seen.
    zv_real value = fromBits(0x123456789abc);
    EXPECT_EQ(zv_from_text(c.text, &value), c.status);
    if (c.shortest != nullptr) {
      EXPECT_EQ(textOf(value), c.shortest);
    } else {
      EXPECT_EQ(bitsOf(value), 0x123456789abcu) << "changed on failure";
    }
  }
  zv_real value;
  EXPECT_EQ(zv_from_text(nullptr, &value), ZV_INVALID_ARGUMENT);
  EXPECT_EQ(zv_from_text("1", nullptr), ZV_INVALID_ARGUMENT);
  // A null text of size 0 counts as an empty text, so the answer is a syntax error and not an
  // invalid argument.
  EXPECT_EQ(zv_from_text_n(nullptr, 0, &value), ZV_SYNTAX);
  // The size ends the text, not a 0 byte: of "12" only the "1" is read.
  EXPECT_EQ(zv_from_text_n("12", 1, &value), ZV_OK);
  EXPECT_EQ(textOf(value), "1");
  // The literal is in two parts because \0 followed directly by 2 would be one octal escape, \02.
  // The three bytes are 1, 0 and 2, which makes two numbers and so a syntax error.
  EXPECT_EQ(zv_from_text_n("1\0"
                           "2",
                           3, &value),
            ZV_SYNTAX)
      << "a 0 byte separates";
}

TEST(CApi, FromDoubleRoundsToNearestOrFails) {
  // All 39 fraction bits set at the highest exponent, 255 − 129 = 126. Its last place is
  // 2^(126−39) = 2^87, so adding 0x1p86 below lands exactly half way up. Rounding away from zero
  // would then give 2^127, which no exponent field can hold, hence out of range. At the other end
  // 0x1p-128 has exponent field 1, the smallest of a value other than 0, and far smaller doubles
  // become 0 without a failure.
  const double largest = 0x1.fffffffffep126;
  struct Case {
    double value;
    zv_status status;
    double result;
  } cases[] = {
      {1.5, ZV_OK, 1.5},
      {-0.0, ZV_OK, 0.0},
      {largest, ZV_OK, largest},
      {0x1p-128, ZV_OK, 0x1p-128},
      {1e-300, ZV_OK, 0.0},
      {std::numeric_limits<double>::denorm_min(), ZV_OK, 0.0},
      // 40 significant bits: below the half way up, at it (away from zero), and beyond range.
      {1 + 0x1p-40 - 0x1p-52, ZV_OK, 1},
      {1 + 0x1p-40, ZV_OK, 1 + 0x1p-39},
      {-(1 + 0x1p-40), ZV_OK, -(1 + 0x1p-39)},
      {largest + 0x1p86, ZV_OUT_OF_RANGE, 0},
      {1e39, ZV_OUT_OF_RANGE, 0},
      {std::numeric_limits<double>::infinity(), ZV_OUT_OF_RANGE, 0},
      {-std::numeric_limits<double>::infinity(), ZV_OUT_OF_RANGE, 0},
      {std::numeric_limits<double>::quiet_NaN(), ZV_NOT_A_NUMBER, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    zv_real value{};
    ASSERT_EQ(zv_from_double(c.value, &value), c.status);
    if (c.status == ZV_OK) {
      EXPECT_EQ(zv_to_double(value), c.result);
    }
  }
  EXPECT_EQ(zv_from_double(1, nullptr), ZV_INVALID_ARGUMENT);
}

TEST(CApi, TextsShortestAndFixed) {
  char buffer[ZV_TEXT_SIZE];
  // Fixed text rounds a half away from zero: 0.125 with 2 decimals is 0.13, and 2.5 with none is
  // 3. A negative value that rounds to nothing keeps its minus. More than 11 decimals are cut to
  // 11, so the row asking for 20 still succeeds.
  struct Case {
    const char* value;
    int decimals;
    const char* fixed;
    const char* shortest;
  } cases[] = {
      {"-85.3125", 2, "-85.31", "-85.3125"},
      {"0.125", 2, "0.13", "0.125"},
      {"2.5", 0, "3", "2.5"},
      {"1e20", 1, "100000000000000000000.0", "1E20"},
      {"-2.5e-7", 3, "-0.000", "-2.5E-7"},
      {"1", 20, "1.00000000000", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    ASSERT_EQ(zv_to_fixed_text(read(c.value), c.decimals, buffer, sizeof buffer), ZV_OK);
    EXPECT_STREQ(buffer, c.fixed);
    EXPECT_EQ(textOf(read(c.value)), c.shortest);
  }
  // The room for the text and its 0, exactly.
  EXPECT_EQ(zv_to_text(read("-85.3125"), buffer, 9), ZV_OK);
  // The text has 8 characters, so 8 bytes leave no room for its final 0.
  EXPECT_EQ(zv_to_text(read("-85.3125"), buffer, 8), ZV_BUFFER_TOO_SMALL);
  // "1.00" is 4 characters and needs 5 bytes.
  EXPECT_EQ(zv_to_fixed_text(read("1"), 2, buffer, 4), ZV_BUFFER_TOO_SMALL);
  // Too few decimals are refused, whereas too many, as in the last case above, are only reduced.
  EXPECT_EQ(zv_to_fixed_text(read("1"), -1, buffer, sizeof buffer), ZV_INVALID_ARGUMENT);
  EXPECT_EQ(zv_to_text(read("1"), nullptr, 10), ZV_INVALID_ARGUMENT);
  // The longest text of all fits ZV_TEXT_SIZE.
  EXPECT_EQ(zv_to_fixed_text(read("-1.7014118346E38"), 11, buffer, sizeof buffer), ZV_OK);
}

using Binary = zv_status (*)(zv_real, zv_real, zv_real*);
using Unary = zv_status (*)(zv_real, zv_real*);

// Exactly one of binary and unary is set, and the test calls whichever it is. b is null for a
// unary operation, and result is null when the status is a failure.
struct OperationCase {
  const char* name;
  Binary binary;
  Unary unary;
  const char* a;
  const char* b;
  zv_status status;
  const char* result;
};

TEST(CApi, OperationsGiveAStatusAndAResult) {
  // Results too small for the form are no failure: 1e-20 × 1e-20 is 1e-40, below 2^-128 (about
  // 2.9e-39), and gives 0 with ZV_OK, as exp of -100 does. Likewise 1 + 1e-13 stays 1, because the
  // next value after 1 is 2^-39 (about 1.8e-12) away. Overflow, by contrast, is a status. A
  // divisor or logarithm argument of -0 is treated as 0.
  const OperationCase cases[] = {
      {"add", zv_add, nullptr, "1", "2", ZV_OK, "3"},
      {"add", zv_add, nullptr, "1.7e38", "1.7e38", ZV_OUT_OF_RANGE, nullptr},
      {"add", zv_add, nullptr, "1", "1e-13", ZV_OK, "1"},
      {"sub", zv_sub, nullptr, "1", "1", ZV_OK, "0"},
      {"sub", zv_sub, nullptr, "-1.7e38", "1.7e38", ZV_OUT_OF_RANGE, nullptr},
      {"mul", zv_mul, nullptr, "1.5", "-4", ZV_OK, "-6"},
      {"mul", zv_mul, nullptr, "1e20", "1e20", ZV_OUT_OF_RANGE, nullptr},
      {"mul", zv_mul, nullptr, "1e-20", "1e-20", ZV_OK, "0"},
      {"div", zv_div, nullptr, "1", "3", ZV_OK, "0.333333333333"},
      {"div", zv_div, nullptr, "1", "0", ZV_DIVISION_BY_ZERO, nullptr},
      {"div", zv_div, nullptr, "0", "0", ZV_DIVISION_BY_ZERO, nullptr},
      {"div", zv_div, nullptr, "-1e-30", "-0", ZV_DIVISION_BY_ZERO, nullptr},
      {"div", zv_div, nullptr, "1e30", "1e-30", ZV_OUT_OF_RANGE, nullptr},
      {"negate", nullptr, zv_negate, "2.5", nullptr, ZV_OK, "-2.5"},
      {"negate", nullptr, zv_negate, "0", nullptr, ZV_OK, "0"},
      {"abs", nullptr, zv_abs, "-3", nullptr, ZV_OK, "3"},
      {"abs", nullptr, zv_abs, "-0", nullptr, ZV_OK, "0"},
      {"frac", nullptr, zv_frac, "-2.75", nullptr, ZV_OK, "-0.75"},
      {"frac", nullptr, zv_frac, "-2", nullptr, ZV_OK, "0"},
      {"sin", nullptr, zv_sin, "0", nullptr, ZV_OK, "0"},
      {"sin", nullptr, zv_sin, "1.57079632679", nullptr, ZV_OK, "1"},
      {"cos", nullptr, zv_cos, "0", nullptr, ZV_OK, "1"},
      {"ln", nullptr, zv_ln, "1", nullptr, ZV_OK, "0"},
      {"ln", nullptr, zv_ln, "0", nullptr, ZV_NOT_POSITIVE, nullptr},
      {"ln", nullptr, zv_ln, "-1", nullptr, ZV_NOT_POSITIVE, nullptr},
      {"ln", nullptr, zv_ln, "-0", nullptr, ZV_NOT_POSITIVE, nullptr},
      {"exp", nullptr, zv_exp, "0", nullptr, ZV_OK, "1"},
      {"exp", nullptr, zv_exp, "100", nullptr, ZV_OUT_OF_RANGE, nullptr},
      {"exp", nullptr, zv_exp, "-100", nullptr, ZV_OK, "0"},
  };
  for (const OperationCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.a + (c.b ? std::string(" ") + c.b : ""));
    // Kept beside result, so that a failing operation can be shown to have left all 48 bits as
    // they were.
    const zv_real untouched = fromBits(0xfedcba987654);
    zv_real result = untouched;
    const zv_status status =
        c.binary ? c.binary(read(c.a), read(c.b), &result) : c.unary(read(c.a), &result);
    ASSERT_EQ(status, c.status);
    if (c.result != nullptr) {
      EXPECT_EQ(textOf(result), c.result);
    } else {
      EXPECT_EQ(bitsOf(result), bitsOf(untouched)) << "changed on failure";
    }
    // The missing output is reported before any failure of the operation itself: 1 / 0 without
    // room gives ZV_INVALID_ARGUMENT, not ZV_DIVISION_BY_ZERO.
    const zv_status withoutRoom =
        c.binary ? c.binary(read(c.a), read(c.b), nullptr) : c.unary(read(c.a), nullptr);
    EXPECT_EQ(withoutRoom, ZV_INVALID_ARGUMENT);
  }
}

TEST(CApi, ComparisonIsExactAndZerosAreEqual) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  } cases[] = {
      {"1", "2", -1},   {"2", "1", 1},  {"-1", "1", -1},
      {"-2", "-1", -1}, {"0", "-0", 0}, {"1.00000000001", "1", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " " + c.b);
    // 7 is none of the orders -1, 0 and 1, so a call that wrote nothing would not pass.
    int order = 7;
    ASSERT_EQ(zv_compare(read(c.a), read(c.b), &order), ZV_OK);
    EXPECT_EQ(order, c.order);
  }
  // A zero of the exponent field 0 with other bits set equals 0.
  int order = 7;
  EXPECT_EQ(zv_compare(fromBits(0x7fffffffff00), read("0"), &order), ZV_OK);
  EXPECT_EQ(order, 0);
  EXPECT_EQ(zv_compare(read("1"), read("2"), nullptr), ZV_INVALID_ARGUMENT);
}

// Every pattern with exponent field e is ±2^(e−129) × (1 + f / 2^39), or 0 for e = 0; the double
// and the double back give it, a zero as +0 (all bits clear), and its text reads back.
TEST(CApi, SixByteFormRoundTripsOverEveryExponentField) {
  // The fixed seed gives the same patterns on each run, so a failure can be repeated.
  std::mt19937_64 random(48);
  for (int field = 0; field < 256; ++field) {
    SCOPED_TRACE(field);
    for (int i = 0; i < 200; ++i) {
      // The sign and the 39 fraction bits are random; the mask clears the lowest byte, which then
      // takes the exponent field.
      const std::uint64_t bits = (random() & 0xffffffffff00u) | static_cast<unsigned>(field);
      const zv_real value = fromBits(bits);
      const bool negative = (bits >> 47) != 0;
      const std::uint64_t kept = field == 0 ? 0 : bits;
      const double d = zv_to_double(value);
      if (field == 0) {
        ASSERT_EQ(d, 0.0);
        // 0.0 and -0.0 compare equal, so the sign needs a check of its own; many of these patterns
        // have bit 47 set.
        ASSERT_FALSE(std::signbit(d));
      } else {
        const double fraction = static_cast<double>((bits >> 8) & 0x7fffffffffu);
        // With field 129 and a fraction of 2^38 this is (1 + 0.5) × 2^0 = 1.5. The 40 significant
        // bits fit a double's 53, so the comparison can be exact.
        const double expected = std::ldexp(1 + std::ldexp(fraction, -39), field - 129);
        ASSERT_EQ(d, negative ? -expected : expected) << std::hex << bits;
      }
      zv_real back{};
      ASSERT_EQ(zv_from_double(d, &back), ZV_OK);
      ASSERT_EQ(bitsOf(back), field == 0 ? 0 : bits) << std::hex << bits;
      // Twelve digits hold most values of 40 significant bits but not all; the others come
      // back as the nearest value to their twelve digits.
      ASSERT_EQ(zv_from_text(textOf(value).c_str(), &back), ZV_OK) << textOf(value);
      if (bitsOf(back) != kept) {
        // Twelve digits are off by at most 5e-12 of the value, and rounding to 40 bits adds at
        // most 2^-40, about 9e-13; together they stay below 1e-11.
        ASSERT_NEAR(zv_to_double(back), d, std::fabs(d) * 1e-11) << textOf(value);
      }
    }
  }
}

// The rows of zvalue-table --trace on the evaluation table and a few lines that are no pair,
// each split at its tabs.
std::vector<std::vector<std::string>> tableRows() {
  // The doubled backslashes reach the shell's printf as \n, which appends two lines: one whose
  // betta is no number and one whose c has too large an exponent. The quotes let the paths contain
  // spaces. The UTF-8 locale matters because the answers are compared with text_utf8.
  const std::string command = std::string("{ cat '") + ZVALUE_EVALUATION_TABLE +
                              "'; printf 'abc 1\\n1 1e99\\n'; } | LC_ALL=C.UTF-8 '" +
                              ZVALUE_TABLE_PROGRAM + "' --trace 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  std::string out;
  char block[4096];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, pipe)) > 0;) out.append(block, n);
  pclose(pipe);
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> cells;
    std::size_t start = 0;
    // An empty cell between two tabs is kept, so that column numbers stay the same in each row:
    // "a", tab, tab, "b" gives three cells. What follows the last tab is added after the loop,
    // even when it is empty.
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      cells.push_back(line.substr(start, tab - start));
    cells.push_back(line.substr(start));
    rows.push_back(cells);
  }
  return rows;
}

// A mapping of the test's own, so that the library's names are not checked against themselves. It
// differs from zv_branch_name for ZV_BRANCH_NONE: the table writes "invalid" there, the library
// gives an empty name.
const char* branchName(zv_branch branch) {
  switch (branch) {
    case ZV_BRANCH_EQUAL:
      return "equal";
    case ZV_BRANCH_GREATER:
      return "greater";
    case ZV_BRANCH_SMALLER:
      return "smaller";
    case ZV_BRANCH_NONE:
      break;
  }
  return "invalid";
}

std::string hexOf(zv_real value) {
  // Twelve digits and the final 0. Leading zeros are kept, so 1 is 000000000081.
  char hex[13];
  std::snprintf(hex, sizeof hex, "%012llx", static_cast<unsigned long long>(bitsOf(value)));
  return hex;
}

// Each row of zvalue-table on the evaluation table: betta, c, branch, x, z, then each step's
// shortest text and bit pattern, "out of range" where the evaluation left the range.
TEST(CApi, EvaluationGivesTheRowsOfZvalueTable) {
  const auto rows = tableRows();
  // Without this, a program that failed to run would leave no rows, and the loop below would pass
  // without checking anything.
  ASSERT_GT(rows.size(), 40u);
  ASSERT_EQ(rows[0].size(), 5u + 2 * ZV_STEP_COUNT);
  for (int i = 0; i < ZV_STEP_COUNT; ++i) {
    // After the five leading columns each step has two, its text at 5 + 2i and its bits at 6 + 2i;
    // step 0 is in columns 5 and 6.
    EXPECT_EQ(rows[0][5 + 2 * i], std::string("step.") + zv_step_name(i));
  }
  EXPECT_EQ(zv_step_name(ZV_STEP_COUNT), nullptr);
  EXPECT_EQ(zv_step_name(-1), nullptr);
  // Counts the rows by outcome, with the enumerator as the index; a further outcome would need a
  // larger array.
  std::array<int, 5> outcomes{};
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const auto& row = rows[r];
    SCOPED_TRACE(row[0] + " " + row[1]);
    zv_evaluation e;
    ASSERT_EQ(zv_evaluate_text(row[0].c_str(), row[1].c_str(), ZV_WITH_STEPS, &e), ZV_OK);
    ++outcomes[e.outcome];
    EXPECT_EQ(branchName(e.branch), row[2]);
    // Left out for ZV_BRANCH_NONE, where the library's empty name and the table's "invalid"
    // differ.
    if (e.branch != ZV_BRANCH_NONE) {
      EXPECT_EQ(zv_branch_name(e.branch), row[2]);
    }
    EXPECT_EQ(e.has_x ? textOf(e.x) : "", row[3]);
    EXPECT_EQ(e.text_utf8, row[4]);
    // A row without a branch, such as that of abc, has no step columns to compare and no pair of
    // values to evaluate again.
    if (e.branch == ZV_BRANCH_NONE) continue;
    for (int i = 0; i < ZV_STEP_COUNT; ++i) {
      SCOPED_TRACE(zv_step_name(i));
      const zv_step& step = e.steps[i];
      // A step that was not reached has two empty cells; one that left the range has its text but
      // no bits.
      const std::string text = step.state == ZV_STEP_HAS_VALUE    ? textOf(step.value)
                               : step.state == ZV_STEP_LEFT_RANGE ? "out of range"
                                                                  : "";
      EXPECT_EQ(text, row[5 + 2 * i]);
      EXPECT_EQ(step.state == ZV_STEP_HAS_VALUE ? hexOf(step.value) : "", row[6 + 2 * i]);
    }
    // The same from the values, and without the steps.
    zv_evaluation fromValues;
    ASSERT_EQ(zv_evaluate(e.betta, e.c, 0, &fromValues), ZV_OK);
    EXPECT_EQ(fromValues.outcome, e.outcome);
    EXPECT_EQ(bitsOf(fromValues.z), bitsOf(e.z));
    EXPECT_STREQ(fromValues.text_cp866, e.text_cp866);
    // Flags of 0 ask for no steps, so the state must say so, whatever the evaluation computed.
    EXPECT_EQ(fromValues.steps[ZV_STEP_BETTA_RAD].state, ZV_STEP_NOT_REACHED);
  }
  // Every outcome is on the table.
  for (int outcome = ZV_OUTCOME_VALUE; outcome <= ZV_OUTCOME_BAD_C; ++outcome) {
    EXPECT_GT(outcomes[static_cast<std::size_t>(outcome)], 0) << "outcome " << outcome;
  }
}

TEST(CApi, OutcomesAndBranchesHaveTheirNames) {
  const struct {
    zv_outcome outcome;
    const char* name;
  } outcomes[] = {{ZV_OUTCOME_VALUE, "value"},
                  {ZV_OUTCOME_NO_VALUE, "no value"},
                  {ZV_OUTCOME_OUT_OF_RANGE, "out of range"},
                  {ZV_OUTCOME_BAD_BETTA, "bad betta"},
                  {ZV_OUTCOME_BAD_C, "bad c"}};
  for (const auto& row : outcomes) EXPECT_STREQ(zv_outcome_name(row.outcome), row.name);
  const struct {
    zv_branch branch;
    const char* name;
  } branches[] = {{ZV_BRANCH_NONE, ""},
                  {ZV_BRANCH_EQUAL, "equal"},
                  {ZV_BRANCH_GREATER, "greater"},
                  {ZV_BRANCH_SMALLER, "smaller"}};
  for (const auto& row : branches) EXPECT_STREQ(zv_branch_name(row.branch), row.name);
  // Branches have one value fewer than outcomes, so they are tried with one less: 4 is the first
  // number past them, as 5 is for outcomes. 256 would pass as 0, "value", if the number were cut
  // to a byte.
  for (const int unknown : {5, 7, 8, 256, -1}) {
    EXPECT_EQ(zvalueOutcomeNameOf(unknown), nullptr) << unknown;
    EXPECT_EQ(zvalueBranchNameOf(unknown - 1), nullptr) << unknown - 1;
  }
  // Known numbers by the same way through C, which shows that the nulls above come from the
  // numbers.
  EXPECT_STREQ(zvalueOutcomeNameOf(ZV_OUTCOME_BAD_C), "bad c");
  EXPECT_STREQ(zvalueBranchNameOf(ZV_BRANCH_SMALLER), "smaller");
}

TEST(CApi, EvaluationOutcomesAndTexts) {
  // When both texts are bad, betta decides: abc with 1e99 reports the syntax error of betta, not
  // the exponent of c. The CP866 texts are written as byte escapes because this source is in
  // UTF-8.
  struct Case {
    const char* betta;
    const char* c;
    zv_outcome outcome;
    zv_status fault;
    const char* utf8;
    const char* cp866;
  } cases[] = {
      {"30", "10", ZV_OUTCOME_VALUE, ZV_OK, "-85.31", "-85.31"},
      {"0", "5", ZV_OUTCOME_NO_VALUE, ZV_OK, "Не существует",
       "\x8d\xa5 \xe1\xe3\xe9\xa5\xe1\xe2\xa2\xe3\xa5\xe2"},
      {"1e20", "0", ZV_OUTCOME_OUT_OF_RANGE, ZV_OK, "Вне диапазона",
       "\x82\xad\xa5 \xa4\xa8\xa0\xaf\xa0\xa7\xae\xad\xa0"},
      {"abc", "1e99", ZV_OUTCOME_BAD_BETTA, ZV_SYNTAX, "", ""},
      {"1", "1e99", ZV_OUTCOME_BAD_C, ZV_EXPONENT, "", ""},
      {" 1 ", " 2.0e99 ", ZV_OUTCOME_BAD_C, ZV_EXPONENT, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.betta) + " " + c.c);
    zv_evaluation e;
    ASSERT_EQ(zv_evaluate_text(c.betta, c.c, 0, &e), ZV_OK);
    EXPECT_EQ(e.outcome, c.outcome);
    EXPECT_EQ(e.fault, c.fault);
    EXPECT_STREQ(e.text_utf8, c.utf8);
    EXPECT_STREQ(e.text_cp866, c.cp866);
    if (c.fault != ZV_OK) {
      EXPECT_EQ(e.branch, ZV_BRANCH_NONE);
      EXPECT_FALSE(e.has_x);
    }
  }
  zv_evaluation e;
  // A flag bit that is not known is refused, not ignored.
  EXPECT_EQ(zv_evaluate(read("1"), read("2"), 4, &e), ZV_INVALID_ARGUMENT);
  zv_evaluation withTexts;
  ASSERT_EQ(zv_evaluate(read("30"), read("10"), 0, &withTexts), ZV_OK);
  ASSERT_EQ(zv_evaluate(read("30"), read("10"), ZV_WITHOUT_TEXTS, &e), ZV_OK);
  EXPECT_STREQ(e.text_utf8, "");
  EXPECT_STREQ(e.text_cp866, "");
  EXPECT_EQ(bitsOf(e.z), bitsOf(withTexts.z)) << "the value all the same";
  EXPECT_EQ(zv_evaluate(read("1"), read("2"), 0, nullptr), ZV_INVALID_ARGUMENT);
  EXPECT_EQ(zv_evaluate_text(nullptr, "2", 0, &e), ZV_INVALID_ARGUMENT);
  EXPECT_EQ(zv_evaluate_text("1", nullptr, 0, &e), ZV_INVALID_ARGUMENT);
  // Only the first 2 bytes of "30 10" belong to betta; the whole text would be two numbers and a
  // syntax error.
  EXPECT_EQ(zv_evaluate_text_n("30 10", 2, "10", 2, 0, &e), ZV_OK);
  EXPECT_STREQ(e.text_utf8, "-85.31");
}

// Compares field by field, since memcmp would also see padding and whatever lies after a text's
// final 0. Step values are compared whatever the state, so a step that was not reached must also
// have a fixed value.
bool sameEvaluation(const zv_evaluation& a, const zv_evaluation& b) {
  for (int i = 0; i < ZV_STEP_COUNT; ++i) {
    if (a.steps[i].state != b.steps[i].state ||
        bitsOf(a.steps[i].value) != bitsOf(b.steps[i].value))
      return false;
  }
  return a.outcome == b.outcome && a.branch == b.branch && bitsOf(a.x) == bitsOf(b.x) &&
         bitsOf(a.z) == bitsOf(b.z) && std::strcmp(a.text_utf8, b.text_utf8) == 0 &&
         std::strcmp(a.text_cp866, b.text_cp866) == 0;
}

// Threads evaluating at once give what one thread gives; under ThreadSanitizer (make
// test-capi-threads) any shared state would be reported.
TEST(CApi, ThreadsEvaluateAtOnce) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::ifstream table(ZVALUE_EVALUATION_TABLE);
  // Takes the first two words of each line and skips the rest of it. A line, even a comment, needs
  // at least two words, because >> would otherwise take c from the next line.
  for (std::string betta, c; table >> betta >> c;) {
    if (betta[0] != '#') pairs.emplace_back(betta, c);
    table.ignore(1 << 16, '\n');
  }
  ASSERT_GT(pairs.size(), 40u);
  // Filled before the first thread starts and only read afterwards, so the threads can share it
  // without a lock.
  std::vector<zv_evaluation> expected(pairs.size());
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    zv_evaluate_text(pairs[i].first.c_str(), pairs[i].second.c_str(), ZV_WITH_STEPS, &expected[i]);
  }
  constexpr int kThreads = 8;
  // Each thread adds only to its own element, so no lock is needed, and the main thread reads them
  // after joining.
  std::array<int, kThreads> mismatches{};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop goes on changing it while the threads run; the rest
    // is shared by reference and lives until they are joined.
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        for (std::size_t i = 0; i < pairs.size(); ++i) {
          // Thread t starts 5t pairs further on, so thread 3 begins at pair 15 and different
          // inputs tend to be evaluated at the same moment.
          const std::size_t k = (i + static_cast<std::size_t>(t) * 5) % pairs.size();
          zv_evaluation e;
          zv_evaluate_text(pairs[k].first.c_str(), pairs[k].second.c_str(), ZV_WITH_STEPS, &e);
          if (!sameEvaluation(e, expected[k])) ++mismatches[t];
        }
      }
    });
  }
  // Must come before the counts are read and before the vectors go out of scope; destroying a
  // thread that was not joined would end the program.
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

TEST(CApi, TheHeaderCompilesAsC) {
  EXPECT_EQ(zvalueHeaderInC(), 0);
}

}  // namespace
