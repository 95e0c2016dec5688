// The lines of a run of zvalue-table into rows, messages and a status, case by case: what is
// passed over, the header rows, records over several lines, too long lines and records, the
// program's own tables, and the status each leaves.
#include "table/table_run.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zvalue::table {
namespace {

const std::string kHeaderRow = "betta\tc\tbranch\tx\tz\n";
const std::string kRow3010 = "30\t10\tgreater\t30\t-85.31\n";
const std::string kInvalidRow = "\t\tinvalid\t\t\n";

struct RunCase {
  const char* name;
  // The lines of each file, without their LF; the files are named file1, file2, ...
  std::vector<std::vector<std::string>> files;
  std::string rows;
  std::vector<std::string> messages;
  int status;
  std::vector<std::string> notes = {};
  // The status of the run before its first line: 2 when a file could not be read.
  int statusBefore = 0;
};

struct RunResult {
  std::string rows;
  std::vector<std::string> messages;
  std::vector<std::string> notes;
  int status;
};

// Rows are taken out whenever the run makes room, and at its end.
RunResult runLines(const std::vector<std::vector<std::string>>& files, int statusBefore) {
  const auto run = std::make_unique<TableRun>();
  RunResult result;
  run->englishMessages = true;
  run->status = statusBefore;
  const auto takeRows = [&] {
    result.rows.append(run->out.data.data(), run->out.size);
    run->out.size = 0;
  };
  run->makeRoom = takeRows;
  run->message = [&](std::string_view text) { result.messages.emplace_back(text); };
  run->note = [&](std::string_view text) { result.notes.emplace_back(text); };
  for (std::size_t f = 0; f < files.size(); ++f) {
    const std::string name = "file" + std::to_string(f + 1);
    run->startFile();
    long number = 0;
    for (const std::string& line : files[f]) run->takeLine(name, ++number, line);
    run->endFile(name);
  }
  run->finishRows();
  takeRows();
  result.status = run->status;
  return result;
}

const std::string kLongest = "30" + std::string(kMaxRecordBytes - 4, ' ') + "10";
const std::string kSevens(kMaxRecordBytes + 1, '7');

const RunCase kRunCases[] = {
    // The status: 0 with every line valid, 1 with an invalid one, and 2 kept as it was.
    {"no lines", {{}}, kHeaderRow, {}, 0},
    {"no lines after trouble", {{}}, "", {}, 2, {}, 2},
    {"pairs", {{"30 10", "30 10"}}, kHeaderRow + kRow3010 + kRow3010, {}, 0},
    {"an invalid line",
     {{"30 10", "30x 10"}},
     kHeaderRow + kRow3010 + "30x\t10\tinvalid\t\t\n",
     {"file1:2: betta is not a number: 30x 10"},
     1},
    {"an invalid line after trouble",
     {{"30x 10"}},
     kHeaderRow + "30x\t10\tinvalid\t\t\n",
     {"file1:1: betta is not a number: 30x 10"},
     2,
     {},
     2},
    {"a line shown with its control bytes",
     {{"30\x01 10"}},
     kHeaderRow + kInvalidRow,
     {"file1:1: control character: 30\\x01 10"},
     1},

    // Passed over: blank lines, comments, a byte order mark on the first line, the CR before LF.
    {"blank lines and comments", {{"", "   ", "# 30 10", "#"}}, kHeaderRow, {}, 0},
    {"byte order mark",
     {{"\xef\xbb\xbf"
       "30 10"}},
     kHeaderRow + kRow3010,
     {},
     0},
    {"byte order mark on line 2",
     {{"30 10",
       "\xef\xbb\xbf"
       "30 10"}},
     kHeaderRow + kRow3010 +
         "\xef\xbb\xbf"
         "30\t10\tinvalid\t\t\n",
     {"file1:2: betta is not a number: \\u{FEFF}30 10"},
     1},
    {"CR LF", {{"30 10\r", "30 10\r"}}, kHeaderRow + kRow3010 + kRow3010, {}, 0},

    // A header row is the first record of a file not passed over, and only that one.
    {"header row",
     {{"betta c", "30 10"}},
     kHeaderRow + kRow3010,
     {},
     0,
     {"file1:1: header: betta, c"}},
    {"header after comments",
     {{"# x", "", "betta;c"}},
     kHeaderRow,
     {},
     0,
     {"file1:3: header: betta, c"}},
    {"second header",
     {{"betta c", "betta c"}},
     kHeaderRow + "betta\tc\tinvalid\t\t\n",
     {"file1:2: betta is not a number: betta c"},
     1,
     {"file1:1: header: betta, c"}},
    {"a header in each file",
     {{"betta c", "30 10"}, {"x y", "30 10"}},
     kHeaderRow + kRow3010 + kRow3010,
     {},
     0,
     {"file1:1: header: betta, c", "file2:1: header: x, y"}},

    // A quote open at the end of its line goes on with the next; the record has the number of
    // its first line, and one still open ends with its file.
    {"record over two lines",
     {{"\"a", "b\" 10"}},
     kHeaderRow + "a\\x0ab\t10\tinvalid\t\t\n",
     {"file1:1: betta is not a number: \"a\\x0ab\" 10"},
     1},
    {"quote open at the end of the file",
     {{"\"30", "10"}, {"30 10"}},
     kHeaderRow + "30\\x0a10\t\tinvalid\t\t\n" + kRow3010,
     {"file1:1: a quote is not closed: \"30\\x0a10"},
     1},

    // A line of kMaxRecordBytes bytes, CR aside, is read; a longer one is invalid and shown cut.
    {"longest line", {{kLongest, kLongest + "\r"}}, kHeaderRow + kRow3010 + kRow3010, {}, 0},
    {"too long line",
     {{kSevens, "30 10"}},
     kHeaderRow + kInvalidRow + kRow3010,
     {"file1:1: line longer than 65536 bytes: " + std::string(kShownLength, '7') + "..."},
     1},
    {"too long record",
     {{"\"" + std::string(kMaxRecordBytes / 2, 'a'), std::string(kMaxRecordBytes / 2, 'b'),
       "30 10"}},
     kHeaderRow + kInvalidRow + kRow3010,
     {"file1:1: record longer than 65536 bytes: \"" + std::string(kShownLength - 1, 'a') + "..."},
     1},

    // A table of the program's own: its rows read as written, one marked invalid refused again;
    // the next file is read as any other.
    {"own table",
     {{"betta\tc\tbranch\tx\tz", "30\t10\tinvalid\t\t", "30\t10\tgreater\t30\t-85.31"}, {"30 10"}},
     kHeaderRow + "30\t10\tinvalid\t\t\n" + kRow3010 + kRow3010,
     {"file1:2: the row was refused before: 30\\x0910\\x09invalid\\x09\\x09"},
     1,
     {"file1:1: header: betta, c"}},
};

TEST(TableRun, EachCaseGivesItsRowsMessagesAndStatus) {
  for (const RunCase& c : kRunCases) {
    SCOPED_TRACE(c.name);
    const RunResult result = runLines(c.files, c.statusBefore);
    EXPECT_EQ(result.rows, c.rows);
    EXPECT_EQ(result.messages, c.messages);
    EXPECT_EQ(result.notes, c.notes);
    EXPECT_EQ(result.status, c.status);
  }
}

// A line too long to keep, told by its start: the first kShownLength bytes and "...".
TEST(TableRun, ALineTooLongToKeepIsToldByItsStart) {
  const auto run = std::make_unique<TableRun>();
  run->englishMessages = true;
  std::vector<std::string> messages;
  run->makeRoom = [] {};
  run->message = [&](std::string_view text) { messages.emplace_back(text); };
  run->startFile();
  run->tooLong("in", 7, std::string(kShownLength + 3, '5'));
  run->endFile("in");
  EXPECT_EQ(messages, std::vector<std::string>{"in:7: line longer than 65536 bytes: " +
                                               std::string(kShownLength, '5') + "..."});
  EXPECT_EQ(run->status, kInvalidLineStatus);
  EXPECT_EQ(std::string_view(run->out.data.data(), run->out.size), kHeaderRow + kInvalidRow);
}

TEST(TableRun, ShownLineCutsAndShowsControlBytes) {
  struct Case {
    const char* name;
    std::string line;
    bool utf8;
    bool cut;
    std::string shown;
  };
  const Case cases[] = {
      {"plain", "30 10", true, false, "30 10"},
      {"cut before", "30 10", true, true, "30 10..."},
      {"longest", std::string(kShownLength, 'x'), true, false, std::string(kShownLength, 'x')},
      {"too long", std::string(kShownLength + 1, 'x'), true, false,
       std::string(kShownLength, 'x') + "..."},
      {"control bytes", "\t\r\x7f", true, false, "\\x09\\x0d\\x7f"},
      {"not UTF-8", "a\xff", true, false, "a\\xff"},
      {"UTF-8", "\xd0\x91", true, false, "\xd0\x91"},
      {"single-byte charset", "a\xff", false, false, "a\xff"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineRules rules;
    rules.utf8 = c.utf8;
    EXPECT_EQ(shownLine(c.line, rules, c.cut), c.shown);
  }
}

}  // namespace
}  // namespace zvalue::table
