// Splitting an input record into betta and c, and reading each with the number reader's rules.
#include "table/pair_line.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "charset/utf8.h"
#include "messages/messages.h"
#include "number_text/number_text.h"

namespace zvalue::table {

namespace {

// Classes of bytes, gathered over a whole record in one pass.
enum : unsigned {
  kNul = 1,
  kControl = 2,
  kHigh = 4,
  kQuote = 8,
  kSemicolon = 16,
  kComma = 32,
  kTab = 64,
  kLineBreak = 128,
};

constexpr std::array<std::uint8_t, 256> kByteClass = [] {
  std::array<std::uint8_t, 256> classes{};
  classes[0] = kNul;
  for (int b = 1; b < 32; ++b) classes[b] = kControl;
  classes['\t'] = kTab;
  classes['\n'] = kLineBreak;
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

// After these a quote opens a quoted field.
constexpr bool startsField(char ch) {
  return ch == ' ' || ch == '\t' || ch == ',' || ch == ';';
}

void skipBlanks(std::string_view line, std::size_t& i) {
  while (i < line.size() && isBlank(line[i])) ++i;
}

// What makes the bytes of a record other than text, or nothing. A line break is text in
// quotes, where alone a record holds one.
std::string_view byteFault(std::string_view line, unsigned classes, const LineRules& rules) {
  if (classes & (kNul | kControl)) {
    for (char ch : line) {
      const unsigned char byte = static_cast<unsigned char>(ch);
      if (byte == 0) return translatable("NUL byte");
      if (kByteClass[byte] & kControl) return translatable("control character");
    }
  }
  if ((classes & kHigh) && rules.utf8) {
    bool wellFormed = true;
    for (std::size_t i = 0; i < line.size();) {
      const std::size_t length = utf8SequenceLength(line, i);
      if (length == 2 && byteAt(line, i) == 0xc2 && byteAt(line, i + 1) < 0xa0)
        return translatable("control character");
      wellFormed &= length > 0;
      i += std::max<std::size_t>(length, 1);
    }
    if (!wellFormed) return translatable("invalid UTF-8");
  } else if ((classes & kHigh) && rules.c1Controls != 0) {
    for (char ch : line) {
      const unsigned char byte = static_cast<unsigned char>(ch);
      if (byte >= 0x80 && byte < 0xa0 && ((rules.c1Controls >> (byte - 0x80)) & 1))
        return translatable("control character");
    }
  }
  return {};
}

// The quote rule of a record: anywhere a field may start, or only right after the separator
// of the program's own CSV, or nowhere in its own tab-separated rows.
char ownSeparator(OwnTable own) {
  return own == OwnTable::commas ? ',' : own == OwnTable::semicolons ? ';' : '\t';
}

// The classes of the bytes outside quotes, and where the quotes stand at the end.
unsigned classesOutsideQuotes(std::string_view line, const LineRules& rules, QuoteState& state) {
  unsigned outside = 0;
  const bool own = rules.own != OwnTable::none;
  const char separator = ownSeparator(rules.own);
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char ch = line[i];
    if (state.quoted) {
      if (ch != '"') continue;
      if (i + 1 < line.size() && line[i + 1] == '"') {
        ++i;
      } else {
        state.quoted = false;
        state.atFieldStart = false;
      }
      continue;
    }
    if (ch == '"' && state.atFieldStart) {
      state.quoted = true;
      continue;
    }
    outside |= kByteClass[static_cast<unsigned char>(ch)];
    state.atFieldStart = own ? ch == separator : startsField(ch);
  }
  return outside;
}

}  // namespace

void continueQuotes(QuoteState& state, std::string_view text, const LineRules& rules) {
  if (rules.own == OwnTable::tabs) return;
  classesOutsideQuotes(text, rules, state);
}

namespace {
// What separates the fields of a record. Between the two numbers alone: blanks or one comma,
// blanks with a tab, or one semicolon. With fields: each tab, semicolon or comma, or blanks.
// Rows of the program's own table: each tab, comma or semicolon, nothing trimmed.
enum class Separator {
  blanksOrComma,
  blanksWithTab,
  semicolon,
  tab,
  comma,
  blanks,
  ownTab,
  ownComma,
  ownSemicolon
};

// Whether blanks may stand around a field, apart from the separator itself.
constexpr bool isPadded(Separator kind) {
  return kind == Separator::semicolon || kind == Separator::tab || kind == Separator::comma;
}

// Whether a comma in an unquoted field is the decimal point: where it cannot separate fields.
constexpr bool commaIsPoint(Separator kind) {
  return kind == Separator::blanksWithTab || kind == Separator::semicolon ||
         kind == Separator::tab || kind == Separator::ownTab || kind == Separator::ownSemicolon;
}

template <Separator kind>
constexpr bool endsField(char ch) {
  if constexpr (kind == Separator::blanksOrComma) return isBlank(ch) || ch == ',';
  if constexpr (kind == Separator::semicolon || kind == Separator::ownSemicolon) return ch == ';';
  if constexpr (kind == Separator::tab || kind == Separator::ownTab) return ch == '\t';
  if constexpr (kind == Separator::comma || kind == Separator::ownComma) return ch == ',';
  return isBlank(ch);
}

// The blanks around a padded field; a tab is a separator itself in a record of tabs.
template <Separator kind>
void skipPadding(std::string_view line, std::size_t& i) {
  if constexpr (kind == Separator::tab) {
    while (i < line.size() && line[i] == ' ') ++i;
  } else if constexpr (isPadded(kind)) {
    skipBlanks(line, i);
  }
}

constexpr std::string_view kUnclosedQuote = translatable("a quote is not closed");
constexpr std::string_view kTextAfterQuote = translatable("text after a closing quote");
constexpr std::string_view kTextBeforeQuote = translatable("text before an opening quote");

struct Field {
  std::string_view text;  // inside the quotes of a quoted field
  bool quoted = false;
  bool doubledQuotes = false;
  std::string_view fault;  // a quote not closed, or text before or after the quotes
};

// The end of the quoted text whose opening quote is at i - 1: the closing quote, or npos.
std::size_t closingQuote(std::string_view line, std::size_t i, bool& doubled) {
  for (;;) {
    const std::size_t quote = line.find('"', i);
    if (quote == std::string_view::npos || quote + 1 == line.size() || line[quote + 1] != '"')
      return quote;
    doubled = true;
    i = quote + 2;
  }
}

// The quoted field whose opening quote is at i; leaves i after it (after the blanks behind it
// when the field is padded).
template <Separator kind>
[[gnu::noinline]] Field takeQuotedField(std::string_view line, std::size_t& i) {
  const std::size_t n = line.size();
  Field field;
  field.quoted = true;
  const std::size_t start = ++i;
  const std::size_t quote = closingQuote(line, i, field.doubledQuotes);
  if (quote == std::string_view::npos) {
    field.text = line.substr(start);
    field.fault = kUnclosedQuote;
    i = n;
    return field;
  }
  field.text = line.substr(start, quote - start);
  i = quote + 1;
  skipPadding<kind>(line, i);
  if (i < n && !endsField<kind>(line[i])) field.fault = kTextAfterQuote;
  return field;
}

// The unquoted field at i in a record with quotes, where a field of padded separators may hold
// a quote after a blank: the quoted text that begins there is passed over, and the field is
// invalid.
template <Separator kind>
[[gnu::noinline]] std::string_view quoteInField(std::string_view line, std::size_t& i) {
  const std::size_t start = i;
  std::string_view fault;
  while (i < line.size() && !endsField<kind>(line[i])) {
    if (line[i] == '"' && i > start && startsField(line[i - 1])) {
      bool doubled = false;
      const std::size_t quote = closingQuote(line, i + 1, doubled);
      if (quote == std::string_view::npos) {
        i = line.size();
        return kUnclosedQuote;
      }
      fault = kTextBeforeQuote;
      i = quote;
    }
    ++i;
  }
  return fault;
}

// The field at i; leaves i after it (after the blanks behind it when the field is padded).
template <Separator kind>
inline Field takeField(std::string_view line, std::size_t& i, bool quotes) {
  const std::size_t n = line.size();
  if constexpr (kind != Separator::ownTab) {
    if (i < n && line[i] == '"') return takeQuotedField<kind>(line, i);
  }
  const std::size_t start = i;
  Field field;
  if (isPadded(kind) && quotes) {
    field.fault = quoteInField<kind>(line, i);
  } else {
    while (i < n && !endsField<kind>(line[i])) ++i;
  }
  std::size_t end = i;
  if constexpr (isPadded(kind)) {
    while (end > start && isBlank(line[end - 1])) --end;
  }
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
    translatable("betta is not a number"),
    translatable(
        "betta has a decimal comma, which is read only in quotes or between semicolons or tabs"),
    translatable("betta has more digits than a real holds"),
    translatable("the exponent of betta is beyond -63..63"),
    translatable("the exponent of betta less its decimals is beyond -74..38"),
    translatable("betta is beyond the range of a real"),
    translatable("betta is longer than 64 characters"),
    translatable("the field of betta is empty"),
    translatable("too few fields for betta"),
};
constexpr FieldTexts kCTexts = {
    translatable("c is not a number"),
    translatable(
        "c has a decimal comma, which is read only in quotes or between semicolons or tabs"),
    translatable("c has more digits than a real holds"),
    translatable("the exponent of c is beyond -63..63"),
    translatable("the exponent of c less its decimals is beyond -74..38"),
    translatable("c is beyond the range of a real"),
    translatable("c is longer than 64 characters"),
    translatable("the field of c is empty"),
    translatable("too few fields for c"),
};

constexpr std::string_view kMinusSign = "\xe2\x88\x92";  // U+2212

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

// The length of the separator of digit groups at text[i]: a space, or in UTF-8 a NO-BREAK SPACE
// (U+00A0, as a spreadsheet in a Russian locale shows thousands) or a NARROW NO-BREAK SPACE
// (U+202F); 0 for anything else.
std::size_t groupSeparatorAt(std::string_view text, std::size_t i, bool utf8) {
  if (text[i] == ' ') return 1;
  if (!utf8) return 0;
  const std::string_view rest = text.substr(i);
  if (rest.starts_with("\xc2\xa0")) return 2;
  if (rest.starts_with("\xe2\x80\xaf")) return 3;
  return 0;
}

// Where the integer digits end in a text that groups them in threes (a sign, 1 to 3 digits, then
// one or more groups of a separator and 3 digits), or 0 when the text does not group them so.
std::size_t groupedDigitsEnd(std::string_view text, bool utf8) {
  std::size_t i = 0;
  if (text.starts_with(kMinusSign)) {
    i = kMinusSign.size();
  } else if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    i = 1;
  }
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i - start;
  };
  const std::size_t first = digits();
  if (first == 0 || first > 3) return 0;
  bool grouped = false;
  while (i < text.size()) {
    const std::size_t separator = groupSeparatorAt(text, i, utf8);
    if (separator == 0) break;
    i += separator;
    if (digits() != 3) return 0;
    grouped = true;
  }
  return grouped ? i : 0;
}

