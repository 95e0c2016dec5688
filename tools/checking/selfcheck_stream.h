// The self-check's fixed stream: seeded calls of every entry point of the arithmetic, the
// functions, the number text, the evaluation and the dialogue, folded into one digest. Needs
// nothing but the library, so that every target can run it; a check object sees each call with
// its result.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calculation/evaluate_batch.h"
#include "calculation/evaluate_z.h"
#include "checking/real_checking.h"
#include "console/scripted_console.h"
#include "dialogue/dialogue_flow.h"
#include "number_text/number_text.h"
#include "real/elementary.h"
#include "real/real.h"

namespace zvalue::selfcheck {

// The stream runs in chunks that depend only on their number, so that the check against the
// oracle can run them side by side; the typed pairs come after them.
inline constexpr int kChunks = 16;
inline constexpr int kCallsPerChunk = 640'000;

// The digests of a correct library: per chunk, of the typed pairs, and of everything.
inline constexpr std::array<std::uint64_t, kChunks> kChunkDigests = {
    0x661b2f86ae67622b, 0xfa3d632ae8220259, 0x59937a0fd51b3d82, 0x45eb662d98e34e8c,
    0xe10230fa3fb382d4, 0x14ae93df404f4cd4, 0xe29bf9f7cce8ee13, 0x8ac581fa603b285c,
    0x65b03e277efa9305, 0x71ccc6a5b3d30da0, 0xf5bd3e37d0354d0a, 0x6e0a2bf9060af30e,
    0xc8d4b2ba7c1a38b9, 0xce1afc3ff6314c53, 0xde7d039a6e3e37c5, 0xb6c09c4cc0ed16e9,
};
inline constexpr std::uint64_t kTypedPairsDigest = 0x6652806ff4e38086;
inline constexpr std::uint64_t kDigest = 0xff90b2272b40c78b;

// 64-bit FNV-1a over whole 64-bit words: the same on every byte order.
struct Digest {
  std::uint64_t value = 0xcbf29ce484222325;
  void add(std::uint64_t word) { value = (value ^ word) * 0x100000001b3; }
  void add(real r) { add(r.bits()); }
  void add(maybeReal r) { add(r ? r->bits() : ~std::uint64_t{0}); }
  void add(std::string_view text) {
    add(text.size());
    for (char c : text) add(static_cast<std::uint64_t>(static_cast<unsigned char>(c)));
  }
};

inline std::uint64_t combined(const std::array<std::uint64_t, kChunks>& chunks,
                              std::uint64_t typedPairs) {
  Digest d;
  for (std::uint64_t chunk : chunks) d.add(chunk);
  d.add(typedPairs);
  return d.value;
}

// SplitMix64: small, fixed, and the same everywhere.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
  }
  // Below n, for small n; the slight bias does not matter here.
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  bool coin() { return next() & 1; }

 private:
  std::uint64_t state_;
};

// Values the arithmetic treats apart, as 48-bit patterns: the zeros (also with the sign bit and
// other bits set), the ends of the range, and the constants the functions and the evaluation use.
inline constexpr std::array<std::uint64_t, 14> kSpecials = {
    0,
    0x800012345600,
    real::fromFields(false, 1, 0).bits(),
    real::fromFields(false, 1, real::kFractionMask).bits(),
    real::fromFields(false, 255, real::kFractionMask).bits(),
    real::fromFields(false, 255, 0).bits(),
    real::fromInt(1).bits(),
    real::fromInt(180).bits(),
    pi.bits(),
    halfPi.bits(),
    twoPi.bits(),
    oneThird.bits(),
    powersOfTen[9].bits(),
    real::fromFields(false, 128, real::kFractionMask).bits(),  // just below 1
};

inline std::uint64_t patternOfFields(bool negative, int field, std::uint64_t fraction) {
  return std::uint64_t{negative} << 47 | (fraction & real::kFractionMask) << 8 |
         static_cast<std::uint64_t>(field);
}

// Every draw from the stream is a statement of its own: the order in which the arguments of one
// call are evaluated differs between compilers and targets.

