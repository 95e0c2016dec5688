// Resizes of the real program's screen in tmux, which reflows the rows as many terminal
// emulators do: after every resize and every key the screen shows the line that will be read.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "screen/pty_screen.h"
#include "screen/tmux_pane.h"
#include "screen/under_wine.h"

namespace zvalue::screen {
namespace {

// Both prompts begin with it.
constexpr std::string_view kPromptStart = "Введите ";

// The first cells of a row, blanks added where it is shorter.
std::string firstCells(std::string_view row, std::size_t cells) {
  std::string text;
  std::size_t taken = 0;
  for (std::size_t i = 0; i < row.size(); ++i) {
    const bool starts = (static_cast<unsigned char>(row[i]) & 0xc0) != 0x80;
    if (starts && taken++ == cells) break;
    text += row[i];
  }
  for (; taken < cells; ++taken) text += ' ';
  return text;
}

// The line as the screen shows it: from the nearest row at or above the cursor that begins with
// a prompt down to the cursor, every row before the cursor's as wide as the screen.
std::string shownLine(const TmuxPane& pane) {
  const std::vector<std::string> rows = pane.rows();
  const TmuxPane::Cursor cursor = pane.cursor();
  if (cursor.row < 0 || static_cast<std::size_t>(cursor.row) >= rows.size()) return "(no cursor)";
  int start = cursor.row;
  while (start >= 0 && rows[start].rfind(kPromptStart, 0) != 0) --start;
  if (start < 0) return "(no prompt)";
  std::string text;
  for (int row = start; row < cursor.row; ++row) {
    text += firstCells(rows[row], static_cast<std::size_t>(pane.columns()));
  }
  return text + firstCells(rows[cursor.row], static_cast<std::size_t>(cursor.column));
}

bool shows(const TmuxPane& pane, const std::string& line) {
  return pane.waitUntil([&] { return shownLine(pane) == line; });
}

// Text anywhere on the screen, also across the end of a row.
bool showsText(const TmuxPane& pane, const std::string& text) {
  return pane.waitUntil([&] {
    std::string screen;
    for (const std::string& row : pane.rows()) {
      screen += firstCells(row, static_cast<std::size_t>(pane.columns()));
    }
    return screen.find(text) != std::string::npos;
  });
}

// A line wrapped on 30 columns, then 20 columns and eight Backspaces: the emulator reflows the
// line, and the screen must still show 1234567, the number that Enter reads.
TEST(ResizeScreen, ShrinkingInTheMiddleOfAWrappedLineShowsTheLineAgain) {
  if (underWine()) GTEST_SKIP() << kNoResizeUnderWine;
  TmuxPane pane(10, 30);
  ASSERT_TRUE(shows(pane, std::string(kBettaPrompt))) << pane.dump();
  pane.type("123456789012345");
  ASSERT_TRUE(shows(pane, kBettaPrompt + "123456789012345")) << pane.dump();
  pane.resize(20);
  ASSERT_TRUE(shows(pane, kBettaPrompt + "123456789012345")) << pane.dump();
  pane.type(std::string(8, '\x7f'));
  ASSERT_TRUE(shows(pane, kBettaPrompt + "1234567")) << pane.dump();
  pane.type("\r1\r");
  EXPECT_TRUE(showsText(pane, kZLabel + "-132440052.08")) << pane.dump();
  pane.type("x");
  EXPECT_EQ(pane.waitForExit(), 0) << pane.dump();
}

// A wider screen leaves the rows of the line as they were drawn, and the keys go on behind
// them; at the second prompt a screen narrower than the prompt shows it again, wrapped.
TEST(ResizeScreen, GrowingInTheMiddleOfAWrappedLineKeepsShowingIt) {
  if (underWine()) GTEST_SKIP() << kNoResizeUnderWine;
  TmuxPane pane(10, 25);
  ASSERT_TRUE(shows(pane, std::string(kBettaPrompt))) << pane.dump();
  pane.type("123456789012345");
  ASSERT_TRUE(shows(pane, kBettaPrompt + "123456789012345")) << pane.dump();
  pane.resize(40);
  pane.type("\x7f\x7f\x7f");
  ASSERT_TRUE(shows(pane, kBettaPrompt + "123456789012")) << pane.dump();
  pane.type("9");
  ASSERT_TRUE(shows(pane, kBettaPrompt + "1234567890129")) << pane.dump();
  pane.type("\r1");
  ASSERT_TRUE(shows(pane, kCPrompt + "1")) << pane.dump();
  pane.resize(12);
  ASSERT_TRUE(shows(pane, kCPrompt + "1")) << pane.dump();
  pane.type("\r");
  EXPECT_TRUE(showsText(pane, kZLabel + "-13244024321000000.00")) << pane.dump();
}

// Narrower and wider by turns, with a key after each: the line 15 and what follows it.
TEST(ResizeScreen, EveryResizeLeavesTheLineAsItWillBeRead) {
  if (underWine()) GTEST_SKIP() << kNoResizeUnderWine;
  struct Step {
    int columns;
    std::string_view keys;
  };
  const Step steps[] = {
      {30, "x"}, {64, "y"}, {21, "\x7f\x7f"}, {80, "z"}, {40, "w"},
      {39, "v"}, {79, "u"}, {50, "\x7f"},     {41, "t"},
  };
  TmuxPane pane(12, 50);
  std::string line = "15 012345678901234567890123456789";
  ASSERT_TRUE(shows(pane, std::string(kBettaPrompt))) << pane.dump();
  pane.type(line);
  ASSERT_TRUE(shows(pane, kBettaPrompt + line)) << pane.dump();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.columns);
    pane.resize(step.columns);
    ASSERT_TRUE(shows(pane, kBettaPrompt + line)) << pane.dump();
    pane.type(step.keys);
    for (const char key : step.keys) {
      if (key == '\x7f') {
        line.pop_back();
      } else {
        line += key;
      }
    }
    ASSERT_TRUE(shows(pane, kBettaPrompt + line)) << pane.dump();
  }
  pane.type("\r10\r");
  EXPECT_TRUE(showsText(pane, kZLabel + "-30.63")) << pane.dump();
}

