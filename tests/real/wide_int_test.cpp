// The portable 128-bit integers against the compiler's own, operation by operation, over
// operands of every width and the values at the edges.
#include "real/wide_int.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#ifdef __SIZEOF_INT128__

namespace zvalue::wide {
namespace {

using Native = unsigned __int128;
using NativeSigned = __int128;

Native native(PortableU128 v) {
  return (Native{v.high()} << 64) | v.low();
}
Native native(PortableI128 v) {
  return (Native{v.high()} << 64) | v.low();
}
PortableU128 portable(Native v) {
  return PortableU128::fromHalves(static_cast<std::uint64_t>(v >> 64),
                                  static_cast<std::uint64_t>(v));
}
PortableI128 portableSigned(Native v) {
  return PortableI128::fromHalves(static_cast<std::uint64_t>(v >> 64),
                                  static_cast<std::uint64_t>(v));
}

// Random operands whose width is itself random, so that short divisors, full-width products
// and values next to the carries all turn up; then the edge values.
std::vector<Native> operands() {
  std::mt19937_64 random(1282026);
  std::vector<Native> values;
  for (int i = 0; i < 20000; ++i) {
    const Native v = (Native{random()} << 64) | random();
    const int width = static_cast<int>(random() % 129);
    values.push_back(width == 0 ? 0 : v >> (128 - width));
  }
  const Native one = 1;
  for (int bit = 0; bit < 128; ++bit) {
    values.push_back(one << bit);
    values.push_back((one << bit) - 1);
    values.push_back(~(one << bit));
    values.push_back(~Native{0} - ((one << bit) - 1));
  }
  // Divisors with a 32-bit digit of all ones or a lone top bit make the quotient estimates of
  // the long division overshoot.
  for (std::uint64_t d : {0xffffffffull, 0xffffffff00000000ull, 0x8000000000000001ull,
                          0x80000000ffffffffull, 0xffffffff80000000ull})
    values.push_back(d);
  return values;
}

TEST(WideInt, UnsignedOperationsMatchTheBuiltInType) {
  const std::vector<Native> values = operands();
  std::mt19937_64 random(7);
  int failures = 0;
  for (std::size_t i = 0; i < values.size() && failures < 10; ++i) {
    const Native a = values[i];
    const Native b = values[random() % values.size()];
    const PortableU128 pa = portable(a), pb = portable(b);
    SCOPED_TRACE(testing::Message()
                 << std::hex << static_cast<std::uint64_t>(a >> 64) << ":"
                 << static_cast<std::uint64_t>(a) << " op " << static_cast<std::uint64_t>(b >> 64)
                 << ":" << static_cast<std::uint64_t>(b));
    const int n = static_cast<int>(random() % 128);
    const bool same = native(pa + pb) == a + b && native(pa - pb) == a - b &&
                      native(pa * pb) == a * b && native(-pa) == -a && native(~pa) == ~a &&
                      native(pa & pb) == (a & b) && native(pa | pb) == (a | b) &&
                      native(pa ^ pb) == (a ^ b) && native(pa << n) == a << n &&
                      native(pa >> n) == a >> n && (pa == pb) == (a == b) && (pa < pb) == (a < b) &&
                      (pa > pb) == (a > b) && static_cast<bool>(pa) == static_cast<bool>(a) &&
                      static_cast<std::int64_t>(pa) == static_cast<std::int64_t>(a) &&
                      static_cast<int>(pa) == static_cast<int>(a);
    EXPECT_TRUE(same) << "shift " << n;
    if (b != 0) {
      EXPECT_EQ(native(pa / pb), a / b);
      EXPECT_EQ(native(pa % pb), a % b);
    }
    if (!same) ++failures;
  }
}

TEST(WideInt, SignedOperationsMatchTheBuiltInType) {
  const std::vector<Native> values = operands();
  std::mt19937_64 random(8);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto a = static_cast<NativeSigned>(values[i]);
    const auto b = static_cast<NativeSigned>(values[random() % values.size()]);
    const PortableI128 pa = portableSigned(values[i]), pb = portableSigned(Native(b));
    const int n = static_cast<int>(random() % 128);
    SCOPED_TRACE(testing::Message() << i << " shift " << n);
    // Wrapping results, computed unsigned: signed overflow of the built-in type is undefined.
    ASSERT_EQ(native(pa + pb), Native(a) + Native(b));
    ASSERT_EQ(native(pa - pb), Native(a) - Native(b));
    ASSERT_EQ(native(pa * pb), Native(a) * Native(b));
    ASSERT_EQ(native(-pa), Native(0) - Native(a));
    ASSERT_EQ(native(pa >> n), Native(a >> n));
    ASSERT_EQ(native(pa << n), Native(a) << n);
    ASSERT_EQ(pa < pb, a < b);
    ASSERT_EQ(pa <= pb, a <= b);
    ASSERT_EQ(pa < 0, a < 0);
    ASSERT_EQ(static_cast<std::int64_t>(pa), static_cast<std::int64_t>(a));
  }
}

TEST(WideInt, ConversionsExtendTheSignAsTheBuiltInTypesDo) {
  for (std::int64_t v :
       {std::int64_t{0}, std::int64_t{-1}, std::int64_t{42}, INT64_MIN, INT64_MAX}) {
    EXPECT_EQ(native(PortableU128(v)), static_cast<Native>(v));
    EXPECT_EQ(native(PortableI128(v)), static_cast<Native>(static_cast<NativeSigned>(v)));
    EXPECT_EQ(native(PortableI128(PortableU128(v))), static_cast<Native>(v));
  }
  EXPECT_EQ(native(PortableU128(std::uint64_t{0xffffffffffffffff})), Native{0xffffffffffffffff});
  EXPECT_EQ(native(PortableU128(-7)), static_cast<Native>(-7));
}

// The long division alone, with the remainder, on dividends whose high half is just below the
// divisor: the widest quotients it has to produce.
TEST(WideInt, LongDivisionGivesQuotientAndRemainder) {
  std::mt19937_64 random(9);
  for (int i = 0; i < 100000; ++i) {
    const int width = 1 + static_cast<int>(random() % 64);
    const std::uint64_t divisor = (random() >> (64 - width)) | 1;
    const std::uint64_t high = i % 2 == 0 ? divisor - 1 : random() % divisor;
    const std::uint64_t low = random();
    std::uint64_t remainder = 0;
    const std::uint64_t quotient = divide128By64(high, low, divisor, remainder);
    const Native dividend = (Native{high} << 64) | low;
    ASSERT_EQ(quotient, static_cast<std::uint64_t>(dividend / divisor)) << i;
    ASSERT_EQ(remainder, static_cast<std::uint64_t>(dividend % divisor)) << i;
  }
}

}  // namespace
}  // namespace zvalue::wide

#endif