// The text as the number reader takes it: a MINUS SIGN at the start or after the E of the
// exponent as "-", where a comma is the decimal point each comma as ".", and where groups are
// read (with a decimal comma, and in its own table) the integer digits without the separators
// of their groups when they are grouped in threes. Gives false when the text is longer than a
// token even so.
bool foldedNumber(std::string_view text, bool point, bool groups, bool minus, bool utf8, char* out,
                  std::size_t& length) {
  length = 0;
  const std::size_t grouped = groups ? groupedDigitsEnd(text, utf8) : 0;
  for (std::size_t i = 0; i < text.size();) {
    if (i < grouped) {
      if (const std::size_t separator = groupSeparatorAt(text, i, utf8)) {
        i += separator;
        continue;
      }
    }
    if (length == static_cast<std::size_t>(kMaxTokenLength)) return false;
    char ch = text[i];
    if (minus && ch == kMinusSign[0] && text.substr(i).starts_with(kMinusSign) &&
        (length == 0 || out[length - 1] == 'e' || out[length - 1] == 'E')) {
      out[length++] = '-';
      i += kMinusSign.size();
      continue;
    }
    if (point && ch == ',') ch = '.';
    out[length++] = ch;
    ++i;
  }
  return true;
}

// As readNumber takes a token: the whole of it must be a number. A field longer than a token
// fails, where a prompt would cut it and drop the rest without notice. Gives what is wrong, or
// nothing with the value.
std::string_view numberOfField(const Field& field, bool point, bool groups, bool minus, bool utf8,
                               maybeReal& value, const FieldTexts& texts) {
  std::string_view text = field.text;
  char folded[kMaxTokenLength];
  point |= field.quoted;
  groups |= point;
  if (groups || minus) {
    std::size_t length = 0;
    if (!foldedNumber(text, point, groups, minus, utf8, folded, length)) return texts.tooLong;
    text = {folded, length};
  }
  const OneNumber number = readOneNumber(text, Around::nothing);
  switch (number.fault) {
    case NumberFault::none:
      value = number.value;
      return {};
    case NumberFault::tooLong:
      return texts.tooLong;
    case NumberFault::digits:
      return texts.tooManyDigits;
    case NumberFault::exponent:
      return texts.exponent;
    case NumberFault::scale:
      return texts.scale;
    case NumberFault::range:
      return texts.range;
    default:
      return !point && hasDecimalComma(text) ? texts.decimalComma : texts.notANumber;
  }
}