// A line that fits on one row in both widths is left where it is: no second copy.
// Under wine too, which reports no resize: a short line needs none.
TEST(ResizeScreen, AShortLineStaysWhereItIs) {
  TmuxPane pane(10, 80);
  ASSERT_TRUE(shows(pane, std::string(kBettaPrompt))) << pane.dump();
  pane.type("12");
  ASSERT_TRUE(shows(pane, kBettaPrompt + "12")) << pane.dump();
  pane.resize(40);
  pane.type("3");
  ASSERT_TRUE(shows(pane, kBettaPrompt + "123")) << pane.dump();
  const std::vector<std::string> rows = pane.rows();
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0], kBettaPrompt + "123");
  EXPECT_EQ(rows[1], "");
}

// 99 digits behind the prompt: 119 cells, on 80 columns a full row and 39 cells.
std::string ninetyNineDigits() {
  std::string digits;
  for (int i = 0; i < 99; ++i) digits += static_cast<char>('0' + (i + 1) % 10);
  return digits;
}

int rowsWithAPrompt(const std::vector<std::string>& rows) {
  int count = 0;
  for (const std::string& row : rows) count += row.rfind(kPromptStart, 0) == 0 ? 1 : 0;
  return count;
}

// A narrower screen: tmux reflows the two rows of the line into five, and the line is drawn
// again from its first row, with no copy of it left above.
TEST(ResizeScreen, ANarrowerScreenShowsAWrappedLineOnceFromItsFirstRow) {
  if (underWine()) GTEST_SKIP() << kNoResizeUnderWine;
  TmuxPane pane(12, 80);
  ASSERT_TRUE(shows(pane, std::string(kBettaPrompt))) << pane.dump();
  const std::string digits = ninetyNineDigits();
  pane.type(digits);
  ASSERT_TRUE(shows(pane, kBettaPrompt + digits)) << pane.dump();
  pane.resize(30);
  ASSERT_TRUE(pane.waitUntil([&] {
    const TmuxPane::Cursor at = pane.cursor();
    return shownLine(pane) == kBettaPrompt + digits && at.row == 3 && at.column == 29;
  })) << pane.dump();
  EXPECT_EQ(rowsWithAPrompt(pane.rows()), 1) << pane.dump();
}

