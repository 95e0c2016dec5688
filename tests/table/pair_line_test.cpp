// The record reading of zvalue-table, case by case: the fields it finds, the separator it
// chooses, the quotes, the decimal comma, the header and what is wrong.
#include "table/pair_line.h"

#include <gtest/gtest.h>

#include <string>

#include "number_text/number_text.h"

namespace zvalue::table {
namespace {

// Feeds records to parsePairLine and compares the kind, field texts, complaint and flags it
// returns with those written in kCases. Each Case holds a record and the rules to read it by, then
// the expected outcome; for a pair, numberOf also turns the expected texts into numbers, which
// must match bit for bit. Separate tests cover the minus sign and decimal comma, quotes that run
// over several lines, where continueQuotes must agree with the parse of the joined record, and the
// way writeShown prints invisible characters.
struct Case {
  std::string record;
  // Fields count from 1; 0 in both means that none were chosen and the record is a pair alone.
  int bettaField = 0;
  int cField = 0;
  OwnTable own = OwnTable::none;
  PairLine::Kind kind = PairLine::pair;
  std::string betta;  // as typed; on a pair also the text whose number betta is
  std::string c;
  // Compared in full, so a record without a complaint must leave this text empty.
  std::string what = "";
  bool header = false;
  bool quoteOpen = false;
};

// Names the case in a failure's trace; the field numbers are added only when chosen, as in "30;;10
// --fields 1,2".
std::string shown(const Case& c) {
  std::string name = c.record;
  if (c.bettaField > 0)
    name += " --fields " + std::to_string(c.bettaField) + "," + std::to_string(c.cField);
  return name;
}

// The number a field stands for: its text with a point for a decimal comma and "-" for U+2212.
real numberOf(std::string text) {
  // Each replacement shortens the three bytes to one and leaves none of them behind, so the search
  // ends. With the commas changed below, U+2212 followed by 1,5 becomes -1.5.
  for (std::size_t at; (at = text.find("\xe2\x88\x92")) != std::string::npos;)
    text.replace(at, 3, "-");
  for (char& ch : text) {
    if (ch == ',') ch = '.';
  }
  // Dereferenced without a test, so the text must be one that numberFromText reads; the callers
  // pass only texts of expected pairs.
  return numberFromText(text)->value;
}

constexpr PairLine::Kind kPair = PairLine::pair;
constexpr PairLine::Kind kSkipped = PairLine::skipped;
constexpr PairLine::Kind kInvalid = PairLine::invalid;
// Has to stand before kCases, whose entries join it to a field's name while they are initialised,
// in the order of definition.
const std::string kDecimalComma =
    "has a decimal comma, which is read only in quotes or between semicolons or tabs";

// The expected texts are the fields as split, without their enclosing quotes but with doubled
// quotes still doubled: "1""0" gives 1""0. Where a comma separates, the texts show the split it
// caused: 0,5 10 falls into 0, 5 and 10, so betta is 0 and c is 5, and the complaint names the
// decimal comma. In a table of its own with tabs, quotes and blanks are part of the cell, so "q"
// keeps its quotes and is not a number.
const Case kCases[] = {
    // The separators of a pair alone.
    {"30 10", 0, 0, OwnTable::none, kPair, "30", "10"},
    {" 30 ,\t10 ", 0, 0, OwnTable::none, kPair, "30", "10"},
    {"30;10", 0, 0, OwnTable::none, kPair, "30", "10"},
    {"30\t10", 0, 0, OwnTable::none, kPair, "30", "10"},
    {"30\t10\r", 0, 0, OwnTable::none, kInvalid, "", "", "control character"},
    {"", 0, 0, OwnTable::none, kSkipped, "", ""},
    {"  # a note \"", 0, 0, OwnTable::none, kSkipped, "", ""},
    // Quotes at the start of every field; a separator or blank inside them is text.
    {"\"30\" \"10\"", 0, 0, OwnTable::none, kPair, "30", "10"},
    {"5 \"x;y\"", 0, 0, OwnTable::none, kInvalid, "5", "x;y", "c is not a number"},
    {"\"a;b\";10", 0, 0, OwnTable::none, kInvalid, "a;b", "10", "betta is not a number"},
    {"30 \"1\"\"0\"", 0, 0, OwnTable::none, kInvalid, "30", "1\"\"0", "c is not a number"},
    {"\"30\"x 10", 0, 0, OwnTable::none, kInvalid, "30", "", "text after a closing quote"},
    {"30,\"10", 0, 0, OwnTable::none, kInvalid, "30", "10", "a quote is not closed", false, true},
    {"30,\"1\n0\"", 0, 0, OwnTable::none, kInvalid, "30", "1\n0", "c is not a number"},
    {"30,1\n0", 0, 0, OwnTable::none, kInvalid, "", "", "line break outside quotes"},
    {"3\"0 10", 0, 0, OwnTable::none, kInvalid, "3\"0", "10", "betta is not a number"},
    // Fields: the separator is chosen outside quotes.
    {"30,\"checked; ok\",10", 1, 3, OwnTable::none, kPair, "30", "10"},
    {"30;\"a\tb\";10", 1, 3, OwnTable::none, kPair, "30", "10"},
    {"a,\"x\ny\",30,10", 3, 4, OwnTable::none, kPair, "30", "10"},
    {"30,10,\"x", 1, 2, OwnTable::none, kPair, "30", "10", "", false, true},
    {"30, x \"y,z\",10", 1, 3, OwnTable::none, kInvalid, "30", "", "text before an opening quote"},
    {"30;;10", 1, 2, OwnTable::none, kInvalid, "30", "", "the field of c is empty"},
    // A comma is the decimal point where it cannot separate.
    {"0,5;10", 0, 0, OwnTable::none, kPair, "0,5", "10"},
    {"0,5\t10", 0, 0, OwnTable::none, kPair, "0,5", "10"},
    {" 0,5 \t -1,5e3 ", 0, 0, OwnTable::none, kPair, "0,5", "-1,5e3"},
    {"\"0,5\",10", 0, 0, OwnTable::none, kPair, "0,5", "10"},
    {"30,10\t", 0, 0, OwnTable::none, kPair, "30", "10"},
    {"x;0,5;y;12,25", 2, 4, OwnTable::none, kPair, "0,5", "12,25"},
    {"0,5 10", 0, 0, OwnTable::none, kInvalid, "0", "5", "betta " + kDecimalComma},
    {"10 -0,5", 0, 0, OwnTable::none, kInvalid, "10", "-0", "c " + kDecimalComma},
    {"1,2,3;4", 0, 0, OwnTable::none, kInvalid, "1,2,3", "4", "betta is not a number"},
    // U+2212 before the number or its exponent, nowhere else.
    {"\xe2\x88\x92"
     "5 1e\xe2\x88\x92"
     "3",
     0, 0, OwnTable::none, kPair,
     "\xe2\x88\x92"
     "5",
     "1e\xe2\x88\x92"
     "3"},
    {"5\xe2\x88\x92 1", 0, 0, OwnTable::none, kInvalid, "5\xe2\x88\x92", "1",
     "betta is not a number"},
    {"\xe2\x80\x93"
     "5 1",
     0, 0, OwnTable::none, kInvalid,
     "\xe2\x80\x93"
     "5",
     "1", "betta is not a number"},
    // Names make a header; text that begins as a number, or means one, is data.
    {"betta,c", 0, 0, OwnTable::none, kInvalid, "betta", "c", "betta is not a number", true},
    {"Угол;_c", 0, 0, OwnTable::none, kInvalid, "Угол", "_c", "betta is not a number", true},
    {"30x,10y", 0, 0, OwnTable::none, kInvalid, "30x", "10y", "betta is not a number"},
    {"0,5;1,5", 0, 0, OwnTable::none, kPair, "0,5", "1,5"},
    {"inf nan", 0, 0, OwnTable::none, kInvalid, "inf", "nan", "betta is not a number"},
    {"- -", 0, 0, OwnTable::none, kInvalid, "-", "-", "betta is not a number"},
    {".x y", 0, 0, OwnTable::none, kInvalid, ".x", "y", "betta is not a number"},
    {"x 1", 0, 0, OwnTable::none, kInvalid, "x", "1", "betta is not a number"},
    {"n;betta;c", 2, 3, OwnTable::none, kInvalid, "betta", "c", "betta is not a number", true},
    // The rows of its own table: cells as they are, and a refused row stays refused.
    {"30\t10\tinvalid\t\t", 0, 0, OwnTable::tabs, kInvalid, "30", "10",
     "the row was refused before"},
    {"\"q\"\t 1 \tgreater\t\t", 0, 0, OwnTable::tabs, kInvalid, "\"q\"", " 1 ",
     "betta is not a number"},
    {"#x\t5\tinvalid\t\t", 0, 0, OwnTable::tabs, kInvalid, "#x", "5", "the row was refused before"},
    {"0,5\t10\tsmaller\t0.5\t-0.56", 0, 0, OwnTable::tabs, kPair, "0,5", "10"},
    {"\"0,5\",\" 1\"\"\",invalid,,", 0, 0, OwnTable::commas, kInvalid, "0,5", " 1\"\"",
     "the row was refused before"},
    {"\"0,5\",10,smaller,,", 0, 0, OwnTable::commas, kPair, "0,5", "10"},
    {"0,5;10;smaller;0,5;-0,56", 0, 0, OwnTable::semicolons, kPair, "0,5", "10"},
    {" 30;10;greater;;", 0, 0, OwnTable::semicolons, kInvalid, " 30", "10",
     "betta is not a number"},
};

TEST(PairLine, EachRecordGivesItsFieldsAndOutcome) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(shown(c));
    LineRules rules;
    rules.bettaField = c.bettaField;
    rules.cField = c.cField;
    rules.own = c.own;
    const PairLine line = parsePairLine(c.record, rules);
    EXPECT_EQ(line.kind, c.kind);
    EXPECT_EQ(line.what, c.what);
    EXPECT_EQ(line.header, c.header);
    EXPECT_EQ(line.quoteOpen, c.quoteOpen);
    // A skipped record has no field texts to compare, and further down an invalid one has no
    // numbers: numberOf could not read a text such as x.
    if (c.kind == kSkipped) continue;
    EXPECT_EQ(line.bettaText, c.betta);
    EXPECT_EQ(line.cText, c.c);
    if (c.kind != kPair) continue;
    // Bits are compared, so a difference in the last place or in the sign of a zero would fail.
    EXPECT_EQ(line.betta.bits(), numberOf(c.betta).bits());
    EXPECT_EQ(line.c.bits(), numberOf(c.c).bits());
  }
}

