// The console's screen operations as bytes and cursor positions, without a terminal.
#include "console/console_output.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zvalue::console {
namespace {

struct Screen {
  ScreenCursor cursor;
  std::string sent;
  TerminalBytes out{[this](std::string_view bytes) { sent += bytes; }};
  Charset charset;

  Screen(int rows, int columns) { resizeScreen(cursor, rows, columns); }
  std::string text(std::string_view cp866) {
    for (char c : cp866) appendCharacter(cursor, static_cast<unsigned char>(c), charset, out);
    return taken();
  }
  std::string takeBack() {
    appendTakeBack(cursor, out);
    return taken();
  }
  // What the last operation sent.
  std::string taken() {
    out.flush();
    return std::exchange(sent, {});
  }
  void expectAt(int row, int column) const {
    EXPECT_EQ(cursor.row, row);
    EXPECT_EQ(cursor.column, column);
  }
};

TEST(ConsoleOutput, ClearScreenHomesTheCursorAndErasesWithoutColours) {
  Screen s(25, 80);
  s.text("abc\r\n\n");
  appendClearScreen(s.cursor, s.out);
  EXPECT_EQ(s.taken(), "\x1b[H\x1b[2J");
  s.expectAt(0, 0);
}

TEST(ConsoleOutput, CodePage866GoesOutAsUtf8) {
  Screen s(25, 80);
  EXPECT_EQ(s.text("\x87\xad\xa0\xe7\xa5\xad\xa8\xa5 z= "), "Значение z= ");
  EXPECT_EQ(s.text("\xf0\xf1\xce\xb0\xfc\xff"), "Ёё╬░№\xc2\xa0");
  s.expectAt(0, 18);
}

TEST(ConsoleOutput, CrAndLfMoveTheCursorAndControlCharactersPutNothing) {
  Screen s(25, 80);
  EXPECT_EQ(s.text("ab\n"), "ab\n");
  s.expectAt(1, 2);
  EXPECT_EQ(s.text("\r"), "\r");
  s.expectAt(1, 0);
  EXPECT_EQ(s.text(std::string("\x07\x08\t\x1b\x7f\0", 6)), "");
  s.expectAt(1, 0);
}

TEST(ConsoleOutput, TheLastColumnMovesTheCursorToTheNextRowAtOnce) {
  Screen s(3, 4);
  EXPECT_EQ(s.text("abc"), "abc");
  s.expectAt(0, 3);
  EXPECT_EQ(s.text("d"), "d\r\n");
  s.expectAt(1, 0);
  EXPECT_EQ(s.text("efghijkl"), "efgh\r\nijkl\r\n");
  // At the bottom the terminal scrolls; the cursor stays on the bottom row.
  s.expectAt(2, 0);
  EXPECT_EQ(s.text("\r\n\r\n"), "\r\n\r\n");
  s.expectAt(2, 0);
}

TEST(ConsoleOutput, TakeBackBlanksTheCellBeforeTheCursor) {
  Screen s(25, 80);
  s.text("12");
  EXPECT_EQ(s.takeBack(), "\b \b");
  s.expectAt(0, 1);
}

TEST(ConsoleOutput, TakeBackAcrossTheRowBoundaryGoesToTheLastColumnAbove) {
  Screen s(25, 80);
  s.text(std::string(81, 'x'));
  s.expectAt(1, 1);
  s.takeBack();
  s.expectAt(1, 0);
  EXPECT_EQ(s.takeBack(), "\x1b[A\x1b[80G \x1b[80G");
  s.expectAt(0, 79);
  EXPECT_EQ(s.takeBack(), "\b \b");
  s.expectAt(0, 78);
}

TEST(ConsoleOutput, ACellScrolledOffTheTopIsLeftAlone) {
  Screen s(1, 5);
  s.text("12345");
  s.expectAt(0, 0);
  EXPECT_EQ(s.takeBack(), "");
  s.expectAt(0, 0);
}

TEST(ConsoleOutput, ResizeKeepsTheCursorOnTheScreenAndMissingSizesAre80By25) {
  Screen s(25, 80);
  s.text(std::string(70, 'x'));
  resizeScreen(s.cursor, 10, 40);
  s.expectAt(0, 39);
  EXPECT_EQ(s.text("y"), "y\r\n");
  s.expectAt(1, 0);
  resizeScreen(s.cursor, 0, 0);
  EXPECT_EQ(s.cursor.rows, 25);
  EXPECT_EQ(s.cursor.columns, 80);
}

// A line drawn again starts rowsUp rows up, on the cursor's row or on a fresh one, at the start
// of the row, and the rows kept follow; only the end blanks what is left behind.
TEST(ConsoleOutput, ARedrawStartsAtTheRowAskedForAndBlanksOnlyAtItsEnd) {
  struct Case {
    int rowsUp;
    const char* sent;
    int row;
  };
  const Case cases[] = {{0, "\r", 5}, {2, "\x1b[2A\r", 3}, {-1, "\n\r", 6}, {9, "\x1b[9A\r", 0}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.rowsUp);
    Screen s(10, 20);
    s.cursor.row = 5;
    s.cursor.column = 7;
    appendRedrawStart(s.cursor, test.rowsUp, s.out);
    EXPECT_EQ(s.taken(), test.sent);
    s.expectAt(test.row, 0);
    appendRedrawEnd(s.out);
    EXPECT_EQ(s.taken(), "\x1b[J");
  }
}

TEST(ConsoleOutput, AForgottenRowIsTheBottomOneUntilTheScreenIsCleared) {
  Screen s(10, 20);
  EXPECT_TRUE(s.cursor.rowKnown);
  forgetRow(s.cursor);
  EXPECT_FALSE(s.cursor.rowKnown);
  EXPECT_EQ(s.cursor.row, 9);
  appendClearScreen(s.cursor, s.out);
  EXPECT_TRUE(s.cursor.rowKnown);
  s.expectAt(0, 0);
}

// Whatever the buffer holds and however much is added, every byte reaches the sink once, in
// order, and never more than the buffer holds at a time but for a text longer than all of it.
TEST(ConsoleOutput, TheBufferHandsOnEverythingInOrder) {
  std::vector<std::size_t> pieces;
  std::string sent;
  TerminalBytes out([&](std::string_view bytes) {
    pieces.push_back(bytes.size());
    sent += bytes;
  });
  std::string expected;
  const std::size_t sizes[] = {1, TerminalBytes::kCapacity - 2, 2, TerminalBytes::kCapacity,
                               3, TerminalBytes::kCapacity + 5, 0, 7};
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    const std::string text(sizes[i], static_cast<char>('a' + i));
    out.append(text);
    expected += text;
  }
  out.flush();
  EXPECT_EQ(sent, expected);
  const std::vector<std::size_t> expectedPieces = {TerminalBytes::kCapacity - 1, 2,
                                                   TerminalBytes::kCapacity,     3,
                                                   TerminalBytes::kCapacity + 5, 7};
  EXPECT_EQ(pieces, expectedPieces);
  out.flush();
  EXPECT_EQ(pieces.size(), expectedPieces.size()) << "an empty buffer sends nothing";
}

// A cursor far out on a huge screen takes back with the longest column numbers.
TEST(ConsoleOutput, TakeBackOnAHugeScreen) {
  Screen s(99999, 99999);
  s.cursor.row = 5;
  EXPECT_EQ(s.takeBack(), "\x1b[A\x1b[99999G \x1b[99999G");
  s.expectAt(4, 99998);
}

}  // namespace
}  // namespace zvalue::console
