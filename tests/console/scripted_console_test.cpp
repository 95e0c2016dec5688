// The scripted console: the lines its reads make, the screen text it keeps, and its break.
#include "console/scripted_console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zvalue::console {
namespace {

// Gives ScriptedConsole a list of reads, each the bytes typed at one wait, and compares what
// readLine() returns with the text the screen keeps. readLine() and waitKey() take the reads in
// order, one each; when none is left, readLine() returns an empty line and still ends the row on
// the screen. The optional second argument is the index, from 0, of the read that the break
// interrupts; after it stopStatus() has a value and the screen no longer changes.
TEST(ScriptedConsole, EachReadTypesOneLineUpToItsFirstEnterThenTheInputEndsAsByEnter) {
  ScriptedConsole typed({"12\r34", "5", "6\n7"});
  EXPECT_EQ(typed.readLine(), "12\r\n");
  EXPECT_EQ(typed.readLine(), "5\r\n");
  EXPECT_EQ(typed.readLine(), "6\r\n");
  EXPECT_EQ(typed.readLine(), "");
  EXPECT_EQ(typed.readLine(), "");
  EXPECT_FALSE(typed.stopStatus());
  EXPECT_EQ(typed.screen(), "12\r\n5\r\n6\r\n\r\n\r\n");
}

TEST(ScriptedConsole, KeysAreDecodedAndEditedAsOnATerminal) {
  struct Case {
    const char* keys;
    const char* line;
  };
  // Some literals are split because a hex escape takes in each hex digit that follows: "\x1b3"
  // would be one escape, not Esc and a 3.
  const Case cases[] = {
      {"\xd0\xb4\xd0\xb0", "\xa4\xa0\r\n"},  // UTF-8 Cyrillic, to code page 866
      {"1\x1b[A2\x1bOP", "12\r\n"},          // an arrow and F1 put nothing
      {"123\b\x7f", "1\r\n"},                // BS and DEL take back
      {"12\x1b"
       "3",
       "3\r\n"},  // Esc takes back the whole line
      {"\x03\x1a"
       "4",
       "4\r\n"},  // Ctrl-C and Ctrl-Z put nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ScriptedConsole typed({c.keys});
    typed.write("> ");
    EXPECT_EQ(typed.readLine(), c.line);
    EXPECT_EQ(typed.screen(), std::string("> ") + c.line);
  }
}

TEST(ScriptedConsole, TheLineTypedBeforeIsTheTemplateOfTheNext) {
  // Ctrl-D copies "1" and Ctrl-F "23"; in the third read the 9 covers the 1 before "23" is copied.
  ScriptedConsole typed({"123", "\x04\x06", "9\x06"});
  EXPECT_EQ(typed.readLine(), "123\r\n");
  EXPECT_EQ(typed.readLine(), "123\r\n");
  EXPECT_EQ(typed.readLine(), "923\r\n");
}

TEST(ScriptedConsole, TheScreenIsClearedAndItsLastFinishedRowRead) {
  ScriptedConsole typed({});
  EXPECT_EQ(typed.lastRow(), "");
  typed.write("old\r\n");
  typed.clearScreen();
  EXPECT_EQ(typed.screen(), "");
  typed.write("a\r\nb\x07\r\nc");
  EXPECT_EQ(typed.screen(), "a\r\nb\r\nc");
  // The "c" has no line end yet, so the last finished row is "b"; the BEL after it was not kept.
  EXPECT_EQ(typed.lastRow(), "b");
  typed.write("\r\n");
  EXPECT_EQ(typed.lastRow(), "c");
}

TEST(ScriptedConsole, AWaitForAKeyTakesARead) {
  ScriptedConsole typed({"x", "7"});
  typed.waitKey();
  EXPECT_EQ(typed.readLine(), "7\r\n");
  // No read is left: the wait returns, adds no line end and is no break.
  typed.waitKey();
  EXPECT_EQ(typed.screen(), "7\r\n");
  EXPECT_FALSE(typed.stopStatus());
}

TEST(ScriptedConsole, TheBreakStopsTheRunAfterItsReadsKeys) {
  ScriptedConsole typed({"1", "23"}, 1);
  typed.write("p");
  EXPECT_EQ(typed.readLine(), "1\r\n");
  // The keys 2 and 3 are echoed before "^C", but the line was never ended, so nothing of it is
  // returned.
  EXPECT_EQ(typed.readLine(), "");
  EXPECT_EQ(typed.stopStatus(), kBreakStatus);
  typed.write("after");
  typed.clearScreen();
  EXPECT_EQ(typed.readLine(), "");
  EXPECT_EQ(typed.screen(), "p1\r\n23^C\r\n");
  typed.end(kBreakStatus);
  EXPECT_EQ(typed.endStatus(), kBreakStatus);
}

TEST(ScriptedConsole, TheBreakAtAWaitForAKey) {
  ScriptedConsole typed({"k"}, 0);
  typed.waitKey();
  EXPECT_EQ(typed.stopStatus(), kBreakStatus);
  // Unlike the keys of a line, the key of a wait is not echoed.
  EXPECT_EQ(typed.screen(), "^C\r\n");
}

}  // namespace
}  // namespace zvalue::console