TEST(PairLine, AMinusSignAndADecimalCommaGiveTheBitsOfTheirAsciiForms) {
  const real minusFive = numberFromText("-5")->value;
  const real half = numberFromText("-0.5e-3")->value;
  // The literals are broken after each escape because a hexadecimal escape takes in every
  // hexadecimal digit that follows: \x92 and 5 written together would be one escape. The first
  // record has its commas between semicolons, the second in quotes, the two places where a comma
  // may be decimal.
  for (const char* record : {"\xe2\x88\x92"
                             "5;\xe2\x88\x92"
                             "0,5e\xe2\x88\x92"
                             "3",
                             "\"\xe2\x88\x92"
                             "5\",\"-0,5e-3\""}) {
    SCOPED_TRACE(record);
    const PairLine line = parsePairLine(record, LineRules{});
    // Ends the test here, as the numbers mean nothing unless the record is a pair.
    ASSERT_EQ(line.kind, PairLine::pair);
    EXPECT_EQ(line.betta.bits(), minusFive.bits());
    EXPECT_EQ(line.c.bits(), half.bits());
  }
}

// Where the comma is the decimal point, integer digits grouped in threes by a space, U+00A0 or
// U+202F read as without them; any other grouping, and a space that separates, stay errors.
TEST(PairLine, DigitsGroupedInThreesReadAsWithoutTheirSeparators) {
  const std::string nbsp = "\xc2\xa0", narrow = "\xe2\x80\xaf", minus = "\xe2\x88\x92";
  const struct {
    std::string record;
    int bettaField, cField;
    const char* betta;  // the number as plain text, or nullptr where the record is invalid
    const char* c;
    const char* what;
  } cases[] = {
      {"1" + nbsp + "234,5;10", 0, 0, "1234.5", "10", ""},
      {"1" + narrow + "234,5;10", 0, 0, "1234.5", "10", ""},
      {"1 234,5;10", 0, 0, "1234.5", "10", ""},
      {"-12 345 678;" + minus + "1" + nbsp + "000", 0, 0, "-12345678", "-1000", ""},
      {"123" + nbsp + "456,25e-3\t7", 0, 0, "123456.25e-3", "7", ""},
      {"\"1 234,5\",\"9" + nbsp + "999\"", 0, 0, "1234.5", "9999", ""},
      {"\"1 234,5\" 2", 0, 0, "1234.5", "2", ""},
      {"x;1" + nbsp + "234;y;5 000,5", 2, 4, "1234", "5000.5", ""},
      {"1" + nbsp + "234,5\t10", 0, 0, "1234.5", "10", ""},
      {"1" + nbsp + "234 10", 0, 0, nullptr, nullptr, "betta is not a number"},
      {"1 234,5 10", 0, 0, nullptr, nullptr, "text after the second number"},
      {"1 234,5\t10", 0, 0, nullptr, nullptr, "text after the second number"},
      {"1 23,5;10", 0, 0, nullptr, nullptr, "betta is not a number"},
      {"1 2345;10", 0, 0, nullptr, nullptr, "betta is not a number"},
      {"1234 567;10", 0, 0, nullptr, nullptr, "betta is not a number"},
      {"1  234;10", 0, 0, nullptr, nullptr, "betta is not a number"},
      {"1,234 5;10", 0, 0, nullptr, nullptr, "betta is not a number"},
      {" 234;10", 0, 0, "234", "10", ""},
      {"30;1" + nbsp + "0", 0, 0, nullptr, nullptr, "c is not a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    LineRules rules;
    rules.bettaField = c.bettaField;
    rules.cField = c.cField;
    const PairLine line = parsePairLine(c.record, rules);
    EXPECT_EQ(line.what, c.what);
    if (c.betta == nullptr) {
      EXPECT_EQ(line.kind, PairLine::invalid);
      continue;
    }
    ASSERT_EQ(line.kind, PairLine::pair);
    EXPECT_EQ(line.betta.bits(), numberFromText(c.betta)->value.bits());
    EXPECT_EQ(line.c.bits(), numberFromText(c.c)->value.bits());
  }
  // In a single-byte charset the bytes of U+00A0 in UTF-8 are two letters, and a space groups.
  LineRules singleByte;
  singleByte.utf8 = false;
  EXPECT_EQ(parsePairLine("1" + nbsp + "234;10", singleByte).kind, PairLine::invalid);
  EXPECT_EQ(parsePairLine("1 234;10", singleByte).kind, PairLine::pair);
  // Its own CSV echoes such a cell without quotes when it has no comma, and reads it back.
  LineRules ownCsv;
  ownCsv.own = OwnTable::commas;
  const PairLine own = parsePairLine("-12 345,10,smaller,3195.12110886,-285294.80", ownCsv);
  ASSERT_EQ(own.kind, PairLine::pair);
  EXPECT_EQ(own.betta.bits(), numberFromText("-12345")->value.bits());
  EXPECT_EQ(parsePairLine("1 234 10", LineRules{}).what, "text after the second number");
}

TEST(PairLine, QuotesOverSeveralLinesEndWhereTheWholeRecordEnds) {
  // In the second case the line of two quotes is a doubled quote inside the field, so the field
  // stays open, and the third line has another doubled one before the quote that closes it. In the
  // last case the quote is not at the start of a field and opens nothing.
  const LineRules rules;
  const struct {
    std::vector<std::string> lines;
    bool open;  // after the last
  } cases[] = {
      {{"30,\"a", "b\",10"}, false}, {{"30,\"a", "\"\"", "b\"\"\",10"}, false},
      {{"30,\"a", "\"\""}, true},    {{"x \"", "\""}, false},
      {{"a\"b", "c"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines[0]);
    // One state serves all lines of a record and must see them in order, since whether a quote
    // opens or closes depends on the lines before.
    QuoteState state;
    std::string record;
    for (const std::string& line : c.lines) {
      continueQuotes(state, line, rules);
      // The line break is put back between the lines, because parsePairLine takes the whole
      // record, with breaks inside quotes as text.
      record += (record.empty() ? "" : "\n") + line;
    }
    // The state kept line by line and the parse of the joined record must agree on whether a quote
    // is still open.
    EXPECT_EQ(state.quoted, c.open);
    EXPECT_EQ(parsePairLine(record, rules).quoteOpen, c.open);
  }
}

TEST(PairLine, MessagesShowInvisibleCharactersAndCellsKeepThem) {
  const LineRules rules;
  // Holds a no-break space, a zero width space, a byte order mark, a control character and U+2212.
  // A message escapes the first four, a cell only the control character, and the minus sign stays
  // as it is in both.
  const std::string text =
      "30\xc2\xa0"
      "1\xe2\x80\x8b"
      "0\xef\xbb\xbf\x01\xe2\x88\x92";
  // writeShown returns the length it wrote, which bounds the string, so no terminating null is
  // needed. The longest result here is 33 bytes; a longer text needs a larger buffer.
  char out[64];
  EXPECT_EQ(
      std::string(out, writeShown(text, rules.utf8, rules.c1Controls, out, ShownFor::message)),
      "30\\u{A0}1\\u{200B}0\\u{FEFF}\\x01\xe2\x88\x92");
  EXPECT_EQ(std::string(out, writeShown(text, rules.utf8, rules.c1Controls, out, ShownFor::cell)),
            "30\xc2\xa0"
            "1\xe2\x80\x8b"
            "0\xef\xbb\xbf\\x01\xe2\x88\x92");
}

}  // namespace
}  // namespace zvalue::table
