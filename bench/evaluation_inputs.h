// The inputs the benchmarks share: 1,000 pairs of betta and c, and the operands that the
// evaluation of z meets when it runs on them.
#pragma once

#include <cmath>
#include <random>
#include <vector>

#include "calculation/evaluate_z.h"
#include "real/elementary.h"

namespace zvalue::bench {

inline constexpr int kItems = 1000;

// The `real` nearest to a double.
inline real fromDouble(double d) {
  if (d == 0) return real();
  int exponent;
  const double mantissa = std::frexp(std::fabs(d), &exponent);
  const auto bits = static_cast<std::uint64_t>(std::ldexp(mantissa, 53));
  return detail::roundPack(d < 0, exponent - 53, bits).value();
}

struct Pair {
  real betta, c;
  double bettaD, cD;
};

// A third of the pairs in each branch: betta equal to, greater than and smaller than c.
inline const std::vector<Pair>& evaluationInputs() {
  static const std::vector<Pair> pairs = [] {
    std::vector<Pair> result;
    std::mt19937_64 random(1);
    std::uniform_real_distribution<double> angle(-400, 400);
    for (int i = 0; i < kItems; ++i) {
      const real betta = fromDouble(std::round(angle(random) * 1000) / 1000);
      const real c = i % 3 == 0   ? betta
                     : i % 3 == 1 ? fromDouble(betta.binary64() - 50)
                                  : fromDouble(betta.binary64() + 50);
      result.push_back({betta, c, betta.binary64(), c.binary64()});
    }
    return result;
  }();
  return pairs;
}

// The operands of each operation and function as the evaluation forms them, taken in turn
// from its steps, kItems of each.
struct Operands {
  std::vector<std::pair<real, real>> add, sub, mul, div;
  std::vector<real> sin, cos, ln, exp;
};

inline const Operands& evaluationOperands() {
  static const Operands operands = [] {
    Operands o;
    const real k180 = real::fromInt(180);
    for (const Pair& p : evaluationInputs()) {
      const real betta = p.betta;
      if (betta.isZero()) continue;
      const real bettaRad = div(pi, div(k180, betta).value()).value();
      const real x = betta == p.c  ? mul(real::fromInt(2), betta).value()
                     : betta > p.c ? betta
                                   : mul(cos(bettaRad), betta).value();
      if (x.isZero()) continue;
      const real xRad = div(pi, div(k180, x).value()).value();
      const real bettaSquare = mul(betta, betta).value();
      const real sum = add(bettaSquare, x).value();
      const real square = mul(x, x).value();
      const real lnSum = ln(abs(sum)).value();
      const real third = mul(lnSum, oneThird).value();
      const real root = exp(third).value();
      const real cosine = cos(xRad);
      const real difference = sub(cosine, bettaSquare).value();
      const real quotient = div(difference, root).value();
      const real lnSquare = ln(square).value();
      o.add.insert(o.add.end(), {{bettaSquare, x}, {quotient, lnSquare}});
      o.sub.insert(o.sub.end(), {{cosine, bettaSquare}, {halfPi, xRad}});
      o.mul.insert(o.mul.end(), {{betta, betta}, {x, x}, {lnSum, oneThird}});
      o.div.insert(o.div.end(),
                   {{k180, betta}, {pi, div(k180, betta).value()}, {difference, root}});
      o.sin.insert(o.sin.end(), {sub(halfPi, xRad).value(), sub(halfPi, bettaRad).value()});
      o.cos.insert(o.cos.end(), {xRad, bettaRad});
      o.ln.insert(o.ln.end(), {abs(sum), square});
      o.exp.push_back(third);
    }
    for (auto* list : {&o.add, &o.sub, &o.mul, &o.div}) list->resize(kItems);
    for (auto* list : {&o.sin, &o.cos, &o.ln}) list->resize(kItems);
    // One exponential per evaluation: its arguments are taken twice over.
    for (std::size_t i = 0; o.exp.size() < kItems; ++i) o.exp.push_back(o.exp[i]);
    o.exp.resize(kItems);
    return o;
  }();
  return operands;
}

}  // namespace zvalue::bench
