// Number text: reading typed numbers from the console's lines, and the digits and fixed notation
// of numbers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "real/real.h"

namespace zvalue {

// Each call returns the next typed line: its characters (codes 32 to 255, at most 126) followed
// by CR LF. The view stays valid until the next call. An empty view means that the input has
// ended; the console never returns one, but a finite source (a test's list of lines) may.
using LineSource = std::function<std::string_view()>;

inline constexpr int kMaxTokenLength = 64;
inline constexpr int kMaxDecimals = 11;
// A minus, 39 digits, the point and 11 decimals.
inline constexpr int kMaxNumberTextLength = 52;

// 10^(4k) for k = 0 to 9, each the nearest `real`; entries 0 to 4 are exact.
inline constexpr std::array<real, 10> powersOfTen = {
    real::fromBits(0x000000000081),  // 1
    real::fromBits(0x1c400000008e),  // 10^4
    real::fromBits(0x3ebc2000009b),  // 10^8
    real::fromBits(0x68d4a51000a8),  // 10^12
    real::fromBits(0x0e1bc9bf04b6),  // 10^16
    real::fromBits(0x2d78ebc5acc3),  // 10^20
    real::fromBits(0x53c21bcecdd0),  // 10^24
    real::fromBits(0x013f3978f9de),  // 10^28
    real::fromBits(0x1dc5ada82beb),  // 10^32
    real::fromBits(0x4097ce7bc9f8),  // 10^36
};

// value × 10^n for n ≥ 0, value / 10^−n for n < 0, with the power formed from powersOfTen by
// at most three multiplications by 10. Fails for n outside −38 to 38 and beyond the largest
// `real`.
maybeReal scaleByPowerOfTen(real value, int n);

struct ConvertedNumber {
  real value;
  // Characters at the end of the token that do not belong to the number.
  int unconsumed = 0;
};

// Converts a token such as "-12.5e-3" or "1E$10"; fails on a token that does not begin with a
// number or whose number is out of range.
std::optional<ConvertedNumber> numberFromText(std::string_view token);

// Why numberFromText does not take a token whole, for a message that says so; the first that
// applies of the syntax, then what the conversion meets first.
enum class NumberFault : std::uint8_t {
  none,      // the whole token is a number
  syntax,    // not wholly of the syntax of a number
  digits,    // all the digits, the point left aside, form a whole number beyond `real`
  exponent,  // a written exponent outside −63 to 63
  scale,     // the exponent less the digits after the point outside −74 to 38
  range,     // the value lies beyond the largest `real`
  tooLong,   // longer than kMaxTokenLength (readOneNumber alone finds it)
};
// Reads the token again for its fault: meant for the tokens that failed.
NumberFault numberFault(std::string_view token);

// A text that is one number: its value, or why it is none.
struct OneNumber {
  real value;
  NumberFault fault = NumberFault::none;
};
// What may stand around the number in the text readOneNumber reads.
enum class Around : std::uint8_t {
  nothing,     // the text is the token
  separators,  // codes 0 to 32 before and after it
};
// Reads the text as readNumber takes a token, the whole token a number: syntax when anything
// but what `around` allows stands beside it, tooLong for a token longer than kMaxTokenLength
// (where a prompt would cut it and drop the rest), then what numberFault finds.
OneNumber readOneNumber(std::string_view text, Around around);

// The magnitude of a non-zero value is about d0.d1…d11 × 10^E with d0 in 1 to 9; zero gives
// twelve zeros and E = 0. The digits are those of the value scaled by one rounded division or
// multiplication, cut after the twelfth.
struct DigitString {
  std::array<std::uint8_t, 12> digits{};
  int E = 0;
};
DigitString decimalDigits(real value);

struct NumberText {
  std::array<char, kMaxNumberTextLength> chars{};
  int length = 0;
  std::string_view view() const { return {chars.data(), static_cast<std::size_t>(length)}; }
};

// Fixed notation with min(decimals, 11) decimals and at most 11 significant digits, rounded half
// away from zero on the digits of decimalDigits; "-" whenever the sign bit is set.
NumberText numberToText(real value, int decimals);

// The fewest significant digits, 1 to 12, whose text in the form of shortestText numberFromText
// reads back as exactly the value; of two such texts the nearer to the value. Where no text of
// at most twelve digits reads back, the exact value rounded to twelve digits.
struct ShortestDigits {
  // The digits as one whole number of `count` digits, e.g. 15 for 0.0015; zero is 0.
  std::uint64_t digits = 0;
  int count = 1;
  // The power of ten of the first digit.
  int E = 0;
  bool readsBack = true;
};
ShortestDigits shortestDigits(real value);

// The digits of shortestDigits, "-" whenever the sign bit is set: a whole number below 10^12 as
// it is ("30", "0"), other values from 10^-5 to below 10^12 in fixed notation ("8.002",
// "0.001"), all others as d.ddd with "E" and the exponent ("1E20", "-2.5E-7").
NumberText shortestText(real value);

// Reads numbers from typed lines; keeps the read position in the current line.
class NumberReader {
 public:
  explicit NumberReader(LineSource source) : source_(std::move(source)) {}

  // Skips separators (codes 0 to 32) across lines, asking for a new line only when the current
  // one is used up, and converts the next token of at most 64 characters. Fails when the token
  // is not wholly a number, or when the input has ended.
  maybeReal readNumber();

  // Drops the unread rest of the current line with its CR LF; never asks for a new line.
  void skipRestOfLine() { position_ = line_.size(); }

 private:
  LineSource source_;
  std::string_view line_;
  std::size_t position_ = 0;
};

}  // namespace zvalue
