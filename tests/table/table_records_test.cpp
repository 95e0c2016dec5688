// zvalue-table's records as a filter: the header rule, records over several lines, its own
// tables read back, decimal commas, and the files of csv-spectrum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "number_text/number_text.h"
#include "table/run_table.h"

namespace zvalue::table_test {
namespace {

// A message about a line of standard input.
std::string inputMessage(std::string_view line, std::string_view what, std::string_view text) {
  // The line comes in as text, so a case writes "3" for the line on which its record starts, not
  // for the record's own position in the input.
  return lineMessage("(standard input):" + std::string(line), what, text);
}

// Each case once wrote no row, a wrong one or a garbled message.
TEST(TableRecords, EveryRecordGivesARowOrAMessage) {
  const struct {
    std::vector<std::string> options;
    std::string input;
    std::string rows;  // after the header
    // Compared with the whole of standard error, so an empty string asserts that nothing was
    // written there.
    std::string err;
    // In these cases one refused row is enough for 1, even when other rows hold values. Status 0
    // goes with an empty err.
    int status;
  } cases[] = {
      // Only names make a header.
      {{}, "0,5;1,5\n", "0,5\t1,5\tsmaller\t0.499980961532\t-0.56\n", "", 0},
      {{},
       "30x,10y\n40,5\n",
       "30x\t10y\tinvalid\t\t\n40\t5\tgreater\t40\t-128.23\n",
       inputMessage("1", "betta is not a number", "30x,10y"),
       1},
      {{},
       "5 \"x;y\"\n",
       "5\tx;y\tinvalid\t\t\n",
       inputMessage("1", "c is not a number", "5 \"x;y\""),
       1},
      {{},
       "inf nan\n",
       "inf\tnan\tinvalid\t\t\n",
       inputMessage("1", "betta is not a number", "inf nan"),
       1},
      {{}, "- -\n", "-\t-\tinvalid\t\t\n", inputMessage("1", "betta is not a number", "- -"), 1},
      // A quoted separator in a later field separates nothing.
      {{"--fields", "1,3"},
       "betta,note,c\n30,\"checked; ok\",10\n",
       "30\t10\tgreater\t30\t-85.31\n",
       "",
       0},
      {{"--fields", "1,3"},
       "betta\tnote\tc\n30\t\"a\tb\"\t10\n",
       "30\t10\tgreater\t30\t-85.31\n",
       "",
       0},
      // A quoted line break: one record, one row, and the message names its first line.
      {{"--fields", "1,3"},
       "30,\"a\r\nb\",10\r\n\"x\r\ny\",\"1\n\",2\n2,0,1\n",
       "30\t10\tgreater\t30\t-85.31\nx\\x0ay\t2\tinvalid\t\t\n2\t1\tgreater\t2\t-0.27\n",
       inputMessage("3", "betta is not a number", "\"x\\x0ay\",\"1\\x0a\",2"),
       1},
      {{},
       "# \"a note\n30 10\n\"30\n10\n",
       "30\t10\tgreater\t30\t-85.31\n30\\x0a10\t\tinvalid\t\t\n",
       inputMessage("3", "a quote is not closed", "\"30\\x0a10"),
       1},
      // No CR in a message, and no invisible character either.
      {{},
       "abc 1\r\n",
       "abc\t1\tinvalid\t\t\n",
       inputMessage("1", "betta is not a number", "abc 1"),
       1},
      {{},
       "30\xc2\xa0"
       "10\n",
       "30\xc2\xa0"
       "10\t\tinvalid\t\t\n",
       inputMessage("1", "betta is not a number", "30\\u{A0}10"),
       1},
      {{},
       "\xe2\x80\x8b"
       "30 10\n",
       "\xe2\x80\x8b"
       "30\t10\tinvalid\t\t\n",
       inputMessage("1", "betta is not a number", "\\u{200B}30 10"),
       1},
      // A minus sign is a minus.
      {{},
       "\xe2\x88\x92"
       "2 \xe2\x88\x92"
       "2\n",
       "\xe2\x88\x92"
       "2\t\xe2\x88\x92"
       "2\tequal\t-4\tНе существует\n",
       "",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const TableRun run = runTable(c.options, c.input);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, std::string(kHeader) + c.rows);
    EXPECT_EQ(run.err, c.err);
  }
}

// The rows of its own tables once came back changed, or as computed when they were refused.
TEST(TableRecords, ItsOwnRowsReadBackTheSameWithTheSameStatus) {
  // Six records that put stress on quoting: an extra field, a leading "#", doubled quotes, spaces
  // inside quotes, and decimal commas both bare and quoted. The first is refused, which the
  // message check below relies on.
  const std::string input =
      "30 10 kg\n\"#x\" 5\n\"\"\"q\"\"\" 1\n\" q \" 1\n0,5;10\n\"0,5\",\"1,5\"\n";
  const std::vector<std::string> forms[] = {{}, {"--csv"}, {"--trace"}, {"--decimal-comma"}};
  for (const auto& form : forms) {
    SCOPED_TRACE(form.empty() ? "tab-separated" : form[0]);
    const TableRun table = runTable(form, input);
    ASSERT_EQ(table.status, 1);
    // The header and six rows, so a refused record keeps its row, and --trace adds no lines of its
    // own.
    EXPECT_EQ(std::count(table.out.begin(), table.out.end(), '\n'), 7);
    for (const std::vector<std::string>& fields :
         {std::vector<std::string>{}, std::vector<std::string>{"--fields", "1,2"}}) {
      // The second run repeats the form of the first, because the form decides how the output is
      // written. Without it the byte comparison with the first table would fail on separators
      // alone.
      std::vector<std::string> again = form;
      again.insert(again.end(), fields.begin(), fields.end());
      const TableRun back = runTable(again, table.out);
      EXPECT_EQ(back.status, 1);
      EXPECT_EQ(back.out, table.out);
      EXPECT_NE(back.err.find(":2: the row was refused before: "), std::string::npos) << back.err;
    }
  }
}

// Random records of every kind the reader knows.
std::string randomRecords(std::mt19937& random, int count) {
  const auto pick = [&](std::initializer_list<const char*> list) {
    // The string is copied here because the list's array lives only until the end of the calling
    // expression.
    return std::string(list.begin()[random() % list.size()]);
  };
  const auto number = [&] {
    std::uniform_real_distribution<double> value(-400, 400);
    char text[32];
    // Zero to three decimals. The longest text is of the form "-400.000", far below the 32 bytes.
    std::snprintf(text, sizeof text, "%.*f", static_cast<int>(random() % 4), value(random));
    std::string typed = text;
    // One number in six comes from the fixed list and one in six gets a Unicode minus in front.
    // The text may already have a "-", so doubled signs such as "−-12.5" occur too, and those must
    // survive the round trip as refused rows.
    switch (random() % 6) {
      case 0:
        return pick({"30", "1e20", "-2", "0", "1E$1", ".5", "7e18", "1e40", "0E39"});
      case 1:
        return "\xe2\x88\x92" + typed;
      default:
        return typed;
    }
  };
  const auto comma = [](std::string text) {
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
  };
  std::string text;
  for (int i = 0; i < count; ++i) {
    const std::string b = number(), c = number();
    // Values 14 and 15 both reach the default, so plain tab-separated pairs come up twice as often
    // as each other kind.
    switch (random() % 16) {
      case 0:
        text += b + " " + c;
        break;
      case 1:
        text += b + "," + c;
        break;
      case 2:
        text += comma(b) + ";" + comma(c);
        break;
      case 3:
        text += comma(b) + "\t" + comma(c);
        break;
      case 4:
        text += "\"" + comma(b) + "\",\"" + c + "\"";
        break;
      case 5:
        text += b + " " + c + " " + pick({"kg", "x", "\"", "#"});
        break;
      case 6:
        text += pick({"abc", "\"#x\"", "\"\"\"q\"\"\"", "\" q \"", "inf", "-", "x;y"}) + " " + c;
        break;
      case 7:
        // A line break inside quotes, so this one record takes two lines of the input.
        text += "\"" + pick({"note", "a,b", "30"}) + "\n" + pick({"more", "10", ""}) + "\" " + c;
        break;
      case 8:
        // Separators that are doubtful on purpose: a control character, a no-break space, a byte
        // that is not valid UTF-8, and doubled tabs or commas, which leave an empty field between
        // the numbers.
        text += b + pick({"\x01", "\xc2\xa0", "\xff", "\t\t", ",,"}) + c;
        break;
      case 9:
        text += pick({"# note", "", "   ", "# \"open"});
        break;
      case 10:
        text += comma(b) + " " + c;
        break;
      case 11:
        text += b + ";\"" + pick({"a;b", "x\"\"y", "1,5"}) + "\"";
        break;
      case 12:
        // This quote can swallow the records after it, so the number of rows cannot be told from
        // count. That is why the test compares two outputs and does not count rows.
        text += "\"" + b;
        break;  // open until a later quote, or the end
      case 13:
        // With the line feed added below, this line ends in CR LF among lines that end in LF
        // alone.
        text += b + " " + c + "\r";
        break;
      default:
        text += b + "\t" + c;
        break;
    }
    text += '\n';
  }
  return text;
}

// The first line where two outputs differ, the two forms of it; empty when they are the same.
std::string firstDifference(const std::string& a, const std::string& b) {
  std::istringstream aLines(a), bLines(b);
  std::string aLine, bLine;
  for (int number = 1;; ++number) {
    const bool aMore = static_cast<bool>(std::getline(aLines, aLine));
    const bool bMore = static_cast<bool>(std::getline(bLines, bLine));
    if (!aMore && !bMore) return "";
    // Comparing the texts alone would miss an extra empty line: for "a\n" against "a\n\n" the
    // second pass finds both strings empty, and only the flags differ.
    if (aMore != bMore || aLine != bLine)
      return "line " + std::to_string(number) + ": " + aLine + " | " + bLine;
  }
}

// The first run may refuse or accept what it likes. The rule tested is that its table is a fixed
// point: read again in the same form, it gives the same text and the same status. The fixed seed
// keeps the generator's sequence the same from run to run.
TEST(TableRecords, RandomRecordsReadBackAsTheyWereWrittenInEveryForm) {
  std::mt19937 random(25);
  const std::vector<std::string> forms[] = {{},
                                            {"--csv"},
                                            {"--trace"},
                                            {"--csv", "--trace"},
                                            {"--decimal-comma"},
                                            {"--decimal-comma", "--trace"}};
  for (int round = 0; round < 6; ++round) {
    // Odd rounds start with a header separated by semicolons, even rounds with a record. The
    // generator runs on between rounds, so each round draws new records.
    const std::string input = (round % 2 ? "betta;c\n" : "") + randomRecords(random, 500);
    for (const auto& form : forms) {
      SCOPED_TRACE(std::to_string(round) + " " + (form.empty() ? "tab-separated" : form[0]) +
                   (form.size() > 1 ? " --trace" : ""));
      const TableRun table = runTable(form, input);
      std::vector<std::string> again = form;
      again.insert(again.end(), {"--fields", "1,2"});
      const TableRun back = runTable(again, table.out);
      EXPECT_EQ(back.status, table.status);
      // Reports one line instead of two whole tables of hundreds of rows.
      ASSERT_EQ(firstDifference(back.out, table.out), "");
    }
  }
}

// A minimal reader of the JSON of csv-spectrum: an array of objects of strings.
std::vector<std::vector<std::string>> jsonRecords(const std::string& text) {
  std::vector<std::vector<std::string>> records;
  bool inObject = false;
  int strings = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '{') {
      inObject = true;
      strings = 0;
      records.emplace_back();
    } else if (ch == '}') {
      inObject = false;
    } else if (ch == '"' && inObject) {
      std::string value;
      // Runs to the closing quote, and the outer loop then steps past it. Braces inside a string
      // are consumed here and so do not start or end an object.
      for (++i; text[i] != '"'; ++i) {
        if (text[i] != '\\') {
          value += text[i];
          continue;
        }
        const char escaped = text[++i];
        value += escaped == 'n' ? '\n' : escaped == 'r' ? '\r' : escaped == 't' ? '\t' : escaped;
      }
      // Keys and values take turns.
      if (strings++ % 2 == 1) records.back().push_back(value);
    }
  }
  return records;
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

bool isNumber(const std::string& text) {
  const auto number = numberFromText(text);
  // The number must use up the whole text, so digits followed by a letter do not count. Empty text
  // and text over 64 characters are refused whatever the reader returns.
  return !text.empty() && text.size() <= 64 && number && number->unconsumed == 0;
}

TEST(TableRecords, CsvSpectrumFilesReadAsRecords) {
  const std::filesystem::path spectrum = ZVALUE_CSV_SPECTRUM;
  // The empty path is tested first because joined with "csvs" it would become a relative path and
  // be looked up in the working directory.
  if (spectrum.empty() || !std::filesystem::is_directory(spectrum / "csvs"))
    GTEST_SKIP() << "csv-spectrum is not installed (make test installs it with npm ci)";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(spectrum / "csvs")) {
    const std::string name = entry.path().stem();
    SCOPED_TRACE(name);
    const auto records = jsonRecords(readFile(spectrum / "json" / (name + ".json")));
    const TableRun run = runTable({"--fields", "1,2", entry.path()}, "");
    const auto rows = rowsOf(run.out);
    // One row for each JSON object, and the header. It is an assertion because the loop below
    // indexes rows by record.
    ASSERT_EQ(rows.size(), records.size() + 1) << run.out;
    bool allValid = true;
    for (std::size_t i = 0; i < records.size(); ++i) {
      const bool valid = isNumber(records[i][0]) && isNumber(records[i][1]);
      allValid &= valid;
      // Validity is worked out from the JSON alone, so the program's own verdict is checked
      // against an independent reading of the same data.
      EXPECT_EQ(rows[i + 1][2] != "invalid", valid) << i;
      // The JSON of location_coordinates holds another phone number than its CSV.
      if (!valid || name == "location_coordinates") continue;
      EXPECT_EQ(rows[i + 1][0], records[i][0]) << i;
      EXPECT_EQ(rows[i + 1][1], records[i][1]) << i;
    }
    EXPECT_EQ(run.status, allValid ? 0 : 1) << run.err;
    ++files;
  }
  // A loop over an empty or partly installed folder would pass without testing much. The count has
  // to change if the set of files does.
  EXPECT_EQ(files, 12);
}

