// The evaluation of z in vector lanes: the operations of `real` and the binary64 kernels of sin,
// ln and exp written on vectors, step for step as evaluateZ and real/elementary.cpp take them,
// compiled once for each instruction set Highway targets here (this file includes itself through
// foreach_target.h) and chosen at run time; or, with ZVALUE_STATIC_LANES, for the baseline's
// instruction set alone, which needs nothing of Highway's library; or, with ZVALUE_SIMD128_LANES,
// for WebAssembly's SIMD128 on the same names of our own (simd128_web.h).
#if defined(ZVALUE_LANES)

#if defined(ZVALUE_SIMD128_LANES)
#include "calculation/simd128_web.h"
#else
#if !defined(ZVALUE_STATIC_LANES)
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "calculation/evaluate_lanes.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#endif
#include <hwy/highway.h>
#endif

#ifndef ZVALUE_EVALUATE_LANES_ONCE
#define ZVALUE_EVALUATE_LANES_ONCE
#include <algorithm>
#include <bit>
#include <cfloat>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "calculation/evaluate_lanes.h"
#include "real/elementary.h"
#include "real/elementary_binary64.h"

namespace zvalue::detail {
// The lanes load and store `real` values as the binary64 numbers they hold.
static_assert(std::is_standard_layout_v<real> && sizeof(real) == sizeof(double));
// The nearest whole number of exp is found by the rounding of a binary64 sum.
static_assert(FLT_EVAL_METHOD == 0);
}  // namespace zvalue::detail
#endif

HWY_BEFORE_NAMESPACE();
namespace zvalue::detail::HWY_NAMESPACE {
namespace {

#if defined(ZVALUE_SIMD128_LANES)
namespace hn = zvalue::simd128;
#else
namespace hn = hwy::HWY_NAMESPACE;
#endif
using D = hn::ScalableTag<double>;
using DU = hn::RebindToUnsigned<D>;
using DI = hn::RebindToSigned<D>;
using V = hn::Vec<D>;
using VU = hn::Vec<DU>;
using VI = hn::Vec<DI>;
using M = hn::Mask<D>;
using u64 = std::uint64_t;
// The most binary64 lanes of this target.
constexpr std::size_t kMaxLanes = HWY_MAX_BYTES / sizeof(double);

// Lane k of `first` and `second`: the two doubles at table + at[k], as two gathers would load
// them, but as blocks of two adjacent doubles put together by shuffles, which on AMD's Zen 5
// take less time than the gathers.
#if HWY_TARGET == HWY_SCALAR
HWY_INLINE void pairsAt(const double* table, VU at, V& first, V& second) {
  const VI i = hn::BitCast(DI(), at);
  first = hn::GatherIndex(D(), table, i);
  second = hn::GatherIndex(D(), table + 1, i);
}
#else
// A vector whose 128-bit block b holds the two doubles at table + at[2 * b].
template <class DD>
HWY_INLINE hn::Vec<DD> blocksAt(DD dd, const double* table, const u64* at) {
  if constexpr (hn::MaxLanes(dd) <= 2) {
    return hn::LoadU(dd, table + at[0]);
  } else {
    const hn::Half<DD> half;
    return hn::Combine(dd, blocksAt(half, table, at + hn::MaxLanes(half)),
                       blocksAt(half, table, at));
  }
}
HWY_INLINE void pairsAt(const double* table, VU at, V& first, V& second) {
  const D d;
  HWY_ALIGN u64 offsets[kMaxLanes];
  hn::Store(at, DU(), offsets);
  const V even = blocksAt(d, table, offsets), odd = blocksAt(d, table, offsets + 1);
  first = hn::InterleaveLower(d, even, odd);
  second = hn::InterleaveUpper(d, even, odd);
}
#endif

// One block of pairs. Each operation gives its result in every lane and sets `rare` in the lanes
// where evaluateZ might give another one: there the pair is evaluated again alone, so a lane may
// be marked more often than needed, never less.
struct Lanes {
  D d;
  DU du;
  DI di;
  M rare;

  // Constructors of its own, not an aggregate's: those are compiled for the target, as an
  // array of blocks needs them.
  Lanes() {}
  explicit Lanes(M marked) : rare(marked) {}

