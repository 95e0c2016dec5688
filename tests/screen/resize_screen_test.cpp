// Resizes of the real program's screen in tmux, which reflows the rows as many terminal
// emulators do: after every resize and every key the screen shows the line that will be read.
#include <gtest/gtest.h>

#include <string>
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
  if (underWine())
    GTEST_SKIP() << "wine reports no resize; the take back at the width the console has then is "
                    "WindowsTakeBack.* in the unit tests";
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
  if (underWine())
    GTEST_SKIP() << "wine reports no resize; the take back at the width the console has then is "
                    "WindowsTakeBack.* in the unit tests";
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
  if (underWine())
    GTEST_SKIP() << "wine reports no resize; the take back at the width the console has then is "
                    "WindowsTakeBack.* in the unit tests";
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

}  // namespace
}  // namespace zvalue::screen