// As a spreadsheet in a Russian locale saves a sheet as CSV: a byte order mark, semicolons,
// decimal commas, CR LF, a header, and a note with a line break in it.
const std::string kRussianSheet =
    "\xef\xbb\xbf"
    "Угол;Примечание;c\r\n"
    "0,5;обычная;10\r\n"
    "30;\"две\r\nстроки\";12,25\r\n"
    "-1,5E2;\"с \"\"кавычками\"\"; и точкой с запятой\";\xe2\x88\x92"
    "0,5\r\n"
    "90;;\r\n";

TEST(TableRecords, ARussianSpreadsheetFileGivesItsRowsAndReadsBackWithDecimalCommas) {
  const ScratchFile sheet(kRussianSheet);
  const TableRun run = runTable({"--fields", "1,3", "--decimal-comma", sheet.path()}, "");
  EXPECT_EQ(run.status, 1);
  // The byte order mark is gone, while the semicolons, the decimal commas and CR LF stay. The
  // typed numbers are kept as written, including the Unicode minus.
  EXPECT_EQ(run.out,
            "betta;c;branch;x;z\r\n"
            "0,5;10;smaller;0,499980961532;-0,56\r\n"
            "30;12,25;greater;30;-85,31\r\n"
            "-1,5E2;\xe2\x88\x92"
            "0,5;smaller;129,903810567;-785,76\r\n"
            "90;;invalid;;\r\n");
  // The record is the fifth with the header, but the quoted line break above it takes an extra
  // line, so the message says 6. The sheet's CR does not appear in it.
  EXPECT_EQ(run.err, "zvalue-table: " + sheet.path() + ":6: the field of c is empty: 90;;\n");
  // No --fields this time: betta and c are the first two columns of the program's own table.
  const TableRun back = runTable({"--decimal-comma"}, run.out);
  EXPECT_EQ(back.status, 1);
  EXPECT_EQ(back.out, run.out);
}

}  // namespace
}  // namespace zvalue::table_test