// Operands of every kind: specials, any exponent, few significant bits (sums and products then
// often fall on a midpoint), and, most often, values within 2^±20. Drawn as patterns, whose
// stray bits in a zero the draws after it depend on.
inline std::uint64_t anyPattern(Random& random) {
  const int kind = random.below(16);
  if (kind == 0) {
    const std::uint64_t special =
        kSpecials[static_cast<std::size_t>(random.below(kSpecials.size()))];
    return random.coin() ? special ^ (std::uint64_t{1} << 47) : special;
  }
  std::uint64_t fraction = random.next() & real::kFractionMask;
  int field;
  if (kind <= 3) {
    field = 1 + random.below(255);
  } else {
    field = real::kBias - 20 + random.below(41);
    if (kind <= 6) fraction &= ~((std::uint64_t{1} << random.below(40)) - 1);
  }
  return patternOfFields(random.coin(), field, fraction);
}
inline real anyReal(Random& random) {
  return real::fromBits(anyPattern(random));
}

// A second operand near the first: exponents within 45 of it, so that alignment, cancellation
// and the guard bits all come into play.
inline real nearReal(Random& random, std::uint64_t a) {
  if (random.below(4) == 0) return anyReal(random);
  int field = static_cast<int>(a & 0xff) + random.below(91) - 45;
  field = field < 1 ? 1 : (field > 255 ? 255 : field);
  const std::uint64_t flipped = random.next();
  const std::uint64_t fraction =
      (a >> 8 & real::kFractionMask) ^ (flipped & ((std::uint64_t{1} << random.below(40)) - 1));
  return real::fromFields(random.coin(), field, fraction);
}

inline real withField(Random& random, int low, int high) {
  const bool negative = random.coin();
  const int field = low + random.below(high - low + 1);
  return real::fromFields(negative, field, random.next() & real::kFractionMask);
}

// A decimal token of at most 12 significant digits and a decimal exponent within ±30, in any of
// the forms the reader takes: sign, point, exponent letter, leading zeros.
inline std::string decimalToken(Random& random) {
  std::string token;
  if (random.coin()) token += '-';
  if (random.below(4) == 0) token += "00";
  const int digits = 1 + random.below(12);
  const int point = random.below(digits + 2);  // digits + 1: none
  for (int i = 0; i < digits; ++i) {
    if (i == point) token += '.';
    token += static_cast<char>('0' + random.below(10));
  }
  if (point == digits) token += '.';
  if (random.coin()) {
    token += random.coin() ? 'e' : 'E';
    const int exponent = random.below(41) - 20;
    if (exponent < 0) {
      token += '-';
    } else if (random.coin()) {
      token += '+';
    }
    token += std::to_string(exponent < 0 ? -exponent : exponent);
  }
  return token;
}

// Tokens that are no number or not wholly one.
inline constexpr std::array<std::string_view, 12> kOddTokens = {
    "-", ".", "e5", "1e", "1E$10", "12x", "--1", "1.2.3", "+", "0x10", "1e-99", "9e99"};

// Typed pairs for the evaluation: every branch of the choice of x, a zero x, sums of zero and
// values at the ends of the range.
inline constexpr std::array<std::string_view, 36> kTypedNumbers = {
    "30",    "10",    "0",           "-0",      "1",    "-1",    "2",    "0.5",    "-2.5",
    "45",    "60",    "90",          "180",     "270",  "360",   "400",  "-30",    "123.456",
    "7",     "0.001", "1e-05",       "1000000", "1e10", "-1e10", "1E38", "1.7e38", "-1.7e38",
    "1e-38", "3e-39", "12345678901", "0.1",     "-0.1", "89",    "-89",  "1e5",    "99999.99999"};

// What a check sees; this one sees nothing.
struct NoCheck {
  void arithmetic(char, real, real, maybeReal) {}
  void comparison(real, real, int, bool) {}
  void parts(real, real, real, real, real) {}
  void fromInt(std::int64_t, real) {}
  void binary64(real, double) {}
  void function(char, real, maybeReal) {}
  void rounding(bool, int, std::uint64_t, std::uint64_t, maybeReal) {}
  void bytes(std::uint64_t, const std::array<std::uint8_t, 6>&, std::uint64_t) {}
  void written(real, int, std::string_view) {}
  void read(std::string_view, const std::optional<ConvertedNumber>&) {}
  void digits(real, const DigitString&) {}
  void scaled(real, int, maybeReal) {}
  void evaluation(real, real, const Steps&, const Answer&) {}
  void batch(real, real, bool) {}
};