// The letters of the scripts a column name is written in, as ranges of code points.
constexpr char32_t kLetterRanges[][2] = {
    {0xc0, 0xd6},     {0xd8, 0xf6},     {0xf8, 0x2af},    {0x370, 0x3ff},   {0x400, 0x52f},
    {0x531, 0x587},   {0x5d0, 0x5ea},   {0x620, 0x64a},   {0x904, 0x939},   {0xe01, 0xe30},
    {0x10a0, 0x10ff}, {0x1e00, 0x1fff}, {0x3041, 0x30ff}, {0x3400, 0x9fff}, {0xac00, 0xd7a3},
};

// Whether the text begins with a letter of any script or "_".
bool beginsWithLetter(std::string_view text, const LineRules& rules) {
  const unsigned char first = byteAt(text, 0);
  if (first < 0x80) return first == '_' || ((first | 0x20) >= 'a' && (first | 0x20) <= 'z');
  // The letters of the single-byte charsets of Cyrillic and the like stand from 0xc0 on.
  if (!rules.utf8) return first >= 0xc0;
  const Utf8Sequence sequence = decodeUtf8(text.data(), text.size());
  if (sequence.status != Utf8Sequence::character) return false;
  for (const auto& range : kLetterRanges) {
    if (sequence.codePoint >= range[0] && sequence.codePoint <= range[1]) return true;
  }
  return false;
}

