// The C++ header over the C API: values, operators on results, evaluate() of a pair and of
// arrays, the names of outcomes and branches, and the table session.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <vector>
#include <zvalue/zvalue.hpp>

namespace {

// Checks the wrapper by parsing operands from decimal text and comparing exact texts, statuses and
// exception types. This helper unwraps the parse result, so a literal that does not parse throws
// instead of yielding a value. The array test takes evaluation of a single pair as its reference
// and compares the two slot by slot. Tests share no state; call order matters only for a table
// session, which takes input until it is ended.
zv::real number(std::string_view text) {
  return zv::real::from_text(text).value();
}

TEST(CppHeader, OperatorsGiveResultsThatPassOnTheFirstFailure) {
  const auto sum = number("1") + number("2");
  // ASSERT leaves the test on failure, so the dereference of the result below is never reached
  // without a value.
  ASSERT_TRUE(sum);
  EXPECT_EQ(sum->text(), "3");
  EXPECT_EQ((number("1") / number("0")).status(), ZV_DIVISION_BY_ZERO);
  // A failed operand fails the whole expression with its own status.
  const zv::result<zv::real> formula =
      (number("1e20") * number("1e20")) + number("1") / number("0");
  // Both sides of the sum fail: 1e20 * 1e20 = 1e40 is out of range and 1 / 0 divides by zero. C++
  // does not fix which side of + runs first, so the left status has to win by position, not by
  // time.
  EXPECT_EQ(formula.status(), ZV_OUT_OF_RANGE);
  EXPECT_THROW(formula.value(), zv::error);
  EXPECT_EQ(formula.value_or(number("7")).text(), "7");
  EXPECT_EQ((-number("2.5")).text(), "-2.5");
  EXPECT_EQ(zv::abs(number("-3")).text(), "3");
  // The fraction keeps the sign: -2.75 loses -2 and leaves -0.75, where rounding down to -3 would
  // leave 0.25.
  EXPECT_EQ(zv::frac(number("-2.75")).text(), "-0.75");
  EXPECT_EQ(zv::ln(number("0")).status(), ZV_NOT_POSITIVE);
  EXPECT_EQ(zv::exp(number("0"))->text(), "1");
  EXPECT_EQ(zv::cos(number("0")).text(), "1");
  EXPECT_EQ(zv::sin(number("0")).text(), "0");
}

TEST(CppHeader, ValuesCompareAndConvert) {
  EXPECT_LT(number("1"), number("2"));
  EXPECT_EQ(number("0"), number("-0"));
  // The operands differ by 1e-11, so parsing must keep at least that much precision near 1.
  EXPECT_NE(number("1"), number("1.00000000001"));
  EXPECT_GE(number("2"), number("2"));
  EXPECT_EQ(number("-85.3125").fixed(2), "-85.31");
  // 0.3125 is 5/16, a finite binary fraction, so exact comparison of doubles is sound here.
  EXPECT_EQ(number("-85.3125").to_double(), -85.3125);
  EXPECT_EQ(zv::real::from_double(1e39).status(), ZV_OUT_OF_RANGE);
  EXPECT_EQ(zv::real::from_text("1,5").status(), ZV_SYNTAX);
  EXPECT_THROW(number("1").fixed(-1), std::invalid_argument);
  EXPECT_EQ(zv::real().text(), "0");
  EXPECT_EQ(zv::version(), ZVALUE_PROJECT_VERSION);
}

TEST(CppHeader, EvaluateFromValuesAndTexts) {
  const zv::evaluation e = zv::evaluate(number("30"), number("10"), true);
  EXPECT_EQ(e.outcome(), ZV_OUTCOME_VALUE);
  EXPECT_EQ(e.branch(), ZV_BRANCH_GREATER);
  EXPECT_EQ(e.text(), "-85.31");
  EXPECT_EQ(e.x()->text(), "30");
  EXPECT_EQ(e.z()->fixed(2), "-85.31");
  EXPECT_EQ(zv::evaluation::step_name(ZV_STEP_Z), "z");
  EXPECT_EQ(e.step(ZV_STEP_Z).state, ZV_STEP_HAS_VALUE);
  // The count is one past the last step, the smallest index that must be refused.
  EXPECT_THROW(e.step(ZV_STEP_COUNT), std::out_of_range);

  const zv::evaluation none = zv::evaluate("0", "5");
  EXPECT_EQ(none.outcome(), ZV_OUTCOME_NO_VALUE);
  EXPECT_FALSE(none.z());
  EXPECT_EQ(none.text(), "Не существует");
  // A 0 byte inside a text is a separator, not its end.
  const zv::evaluation bad = zv::evaluate("30", std::string_view("1\0"
                                                                 "0",
                                                                 3));
  // The explicit length 3 carries the bytes '1', 0, '0'. Reading that stopped at the 0 byte would
  // see a valid "1" and report no fault.
  EXPECT_EQ(bad.outcome(), ZV_OUTCOME_BAD_C);
  EXPECT_EQ(bad.fault(), ZV_SYNTAX);
}

// Each pair of the arrays as zv::evaluate gives it from its values, with the names of its
// outcome and branch.
TEST(CppHeader, EvaluateArrayAndTheNamesOfItsResults) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double betta, c;
    zv_outcome outcome;
    zv_branch branch;
    std::string_view outcomeName, branchName;
  } cases[] = {
      {30, 10, ZV_OUTCOME_VALUE, ZV_BRANCH_GREATER, "value", "greater"},
      {2.5, 2.5, ZV_OUTCOME_VALUE, ZV_BRANCH_EQUAL, "value", "equal"},
      {0, 5, ZV_OUTCOME_NO_VALUE, ZV_BRANCH_SMALLER, "no value", "smaller"},
      {1e30, 1, ZV_OUTCOME_OUT_OF_RANGE, ZV_BRANCH_GREATER, "out of range", "greater"},
      {kNaN, 1, ZV_OUTCOME_BAD_BETTA, ZV_BRANCH_NONE, "bad betta", ""},
      {1, 1e39, ZV_OUTCOME_BAD_C, ZV_BRANCH_NONE, "bad c", ""},
  };
  constexpr std::size_t count = std::size(cases);
  std::vector<double> betta, c;
  for (const auto& row : cases) {
    betta.push_back(row.betta);
    c.push_back(row.c);
  }
  // Outputs are sized before the call because the function gets bare pointers and one shared
  // count.
  std::vector<zv_outcome> outcome(count);
  std::vector<zv_branch> branch(count);
  std::vector<double> x(count), z(count);
  zv::evaluate_array(betta.data(), c.data(), count, outcome.data(), branch.data(), x.data(),
                     z.data());
  for (std::size_t i = 0; i < count; ++i) {
    const auto& row = cases[i];
    SCOPED_TRACE(testing::Message() << row.betta << ", " << row.c);
    EXPECT_EQ(outcome[i], row.outcome);
    EXPECT_EQ(branch[i], row.branch);
    EXPECT_EQ(zv::outcome_name(outcome[i]), row.outcomeName);
    EXPECT_EQ(zv::branch_name(branch[i]), row.branchName);
    // Without a branch an input was unusable, and 1e39 would make from_double(...).value() below
    // throw, so these rows are checked for NaN and skipped.
    if (row.branch == ZV_BRANCH_NONE) {
      EXPECT_TRUE(std::isnan(x[i]) && std::isnan(z[i]));
      continue;
    }
    const zv::evaluation e = zv::evaluate(zv::real::from_double(row.betta).value(),
                                          zv::real::from_double(row.c).value());
    EXPECT_EQ(e.outcome(), row.outcome);
    // The single evaluation shows a missing number as an empty result, the arrays as NaN. NaN
    // equals nothing, itself included, so that case needs isnan.
    if (e.x()) {
      EXPECT_EQ(x[i], e.x()->to_double());
    } else {
      EXPECT_TRUE(std::isnan(x[i]));
    }
    if (e.z()) {
      EXPECT_EQ(z[i], e.z()->to_double());
    } else {
      EXPECT_TRUE(std::isnan(z[i]));
    }
  }
  EXPECT_EQ(z[0], zv::evaluate("30", "10").z()->to_double());

  // Only the outcomes asked for; no pairs need no arrays; no betta for a pair writes nothing.
  std::vector<zv_outcome> only(count);
  zv::evaluate_array(betta.data(), c.data(), count, only.data());
  EXPECT_EQ(only, outcome);
  zv::evaluate_array(nullptr, nullptr, 0, nullptr);
  // Preset so that any different outcome written before the throw would show.
  zv_outcome untouched = ZV_OUTCOME_BAD_C;
  try {
    zv::evaluate_array(nullptr, c.data(), 1, &untouched);
    ADD_FAILURE() << "no zv::error";
  } catch (const zv::error& failure) {
    EXPECT_EQ(failure.status(), ZV_INVALID_ARGUMENT);
  }
  EXPECT_EQ(untouched, ZV_OUTCOME_BAD_C);
  EXPECT_THROW(zv::evaluate_array(betta.data(), nullptr, 1, nullptr), zv::error);
  // The values that the enumeration holds beyond its names.
  for (const int unnamed : {5, 6, 7}) {
    // For an enumeration without a fixed underlying type, a cast is defined only within the bits
    // its names need.
    EXPECT_THROW(zv::outcome_name(static_cast<zv_outcome>(unnamed)), std::out_of_range);
  }
}

