// zvalue-table as a filter: its rows, separators, bad input, files, options and charsets.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "screen/under_wine.h"
#include "table/run_table.h"

namespace zvalue::table_test {
namespace {

// Runs the program on small inputs and compares its exit status, rows and messages with texts
// written out here. Tests go through runTable, except for the dialogue, which needs PipedTable,
// and the slow reader, which needs runTableIntoSlowPipe. Status 0 stands for input without a
// fault, 1 for an invalid line, and 2 for trouble with a file, an option or the output. The row of
// 30 and 10 recurs as the known good one, which shows that reading went on around something bad.
// The trace tests take step i from cells 5 + 2i and 6 + 2i, a decimal and its 48-bit pattern,
// which valueOfBits ties together.
TEST(TableFilter, ThirtyAndTenGiveTheDialoguesResult) {
  const TableRun run = runTable({}, "30 10\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, std::string(kHeader) + "30\t10\tgreater\t30\t-85.31\n");
  EXPECT_EQ(run.err, "");
}

// Equal numbers are added, 30 + 30 = 60; a greater betta is x itself; a smaller one gives 30 × cos
// 30° = 25.98. There is no z for 0 5, where x = 0 has no logarithm, nor for -2 -2, where betta² +
// x = 4 - 4 = 0. The square of 1e20 is 1e40, above the largest real of about 1.7E38. Such outcomes
// are results and not faults, so the status stays 0.
TEST(TableFilter, EveryBranchAndOutcome) {
  const TableRun run = runTable({}, "30 30\n30 60\n0 5\n1e20 0\n-2 -2\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, std::string(kHeader) +
                         "30\t30\tequal\t60\t-82.99\n"
                         "30\t60\tsmaller\t25.9807621136\t-85.73\n"
                         "0\t5\tsmaller\t0\tНе существует\n"
                         "1e20\t0\tgreater\t1E20\tВне диапазона\n"
                         "-2\t-2\tequal\t-4\tНе существует\n");
}

TEST(TableFilter, EachRowGoesOutOnceTheInputSoFarIsUsedUp) {
  PipedTable table;
  table.send("30 10\n");
  // The input is still open here, so a program that held its rows back until the end of the input
  // would run into the timeout. The header has to come with the first row, as the text compared is
  // the whole output so far.
  EXPECT_TRUE(table.waitForOutputEnding(std::string(kHeader) + "30\t10\tgreater\t30\t-85.31\n"));
  table.send("0 5\n");
  EXPECT_TRUE(table.waitForOutputEnding("Не существует\n")) << table.output();
  EXPECT_EQ(table.finish(), 0);
}

TEST(TableFilter, BlanksATabOrOneCommaSeparateTheNumbers) {
  // The list covers blanks at either end, blanks and tabs beside a comma, and a carriage return
  // before the newline. None of them may add a field or reach a cell.
  const char* lines[] = {"30 10",       "30\t10",  "30,10",       "30 , 10",
                         "  30   10  ", "30,10\r", "\t30, \t10\t"};
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    const TableRun run = runTable({}, std::string(line) + "\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, std::string(kHeader) + "30\t10\tgreater\t30\t-85.31\n");
  }
}

TEST(TableFilter, NumbersAreReadAsAtAPromptAndShownAsTyped) {
  // The first two cells repeat the typed text while x is written afresh: -12.5e-7 comes back as
  // -1.25E-6. 1E$1 is 10 and so equals +010.0, giving x = 20, and -. counts as 0. 1.7014118346E38
  // can still be read, but its square cannot be held, so the fault shows in z and not in the line.
  const TableRun run =
      runTable({}, "1E$1 +010.0\n.5 0.5\n-. 7\n1.7014118346E38 0\n0.001 0\n8.002 1\n-12.5e-7 -1\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, std::string(kHeader) +
                         "1E$1\t+010.0\tequal\t20\t-14.09\n"
                         ".5\t0.5\tequal\t1\t0.70\n"
                         "-.\t7\tsmaller\t0\tНе существует\n"
                         "1.7014118346E38\t0\tgreater\t1.7014118346E38\tВне диапазона\n"
                         "0.001\t0\tgreater\t0.001\t-3.82\n"
                         "8.002\t1\tgreater\t8.002\t-10.99\n"
                         "-12.5e-7\t-1\tgreater\t-1.25E-6\t-120.02\n");
}

TEST(TableFilter, BlankAndCommentLinesArePassedOverButCounted) {
  const TableRun run = runTable({}, "\n   \n# betta c\n  #30 10\n\t\nx 1\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, std::string(kHeader) + "x\t1\tinvalid\t\t\n");
  EXPECT_EQ(run.err, lineMessage("(standard input):6", "betta is not a number", "x 1"));
}

TEST(TableFilter, AnInvalidLineGetsAMessageAndARowAndTheRestGoesOn) {
  struct Case {
    std::string line;
    std::string what;
    std::string row;  // the cells before "invalid"
  };
  // 65 characters with the value 12: the length alone makes it invalid, however small the number.
  const std::string token65 = std::string(63, '0') + "12";
  // The row keeps the fields as far as they were told apart. An overlong number leaves its cell
  // empty, and 0,5 falls into 0 and 5 because the comma separates there. In 30 10;5 the semicolon
  // separates and the blank does not, so betta is the text 30 10. A malformed number is reported
  // as such even when its start is out of range, as in 1e40abc. 0E39 is refused for its exponent
  // although its value would be 0.
  const Case cases[] = {
      {"abc 5", "betta is not a number", "abc\t5"},
      {"30 abc", "c is not a number", "30\tabc"},
      {"30", "only one number", "30\t"},
      {"30 ", "only one number", "30\t"},
      {"30 10 junk", "text after the second number", "30\t10"},
      {"30 10,", "text after the second number", "30\t10"},
      {"1E39 0", "betta is beyond the range of a real", "1E39\t0"},
      {"1e40 1", "betta is beyond the range of a real", "1e40\t1"},
      {"30 -2E38", "c is beyond the range of a real", "30\t-2E38"},
      {"1e40abc 0", "betta is not a number", "1e40abc\t0"},
      {std::string(40, '1') + " 1", "betta has more digits than a real holds",
       std::string(40, '1') + "\t1"},
      {"1E64 1", "the exponent of betta is beyond -63..63", "1E64\t1"},
      {"1 1E-64", "the exponent of c is beyond -63..63", "1\t1E-64"},
      {"0E39 1", "the exponent of betta less its decimals is beyond -74..38", "0E39\t1"},
      {"12abc 0", "betta is not a number", "12abc\t0"},
      {"1.5.0 1", "betta is not a number", "1.5.0\t1"},
      {"- 5", "betta is not a number", "-\t5"},
      {",5", "no number before the comma", "\t5"},
      {"30,", "no number after the comma", "30\t"},
      {"30,,10", "no number after the comma", "30\t"},
      {token65 + " 1", "betta is longer than 64 characters", "\t1"},
      {"30 " + token65, "c is longer than 64 characters", "30\t"},
      // A comma between blanks or as the one separator is no decimal point.
      {"0,5 10",
       "betta has a decimal comma, which is read only in quotes or between "
       "semicolons or tabs",
       "0\t5"},
      {"10 -0,5",
       "c has a decimal comma, which is read only in quotes or between "
       "semicolons or tabs",
       "10\t-0"},
      {";5", "no number before the semicolon", "\t5"},
      {"30;", "no number after the semicolon", "30\t"},
      {"30;10;", "text after the second number", "30\t10"},
      {"30 10;5", "betta is not a number", "30 10\t5"},
      {"\"30\"x 10", "text after a closing quote", "30\t"},
      {"30,\"10\"\"\"", "c is not a number", "30\t10\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The valid pair on the second line shows that one bad line neither stops the run nor spoils
    // the next row. The status is 1 all the same.
    const TableRun run = runTable({}, c.line + "\n2 1\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              std::string(kHeader) + c.row + "\tinvalid\t\t\n" + "2\t1\tgreater\t2\t-0.27\n");
    EXPECT_EQ(run.err, lineMessage("(standard input):1", c.what, c.line));
  }
}

TEST(TableFilter, InputThatIsNotTextIsAnInvalidLine) {
  struct Case {
    std::string line;
    std::string what;
    std::string shown;
  };
  // The explicit length keeps the NUL byte, at which a plain literal would end. The literal with
  // \xff is in two pieces because the digits 10 would otherwise join the escape. In the last case
  // the letter is valid UTF-8, so the complaint is about extra text and the message shows the
  // letter unchanged.
  const Case cases[] = {
      {std::string("30\0 10", 6), "NUL byte", "30\\x00 10"},
      {"30 10\x01", "control character", "30 10\\x01"},
      {"30 \xff"
       "10",
       "invalid UTF-8", "30 \\xff10"},
      {"30 1\xd0", "invalid UTF-8", "30 1\\xd0"},
      {"\xc0\xb0 1", "invalid UTF-8", "\\xc0\\xb0 1"},           // an overlong "0"
      {"1 \xed\xa0\x80", "invalid UTF-8", "1 \\xed\\xa0\\x80"},  // a surrogate
      {"30 10 \xd0\xb0", "text after the second number", "30 10 \xd0\xb0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    const TableRun run = runTable({}, c.line + "\n30 10\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, lineMessage("(standard input):1", c.what, c.shown));
    // Row 0 is the header. Cell 2 is the branch and cell 4 is z, so the checks need no exact text
    // for the broken cells.
    const auto rows = rowsOf(run.out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].at(2), "invalid");
    EXPECT_EQ(rows[2].at(4), "-85.31");
  }
}

TEST(TableFilter, ALineOfAMegabyteIsInvalidAndPassedOver) {
  const std::string huge(1 << 20, '7');
  // The long line comes once before the valid pair and once after it without a final newline, so
  // both ways for a line to end are tried.
  for (const std::string& input : {huge + "\n30 10\n", "30 10\n" + huge}) {
    const TableRun run = runTable({}, input);
    EXPECT_EQ(run.status, 1);
    // The first byte tells the inputs apart: 7 starts the one with the long line in front, which
    // decides the line number and the order of the rows.
    const bool first = input[0] == '7';
    // A message quotes the first 200 bytes of such a line and then three dots. Its row has empty
    // cells for both numbers.
    EXPECT_EQ(run.err, lineMessage(first ? "(standard input):1" : "(standard input):2",
                                   "line longer than 65536 bytes", std::string(200, '7') + "..."));
    const std::string valid = "30\t10\tgreater\t30\t-85.31\n";
    const std::string invalid = "\t\tinvalid\t\t\n";
    EXPECT_EQ(run.out, std::string(kHeader) + (first ? invalid + valid : valid + invalid));
  }
}

TEST(TableFilter, ALineJustWithinTheLimitIsRead) {
  // 2 + 65532 + 2 bytes make exactly 65536, the longest line allowed.
  const std::string line = "30" + std::string(65536 - 4, ' ') + "10";
  const TableRun run = runTable({}, line + "\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, std::string(kHeader) + "30\t10\tgreater\t30\t-85.31\n");
}

TEST(TableFilter, FilesInTurnAndStandardInputForADash) {
  // The second file has no newline at its end, and its last line must count all the same.
  const ScratchFile first("30 10\nbad\n"), second("# none\n2,1");
  const TableRun run = runTable({first.path(), "-", second.path()}, "0 0\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, std::string(kHeader) +
                         "30\t10\tgreater\t30\t-85.31\n"
                         "bad\t\tinvalid\t\t\n"
                         "0\t0\tequal\t0\tНе существует\n"
                         "2\t1\tgreater\t2\t-0.27\n");
  EXPECT_EQ(run.err, lineMessage(first.path() + ":2", "betta is not a number", "bad"));
}

TEST(TableFilter, AFileThatCannotBeReadIsReportedAndTheOthersAreRead) {
  const ScratchFile good("30 10\n");
  // Four inputs in turn: a missing file, a good one, a directory and standard input, which holds
  // an invalid line. Status 2 for the unreadable files outweighs the 1 for that line, and the
  // messages keep the order of the arguments.
  const TableRun run = runTable({"/nonexistent/pairs", good.path(), "/tmp", "-"}, "x\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, std::string(kHeader) + "30\t10\tgreater\t30\t-85.31\n" + "x\t\tinvalid\t\t\n");
  EXPECT_EQ(run.err,
            "zvalue-table: /nonexistent/pairs: No such file or directory\n"
            "zvalue-table: /tmp: Is a directory\n" +
                lineMessage("(standard input):1", "betta is not a number", "x"));
}

TEST(TableFilter, AnOutputThatCannotBeWrittenIsReportedWithStatusTwo) {
  // Writes to /dev/full fail for lack of space, so the rows are lost and the program has to notice
  // it.
  const TableRun run = runTable({}, "30 10\n", {"LC_ALL=C.UTF-8"}, "/dev/full");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "zvalue-table: write error: No space left on device\n");
}

TEST(TableFilter, UnknownOptionsGiveUsageAndStatusTwo) {
  // A name longer than an option's own, as in --csvx, is no abbreviation. The empty name in --=1
  // begins each long option and is therefore ambiguous. Messages give the full name, --trace for
  // --tr and --fields for --fi, and show an escape byte as \x1b.
  const struct {
    std::vector<std::string> options;
    const char* message;
  } cases[] = {
      {{"--frobnicate"}, "unrecognized option '--frobnicate'"},
      {{"--csvx"}, "unrecognized option '--csvx'"},
      {{"--fr\x1b[31m"}, "unrecognized option '--fr\\x1b[31m'"},
      {{"-t"}, "invalid option -- 't'"},
      {{"--=1"},
       "option '--' is ambiguous; possibilities: '--csv' '--decimal-comma' '--fields' '--help' "
       "'--trace' "
       "'--version'"},
      {{"--csv=yes"}, "option '--csv' doesn't allow an argument"},
      {{"--tr=1"}, "option '--trace' doesn't allow an argument"},
      {{"--fields"}, "option '--fields' requires an argument"},
      {{"--fields=1"},
       "invalid argument '1' for '--fields'\n"
       "The argument is two field numbers from 1, as in --fields=1,2."},
      {{"--fi", "0,2"},
       "invalid argument '0,2' for '--fields'\n"
       "The argument is two field numbers from 1, as in --fields=1,2."},
      {{"--fields", "1,2,3"},
       "invalid argument '1,2,3' for '--fields'\n"
       "The argument is two field numbers from 1, as in --fields=1,2."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options[0]);
    // The valid --csv in front and the valid pair on standard input would give a table. The empty
    // output shows that options are checked to the end before anything is written.
    std::vector<std::string> arguments = {"--csv"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const TableRun run = runTable(arguments, "30 10\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("zvalue-table: ") + c.message +
                           "\nTry 'zvalue-table --help' for more information.\n");
  }
}

TEST(TableFilter, ALongOptionMayBeCutToAnyPrefixOfItsOwn) {
  // One letter is enough where no other option begins with it. A value may follow as the next
  // argument or after an equals sign. In the last spelling -- ends the options and - stands for
  // standard input, so all five read the same line.
  const std::vector<std::string> spellings[] = {
      {"--csv", "--fields", "1,2"}, {"--c", "--f", "1,2"}, {"--cs", "--fields=1,2"},
      {"--csv", "--fie=1,2"},       {"--c", "--", "-"},
  };
  for (const auto& arguments : spellings) {
    SCOPED_TRACE(arguments[1]);
    const TableRun run = runTable(arguments, "30,10\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "betta,c,branch,x,z\r\n30,10,greater,30,-85.31\r\n");
  }
  const TableRun trace = runTable({"--tr"}, "30 10\n");
  // Five ordinary cells, then a decimal and a hex cell for each of the 14 steps.
  EXPECT_EQ(rowsOf(trace.out).at(1).size(), 5u + 28u);
}

TEST(TableFilter, HelpAndVersionInTheGnuForm) {
  for (const char* option : {"--help", "--he", "--h"}) {
    const TableRun help = runTable({option, "--frobnicate"}, "");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: zvalue-table [OPTION]... [FILE]...\n", 0), 0u);
    for (const char* name : {"--csv", "--fields=B,C", "--trace", "--help", "--version"}) {
      EXPECT_NE(help.out.find(name), std::string::npos) << name;
    }
    EXPECT_EQ(help.err, "");
  }

  for (const char* option : {"--version", "--v"}) {
    const TableRun version = runTable({option}, "");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out,
              "zvalue-table (zvalue) " ZVALUE_PROJECT_VERSION "\n"
              "Copyright (C) 2026 zvalue developers\n"
              "This is free software; see the source for copying conditions. There is NO "
              "warranty.\n");
  }
}

TEST(TableFilter, HelpAndVersionThatCannotBeWrittenFailWithStatusTwo) {
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    // Texts that are not tables must have their writes checked too: the message and the status are
    // those of a table that cannot be written.
    const TableRun run = runTable({option}, "", {"LC_ALL=C.UTF-8"}, "/dev/full");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "zvalue-table: write error: No space left on device\n");
  }
}

TEST(TableFilter, AfterADoubleDashEveryArgumentIsAFile) {
  const ScratchFile pairs("30 10\n");
  // Here --csv is a file name that does not exist. The rows of the other file come out with tabs,
  // which shows that it was not taken as the option as well.
  const TableRun run = runTable({"--", "--csv", pairs.path()}, "");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "zvalue-table: --csv: No such file or directory\n");
  EXPECT_EQ(run.out, std::string(kHeader) + "30\t10\tgreater\t30\t-85.31\n");
}

TEST(TableFilter, CsvFollowsRfc4180) {
  // Inside quotes a doubled quote stands for one, so the second line has the text "1 as betta. The
  // cell is written with the same quoting as it was read. Rows end in a carriage return and a
  // newline, and an invalid row keeps its empty cells for x and z.
  const TableRun run = runTable({"--csv"}, "30,10\n\"\"\"1\" 2\n\"a;b\" 1\n\" x\" 1\n0 1\n");
  EXPECT_EQ(run.status, 1);
  // Also a semicolon and a blank at either end are quoted, as they would read back otherwise.
  EXPECT_EQ(run.out,
            "betta,c,branch,x,z\r\n"
            "30,10,greater,30,-85.31\r\n"
            "\"\"\"1\",2,invalid,,\r\n"
            "\"a;b\",1,invalid,,\r\n"
            "\" x\",1,invalid,,\r\n"
            "0,1,smaller,0,Не существует\r\n");
}

// The value of a 48-bit pattern: exponent field in bits 0-7 (bias 129), fraction in bits 8-46,
// sign in bit 47.
double valueOfBits(const std::string& hex) {
  const std::uint64_t bits = std::strtoull(hex.c_str(), nullptr, 16);
  const int field = static_cast<int>(bits & 0xff);
  // An exponent field of 0 means the number 0, whatever the other bits hold.
  if (field == 0) return 0;
  // The leading 1 of the mantissa is not stored, so it is put back as bit 39 above the 39 bits of
  // fraction. In 700000000085 the field is 0x85 = 133 and the fraction is 0.875, which gives 1.875
  // × 2^4 = 30. The 40 bits fit a double exactly.
  const double magnitude = std::ldexp(
      static_cast<double>(((bits >> 8) & ((1ull << 39) - 1)) | (1ull << 39)), field - 129 - 39);
  return (bits >> 47) ? -magnitude : magnitude;
}

// The order is that of the trace's columns, so an index here also picks the cells: x at index 1 is
// in cells 7 and 8, z at index 13 in cells 31 and 32.
constexpr const char* kStepNames[] = {
    "bettaRad", "x",       "xRad",      "bettaSquare", "sum",        "lnSum",    "lnSumThird",
    "cubeRoot", "xSquare", "lnXSquare", "cosXRad",     "difference", "quotient", "z"};

TEST(TableFilter, TraceOfThirtyAndTenShowsEveryStepInOrder) {
  const TableRun run = runTable({"--trace"}, "30 10\n");
  ASSERT_EQ(run.status, 0);
  const auto rows = rowsOf(run.out);
  ASSERT_EQ(rows.size(), 2u);
  // These sizes are asserted, since the loop below indexes up to cell 32 of both rows.
  ASSERT_EQ(rows[0].size(), 5u + 28u);
  ASSERT_EQ(rows[1].size(), 5u + 28u);
  EXPECT_EQ(rows[1][4], "-85.31");

  // 930 is betta² + x for 30 and 10, that is 900 + 30. Angles are in degrees on the way in and in
  // radians for the cosine.
  const double rad = M_PI / 180, cubeRoot = std::cbrt(930.0), cosine = std::cos(30 * rad);
  // Worked out again in double, in the order of kStepNames. Since betta is the greater number, x
  // is betta, and the steps of x repeat those of betta.
  const double expected[] = {30 * rad,
                             30,
                             30 * rad,
                             900,
                             930,
                             std::log(930.0),
                             std::log(930.0) / 3,
                             cubeRoot,
                             900,
                             std::log(900.0),
                             cosine,
                             cosine - 900,
                             (cosine - 900) / cubeRoot,
                             std::log(900.0) + (cosine - 900) / cubeRoot};
  for (std::size_t i = 0; i < 14; ++i) {
    SCOPED_TRACE(kStepNames[i]);
    EXPECT_EQ(rows[0][5 + 2 * i], std::string("step.") + kStepNames[i]);
    EXPECT_EQ(rows[0][6 + 2 * i], std::string("step.") + kStepNames[i] + ".hex");
    const std::string& decimal = rows[1][5 + 2 * i];
    const std::string& hex = rows[1][6 + 2 * i];
    ASSERT_EQ(hex.size(), 12u);
    const double shown = std::strtod(decimal.c_str(), nullptr);
    // The margin is relative to the value, so that 0.52 and 930 are held to the same number of
    // digits. It leaves room for the error that a 40-bit mantissa gathers over the steps.
    EXPECT_NEAR(shown, expected[i], std::fabs(expected[i]) * 1e-10) << decimal;
    // Rounding to twelve digits moves a value by at most 5e-12 of itself, so the two cells must
    // show the same number and not merely close ones.
    EXPECT_NEAR(valueOfBits(hex), shown, std::fabs(shown) * 5e-12) << hex;
  }
  // The step z has more digits than the column z, which shows it as -85.31.
  EXPECT_EQ(rows[1][5 + 2 * 13], "-85.3125491494");
  EXPECT_EQ(rows[1][5 + 2 * 1], "30");
  EXPECT_EQ(rows[1][6 + 2 * 1], "700000000085");
  EXPECT_EQ(rows[1][5 + 2 * 3], "900");
}

// Significant digits of a decimal cell: those of the mantissa after its leading zeros.
int significantDigits(const std::string& decimal) {
  int count = 0;
  // Cutting at E keeps the digits of the exponent out; without an E the whole text is taken. A
  // zero counts once a digit from 1 to 9 has been seen, and sign and point never do: 0.00120 has 3
  // digits and 1.25E-6 has 3.
  for (char ch : decimal.substr(0, decimal.find('E'))) {
    if (ch >= '1' && ch <= '9') ++count;
    if (ch == '0' && count > 0) ++count;
  }
  return count;
}

// Each decimal cell of a trace, given back to the tool as betta against a c below every value,
// is read as the pattern of its hex cell (x is then betta itself), unless it has twelve
// digits: then it may be the exact value rounded to twelve digits, where none reads back.
TEST(TableFilter, TheDecimalCellsOfATraceReadBackAsTheirPatterns) {
  // Seven pairs covering the three branches and very large and very small numbers. Some leave
  // steps unfinished, which the loop below has to skip.
  const TableRun run = runTable(
      {"--trace"}, "30 10\n30 30\n30 60\n-0.001 -7\n8.002 1e-30\n1e20 1e-20\n-2.5E-30 -1\n");
  const auto rows = rowsOf(run.out);
  ASSERT_EQ(rows.size(), 8u);
  std::string again;
  std::vector<std::string> decimals, patterns;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    for (std::size_t i = 0; i < 14; ++i) {
      const std::string& decimal = rows[r][5 + 2 * i];
      if (decimal.empty() || decimal == "out of range") continue;
      // With -1.7E38 as c the branch is greater, so x in the second trace is the decimal cell just
      // as the program read it.
      again += decimal + " -1.7E38\n";
      // The two vectors grow together, so entry i belongs to line i + 1 of the new input and,
      // after the header, to row i + 1 of its trace.
      decimals.push_back(decimal);
      patterns.push_back(rows[r][6 + 2 * i]);
    }
  }
  const TableRun back = runTable({"--trace"}, again);
  ASSERT_EQ(back.status, 0) << back.err;
  const auto backRows = rowsOf(back.out);
  ASSERT_EQ(backRows.size(), patterns.size() + 1);
  int readBack = 0;
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    SCOPED_TRACE(decimals[i]);
    EXPECT_EQ(backRows[i + 1][2], "greater");
    // Cell 8 is the pattern of x. Where it matches the first run's pattern, the program must also
    // print the number as it did then.
    if (backRows[i + 1][6 + 2 * 1] == patterns[i]) {
      ++readBack;
      EXPECT_EQ(backRows[i + 1][3], decimals[i]);
      continue;
    }
    EXPECT_EQ(significantDigits(decimals[i]), 12);
    char rounded[32];
    // Eleven digits after the point make twelve in all. The cell has to equal the pattern's value
    // rounded that way, so even a cell that does not read back is the nearest number of twelve
    // digits.
    std::snprintf(rounded, sizeof rounded, "%.11e", valueOfBits(patterns[i]));
    EXPECT_EQ(std::strtod(decimals[i].c_str(), nullptr), std::strtod(rounded, nullptr));
  }
  // The x of each pair at least.
  EXPECT_GE(readBack, 7);
}

TEST(TableFilter, TraceLeavesUnreachedStepsEmptyAndMarksTheOneOutOfRange) {
  struct Case {
    const char* line;
    int filled;  // steps with a value
    bool marked;
  };
  // The second number is the index of the first step without a value. For 1e-37, 180 / betta is
  // 1.8e39, too large at the very first step. For 7e18 twice, betta² = 4.9e37 still fits, but x =
  // 1.4e19 has the square 1.96e38, which does not. For 1e-20 the square of x underflows to 0 and
  // its logarithm fails. In the cases with x = 0 or a sum of 0 there is no z, yet no step left the
  // range, so none is marked.
  const Case cases[] = {
      {"1e-37 0", 0, true},    // 180 / betta
      {"1e20 0", 3, true},     // betta × betta
      {"7e18 7e18", 8, true},  // x × x
      {"1e-20 0", 9, true},    // ln of x × x = 0
      {"90 100", 2, false},    // x = 0
      {"-2 -2", 5, false},     // betta² + x = 0
      {"30 10", 14, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto rows = rowsOf(runTable({"--trace"}, std::string(c.line) + "\n").out);
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[1].size(), 5u + 28u);
    for (int i = 0; i < 14; ++i) {
      SCOPED_TRACE(kStepNames[i]);
      const std::string& decimal = rows[1][5 + 2 * i];
      const std::string& hex = rows[1][6 + 2 * i];
      // The steps fall into three groups: those before the stop have both cells, the one at the
      // stop carries the mark if the range was left, and those after it are empty. A marked step
      // has no pattern.
      if (i < c.filled) {
        EXPECT_FALSE(decimal.empty());
        EXPECT_EQ(hex.size(), 12u);
      } else if (i == c.filled && c.marked) {
        EXPECT_EQ(decimal, "out of range");
        EXPECT_EQ(hex, "");
      } else {
        EXPECT_EQ(decimal, "");
        EXPECT_EQ(hex, "");
      }
    }
  }
}

TEST(TableFilter, TextsAreInTheLocalesCharset) {
  // The third case passes no locale variable at all. The others name the locale through LC_ALL,
  // LANG or LC_CTYPE, one at a time, so each variable has to be heeded by itself.
  const struct {
    std::vector<std::string> environment;
    const char* charset;
  } cases[] = {
      {{"LC_ALL=C.UTF-8"}, "UTF-8"},
      {{"LC_ALL=C"}, "UTF-8"},
      {{}, "UTF-8"},
      {{"LC_ALL=ru_RU.KOI8-R"}, "KOI8-R"},
      {{"LANG=ru_RU.CP1251"}, "CP1251"},
      {{"LC_CTYPE=ru_RU.CP866"}, "CP866"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.charset);
    // Windows takes the charset from the console's output code page where it writes to a
    // console, and writes UTF-8 anywhere else, whatever the locale's variables say.
    if (underWine() && std::string_view(c.charset) != "UTF-8") continue;
    const TableRun run = runTable({}, "0 1\n1e20 0\n", c.environment);
    // The Russian texts stand here in UTF-8 and are converted to the charset expected. The rest of
    // a row is ASCII, which has the same bytes in these charsets.
    EXPECT_EQ(run.out,
              std::string(kHeader) + "0\t1\tsmaller\t0\t" + converted(c.charset, "Не существует") +
                  "\n" + "1e20\t0\tgreater\t1E20\t" + converted(c.charset, "Вне диапазона") + "\n");
  }
}

TEST(TableFilter, ASingleByteLocaleTakesEveryByteAsText) {
  if (underWine()) GTEST_SKIP() << "Windows takes no charset from the locale's variables";
  // The same byte is invalid UTF-8 in an earlier test. In KOI8-R it is a letter, so the line fails
  // only for having text after the second number, and the message passes the byte on unchanged.
  const TableRun run = runTable({}, "30 10 \xff\n", {"LC_ALL=ru_RU.KOI8-R"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            lineMessage("(standard input):1", "text after the second number", "30 10 \xff"));
}

// Needed where rows go to a given outputPath, as TableRun::out is empty then.
std::string contentsOf(const std::string& path) {
  std::string text;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  char block[4096];
  for (ssize_t n; (n = read(fd, block, sizeof block)) > 0;) text.append(block, n);
  close(fd);
  return text;
}

TEST(TableFilter, AnInputThatIsTheOutputFileIsPassedOverWithStatusTwo) {
  const std::string pairs = "1 2\n3 4\n";
  {
    const ScratchFile file(pairs);
    // Rows appended to the file being read would become further input, and the run would feed on
    // its own output. The unchanged contents show that not even a header was written.
    const TableRun run = runTable({file.path()}, "", {"LC_ALL=C.UTF-8"}, file.path().c_str());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "zvalue-table: " + file.path() + ": input file is output file\n");
    EXPECT_EQ(contentsOf(file.path()), pairs);
  }
  {
    const ScratchFile file(pairs);
    // The same file now comes as standard input. The child opens it separately from the output, so
    // the program has to find out that two descriptors lead to one file, and it has no name to
    // report.
    const TableRun run =
        runTable({}, "", {"LC_ALL=C.UTF-8"}, file.path().c_str(), file.path().c_str());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "zvalue-table: (standard input): input file is output file\n");
    EXPECT_EQ(contentsOf(file.path()), pairs);
  }
  {
    // The other inputs are read, and their rows go to the file.
    const ScratchFile file(pairs), other("30 10\n");
    const TableRun run =
        runTable({file.path(), other.path()}, "", {"LC_ALL=C.UTF-8"}, file.path().c_str());
    EXPECT_EQ(run.status, 2);
    // The output is opened for appending, so the old pairs stay in front of the header and the new
    // row.
    EXPECT_EQ(contentsOf(file.path()),
              pairs + std::string(kHeader) + "30\t10\tgreater\t30\t-85.31\n");
  }
}

TEST(TableFilter, NoHeaderWhenTheInputFailsBeforeAnyRow) {
  const ScratchFile empty(""), pairs("30 10\n");
  // A header by itself is right for an input that was read and had no rows. When an input fails
  // and no row comes from any other, the output stays empty, even if an empty file was read first.
  // A later file with a row brings the header back.
  const struct {
    std::vector<std::string> files;
    std::string out;
  } cases[] = {
      {{"/nonexistent"}, ""},
      {{empty.path(), "/nonexistent"}, ""},
      {{empty.path()}, std::string(kHeader)},
      {{"/nonexistent", pairs.path()}, std::string(kHeader) + "30\t10\tgreater\t30\t-85.31\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.files[0]);
    const TableRun run = runTable(c.files, "");
    EXPECT_EQ(run.out, c.out);
  }
}

TEST(TableFilter, ControlBytesFromOutsideAreShownAsHex) {
  const struct {
    std::vector<std::string> environment;
    std::vector<std::string> arguments;
    std::string input;
    std::string err;
    std::string row;  // the cells before "invalid"
  } cases[] = {
      {{"LC_ALL=C.UTF-8"},
       {"no\x1b[31mRED"},
       "",
       "zvalue-table: no\\x1b[31mRED: No such file or directory\n",
       ""},
      {{"LC_ALL=C.UTF-8"},
       {"a\xc2\x9b"
        "b\x7f"},
       "",
       "zvalue-table: a\\xc2\\x9bb\\x7f: No such file or directory\n",
       ""},
      {{"LC_ALL=C.UTF-8"},
       {},
       "30 10\xc2\x85\n",
       lineMessage("(standard input):1", "control character", "30 10\\xc2\\x85"),
       "\t"},
      {{"LC_ALL=C.UTF-8"},
       {},
       "\"a\tb\xc3\xa9\" 1\n",
       lineMessage("(standard input):1", "betta is not a number", "\"a\\x09b\xc3\xa9\" 1"),
       "a\\x09b\xc3\xa9\t1"},
      {{"LC_ALL=ru_RU.ISO-8859-5"},
       {},
       "30 10 \x85\n",
       lineMessage("(standard input):1", "control character", "30 10 \\x85"),
       "\t"},
      // Bytes 0x80 to 0x9F are letters and box drawing in KOI8-R.
      {{"LC_ALL=ru_RU.KOI8-R"},
       {},
       "\x85\x9b 1\n",
       lineMessage("(standard input):1", "betta is not a number", "\x85\x9b 1"),
       "\x85\x9b\t1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    // On Windows the locale's variables name no charset, and wine hands a program its
    // arguments in the ANSI code page, so only the UTF-8 cases of plain arguments apply.
    const bool plainArguments =
        std::all_of(c.arguments.begin(), c.arguments.end(), [](const std::string& argument) {
          return std::all_of(argument.begin(), argument.end(),
                             [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
        });
    if (underWine() && (c.environment[0] != "LC_ALL=C.UTF-8" || !plainArguments)) continue;
    const TableRun run = runTable(c.arguments, c.input, c.environment);
    std::string err = c.err;
    // Windows refuses a file name with a control character in it as invalid.
    const std::string_view missing = ": No such file or directory";
    if (underWine() && err.find(missing) != std::string::npos) {
      err.replace(err.find(missing), missing.size(), ": Invalid argument");
    }
    EXPECT_EQ(run.err, err);
    // An empty row marks the cases of a missing file, which have no line to show. Otherwise the
    // text after the first newline, behind the header, must be this one row.
    if (!c.row.empty()) {
      EXPECT_EQ(run.out.substr(run.out.find('\n') + 1), c.row + "\tinvalid\t\t\n");
    }
  }
}

TEST(TableFilter, EveryRowReachesANonBlockingPipeThatIsReadSlowly) {
  std::string input;
  // The output runs to megabytes, far more than a pipe holds, so writes fail again and again with
  // nothing taken. A program that gave up or skipped ahead at that point would lose rows, which
  // the count below would show.
  for (int i = 0; i < 200000; ++i) input += std::to_string(i % 500) + " 10\n";
  const TableRun run = runTableIntoSlowPipe({}, input);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const auto rows = rowsOf(run.out);
  ASSERT_EQ(rows.size(), 200001u);
  // A sample is enough once the count is right. Steps of 997 do not fall in with the period of
  // 500, so the expected numbers differ from one check to the next: i = 997 must show 497.
  for (int i = 0; i < 200000; i += 997) {
    EXPECT_EQ(rows[static_cast<std::size_t>(i) + 1].at(0), std::to_string(i % 500));
  }
  EXPECT_EQ(run.out.back(), '\n');
}

TEST(TableFilter, TheLineLimitLeavesOutTheFinalCr) {
  // Exactly 65536 bytes without the line end, so that one more blank is too much.
  const std::string line = "30" + std::string(65536 - 4, ' ') + "10";
  const std::string valid = "30\t10\tgreater\t30\t-85.31\n";
  const std::string tooLong = lineMessage("(standard input):1", "line longer than 65536 bytes",
                                          "30" + std::string(198, ' ') + "...");
  const struct {
    std::string input;
    bool read;
  } cases[] = {
      {line + "\r\n", true},   {line + "\r", true},   {"\xef\xbb\xbf" + line + "\r\n", true},
      {line + " \r\n", false}, {line + " \n", false}, {line + " ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input.size());
    const TableRun run = runTable({}, c.input);
    EXPECT_EQ(run.status, c.read ? 0 : 1);
    EXPECT_EQ(run.err, c.read ? "" : tooLong);
    EXPECT_EQ(run.out, std::string(kHeader) + (c.read ? valid : "\t\tinvalid\t\t\n"));
  }
}

TEST(TableFilter, AByteOrderMarkAtTheStartOfEachInputIsPassedOver) {
  const std::string mark = "\xef\xbb\xbf";
  // The second file has a mark at its start, before a comment, and another at the start of its
  // second line. The first must vanish so that the comment is recognised; the other belongs to
  // betta and makes the line invalid.
  const ScratchFile first(mark + "30,10\r\n"), second(mark + "# c\n" + mark + "2,1\n");
  // Standard input is the second of three inputs and has a mark of its own, followed by column
  // names that are passed over as well.
  const TableRun run = runTable({first.path(), "-", second.path()}, mark + "betta;c\n0;0\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, std::string(kHeader) +
                         "30\t10\tgreater\t30\t-85.31\n"
                         "0\t0\tequal\t0\tНе существует\n" +
                         mark + "2\t1\tinvalid\t\t\n");
  // Only at the start of a file: later it is a character of the line, which a message shows.
  EXPECT_EQ(run.err, lineMessage(second.path() + ":2", "betta is not a number", "\\u{FEFF}2,1"));
}

TEST(TableFilter, TheFirstLineOfColumnNamesIsPassedOver) {
  const std::string valid = "30\t10\tgreater\t30\t-85.31\n";
  const struct {
    std::string input;
    std::string rows;  // after the header
    std::string err;
  } cases[] = {
      {"betta,c\n30,10\n", valid, ""},
      {"betta,c,branch,x,z\r\n30,10\r\n", valid, ""},
      {"# pairs\n\n  \"betta\" ; \"c\"\n30;10\n", valid, ""},
      {"_1st второй\n30 10\n", valid, ""},
      {"30 10\nbetta,c\n", valid + "betta\tc\tinvalid\t\t\n",
       lineMessage("(standard input):2", "betta is not a number", "betta,c")},
      {"betta,c\nbetta,c\n", "betta\tc\tinvalid\t\t\n",
       lineMessage("(standard input):2", "betta is not a number", "betta,c")},
      {"x 1\n", "x\t1\tinvalid\t\t\n",
       lineMessage("(standard input):1", "betta is not a number", "x 1")},
      {"betta\n", "betta\t\tinvalid\t\t\n",
       lineMessage("(standard input):1", "betta is not a number", "betta")},
      {"1e40,1e40\n", "1e40\t1e40\tinvalid\t\t\n",
       lineMessage("(standard input):1", "betta is beyond the range of a real", "1e40,1e40")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const TableRun run = runTable({}, c.input);
    EXPECT_EQ(run.out, std::string(kHeader) + c.rows);
    EXPECT_EQ(run.err, c.err);
  }
  // Each file may have its own.
  const ScratchFile first("betta,c\n30,10\n"), second("b;c\n30;10\n");
  const TableRun run = runTable({first.path(), second.path()}, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, std::string(kHeader) + valid + valid);
}

TEST(TableFilter, QuotedFieldsAndSemicolonsAsSpreadsheetsWriteThem) {
  const char* lines[] = {"\"30\",\"10\"", "\"30\" \"10\"", "30;10",           " 30 ; 10 \r",
                         "\"30\";\"10\"", "\"30\"\t10",    "\"30\" , \"10\"", "\"3;0\" 30,10"};
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    const TableRun run = runTable({}, std::string(line) + "\n");
    // This one line is meant to fail: if the quoted semicolon separated, the error would be a
    // different one.
    if (std::string_view(line).starts_with("\"3;")) {
      // A semicolon inside quotes separates nothing.
      EXPECT_EQ(run.err, lineMessage("(standard input):1", "betta is not a number", line));
      continue;
    }
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, std::string(kHeader) + "30\t10\tgreater\t30\t-85.31\n");
  }
}

TEST(TableFilter, FieldsNameWhereBettaAndCAreAndTheOthersArePassedOver) {
  const std::string row = "30\t10\tgreater\t30\t-85.31\n";
  const struct {
    std::string fields;
    std::string line;
    std::string row;  // the row, or the cells before "invalid"
    std::string what;
  } cases[] = {
      {"2,4", "a,30,b,10,c", row, ""},
      {"2,4", "\"a,b\";30;\"x\"\"y\";10;", row, ""},
      {"3,1", "10 x\t30", "\t10 x\tinvalid", "too few fields for betta"},
      {"3,1", "10  x   30  ", row.substr(0, 0) + "30\t10\tgreater\t30\t-85.31\n", ""},
      {"1,2", "30\t10\tНе существует\tout of range", row, ""},
      {"2,3", "\t30\t10", row, ""},
      {"1,2", "\t30\t10", "\t30\tinvalid", "the field of betta is empty"},
      {"1,2", "30,", "30\t\tinvalid", "the field of c is empty"},
      {"1,3", "30,10", "30\t\tinvalid", "too few fields for c"},
      {"1,2", "30;0,5", "30\t0,5\tgreater\t30\t-85.31\n", ""},
      {"1,2", "30,0,5", "30\t0\tgreater\t30\t-85.31\n", ""},  // a comma separates
      {"1,2", "30,\"10", "30\t10\tinvalid", "a quote is not closed"},
      {"1,3", "30,\"x\"y,10", "30\t\tinvalid", "text after a closing quote"},
      {"1,2", "30,10,\"x", "30\t10\tinvalid", "a quote is not closed"},  // up to the end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields + ": " + c.line);
    const TableRun run = runTable({"--fields", c.fields}, c.line + "\n");
    if (c.what.empty()) {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.out, std::string(kHeader) + c.row);
    } else {
      EXPECT_EQ(run.status, 1);
      // The row in the table ends with the word invalid, so the two empty cells for x and z are
      // added here.
      EXPECT_EQ(run.out, std::string(kHeader) + c.row + "\t\t\n");
      std::string shown;
      // Messages show a tab as \x09, so the expected text is built from the line in the same way.
      for (char ch : c.line) shown += ch == '\t' ? std::string("\\x09") : std::string(1, ch);
      EXPECT_EQ(run.err, lineMessage("(standard input):1", c.what, shown));
    }
  }
}

// Its own output, read back with the fields of betta and c, gives the same rows again.
TEST(TableFilter, ItsOwnTableReadsBackAsItIs) {
  // Column names, ten pairs that give a result or a missing one, and then odd lines. Of these
  // 0,5;10 is valid, as the comma is a decimal one between semicolons. The other six are invalid:
  // a word, a lone number, a quoted text, a number out of range, a control byte and an overlong
  // line.
  const std::string pairs =
      "betta c\n"
      "30 30\n30 60\n30 10\n0 5\n-2 -2\n1e20 0\n1e-37 0\n7e18 7e18\n90 100\n1E$10 -.5\n"
      "abc 5\n30\n\"a,\"\"b\" 1\n0,5;10\n1e40 1\n\x01\n" +
      std::string(70000, '7') + "\n";
  const std::vector<std::string> formats[] = {{"--csv"}, {"--csv", "--trace"}, {}, {"--trace"}};
  for (const auto& format : formats) {
    SCOPED_TRACE(format.empty() ? "tab-separated" : format.back());
    const TableRun table = runTable(format, pairs);
    ASSERT_EQ(table.status, 1);
    // The second run writes the same format as the first, so the two tables can be compared as
    // they are. The table's own header is taken as a line of column names.
    std::vector<std::string> again = format;
    again.insert(again.end(), {"--fields", "1,2"});
    const TableRun back = runTable(again, table.out);
    EXPECT_EQ(back.status, 1);
    EXPECT_EQ(back.out, table.out);
    // The six invalid rows must be invalid again, one message each. The reasons may differ, since
    // a cell left empty the first time is now an empty field, so the lines are counted and not
    // compared.
    EXPECT_EQ(std::count(back.err.begin(), back.err.end(), '\n'), 6) << back.err;
  }
}

}  // namespace
}  // namespace zvalue::table_test