inline void addAnswer(Digest& d, const Steps& steps, const Answer& answer) {
  for (const auto step : stepsInOrder) d.add(steps.*step);
  d.add(static_cast<std::uint64_t>(answer.kind));
  d.add(answer.z);
}

// The calls of the stream, one entry point or family each: each draws its operands, makes the
// call, shows it to the check and folds the result into the digest.

// kind 0 to 3: + - * / of an operand and one near it.
template <typename Check>
void callArithmetic(int kind, Random& random, Digest& d, Check& check) {
  const std::uint64_t pattern = anyPattern(random);
  const real a = real::fromBits(pattern);
  const real b = nearReal(random, pattern);
  const maybeReal r = kind == 0   ? add(a, b)
                      : kind == 1 ? sub(a, b)
                      : kind == 2 ? mul(a, b)
                                  : div(a, b);
  check.arithmetic("+-*/"[kind], a, b, r);
  d.add(r);
}

template <typename Check>
void callComparison(Random& random, Digest& d, Check& check) {
  const std::uint64_t pattern = anyPattern(random);
  const real a = real::fromBits(pattern);
  const real b = random.below(8) == 0 ? a : nearReal(random, pattern);
  const auto order = a <=> b;
  const int sign = order < 0 ? -1 : (order > 0 ? 1 : 0);
  const bool equal = a == b;
  check.comparison(a, b, sign, equal);
  d.add(static_cast<std::uint64_t>(sign + 1) * 2 + equal);
}

// negate, abs, trunc and frac of one value.
template <typename Check>
void callParts(Random& random, Digest& d, Check& check) {
  const real a = anyReal(random);
  const real n = negate(a), m = abs(a), w = checking::trunc(a), f = frac(a);
  check.parts(a, n, m, w, f);
  d.add(n);
  d.add(m);
  d.add(w);
  d.add(f);
}

template <typename Check>
void callFromInt(Random& random, Digest& d, Check& check) {
  const int width = 1 + random.below(63);
  const auto magnitude = static_cast<std::int64_t>(random.next() >> (64 - width));
  const std::int64_t n = random.coin() ? -magnitude : magnitude;
  const real r = real::fromInt(n);
  check.fromInt(n, r);
  d.add(r);
}

template <typename Check>
void callBinary64(Random& random, Digest& d, Check& check) {
  const real a = anyReal(random);
  // The value as a binary64 number, every zero as +0.
  const double x = a.isZero() ? 0.0 : a.binary64();
  check.binary64(a, x);
  d.add(std::bit_cast<std::uint64_t>(x));
}

// kind 8: sin, 9: cos, mostly of arguments of moderate size.
template <typename Check>
void callSinCos(int kind, Random& random, Digest& d, Check& check) {
  const int range = random.below(10);
  const real t = range < 6   ? withField(random, real::kBias - 30, real::kBias + 7)
                 : range < 8 ? withField(random, 1, 255)
                             : anyReal(random);
  const real r = kind == 8 ? sin(t) : cos(t);
  check.function(kind == 8 ? 's' : 'c', t, r);
  d.add(r);
}

template <typename Check>
void callLn(Random& random, Digest& d, Check& check) {
  const real t = random.below(8) == 0 ? anyReal(random) : abs(withField(random, 1, 255));
  const maybeReal r = ln(t);
  check.function('l', t, r);
  d.add(r);
}

template <typename Check>
void callExp(Random& random, Digest& d, Check& check) {
  const real v = random.below(6) == 0 ? anyReal(random) : withField(random, 1, real::kBias + 6);
  const maybeReal r = exp(v);
  check.function('e', v, r);
  d.add(r);
}

// The shared rounding of a 128-bit significand at any exponent.
template <typename Check>
void callRoundPack(Random& random, Digest& d, Check& check) {
  const bool negative = random.coin();
  const int e = random.below(400) - 250;
  std::uint64_t high = 0;
  if (random.coin()) {
    high = random.next();
    high >>= random.below(64);
  }
  std::uint64_t low = random.next();
  low >>= random.below(64);
  const maybeReal r = detail::roundPack(negative, e, (wide::u128{high} << 64) | wide::u128{low});
  check.rounding(negative, e, high, low, r);
  d.add(r);
}