  VU bits(V v) const { return hn::BitCast(du, v); }
  V fromBits(VU u) const { return hn::BitCast(d, u); }
  M mask(hn::Mask<DU> m) const { return hn::RebindMask(d, m); }
  void markWhere(M m) { rare = hn::Or(rare, m); }

  // target::roundedTo40Bits.
  V roundedTo40Bits(V y) const {
    return fromBits(hn::And(hn::Add(bits(y), hn::Set(du, target::kMidpointPattern)),
                            hn::Set(du, ~target::kDroppedMask)));
  }
  // detail::rounded: below the smallest `real` +0; beyond the largest, an infinity or a NaN, a
  // failure, which evaluateZ reports. `within`: where y is known to round into the range.
  template <bool within = false>
  V rounded(V y) {
    if constexpr (within) return roundedTo40Bits(y);
    const VU shifted = hn::Sub(hn::ShiftLeft<1>(bits(y)), hn::Set(du, kLowestInRange));
    const M outside = mask(hn::Gt(shifted, hn::Set(du, kInRangeWidth)));
    const V r = roundedTo40Bits(y);
    const M tiny = hn::Lt(hn::Abs(r), hn::Set(d, kSmallest));
    markWhere(hn::AndNot(tiny, outside));
    return hn::IfThenZeroElse(tiny, r);
  }
  // detail::nearMidpoint.
  M nearMidpoint(V y, unsigned units) const {
    const VU shifted = hn::And(hn::Add(bits(y), hn::Set(du, u64{units} - target::kMidpointPattern)),
                               hn::Set(du, target::kDroppedMask));
    return mask(hn::Gt(hn::Set(du, 2 * u64{units} + 1), shifted));
  }

  template <bool within = false>
  V mul(V a, V b) {
    const V p = hn::Mul(a, b);
    markWhere(nearMidpoint(p, 2));
    return rounded<within>(p);
  }
  template <bool within = false>
  V div(V a, V b) {
    const V q = hn::Div(a, b);
    markWhere(nearMidpoint(q, 0));
    return rounded<within>(q);
  }
  // detail::addSigned. A sum that needs the exponents and whose operands lie more than kGuardBits
  // binades apart is the integer form's (sumWithGuardBits): the operand of larger exponent A and
  // the other one cut toward zero to a multiple of 2^-kGuardBits units of A's last bit, whose sum
  // is exact in binary64 (at most 49 bits), rounded once; from kNoEffectDifference binades apart
  // A alone.
  template <bool negateB, bool within>
  V addSigned(V a, V b) {
    const V addend = negateB ? hn::Neg(b) : b;
    const V s = hn::Add(a, addend);
    constexpr u64 kOutsideTop39 = ~(real::kFractionMask << target::kDroppedBits);
    const M belowPowerOfTwo =
        mask(hn::Eq(hn::Or(bits(s), hn::Set(du, kOutsideTop39)), hn::Set(du, ~u64{0})));
    const M needsExponents = hn::Or(nearMidpoint(s, kCutUnits), belowPowerOfTwo);
    const VU field = hn::Set(du, 0x7ff);
    const VU fa = hn::And(hn::ShiftRight<52>(bits(a)), field);
    const VU fb = hn::And(hn::ShiftRight<52>(bits(b)), field);
    // |fa - fb| > n, in unsigned arithmetic that wraps.
    const VU difference = hn::Sub(fa, fb);
    const auto apartMoreThan = [&](u64 n) {
      return mask(hn::Gt(hn::Add(difference, hn::Set(du, n)), hn::Set(du, 2 * n)));
    };
    const M cut = hn::And(needsExponents, apartMoreThan(kGuardBits));
    if (hn::AllFalse(d, cut)) [[likely]]
      return rounded<within>(s);
    const M aFirst = mask(hn::Gt(fa, fb));
    const V first = hn::IfThenElse(aFirst, a, addend);
    const V second = hn::IfThenElse(aFirst, addend, a);
    // 2^-kGuardBits units of the last bit of `first`, and its inverse: powers of two, by their
    // exponent fields.
    const VU firstField = hn::IfThenElse(hn::RebindMask(du, aFirst), fa, fb);
    constexpr u64 kBelowLastBit = real::kFractionBits + kGuardBits;
    const V unit = fromBits(hn::ShiftLeft<52>(hn::Sub(firstField, hn::Set(du, kBelowLastBit))));
    const V inverse = fromBits(hn::ShiftLeft<52>(
        hn::Sub(hn::Set(du, 2 * u64{binary64::kBinary64Bias} + kBelowLastBit), firstField)));
    const V secondCut = hn::Mul(hn::Trunc(hn::Mul(second, inverse)), unit);
    const V r = rounded<within>(hn::IfThenElse(cut, hn::Add(first, secondCut), s));
    return hn::IfThenElse(hn::And(cut, apartMoreThan(kNoEffectDifference - 1)), first, r);
  }
  template <bool within = false>
  V add(V a, V b) {
    return addSigned<false, within>(a, b);
  }
  template <bool within = false>
  V sub(V a, V b) {
    return addSigned<true, within>(a, b);
  }

