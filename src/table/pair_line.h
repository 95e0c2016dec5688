// One input line of zvalue-table: a pair of numbers betta and c, a line passed over, or an
// invalid line with what is wrong with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "real/real.h"

namespace zvalue::table {

// How lines are read: which bytes are text in the locale's charset, and where the pair is.
struct LineRules {
  // Bytes that are not UTF-8 make a line invalid; U+0080 to U+009F are control characters.
  bool utf8 = true;
  // In a single-byte charset, bit i set: byte 0x80 + i is a control character.
  std::uint32_t c1Controls = 0;
  // The 1-based fields (as cut -f counts them) that hold betta and c, the other fields being
  // passed over; 0 when a line holds the two numbers and nothing else.
  int bettaField = 0;
  int cField = 0;
};

struct PairLine {
  enum Kind { pair, skipped, invalid };
  Kind kind = skipped;
  // The two fields as typed, inside their quotes if they had them; on an invalid line those
  // that were found, empty when the line is not text or a field is too long to be a number.
  std::string_view bettaText;
  std::string_view cText;
  // The field was quoted and holds doubled quotes, each of which stands for one.
  bool bettaQuotes = false;
  bool cQuotes = false;
  // An invalid line whose two fields are there and neither is a number, as in "betta,c": a
  // header row when it is the first line of its file that is not passed over.
  bool headerLike = false;
  real betta;
  real c;
  // For an invalid line, what is wrong, in a few words.
  std::string_view what;
};

// A line without its LF (a CR before it is dropped here). Without fields in the rules, blanks or
// a tab, or one comma with blanks around it, separate the two numbers, and nothing may follow
// the second; a line with a semicolon outside quotes has one semicolon between them instead.
// With fields, the line is split into fields at each tab if it has one, else at each
// semicolon, else at each comma, else at blanks. A field may be quoted, with each quote in it
// doubled. A line of blanks, and one whose first non-blank character is "#", is passed over.
// Each number is read as a typed number is at a prompt.
PairLine parsePairLine(std::string_view line, const LineRules& rules);

}  // namespace zvalue::table
