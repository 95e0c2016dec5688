// The fixtures through zvalue-table as a process, and through its table session fed in pieces
// of every size: each gives the expected bytes, messages and status.
#include "table/table_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "table/run_table.h"
#include "table/table_session.h"

namespace zvalue::table_test {
namespace {

TEST(TableFixtures, ZvalueTableGivesTheExpectedOutputInEveryForm) {
  for (const TableFixture& fixture : tableFixtures()) {
    for (const FixtureForm& form : fixtureForms()) {
      // Names the case and form in each failure below, since the loops run the same three checks
      // for all of them.
      SCOPED_TRACE(fixture.name + " " + form.name);
      const TableRun run = runTable(optionsOf(fixture, form), fixture.input);
      const FixtureOutput expected = expectedOutput(fixture, form);
      EXPECT_EQ(run.status, expected.status);
      EXPECT_EQ(run.out, expected.out);
      EXPECT_EQ(run.err, expected.err);
    }
  }
}

// Gathers what a session emits in the shape of FixtureOutput, so that it compares directly with
// the expected files. Notes are kept apart from err, which holds messages only.
struct CollectingSink final : table::TableSink {
  FixtureOutput output;
  std::string notes;
  void rows(std::string_view bytes) override {
    // Also holds the session to a rule: it must not call rows with nothing to write, even when a
    // piece completes no row.
    EXPECT_FALSE(bytes.empty());
    output.out += bytes;
  }
  void message(std::string_view line) override { output.err += line; }
  void note(std::string_view line) override { notes += line; }
};

// Turns the words of a command line into the session's options, so both tests of the fixtures
// start from the same optionsOf list. A word not named here is passed over without an error.
table::TableOptions sessionOptions(const std::vector<std::string>& arguments) {
  table::TableOptions options;
  options.name = "(standard input)";
  options.englishMessages = true;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--csv") options.form = table::TableForm::csv;
    if (arguments[i] == "--decimal-comma") options.form = table::TableForm::decimalComma;
    if (arguments[i] == "--trace") options.trace = true;
    if (arguments[i] == "--fields") {
      // Takes the word after --fields and moves the loop past it; at throws if the list is
      // missing.
      const std::string& list = arguments.at(++i);
      // std::stoi stops at the comma, so "1,2" gives 1 here and the text after the comma gives 2.
      options.bettaField = std::stoi(list);
      options.cField = std::stoi(list.substr(list.find(',') + 1));
    }
  }
  return options;
}

// The input in pieces of the given size, the last one shorter.
FixtureOutput fedInPieces(const table::TableOptions& options, std::string_view input,
                          std::size_t size) {
  CollectingSink sink;
  table::TableSession session(options, sink);
  // substr cuts the last piece to what is left: 10 bytes in pieces of 4 go in as 4, 4 and 2. An
  // empty input is never fed and reaches only end.
  for (std::size_t at = 0; at < input.size(); at += size) session.feed(input.substr(at, size));
  // The output is complete only after end, which can still add rows and messages for a last line
  // that was held back.
  sink.output.status = session.end();
  return sink.output;
}

// Every size up to 64, every size of a short input, and sizes about the limits of a line and a
// block of the program.
std::vector<std::size_t> pieceSizes(std::size_t length) {
  std::vector<std::size_t> sizes;
  const std::size_t every = length <= 2048 ? length : 64;
  // At least size 1 is tried, so an empty input still gets one run. A length of 10 gives 1 to 10;
  // a length of 5000 gives 1 to 64, then 100, 1000 and 4096.
  for (std::size_t size = 1; size <= std::max<std::size_t>(every, 1); ++size) sizes.push_back(size);
  for (const std::size_t size : {100, 1000, 4096, 65535, 65536, 65537, 65541, 100000, 1 << 18}) {
    if (size < length) sizes.push_back(size);
  }
  return sizes;
}

TEST(TableSession, TheFixturesFedInPiecesOfEverySizeGiveTheExpectedOutput) {
  for (const TableFixture& fixture : tableFixtures()) {
    for (const FixtureForm& form : fixtureForms()) {
      const table::TableOptions options = sessionOptions(optionsOf(fixture, form));
      const FixtureOutput expected = expectedOutput(fixture, form);
      for (const std::size_t size : pieceSizes(fixture.input.size())) {
        SCOPED_TRACE(fixture.name + " " + form.name + " in pieces of " + std::to_string(size));
        const FixtureOutput output = fedInPieces(options, fixture.input, size);
        // ASSERT ends the test at the first difference; EXPECT would go on to report it again for
        // size after size.
        ASSERT_EQ(output.status, expected.status);
        ASSERT_EQ(output.out, expected.out);
        ASSERT_EQ(output.err, expected.err);
      }
    }
  }
}

TEST(TableSession, RandomPiecesAndEmptyOnesChangeNothing) {
  // The fixed seed gives the same forms and sizes in each run, so a failure can be repeated.
  std::mt19937 random(36);
  for (const TableFixture& fixture : tableFixtures()) {
    const FixtureForm& form = fixtureForms()[random() % fixtureForms().size()];
    SCOPED_TRACE(fixture.name + " " + form.name);
    CollectingSink sink;
    table::TableSession session(sessionOptions(optionsOf(fixture, form)), sink);
    const std::string_view input = fixture.input;
    for (std::size_t at = 0; at < input.size();) {
      // At least a quarter of the draws are empty pieces, which leave the position where it is;
      // the others go up to 299 bytes.
      const std::size_t size = random() % 4 == 0 ? 0 : random() % 300;
      session.feed(input.substr(at, size));
      at += size;
    }
    sink.output.status = session.end();
    const FixtureOutput expected = expectedOutput(fixture, form);
    EXPECT_EQ(sink.output.out, expected.out);
    EXPECT_EQ(sink.output.err, expected.err);
  }
}

// What a fed record gives has gone to the sink when feed returns; the rest waits for its line
// end or for the end.
TEST(TableSession, TheRowsOfWhatIsFedGoOutBeforeFeedReturns) {
  CollectingSink sink;
  table::TableSession session(sessionOptions({"--fields", "1,2"}), sink);
  session.feed("30 10\n0,5");
  EXPECT_EQ(sink.output.out, std::string(kHeader) + "30\t10\tgreater\t30\t-85.31\n");
  session.feed(";1\n\"a\n");
  EXPECT_EQ(sink.output.out, std::string(kHeader) + "30\t10\tgreater\t30\t-85.31\n" +
                                 "0,5\t1\tsmaller\t0.499980961532\t-0.56\n");
  EXPECT_EQ(session.end(), 1);
  EXPECT_EQ(sink.output.err, "zvalue-table: (standard input):3: a quote is not closed: \"a\n");
}

// Each input has its name, line numbers, byte order mark and header row; the rows of all of
// them form one table.
TEST(TableSession, EachInputHasItsOwnNameLinesAndHeaderRow) {
  CollectingSink sink;
  table::TableOptions options = sessionOptions({});
  options.name = "first";
  table::TableSession session(options, sink);
  session.feed("betta c\n30 10\n\"open");
  // The first input stops inside a quote. Starting the second must finish that record under the
  // old name and line, first:3, and put its row before the rows to come; otherwise the quote would
  // run on into the next input.
  session.beginInput("second");
  // The literal is in two parts because a hex escape takes in every hex digit that follows:
  // joined, \xbf would swallow the "be" of betta.
  session.feed(
      "\xef\xbb\xbf"
      "betta c\nx 1\n");
  // One status covers both inputs: the valid row 30 10 does not outweigh the invalid ones.
  EXPECT_EQ(session.end(), 1);
  EXPECT_EQ(sink.output.out, std::string(kHeader) +
                                 "30\t10\tgreater\t30\t-85.31\n"
                                 "open\t\tinvalid\t\t\n"
                                 "x\t1\tinvalid\t\t\n");
  EXPECT_EQ(sink.output.err,
            "zvalue-table: first:3: a quote is not closed: \"open\n"
            "zvalue-table: second:2: betta is not a number: x 1\n");
  EXPECT_EQ(sink.notes,
            "zvalue-table: first:1: header: betta, c\n"
            "zvalue-table: second:1: header: betta, c\n");
}

TEST(TableSession, ARunThatFailedOtherwiseWritesNoHeaderOfItsOwn) {
  for (const bool failed : {false, true}) {
    CollectingSink sink;
    table::TableSession session(sessionOptions({}), sink);
    // The input gives no rows, so the header can come only from end: end(false) writes it for an
    // empty table, end(true) leaves the output empty, and both return 0.
    session.feed("# nothing\n");
    EXPECT_EQ(session.end(failed), 0);
    EXPECT_EQ(sink.output.out, failed ? "" : std::string(kHeader));
  }
}

}  // namespace
}  // namespace zvalue::table_test
