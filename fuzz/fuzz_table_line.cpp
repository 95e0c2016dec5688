// Arbitrary bytes as one input line of zvalue-table, in a UTF-8 and a single-byte locale, as
// tab-separated and CSV rows with every step: the row always has its columns and one line end,
// and a valid pair is a clean number read from its own text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "number_text/number_text.h"
#include "table/pair_line.h"
#include "table/table_row.h"

namespace {

using namespace zvalue;
using namespace zvalue::table;

void check(bool condition) {
  if (!condition) std::abort();
}

// Cells outside quotes and line ends of a finished row.
void checkRow(const OutputBuffer& out, bool csv) {
  const std::string_view row(out.data.data(), out.size);
  check(row.size() <= OutputBuffer::kMostPerRow);
  check(row.ends_with(csv ? "\r\n" : "\n"));
  int separators = 0;
  bool quoted = false;
  for (std::size_t i = 0; i + (csv ? 2 : 1) < row.size(); ++i) {
    const char ch = row[i];
    if (csv && ch == '"') quoted = !quoted;
    if (quoted) continue;
    check(ch != '\n' && ch != '\r');
    separators += ch == (csv ? ',' : '\t');
  }
  check(!quoted);
  check(separators == 4 + 28);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Charset charsets[] = {charsetForCodeset("UTF-8"), charsetForCodeset("KOI8-R")};
  static OutputBuffer out;
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  for (const Charset& charset : charsets) {
    const PairLine pair = parsePairLine(line, charset.utf8);
    if (pair.kind == PairLine::pair) {
      for (const std::string_view text : {pair.bettaText, pair.cText}) {
        const auto again = numberFromText(text);
        check(again && again->unconsumed == 0);
      }
      check(!pair.betta.isZero() || pair.betta.bits() == 0);
      check(!pair.c.isZero() || pair.c.bits() == 0);
    }
    if (pair.kind == PairLine::skipped) continue;
    for (const bool csv : {false, true}) {
      out.size = 0;
      appendRow(out, RowFormat{csv, true, charset}, pair);
      checkRow(out, csv);
    }
  }
  return 0;
}
