// The console's screen operations as bytes and cursor positions, without a terminal.
#include "console/console_output.h"

#include <gtest/gtest.h>

#include <string>

namespace zvalue {
namespace {

struct Screen {
  ScreenCursor cursor;
  TerminalBytes out;
  Charset charset;

  Screen(int rows, int columns) { resizeScreen(cursor, rows, columns); }
  std::string text(std::string_view cp866) {
    out.size = 0;
    for (char c : cp866) appendCharacter(cursor, static_cast<unsigned char>(c), charset, out);
    return std::string(out.view());
  }
  std::string takeBack() {
    out.size = 0;
    appendTakeBack(cursor, out);
    return std::string(out.view());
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
  EXPECT_EQ(std::string(s.out.view()).substr(s.out.size - 7), "\x1b[H\x1b[2J");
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

TEST(ConsoleOutput, EveryCellFitsTheRoomKeptForIt) {
  Screen s(99999, 99999);
  s.cursor.row = 5;
  EXPECT_LE(s.takeBack().size(), TerminalBytes::kMostPerCell);
  s.cursor.column = s.cursor.columns - 1;
  EXPECT_LE(s.text("\xdb").size(), TerminalBytes::kMostPerCell);
}

}  // namespace
}  // namespace zvalue
