// The lines of a run of zvalue-table turned into records, rows and messages.
#include "table/table_run.h"

#include <array>
#include <memory>

#include "charset/shown_text.h"
#include "messages/messages.h"

namespace zvalue::table {

namespace {

// Whether the record is the header row of a table this program wrote, and in which form. Once
// a file: the buffer, larger than the web module's stack, is made for the call.
OwnTable ownTableOf(std::string_view record) {
  const auto buffer = std::make_unique<OutputBuffer>();
  // Each form the program can write is tried by building its header with appendHeader and
  // comparing whole, so recognition follows the writer without a second copy of the header text.
  for (const OwnTable own : {OwnTable::tabs, OwnTable::commas, OwnTable::semicolons}) {
    for (const bool trace : {false, true}) {
      RowFormat format;
      format.csv = own != OwnTable::tabs;
      format.decimalComma = own == OwnTable::semicolons;
      format.trace = trace;
      OutputBuffer& header = *buffer;
      header.size = 0;
      appendHeader(header, format);
      std::string_view text(header.data.data(), header.size);
      // The built header ends in CR LF as CSV and in LF otherwise, while takeLine has already
      // taken the line end off the record.
      text.remove_suffix(format.csv ? 2 : 1);
      if (record == text) return own;
    }
  }
  return OwnTable::none;
}

}  // namespace

std::string shownText(std::string_view text, const LineRules& rules) {
  return zvalue::shownText(text, rules.utf8, rules.c1Controls, ShownFor::message);
}

std::string shownLine(std::string_view line, const LineRules& rules, bool cut) {
  // A line of 250 bytes shows its first 200 and "..."; a shorter one gets the dots only when the
  // caller passes cut.
  if (line.size() > kShownLength) {
    line = line.substr(0, kShownLength);
    cut = true;
  }
  return shownText(line, rules) + (cut ? "..." : "");
}

void TableRun::writeRow(const PairLine& line) {
  const bool waits = line.kind == PairLine::pair && !format.trace && PendingPairs::keeps(line);
  // Waiting rows go out before any row that cannot join them, which keeps the output in input
  // order. Afterwards the block is empty, so a pair that keeps() accepts, at most 512 bytes of
  // text, fits.
  if (!waits || !pending_->hasRoomFor(line)) writePending();
  // The header is appended even when the pair only waits, so writePending never has rows to write
  // ahead of it.
  if (!headerWritten) {
    if (!out.hasRoomForRow()) makeRoom();
    appendHeader(out, format);
    headerWritten = true;
  }
  if (waits) {
    pending_->add(line);
    return;
  }
  if (!out.hasRoomForRow()) makeRoom();
  appendRow(out, format, line);
}

void TableRun::writePending() {
  PendingPairs& pending = *pending_;
  if (pending.count == 0) return;
  pending.evaluate();
  for (std::size_t i = 0; i < pending.count; ++i) {
    // True once out.size passes 57344 (65536 - 8192), so makeRoom must leave at least kMostPerRow
    // bytes free.
    if (!out.hasRoomForRow()) makeRoom();
    pending.appendRow(out, format, i);
  }
  pending.clear();
}

void TableRun::finishRows() {
  writePending();
  if (!headerWritten && status < kTroubleStatus) appendHeader(out, format);
}

void TableRun::invalidLine(std::string_view name, long number, std::string_view what,
                           std::string_view text, bool cut) {
  std::string line(name);
  line += ':';
  line += std::to_string(number);
  line += ": ";
  line += messageText(what);
  line += ": ";
  line += shownLine(text, rules, cut);
  message(line);
  // The status only rises: an invalid line does not lower kTroubleStatus.
  if (status < kInvalidLineStatus) status = kInvalidLineStatus;
}

std::string TableRun::messageText(std::string_view text) const {
  return englishMessages ? std::string(text) : translated(text);
}

void TableRun::takeHeader(std::string_view name, long number, std::string_view record,
                          const PairLine& pair) {
  // The program's own form is looked for only when the fields are unset or are the first two. What
  // is found stays in rules for the later records of the file, until startFile resets it.
  const bool ownFields = rules.bettaField == 0 || (rules.bettaField == 1 && rules.cField == 2);
  if (ownFields) rules.own = ownTableOf(record);
  if (note) {
    note(std::string(name) + ':' + std::to_string(number) + ": " +
         messageText(translatable("header")) + ": " + shownText(pair.bettaText, rules) + ", " +
         shownText(pair.cText, rules));
  }
}

[[gnu::always_inline]] inline bool TableRun::processRecord(std::string_view name, long number,
                                                           std::string_view record, bool last) {
  PairLine pair = parsePairLine(record, rules);
  if (pair.quoteOpen) {
    // Nothing has been changed or reported yet, so the caller can offer the record again with more
    // lines joined.
    if (!last) return false;
    // Whatever the fields before it, the record ran to the end of the input.
    pair.kind = PairLine::invalid;
    pair.what = translatable("a quote is not closed");
  }
  if (pair.kind == PairLine::skipped) return true;
  // Skipped records returned above and leave the chance of a header open; any other record uses it
  // up. A first record that parses as a pair is a row, never a header.
  const bool mayBeHeader = headerPossible;
  headerPossible = false;
  if (pair.kind == PairLine::invalid) {
    if (mayBeHeader && pair.header) {
      takeHeader(name, number, record, pair);
      return true;
    }
    invalidLine(name, number, pair.what, record, false);
  }
  writeRow(pair);
  return true;
}

void TableRun::tooLongRecord(std::string_view name, long number, std::string_view start,
                             std::string_view what) {
  headerPossible = false;
  invalidLine(name, number, what, start, true);
  PairLine invalid;
  invalid.kind = PairLine::invalid;
  writeRow(invalid);
}

void TableRun::tooLong(std::string_view name, long number, std::string_view start) {
  if (recordNumber_ > 0) {
    // The line is part of a record that goes on from an earlier line.
    const std::string first = record_.substr(0, kShownLength + 3);
    const long firstNumber = recordNumber_;
    record_.clear();
    recordNumber_ = 0;
    tooLongRecord(name, firstNumber, first, translatable("record longer than 65536 bytes"));
    return;
  }
  tooLongRecord(name, number, start, translatable("line longer than 65536 bytes"));
}

void TableRun::takeLine(std::string_view name, long number, std::string_view line) {
  line = withoutByteOrderMark(number, line);
  if (line.ends_with('\r')) line.remove_suffix(1);
  if (recordNumber_ > 0) {
    // The 1 is the LF that joins the lines: with 65000 bytes kept, a line of 535 still fits and
    // one of 536 does not.
    if (record_.size() + 1 + line.size() > kMaxRecordBytes) {
      tooLong(name, number, line);
      return;
    }
    record_ += '\n';
    record_ += line;
    // Only the new line is scanned, from the state the earlier ones left; the whole record is
    // parsed once, when its quote closes.
    continueQuotes(quotes_, line, rules);
    if (quotes_.quoted) return;
    const long first = recordNumber_;
    recordNumber_ = 0;
    processRecord(name, first, record_, true);
    record_.clear();
    return;
  }
  if (line.size() > kMaxRecordBytes) {
    tooLong(name, number, line);
  } else if (!processRecord(name, number, line, false)) {
    record_.assign(line);
    recordNumber_ = number;
    quotes_ = QuoteState{};
    continueQuotes(quotes_, line, rules);
  }
}

void TableRun::startFile() {
  // Status, headerWritten and waiting rows carry over, so several files share one output header.
  headerPossible = true;
  rules.own = OwnTable::none;
  record_.clear();
  recordNumber_ = 0;
}

void TableRun::endFile(std::string_view name) {
  if (recordNumber_ == 0) return;
  const long first = recordNumber_;
  recordNumber_ = 0;
  // Passing true for last makes a quote still open here an invalid record instead of a wait for
  // more lines.
  processRecord(name, first, record_, true);
  record_.clear();
}

}  // namespace zvalue::table
