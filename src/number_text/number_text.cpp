// Number text: the typed syntax of numbers, their conversion by rounded `real` operations, the
// digits and fixed notation of a `real`.
#include "number_text/number_text.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "number_text/twelve_digits.h"

namespace zvalue {

namespace {

constexpr real kTen = real::fromInt(10);
constexpr real kOne = real::fromInt(1);
constexpr std::array<real, 10> kDigitValues = {
    real::fromInt(0), real::fromInt(1), real::fromInt(2), real::fromInt(3), real::fromInt(4),
    real::fromInt(5), real::fromInt(6), real::fromInt(7), real::fromInt(8), real::fromInt(9),
};

constexpr std::uint64_t kExactLimit = std::uint64_t{1} << real::kSignificandBits;

// Counts beyond this can only fail the range checks; saturating keeps them from overflowing on
// a token of any length.
constexpr int kCountCap = 1000;

constexpr bool isSeparator(char c) {
  return static_cast<unsigned char>(c) <= 32;
}
constexpr bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

constexpr int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The whole number formed by the digits of a mantissa, m = m × 10 + d per digit with each
// operation rounded. While m × 10 + d stays below 2^40 both operations are exact, so the
// integer below gives the same bits as the `real` operations.
class Mantissa {
 public:
  bool takeDigit(int d) {
    if (exact_) {
      const std::uint64_t next = whole_ * 10 + static_cast<std::uint64_t>(d);
      if (next < kExactLimit) {
        whole_ = next;
        return true;
      }
      exact_ = false;
      value_ = real::fromInt(static_cast<std::int64_t>(whole_));
    }
    const maybeReal m = mul(value_, kTen) + maybeReal(kDigitValues[d]);
    if (!m) return false;
    value_ = *m;
    return true;
  }
  real value() const { return exact_ ? real::fromInt(static_cast<std::int64_t>(whole_)) : value_; }

