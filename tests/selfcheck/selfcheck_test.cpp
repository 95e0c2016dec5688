// The self-check's stream with every result checked against MPFR, and its digests: a target
// that prints the committed digest computed the same results as these checked ones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "checking/mpfr_oracle.h"
#include "checking/selfcheck_stream.h"

namespace zvalue::selfcheck {
namespace {

using testing::differenceInUnits;
using testing::Mpfr;
using testing::referenceProduct;
using testing::referenceQuotient;
using testing::referenceSum;
using testing::setFromReal;
using testing::toReal;

// Precision in bits of the exact function values. It is the working precision of exactFunction's
// last step only: the argument reduction before it is rounded to `real` at every operation.
constexpr mpfr_prec_t kFunctionPrecision = 128;
// How far the functions may lie from their exact value beyond the half unit of rounding: their
// error before the one rounding, in units of the last place.
const double kFunctionSlack = std::ldexp(1.0, -20);
// The same for reading and scaling: the power of ten formed by up to three rounded products,
// then one rounded operation.
constexpr double kDecimalSlack = 3.5;

// Exact, in pieces of 32 bits: an unsigned long may have no more.
void setFromUnsigned(mpfr_t out, std::uint64_t v) {
  // The upper half goes in first and is shifted up by 32 bits, then the lower half is added: for
  // 2^32 + 5 that is 1, then 4294967296, then 4294967301. This is exact only if `out` has at least
  // 64 bits of precision.
  mpfr_set_ui(out, static_cast<unsigned long>(v >> 32), MPFR_RNDN);
  mpfr_mul_2ui(out, out, 32, MPFR_RNDN);
  mpfr_add_ui(out, out, static_cast<unsigned long>(v & 0xffffffff), MPFR_RNDN);
}

maybeReal rounded(const mpfr_t exact) {
  return toReal(exact);
}

// What one operation of `real` makes of an MPFR operation on exact operands.
maybeReal referenceUnary(real a, int (*f)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t)) {
  // The operand is converted without loss and f does its work in MPFR, so the only rounding to
  // `real` is the one at the end.
  Mpfr x, r;
  setFromReal(x.v, a);
  f(r.v, x.v, MPFR_RNDN);
  return rounded(r.v);
}
// mpfr_trunc takes no rounding mode; this gives it the signature that referenceUnary calls
// through.
int mpfrTrunc(mpfr_ptr r, mpfr_srcptr x, mpfr_rnd_t) {
  return mpfr_trunc(r, x);
}

// The sine's reduction as `real` operations, each one by the reference, then the exact sine of
// the reduced argument; `defined` false for a logarithm of a value that is not positive.
bool exactFunction(char f, real t, mpfr_t out) {
  // The letters are 'l' for the logarithm, 'e' for the exponential and 'c' for the cosine; any
  // other letter is taken as the sine. `out` is left unset when the result is false.
  Mpfr x(64);
  if (f == 'l') {
    if (t.isZero() || t.isNegative()) return false;
    setFromReal(x.v, t);
    mpfr_log(out, x.v, MPFR_RNDN);
    return true;
  }
  if (f == 'e') {
    setFromReal(x.v, t);
    mpfr_exp(out, x.v, MPFR_RNDN);
    // Beyond MPFR's own exponent range: any value beyond the largest `real` stands for it.
    if (mpfr_inf_p(out)) mpfr_set_ui_2exp(out, 1, 1000, MPFR_RNDN);
    return true;
  }
  // The cosine is the sine of pi/2 - t. The reduction is rounded step by step because those
  // roundings belong to the expected result: the exact sine of a large t itself would be a
  // different number.
  real u = f == 'c' ? *referenceSum(halfPi, t, true) : t;
  // At a full turn or more, only the fraction of a turn is kept, with its sign. For u = -7 the
  // quotient is about -1.114, its fraction -0.114, and u becomes about -0.717.
  if (*referenceUnary(u, mpfr_abs) >= twoPi) {
    const real quotient = *referenceQuotient(u, twoPi);
    u = *referenceProduct(twoPi, *referenceUnary(quotient, mpfr_frac));
  }
  // Now u is brought into the first quarter turn. From -0.717 it goes to 5.566; that is at least
  // pi, so the sign is noted and u becomes 2.425; that is at least pi/2, so u becomes 0.717. The
  // sine 0.657 is then negated, which is the sine of -7.
  if (u.isNegative()) u = *referenceSum(u, twoPi, false);
  const bool negative = u >= pi;
  if (negative) u = *referenceSum(u, pi, true);
  if (u >= halfPi) u = *referenceSum(pi, u, true);
  setFromReal(x.v, u);
  mpfr_sin(out, x.v, MPFR_RNDN);
  if (negative) mpfr_neg(out, out, MPFR_RNDN);
  return true;
}

// Empty both for a logarithm that is not defined and for a value that toReal cannot represent.
maybeReal nearestFunction(char f, real t) {
  Mpfr exact(kFunctionPrecision);
  if (!exactFunction(f, t, exact.v)) return std::nullopt;
  return rounded(exact.v);
}

// An infinity compares beyond every finite value, so roundsWithin can order failures and numbers
// with the same two comparisons.
void setFromMaybe(mpfr_t out, maybeReal r, int signOfFailure) {
  if (r) {
    setFromReal(out, *r);
  } else {
    mpfr_set_inf(out, signOfFailure);
  }
}

// Whether `computed` is what rounding makes of some value within `slack` units of the last
// place of `exact` (for slack 0: exactly the rounded exact value). A failure stands for a value
// beyond the largest, on the side of exact's sign.
bool roundsWithin(maybeReal computed, const mpfr_t exact, double slack) {
  // Zero has no exponent to take a unit of the last place from, so it is compared exactly whatever
  // the slack. A failure then matches only a failure.
  if (slack == 0 || mpfr_zero_p(exact)) {
    const maybeReal expected = rounded(exact);
    return computed.has_value() == expected.has_value() &&
           (!computed || computed->bits() == expected->bits());
  }
  // MPFR's exponent belongs to a significand from 1/2 up to 1, so a unit of the last place is
  // 2^(exponent - kSignificandBits): 10 is 0.625 * 2^4 and has exponent 4. The ends get 1024 bits,
  // since delta is tiny beside `exact` and would be lost in a narrow sum.
  Mpfr delta(64), low(1024), high(1024), c(64);
  mpfr_set_d(delta.v, slack, MPFR_RNDN);
  mpfr_mul_2si(delta.v, delta.v, mpfr_get_exp(exact) - real::kSignificandBits, MPFR_RNDN);
  mpfr_sub(low.v, exact, delta.v, MPFR_RNDN);
  mpfr_add(high.v, exact, delta.v, MPFR_RNDN);
  const int sign = mpfr_sgn(exact);
  // Rounding keeps order, so a value within the slack must round to something between the rounded
  // ends. A failed `computed` passes only if the end on the side of exact's sign fails too.
  Mpfr lowest(64), highest(64);
  setFromMaybe(lowest.v, rounded(low.v), sign);
  setFromMaybe(highest.v, rounded(high.v), sign);
  setFromMaybe(c.v, computed, sign);
  return mpfr_lessequal_p(lowest.v, c.v) && mpfr_lessequal_p(c.v, highest.v);
}

// mpfr_cmp promises only the sign of its result; it is reduced to -1, 0 or 1 because the
// comparison check tests the order for equality.
int exactOrder(real a, real b) {
  Mpfr x, y;
  setFromReal(x.v, a);
  setFromReal(y.v, b);
  const int order = mpfr_cmp(x.v, y.v);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// The evaluation done again with the reference operations and the nearest function values, in
// the same order and with the same stops.
Answer referenceEvaluation(real betta, real c, Steps& s) {
  const int order = exactOrder(betta, c);
  const Answer::Branch branch = order == 0  ? Answer::equal
                                : order > 0 ? Answer::greater
                                            : Answer::smaller;
  const Answer outOfRange{Answer::outOfRange, real(), branch};
  const Answer noValue{Answer::noValue, real(), branch};
  const real k180 = real::fromInt(180);
  // The order is pi / (180 / angle), and it matters, as each division rounds: 90 gives 180 / 90 =
  // 2, then pi / 2. Zero is answered first, as it cannot be the divisor.
  const auto toRadians = [&](real angle) -> maybeReal {
    if (angle.isZero()) return real();
    const maybeReal divisor = referenceQuotient(k180, angle);
    return divisor ? maybeReal(referenceQuotient(pi, *divisor)) : maybeReal();
  };
  // In these helpers a missing operand gives a missing result, so a failure travels through a
  // chain of steps and can be tested once at its end.
  const auto product = [](maybeReal a, maybeReal b) {
    return a && b ? maybeReal(referenceProduct(*a, *b)) : maybeReal();
  };
  const auto sum = [](maybeReal a, maybeReal b, bool subtract) {
    return a && b ? maybeReal(referenceSum(*a, *b, subtract)) : maybeReal();
  };
  const auto quotient = [](maybeReal a, maybeReal b) {
    return a && b ? maybeReal(referenceQuotient(*a, *b)) : maybeReal();
  };
  const auto function = [](char f, maybeReal t) {
    return t ? nearestFunction(f, *t) : maybeReal();
  };

  // Cleared first, so that the steps after an early return stay empty; the evaluation check
  // compares empty steps as well.
  s = Steps{};
  s.bettaRad = toRadians(betta);
  if (!s.bettaRad) return outOfRange;
  // Only the order of the two inputs brings c into the result. For 30 and 30, x is 60; for 30 and
  // 10 it is 30; for 10 and 30 it is the cosine of 10 degrees times 10, about 9.848.
  s.x = order == 0  ? product(real::fromInt(2), betta)
        : order > 0 ? maybeReal(betta)
                    : product(function('c', s.bettaRad), betta);
  if (!s.x) return outOfRange;
  if (s.x->isZero()) return noValue;
  s.xRad = toRadians(*s.x);
  if (!s.xRad) return outOfRange;
  s.bettaSquare = product(betta, betta);
  s.sum = sum(s.bettaSquare, s.x, false);
  // These four are worked out ahead of the stops on the sum but kept in locals, and go into `s`
  // only once those stops are passed. Storing them here would fill steps that have to be empty
  // when the sum is missing or zero.
  const maybeReal square = product(s.x, s.x);
  const maybeReal lnSum = s.sum ? function('l', referenceUnary(*s.sum, mpfr_abs)) : maybeReal();
  const maybeReal lnSquare = function('l', square);
  const maybeReal cosine = function('c', s.xRad);
  if (!s.sum) return outOfRange;
  if (s.sum->isZero()) return noValue;
  s.lnSum = lnSum;
  // The cube root is the exponential of a third of the logarithm of |sum|, with the sign put back
  // afterwards: for -8, ln 8 is 2.079, a third is 0.693, its exponential is 2, and the root is -2.
  s.lnSumThird = product(lnSum, oneThird);
  const maybeReal root = function('e', s.lnSumThird);
  if (!root) return outOfRange;
  s.cubeRoot = s.sum->isNegative() ? referenceUnary(*root, mpfr_neg) : root;
  s.xSquare = square;
  s.lnXSquare = lnSquare;
  // Missing when the square is missing or zero. The square is recorded before this stop, the
  // cosine only after it.
  if (!lnSquare) return outOfRange;
  s.cosXRad = cosine;
  s.difference = sum(s.cosXRad, s.bettaSquare, true);
  s.quotient = quotient(s.difference, s.cubeRoot);
  s.z = sum(s.quotient, s.lnXSquare, false);
  // The one test for the cosine, the difference, the quotient and the last sum, as a failure in
  // any of them ends up here.
  if (!s.z) return outOfRange;
  return {Answer::value, *s.z, branch};
}

std::string describe(maybeReal r) {
  return testing::describe(r);
}

// Checks every call of the stream; keeps a count per entry point and the first few failures.
struct OracleCheck {
  // Indexed by the entry number that each check below passes to expect, from 0 for arithmetic to
  // 13 for the batch. The tests use the same numbers, so both must change together.
  std::array<long, 14> calls{};
  long failures = 0;
  std::string report;

  // Counts the call before looking at the outcome, so the counts show how much was checked and not
  // how much failed. The report stops at ten lines while `failures` goes on counting.
  void expect(bool ok, int entry, const std::string& what) {
    ++calls[static_cast<std::size_t>(entry)];
    if (ok) return;
    if (++failures <= 10) report += what + "\n";
  }

  void arithmetic(char op, real a, real b, maybeReal r) {
    const maybeReal expected = op == '+'   ? referenceSum(a, b, false)
                               : op == '-' ? referenceSum(a, b, true)
                               : op == '*' ? referenceProduct(a, b)
                                           : referenceQuotient(a, b);
    // Compared as descriptions, so that two missing results also agree.
    expect(describe(expected) == describe(r), 0,
           describe(a) + " " + op + " " + describe(b) + " gave " + describe(r) + ", not " +
               describe(expected));
  }
  void comparison(real a, real b, int order, bool equal) {
    const int expected = exactOrder(a, b);
    expect(order == expected && equal == (expected == 0), 1,
           "comparison of " + describe(a) + " and " + describe(b));
  }
  void parts(real a, real n, real m, real w, real f) {
    const bool ok = describe(n) == describe(referenceUnary(a, mpfr_neg)) &&
                    describe(m) == describe(referenceUnary(a, mpfr_abs)) &&
                    describe(w) == describe(referenceUnary(a, mpfrTrunc)) &&
                    describe(f) == describe(referenceUnary(a, mpfr_frac));
    expect(ok, 2, "negate, abs, trunc or frac of " + describe(a));
  }
  void fromInt(std::int64_t n, real r) {
    Mpfr exact;
    // The magnitude is formed in unsigned arithmetic, as that of the smallest int64, 2^63, does
    // not fit the signed type. For -5 it is 5, negated on the next line.
    setFromUnsigned(exact.v, n < 0 ? 0 - static_cast<std::uint64_t>(n) : n);
    if (n < 0) mpfr_neg(exact.v, exact.v, MPFR_RNDN);
    expect(roundsWithin(r, exact.v, 0), 3,
           "fromInt(" + std::to_string(n) + ") gave " + describe(r));
  }
  // 64 bits hold every double without rounding, so equality means that the conversion lost
  // nothing.
  void binary64(real a, double x) {
    Mpfr exact, converted(64);
    setFromReal(exact.v, a);
    mpfr_set_d(converted.v, x, MPFR_RNDN);
    expect(mpfr_equal_p(exact.v, converted.v) != 0, 4, "binary64 of " + describe(a));
  }
  void function(char f, real t, maybeReal r) {
    Mpfr exact(kFunctionPrecision);
    // Where the logarithm is not defined, the only right result is none.
    const bool ok = exactFunction(f, t, exact.v) ? roundsWithin(r, exact.v, kFunctionSlack) : !r;
    expect(ok, 5,
           std::string(1, f) + "(" + describe(t) + ") gave " + describe(r) + ", nearest " +
               describe(nearestFunction(f, t)));
  }
  void rounding(bool negative, int e, std::uint64_t high, std::uint64_t low, maybeReal r) {
    // The exact value is (high * 2^64 + low) * 2^e, negated if asked: high 1, low 0 and e -64 give
    // 1. Slack 0 then demands the correctly rounded result.
    Mpfr exact, part;
    setFromUnsigned(exact.v, high);
    mpfr_mul_2ui(exact.v, exact.v, 64, MPFR_RNDN);
    setFromUnsigned(part.v, low);
    mpfr_add(exact.v, exact.v, part.v, MPFR_RNDN);
    mpfr_mul_2si(exact.v, exact.v, e, MPFR_RNDN);
    if (negative) mpfr_neg(exact.v, exact.v, MPFR_RNDN);
    expect(roundsWithin(r, exact.v, 0), 6, "detail::roundPack gave " + describe(r));
  }
  void bytes(std::uint64_t pattern, const std::array<std::uint8_t, 6>& b, std::uint64_t back) {
    bool ok = back == pattern;
    // The lowest byte comes first: the pattern 0x010203040506 has 0x06 in b[0] and 0x01 in b[5].
    for (int i = 0; i < 6; ++i)
      ok = ok && b[static_cast<std::size_t>(i)] == ((pattern >> (8 * i)) & 0xff);
    expect(ok, 7, "bytes of " + describe(real::fromBits(pattern)));
  }
  void written(real a, int decimals, std::string_view text) {
    // Requests outside 0 to kMaxDecimals are checked as the nearest allowed count.
    const int count = decimals < 0 ? 0 : (decimals > kMaxDecimals ? kMaxDecimals : decimals);
    const std::string s(text);
    const int E = decimalDigits(a).E;
    // The text may be off by one unit of the last decimal or of the eleventh significant digit,
    // whichever is coarser: E 5 with 2 decimals allows 0.01, E 12 with 2 decimals allows 100. The
    // minus sign must follow the sign bit.
    const bool ok = !s.empty() && (s[0] == '-') == a.signBit() &&
                    differenceInUnits(s, a, std::max(-count, E - 10)) <= 1.0;
    expect(ok, 8, describe(a) + " written as " + s);
  }
  // The twelve digits are read as an integer times 10^(E - 11): 123450000000 with E 2 is 123.45.
  // Ten units of the twelfth digit are allowed, and the first digit must not be zero except for
  // zero itself, which has one fixed form.
  void digits(real a, const DigitString& ds) {
    std::string text;
    for (std::uint8_t d : ds.digits) text += static_cast<char>('0' + d);
    bool ok;
    if (a.isZero()) {
      ok = text == "000000000000" && ds.E == 0;
    } else {
      ok = ds.digits[0] >= 1 && ds.digits[0] <= 9 &&
           differenceInUnits(text + "e" + std::to_string(ds.E - 11), abs(a), ds.E - 11) <= 10.0;
    }
    expect(ok, 9, "digits of " + describe(a) + ": " + text + " E " + std::to_string(ds.E));
  }
  void read(std::string_view token, const std::optional<ConvertedNumber>& converted) {
    for (std::string_view odd : kOddTokens)
      if (token == odd) return;  // syntax, which the number text tests cover
    // The whole token must be consumed. Zero is tested apart with isZero, so its sign does not
    // matter here, while roundsWithin would compare the bits.
    Mpfr exact(512);
    const std::string s(token);
    const bool ok = mpfr_set_str(exact.v, s.c_str(), 10, MPFR_RNDN) == 0 && converted &&
                    converted->unconsumed == 0 &&
                    (mpfr_zero_p(exact.v) ? converted->value.isZero()
                                          : roundsWithin(converted->value, exact.v, kDecimalSlack));
    expect(ok, 10, s + " read as " + (converted ? describe(converted->value) : "nothing"));
  }
  // A negative power of ten has no finite binary form; at 512 bits its error is negligible beside
  // the slack.
  void scaled(real a, int n, maybeReal r) {
    Mpfr exact(512), power(512);
    setFromReal(exact.v, a);
    mpfr_set_si(power.v, 10, MPFR_RNDN);
    mpfr_pow_si(power.v, power.v, n, MPFR_RNDN);
    mpfr_mul(exact.v, exact.v, power.v, MPFR_RNDN);
    expect(roundsWithin(r, exact.v, kDecimalSlack), 11,
           describe(a) + " scaled by 10^" + std::to_string(n) + " gave " + describe(r));
  }
  void evaluation(real betta, real c, const Steps& steps, const Answer& answer) {
    Steps expected;
    const Answer expectedAnswer = referenceEvaluation(betta, c, expected);
    // The bits of z count even when there is no value: the reference then holds a default `real`,
    // and the answer must hold the same.
    bool ok = answer.kind == expectedAnswer.kind && answer.z.bits() == expectedAnswer.z.bits() &&
              answer.branch == expectedAnswer.branch;
    for (const auto step : stepsInOrder)
      ok = ok && describe(steps.*step) == describe(expected.*step);
    expect(ok, 12, "evaluation of " + describe(betta) + " and " + describe(c));
  }
  // The comparison is already made by the caller; here it is only counted and reported.
  void batch(real betta, real c, bool same) {
    expect(same, 13, "the batch's evaluation of " + describe(betta) + " and " + describe(c));
  }
};

class SelfCheckChunk : public ::testing::TestWithParam<int> {};

// chunkDigest passes each result to the check as it forms the digest, so one run supplies both.
// The lower bound on every count keeps the test from passing when an entry point is hardly called.
TEST_P(SelfCheckChunk, EveryResultIsTheOraclesAndTheDigestTheCommittedOne) {
  OracleCheck check;
  const std::uint64_t digest = chunkDigest(GetParam(), check);
  EXPECT_EQ(check.failures, 0) << check.report;
  for (std::size_t entry = 0; entry < check.calls.size(); ++entry)
    EXPECT_GT(check.calls[entry], 1000) << "entry point " << entry;
  // Sixteen hexadecimal digits and the terminator; a mismatch prints the digest in this form.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
  EXPECT_EQ(digest, kChunkDigests[static_cast<std::size_t>(GetParam())]) << "digest " << text;
}

INSTANTIATE_TEST_SUITE_P(Stream, SelfCheckChunk, ::testing::Range(0, kChunks));

TEST(SelfCheck, TypedPairsAreTheOraclesAndTheirDigestTheCommittedOne) {
  OracleCheck check;
  const std::uint64_t digest = typedPairsDigest(check);
  EXPECT_EQ(check.failures, 0) << check.report;
  EXPECT_GT(check.calls[12], 1000);
  // Each evaluation of a typed pair must have its counterpart from the batch.
  EXPECT_EQ(check.calls[13], check.calls[12]);
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
  EXPECT_EQ(digest, kTypedPairsDigest) << "digest " << text;
}

// Runs no stream: it ties the overall digest to the parts that the tests above check, so changing
// a part's constant alone fails here.
TEST(SelfCheck, TheDigestIsThatOfTheCheckedParts) {
  EXPECT_EQ(combined(kChunkDigests, kTypedPairsDigest), kDigest);
  EXPECT_GE(static_cast<long>(kChunks) * kCallsPerChunk, 10'000'000);
}

}  // namespace
}  // namespace zvalue::selfcheck
