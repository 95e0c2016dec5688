// The rows of zvalue-table, case by case: a pair in each form, with and without its trace, an
// answer without a value, one out of range with the step that left the range, invalid rows,
// CSV quoting and the decimal comma.
#include "table/table_row.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "number_text/number_text.h"

namespace zvalue::table {
namespace {

enum class Form { tsv, csv, decimalComma };

RowFormat formatOf(Form form, bool trace) {
  RowFormat format;
  format.csv = form != Form::tsv;
  format.decimalComma = form == Form::decimalComma;
  format.trace = trace;
  return format;
}

struct RowCase {
  const char* name;
  Form form;
  bool trace;
  PairLine::Kind kind;
  // The fields as the record gave them; on a pair the numbers are theirs, a comma the point.
  std::string betta;
  std::string c;
  std::string row;
  bool bettaQuotes = false;
  bool cQuotes = false;
};

real numberOf(std::string text) {
  for (char& ch : text) {
    if (ch == ',') ch = '.';
  }
  return numberFromText(text)->value;
}

// The cells of a row's trace after those of an invalid row or of an evaluation that stopped:
// the rest of the 14 steps, each a value and its pattern, empty.
std::string emptyCells(int count, char separator) {
  return std::string(static_cast<std::size_t>(count), separator);
}

// The steps of 30 10, as the fixtures' trace rows hold them (tests/table/fixtures/trace.*).
const std::string kTrace3010 =
    "0.523598775598\t060a91c16b80\t30\t700000000085\t0.523598775598\t060a91c16b80\t900\t"
    "61000000008a\t930\t68800000008a\t6.83518458615\t5ab9d5067483\t2.27839486205\t11d138aef882\t"
    "9.76100007669\t1c2d0e6a9a84\t900\t61000000008a\t6.80239476333\t59ad37c85f83\t"
    "0.866025403785\t5db3d742c380\t-899.133974596\te0c8930a2f8a\t-92.1149439127\tb83ad9edb487\t"
    "-85.3125491494\taaa006712e87";
const std::string kTrace3010Comma =
    "0,523598775598;060a91c16b80;30;700000000085;0,523598775598;060a91c16b80;900;61000000008a;"
    "930;68800000008a;6,83518458615;5ab9d5067483;2,27839486205;11d138aef882;9,76100007669;"
    "1c2d0e6a9a84;900;61000000008a;6,80239476333;59ad37c85f83;0,866025403785;5db3d742c380;"
    "-899,133974596;e0c8930a2f8a;-92,1149439127;b83ad9edb487;-85,3125491494;aaa006712e87";

constexpr PairLine::Kind kPair = PairLine::pair;
constexpr PairLine::Kind kInvalid = PairLine::invalid;
constexpr bool kTrace = true;

const RowCase kRowCases[] = {
    // The three branches and the answers without a value.
    {"greater", Form::tsv, false, kPair, "30", "10", "30\t10\tgreater\t30\t-85.31\n"},
    {"equal", Form::tsv, false, kPair, "1", "1", "1\t1\tequal\t2\t1.39\n"},
    {"smaller", Form::tsv, false, kPair, "30", "60", "30\t60\tsmaller\t25.9807621136\t-85.73\n"},
    {"no value", Form::tsv, false, kPair, "0", "5", "0\t5\tsmaller\t0\tНе существует\n"},
    {"out of range", Form::tsv, false, kPair, "1e38", "1",
     "1e38\t1\tgreater\t1E38\tВне диапазона\n"},
    {"x out of range", Form::tsv, false, kPair, "1e-38", "1E-38",
     "1e-38\t1E-38\tequal\t\tВне диапазона\n"},
    // The fields as typed, not as the numbers are written.
    {"typed form", Form::tsv, false, kPair, "-2.0e0", "-3", "-2.0e0\t-3\tgreater\t-2\t-1.00\n"},

    // Invalid rows: the fields found, doubled quotes single, control bytes as \xNN, a field too
    // long to show left out.
    {"invalid", Form::tsv, false, kInvalid, "30x", "10y", "30x\t10y\tinvalid\t\t\n"},
    {"invalid, no fields", Form::tsv, false, kInvalid, "", "", "\t\tinvalid\t\t\n"},
    {"doubled quotes", Form::tsv, false, kInvalid, "\"\"q\"\"", "1", "\"q\"\t1\tinvalid\t\t\n",
     true},
    {"doubled quotes in c", Form::tsv, false, kInvalid, "a", "\"\"", "a\t\"\tinvalid\t\t\n", false,
     true},
    {"quotes not doubled", Form::tsv, false, kInvalid, "a\"b\"", "1", "a\"b\"\t1\tinvalid\t\t\n"},
    {"control bytes", Form::tsv, false, kInvalid, "30\n10", "\t",
     "30\\x0a10\t\\x09\tinvalid\t\t\n"},
    {"longest shown field", Form::tsv, false, kInvalid, std::string(kMaxShownField, '7'), "1",
     std::string(kMaxShownField, '7') + "\t1\tinvalid\t\t\n"},
    {"field too long to show", Form::tsv, false, kInvalid, std::string(kMaxShownField + 1, '7'),
     "1", "\t1\tinvalid\t\t\n"},

    // CSV: quotes around a comma, a quote, a semicolon and blanks at either end; a line break of
    // an invalid field is shown as \x0a.
    {"csv pair", Form::csv, false, kPair, "30", "10", "30,10,greater,30,-85.31\r\n"},
    {"csv comma", Form::csv, false, kPair, "0,5", "10",
     "\"0,5\",10,smaller,0.499980961532,-0.56\r\n"},
    {"csv quote", Form::csv, false, kInvalid, "\"\"q\"\"", "1", "\"\"\"q\"\"\",1,invalid,,\r\n",
     true},
    {"csv blanks", Form::csv, false, kInvalid, " q ", "1", "\" q \",1,invalid,,\r\n"},
    {"csv blank at either end", Form::csv, false, kInvalid, " q", "q ",
     "\" q\",\"q \",invalid,,\r\n"},
    {"csv semicolon", Form::csv, false, kInvalid, "5", "x;y", "5,\"x;y\",invalid,,\r\n"},
    {"csv line break shown", Form::csv, false, kInvalid, "a\nb", "1", "a\\x0ab,1,invalid,,\r\n"},
    {"csv quote in a field", Form::csv, false, kInvalid, "#x", "a\"b\"",
     "#x,\"a\"\"b\"\"\",invalid,,\r\n"},

    // Decimal comma: semicolons, a comma in the numbers written, blanks left unquoted.
    {"decimal comma", Form::decimalComma, false, kPair, "30", "10", "30;10;greater;30;-85,31\r\n"},
    {"decimal comma fields", Form::decimalComma, false, kPair, "0,5", "10",
     "0,5;10;smaller;0,499980961532;-0,56\r\n"},
    {"decimal comma blanks", Form::decimalComma, false, kInvalid, " q ", "1",
     " q ;1;invalid;;\r\n"},
    {"decimal comma semicolon", Form::decimalComma, false, kInvalid, "5", "x;y",
     "5;\"x;y\";invalid;;\r\n"},

    // The trace: every step as its shortest text and its pattern; where the evaluation stopped,
    // empty cells, the first of them marked when a step left the range.
    {"trace", Form::tsv, kTrace, kPair, "30", "10",
     "30\t10\tgreater\t30\t-85.31\t" + kTrace3010 + "\n"},
    {"trace with decimal comma", Form::decimalComma, kTrace, kPair, "30", "10",
     "30;10;greater;30;-85,31;" + kTrace3010Comma + "\r\n"},
    {"trace of no value", Form::tsv, kTrace, kPair, "0", "5",
     "0\t5\tsmaller\t0\tНе существует\t0\t000000000000\t0\t000000000000" + emptyCells(24, '\t') +
         "\n"},
    {"trace out of range", Form::tsv, kTrace, kPair, "1e38", "1",
     "1e38\t1\tgreater\t1E38\tВне диапазона\t1.74532925199E36\t2811b01bedf9\t1E38\t16769950b5ff\t"
     "1.74532925199E36\t2811b01bedf9\tout of range" +
         emptyCells(21, '\t') + "\n"},
    {"trace out of range at once", Form::csv, kTrace, kPair, "1e-38", "1E-38",
     "1e-38,1E-38,equal,,Вне диапазона,out of range" + emptyCells(27, ',') + "\r\n"},
    {"trace of an invalid row", Form::tsv, kTrace, kInvalid, "30x", "10y",
     "30x\t10y\tinvalid\t\t" + emptyCells(28, '\t') + "\n"},
};

TEST(TableRow, EachCaseGivesItsRow) {
  const auto out = std::make_unique<OutputBuffer>();
  for (const RowCase& c : kRowCases) {
    SCOPED_TRACE(c.name);
    PairLine line;
    line.kind = c.kind;
    line.bettaText = c.betta;
    line.cText = c.c;
    line.bettaQuotes = c.bettaQuotes;
    line.cQuotes = c.cQuotes;
    if (c.kind == kPair) {
      line.betta = numberOf(c.betta);
      line.c = numberOf(c.c);
    }
    out->size = 0;
    appendRow(*out, formatOf(c.form, c.trace), line);
    EXPECT_EQ(std::string_view(out->data.data(), out->size), c.row);
  }
}

TEST(TableRow, TheHeaderOfEachForm) {
  const std::string traceTabs =
      "\tstep.bettaRad\tstep.bettaRad.hex\tstep.x\tstep.x.hex\tstep.xRad\tstep.xRad.hex"
      "\tstep.bettaSquare\tstep.bettaSquare.hex\tstep.sum\tstep.sum.hex\tstep.lnSum"
      "\tstep.lnSum.hex\tstep.lnSumThird\tstep.lnSumThird.hex\tstep.cubeRoot\tstep.cubeRoot.hex"
      "\tstep.xSquare\tstep.xSquare.hex\tstep.lnXSquare\tstep.lnXSquare.hex\tstep.cosXRad"
      "\tstep.cosXRad.hex\tstep.difference\tstep.difference.hex\tstep.quotient"
      "\tstep.quotient.hex\tstep.z\tstep.z.hex";
  std::string traceCommas = traceTabs;
  std::replace(traceCommas.begin(), traceCommas.end(), '\t', ',');
  struct Case {
    Form form;
    bool trace;
    std::string header;
  };
  const Case cases[] = {
      {Form::tsv, false, "betta\tc\tbranch\tx\tz\n"},
      {Form::csv, false, "betta,c,branch,x,z\r\n"},
      {Form::decimalComma, false, "betta;c;branch;x;z\r\n"},
      {Form::tsv, kTrace, "betta\tc\tbranch\tx\tz" + traceTabs + "\n"},
      {Form::csv, kTrace, "betta,c,branch,x,z" + traceCommas + "\r\n"},
  };
  const auto out = std::make_unique<OutputBuffer>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    out->size = 0;
    appendHeader(*out, formatOf(c.form, c.trace));
    EXPECT_EQ(std::string_view(out->data.data(), out->size), c.header);
  }
}

// The words of an answer without a value in the charset of the locale, and every cell besides
// as it is.
TEST(TableRow, TheAnswersWordsInTheLocalesCharset) {
  struct Case {
    const char* codeset;
    std::string row;
  };
  const Case cases[] = {
      {"KOI8-R", "0\t5\tsmaller\t0\t\xee\xc5\x20\xd3\xd5\xdd\xc5\xd3\xd4\xd7\xd5\xc5\xd4\n"},
      {"CP1251", "0\t5\tsmaller\t0\t\xcd\xe5\x20\xf1\xf3\xf9\xe5\xf1\xf2\xe2\xf3\xe5\xf2\n"},
  };
  const auto out = std::make_unique<OutputBuffer>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codeset);
    RowFormat format;
    format.charset = charsetForCodeset(c.codeset);
    if (format.charset.utf8) GTEST_SKIP() << "iconv has no " << c.codeset << " here";
    PairLine line;
    line.kind = kPair;
    line.bettaText = "0";
    line.cText = "5";
    line.betta = numberOf("0");
    line.c = numberOf("5");
    out->size = 0;
    appendRow(*out, format, line);
    EXPECT_EQ(std::string_view(out->data.data(), out->size), c.row);
  }
}

