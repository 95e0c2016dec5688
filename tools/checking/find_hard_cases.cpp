// Searches operands whose exact result lies within a few units of 2^-60, relative, of a midpoint
// between two neighbouring `real` values, and prints them as the rows of
// tests/real/hard_cases.inc. For the functions it walks consecutive significands through
// binades of their domain, keeps those whose binary64 value lies within a few units of its last
// bit of a midpoint, and measures those in MPFR. Products and quotients it builds from a
// congruence: for a product A B with the midpoint pattern 2^(s-1) + t in its s low bits,
// B = (2^(s-1) + t) / A modulo 2^s; for a quotient, A = t / 2^s modulo B. Sums are exact, so for
// them it searches ties, cut operands included.
//
//   find_hard_cases [SEED] > tests/real/hard_cases.inc
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "checking/differential.h"
#include "checking/mpfr_oracle.h"

namespace zvalue {
namespace {

using testing::EntryPoint;
using testing::Mpfr;
using testing::nameOf;
using testing::Random;
using testing::setFromReal;
using u64 = std::uint64_t;

constexpr std::size_t kPerEntryPoint = 32;
// The farthest a kept result may lie from its midpoint, in units of 2^-60 of its magnitude.
constexpr double kUnits = 4;

// The distance of y from the nearest midpoint of its binade, in units of 2^-60 of |y|.
double midpointDistance(const mpfr_t y) {
  if (mpfr_zero_p(y)) return INFINITY;
  Mpfr scaled(256), nearest(256), difference(256);
  // |y| × 2^(41 - e) lies in [2^40, 2^41); the midpoints are its odd whole numbers.
  mpfr_abs(scaled.v, y, MPFR_RNDN);
  mpfr_mul_2si(scaled.v, scaled.v, 41 - mpfr_get_exp(y), MPFR_RNDN);
  mpfr_sub_ui(nearest.v, scaled.v, 1, MPFR_RNDN);
  mpfr_div_2ui(nearest.v, nearest.v, 1, MPFR_RNDN);
  mpfr_round(nearest.v, nearest.v);
  mpfr_mul_2ui(nearest.v, nearest.v, 1, MPFR_RNDN);
  mpfr_add_ui(nearest.v, nearest.v, 1, MPFR_RNDN);
  mpfr_sub(difference.v, scaled.v, nearest.v, MPFR_RNDN);
  mpfr_div(difference.v, difference.v, scaled.v, MPFR_RNDN);
  mpfr_mul_2ui(difference.v, difference.v, 60, MPFR_RNDN);
  return std::fabs(mpfr_get_d(difference.v, MPFR_RNDN));
}

struct Case {
  EntryPoint entry;
  real a, b;
  double units;
};

void print(const Case& c) {
  std::printf("    {EntryPoint::%.*s, 0x%012llx, 0x%012llx},  // %.3g\n",
              static_cast<int>(nameOf(c.entry).size()), nameOf(c.entry).data(),
              static_cast<unsigned long long>(c.a.bits()),
              static_cast<unsigned long long>(c.b.bits()), c.units);
}

// The exact value of a function at 256 bits; for the cosine, the sine of pi/2 - t as `real`
// forms it, which is where its rounding is decided for 0 < t < pi/2.
void exactFunction(EntryPoint entry, real a, mpfr_t out) {
  Mpfr x(64);
  switch (entry) {
    case EntryPoint::sin:
      setFromReal(x.v, a);
      mpfr_sin(out, x.v, MPFR_RNDN);
      break;
    case EntryPoint::cos: {
      setFromReal(x.v, detail::differenceWithGuardBits(halfPi, a).value());
      mpfr_sin(out, x.v, MPFR_RNDN);
      break;
    }
    case EntryPoint::ln:
      setFromReal(x.v, a);
      mpfr_log(out, x.v, MPFR_RNDN);
      break;
    default:
      setFromReal(x.v, a);
      mpfr_exp(out, x.v, MPFR_RNDN);
      break;
  }
}
double binary64Function(EntryPoint entry, real a) {
  switch (entry) {
    case EntryPoint::sin:
      return std::sin(a.binary64());
    case EntryPoint::cos:
      return std::sin(detail::differenceWithGuardBits(halfPi, a)->binary64());
    case EntryPoint::ln:
      return std::log(a.binary64());
    default:
      return std::exp(a.binary64());
  }
}

// Walks the significands of each binade from a random start and keeps what lies near enough.
void walkFunction(EntryPoint entry, const std::vector<int>& fields, real below, Random& random) {
  std::vector<Case> found;
  const u64 steps = u64{1} << 22;
  for (std::size_t i = 0; found.size() < kPerEntryPoint; ++i) {
    const int field = fields[i % fields.size()];
    const bool negative = entry == EntryPoint::exp && (i / fields.size()) % 2 == 1;
    const u64 start = random.next();
    // A few from each walk, so that every binade has its share.
    const std::size_t stop = std::min<std::size_t>(kPerEntryPoint, found.size() + 2);
    for (u64 n = 0; n < steps && found.size() < stop; ++n) {
      const real a = real::fromFields(negative, field, (start + n) & real::kFractionMask);
      if (abs(a) >= below) continue;
      const double y = binary64Function(entry, a);
      if (!detail::nearMidpoint(y, 8)) continue;
      Mpfr exact(256);
      exactFunction(entry, a, exact.v);
      const double units = midpointDistance(exact.v);
      if (units <= kUnits) found.push_back({entry, a, real(), units});
    }
  }
  for (const Case& c : found) print(c);
}

u64 inverseModuloPowerOfTwo(u64 odd) {
  u64 inverse = odd;  // right to 3 bits; each step doubles them
  for (int i = 0; i < 5; ++i) inverse *= 2 - odd * inverse;
  return inverse;
}
u64 mulMod(u64 a, u64 b, u64 m) {
  return static_cast<u64>((wide::u128{a} * b) % m);
}

// A field for the other operand that puts the result's field near `target`.
real withSignificand(bool negative, int field, u64 significand) {
  return real::fromFields(negative, field, significand & real::kFractionMask);
}
int resultField(Random& random) {
  switch (random.below(4)) {
    case 0:
      return 1 + random.below(3);  // next to the smallest value
    case 1:
      return 253 + random.below(3);
    default:
      return 20 + random.below(200);
  }
}

// Keeps x × y or x / y when its exact value lies near enough to a midpoint.
void keepIfNear(EntryPoint entry, real x, real y, std::vector<Case>& found) {
  Mpfr ex(64), ey(64), exact(256);
  setFromReal(ex.v, x);
  setFromReal(ey.v, y);
  if (entry == EntryPoint::mul)
    mpfr_mul(exact.v, ex.v, ey.v, MPFR_RNDN);
  else
    mpfr_div(exact.v, ex.v, ey.v, MPFR_RNDN);
  const double units = midpointDistance(exact.v);
  if (units <= kUnits) found.push_back({entry, x, y, units});
}

void product(Random& random) {
  std::vector<Case> found;
  while (found.size() < kPerEntryPoint) {
    const u64 a = (u64{1} << 39) | random.next() >> 25 | 1;
    const int s = random.below(2) ? 40 : 39;  // an 80- or a 79-bit product
    const std::int64_t t = random.below(4) == 0 ? 0 : random.below(1 << 21) - (1 << 20);
    const u64 modulus = u64{1} << s;
    const u64 pattern = (u64{1} << (s - 1)) + static_cast<u64>(t);
    u64 b = (pattern * inverseModuloPowerOfTwo(a)) & (modulus - 1);
    if (s == 39) b |= u64{1} << 39;
    if (b < (u64{1} << 39) || b >= (u64{1} << 40)) continue;
    const wide::u128 p = wide::u128{a} * b;
    if (static_cast<u64>(p >> 79) != (s == 40 ? 1u : 0u)) continue;
    const int fa = 2 + random.below(253);
    const int fb = resultField(random) + real::kBias - fa - (s == 40 ? 1 : 0);
    if (fb < 1 || fb > 255) continue;
    const bool negativeA = random.below(2), negativeB = random.below(2);
    keepIfNear(EntryPoint::mul, withSignificand(negativeA, fa, a),
               withSignificand(negativeB, fb, b), found);
  }
  for (const Case& c : found) print(c);
}

void quotient(Random& random) {
  std::vector<Case> found;
  while (found.size() < kPerEntryPoint) {
    const u64 b = (u64{1} << 39) | random.next() >> 25 | 1;
    // A quotient in [1, 2) has its midpoints at odd multiples of 2^-40, one below 1 at 2^-41.
    const int s = random.below(2) ? 40 : 41;
    const std::int64_t t = random.below(4) == 0 ? 0 : random.below(1 << 21) - (1 << 20);
    u64 inverse = 1;  // of 2^s modulo b
    for (int i = 0; i < s; ++i) inverse = mulMod(inverse, (b + 1) / 2, b);
    const u64 residue =
        mulMod(static_cast<u64>(t < 0 ? t + static_cast<std::int64_t>(b) : t), inverse, b);
    // a = residue + k b in the binade of 40-bit significands, above b for s = 40, below for 41.
    const u64 low = s == 40 ? b : u64{1} << 39, high = s == 40 ? u64{1} << 40 : b;
    const u64 first = residue + ((low > residue ? low - residue : 0) + b - 1) / b * b;
    if (first >= high) continue;
    const u64 a = first + (high - first) / b * b / 2 / b * b;
    if (a < low || a >= high) continue;
    const wide::u128 m = ((wide::u128{a} << s) - wide::u128{static_cast<u64>(t)}) / b;
    if ((static_cast<u64>(m) & 1) == 0) continue;
    const int fb = 2 + random.below(253);
    const int fa = resultField(random) - real::kBias + fb - (s == 41 ? 1 : 0);
    if (fa < 1 || fa > 255) continue;
    const bool negativeA = random.below(2), negativeB = random.below(2);
    keepIfNear(EntryPoint::div, withSignificand(negativeA, fa, a),
               withSignificand(negativeB, fb, b), found);
  }
  for (const Case& c : found) print(c);
}

// Sums of operands up to 12 binades apart whose aligned and cut sum is a tie.
void sum(EntryPoint entry, Random& random) {
  std::vector<Case> found;
  while (found.size() < kPerEntryPoint) {
    const int fa = 2 + random.below(253);
    const bool negativeA = random.below(2);
    const real x = withSignificand(negativeA, fa, random.next());
    const int fb = fa + random.below(25) - 12;
    if (fb < 1 || fb > 255) continue;
    const bool negativeB = random.below(2);
    const real y = withSignificand(negativeB, fb, random.next());
    real larger = x, smaller = entry == EntryPoint::sub ? negate(y) : y;
    if (larger.exponentField() < smaller.exponentField()) std::swap(larger, smaller);
    Mpfr exact(256);
    testing::setCutSum(exact.v, larger, smaller);
    const double units = midpointDistance(exact.v);
    if (units == 0) found.push_back({entry, x, y, units});
  }
  for (const Case& c : found) print(c);
}

}  // namespace
}  // namespace zvalue

int main(int argc, char** argv) {
  using namespace zvalue;
  Random random(argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1);
  std::printf(
      "// Written by build-test/find_hard_cases %s > tests/real/hard_cases.inc: entry\n"
      "// point, operands, and the distance of the exact result from a midpoint in\n"
      "// units of 2^-60 of it.\n",
      argc > 1 ? argv[1] : "1");
  sum(EntryPoint::add, random);
  sum(EntryPoint::sub, random);
  product(random);
  quotient(random);
  const real beyond = real::fromFields(false, 255, real::kFractionMask);
  walkFunction(EntryPoint::sin, {110, 118, 124, 126, 127, 128, 129}, halfPi, random);
  walkFunction(EntryPoint::cos, {118, 124, 126, 127, 128, 129}, halfPi, random);
  walkFunction(EntryPoint::ln, {128, 129, 1, 60, 130, 131, 200, 255}, beyond, random);
  walkFunction(EntryPoint::exp, {112, 120, 126, 128, 129, 130, 131, 132, 133, 134},
               real::fromInt(88), random);
  return 0;
}