  // negate: never a negative zero.
  V negate(V a) const { return hn::IfThenZeroElse(hn::Eq(a, hn::Zero(d)), hn::Neg(a)); }
  // frac: below 2^39 in magnitude the truncation is exact, from there on a is whole.
  V frac(V a) const {
    const M small = hn::Lt(hn::Abs(a), hn::Set(d, 0x1p39));
    return hn::IfThenElseZero(small, hn::Add(hn::Sub(a, hn::Trunc(a)), hn::Zero(d)));
  }

  // sineOfReduced: plain products and sums, as the error bound of the one-value form counts them.
  V sineOfReduced(V u) {
    using binary64::sineTaylor;
    const auto c = [&](int k) { return hn::Set(d, sineTaylor[k]); };
    const V x = hn::Mul(u, u);
    const V x2 = hn::Mul(x, x);
    const V x4 = hn::Mul(x2, x2);
    const V p01 = hn::Add(c(0), hn::Mul(x, c(1))), p23 = hn::Add(c(2), hn::Mul(x, c(3)));
    const V p45 = hn::Add(c(4), hn::Mul(x, c(5))), p67 = hn::Add(c(6), hn::Mul(x, c(7)));
    const V p89 = hn::Add(c(8), hn::Mul(x, c(9)));
    const V p = hn::Add(hn::Add(p01, hn::Mul(x2, p23)),
                        hn::Mul(x4, hn::Add(hn::Add(p45, hn::Mul(x2, p67)), hn::Mul(x4, p89))));
    const V s = hn::Add(u, hn::Mul(hn::Mul(u, x), p));
    markWhere(nearMidpoint(s, binary64::kSineUnits));
    return hn::IfThenZeroElse(hn::Eq(u, hn::Zero(d)), roundedTo40Bits(s));
  }
  // div<true>(u, twoPi) as a product by 1/2pi rounded to binary64, a division the less. The
  // two roundings put the product p within 2^-52 |q| (and a little) of the exact quotient q, so
  // within two units of the last binary64 bit of q's binade. Where p and q round to different
  // 40-bit values a 40-bit midpoint lies between them; midpoints lie 2^-40 of 2^e or more inside
  // each binade [2^e, 2^(e+1)), so that one shares p's binade and is at most two units from p.
  // The lanes that near a midpoint are marked; in the others p rounds as q does.
  V overTwoPi(V u) {
    constexpr double inverse = 1 / twoPi.binary64();
    const V p = hn::Mul(u, hn::Set(d, inverse));
    markWhere(nearMidpoint(p, 2));
    return roundedTo40Bits(p);
  }
  // sin, its range reduction in `real` operations; the steps a lane does not take do not mark it.
  // Each step of the reduction lies in the range: u / 2pi from 1 on, 2pi times a fraction part
  // of 0 or from 2^-39 on, and u + 2pi for -2pi < u < 0; so does pi/2 - t in cos, 0 or from 2^-39
  // on in magnitude and rounded to at most the largest `real`.
  V sin(V t) {
    const V piValue = hn::Set(d, pi.binary64()), twoPiValue = hn::Set(d, twoPi.binary64());
    V u = t;
    const M large = hn::Ge(hn::Abs(u), twoPiValue);
    if (!hn::AllFalse(d, large)) {
      const M before = rare;
      const V reduced = mul<true>(twoPiValue, frac(overTwoPi(u)));
      rare = hn::Or(before, hn::And(large, rare));
      u = hn::IfThenElse(large, reduced, u);
    }
    const M negativeU = hn::Lt(u, hn::Zero(d));
    if (!hn::AllFalse(d, negativeU)) {
      const M before = rare;
      const V shifted = add<true>(u, twoPiValue);
      rare = hn::Or(before, hn::And(negativeU, rare));
      u = hn::IfThenElse(negativeU, shifted, u);
    }
    const M negative = hn::Ge(u, piValue);
    const V v = hn::IfThenElse(negative, hn::Sub(u, piValue), u);
    const V piLessV = hn::Sub(piValue, v);
    const V w = hn::IfThenElse(hn::Lt(piLessV, v), piLessV, v);
    const V s = sineOfReduced(w);
    return hn::IfThenElse(negative, negate(s), s);
  }
  V cos(V t) { return sin(sub<true>(hn::Set(d, halfPi.binary64()), t)); }