// The six bytes of a pattern and the pattern from them.
template <typename Check>
void callBytes(Random& random, Digest& d, Check& check) {
  const std::uint64_t pattern = anyPattern(random);
  const auto b = checking::bytesOf(pattern);
  const std::uint64_t back = checking::patternOf(b);
  check.bytes(pattern, b, back);
  for (std::uint8_t byte : b) d.add(byte);
  d.add(back);
}

// numberToText and decimalDigits of one value.
template <typename Check>
void callWriting(Random& random, Digest& d, Check& check) {
  const real a = anyReal(random);
  const int decimals = random.below(14) - 1;
  const NumberText text = numberToText(a, decimals);
  check.written(a, decimals, text.view());
  d.add(text.view());
  const DigitString ds = decimalDigits(a);
  check.digits(a, ds);
  for (std::uint8_t digit : ds.digits) d.add(digit);
  d.add(static_cast<std::uint64_t>(ds.E + 100));
}

// A token to read: a decimal one, a written value, or one that is no number.
inline std::string tokenToRead(Random& random) {
  const int form = random.below(10);
  if (form < 6) return decimalToken(random);
  if (form < 9) {
    const real v = withField(random, real::kBias - 33, real::kBias + 33);
    // Written, then without the zeros that end its fraction: at most 11 significant digits,
    // which the reader folds exactly.
    std::string token(numberToText(v, random.below(12)).view());
    if (token.find('.') != std::string::npos) {
      token.erase(token.find_last_not_of('0') + 1);
      if (token.back() == '.') token.pop_back();
    }
    return token;
  }
  return std::string(kOddTokens[static_cast<std::size_t>(random.below(kOddTokens.size()))]);
}

// Typed numbers read back, several on one line through the reader.
template <typename Check>
void callReading(Random& random, Digest& d, Check& check) {
  std::string tokens[3];
  const int count = 1 + random.below(3);
  std::string line;
  for (int i = 0; i < count; ++i) {
    tokens[i] = tokenToRead(random);
    line += (random.coin() ? " " : "\t") + tokens[i];
  }
  line += "\r\n";
  bool given = false;
  NumberReader reader([&]() -> std::string_view {
    if (given) return {};
    given = true;
    return line;
  });
  for (int i = 0; i < count; ++i) {
    const std::optional<ConvertedNumber> converted = numberFromText(tokens[i]);
    check.read(tokens[i], converted);
    d.add(converted ? converted->value.bits() : ~std::uint64_t{0});
    d.add(converted ? static_cast<std::uint64_t>(converted->unconsumed) : 0);
    const maybeReal r = reader.readNumber();
    d.add(r);
    if (!r) break;
  }
  reader.skipRestOfLine();
}

template <typename Check>
void callScaling(Random& random, Digest& d, Check& check) {
  const real a = anyReal(random);
  const int n = random.below(61) - 30;
  const maybeReal r = scaleByPowerOfTen(a, n);
  check.scaled(a, n, r);
  d.add(r);
}

// The stream's evaluations again through evaluateBatch, after the pairs alone: every answer and x
// must be the pair's own. A difference is folded into the digest, so the digest of a correct
// library also says that the batch, in whatever vector lanes the target has, agrees with the
// evaluation of one pair on every pair of the stream.
class BatchPairs {
 public:
  void add(real betta, real c, const Answer& answer, maybeReal x) {
    betta_.push_back(betta);
    c_.push_back(c);
    answers_.push_back(answer);
    x_.push_back(x);
  }

  // The pairs in blocks of sizes from 1 on, so that the batch meets every length of a tail and
  // blocks longer than its own parts.
  template <typename Check>
  void foldDifferences(Digest& d, Check& check) {
    std::vector<Answer> answers(betta_.size());
    std::vector<maybeReal> x(betta_.size());
    std::size_t size = 1;
    for (std::size_t first = 0; first < betta_.size(); first += size, size = size % 600 + 37) {
      const std::size_t count = std::min(size, betta_.size() - first);
      evaluateBatch(betta_.data() + first, c_.data() + first, count, answers.data() + first,
                    x.data() + first);
    }
    for (std::size_t i = 0; i < betta_.size(); ++i) {
      const Answer& alone = answers_[i];
      const bool same = answers[i].kind == alone.kind && answers[i].branch == alone.branch &&
                        answers[i].z.bits() == alone.z.bits() &&
                        patternOf(x[i]) == patternOf(x_[i]);
      check.batch(betta_[i], c_[i], same);
      if (same) continue;
      d.add(0xba7c4ull);
      d.add(i);
    }
  }

