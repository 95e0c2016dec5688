// Splitting an input line into betta and c, and reading each with the number reader's rules.
#include "table/pair_line.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "charset/utf8.h"
#include "number_text/number_text.h"

namespace zvalue::table {

namespace {

// Classes of bytes, gathered over a whole line in one pass.
enum : unsigned {
  kNul = 1,
  kControl = 2,
  kHigh = 4,
  kQuote = 8,
  kSemicolon = 16,
  kComma = 32,
  kTab = 64,
};

constexpr std::array<std::uint8_t, 256> kByteClass = [] {
  std::array<std::uint8_t, 256> classes{};
  classes[0] = kNul;
  for (int b = 1; b < 32; ++b) classes[b] = kControl;
  classes['\t'] = kTab;
  classes[127] = kControl;
  for (int b = 128; b < 256; ++b) classes[b] = kHigh;
  classes['"'] = kQuote;
  classes[';'] = kSemicolon;
  classes[','] = kComma;
  return classes;
}();

constexpr unsigned char byteAt(std::string_view s, std::size_t i) {
  return static_cast<unsigned char>(s[i]);
}

// The length of the UTF-8 character that starts at s[i], 0 when the bytes there are none.
constexpr std::size_t utf8SequenceLength(std::string_view s, std::size_t i) {
  const Utf8Sequence sequence = decodeUtf8(s.data() + i, s.size() - i);
  return sequence.status == Utf8Sequence::character ? sequence.length : 0;
}

constexpr bool isBlank(char ch) {
  return ch == ' ' || ch == '\t';
}

void skipBlanks(std::string_view line, std::size_t& i) {
  while (i < line.size() && isBlank(line[i])) ++i;
}

// What makes the bytes of a line other than text, or nothing.
std::string_view byteFault(std::string_view line, unsigned classes, const LineRules& rules) {
  if (classes & (kNul | kControl)) {
    for (char ch : line) {
      const unsigned char byte = static_cast<unsigned char>(ch);
      if (byte == 0) return "NUL byte";
      if (kByteClass[byte] & kControl) return "control character";
    }
  }
  if ((classes & kHigh) && rules.utf8) {
    bool wellFormed = true;
    for (std::size_t i = 0; i < line.size();) {
      const std::size_t length = utf8SequenceLength(line, i);
      if (length == 2 && byteAt(line, i) == 0xc2 && byteAt(line, i + 1) < 0xa0)
        return "control character";
      wellFormed &= length > 0;
      i += std::max<std::size_t>(length, 1);
    }
    if (!wellFormed) return "invalid UTF-8";
  } else if ((classes & kHigh) && rules.c1Controls != 0) {
    for (char ch : line) {
      const unsigned char byte = static_cast<unsigned char>(ch);
      if (byte >= 0x80 && byte < 0xa0 && ((rules.c1Controls >> (byte - 0x80)) & 1))
        return "control character";
    }
  }
  return {};
}

// Whether the separator stands in the line outside quoted fields, a field starting after the
// separator and blanks, and a quote that is not doubled closing it.
bool separatesOutsideQuotes(std::string_view line, char separator) {
  bool atFieldStart = true;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char ch = line[i];
    if (ch == '"' && atFieldStart) {
      for (++i; i < line.size(); ++i) {
        if (line[i] != '"') continue;
        if (i + 1 == line.size() || line[i + 1] != '"') break;
        ++i;
      }
      atFieldStart = false;
      continue;
    }
    if (ch == separator) return true;
    if (!isBlank(ch)) atFieldStart = false;
  }
  return false;
}

// What separates the fields of a line. Between the two numbers alone: blanks or one comma,
// or one semicolon. With fields: each tab, semicolon or comma, or blanks.
enum class Separator { blanksOrComma, semicolon, tab, comma, blanks };

// Whether blanks may stand around a field, apart from the separator itself.
constexpr bool isPadded(Separator kind) {
  return kind == Separator::semicolon || kind == Separator::tab || kind == Separator::comma;
}

template <Separator kind>
constexpr bool endsField(char ch) {
  if constexpr (kind == Separator::blanksOrComma) return isBlank(ch) || ch == ',';
  if constexpr (kind == Separator::semicolon) return ch == ';';
  if constexpr (kind == Separator::tab) return ch == '\t';
  if constexpr (kind == Separator::comma) return ch == ',';
  return isBlank(ch);
}

// The blanks around a padded field; a tab is a separator itself in a line of tabs.
template <Separator kind>
void skipPadding(std::string_view line, std::size_t& i) {
  if constexpr (kind == Separator::tab) {
    while (i < line.size() && line[i] == ' ') ++i;
  } else {
    skipBlanks(line, i);
  }
}

constexpr std::string_view kUnclosedQuote = "a quote is not closed";
constexpr std::string_view kTextAfterQuote = "text after a closing quote";

struct Field {
  std::string_view text;  // inside the quotes of a quoted field
  bool quoted = false;
  bool doubledQuotes = false;
  std::string_view fault;  // a quote not closed, or text after the closing one
};

// The quoted field whose opening quote is at i; leaves i after it (after the blanks behind it
// when the field is padded).
template <Separator kind>
[[gnu::noinline]] Field takeQuotedField(std::string_view line, std::size_t& i) {
  const std::size_t n = line.size();
  Field field;
  field.quoted = true;
  const std::size_t start = ++i;
  for (;;) {
    const std::size_t quote = line.find('"', i);
    if (quote == std::string_view::npos) {
      field.text = line.substr(start);
      field.fault = kUnclosedQuote;
      i = n;
      return field;
    }
    if (quote + 1 < n && line[quote + 1] == '"') {
      field.doubledQuotes = true;
      i = quote + 2;
      continue;
    }
    field.text = line.substr(start, quote - start);
    i = quote + 1;
    break;
  }
  if constexpr (isPadded(kind)) skipPadding<kind>(line, i);
  if (i < n && !endsField<kind>(line[i])) field.fault = kTextAfterQuote;
  return field;
}

// The field at i; leaves i after it (after the blanks behind it when the field is padded).
template <Separator kind>
inline Field takeField(std::string_view line, std::size_t& i) {
  const std::size_t n = line.size();
  if (i < n && line[i] == '"') return takeQuotedField<kind>(line, i);
  const std::size_t start = i;
  while (i < n && !endsField<kind>(line[i])) ++i;
  std::size_t end = i;
  if constexpr (isPadded(kind)) {
    while (end > start && isBlank(line[end - 1])) --end;
  }
  Field field;
  field.text = line.substr(start, end - start);
  return field;
}

// The texts of what can be wrong with the field of betta or c.
struct FieldTexts {
  std::string_view notANumber;
  std::string_view decimalComma;
  std::string_view tooManyDigits;
  std::string_view exponent;
  std::string_view scale;
  std::string_view range;
  std::string_view tooLong;
  std::string_view empty;
  std::string_view missing;
};

constexpr FieldTexts kBettaTexts = {
    "betta is not a number",
    "betta has a decimal comma, and a comma is no decimal point",
    "betta has more digits than a real holds",
    "the exponent of betta is beyond -63..63",
    "the exponent of betta less its decimals is beyond -74..38",
    "betta is beyond the range of a real",
    "betta is longer than 64 characters",
    "the field of betta is empty",
    "too few fields for betta",
};
constexpr FieldTexts kCTexts = {
    "c is not a number",
    "c has a decimal comma, and a comma is no decimal point",
    "c has more digits than a real holds",
    "the exponent of c is beyond -63..63",
    "the exponent of c less its decimals is beyond -74..38",
    "c is beyond the range of a real",
    "c is longer than 64 characters",
    "the field of c is empty",
    "too few fields for c",
};

// Whether the text would be a number with a point in place of its one comma.
bool hasDecimalComma(std::string_view text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos || text.find(',', comma + 1) != std::string_view::npos)
    return false;
  char withPoint[kMaxTokenLength];
  std::memcpy(withPoint, text.data(), text.size());
  withPoint[comma] = '.';
  return numberFault({withPoint, text.size()}) == NumberFault::none;
}