  // lnBeforeRounding and its rounding, with MulAdd where the one-value form has multiplyAdd:
  // fused where the target has the instruction, a product and a sum where it has not, the two
  // forms whose bound the one-value code states.
  V ln(V t) {
    using namespace binary64;
    markWhere(hn::Not(hn::Gt(t, hn::Zero(d))));
    static_assert(sizeof(logTableBinary64[0]) == 4 * sizeof(double));
    const double* table = &logTableBinary64[0].invc;
    const VU tBits = bits(t);
    const VU f = hn::And(tBits, hn::Set(du, (u64{1} << 52) - 1));
    const VU field = hn::ShiftRight<52>(tBits);
    const VU j = hn::ShiftRight<44>(hn::Add(f, hn::Set(du, u64{1} << 43)));
    const VU at = hn::ShiftLeft<2>(j);
    V invc, logCHigh, logCLow, kLessField;
    pairsAt(table, at, invc, logCHigh);
    pairsAt(table + 2, at, logCLow, kLessField);
    const V z = fromBits(hn::Or(f, hn::Set(du, u64{kBinary64Bias} << 52)));
    const V r = hn::MulAdd(z, invc, hn::Set(d, -1.0));
    const auto c = [&](int k) { return hn::Set(d, logTaylor[k]); };
    const V r2 = hn::Mul(r, r);
    const V p = hn::MulAdd(hn::Mul(r2, r2), c(4),
                           hn::MulAdd(r2, hn::MulAdd(r, c(3), c(2)), hn::MulAdd(r, c(1), c(0))));
    // The field as a binary64 number, exactly, by its place in the significand of 2^52.
    const V fieldValue = hn::Sub(fromBits(hn::Or(field, hn::Set(du, std::bit_cast<u64>(0x1p52)))),
                                 hn::Set(d, 0x1p52));
    const V kd = hn::Add(fieldValue, kLessField);
    const V ln2High = hn::Set(d, ln2Binary64.high);
    const V a = hn::MulAdd(kd, ln2High, logCHigh);
    const V aLow = hn::Add(hn::MulAdd(kd, ln2High, hn::Neg(a)), logCHigh);
    const V y = hn::Add(
        a, hn::Add(
               r, hn::Add(aLow, hn::MulAdd(r2, p,
                                           hn::MulAdd(kd, hn::Set(d, ln2Binary64.low), logCLow)))));
    markWhere(nearMidpoint(y, kLogUnits));
    return roundedTo40Bits(y);
  }

  // expBeforeRounding and its rounding, where e^v rounds into the range without a check.
  V exp(V v) {
    using namespace binary64;
    markWhere(hn::Not(hn::Lt(hn::Abs(v), hn::Set(d, kExpWithinRange))));
    static_assert(sizeof(powersOfTwoBinary64[0]) == 2 * sizeof(double));
    const double* table = &powersOfTwoBinary64[0].high;
    constexpr double shifter = 0x1.8p52;
    const V shifted = hn::Add(hn::Mul(v, hn::Set(d, kStepsPerUnit)), hn::Set(d, shifter));
    const V stepsD = hn::Sub(shifted, hn::Set(d, shifter));
    const VI steps =
        hn::Sub(hn::BitCast(di, shifted), hn::Set(di, std::bit_cast<std::int64_t>(shifter)));
    const V minusSteps = hn::Neg(stepsD);
    const V r = hn::MulAdd(minusSteps, hn::Set(d, ln2Over256Binary64.low),
                           hn::MulAdd(minusSteps, hn::Set(d, ln2Over256Binary64.high), v));
    const VU at = hn::BitCast(du, hn::ShiftLeft<1>(hn::And(steps, hn::Set(di, kExp64Steps - 1))));
    V powerHigh, powerLow;
    pairsAt(table, at, powerHigh, powerLow);
    const auto c = [&](int k) { return hn::Set(d, expTaylor[k]); };
    const V r2 = hn::Mul(r, r);
    const V q = hn::MulAdd(r2, c(2), hn::MulAdd(r, c(1), c(0)));
    const V expMinusOne = hn::MulAdd(r2, q, r);
    const V scale = hn::BitCast(
        d, hn::ShiftLeft<52>(hn::Add(hn::ShiftRight<8>(steps), hn::Set(di, kBinary64Bias))));
    const V high = hn::Mul(powerHigh, scale), low = hn::Mul(powerLow, scale);
    const V y = hn::Add(high, hn::MulAdd(high, expMinusOne, low));
    markWhere(nearMidpoint(y, kExpUnits));
    return roundedTo40Bits(y);
  }

