// The lines of one run of zvalue-table, as its files deliver them, turned into records and rows:
// byte order marks, header rows and lines passed over, quoted fields over several lines, too long
// records, the program's own tables, and the message of each invalid record.
// Where the bytes come from and where rows and messages go is up to the caller.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "table/pair_line.h"
#include "table/table_row.h"

namespace zvalue::table {

inline constexpr int kInvalidLineStatus = 1;
inline constexpr int kTroubleStatus = 2;

// Longer lines, and records, are invalid and are passed over without being kept; a CR before
// the LF is not counted.
inline constexpr std::size_t kMaxRecordBytes = 1 << 16;
// How much of a line a message shows.
inline constexpr std::size_t kShownLength = 200;
// The UTF-8 byte order mark that spreadsheets write at the start of a file.
inline constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";

// Text from outside as a message shows it: control bytes and bytes that are not UTF-8 (in a
// UTF-8 locale) as \xNN.
std::string shownText(std::string_view text, const LineRules& rules);

// A line as a message shows it: cut after kShownLength bytes, and then followed by "...".
std::string shownLine(std::string_view line, const LineRules& rules, bool cut);

struct TableRun {
  RowFormat format;
  LineRules rules;
  OutputBuffer out;
  // Makes room in out when a row may not fit: writes it out, or takes it away.
  std::function<void()> makeRoom;
  // A message about the input, as "name:number: what: line".
  std::function<void(std::string_view)> message;
  // A note that is no fault, as "name:number: header: betta, c"; none when not set.
  std::function<void(std::string_view)> note;
  // The messages in English, the texts themselves, whatever language startMessages chose.
  bool englishMessages = false;
  int status = 0;
  bool headerWritten = false;
  // Until the first record of a file that is not passed over.
  bool headerPossible = true;

  // The header goes out with the first row, so that a run that fails before any row writes
  // nothing. Without steps the rows of pairs wait, to be evaluated a block at a time, until
  // another row comes, their block is full, or writePending.
  void writeRow(const PairLine& line);
  // The rows that wait, evaluated, into out (making room as it needs).
  void writePending();
  // The header of a run without rows, unless it failed.
  void finishRows();

  void invalidLine(std::string_view name, long number, std::string_view what, std::string_view text,
                   bool cut);
  // A line that is too long; start is at least its first kShownLength + 3 bytes.
  void tooLong(std::string_view name, long number, std::string_view start);
  // A whole line without its LF.
  void takeLine(std::string_view name, long number, std::string_view line);
  // Before the first line of each file, and after its last: a record still open there ends.
  void startFile();
  void endFile(std::string_view name);

  static std::string_view withoutByteOrderMark(long number, std::string_view line) {
    if (number == 1 && line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
    return line;
  }

 private:
  // Gives false when the record's quote is still open at its end and more lines may follow.
  bool processRecord(std::string_view name, long number, std::string_view record, bool last);
  void tooLongRecord(std::string_view name, long number, std::string_view start,
                     std::string_view what);
  void takeHeader(std::string_view name, long number, std::string_view record,
                  const PairLine& pair);
  std::string messageText(std::string_view text) const;

  std::unique_ptr<PendingPairs> pending_ = std::make_unique<PendingPairs>();
  // The lines so far of a record whose quote is open, joined by LF, from line recordNumber on.
  std::string record_;
  long recordNumber_ = 0;
  QuoteState quotes_;
};

}  // namespace zvalue::table
