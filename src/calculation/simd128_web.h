// The vector operations evaluate_lanes.cpp takes from Highway, by Highway's names and meanings,
// for WebAssembly's SIMD128 (clang's <wasm_simd128.h>, -msimd128): 128 bits, two binary64 lanes.
// Highway 1.0's own SIMD128 target has no binary64 lanes; these are only the ones the file needs.
#pragma once

#include <wasm_simd128.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

// The macros of Highway's that the lanes' file uses: one target, dispatched statically.
#define HWY_SSSE3 (1LL << 12)
#define HWY_WASM (1LL << 59)
#define HWY_SCALAR (1LL << 62)
#define HWY_TARGET HWY_WASM
#define HWY_NAMESPACE N_SIMD128
#define HWY_ONCE 1
#define HWY_MAX_BYTES 16
#define HWY_ALIGN alignas(16)
#define HWY_INLINE inline __attribute__((always_inline))
#define HWY_BEFORE_NAMESPACE() static_assert(true)
#define HWY_AFTER_NAMESPACE() static_assert(true)
#define HWY_STATIC_DISPATCH(function) N_SIMD128::function

namespace zvalue::simd128 {

// The tag of two lanes of T: double, std::uint64_t or std::int64_t, a whole vector; or
// std::uint32_t or std::int32_t, the vector's first 64 bits, as Highway's Rebind of two lanes.
template <typename T>
struct Simd {
  static_assert(std::is_same_v<T, double> || std::is_same_v<T, std::uint64_t> ||
                std::is_same_v<T, std::int64_t> || std::is_same_v<T, std::uint32_t> ||
                std::is_same_v<T, std::int32_t>);
  using Lane = T;
};
template <typename T>
using ScalableTag = Simd<T>;
template <class D>
using RebindToUnsigned = Simd<std::uint64_t>;
template <class D>
using RebindToSigned = Simd<std::int64_t>;
template <typename T, class D>
using Rebind = Simd<T>;

template <typename T>
struct Vec128 {
  v128_t raw;
};
// Each lane all ones or all zeros.
template <typename T>
struct Mask128 {
  v128_t raw;
};
template <class D>
using Vec = Vec128<typename D::Lane>;
template <class D>
using Mask = Mask128<typename D::Lane>;

template <typename T>
inline constexpr bool kIsDouble = std::is_same_v<T, double>;
template <typename T>
using Same = std::type_identity_t<T>;

template <typename T>
constexpr std::size_t Lanes(Simd<T>) {
  return 2;
}
template <typename T>
constexpr std::size_t MaxLanes(Simd<T>) {
  return 2;
}
// Highway's half-width tag and Combine, which join two half vectors: SIMD128's vectors are the
// narrowest that the lanes split, so neither is ever instantiated here; only declared.
template <class D>
struct HalfOf;
template <class D>
using Half = typename HalfOf<D>::type;
template <class D, class V>
V Combine(D, V high, V low);

template <typename T, typename From>
Vec128<T> BitCast(Simd<T>, Vec128<From> v) {
  return {v.raw};
}
template <typename T, typename From>
Mask128<T> RebindMask(Simd<T>, Mask128<From> m) {
  return {m.raw};
}
template <typename T>
Vec128<T> VecFromMask(Simd<T>, Mask128<T> m) {
  return {m.raw};
}

template <typename T>
inline constexpr bool kIs32Bits = sizeof(T) == 4;

template <typename T>
Vec128<T> Set(Simd<T>, Same<T> value) {
  if constexpr (kIsDouble<T>)
    return {wasm_f64x2_splat(value)};
  else if constexpr (kIs32Bits<T>)
    return {wasm_i32x4_splat(static_cast<std::int32_t>(value))};
  else
    return {wasm_i64x2_splat(static_cast<std::int64_t>(value))};
}
// The low half of each 64-bit lane, as two 32-bit lanes.
inline Vec128<std::uint32_t> TruncateTo(Simd<std::uint32_t>, Vec128<std::uint64_t> v) {
  return {wasm_i32x4_shuffle(v.raw, v.raw, 0, 2, 0, 2)};
}
template <typename T>
Vec128<T> Zero(Simd<T>) {
  return {wasm_i64x2_const_splat(0)};
}
// first, first + 1.
template <typename T>
Vec128<T> Iota(Simd<T>, Same<T> first) {
  if constexpr (kIsDouble<T>)
    return {wasm_f64x2_make(first, first + 1)};
  else
    return {
        wasm_i64x2_make(static_cast<std::int64_t>(first), static_cast<std::int64_t>(first + 1))};
}

// SIMD128's loads and stores take any address; the aligned ones are the same instruction.
template <typename T>
Vec128<T> LoadU(Simd<T>, const T* from) {
  return {wasm_v128_load(from)};
}
template <typename T>
Vec128<T> Load(Simd<T> d, const T* from) {
  return LoadU(d, from);
}
template <typename T>
void StoreU(Vec128<T> v, Simd<T>, T* to) {
  if constexpr (kIs32Bits<T>)
    wasm_v128_store64_lane(to, v.raw, 0);
  else
    wasm_v128_store(to, v.raw);
}
template <typename T>
void Store(Vec128<T> v, Simd<T> d, T* to) {
  StoreU(v, d, to);
}

// base[index] of each lane; SIMD128 has no gather.
template <typename T>
Vec128<T> GatherIndex(Simd<T>, const T* base, Vec128<std::int64_t> index) {
  const T first = base[wasm_i64x2_extract_lane(index.raw, 0)];
  const T second = base[wasm_i64x2_extract_lane(index.raw, 1)];
  if constexpr (kIsDouble<T>)
    return {wasm_f64x2_make(first, second)};
  else
    return {wasm_i64x2_make(static_cast<std::int64_t>(first), static_cast<std::int64_t>(second))};
}
template <typename T>
void ScatterIndex(Vec128<T> v, Simd<T>, T* base, Vec128<std::int64_t> index) {
  alignas(16) T lanes[2];
  wasm_v128_store(lanes, v.raw);
  base[wasm_i64x2_extract_lane(index.raw, 0)] = lanes[0];
  base[wasm_i64x2_extract_lane(index.raw, 1)] = lanes[1];
}
// The lanes of `m` packed to the front, stored as a whole vector, as Highway does: the lanes
// after the count are written too. Gives the count.
template <typename T>
std::size_t CompressStore(Vec128<T> v, Mask128<T> m, Simd<T>, T* to) {
  const auto bits = static_cast<std::uint32_t>(wasm_i64x2_bitmask(m.raw));
  wasm_v128_store(to, bits == 2 ? wasm_i64x2_shuffle(v.raw, v.raw, 1, 0) : v.raw);
  return static_cast<std::size_t>(std::popcount(bits));
}

template <typename T>
Vec128<T> Add(Vec128<T> a, Vec128<T> b) {
  if constexpr (kIsDouble<T>)
    return {wasm_f64x2_add(a.raw, b.raw)};
  else
    return {wasm_i64x2_add(a.raw, b.raw)};
}
template <typename T>
Vec128<T> Sub(Vec128<T> a, Vec128<T> b) {
  if constexpr (kIsDouble<T>)
    return {wasm_f64x2_sub(a.raw, b.raw)};
  else
    return {wasm_i64x2_sub(a.raw, b.raw)};
}
inline Vec128<double> Mul(Vec128<double> a, Vec128<double> b) {
  return {wasm_f64x2_mul(a.raw, b.raw)};
}
inline Vec128<double> Div(Vec128<double> a, Vec128<double> b) {
  return {wasm_f64x2_div(a.raw, b.raw)};
}
inline Vec128<double> Neg(Vec128<double> a) {
  return {wasm_f64x2_neg(a.raw)};
}
inline Vec128<double> Abs(Vec128<double> a) {
  return {wasm_f64x2_abs(a.raw)};
}
inline Vec128<double> Trunc(Vec128<double> a) {
  return {wasm_f64x2_trunc(a.raw)};
}
// a × b + c. SIMD128 has no fused multiply-add, so this is a product and a sum, each rounded:
// the plain form of ln and exp (real/elementary.cpp, multiplyAdd<false>, lnPlain and expPlain),
// whose error bound the one-value code states for both forms and which the one-pair path takes
// here, where target::useFusedMultiplyAdd() is false.
inline Vec128<double> MulAdd(Vec128<double> a, Vec128<double> b, Vec128<double> c) {
  return Add(Mul(a, b), c);
}

template <typename T>
Vec128<T> And(Vec128<T> a, Vec128<T> b) {
  return {wasm_v128_and(a.raw, b.raw)};
}
template <typename T>
Vec128<T> Or(Vec128<T> a, Vec128<T> b) {
  return {wasm_v128_or(a.raw, b.raw)};
}
// ~notThis & that, as Highway orders them; wasm_v128_andnot(a, b) is a & ~b.
template <typename T>
Vec128<T> AndNot(Vec128<T> notThis, Vec128<T> that) {
  return {wasm_v128_andnot(that.raw, notThis.raw)};
}
template <typename T>
Mask128<T> And(Mask128<T> a, Mask128<T> b) {
  return {wasm_v128_and(a.raw, b.raw)};
}
template <typename T>
Mask128<T> Or(Mask128<T> a, Mask128<T> b) {
  return {wasm_v128_or(a.raw, b.raw)};
}
template <typename T>
Mask128<T> AndNot(Mask128<T> notThis, Mask128<T> that) {
  return {wasm_v128_andnot(that.raw, notThis.raw)};
}
template <typename T>
Mask128<T> Not(Mask128<T> m) {
  return {wasm_v128_not(m.raw)};
}

// Shifts of each 64-bit lane; to the right arithmetic for signed lanes, logical for unsigned.
template <int bits, typename T>
Vec128<T> ShiftLeft(Vec128<T> v) {
  static_assert(!kIsDouble<T> && bits >= 0 && bits < 64);
  return {wasm_i64x2_shl(v.raw, bits)};
}
template <int bits, typename T>
Vec128<T> ShiftRight(Vec128<T> v) {
  static_assert(!kIsDouble<T> && bits >= 0 && bits < 64);
  if constexpr (std::is_signed_v<T>)
    return {wasm_i64x2_shr(v.raw, bits)};
  else
    return {wasm_u64x2_shr(v.raw, bits)};
}

// The comparisons: of binary64 lanes ordered (false where a lane is a NaN) but for Ne, as in
// Highway; of 64-bit integers signed, and unsigned by the signed comparison of the lanes with
// their sign bits flipped, which SIMD128 lacks.
template <typename T>
Mask128<T> Eq(Vec128<T> a, Vec128<T> b) {
  if constexpr (kIsDouble<T>)
    return {wasm_f64x2_eq(a.raw, b.raw)};
  else
    return {wasm_i64x2_eq(a.raw, b.raw)};
}
template <typename T>
Mask128<T> Ne(Vec128<T> a, Vec128<T> b) {
  if constexpr (kIsDouble<T>)
    return {wasm_f64x2_ne(a.raw, b.raw)};
  else
    return {wasm_i64x2_ne(a.raw, b.raw)};
}
template <typename T>
Mask128<T> Gt(Vec128<T> a, Vec128<T> b) {
  if constexpr (kIsDouble<T>) {
    return {wasm_f64x2_gt(a.raw, b.raw)};
  } else if constexpr (std::is_signed_v<T>) {
    return {wasm_i64x2_gt(a.raw, b.raw)};
  } else {
    const v128_t sign = wasm_i64x2_const_splat(INT64_MIN);
    return {wasm_i64x2_gt(wasm_v128_xor(a.raw, sign), wasm_v128_xor(b.raw, sign))};
  }
}
template <typename T>
Mask128<T> Lt(Vec128<T> a, Vec128<T> b) {
  if constexpr (kIsDouble<T>)
    return {wasm_f64x2_lt(a.raw, b.raw)};
  else
    return Gt(b, a);
}
template <typename T>
Mask128<T> Le(Vec128<T> a, Vec128<T> b) {
  if constexpr (kIsDouble<T>)
    return {wasm_f64x2_le(a.raw, b.raw)};
  else
    return Not(Gt(a, b));
}
template <typename T>
Mask128<T> Ge(Vec128<T> a, Vec128<T> b) {
  if constexpr (kIsDouble<T>)
    return {wasm_f64x2_ge(a.raw, b.raw)};
  else
    return Not(Gt(b, a));
}

// The first lanes of a and b, and the second ones, side by side.
template <typename T>
Vec128<T> InterleaveLower(Simd<T>, Vec128<T> a, Vec128<T> b) {
  return {wasm_i64x2_shuffle(a.raw, b.raw, 0, 2)};
}
template <typename T>
Vec128<T> InterleaveUpper(Simd<T>, Vec128<T> a, Vec128<T> b) {
  return {wasm_i64x2_shuffle(a.raw, b.raw, 1, 3)};
}

template <typename T>
Vec128<T> IfThenElse(Mask128<T> m, Vec128<T> yes, Vec128<T> no) {
  return {wasm_v128_bitselect(yes.raw, no.raw, m.raw)};
}
template <typename T>
Vec128<T> IfThenElseZero(Mask128<T> m, Vec128<T> yes) {
  return {wasm_v128_and(yes.raw, m.raw)};
}
template <typename T>
Vec128<T> IfThenZeroElse(Mask128<T> m, Vec128<T> no) {
  return {wasm_v128_andnot(no.raw, m.raw)};
}

template <typename T>
bool AllFalse(Simd<T>, Mask128<T> m) {
  return !wasm_v128_any_true(m.raw);
}
// The first `count` lanes.
template <typename T>
Mask128<T> FirstN(Simd<T>, std::size_t count) {
  return {wasm_i64x2_make(count > 0 ? -1 : 0, count > 1 ? -1 : 0)};
}

}  // namespace zvalue::simd128