  // toRadians: pi / (180 / angle), and 0 for an angle of 0.
  V toRadians(V angle) {
    const M zero = hn::Eq(angle, hn::Zero(d));
    const M before = rare;
    const V radians = div(hn::Set(d, pi.binary64()), div(hn::Set(d, 180.0), angle));
    rare = hn::Or(before, hn::AndNot(zero, rare));
    return hn::IfThenZeroElse(zero, radians);
  }
};

// The steps of evaluateZ in their order, in three passes over a part of the arrays: the x of the
// pairs with betta >= c; bettaRad and the x of those with betta < c, gathered together, so that
// only they compute bettaRad and its cosine; and the rest. Between the passes each pair's x and
// whether it is marked wait in the part's buffers.
constexpr std::size_t kPartBlocks = 32;
struct Part {
  HWY_ALIGN double x[kPartBlocks * kMaxLanes];
  HWY_ALIGN std::int64_t rare[kPartBlocks * kMaxLanes];
  // The places and the betta of the pairs with betta < c, and room for repeating the last one up
  // to a block.
  HWY_ALIGN std::int64_t smaller[(kPartBlocks + 1) * kMaxLanes];
  HWY_ALIGN double smallerBetta[(kPartBlocks + 1) * kMaxLanes];
};

Lanes lanesMarkedWhere(M rare) {
  return Lanes(rare);
}

// The first pass for the block at `at`; gives how many of its pairs have betta < c. evaluateZ
// takes bettaRad first for every pair, but of a pair with betta >= c only whether it has one
// counts: pi / (180 / betta) lies far inside the range for 2^-100 <= |betta| <= 2^100, and a
// pair with another betta but 0 is evaluated alone.
HWY_INLINE std::size_t xOfGreaterOrEqual(V betta, V c, std::size_t at, std::size_t smaller,
                                         Part& part) {
  const D d;
  const DI di;
  const M less = hn::Lt(betta, c);
  const V magnitude = hn::Abs(betta);
  const M withoutBettaRad =
      hn::Or(hn::Not(hn::Le(magnitude, hn::Set(d, 0x1p100))),
             hn::And(hn::Lt(magnitude, hn::Set(d, 0x1p-100)), hn::Ne(betta, hn::Zero(d))));
  Lanes l = lanesMarkedWhere(hn::AndNot(less, withoutBettaRad));
  const M equal = hn::Eq(betta, c);
  V x = betta;
  if (!hn::AllFalse(d, equal)) {
    const M before = l.rare;
    const V doubled = l.mul(hn::Set(d, 2.0), betta);
    l.rare = hn::Or(before, hn::And(equal, l.rare));
    x = hn::IfThenElse(equal, doubled, x);
  }
  hn::Store(x, d, part.x + at);
  hn::Store(hn::VecFromMask(di, hn::RebindMask(di, l.rare)), di, part.rare + at);
  hn::CompressStore(betta, less, d, part.smallerBetta + smaller);
  // Iota of a place that changes is built through memory; that of 0 is a constant.
  const VI places = hn::Add(hn::Iota(di, 0), hn::Set(di, static_cast<std::int64_t>(at)));
  return hn::CompressStore(places, hn::RebindMask(di, less), di, part.smaller + smaller);
}

// The second pass, for the block of pairs with betta < c at `smaller`: bettaRad as the first
// step, so that its marks are all the lane has.
HWY_INLINE void xOfSmaller(std::size_t smaller, Part& part) {
  const D d;
  const DI di;
  const VI at = hn::Load(di, part.smaller + smaller);
  const V betta = hn::Load(d, part.smallerBetta + smaller);
  Lanes l = lanesMarkedWhere(hn::FirstN(d, 0));
  const V x = l.mul(l.cos(l.toRadians(betta)), betta);
  hn::ScatterIndex(x, d, part.x, at);
  hn::ScatterIndex(hn::VecFromMask(di, hn::RebindMask(di, l.rare)), di, part.rare, at);
}

// The last pass, for the block at `at`; x and z in every lane that `rare` leaves clear, where
// the answer is a value.
struct BlockResult {
  V x, z;
  M rare;
};

// How many blocks the last pass takes at a time (zOfBlocks below).
#if HWY_TARGET == HWY_WASM
constexpr std::size_t kBlocksAtOnce = 1;
#else
constexpr std::size_t kBlocksAtOnce = 2;
#endif

// f(0), ..., f(K - 1), one after the other.
template <std::size_t K, class F>
HWY_INLINE void forEach(const F& f) {
  [&]<std::size_t... k>(std::index_sequence<k...>) {
    (f(k), ...);
  }
  (std::make_index_sequence<K>());
}

// K blocks from the one at `at`, each step taken for one block after the other: the steps of one
// block wait on one another, those of different blocks do not, and so the processor has the
// next block's steps at hand while the first one's wait.
template <std::size_t K, class Put>
HWY_INLINE void zOfBlocks(const double* bettaPart, std::size_t at, const Part& part,
                          const Put& put) {
  const D d;
  const DI di;
  const std::size_t lanes = hn::Lanes(d);
  Lanes l[K];
  V betta[K], x[K], xRad[K], bettaSquare[K], sum[K], square[K], lnSum[K], lnSquare[K], cosine[K];
  V root[K], difference[K], quotient[K], z[K];
  forEach<K>([&](std::size_t k) {
    const std::size_t block = at + k * lanes;
    betta[k] = hn::LoadU(d, bettaPart + block);
    l[k] =
        lanesMarkedWhere(hn::RebindMask(d, hn::Ne(hn::Load(di, part.rare + block), hn::Zero(di))));
    x[k] = hn::Load(d, part.x + block);
    l[k].markWhere(hn::Eq(x[k], hn::Zero(d)));
  });
  forEach<K>([&](std::size_t k) { xRad[k] = l[k].toRadians(x[k]); });
  forEach<K>([&](std::size_t k) { bettaSquare[k] = l[k].mul(betta[k], betta[k]); });
  forEach<K>([&](std::size_t k) { sum[k] = l[k].add(bettaSquare[k], x[k]); });
  forEach<K>([&](std::size_t k) { square[k] = l[k].mul(x[k], x[k]); });
  forEach<K>([&](std::size_t k) { lnSum[k] = l[k].ln(hn::Abs(sum[k])); });
  forEach<K>([&](std::size_t k) { lnSquare[k] = l[k].ln(square[k]); });
  forEach<K>([&](std::size_t k) { cosine[k] = l[k].cos(xRad[k]); });
  // ln |sum| is 0 or from 2^-41 on in magnitude, and at most 89: its third lies in the range.
  forEach<K>([&](std::size_t k) {
    root[k] = l[k].exp(l[k].template mul<true>(lnSum[k], hn::Set(d, oneThird.binary64())));
  });
  forEach<K>([&](std::size_t k) {
    root[k] = hn::IfThenElse(hn::Lt(sum[k], hn::Zero(d)), l[k].negate(root[k]), root[k]);
  });
  forEach<K>([&](std::size_t k) { difference[k] = l[k].sub(cosine[k], bettaSquare[k]); });
  forEach<K>([&](std::size_t k) { quotient[k] = l[k].div(difference[k], root[k]); });
  forEach<K>([&](std::size_t k) { z[k] = l[k].add(quotient[k], lnSquare[k]); });
  forEach<K>([&](std::size_t k) { put(BlockResult{x[k], z[k], l[k].rare}, at + k * lanes); });
}

}  // namespace

void evaluateInLanes(const double* betta, const double* c, std::size_t count, Operands operands,
                     const LanesOutput& out) {
  const bool rounding = operands == Operands::binary64;
  const auto alone = [&](std::size_t i, real b, real cs) {
    if (out.answers != nullptr) {
      out.answers[i] = evaluateZ(b, cs, out.x[i]);
      return;
    }
    maybeReal x;
    const Answer answer = evaluateZ(b, cs, x);
    out.columns.put(i, answer, x);
  };
  const auto aloneFromStart = [&](std::size_t i) {
    if (rounding) {
      out.columns.putRounded(i, betta[i], c[i]);
    } else {
      alone(i, realOf(betta[i]), realOf(c[i]));
    }
  };
#if HWY_TARGET == HWY_SCALAR || HWY_TARGET == HWY_SSSE3
  // One lane is the one-pair path with more steps, and SSSE3's two, without 64-bit comparisons,
  // lose to it: a processor without SSE4 takes that path.
  for (std::size_t i = 0; i < count; ++i) aloneFromStart(i);
#else
  const D d;
  const DU du;
  const DI di;
  const hn::Rebind<std::uint32_t, DU> du32;
  const hn::Rebind<std::int32_t, DU> d32;
  const std::size_t lanes = hn::Lanes(d);
  Part part;
  HWY_ALIGN double zs[kMaxLanes];
  HWY_ALIGN std::int64_t branches[kMaxLanes];
  HWY_ALIGN std::int64_t rare[kMaxLanes];
  // Binary64 operands rounded as detail::rounded rounds them, a part at a time, in the lanes:
  // one that rounds to no `real` is taken as 0, and its pair gets the kind that says which.
  HWY_ALIGN double roundedBetta[kPartBlocks * kMaxLanes];
  HWY_ALIGN double roundedC[kPartBlocks * kMaxLanes];
  HWY_ALIGN std::int64_t notReal[kPartBlocks * kMaxLanes];
  const auto roundedOperand = [&](V y, M& none) {
    const Lanes l = lanesMarkedWhere(hn::FirstN(d, 0));
    const VU shifted = hn::Sub(hn::ShiftLeft<1>(l.bits(y)), hn::Set(du, kLowestInRange));
    const M outside = l.mask(hn::Gt(shifted, hn::Set(du, kInRangeWidth)));
    const V r = l.roundedTo40Bits(y);
    none = hn::AndNot(hn::Lt(hn::Abs(r), hn::Set(d, kSmallest)), outside);
    return hn::IfThenZeroElse(outside, r);
  };
  std::size_t first = 0;
  while (first + lanes <= count) {
    const std::size_t size = std::min(kPartBlocks, (count - first) / lanes) * lanes;
    const double* bettaPart = betta + first;
    const double* cPart = c + first;
    bool anyNotReal = false;
    if (rounding) {
      for (std::size_t at = 0; at < size; at += lanes) {
        M bettaNone, cNone;
        hn::Store(roundedOperand(hn::LoadU(d, bettaPart + at), bettaNone), d, roundedBetta + at);
        hn::Store(roundedOperand(hn::LoadU(d, cPart + at), cNone), d, roundedC + at);
        hn::Store(
            hn::IfThenElse(hn::RebindMask(di, bettaNone), hn::Set(di, AnswerColumns::kBettaNotReal),
                           hn::IfThenElseZero(hn::RebindMask(di, cNone),
                                              hn::Set(di, AnswerColumns::kCNotReal))),
            di, notReal + at);
        anyNotReal |= !hn::AllFalse(d, hn::Or(bettaNone, cNone));
      }
      bettaPart = roundedBetta;
      cPart = roundedC;
    }
    std::size_t smaller = 0;
    for (std::size_t at = 0; at < size; at += lanes) {
      smaller += xOfGreaterOrEqual(hn::LoadU(d, bettaPart + at), hn::LoadU(d, cPart + at), at,
                                   smaller, part);
    }
    if (smaller != 0) {
      // The last block repeats the last pair, which gives it the same x again.
      for (std::size_t k = smaller; k % lanes != 0; ++k) {
        part.smaller[k] = part.smaller[k - 1];
        part.smallerBetta[k] = part.smallerBetta[k - 1];
      }
      for (std::size_t k = 0; k < smaller; k += lanes) xOfSmaller(k, part);
    }
    const auto put = [&](const BlockResult& block, std::size_t at) {
      const V b = hn::LoadU(d, bettaPart + at);
      const V cc = hn::LoadU(d, cPart + at);
      const std::size_t i = first + at;
      // The branches counted from 1 for the columns, from 0 for the answers.
      const int from = out.answers != nullptr ? 0 : 1;
      const VI branch = hn::IfThenElse(
          hn::RebindMask(di, hn::Eq(b, cc)), hn::Set(di, Answer::equal + from),
          hn::IfThenElse(hn::RebindMask(di, hn::Gt(b, cc)), hn::Set(di, Answer::greater + from),
                         hn::Set(di, Answer::smaller + from)));
      const auto marked = [&](std::size_t k) {
        alone(i + k, realOf(bettaPart[at + k]), realOf(cPart[at + k]));
      };
      if (out.answers == nullptr) {
        // Every lane as a value, straight into the columns; then the marked ones alone, and
        // those whose operands are no pair of values.
        const AnswerColumns& columns = out.columns;
        hn::StoreU(hn::Add(block.x, hn::Zero(d)), d, columns.x + i);
        hn::StoreU(hn::Add(block.z, hn::Zero(d)), d, columns.z + i);
        hn::StoreU(hn::Set(d32, Answer::value), d32, columns.kind + i);
        hn::StoreU(hn::BitCast(d32, hn::TruncateTo(du32, hn::BitCast(du, branch))), d32,
                   columns.branch + i);
        if (!hn::AllFalse(d, block.rare)) {
          hn::Store(hn::VecFromMask(di, hn::RebindMask(di, block.rare)), di, rare);
          for (std::size_t k = 0; k < lanes; ++k) {
            if (rare[k] != 0) marked(k);
          }
        }
        if (anyNotReal) {
          for (std::size_t k = 0; k < lanes; ++k) {
            if (notReal[at + k] == 0) continue;
            columns.kind[i + k] = static_cast<std::int32_t>(notReal[at + k]);
            columns.branch[i + k] = 0;
            columns.x[i + k] = AnswerColumns::kNoValue;
            columns.z[i + k] = AnswerColumns::kNoValue;
          }
        }
        return;
      }
      hn::StoreU(block.x, d, reinterpret_cast<double*>(out.x + i));
      hn::Store(block.z, d, zs);
      hn::Store(branch, di, branches);
      if (hn::AllFalse(d, block.rare)) {
        for (std::size_t k = 0; k < lanes; ++k)
          out.answers[i + k] = {Answer::value, realOf(zs[k]),
                                static_cast<Answer::Branch>(branches[k])};
        return;
      }
      hn::Store(hn::VecFromMask(di, hn::RebindMask(di, block.rare)), di, rare);
      for (std::size_t k = 0; k < lanes; ++k) {
        if (rare[k] != 0) {
          marked(k);
        } else {
          out.answers[i + k] = {Answer::value, realOf(zs[k]),
                                static_cast<Answer::Branch>(branches[k])};
        }
      }
    };
    // Two blocks at a time, and the last one alone; SIMD128 one at a time, as V8 gains nothing
    // from two and the module would grow by 16 KB.
    std::size_t at = 0;
    if constexpr (kBlocksAtOnce > 1) {
      for (; at + kBlocksAtOnce * lanes <= size; at += kBlocksAtOnce * lanes)
        zOfBlocks<kBlocksAtOnce>(bettaPart, at, part, put);
    }
    for (; at < size; at += lanes) zOfBlocks<1>(bettaPart, at, part, put);
    first += size;
  }
  for (std::size_t i = first; i < count; ++i) aloneFromStart(i);
#endif
}

}  // namespace zvalue::detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace zvalue::detail {

#if defined(ZVALUE_STATIC_LANES)
void evaluateInLanes(const double* betta, const double* c, std::size_t count, Operands operands,
                     const LanesOutput& out) {
  HWY_STATIC_DISPATCH(evaluateInLanes)(betta, c, count, operands, out);
}
#else
HWY_EXPORT(evaluateInLanes);

void evaluateInLanes(const double* betta, const double* c, std::size_t count, Operands operands,
                     const LanesOutput& out) {
  HWY_DYNAMIC_DISPATCH(evaluateInLanes)(betta, c, count, operands, out);
}
#endif

}  // namespace zvalue::detail
#endif

#endif
