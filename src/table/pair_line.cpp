// Splitting an input line into betta and c, and reading each with the number reader's rules.
#include "table/pair_line.h"

#include "number_text/number_text.h"

namespace zvalue::table {

namespace {

constexpr bool isBlank(char ch) {
  return ch == ' ' || ch == '\t';
}

// A field ends at a blank or a comma.
std::string_view takeField(std::string_view line, std::size_t& i) {
  const std::size_t start = i;
  while (i < line.size() && !isBlank(line[i]) && line[i] != ',') ++i;
  return line.substr(start, i - start);
}

void skipBlanks(std::string_view line, std::size_t& i) {
  while (i < line.size() && isBlank(line[i])) ++i;
}

// As readNumber takes a token: the whole of it must be a number. A field longer than a token
// fails, where a prompt would cut it and drop the rest without notice.
maybeReal numberOfField(std::string_view field) {
  if (field.size() > static_cast<std::size_t>(kMaxTokenLength)) return std::nullopt;
  const auto converted = numberFromText(field);
  if (!converted || converted->unconsumed != 0) return std::nullopt;
  return converted->value;
}

PairLine invalid(std::string_view what) {
  PairLine line;
  line.kind = PairLine::invalid;
  line.what = what;
  return line;
}

}  // namespace

// The length of the UTF-8 sequence that starts at s[i], 0 when it is not well formed.
std::size_t utf8SequenceLength(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = byte(i);
  if (b < 0x80) return 1;
  std::size_t length;
  unsigned char low = 0x80, high = 0xbf;  // the range of the second byte
  if (b >= 0xc2 && b <= 0xdf) {
    length = 2;
  } else if (b >= 0xe0 && b <= 0xef) {
    length = 3;
    if (b == 0xe0) low = 0xa0;   // overlong
    if (b == 0xed) high = 0x9f;  // surrogates
  } else if (b >= 0xf0 && b <= 0xf4) {
    length = 4;
    if (b == 0xf0) low = 0x90;   // overlong
    if (b == 0xf4) high = 0x8f;  // past U+10FFFF
  } else {
    return 0;
  }
  if (i + length > s.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if ((byte(i + k) & 0xc0) != 0x80) return 0;
  }
  return length;
}

bool isUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = utf8SequenceLength(bytes, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

PairLine parsePairLine(std::string_view line, bool utf8) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

  bool highBytes = false;
  for (char ch : line) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte == 0) return invalid("NUL byte");
    if ((byte < 32 && ch != '\t') || byte == 127) return invalid("control character");
    highBytes |= byte >= 0x80;
  }
  if (utf8 && highBytes && !isUtf8(line)) return invalid("invalid UTF-8");

  std::size_t i = 0;
  skipBlanks(line, i);
  if (i == line.size() || line[i] == '#') return PairLine{};

  PairLine out;
  out.kind = PairLine::invalid;
  const std::string_view betta = takeField(line, i);
  const std::size_t afterBetta = i;
  skipBlanks(line, i);
  const bool comma = i < line.size() && line[i] == ',';
  if (comma) {
    ++i;
    skipBlanks(line, i);
  }
  const bool separated = i > afterBetta;
  const std::string_view c = takeField(line, i);
  skipBlanks(line, i);

  const auto shown = [](std::string_view field) {
    return field.size() > static_cast<std::size_t>(kMaxTokenLength) ? std::string_view() : field;
  };
  out.bettaText = shown(betta);
  out.cText = shown(c);
  if (betta.empty()) {
    out.what = "no number before the comma";
    return out;
  }
  const maybeReal bettaValue = numberOfField(betta);
  if (!bettaValue) {
    out.what = "betta is not a number";
    return out;
  }
  if (!separated || c.empty()) {
    out.what = comma ? "no number after the comma" : "only one number";
    return out;
  }
  const maybeReal cValue = numberOfField(c);
  if (!cValue) {
    out.what = "c is not a number";
    return out;
  }
  if (i < line.size()) {
    out.what = "text after the second number";
    return out;
  }
  out.kind = PairLine::pair;
  out.betta = *bettaValue;
  out.c = *cValue;
  out.what = {};
  return out;
}

}  // namespace zvalue::table