 private:
  bool exact_ = true;
  std::uint64_t whole_ = 0;
  real value_;
};

// Sets *why when it is given; the reader itself passes none, so that the checks cost nothing.
template <bool kWhy>
constexpr void note(NumberFault* why, NumberFault fault) {
  if constexpr (kWhy) *why = fault;
}

// The written exponent after "E" or "e" at token[i]; moves i past what it consumes. Fails on
// a token that ends after the letter or its sign, on "$" without a hexadecimal digit and on a
// hexadecimal value beyond 32 bits. A character that is neither a digit nor "$" stays
// unconsumed and gives 0.
template <bool kWhy>
std::optional<std::int64_t> readExponent(std::string_view token, std::size_t& i, NumberFault* why) {
  const std::size_t n = token.size();
  bool negative = false;
  if (i < n && (token[i] == '+' || token[i] == '-')) {
    negative = token[i] == '-';
    ++i;
  }
  if (i >= n) {
    note<kWhy>(why, NumberFault::syntax);
    return std::nullopt;
  }
  std::int64_t e = 0;
  if (token[i] == '$') {
    ++i;
    std::uint32_t bits = 0;
    const std::size_t first = i;
    for (int v; i < n && (v = hexDigitValue(token[i])) >= 0; ++i) {
      if (bits >> 28) {
        note<kWhy>(why, NumberFault::exponent);
        return std::nullopt;
      }
      bits = (bits << 4) | static_cast<std::uint32_t>(v);
    }
    if (i == first) {
      note<kWhy>(why, NumberFault::syntax);
      return std::nullopt;
    }
    e = static_cast<std::int32_t>(bits);
  } else {
    for (; i < n && isDigit(token[i]); ++i)
      e = std::min<std::int64_t>(e * 10 + (token[i] - '0'), kCountCap);
  }
  return negative ? -e : e;
}

// The value of a number's digits, folded into the whole number m, at the decimal scale s (the
// written exponent less the digits after the point). Fails for s outside -74 to 38.
maybeReal scaledMantissa(real m, int s) {
  if (s < -36) {
    m = *div(m, powersOfTen[9]);  // a division by more than 1 never overflows
    s += 36;
  }
  return scaleByPowerOfTen(m, s);
}

// numberFromText, and with kWhy what makes it fail.
template <bool kWhy>
std::optional<ConvertedNumber> convertToken(std::string_view token, NumberFault* why) {
  const auto fail = [why](NumberFault fault) {
    note<kWhy>(why, fault);
    return std::nullopt;
  };
  const std::size_t n = token.size();
  std::size_t i = 0;
  bool negative = false;
  if (i < n && (token[i] == '+' || token[i] == '-')) {
    negative = token[i] == '-';
    ++i;
  }

  Mantissa m;
  const std::size_t wholeStart = i;
  for (; i < n && isDigit(token[i]); ++i)
    if (!m.takeDigit(token[i] - '0')) return fail(NumberFault::digits);
  int f = 0;
  bool point = false;
  if (i == wholeStart) {
    if (i >= n || token[i] != '.') return fail(NumberFault::syntax);
    point = true;
  } else {
    point = i < n && token[i] == '.';
  }
  if (point) {
    ++i;
    for (; i < n && isDigit(token[i]); ++i) {
      if (!m.takeDigit(token[i] - '0')) return fail(NumberFault::digits);
      f = std::min(f + 1, kCountCap);
    }
  }

  std::int64_t e = 0;
  if (i < n && (token[i] == 'E' || token[i] == 'e')) {
    ++i;
    const auto written = readExponent<kWhy>(token, i, why);
    if (!written) return std::nullopt;
    if (*written < -63 || *written > 63) return fail(NumberFault::exponent);
    e = *written;
  }

  const int s = static_cast<int>(e) - f;
  const maybeReal scaled = scaledMantissa(m.value(), s);
  if (!scaled) {
    // A scale within -74..38 fails only beyond the largest `real`; beyond 10^38, a value of at
    // least 1 is beyond it too.
    const bool beyond = s >= -74 && (s <= 38 || !m.value().isZero());
    return fail(beyond ? NumberFault::range : NumberFault::scale);
  }
  // Positive zero whatever the sign.
  const real result = negative ? negate(*scaled) : *scaled;
  return ConvertedNumber{result, static_cast<int>(n - i)};
}

// Whether the whole token has the syntax of a number: a sign, digits with a point (or a point
// alone), and an exponent letter with a sign and decimal digits or "$" and hexadecimal ones.
bool followsNumberSyntax(std::string_view token) {
  const std::size_t n = token.size();
  std::size_t i = 0;
  const auto sign = [&] {
    if (i < n && (token[i] == '+' || token[i] == '-')) ++i;
  };
  const auto digits = [&](auto isOne) {
    const std::size_t start = i;
    while (i < n && isOne(token[i])) ++i;
    return i > start;
  };
  sign();
  const bool whole = digits(isDigit);
  if (i < n && token[i] == '.') {
    ++i;
    digits(isDigit);
  } else if (!whole) {
    return false;
  }
  if (i < n && (token[i] == 'E' || token[i] == 'e')) {
    ++i;
    sign();
    if (i < n && token[i] == '$') {
      ++i;
      if (!digits([](char ch) { return hexDigitValue(ch) >= 0; })) return false;
    } else if (!digits(isDigit)) {
      return false;
    }
  }
  return i == n;
}

}  // namespace

maybeReal scaleByPowerOfTen(real value, int n) {
  if (n < -38 || n > 38) return std::nullopt;
  // Multiplying by the exact 1 changes nothing but a zero's stray bits.
  if (n == 0) return value.isZero() ? real() : value;
  const int a = n < 0 ? -n : n;
  real p = powersOfTen[a / 4];
  for (int i = 0; i < a % 4; ++i) p = *mul(p, kTen);  // at most 10^38: never beyond the range
  return n > 0 ? mul(value, p) : div(value, p);
}

std::optional<ConvertedNumber> numberFromText(std::string_view token) {
  return convertToken<false>(token, nullptr);
}

NumberFault numberFault(std::string_view token) {
  if (!followsNumberSyntax(token)) return NumberFault::syntax;
  NumberFault why = NumberFault::none;
  const auto converted = convertToken<true>(token, &why);
  // Every token of the syntax is consumed whole when it converts.
  return converted ? NumberFault::none : why;
}

OneNumber readOneNumber(std::string_view text, Around around) {
  std::string_view token = text;
  if (around == Around::separators) {
    std::size_t begin = 0;
    while (begin < text.size() && isSeparator(text[begin])) ++begin;
    std::size_t end = begin;
    while (end < text.size() && !isSeparator(text[end])) ++end;
    for (std::size_t i = end; i < text.size(); ++i) {
      if (!isSeparator(text[i])) return {real(), NumberFault::syntax};
    }
    token = text.substr(begin, end - begin);
  }
  if (token.size() > static_cast<std::size_t>(kMaxTokenLength))
    return {real(), NumberFault::tooLong};
  const auto converted = numberFromText(token);
  if (converted && converted->unconsumed == 0) return {converted->value, NumberFault::none};
  return {real(), numberFault(token)};
}

DigitString decimalDigits(real value) {
  DigitString out;
  if (value.isZero()) return out;

  const int e = value.exponentField();
  // ⌊log10 2 × (e − 128)⌋ or one more, with 77/256 for log10 2; ">>" rounds toward minus
  // infinity.
  int k = ((e - 128) * 77 + 5) >> 8;
  if (k == -39) k = -38;
  // |k| ≤ 38 and the result lies near 1 to 10: no failure.
  real y = *scaleByPowerOfTen(abs(value), -k);
  if (y < kOne) {
    y = *mul(y, kTen);
    --k;
  }
  out.E = k;

  // 1 ≤ y < 10 as fixed point with 44 bits after the binary point: exact.
  constexpr int kPointBits = 44;
  constexpr std::uint64_t kFractionPart = (std::uint64_t{1} << kPointBits) - 1;
  std::uint64_t fixed = y.significand() << (y.binaryExponent() + kPointBits);
  for (auto& digit : out.digits) {
    digit = static_cast<std::uint8_t>(fixed >> kPointBits);
    fixed = (fixed & kFractionPart) * 10;
  }
  return out;
}

NumberText numberToText(real value, int decimals) {
  const int count = std::clamp(decimals, 0, kMaxDecimals);
  DigitString ds = decimalDigits(value);
  auto& d = ds.digits;
  int E = ds.E;

  // Digits at positions p and later read as 0.
  int p = count + E + 1;
  if (p < 0) {
    p = 0;
  } else {
    p = std::min(p, 11);
    if (d[p] >= 5) {
      int i = p - 1;
      while (i >= 0 && d[i] == 9) d[i--] = 0;
      if (i >= 0) {
        ++d[i];
      } else {
        // The carry passed d0: the staying digits are a single 1, one place higher.
        d.fill(0);
        d[0] = 1;
        ++E;
        p = std::min(count + E + 1, 11);
      }
    }
  }
  const auto digitAt = [&](int i) { return static_cast<char>('0' + (i < p ? d[i] : 0)); };

  NumberText text;
  auto put = [&](char c) { text.chars[text.length++] = c; };
  if (value.signBit()) put('-');
  if (E < 0) {
    put('0');
  } else {
    for (int i = 0; i <= E; ++i) put(digitAt(i));
  }
  if (count > 0) {
    put('.');
    if (E < 0) {
      const int zeros = std::min(-E - 1, count);
      for (int i = 0; i < zeros; ++i) put('0');
      for (int i = 0; i < count - zeros; ++i) put(digitAt(i));
    } else {
      for (int i = 1; i <= count; ++i) put(digitAt(E + i));
    }
  }
  return text;
}

namespace {

constexpr std::array<std::uint64_t, 13> kWholePowers = {
    1,        10,        100,        1000,        10000,        100000,        1000000,
    10000000, 100000000, 1000000000, 10000000000, 100000000000, 1000000000000,
};

// 10^n for n from -40 to 50, each the double nearest to it, as the compiler rounds the literals.
constexpr std::array<double, 91> kDoublePowers = {
    1e-40, 1e-39, 1e-38, 1e-37, 1e-36, 1e-35, 1e-34, 1e-33, 1e-32, 1e-31, 1e-30, 1e-29, 1e-28,
    1e-27, 1e-26, 1e-25, 1e-24, 1e-23, 1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15,
    1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,
    1e-1,  1e0,   1e1,   1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,
    1e12,  1e13,  1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22,  1e23,  1e24,
    1e25,  1e26,  1e27,  1e28,  1e29,  1e30,  1e31,  1e32,  1e33,  1e34,  1e35,  1e36,  1e37,
    1e38,  1e39,  1e40,  1e41,  1e42,  1e43,  1e44,  1e45,  1e46,  1e47,  1e48,  1e49,  1e50,
};
constexpr double doublePower(int n) {
  return kDoublePowers[static_cast<std::size_t>(n + 40)];
}

// A `real` as a double compared with doublePower(n) tells exactly whether it is at least 10^n:
// up to 10^22 the entries are exact; every other one has a set bit among its 13 lowest
// significand bits, so no value of 40 significant bits equals it, and as the nearest double it
// has none between itself and 10^n.
constexpr bool powersCompareExactly() {
  for (int n = -40; n <= 50; ++n) {
    const auto bits = std::bit_cast<std::uint64_t>(doublePower(n));
    if ((n < 0 || n > 22) && (bits & 0x1fff) == 0) return false;
  }
  return true;
}
static_assert(powersCompareExactly());

// The forms of shortestText, by the power of ten E of the first of `count` digits.
constexpr bool isWholeText(int count, int E) {
  return E >= 0 && E < 12 && count <= E + 1;
}
constexpr bool isFixedText(int E) {
  return E >= -5 && E < 12;
}

// 10^n up to 10^17, exact (5^17 < 2^40): the power that scaleByPowerOfTen forms from
// powersOfTen by exact products.
constexpr std::array<real, 18> kExactPowers = [] {
  std::array<real, 18> powers;
  std::int64_t p = 1;
  for (auto& power : powers) {
    power = real::fromInt(p);
    p *= 10;
  }
  return powers;
}();

// What numberFromText makes of that text: the digits fold exactly into one whole number (below
// 10^12 < 2^40), without point or exponent the number itself, else scaled by the exponent less
// the digits after the point, with a power up to 10^17 in one operation, as it is exact.
maybeReal readBack(std::uint64_t digits, int count, int E) {
  if (isWholeText(count, E)) {
    return real::fromInt(static_cast<std::int64_t>(digits * kWholePowers[E + 1 - count]));
  }
  const real m = real::fromInt(static_cast<std::int64_t>(digits));
  const int s = E - count + 1;
  if (s < -17 || s > 17) return scaledMantissa(m, s);
  if (s < 0) return div(m, kExactPowers[static_cast<std::size_t>(-s)]);
  return mul(m, kExactPowers[static_cast<std::size_t>(s)]);
}

// A text that reads back as v has an exact value within w × 2^-40 × v of v. Its reading
// rounds once, within 2^-40 of v, when the power of ten of its scale s is exact (|s| <= 17):
// w = 1. Otherwise the power (its table entry and up to three products by 10) and, for
// s < -36, the digits are rounded first: at most five more roundings, each within 2^-40 of its
// result, so w is about 6, and 7 is taken. The bound holds for s and s + 1, so that it also
// covers a text whose digits carried into one place higher.
constexpr double kUnit = 1.0 / 1099511627776.0;  // 2^-40
constexpr double readingSlack(int s) {
  return (s >= -17 && s <= 16 ? 1 : 7) * kUnit;
}
// More than the error of t, the value in units of a candidate's last digit, as a product of two
// doubles (below 10^12 × 2^-52).
constexpr double kMargin = 1e-3;

// Whether digits, count and E make a text that reads back as exactly magnitude.
bool readsBackAs(real magnitude, std::uint64_t digits, int count, int E) {
  const maybeReal r = readBack(digits, count, E);
  return r && r->bits() == magnitude.bits();
}

// The power of ten of the first digit of v, the value of a nonzero `real` with that exponent
// field: 10^E <= v < 10^(E+1), exactly; the estimate is the power or one more.
int firstDigitPower(int exponentField, double v) {
  int E = ((exponentField - 128) * 77 + 5) >> 8;
  while (v < doublePower(E)) --E;
  while (v >= doublePower(E + 1)) ++E;
  return E;
}

// t12 is v in units of the last of twelve digits at 10^E. A text of k digits reads back only
// where a multiple of 10^(12-k) lies within the bounds of its reading around t12: when not even
// a multiple of 10 does, no text of k < 12 digits can.
bool mayReadBackShorter(int E, double t12) {
  const double reach = std::max(readingSlack(E - 10), readingSlack(E)) * t12 + kMargin;
  const auto highest = static_cast<std::uint64_t>(t12 + reach);
  return static_cast<double>(highest - highest % 10) >= t12 - reach;
}

// The fewest digits up to 11 that read back; readsBack is false when there are none.
//
// With k digits up to 11, the last at 10^s, and t the value in units of that digit
// (t < 10^11), a text that reads back lies within 7 × 2^-40 × t < 0.64 units of t. So of the
// texts whose first digit stands at 10^E only the two next to t can; of those one place
// lower, below 10^E, which step by 0.1 units, none: they lie 0.1 or more below t, where the
// bound is below 7 × 2^-40 × 10^(k-1) < 0.064; of those one place higher, which step by 10,
// only 10^k itself, the carry of the upper neighbour. Each is read only within the bound.
ShortestDigits fewerThanTwelve(real magnitude, double v, int E) {
  for (int k = 1; k <= 11; ++k) {
    const int s = E - k + 1;
    const double t = v * doublePower(-s);
    const double window = readingSlack(s) * t + kMargin;
    // t < 10^11: the conversion is the whole part.
    const auto below = static_cast<std::uint64_t>(t);
    const double above = t - static_cast<double>(below);
    if (above > window && 1 - above > window) continue;
    const bool upFirst = above >= 0.5;
    for (int i = 0; i < 2; ++i) {
      const bool up = (i == 0) == upFirst;
      if ((up ? 1 - above : above) > window) continue;
      std::uint64_t digits = below + (up ? 1 : 0);
      int e = E;
      if (digits == kWholePowers[k]) {
        // The carry: a one and k - 1 zeros, one place higher.
        digits = kWholePowers[k - 1];
        ++e;
      }
      // Below 10^(k-1) only when t is a rounding just below it.
      if (digits < kWholePowers[k - 1]) continue;
      if (readsBackAs(magnitude, digits, k, e)) return {digits, k, e, true};
    }
  }
  return {0, 11, E, false};
}

// With 12 digits the bound reaches 6.4 units, and 64 units of the texts one place lower, so
// several texts and, next to 10^E, texts whose first digit stands at 10^(E-1) may read back.
// For one power of ten of the first digit the reading grows with the digits (the same
// rounded operations), so the digits that read back form one run: walking from the text
// nearest t towards v finds the nearest of them, or passes v.
std::optional<std::uint64_t> walkTwelve(real magnitude, int e, double t, double window) {
  constexpr double kLeast = 1e11;
  constexpr double kMost = 1e12 - 1;
  const double first = std::max(std::ceil(t - window), kLeast);
  const double last = std::min(std::floor(t + window), kMost);
  if (first > last) return std::nullopt;
  const auto lo = static_cast<std::uint64_t>(first);
  const auto hi = static_cast<std::uint64_t>(last);
  std::uint64_t d = std::clamp(static_cast<std::uint64_t>(std::llround(t)), lo, hi);
  maybeReal r = readBack(d, 12, e);
  if (r && r->bits() == magnitude.bits()) return d;
  // A reading that fails lies beyond the largest `real`, above v.
  const bool up = r && *r < magnitude;
  while (up ? d < hi : d > lo) {
    d = up ? d + 1 : d - 1;
    r = readBack(d, 12, e);
    if (r && r->bits() == magnitude.bits()) return d;
    if ((r && *r < magnitude) != up) break;
  }
  return std::nullopt;
}

// Of the twelve-digit texts that read back, the nearest, in units t of the last of 12 digits
// at 10^E: those from 10^E, from 10^(E-1) when v is near 10^E, and 1 at 10^(E+1) when v is
// near that. readsBack is false when there is none.
ShortestDigits nearestOfTwelve(real magnitude, int E, double t) {
  const int s = E - 11;
  const double window = readingSlack(s) * t + kMargin;
  ShortestDigits best{0, 12, E, false};
  double bestDistance = 0;
  const auto take = [&](std::uint64_t digits, int e, double distance) {
    if (!best.readsBack || distance < bestDistance) {
      best = {digits, 12, e, true};
      bestDistance = distance;
    }
  };
  if (const auto d = walkTwelve(magnitude, E, t, window)) {
    take(*d, E, std::fabs(static_cast<double>(*d) - t));
  }
  if (t - window < 1e11) {
    const double lower = 10 * t;
    if (const auto d =
            walkTwelve(magnitude, E - 1, lower, readingSlack(s - 1) * lower + 10 * kMargin)) {
      take(*d, E - 1, std::fabs(static_cast<double>(*d) - lower) / 10);
    }
  }
  if (t + window >= 1e12 && readsBackAs(magnitude, kWholePowers[11], 12, E + 1)) {
    take(kWholePowers[11], E + 1, 1e12 - t);
  }
  return best;
}

// Where no text reads back: the exact value rounded to twelve digits, from t unless it lies
// near a half, where the exact value decides (twelve_digits.h).
ShortestDigits roundedToTwelve(double v, int E, double t) {
  const auto whole = static_cast<std::uint64_t>(t);
  const double part = t - static_cast<double>(whole);
  if (std::fabs(part - 0.5) > kMargin) {
    const std::uint64_t digits = whole + (part > 0.5 ? 1 : 0);
    if (digits == kWholePowers[12]) return {kWholePowers[11], 12, E + 1, false};
    return {digits, 12, E, false};
  }
  const TwelveDigits near = twelveDigitsNearHalf(v, whole, E);
  return {near.digits, 12, near.E, false};
}

}  // namespace

// Each step in turn fills the one result in place: a candidate built aside and copied over it
// was measured to stall the load of its fields in shortestText, the hot path of zvalue-table.
ShortestDigits shortestDigits(real value) {
  ShortestDigits shortest;
  if (value.isZero()) return shortest;
  const real magnitude = abs(value);
  const double v = magnitude.binary64();
  const int E = firstDigitPower(value.exponentField(), v);
  const double t12 = v * doublePower(11 - E);
  shortest.readsBack = false;
  if (mayReadBackShorter(E, t12)) shortest = fewerThanTwelve(magnitude, v, E);
  if (!shortest.readsBack) shortest = nearestOfTwelve(magnitude, E, t12);
  if (!shortest.readsBack) shortest = roundedToTwelve(v, E, t12);
  return shortest;
}

NumberText shortestText(real value) {
  const ShortestDigits shortest = shortestDigits(value);
  const int count = shortest.count;
  const int E = shortest.E;
  std::array<char, 12> digits;
  std::uint64_t rest = shortest.digits;
  for (int i = count - 1; i >= 0; --i, rest /= 10) {
    digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + rest % 10);
  }
  const auto digit = [&](int i) { return i < count ? digits[static_cast<std::size_t>(i)] : '0'; };

