// zvalue-table as a filter: its rows, separators, bad input, files, options and charsets.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "table/run_table.h"

namespace zvalue::table_test {
namespace {

constexpr std::string_view kHeader = "betta\tc\tbranch\tx\tz\n";

std::string lineMessage(std::string_view where, std::string_view what, std::string_view text) {
  return "zvalue-table: " + std::string(where) + ": " + std::string(what) + ": " +
         std::string(text) + "\n";
}

TEST(TableFilter, ThirtyAndTenGiveTheDialoguesResult) {
  const TableRun run = runTable({}, "30 10\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, std::string(kHeader) + "30\t10\tgreater\t30\t-85.31\n");
  EXPECT_EQ(run.err, "");
}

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
  EXPECT_TRUE(table.waitForOutputEnding(kHeader));
  table.send("30 10\n");
  EXPECT_TRUE(table.waitForOutputEnding("30\t10\tgreater\t30\t-85.31\n"));
  table.send("0 5\n");
  EXPECT_TRUE(table.waitForOutputEnding("Не существует\n")) << table.output();
  EXPECT_EQ(table.finish(), 0);
}

TEST(TableFilter, BlanksATabOrOneCommaSeparateTheNumbers) {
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
  const std::string token65 = std::string(63, '0') + "12";
  const Case cases[] = {
      {"abc 5", "betta is not a number", "abc\t5"},
      {"30 abc", "c is not a number", "30\tabc"},
      {"30", "only one number", "30\t"},
      {"30 ", "only one number", "30\t"},
      {"30 10 junk", "text after the second number", "30\t10"},
      {"30 10,", "text after the second number", "30\t10"},
      {"1E39 0", "betta is not a number", "1E39\t0"},
      {"12abc 0", "betta is not a number", "12abc\t0"},
      {"1.5.0 1", "betta is not a number", "1.5.0\t1"},
      {"- 5", "betta is not a number", "-\t5"},
      {",5", "no number before the comma", "\t5"},
      {"30,", "no number after the comma", "30\t"},
      {"30,,10", "no number after the comma", "30\t"},
      {token65 + " 1", "betta is not a number", "\t1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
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
    const auto rows = rowsOf(run.out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].at(2), "invalid");
    EXPECT_EQ(rows[2].at(4), "-85.31");
  }
}

TEST(TableFilter, ALineOfAMegabyteIsInvalidAndPassedOver) {
  const std::string huge(1 << 20, '7');
  for (const std::string& input : {huge + "\n30 10\n", "30 10\n" + huge}) {
    const TableRun run = runTable({}, input);
    EXPECT_EQ(run.status, 1);
    const bool first = input[0] == '7';
    EXPECT_EQ(run.err, lineMessage(first ? "(standard input):1" : "(standard input):2",
                                   "line longer than 65536 bytes", std::string(200, '7') + "..."));
    const std::string valid = "30\t10\tgreater\t30\t-85.31\n";
    const std::string invalid = "\t\tinvalid\t\t\n";
    EXPECT_EQ(run.out, std::string(kHeader) + (first ? invalid + valid : valid + invalid));
  }
}

TEST(TableFilter, ALineJustWithinTheLimitIsRead) {
  const std::string line = "30" + std::string(65536 - 4, ' ') + "10";
  const TableRun run = runTable({}, line + "\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, std::string(kHeader) + "30\t10\tgreater\t30\t-85.31\n");
}

TEST(TableFilter, FilesInTurnAndStandardInputForADash) {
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
  const TableRun run = runTable({"/nonexistent/pairs", good.path(), "/tmp", "-"}, "x\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, std::string(kHeader) + "30\t10\tgreater\t30\t-85.31\n" + "x\t\tinvalid\t\t\n");
  EXPECT_EQ(run.err,
            "zvalue-table: /nonexistent/pairs: No such file or directory\n"
            "zvalue-table: /tmp: Is a directory\n" +
                lineMessage("(standard input):1", "betta is not a number", "x"));
}

TEST(TableFilter, AnOutputThatCannotBeWrittenIsReportedWithStatusTwo) {
  const TableRun run = runTable({}, "30 10\n", {"LC_ALL=C.UTF-8"}, "/dev/full");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "zvalue-table: write error: No space left on device\n");
}

TEST(TableFilter, UnknownOptionsGiveUsageAndStatusTwo) {
  const struct {
    const char* option;
    const char* message;
  } cases[] = {
      {"--frobnicate", "unrecognized option '--frobnicate'"},
      {"--cs", "unrecognized option '--cs'"},
      {"-t", "invalid option -- 't'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    const TableRun run = runTable({"--csv", c.option}, "30 10\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("zvalue-table: ") + c.message +
                           "\nTry 'zvalue-table --help' for more information.\n");
  }
}

TEST(TableFilter, HelpAndVersionInTheGnuForm) {
  const TableRun help = runTable({"--help", "--frobnicate"}, "");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: zvalue-table [OPTION]... [FILE]...\n", 0), 0u);
  for (const char* option : {"--csv", "--trace", "--help", "--version"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(help.err, "");

  const TableRun version = runTable({"--version"}, "");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("zvalue-table (zvalue) ", 0), 0u) << version.out;
  EXPECT_EQ(version.out.back(), '\n');
}

TEST(TableFilter, AfterADoubleDashEveryArgumentIsAFile) {
  const ScratchFile pairs("30 10\n");
  const TableRun run = runTable({"--", "--csv", pairs.path()}, "");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "zvalue-table: --csv: No such file or directory\n");
  EXPECT_EQ(run.out, std::string(kHeader) + "30\t10\tgreater\t30\t-85.31\n");
}

TEST(TableFilter, CsvFollowsRfc4180) {
  const TableRun run = runTable({"--csv"}, "30,10\n\"1\" 2\n0 1\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "betta,c,branch,x,z\r\n"
            "30,10,greater,30,-85.31\r\n"
            "\"\"\"1\"\"\",2,invalid,,\r\n"
            "0,1,smaller,0,Не существует\r\n");
}

// The value of a 48-bit pattern: exponent field in bits 0-7 (bias 129), fraction in bits 8-46,
// sign in bit 47.
double valueOfBits(const std::string& hex) {
  const std::uint64_t bits = std::strtoull(hex.c_str(), nullptr, 16);
  const int field = static_cast<int>(bits & 0xff);
  if (field == 0) return 0;
  const double magnitude = std::ldexp(
      static_cast<double>(((bits >> 8) & ((1ull << 39) - 1)) | (1ull << 39)), field - 129 - 39);
  return (bits >> 47) ? -magnitude : magnitude;
}

constexpr const char* kStepNames[] = {
    "bettaRad", "x",       "xRad",      "bettaSquare", "sum",        "lnSum",    "lnSumThird",
    "cubeRoot", "xSquare", "lnXSquare", "cosXRad",     "difference", "quotient", "z"};

TEST(TableFilter, TraceOfThirtyAndTenShowsEveryStepInOrder) {
  const TableRun run = runTable({"--trace"}, "30 10\n");
  ASSERT_EQ(run.status, 0);
  const auto rows = rowsOf(run.out);
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(rows[0].size(), 5u + 28u);
  ASSERT_EQ(rows[1].size(), 5u + 28u);
  EXPECT_EQ(rows[1][4], "-85.31");

  const double rad = M_PI / 180, cubeRoot = std::cbrt(930.0), cosine = std::cos(30 * rad);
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
    EXPECT_NEAR(shown, expected[i], std::fabs(expected[i]) * 1e-10) << decimal;
    EXPECT_NEAR(valueOfBits(hex), shown, std::fabs(shown) * 5e-12) << hex;
  }
  EXPECT_EQ(rows[1][5 + 2 * 13], "-85.3125491494");
  EXPECT_EQ(rows[1][5 + 2 * 1], "30");
  EXPECT_EQ(rows[1][6 + 2 * 1], "700000000085");
  EXPECT_EQ(rows[1][5 + 2 * 3], "900");
}

// Significant digits of a decimal cell: those of the mantissa after its leading zeros.
int significantDigits(const std::string& decimal) {
  int count = 0;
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
      again += decimal + " -1.7E38\n";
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
    if (backRows[i + 1][6 + 2 * 1] == patterns[i]) {
      ++readBack;
      EXPECT_EQ(backRows[i + 1][3], decimals[i]);
      continue;
    }
    EXPECT_EQ(significantDigits(decimals[i]), 12);
    char rounded[32];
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

std::string converted(const char* charset, std::string_view utf8) {
  iconv_t converter = iconv_open(charset, "UTF-8");
  std::string out(utf8.size() * 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size(), outLeft = out.size();
  char* outPointer = out.data();
  iconv(converter, &in, &inLeft, &outPointer, &outLeft);
  iconv_close(converter);
  out.resize(out.size() - outLeft);
  return out;
}

TEST(TableFilter, TextsAreInTheLocalesCharset) {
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
    const TableRun run = runTable({}, "0 1\n1e20 0\n", c.environment);
    EXPECT_EQ(run.out,
              std::string(kHeader) + "0\t1\tsmaller\t0\t" + converted(c.charset, "Не существует") +
                  "\n" + "1e20\t0\tgreater\t1E20\t" + converted(c.charset, "Вне диапазона") + "\n");
  }
}

TEST(TableFilter, ASingleByteLocaleTakesEveryByteAsText) {
  const TableRun run = runTable({}, "30 10 \xff\n", {"LC_ALL=ru_RU.KOI8-R"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            lineMessage("(standard input):1", "text after the second number", "30 10 \xff"));
}

}  // namespace
}  // namespace zvalue::table_test