// Rows go out whole on flush; after a failed write nothing more is written, and the error stays.
TEST(TableRow, FlushWritesTheRowsAndStopsAtTheFirstError) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const auto out = std::make_unique<OutputBuffer>();
  out->fd = pipeEnds[1];
  appendHeader(*out, RowFormat{});
  EXPECT_TRUE(out->flush());
  EXPECT_EQ(out->size, 0u);
  constexpr std::string_view kHeader = "betta\tc\tbranch\tx\tz\n";
  char read[64];
  EXPECT_EQ(::read(pipeEnds[0], read, sizeof read), static_cast<ssize_t>(kHeader.size()));
  EXPECT_EQ(std::string_view(read, kHeader.size()), kHeader);

  out->fd = -1;
  appendHeader(*out, RowFormat{});
  EXPECT_FALSE(out->flush());
  EXPECT_EQ(out->error, EBADF);
  EXPECT_EQ(out->size, 0u);
  out->fd = pipeEnds[1];
  appendHeader(*out, RowFormat{});
  EXPECT_FALSE(out->flush());
  ::close(pipeEnds[1]);
  EXPECT_EQ(::read(pipeEnds[0], read, sizeof read), 0);
  ::close(pipeEnds[0]);
}

}  // namespace
}  // namespace zvalue::table