// The same on the libvterm screen, which cuts the rows instead: the cut rows are drawn over.
TEST(ResizeScreen, ANarrowerScreenThatCutsTheRowsShowsTheLineFromItsFirstRow) {
  if (underWine()) GTEST_SKIP() << kNoResizeUnderWine;
  ScreenOptions options;
  options.rows = 12;
  PtyScreen screen(options);
  ASSERT_TRUE(screen.waitForRow(0, kBettaPrompt)) << screen.dump();
  const std::string digits = ninetyNineDigits();
  screen.type(digits);
  ASSERT_TRUE(screen.waitForRow(1, digits.substr(60))) << screen.dump();
  screen.resize(12, 30);
  ASSERT_TRUE(screen.waitForRow(3, digits.substr(70))) << screen.dump();
  EXPECT_EQ(screen.row(0), kBettaPrompt + digits.substr(0, 10)) << screen.dump();
  EXPECT_EQ(screen.row(1), digits.substr(10, 30));
  EXPECT_EQ(screen.row(2), digits.substr(40, 30));
  EXPECT_EQ(screen.row(4), "");
  EXPECT_TRUE(screen.waitForCursor(3, 29)) << screen.dump();
}

// A terminal that does not answer where its cursor is: the line goes on a fresh row, as the
// rows may have been cut or reflowed, and it is still the line read.
TEST(ResizeScreen, WithoutAnAnswerANarrowerScreenShowsTheLineOnAFreshRow) {
  if (underWine()) GTEST_SKIP() << kNoResizeUnderWine;
  ScreenOptions options;
  options.rows = 12;
  options.answersQueries = false;
  PtyScreen screen(options);
  ASSERT_TRUE(screen.waitForRow(0, kBettaPrompt)) << screen.dump();
  screen.type("45");
  ASSERT_TRUE(screen.waitForRow(0, kBettaPrompt + "45")) << screen.dump();
  screen.resize(12, 21);
  // 22 cells on 21 columns.
  ASSERT_TRUE(screen.waitForRow(2, "5")) << screen.dump();
  EXPECT_EQ(screen.row(1), kBettaPrompt + "4");
  screen.type("\r1\r");
  EXPECT_TRUE(screen.waitUntil([&] { return screen.row(4).rfind(kZLabel, 0) == 0; }))
      << screen.dump();
  EXPECT_EQ(screen.row(3), kCPrompt + "1");
}

// Resizes that tmux passes on late, so that the program draws for a width that the screen no
// longer has: once they stop, the screen shows the line that Enter reads, 100.
TEST(ResizeScreen, ResizesToldLateStillEndWithTheLineThatIsRead) {
  if (underWine()) GTEST_SKIP() << kNoResizeUnderWine;
  TmuxPane pane(24, 80);
  ASSERT_TRUE(shows(pane, std::string(kBettaPrompt))) << pane.dump();
  const auto key = [&](const char* keys) {
    pane.type(keys);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  };
  const struct {
    int columns;
    int rows;
  } sizes[] = {{80, 5}, {2, 3}, {80, 10}, {5, 10}, {5, 5}, {9, 10}};
  key("1");
  for (const auto& size : sizes) {
    pane.resize(size.columns, size.rows);
    key("0");
  }
  key("000");
  for (const int columns : {5, 80, 80, 9, 80, 5, 2}) {
    pane.type("\x7f");
    pane.resize(columns, 10);
  }
  pane.resize(200, 30);
  EXPECT_TRUE(shows(pane, kBettaPrompt + "100")) << pane.dump();
  pane.type("\r5\r");
  EXPECT_TRUE(showsText(pane, kZLabel + "-453.42")) << pane.dump();
}

}  // namespace
}  // namespace zvalue::screen
