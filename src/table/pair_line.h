// One input record of zvalue-table: a pair of numbers betta and c, a record passed over, or an
// invalid record with what is wrong with it. A record is one line, or several when a quoted
// field holds line breaks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "charset/shown_text.h"
#include "real/real.h"

namespace zvalue::table {

// The form of a table this program wrote, recognised by its header row.
enum class OwnTable : std::uint8_t {
  none,
  tabs,        // tab-separated rows: cells are split at each tab and never quoted
  commas,      // CSV
  semicolons,  // CSV with semicolons and decimal commas
};

// How records are read: which bytes are text in the locale's charset, and where the pair is.
struct LineRules {
  // Bytes that are not UTF-8 make a line invalid; U+0080 to U+009F are control characters.
  bool utf8 = true;
  // In a single-byte charset, bit i set: byte 0x80 + i is a control character.
  std::uint32_t c1Controls = 0;
  // The 1-based fields (as cut -f counts them) that hold betta and c, the other fields being
  // passed over; 0 when a line holds the two numbers and nothing else.
  int bettaField = 0;
  int cField = 0;
  // Rows of this program's own table are read as it wrote them: betta and c from the first two
  // cells, the separator of the header, no blanks trimmed, no comments, and a row marked
  // invalid stays invalid.
  OwnTable own = OwnTable::none;
};

struct PairLine {
  enum Kind { pair, skipped, invalid };
  Kind kind = skipped;
  // The two fields as typed, inside their quotes if they had them; on an invalid line those
  // that were found, empty when the line is not text or a field is too long to be a number
  // (or, in a row of its own table, longer than kMaxShownField).
  std::string_view bettaText;
  std::string_view cText;
  // The field was quoted and holds doubled quotes, each of which stands for one.
  bool bettaQuotes = false;
  bool cQuotes = false;
  // An invalid record whose fields of betta and c are both names, as in "betta,c": a header
  // row when it is the first record of its file that is not passed over.
  bool header = false;
  // The record ends inside a quoted field: the next line, if there is one, goes on with it.
  bool quoteOpen = false;
  real betta;
  real c;
  // For an invalid line, what is wrong, in a few words.
  std::string_view what;
};

// A record without its final line end and the CR before it; a line break inside it is one LF.
// Without fields in the rules, blanks or a tab, or one comma with blanks around it, separate the
// two numbers, and nothing may follow the second; a record with a semicolon outside quotes has one
// semicolon between them instead. With fields, the record is split into fields at each tab if it
// has one outside quotes, else at each semicolon, else at each comma, else at blanks. Each field
// may be quoted (RFC 4180): its opening quote stands at the start of the record or after a blank or
// separator, each quote in it is doubled, and separators, blanks and line breaks in it are text. A
// comma is the decimal point in a quoted field and in a record separated by semicolons or tabs. A
// record of blanks, and one whose first non-blank character is "#", is passed over. Each number is
// read as a typed number is at a prompt, a MINUS SIGN (U+2212) before the number or its exponent
// being a minus. Where a comma is the decimal point, the integer digits may be grouped in threes
// with a space, or in UTF-8 a NO-BREAK SPACE (U+00A0) or NARROW NO-BREAK SPACE (U+202F), between
// the groups ("1 234,5"); groups of any other size are not a number.
PairLine parsePairLine(std::string_view line, const LineRules& rules);

// Where a record stands in its quotes after some of its text: read on from here with
// continueQuotes, over the whole record in order.
struct QuoteState {
  bool quoted = false;
  bool atFieldStart = true;
};
void continueQuotes(QuoteState& state, std::string_view text, const LineRules& rules);

// The longest field an invalid row shows: in its own table, a field of a token's length as the
// row shows it.
inline constexpr std::size_t kMaxShownField = 64 * kShownPerByte;

}  // namespace zvalue::table
