// Number text: the typed syntax of numbers, their conversion by rounded `real` operations, the
// digits and fixed notation of a `real`.
#include "number_text/number_text.h"

#include <algorithm>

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

  int s = static_cast<int>(e) - f;
  real value = m.value();
  if (s < -36) {
    value = *div(value, powersOfTen[9]);  // a division by more than 1 never overflows
    s += 36;
  }
  const maybeReal scaled = scaleByPowerOfTen(value, s);
  if (!scaled) {
    // Beyond 10^38 a value of at least 1 is beyond the largest `real`.
    const bool beyond = s <= 38 ? s >= -38 : !value.isZero();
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