bool equalsIgnoringCase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((text[i] | 0x20) != lower[i]) return false;
  }
  return true;
}

// A field that names a column: it begins with a letter or "_", and is no word for a value.
bool isName(const Field& field, const LineRules& rules) {
  if (!field.fault.empty() || field.text.empty() || !beginsWithLetter(field.text, rules))
    return false;
  for (std::string_view word : {"inf", "infinity", "nan"}) {
    if (equalsIgnoringCase(field.text, word)) return false;
  }
  return true;
}

PairLine invalid(std::string_view what) {
  PairLine line;
  line.kind = PairLine::invalid;
  line.what = what;
  return line;
}

// An invalid line with the fields found so far; a field too long to be a number is not shown.
PairLine invalidWith(const Field& betta, const Field& c,
                     std::size_t longest = static_cast<std::size_t>(kMaxTokenLength)) {
  const auto shown = [&](std::string_view text) {
    return text.size() > longest ? std::string_view() : text;
  };
  PairLine out;
  out.kind = PairLine::invalid;
  out.bettaText = shown(betta.text);
  out.cText = shown(c.text);
  out.bettaQuotes = betta.doubledQuotes;
  out.cQuotes = c.doubledQuotes;
  return out;
}

// The two numbers alone on a record, from i on.
template <Separator kind>
PairLine parsePair(std::string_view line, std::size_t i, const LineRules& rules, bool quotes,
                   bool minus) {
  constexpr bool semicolon = kind == Separator::semicolon;
  const Field betta = takeField<kind>(line, i, quotes);
  const std::size_t afterBetta = i;
  skipBlanks(line, i);
  const bool marked =
      !(kind == Separator::blanksWithTab) && i < line.size() && line[i] == (semicolon ? ';' : ',');
  if (marked) {
    ++i;
    skipBlanks(line, i);
  }
  const bool separated = semicolon ? marked : i > afterBetta;
  Field c;
  if (separated && betta.fault.empty()) c = takeField<kind>(line, i, quotes);
  skipBlanks(line, i);

  PairLine out = invalidWith(betta, c);
  if (!betta.fault.empty()) {
    out.what = betta.fault;
    return out;
  }
  if (betta.text.empty() && !betta.quoted) {
    out.what = semicolon ? translatable("no number before the semicolon")
                         : translatable("no number before the comma");
    return out;
  }
  maybeReal bettaValue;
  out.what = numberOfField(betta, commaIsPoint(kind), commaIsPoint(kind), minus, rules.utf8,
                           bettaValue, kBettaTexts);
  if (!out.what.empty()) {
    out.header = separated && isName(betta, rules) && isName(c, rules);
    return out;
  }
  if (!separated || (c.text.empty() && !c.quoted)) {
    out.what = !marked     ? translatable("only one number")
               : semicolon ? translatable("no number after the semicolon")
                           : translatable("no number after the comma");
    return out;
  }
  if (!c.fault.empty()) {
    out.what = c.fault;
    return out;
  }
  maybeReal cValue;
  out.what =
      numberOfField(c, commaIsPoint(kind), commaIsPoint(kind), minus, rules.utf8, cValue, kCTexts);
  if (!out.what.empty()) return out;
  if (i < line.size()) {
    out.what = translatable("text after the second number");
    return out;
  }
  out.kind = PairLine::pair;
  out.betta = *bettaValue;
  out.c = *cValue;
  return out;
}