  NumberText text;
  auto put = [&](char c) { text.chars[text.length++] = c; };
  if (value.signBit()) put('-');
  if (isFixedText(E) && E >= 0) {
    for (int i = 0; i <= E; ++i) put(digit(i));
    if (!isWholeText(count, E)) put('.');
    for (int i = E + 1; i < count; ++i) put(digit(i));
  } else if (isFixedText(E)) {
    put('0');
    put('.');
    for (int i = -1; i > E; --i) put('0');
    for (int i = 0; i < count; ++i) put(digit(i));
  } else {
    put(digit(0));
    if (count > 1) put('.');
    for (int i = 1; i < count; ++i) put(digit(i));
    put('E');
    if (E < 0) put('-');
    const int magnitudeE = E < 0 ? -E : E;
    if (magnitudeE >= 10) put(static_cast<char>('0' + magnitudeE / 10));
    put(static_cast<char>('0' + magnitudeE % 10));
  }
  return text;
}

maybeReal NumberReader::readNumber() {
  for (;;) {
    while (position_ < line_.size() && isSeparator(line_[position_])) ++position_;
    if (position_ < line_.size()) break;
    line_ = source_();
    position_ = 0;
    if (line_.empty()) return std::nullopt;
  }
  const std::size_t start = position_;
  const std::size_t end = std::min(line_.size(), start + kMaxTokenLength);
  while (position_ < end && !isSeparator(line_[position_])) ++position_;

  const auto converted = numberFromText(line_.substr(start, position_ - start));
  if (!converted || converted->unconsumed != 0) return std::nullopt;
  return converted->value;
}

}  // namespace zvalue
