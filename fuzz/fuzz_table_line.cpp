// Arbitrary bytes as the input of zvalue-table, in a UTF-8 and two single-byte locales, with the
// pair alone on the record and in named fields, as tab-separated, CSV and decimal-comma rows with
// every step: each record gives one row (or is passed over, or is the header), every row has its
// columns and one line end and no control byte in a cell, a valid pair is a clean number read
// from its own text, and the table session fed the bytes in pieces gives what it gives for them
// whole.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "number_text/number_text.h"
#include "table/pair_line.h"
#include "table/table_row.h"
#include "table/table_run.h"
#include "table/table_session.h"

namespace {

using namespace zvalue;
using namespace zvalue::table;

void check(bool condition) {
  if (!condition) std::abort();
}

// The rows of finished output: each with its separators outside quotes and its line end.
long checkRows(std::string_view rows, const RowFormat& format, const Charset& charset) {
  const char separator = format.decimalComma ? ';' : format.csv ? ',' : '\t';
  const std::string_view end = format.csv ? "\r\n" : "\n";
  long count = 0;
  while (!rows.empty()) {
    const std::size_t lineEnd = rows.find(end);
    check(lineEnd != std::string_view::npos);
    const std::string_view row = rows.substr(0, lineEnd);
    rows.remove_prefix(lineEnd + end.size());
    ++count;
    int separators = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < row.size(); ++i) {
      const char ch = row[i];
      // No control byte of the charset in any cell: the tab is a separator.
      const auto byte = static_cast<unsigned char>(ch);
      check((byte >= 32 || (!format.csv && ch == '\t')) && byte != 127);
      if (charset.utf8) {
        check(
            !(byte == 0xc2 && i + 1 < row.size() && static_cast<unsigned char>(row[i + 1]) < 0xa0));
      } else if (byte >= 0x80 && byte < 0xa0) {
        check(((charset.c1Controls >> (byte - 0x80)) & 1) == 0);
      }
      if (format.csv && ch == '"') quoted = !quoted;
      if (quoted) continue;
      separators += ch == separator;
    }
    check(!quoted);
    check(separators == 4 + 28);
  }
  return count;
}

// A number's text with a point for a decimal comma and "-" for a MINUS SIGN.
std::string asTyped(std::string_view text) {
  std::string typed;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i).starts_with("\xe2\x88\x92")) {
      typed += '-';
      i += 2;
    } else {
      typed += text[i] == ',' ? '.' : text[i];
    }
  }
  return typed;
}

// The records of the input as RFC 4180 gives them, with a quote opening a field at the start or
// after a blank or separator, and those among them with a "#" first, which are passed over as
// comments unless a byte in them is no text.
struct Records {
  long all = 0;
  long comments = 0;
};
Records recordsOf(std::string_view input) {
  Records records;
  bool quoted = false, fieldStart = true, blank = true, comment = false;
  if (input.starts_with("\xef\xbb\xbf")) input.remove_prefix(3);
  for (std::size_t i = 0; i <= input.size(); ++i) {
    const char ch = i < input.size() ? input[i] : '\n';
    if (quoted && i < input.size()) {
      if (ch == '"') {
        if (i + 1 < input.size() && input[i + 1] == '"') {
          ++i;
        } else {
          quoted = false;
          fieldStart = false;
        }
      }
      continue;
    }
    if (ch == '\n') {
      if (i == input.size() && blank && !quoted) break;
      if (!blank) ++records.all;
      if (!blank && comment) ++records.comments;
      quoted = false, fieldStart = true, blank = true, comment = false;
      continue;
    }
    if (ch == '"' && fieldStart && !comment) {
      quoted = true;
      blank = false;
      continue;
    }
    const bool isBlank =
        ch == ' ' || ch == '\t' || (ch == '\r' && (i + 1 == input.size() || input[i + 1] == '\n'));
    if (blank && !isBlank) comment = ch == '#';
    blank &= isBlank;
    fieldStart = isBlank || ch == ',' || ch == ';';
  }
  return records;
}

struct Output final : TableSink {
  std::string out;
  std::vector<std::string> messages;
  int status = 0;
  void rows(std::string_view bytes) override { out += bytes; }
  void message(std::string_view line) override { messages.emplace_back(line); }
  void note(std::string_view) override {}
};

Output throughSession(const TableOptions& options, std::string_view input, std::size_t size) {
  Output output;
  // On the heap: its buffer of rows is large.
  const auto session = std::make_unique<TableSession>(options, output);
  for (std::size_t at = 0; at < input.size(); at += size) session->feed(input.substr(at, size));
  output.status = session->end();
  return output;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Charset charsets[] = {charsetForCodeset("UTF-8"), charsetForCodeset("KOI8-R"),
                                     charsetForCodeset("ISO-8859-5")};
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The program's own header changes how the rest is read; such inputs are checked for their
  // rows alone. A NUL or stray CR is a control character wherever it stands.
  const bool own = input.find("branch") != std::string_view::npos;
  for (const Charset& charset : charsets) {
    for (const auto& [bettaField, cField] : {std::pair{0, 0}, {1, 2}, {3, 1}}) {
      const LineRules rules{charset.utf8, charset.c1Controls, bettaField, cField};
      // Each record on its own, as the run reads it.
      for (std::string_view rest = input; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        const PairLine pair = parsePairLine(rest.substr(0, end), rules);
        if (pair.kind == PairLine::pair) {
          for (const std::string_view text : {pair.bettaText, pair.cText}) {
            const auto again = numberFromText(asTyped(text));
            check(again && again->unconsumed == 0);
          }
          check(!pair.betta.isZero() || pair.betta.bits() == 0);
          check(!pair.c.isZero() || pair.c.bits() == 0);
        }
        check(!pair.header || pair.kind == PairLine::invalid);
        check((pair.kind == PairLine::invalid) == !pair.what.empty());
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
      }
      for (const int form : {0, 1, 2}) {
        TableOptions options;
        options.form = static_cast<TableForm>(form);
        options.trace = true;
        options.bettaField = bettaField;
        options.cField = cField;
        options.name = "fuzz";
        options.charset = charset;
        options.englishMessages = true;
        const RowFormat format{form > 0, true, form == 2, charset};
        // Whole, and in pieces of a size the input chooses: the same rows and messages.
        const Output whole = throughSession(options, input, input.size() + 1);
        const Output pieces = throughSession(options, input, 1 + size % 13);
        check(whole.out == pieces.out && whole.messages == pieces.messages);
        check(whole.status == pieces.status && whole.status == (whole.messages.empty() ? 0 : 1));
        const std::string& rows = whole.out;
        const auto messages = static_cast<long>(whole.messages.size());
        const long count = checkRows(rows, format, charset) - 1;
        check(count >= messages);
        if (own) continue;
        // One row a record, but for comments and a header passed over.
        const Records records = recordsOf(input);
        check(count <= records.all && count >= records.all - records.comments - 1);
        if (records.comments == 0) check(count == records.all || messages < records.all);
      }
    }
  }
  return 0;
}