// As readNumber takes a token: the whole of it must be a number. A field longer than a token
// fails, where a prompt would cut it and drop the rest without notice. Gives what is wrong, or
// nothing with the value.
std::string_view numberOfField(const Field& field, maybeReal& value, const FieldTexts& texts) {
  if (field.text.size() > static_cast<std::size_t>(kMaxTokenLength)) return texts.tooLong;
  const auto converted = numberFromText(field.text);
  if (converted && converted->unconsumed == 0) {
    value = converted->value;
    return {};
  }
  switch (numberFault(field.text)) {
    case NumberFault::digits:
      return texts.tooManyDigits;
    case NumberFault::exponent:
      return texts.exponent;
    case NumberFault::scale:
      return texts.scale;
    case NumberFault::range:
      return texts.range;
    default:
      return hasDecimalComma(field.text) ? texts.decimalComma : texts.notANumber;
  }
}

// A field that names a column: text that does not even begin as a number does.
bool isName(const Field& field) {
  return field.fault.empty() && !field.text.empty() &&
         numberFault(field.text.substr(0, kMaxTokenLength)) == NumberFault::syntax;
}

PairLine invalid(std::string_view what) {
  PairLine line;
  line.kind = PairLine::invalid;
  line.what = what;
  return line;
}

// An invalid line with the fields found so far; a field too long to be a number is not shown.
PairLine invalidWith(const Field& betta, const Field& c) {
  const auto shown = [](std::string_view text) {
    return text.size() > static_cast<std::size_t>(kMaxTokenLength) ? std::string_view() : text;
  };
  PairLine out;
  out.kind = PairLine::invalid;
  out.bettaText = shown(betta.text);
  out.cText = shown(c.text);
  out.bettaQuotes = betta.doubledQuotes;
  out.cQuotes = c.doubledQuotes;
  return out;
}

