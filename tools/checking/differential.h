// The operations and functions of `real`, in binary64, against their integer forms: random
// operands over
// every binade, both signs, zero patterns, the ends of the range and the steps that leave it,
// each entry point compared bit for bit, failures included.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "checking/real_checking.h"
#include "checking/selfcheck_stream.h"
#include "real/elementary.h"
#include "real/real.h"

namespace zvalue::testing {

// ln and exp in both their forms: without fused multiply-adds (ln, exp) and with them (ln_fma,
// exp_fma), whichever of them the processor takes.
enum class EntryPoint { add, sub, mul, div, sin, cos, ln, exp, lnFma, expFma };
inline constexpr std::array<EntryPoint, 10> kEntryPoints = {
    EntryPoint::add, EntryPoint::sub, EntryPoint::mul, EntryPoint::div,   EntryPoint::sin,
    EntryPoint::cos, EntryPoint::ln,  EntryPoint::exp, EntryPoint::lnFma, EntryPoint::expFma};

inline std::string_view nameOf(EntryPoint entry) {
  constexpr std::array<std::string_view, 10> names = {"add", "sub", "mul", "div",    "sin",
                                                      "cos", "ln",  "exp", "ln_fma", "exp_fma"};
  return names[static_cast<int>(entry)];
}

// The form with fused multiply-adds runs wherever the processor has them (on x86-64) or the target
// provides them otherwise.
inline bool runsHere(EntryPoint entry) {
  return (entry != EntryPoint::lnFma && entry != EntryPoint::expFma) ||
         target::fusedMultiplyAddRuns();
}
// The other form of ln and exp, for the tables of cases that name one.
inline std::optional<EntryPoint> otherForm(EntryPoint entry) {
  switch (entry) {
    case EntryPoint::ln:
      return EntryPoint::lnFma;
    case EntryPoint::exp:
      return EntryPoint::expFma;
    case EntryPoint::lnFma:
      return EntryPoint::ln;
    case EntryPoint::expFma:
      return EntryPoint::exp;
    default:
      return std::nullopt;
  }
}

// The two forms of one entry point on the same operands (b is ignored by the functions): the
// operation on `real`, in binary64, and its integer form.
struct Outcome {
  maybeReal fast, exact;
  static bool sameBits(maybeReal x, maybeReal y) {
    return x.has_value() == y.has_value() && (!x || x->bits() == y->bits());
  }
  bool same() const { return sameBits(fast, exact); }
  maybeReal differing() const { return fast; }
};
inline Outcome evaluate(EntryPoint entry, real a, real b) {
  switch (entry) {
    case EntryPoint::add:
      return {add(a, b), detail::sumWithGuardBits(a, b)};
    case EntryPoint::sub:
      return {sub(a, b), detail::differenceWithGuardBits(a, b)};
    case EntryPoint::mul:
      return {mul(a, b), detail::integerProduct(a, b)};
    case EntryPoint::div:
      return {div(a, b), detail::integerQuotient(a, b)};
    case EntryPoint::sin:
      return {sin(a), checking::integerSin(a)};
    case EntryPoint::cos:
      return {cos(a), checking::integerCos(a)};
    case EntryPoint::ln:
      return {detail::lnPlain(a), detail::integerLn(a)};
    case EntryPoint::exp:
      return {detail::expPlain(a), detail::integerExp(a)};
    case EntryPoint::lnFma:
      return {detail::lnFused(a), detail::integerLn(a)};
    case EntryPoint::expFma:
      return {detail::expFused(a), detail::integerExp(a)};
  }
  return {};
}

using selfcheck::Random;

inline real withField(Random& random, int field) {
  field = field < 1 ? 1 : field > 255 ? 255 : field;
  const std::uint64_t bits = random.next();
  return real::fromFields((bits >> 63) != 0, field, bits & real::kFractionMask);
}

// Values every kind of operand draws now and then: zero patterns (with stray fraction and sign
// bits), the ends of the range, one, and the constants of the sine.
inline real special(Random& random) {
  const std::uint64_t bits = random.next();
  const bool negative = (bits >> 63) != 0;
  switch (random.below(8)) {
    case 0:
      return real::fromBits((bits & ~std::uint64_t{0xff}));  // a zero pattern
    case 1:
      return real::fromFields(negative, 1, 0);  // the smallest
    case 2:
      return real::fromFields(negative, 255, real::kFractionMask);  // the largest
    case 3:
      return real::fromFields(negative, 1 + random.below(3), bits & 0xf);
    case 4:
      return real::fromFields(negative, 253 + random.below(3), real::kFractionMask - (bits & 0xf));
    case 5:
      return negative ? negate(real::fromInt(1)) : real::fromInt(1);
    case 6:
      return real::fromFields(negative, pi.exponentField() + random.below(3) - 1, pi.fraction());
    default:
      return real::fromFields(negative, 129, bits & 0xf);  // just above one
  }
}

// One pair of operands for an entry point, drawn in the mixture that reaches all its paths.
struct Operands {
  real a, b;
};
inline Operands draw(EntryPoint entry, Random& random) {
  const int kind = random.below(64);
  const auto anyField = [&] { return withField(random, 1 + random.below(255)); };
  if (kind == 0) return {special(random), special(random)};
  if (kind == 1) return {special(random), anyField()};
  if (kind == 2) return {anyField(), special(random)};
  switch (entry) {
    case EntryPoint::add:
    case EntryPoint::sub: {
      // Mostly exponents close enough for the cut of the smaller operand and cancellation.
      const real a = anyField();
      if (kind < 16) return {a, anyField()};
      const int delta = random.below(97) - 48;
      real b = withField(random, a.exponentField() + delta);
      // Now and then the same significand or a neighbouring one, so that sums cancel.
      if (kind < 24)
        b = real::fromFields(b.signBit(), b.exponentField(),
                             (a.fraction() + random.below(5) - 2) & real::kFractionMask);
      return {a, b};
    }
    case EntryPoint::mul:
    case EntryPoint::div: {
      const real a = anyField();
      if (kind < 32) return {a, anyField()};
      // Results next to the ends of the range: the field of the result about 1 or 255.
      const int target = (kind & 1 ? 1 : 255) + random.below(5) - 2;
      const int field = entry == EntryPoint::mul ? target + real::kBias - a.exponentField()
                                                 : a.exponentField() - target + real::kBias;
      return {a, withField(random, field)};
    }
    case EntryPoint::sin:
    case EntryPoint::cos:
      // Half of them up to 2^6 in magnitude, as the evaluation meets them, the rest anywhere.
      if (kind < 32) return {withField(random, real::kBias - 40 + random.below(47)), real()};
      return {anyField(), real()};
    case EntryPoint::ln:
    case EntryPoint::lnFma:
      if (kind < 16) return {abs(withField(random, real::kBias - 1 + random.below(2))), real()};
      return {abs(anyField()), real()};
    case EntryPoint::exp:
    case EntryPoint::expFma:
      // Up to 2^7: the whole range of results and both ends, and beyond.
      if (kind < 48) return {withField(random, real::kBias - 45 + random.below(52)), real()};
      return {anyField(), real()};
  }
  return {};
}

struct Tally {
  std::uint64_t count = 0;
  std::uint64_t differences = 0;
  std::string firstDifference;

  void check(EntryPoint entry, real a, real b) {
    ++count;
    const Outcome outcome = evaluate(entry, a, b);
    if (outcome.same()) return;
    if (differences++ == 0) {
      char text[160];
      const auto show = [](maybeReal r) {
        return r ? static_cast<unsigned long long>(r->bits()) : ~0ull;
      };
      std::snprintf(text, sizeof text, "%.*s(%012llx, %012llx): %012llx, exact %012llx",
                    static_cast<int>(nameOf(entry).size()), nameOf(entry).data(),
                    static_cast<unsigned long long>(a.bits()),
                    static_cast<unsigned long long>(b.bits()), show(outcome.differing()),
                    show(outcome.exact));
      firstDifference = text;
    }
  }
  void merge(const Tally& other) {
    if (differences == 0) firstDifference = other.firstDifference;
    count += other.count;
    differences += other.differences;
  }
};

inline Tally compareRandom(EntryPoint entry, std::uint64_t seed, std::uint64_t count) {
  Random random(seed);
  Tally tally;
  for (std::uint64_t i = 0; i < count; ++i) {
    const Operands o = draw(entry, random);
    tally.check(entry, o.a, o.b);
  }
  return tally;
}

}  // namespace zvalue::testing
