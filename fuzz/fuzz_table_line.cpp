// Arbitrary bytes as one input line of zvalue-table, in a UTF-8 and two single-byte locales,
// with the pair alone on the line and in named fields, as tab-separated and CSV rows with every
// step: the row always has its columns and one line end and no control byte in a cell, and a
// valid pair is a clean number read from its own text.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "number_text/number_text.h"
#include "table/pair_line.h"
#include "table/table_row.h"

namespace {

using namespace zvalue;
using namespace zvalue::table;

void check(bool condition) {
  if (!condition) std::abort();
}

// The bytes of a finished row, its separators outside quotes and its line end.
void checkRow(const OutputBuffer& out, bool csv, const Charset& charset) {
  const std::string_view row(out.data.data(), out.size);
  check(row.size() <= OutputBuffer::kMostPerRow);
  check(row.ends_with(csv ? "\r\n" : "\n"));
  int separators = 0;
  bool quoted = false;
  for (std::size_t i = 0; i + (csv ? 2 : 1) < row.size(); ++i) {
    const char ch = row[i];
    // No control byte of the charset in any cell: the tab is a separator.
    const auto byte = static_cast<unsigned char>(ch);
    check((byte >= 32 || (!csv && ch == '\t')) && byte != 127);
    if (charset.utf8) {
      check(!(byte == 0xc2 && static_cast<unsigned char>(row[i + 1]) < 0xa0));
    } else if (byte >= 0x80 && byte < 0xa0) {
      check(((charset.c1Controls >> (byte - 0x80)) & 1) == 0);
    }
    if (csv && ch == '"') quoted = !quoted;
    if (quoted) continue;
    separators += ch == (csv ? ',' : '\t');
  }
  check(!quoted);
  check(separators == 4 + 28);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Charset charsets[] = {charsetForCodeset("UTF-8"), charsetForCodeset("KOI8-R"),
                                     charsetForCodeset("ISO-8859-5")};
  static OutputBuffer out;
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  for (const Charset& charset : charsets) {
    for (const auto& [bettaField, cField] : {std::pair{0, 0}, {1, 2}, {3, 1}}) {
      const LineRules rules{charset.utf8, charset.c1Controls, bettaField, cField};
      const PairLine pair = parsePairLine(line, rules);
      if (pair.kind == PairLine::pair) {
        for (const std::string_view text : {pair.bettaText, pair.cText}) {
          const auto again = numberFromText(text);
          check(again && again->unconsumed == 0);
        }
        check(!pair.betta.isZero() || pair.betta.bits() == 0);
        check(!pair.c.isZero() || pair.c.bits() == 0);
      }
      check(!pair.headerLike || pair.kind == PairLine::invalid);
      check((pair.kind == PairLine::invalid) == !pair.what.empty());
      if (pair.kind == PairLine::skipped) continue;
      for (const bool csv : {false, true}) {
        out.size = 0;
        appendRow(out, RowFormat{csv, true, charset}, pair);
        checkRow(out, csv, charset);
      }
    }
  }
  return 0;
}