// The two numbers alone on a line, from i on.
template <Separator kind>
PairLine parsePair(std::string_view line, std::size_t i) {
  constexpr bool semicolon = kind == Separator::semicolon;
  const Field betta = takeField<kind>(line, i);
  const std::size_t afterBetta = i;
  skipBlanks(line, i);
  const bool marked = i < line.size() && line[i] == (semicolon ? ';' : ',');
  if (marked) {
    ++i;
    skipBlanks(line, i);
  }
  const bool separated = semicolon ? marked : i > afterBetta;
  Field c;
  if (separated && betta.fault.empty()) c = takeField<kind>(line, i);
  skipBlanks(line, i);

  PairLine out = invalidWith(betta, c);
  if (!betta.fault.empty()) {
    out.what = betta.fault;
    return out;
  }
  if (betta.text.empty() && !betta.quoted) {
    out.what = semicolon ? "no number before the semicolon" : "no number before the comma";
    return out;
  }
  maybeReal bettaValue;
  out.what = numberOfField(betta, bettaValue, kBettaTexts);
  if (!out.what.empty()) {
    out.headerLike = separated && isName(betta) && isName(c);
    return out;
  }
  if (!separated || (c.text.empty() && !c.quoted)) {
    out.what = !marked     ? "only one number"
               : semicolon ? "no number after the semicolon"
                           : "no number after the comma";
    return out;
  }
  if (!c.fault.empty()) {
    out.what = c.fault;
    return out;
  }
  maybeReal cValue;
  out.what = numberOfField(c, cValue, kCTexts);
  if (!out.what.empty()) return out;
  if (i < line.size()) {
    out.what = "text after the second number";
    return out;
  }
  out.kind = PairLine::pair;
  out.betta = *bettaValue;
  out.c = *cValue;
  return out;
}

// Betta and c from the fields the rules name; the other fields are passed over.
template <Separator kind>
PairLine parseFields(std::string_view line, const LineRules& rules) {
  const std::size_t n = line.size();
  const int last = std::max(rules.bettaField, rules.cField);
  std::size_t i = 0;
  skipPadding<kind>(line, i);
  Field betta, c;
  int fields = 0;
  for (;;) {
    const Field field = takeField<kind>(line, i);
    ++fields;
    if (fields == rules.bettaField) betta = field;
    if (fields == rules.cField) c = field;
    if (!field.fault.empty()) {
      PairLine out = invalidWith(betta, c);
      out.what = field.fault;
      return out;
    }
    if (fields == last) break;
    if constexpr (kind == Separator::blanks) {
      skipBlanks(line, i);
      if (i == n) break;
    } else {
      if (i == n) break;
      ++i;  // the separator
      skipPadding<kind>(line, i);
    }
  }

  PairLine out = invalidWith(betta, c);
  const auto check = [&](const Field& field, int number, maybeReal& value,
                         const FieldTexts& texts) -> std::string_view {
    if (fields < number) return texts.missing;
    if (field.text.empty()) return texts.empty;
    return numberOfField(field, value, texts);
  };
  maybeReal bettaValue, cValue;
  out.what = check(betta, rules.bettaField, bettaValue, kBettaTexts);
  if (!out.what.empty()) {
    out.headerLike = fields >= last && isName(betta) && isName(c);
    return out;
  }
  out.what = check(c, rules.cField, cValue, kCTexts);
  if (!out.what.empty()) return out;
  out.kind = PairLine::pair;
  out.betta = *bettaValue;
  out.c = *cValue;
  return out;
}

}  // namespace

PairLine parsePairLine(std::string_view line, const LineRules& rules) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

  unsigned classes = 0;
  for (char ch : line) {
    // Letters and the like have no class: passing them by is faster than looking them up.
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x40 || byte >= 0x7f) classes |= kByteClass[byte];
  }
  if (classes & (kNul | kControl | kHigh)) {
    const std::string_view fault = byteFault(line, classes, rules);
    if (!fault.empty()) return invalid(fault);
  }

  std::size_t i = 0;
  skipBlanks(line, i);
  if (i == line.size() || line[i] == '#') return PairLine{};

  // A separator in quoted text counts for nothing.
  const auto separates = [&](unsigned mark, char separator) {
    return (classes & mark) && (!(classes & kQuote) || separatesOutsideQuotes(line, separator));
  };
  if (rules.bettaField > 0) {
    if (separates(kTab, '\t')) return parseFields<Separator::tab>(line, rules);
    if (separates(kSemicolon, ';')) return parseFields<Separator::semicolon>(line, rules);
    if (separates(kComma, ',')) return parseFields<Separator::comma>(line, rules);
    return parseFields<Separator::blanks>(line, rules);
  }
  if (separates(kSemicolon, ';')) return parsePair<Separator::semicolon>(line, i);
  return parsePair<Separator::blanksOrComma>(line, i);
}

}  // namespace zvalue::table
