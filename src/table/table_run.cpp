// The lines of a run of zvalue-table turned into rows and messages.
#include "table/table_run.h"

#include "charset/shown_text.h"

namespace zvalue::table {

std::string shownText(std::string_view text, const LineRules& rules) {
  return zvalue::shownText(text, rules.utf8, rules.c1Controls);
}

std::string shownLine(std::string_view line, const LineRules& rules, bool cut) {
  if (line.size() > kShownLength) {
    line = line.substr(0, kShownLength);
    cut = true;
  }
  return shownText(line, rules) + (cut ? "..." : "");
}

void TableRun::writeRow(const PairLine& line) {
  if (!out.hasRoomForRow()) makeRoom();
  if (!headerWritten) {
    appendHeader(out, format);
    headerWritten = true;
    if (!out.hasRoomForRow()) makeRoom();
  }
  appendRow(out, format, line);
}

void TableRun::finishRows() {
  if (!headerWritten && status < kTroubleStatus) appendHeader(out, format);
}

void TableRun::invalidLine(std::string_view name, long number, std::string_view what,
                           std::string_view text, bool cut) {
  std::string line(name);
  line += ':';
  line += std::to_string(number);
  line += ": ";
  line += what;
  line += ": ";
  line += shownLine(text, rules, cut);
  message(line);
  if (status < kInvalidLineStatus) status = kInvalidLineStatus;
}

void TableRun::processLine(std::string_view name, long number, std::string_view line) {
  const PairLine pair = parsePairLine(line, rules);
  if (pair.kind == PairLine::skipped) return;
  const bool mayBeHeader = headerPossible;
  headerPossible = false;
  if (pair.kind == PairLine::invalid) {
    if (mayBeHeader && pair.headerLike) return;
    invalidLine(name, number, pair.what, line, false);
  }
  writeRow(pair);
}

void TableRun::tooLong(std::string_view name, long number, std::string_view start) {
  headerPossible = false;
  invalidLine(name, number, "line longer than 65536 bytes", start, true);
  PairLine invalid;
  invalid.kind = PairLine::invalid;
  writeRow(invalid);
}

void TableRun::takeLine(std::string_view name, long number, std::string_view line) {
  line = withoutByteOrderMark(number, line);
  const std::size_t length = line.size() - (line.ends_with('\r') ? 1 : 0);
  if (length > kMaxLineLength) {
    tooLong(name, number, line);
  } else {
    processLine(name, number, line);
  }
}

}  // namespace zvalue::table
