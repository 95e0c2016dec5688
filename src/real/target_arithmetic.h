// What differs between targets in the arithmetic, each piece beside its portable twin: the
// 128-bit integers, the rounding of a binary64 value to 40 bits in its SSE2 register, the
// 128-by-64-bit division of x86-64, the nearest whole number where sums are binary64, and the
// fused multiply-add and the run-time choice of the code that uses it. With
// ZVALUE_PORTABLE every piece takes its portable twin, so that a 64-bit build tests what the
// other targets run. No other file of the arithmetic looks at the target.
#pragma once

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <type_traits>

#if defined(__SSE2__) && !defined(ZVALUE_PORTABLE)
#include <emmintrin.h>
#endif

#include "real/wide_int.h"

namespace zvalue {

namespace wide {
#if defined(__SIZEOF_INT128__) && !defined(ZVALUE_PORTABLE)
using u128 = unsigned __int128;
using i128 = __int128;
#else
using u128 = PortableU128;
using i128 = PortableI128;
#endif
}  // namespace wide

namespace target {

// The 13 bits of a binary64 significand below the 40 of a `real`, and their midpoint pattern.
inline constexpr int kDroppedBits = 13;
inline constexpr std::uint64_t kDroppedMask = (std::uint64_t{1} << kDroppedBits) - 1;
inline constexpr std::uint64_t kMidpointPattern = std::uint64_t{1} << (kDroppedBits - 1);

#if defined(__SSE2__) && !defined(ZVALUE_PORTABLE)
struct alignas(16) RoundingMasks {
  __m128i half, keep;
};
inline constexpr RoundingMasks kRoundingMasks = {{static_cast<long long>(kMidpointPattern), 0},
                                                 {static_cast<long long>(~kDroppedMask), 0}};
#endif

// y rounded to 40 significant bits, a tie away from zero: half a unit of the 40th bit added to
// the bit pattern and the 13 bits below cleared; a carry runs into the exponent. With SSE2 both
// steps are done in the register that holds y, on its low lane (the other one is never read):
// the intrinsics would first clear that other lane, one more step in every chain of operations,
// and a move to an integer register and back would be two more.
[[gnu::always_inline]] constexpr double roundedTo40Bits(double y) {
#if defined(__SSE2__) && !defined(ZVALUE_PORTABLE)
  if (!std::is_constant_evaluated()) {
    double r = y;
    asm("paddq %1, %0\n\tpand %2, %0"
        : "+x"(r)
        : "m"(kRoundingMasks.half), "m"(kRoundingMasks.keep));
    return r;
  }
#endif
  return std::bit_cast<double>((std::bit_cast<std::uint64_t>(y) + kMidpointPattern) &
                               ~kDroppedMask);
}

// floor(a × 2^63 / b) for significands a, b of 40 bits; below 2^64 because a < 2b.
inline std::uint64_t quotient63(std::uint64_t a, std::uint64_t b) {
#if defined(__x86_64__) && !defined(ZVALUE_PORTABLE)
  std::uint64_t quotient, remainder;
  asm("divq %4" : "=a"(quotient), "=d"(remainder) : "a"(a << 63), "d"(a >> 1), "rm"(b) : "cc");
  return quotient;
#else
  return static_cast<std::uint64_t>((wide::u128{a} << 63) / b);
#endif
}

// The nearest whole number to x, |x| < 2^51, as a double and as an integer: by the rounding of
// a sum with 1.5 × 2^52 where sums are binary64, whose last bits are then that number; else (as
// on x87, which carries sums wider) by a conversion, which may round a half the other way.
struct WholeNumber {
  double value;
  std::int64_t integer;
};
[[gnu::always_inline]] inline WholeNumber nearestWhole(double x) {
#if FLT_EVAL_METHOD == 0
  constexpr double shifter = 0x1.8p52;
  const double shifted = x + shifter;
  return {shifted - shifter,
          std::bit_cast<std::int64_t>(shifted) - std::bit_cast<std::int64_t>(shifter)};
#else
  const auto integer = static_cast<std::int64_t>(x + std::copysign(0.5, x));
  return {static_cast<double>(integer), integer};
#endif
}

// a × b + c: with `fused`, rounded once (a fused multiply-add), else the product and the sum each
// rounded. A function whose kernels use the fused form is marked ZVALUE_FUSED_MULTIPLY_ADD, which
// on x86-64 compiles it for processors with FMA, and is called only where
// useFusedMultiplyAdd() says so; elsewhere the mark is empty, and the fused form is the
// instruction where the target has one (aarch64) or fma() of the C library, exact but slow.
template <bool fused>
[[gnu::always_inline]] inline double multiplyAdd(double a, double b, double c) {
  if constexpr (fused) {
    return __builtin_fma(a, b, c);
  } else {
    return a * b + c;
  }
}
// Whether the fused form runs here: on x86-64 where the processor has FMA, read from its features,
// which the compiler's run-time support finds before any constructor of the program runs; and
// whether ln and exp take it, which they do where it is an instruction.
#if defined(__x86_64__) && !defined(ZVALUE_PORTABLE)
#define ZVALUE_FUSED_MULTIPLY_ADD __attribute__((target("fma")))
inline bool fusedMultiplyAddRuns() {
  return __builtin_cpu_supports("fma");
}
inline constexpr bool kFusedMultiplyAddIsInstruction = true;
#else
#define ZVALUE_FUSED_MULTIPLY_ADD
inline bool fusedMultiplyAddRuns() {
  return true;
}
#if defined(__ARM_FEATURE_FMA) && !defined(ZVALUE_PORTABLE)
inline constexpr bool kFusedMultiplyAddIsInstruction = true;
#else
inline constexpr bool kFusedMultiplyAddIsInstruction = false;
#endif
#endif
inline bool useFusedMultiplyAdd() {
  return kFusedMultiplyAddIsInstruction && fusedMultiplyAddRuns();
}

}  // namespace target
}  // namespace zvalue
