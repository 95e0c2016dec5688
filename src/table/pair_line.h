// One input line of zvalue-table: a pair of numbers betta and c, a line passed over, or an
// invalid line with what is wrong with it.
#pragma once

#include <cstddef>
#include <string_view>

#include "real/real.h"

namespace zvalue::table {

struct PairLine {
  enum Kind { pair, skipped, invalid };
  Kind kind = skipped;
  // The two fields as typed; on an invalid line those that were found, empty when the line is
  // not text or a field is too long to be a number.
  std::string_view bettaText;
  std::string_view cText;
  real betta;
  real c;
  // For an invalid line, what is wrong, in a few words.
  std::string_view what;
};

// A line without its LF (a CR before it is dropped here). Blanks or a tab, or one comma with
// blanks around it, separate the two numbers; a line of blanks, and one whose first non-blank
// character is "#", is passed over. Each number is read as a typed number is at a prompt.
// With utf8 set, bytes that are not UTF-8 make the line invalid.
PairLine parsePairLine(std::string_view line, bool utf8);

// The length of the UTF-8 sequence that starts at s[i], 0 when it is not well formed or is cut
// off by the end of s.
std::size_t utf8SequenceLength(std::string_view s, std::size_t i);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF).
bool isUtf8(std::string_view bytes);

}  // namespace zvalue::table