// Whether a record without quotes is two numbers with blanks and a tab between them, where a
// comma in them cannot separate.
bool isTabPair(std::string_view line) {
  std::size_t i = 0;
  skipBlanks(line, i);
  const std::size_t first = i;
  while (i < line.size() && !isBlank(line[i])) ++i;
  const std::size_t firstEnd = i;
  skipBlanks(line, i);
  const std::size_t second = i;
  while (i < line.size() && !isBlank(line[i])) ++i;
  const std::size_t secondEnd = i;
  skipBlanks(line, i);
  const auto edgeComma = [&](std::size_t begin, std::size_t end) {
    return line[begin] == ',' || line[end - 1] == ',';
  };
  return i == line.size() && firstEnd > first && secondEnd > second &&
         line.substr(firstEnd, second - firstEnd).find('\t') != std::string_view::npos &&
         !edgeComma(first, firstEnd) && !edgeComma(second, secondEnd);
}

// For a record of blanks or commas that fails as such: when it is two numbers with decimal
// commas and blanks between them, the message says where a decimal comma is read.
void sayDecimalComma(std::string_view line, PairLine& out) {
  std::size_t i = 0;
  skipBlanks(line, i);
  const std::size_t first = i;
  while (i < line.size() && !isBlank(line[i])) ++i;
  const std::string_view betta = line.substr(first, i - first);
  skipBlanks(line, i);
  const std::size_t second = i;
  while (i < line.size() && !isBlank(line[i])) ++i;
  const std::string_view c = line.substr(second, i - second);
  skipBlanks(line, i);
  if (i < line.size() || betta.size() > static_cast<std::size_t>(kMaxTokenLength) ||
      c.size() > static_cast<std::size_t>(kMaxTokenLength))
    return;
  // A comma between digits, in a text that is a number with a point there.
  const auto decimalComma = [](std::string_view text) {
    const std::size_t comma = text.find(',');
    const auto digit = [&](std::size_t i) { return text[i] >= '0' && text[i] <= '9'; };
    return comma != std::string_view::npos && comma > 0 && comma + 1 < text.size() &&
           digit(comma - 1) && digit(comma + 1) && hasDecimalComma(text);
  };
  const auto number = [&](std::string_view text) {
    return numberFault(text) == NumberFault::none || decimalComma(text);
  };
  if (!number(betta) || !number(c)) return;
  out.what = decimalComma(betta) ? kBettaTexts.decimalComma
             : decimalComma(c)   ? kCTexts.decimalComma
                                 : out.what;
}

constexpr std::string_view kRefused = translatable("the row was refused before");

