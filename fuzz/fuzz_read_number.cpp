// Arbitrary bytes as typed lines through readNumber and skipRestOfLine: every number read is a
// clean `real`, and its text reads back close to it; a token has a fault exactly when it is not
// wholly a number.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/line_editor.h"
#include "number_text/number_text.h"

namespace {

using namespace zvalue;
using namespace zvalue::console;

void check(bool condition) {
  if (!condition) std::abort();
}

void checkRoundTrip(real value) {
  if (value.isZero()) {
    check(value.bits() == 0);
    return;
  }
  const DigitString digits = decimalDigits(value);
  // At or above 1 the text of 11 significant digits reads back within a few units of the 11th.
  if (digits.E < 0) return;
  const int decimals = digits.E >= 10 ? 0 : 10 - digits.E;
  const NumberText text = numberToText(value, decimals);
  check(text.length <= kMaxNumberTextLength);
  const auto back = numberFromText(text.view());
  check(back.has_value() && back->unconsumed == 0);
  const double original = value.binary64(), again = back->value.binary64();
  check(std::abs(again - original) <= std::abs(original) * 1e-10);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Lines are separated by byte 10; bytes below 32 become blanks, as the console never delivers
  // control characters, and a line is cut at 126 characters.
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string line;
  auto source = [&]() -> std::string_view {
    if (input.empty()) return {};
    const std::size_t end = std::min(input.find('\n'), input.size());
    line.assign(input.substr(0, std::min<std::size_t>(end, kMaxTypedLine)));
    for (char& c : line)
      if (static_cast<unsigned char>(c) < 32) c = ' ';
    line += "\r\n";
    input.remove_prefix(std::min(end + 1, input.size()));
    return line;
  };
  NumberReader reader(source);
  for (int i = 0; i < 64; ++i) {
    const maybeReal value = reader.readNumber();
    reader.skipRestOfLine();
    if (value) checkRoundTrip(*value);
    if (input.empty() && !value) break;
  }

  // The whole input as one token, too, straight into the conversion.
  const std::string_view token(reinterpret_cast<const char*>(data),
                               std::min<std::size_t>(size, kMaxTokenLength));
  const auto converted = numberFromText(token);
  // The fault says none exactly when the whole token converts; a token the reader fails on
  // has a fault, and so has one it leaves characters of.
  const NumberFault fault = numberFault(token);
  check((fault == NumberFault::none) == (converted && converted->unconsumed == 0));
  if (converted) {
    check(converted->unconsumed >= 0 && converted->unconsumed <= static_cast<int>(token.size()));
    checkRoundTrip(converted->value);
  }
  return 0;
}
