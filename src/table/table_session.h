// The table session: the one reader of zvalue-table's input. It is fed bytes in pieces of any
// size and hands the rows, messages and notes of their records to its sink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "charset/charset.h"
#include "table/table_run.h"

namespace zvalue::table {

// How the rows are written: tab-separated, RFC 4180 CSV, or CSV with semicolons and decimal
// commas (--csv, --decimal-comma).
enum class TableForm : std::uint8_t { tabs, csv, decimalComma };

struct TableOptions {
  TableForm form = TableForm::tabs;
  bool trace = false;
  // The 1-based fields of betta and c (--fields B,C); both 0 when a record is the pair alone.
  int bettaField = 0;
  int cField = 0;
  // The name of the first input as messages show it.
  std::string name;
  // The charset that the input is read in and the rows and messages are written in.
  Charset charset;
  // The messages in English, the texts themselves, whatever language startMessages chose.
  bool englishMessages = false;
};

// Where a session's output goes, each text whole: rows as zvalue-table writes them to standard
// output (a header and rows, many in one call), messages and notes (a header passed over) as it
// writes them to standard error, one a call, "zvalue-table: NAME:LINE: what: text" and a LF.
// A call may start another session, or evaluate; it must not feed its own session.
// The largest field number of --fields, which takes up to seven digits.
constexpr int kMostField = 9999999;

// Whether betta's and c's fields can be a session's: both 0 (a record is the pair alone), or
// both from 1 to kMostField.
constexpr bool fieldsAllowed(int bettaField, int cField) {
  const auto inRange = [](int field) { return field >= 1 && field <= kMostField; };
  return (bettaField == 0 && cField == 0) || (inRange(bettaField) && inRange(cField));
}

class TableSink {
 public:
  virtual void rows(std::string_view bytes) = 0;
  virtual void message(std::string_view line) = 0;
  virtual void note(std::string_view line) = 0;

 protected:
  ~TableSink() = default;
};

// Lines (LF, a CR before it left out), the byte order mark of each input, the 64 KiB limit of a
// line and of a record, records over several lines, the header rule and the tool's own tables:
// the pieces the bytes come in change nothing of what goes out. Rows gather in a buffer of the
// session and go to the sink when it is full, at the end of each feed and at the end.
class TableSession {
 public:
  TableSession(const TableOptions& options, TableSink& sink);
  TableSession(const TableSession&) = delete;
  TableSession& operator=(const TableSession&) = delete;

  void feed(std::string_view bytes);
  // Ends the input so far: its last line without a line end, and a record still open. When the
  // input broke off (a read error), its last line without a line end is passed over.
  void endInput(bool brokenOff = false);
  // Ends the input so far, if not ended, and starts the next one: its name in messages, line
  // numbers from 1, its own byte order mark and header row.
  void beginInput(std::string name);
  // Ends the last input and the session: the header row of a table without rows, unless the run
  // failed otherwise (failed: a file could not be read). Gives 0, or 1 when a record was
  // invalid.
  int end(bool failed = false);

 private:
  // The rows that wait, evaluated, and every row to the sink.
  void flush();
  // The rows in the buffer to the sink.
  void handRows();
  void takeLines(const char* data, std::size_t size);
  void carryLine(const char* data, std::size_t size);
  void endCarriedLine(const char* data, std::size_t size);
  void startDiscarding(const char* data, std::size_t size);

  TableSink& sink_;
  TableRun run_;
  std::string name_;
  long number_ = 0;
  bool inputOpen_ = true;
  // The start of a line that a later piece goes on with, at most kMostKept bytes.
  std::string carried_;
  // The line too long to keep is passed over up to its LF; its first bytes for its message.
  bool discarding_ = false;
  std::string longStart_;
};

}  // namespace zvalue::table