// Betta and c from the fields the rules name; the other fields are passed over.
template <Separator kind>
PairLine parseFields(std::string_view line, const LineRules& rules, bool quotes, bool minus) {
  constexpr bool own =
      kind == Separator::ownTab || kind == Separator::ownComma || kind == Separator::ownSemicolon;
  const std::size_t n = line.size();
  const int bettaField = own ? 1 : rules.bettaField;
  const int cField = own ? 2 : rules.cField;
  // The branch of a row of its own table, for one marked invalid.
  constexpr int kBranchField = 3;
  const int last = own ? kBranchField : std::max(bettaField, cField);
  const std::size_t longest = own ? kMaxShownField : static_cast<std::size_t>(kMaxTokenLength);
  std::size_t i = 0;
  skipPadding<kind>(line, i);
  Field betta, c, branch;
  int fields = 0;
  for (;;) {
    const Field field = takeField<kind>(line, i, quotes);
    ++fields;
    if (fields == bettaField) betta = field;
    if (fields == cField) c = field;
    if (own && fields == kBranchField) branch = field;
    if (!field.fault.empty()) {
      PairLine out = invalidWith(betta, c, longest);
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

  PairLine out = invalidWith(betta, c, longest);
  if (own && branch.text == "invalid") {
    out.what = kRefused;
    return out;
  }
  const auto check = [&](const Field& field, int number, maybeReal& value,
                         const FieldTexts& texts) -> std::string_view {
    if (fields < number) return texts.missing;
    if (field.text.empty()) return texts.empty;
    // Its own table echoes a grouped cell as it was read, in CSV also without quotes.
    return numberOfField(field, commaIsPoint(kind), commaIsPoint(kind) || own, minus, rules.utf8,
                         value, texts);
  };
  maybeReal bettaValue, cValue;
  out.what = check(betta, bettaField, bettaValue, kBettaTexts);
  if (!out.what.empty()) {
    out.header = fields >= std::max(bettaField, cField) && isName(betta, rules) && isName(c, rules);
    return out;
  }
  out.what = check(c, cField, cValue, kCTexts);
  if (!out.what.empty()) return out;
  out.kind = PairLine::pair;
  out.betta = *bettaValue;
  out.c = *cValue;
  return out;
}

// The record split as its separators and the rules have it.
[[gnu::always_inline]] inline PairLine parseRecord(std::string_view line, std::size_t i,
                                                   const LineRules& rules, unsigned classes,
                                                   bool quotes, bool minus) {
  switch (rules.own) {
    case OwnTable::tabs:
      return parseFields<Separator::ownTab>(line, rules, quotes, minus);
    case OwnTable::commas:
      return parseFields<Separator::ownComma>(line, rules, quotes, minus);
    case OwnTable::semicolons:
      return parseFields<Separator::ownSemicolon>(line, rules, quotes, minus);
    case OwnTable::none:
      break;
  }
  if (rules.bettaField > 0) {
    if (classes & kTab) return parseFields<Separator::tab>(line, rules, quotes, minus);
    if (classes & kSemicolon) return parseFields<Separator::semicolon>(line, rules, quotes, minus);
    if (classes & kComma) return parseFields<Separator::comma>(line, rules, quotes, minus);
    return parseFields<Separator::blanks>(line, rules, quotes, minus);
  }
  if (classes & kSemicolon) return parsePair<Separator::semicolon>(line, i, rules, quotes, minus);
  if ((classes & (kTab | kComma)) == (kTab | kComma) && !quotes && isTabPair(line))
    return parsePair<Separator::blanksWithTab>(line, i, rules, quotes, minus);
  return parsePair<Separator::blanksOrComma>(line, i, rules, quotes, minus);
}

}  // namespace

PairLine parsePairLine(std::string_view line, const LineRules& rules) {
  unsigned classes = 0;
  for (char ch : line) {
    // Letters and the like have no class: passing them by is faster than looking them up.
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x40 || byte >= 0x7f) classes |= kByteClass[byte];
  }
  std::size_t i = 0;
  skipBlanks(line, i);
  // A comment is one line, whatever quotes it holds.
  const bool comment = i < line.size() && line[i] == '#' && rules.own == OwnTable::none;
  // In a record with quotes, only the separators and line breaks outside them count.
  const bool quotes = (classes & kQuote) && rules.own != OwnTable::tabs && !comment;
  bool quoteOpen = false;
  if (quotes) {
    QuoteState state;
    const unsigned outside = classesOutsideQuotes(line, rules, state);
    quoteOpen = state.quoted;
    if (outside & kLineBreak) return invalid(translatable("line break outside quotes"));
    classes = (classes & ~(kTab | kSemicolon | kComma)) | (outside & (kTab | kSemicolon | kComma));
  } else if (classes & kLineBreak) {
    return invalid(translatable("line break outside quotes"));
  }
  if (classes & (kNul | kControl | kHigh)) {
    const std::string_view fault = byteFault(line, classes, rules);
    if (!fault.empty()) {
      PairLine out = invalid(fault);
      out.quoteOpen = quoteOpen;
      return out;
    }
  }
  const bool minus =
      (classes & kHigh) && rules.utf8 && line.find(kMinusSign) != std::string_view::npos;

  if (i == line.size() || comment) return PairLine{};
  PairLine out = parseRecord(line, i, rules, classes, quotes, minus);
  out.quoteOpen = quoteOpen;
  // Two numbers with decimal commas between blanks fail as a pair of blanks or commas.
  if (out.kind == PairLine::invalid && (classes & (kComma | kSemicolon)) == kComma && !quotes &&
      rules.own == OwnTable::none && rules.bettaField == 0)
    sayDecimalComma(line, out);
  return out;
}

}  // namespace zvalue::table