// Receives the session's three output streams. Each method appends, so text may arrive in any
// number of pieces.
struct TableTexts {
  std::string out, err, notes;
  void rows(std::string_view text) { out += text; }
  void message(std::string_view text) { err += text; }
  void note(std::string_view text) { notes += text; }
};

TEST(CppHeader, ATableSessionEndsWithItsObjectOrOnce) {
  TableTexts texts;
  zv_table_options options{};
  options.form = ZV_TABLE_DECIMAL_COMMA;
  {
    zv::table_session<TableTexts> session(texts, &options);
    // The chunk ends inside a number: "0,5;1" and then "0" must join to c = 10, as the expected
    // row shows, so feeds need not match line ends.
    session.feed("Угол;c\r\n0,5;1");
    session.feed("0\r\n");
    EXPECT_EQ(session.end(), 0);
    EXPECT_THROW(session.feed("1 2\n"), std::logic_error);
  }
  EXPECT_EQ(texts.out, "betta;c;branch;x;z\r\n0,5;10;smaller;0,499980961532;-0,56\r\n");
  EXPECT_EQ(texts.notes, "zvalue-table: (standard input):1: header: Угол, c\n");
  TableTexts unended;
  { zv::table_session<TableTexts>(unended).feed("x\n"); }
  // This session was never ended explicitly, so its row has to be out by the time the temporary is
  // destroyed.
  EXPECT_EQ(unended.out, "betta\tc\tbranch\tx\tz\nx\t\tinvalid\t\t\n");
  EXPECT_EQ(unended.err, "zvalue-table: (standard input):1: betta is not a number: x\n");
  // c_field is still 0 from the empty initializer, and one field number without the other makes
  // the constructor throw.
  options.betta_field = 1;
  EXPECT_THROW(zv::table_session<TableTexts>(texts, &options), zv::error);
}

}  // namespace