 private:
  static std::uint64_t patternOf(maybeReal r) { return r ? r->bits() : ~std::uint64_t{0}; }

  std::vector<real> betta_, c_;
  std::vector<Answer> answers_;
  std::vector<maybeReal> x_;
};

template <typename Check>
void callEvaluation(Random& random, Digest& d, Check& check, BatchPairs& batch) {
  // Values such as typed ones: a few significant digits, moderate exponents.
  const bool negative = random.coin();
  const int field = real::kBias - 12 + random.below(40);
  std::uint64_t fraction = random.next() & real::kFractionMask;
  fraction &= ~((std::uint64_t{1} << random.below(40)) - 1);
  const real betta = real::fromFields(negative, field, fraction);
  const int choice = random.below(8);
  const real c = choice == 0   ? betta
                 : choice == 1 ? anyReal(random)
                               : nearReal(random, betta.bits());
  Steps steps;
  const Answer answer = evaluateZ(betta, c, steps);
  check.evaluation(betta, c, steps, answer);
  addAnswer(d, steps, answer);
  batch.add(betta, c, answer, steps.x);
}

// One call of one entry point, with its operands drawn from the stream: one of 20 kinds, of which
// the four operations and sin, cos, ln and exp take more than one.
template <typename Check>
void oneCall(Random& random, Digest& d, Check& check, BatchPairs& batch) {
  const int kind = random.below(20);
  switch (kind) {
    case 0:
    case 1:
    case 2:
    case 3:
      return callArithmetic(kind, random, d, check);
    case 4:
      return callComparison(random, d, check);
    case 5:
      return callParts(random, d, check);
    case 6:
      return callFromInt(random, d, check);
    case 7:
      return callBinary64(random, d, check);
    case 8:
    case 9:
      return callSinCos(kind, random, d, check);
    case 10:
    case 11:
      return callLn(random, d, check);
    case 12:
    case 13:
      return callExp(random, d, check);
    case 14:
      return callRoundPack(random, d, check);
    case 15:
      return callBytes(random, d, check);
    case 16:
      return callWriting(random, d, check);
    case 17:
      return callReading(random, d, check);
    case 18:
      return callScaling(random, d, check);
    default:
      return callEvaluation(random, d, check, batch);
  }
}

template <typename Check>
std::uint64_t chunkDigest(int chunk, Check& check) {
  Random random(0x7a76616c7565ull + static_cast<std::uint64_t>(chunk) * 0x9e3779b97f4a7c15);
  Digest d;
  BatchPairs batch;
  for (int i = 0; i < kCallsPerChunk; ++i) oneCall(random, d, check, batch);
  batch.foldDifferences(d, check);
  return d.value;
}

// The value of a typed number that is one token, for the check of its evaluation.
inline maybeReal valueOfToken(std::string_view token) {
  const std::optional<ConvertedNumber> converted = numberFromText(token);
  if (!converted || converted->unconsumed != 0) return std::nullopt;
  return converted->value;
}

// Every typed pair: its evaluation, and the result row of the dialogue typed the pair.
template <typename Check>
std::uint64_t typedPairsDigest(Check& check) {
  Digest d;
  BatchPairs batch;
  for (std::string_view bettaText : kTypedNumbers) {
    for (std::string_view cText : kTypedNumbers) {
      const maybeReal betta = valueOfToken(bettaText);
      const maybeReal c = valueOfToken(cText);
      d.add(betta);
      d.add(c);
      if (!betta || !c) continue;
      Steps steps;
      const Answer answer = evaluateZ(*betta, *c, steps);
      check.evaluation(*betta, *c, steps, answer);
      addAnswer(d, steps, answer);
      batch.add(*betta, *c, answer, steps.x);
      console::ScriptedConsole typed({std::string(bettaText), std::string(cText)});
      runDialogue(typed.console());
      d.add(std::string(typed.lastRow()) + "\r\n");
    }
  }
  batch.foldDifferences(d, check);
  return d.value;
}

}  // namespace zvalue::selfcheck
