// Line editing, wrapping, scrolling and screen sizes of the real program on a pseudo-terminal.
#include <gtest/gtest.h>

#include "screen/pty_screen.h"
#include "screen/under_wine.h"

namespace zvalue::screen {
namespace {

constexpr int kPromptLength = 20;

// Types keys and then a marker key that shows, so that the screen is looked at only after the
// program has taken every key.
void typeAndSync(PtyScreen& screen, std::string_view keys, std::string_view expectedRow0) {
  screen.type(keys);
  ASSERT_TRUE(screen.waitForRow(0, kBettaPrompt + std::string(expectedRow0))) << screen.dump();
}

struct Started {
  PtyScreen screen;
  explicit Started(const ScreenOptions& options = {}) : screen(options) {
    EXPECT_TRUE(screen.waitForRow(0, kBettaPrompt)) << screen.dump();
  }
};

TEST(EditingScreen, BackspaceKeysTakeBackTheLastCharacter) {
  for (std::string_view key : {"\x7f", "\x08", "\x13"}) {
    SCOPED_TRACE(static_cast<int>(key[0]));
    Started run;
    typeAndSync(run.screen, "123", "123");
    run.screen.type(key);
    ASSERT_TRUE(run.screen.waitForRow(0, kBettaPrompt + "12")) << run.screen.dump();
    EXPECT_EQ(run.screen.cursor().col, kPromptLength + 2);
    typeAndSync(run.screen, std::string(key) + key + key + key + "5", "5");
    run.screen.type("\r");
    EXPECT_TRUE(run.screen.waitForRow(1, kCPrompt)) << run.screen.dump();
  }
}

TEST(EditingScreen, EscAndCtrlATakeBackTheWholeLine) {
  for (std::string_view key : {"\x1b", "\x01"}) {
    SCOPED_TRACE(static_cast<int>(key[0]));
    // Wine takes a lone ESC from a terminal for the start of a sequence that never ends.
    if (underWine() && key == "\x1b") continue;
    Started run;
    typeAndSync(run.screen, "123", "123");
    // The lone Esc is the Esc key although nothing follows it.
    run.screen.type(key);
    ASSERT_TRUE(run.screen.waitForRow(0, kBettaPrompt)) << run.screen.dump();
    EXPECT_EQ(run.screen.cursor().col, kPromptLength);
    typeAndSync(run.screen, "30", "30");
  }
}

TEST(EditingScreen, CtrlDAndCtrlFBringBackWhatWasTypedBefore) {
  Started run;
  PtyScreen& screen = run.screen;
  // Taken back on this line, then brought back.
  typeAndSync(screen, "12345\x7f\x7f\x7f", "12");
  typeAndSync(screen, "\x04", "123");
  typeAndSync(screen, "\x06", "12345");
  typeAndSync(screen, "\x06\x04", "12345");
  screen.type("\r");
  ASSERT_TRUE(screen.waitForRow(1, kCPrompt)) << screen.dump();
  // The previous line is the template, overwritten by what is typed.
  screen.type("9\x04");
  ASSERT_TRUE(screen.waitForRow(1, kCPrompt + "92")) << screen.dump();
  screen.type("\x01\x06");
  ASSERT_TRUE(screen.waitForRow(1, kCPrompt + "92345")) << screen.dump();
  EXPECT_EQ(screen.cursor().col, 17 + 5);
}

TEST(EditingScreen, KeysWithoutACharacterAndOtherControlKeysPutNothing) {
  if (underWine()) GTEST_SKIP() << kTerminalKeysUnderWine;
  struct Case {
    const char* name;
    std::string_view keys;
  };
  const Case cases[] = {
      {"Ctrl-C", "\x03"},       {"Ctrl-Z", "\x1a"},      {"Ctrl-Q", "\x11"},
      {"Ctrl-V", "\x16"},       {"Ctrl-O", "\x0f"},      {"Tab", "\t"},
      {"Up", "\x1b[A"},         {"Left", "\x1b[D"},      {"Home (SS3)", "\x1bOH"},
      {"F1 (SS3)", "\x1bOP"},   {"F12", "\x1b[24~"},     {"Shift-F3", "\x1b[1;2R"},
      {"Linux F2", "\x1b[[B"},  {"Alt+x", "\x1bx"},      {"Alt+ж", "\x1bж"},
      {"Alt+Up", "\x1b\x1b[A"}, {"lone C1", "\xc2\x9b"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Started run;
    typeAndSync(run.screen, "1", "1");
    // Alt+key is told by coming alone in a read: the next key is typed once it has been read.
    ASSERT_TRUE(run.screen.typeAndWaitUntilRead(test.keys)) << run.screen.dump();
    typeAndSync(run.screen, "2", "12");
    EXPECT_EQ(run.screen.cursor().col, kPromptLength + 2);
    run.screen.type("\r");
    ASSERT_TRUE(run.screen.waitForRow(1, kCPrompt)) << run.screen.dump();
  }
}

TEST(EditingScreen, CyrillicLettersAreEchoedAndReachTheLine) {
  Started run;
  typeAndSync(run.screen, "ж1Ё", "ж1Ё");
  run.screen.type("\r");
  EXPECT_EQ(waitForEndAfterMessage(run.screen), 1);
  EXPECT_EQ(run.screen.row(1), kInvalidNumber);
}

// The line read is the line shown: the minus sign is the minus, and every other character that
// code page 866 lacks is one cell ■ that no number holds.
TEST(EditingScreen, ACharacterCodePage866LacksIsShownAsTheCellTheLineHolds) {
  struct Case {
    const char* what;
    std::string_view keys;
    std::string_view shown;
    int status;
    int lastRow;
    std::string lastRowText;
  };
  const Case cases[] = {
      {"minus sign",
       "\u2212"
       "5\r1\r",
       "-5", 0, 2, kZLabel + "-5.63"},
      {"non-breaking hyphen",
       "2\u2011"
       "5\r",
       "2■5", 1, 1, std::string(kInvalidNumber)},
      {"emoji", "5\xf0\x9f\x98\x80\r", "5■", 1, 1, std::string(kInvalidNumber)},
      {"CJK", "中5\r", "■5", 1, 1, std::string(kInvalidNumber)},
      {"bytes that are no UTF-8", "5\xff\r", "5■", 1, 1, std::string(kInvalidNumber)},
      {"taken back",
       "\u20ac\x7f"
       "30\r10\r",
       "30", 0, 2, kZLabel + "-85.31"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    Started run;
    PtyScreen& screen = run.screen;
    screen.type(test.keys);
    ASSERT_TRUE(screen.waitForRow(test.lastRow, test.lastRowText)) << screen.dump();
    EXPECT_EQ(screen.row(0), kBettaPrompt + test.shown);
    if (test.status == 0) {
      screen.type("x");
      EXPECT_EQ(screen.waitForExit(), 0);
    } else {
      EXPECT_EQ(waitForEndAfterMessage(screen), test.status);
    }
  }
}

TEST(EditingScreen, ACellForALackingCharacterTakesOneOfThe126Places) {
  Started run;
  PtyScreen& screen = run.screen;
  screen.type(std::string(125, '0') +
              "\u20ac"
              "1");
  ASSERT_TRUE(screen.waitForRow(1, std::string(65, '0') + "■")) << screen.dump();
  ASSERT_TRUE(screen.waitForInputTaken());
  // The line is full: the 1 puts nothing, and a Backspace takes back the ■.
  screen.type(
      "\x7f"
      "2");
  EXPECT_TRUE(screen.waitForRow(1, std::string(65, '0') + "2")) << screen.dump();
}

TEST(EditingScreen, ALineHoldsAtMost126Characters) {
  Started run;
  PtyScreen& screen = run.screen;
  screen.type(std::string(130, '0'));
  // 20 + 126 = 146 cells: a full first row and 66 on the second.
  ASSERT_TRUE(screen.waitForRow(1, std::string(66, '0'))) << screen.dump();
  EXPECT_EQ(screen.row(0), kBettaPrompt + std::string(60, '0'));
  EXPECT_EQ(screen.cursor().row, 1);
  EXPECT_EQ(screen.cursor().col, 66);
  // Room again after a Backspace, for one character.
  screen.type(
      "\x7f"
      "12");
  ASSERT_TRUE(screen.waitForRow(1, std::string(65, '0') + "1")) << screen.dump();
  screen.type("\r5\r");
  EXPECT_TRUE(screen.waitForRow(3, kNoValue)) << screen.dump();
}

TEST(EditingScreen, TheCursorMovesToTheNextRowAsSoonAsTheLastColumnIsFilled) {
  if (underWine()) GTEST_SKIP() << kTakeBackInTwoStepsUnderWine;
  Started run;
  PtyScreen& screen = run.screen;
  screen.type(std::string(60, '7'));
  ASSERT_TRUE(screen.waitForCursor(1, 0)) << screen.dump();
  EXPECT_EQ(screen.row(0), kBettaPrompt + std::string(60, '7'));
  // Backspace into the last column of the row above blanks that cell and stays there.
  screen.type("\x7f");
  ASSERT_TRUE(screen.waitForCursor(0, 79)) << screen.dump();
  EXPECT_EQ(screen.row(0), kBettaPrompt + std::string(59, '7'));
  screen.type("\x7f");
  ASSERT_TRUE(screen.waitForCursor(0, 78)) << screen.dump();
  screen.type("12");
  ASSERT_TRUE(screen.waitForCursor(1, 0)) << screen.dump();
  EXPECT_EQ(screen.row(0), kBettaPrompt + std::string(58, '7') + "12");
  screen.type("3");
  ASSERT_TRUE(screen.waitForRow(1, "3")) << screen.dump();
  // Esc takes back both rows.
  screen.type("\x1b");
  ASSERT_TRUE(screen.waitForCursor(0, kPromptLength)) << screen.dump();
  EXPECT_EQ(screen.row(0), trimmed(kBettaPrompt));
  EXPECT_EQ(screen.row(1), "");
}

TEST(EditingScreen, WrapsAndScrollsAtTheBottomOfASmallScreen) {
  ScreenOptions options;
  options.rows = 3;
  options.columns = 20;
  PtyScreen screen(options);
  // The first prompt fills its row exactly: the cursor is on the next row at once.
  ASSERT_TRUE(screen.waitForRow(0, kBettaPrompt)) << screen.dump();
  ASSERT_TRUE(screen.waitForCursor(1, 0)) << screen.dump();
  screen.type("30\r");
  ASSERT_TRUE(screen.waitForRow(2, kCPrompt)) << screen.dump();
  screen.type("10\r");
  ASSERT_TRUE(screen.waitForRow(1, kZLabel + "-85.31")) << screen.dump();
  ASSERT_TRUE(screen.waitForCursor(2, 0)) << screen.dump();
  EXPECT_EQ(screen.row(0), kCPrompt + "10");
  EXPECT_EQ(screen.row(2), "");
}

TEST(EditingScreen, FillingTheBottomRowScrollsAtOnce) {
  if (underWine()) GTEST_SKIP() << kTakeBackInTwoStepsUnderWine;
  ScreenOptions options;
  options.rows = 2;
  options.columns = 30;
  PtyScreen screen(options);
  ASSERT_TRUE(screen.waitForRow(0, kBettaPrompt)) << screen.dump();
  screen.type("\r" + std::string(30, '0'));
  ASSERT_TRUE(screen.waitForRow(0, std::string(30, '0'))) << screen.dump();
  ASSERT_TRUE(screen.waitForCursor(1, 0)) << screen.dump();
  // Backspace goes back up into the scrolled row.
  screen.type("\x7f");
  ASSERT_TRUE(screen.waitForCursor(0, 29)) << screen.dump();
  EXPECT_EQ(screen.row(0), std::string(29, '0'));
}

TEST(EditingScreen, AWiderScreenWrapsAtItsOwnWidth) {
  if (underWine()) GTEST_SKIP() << kEchoBetweenReadsUnderWine;
  ScreenOptions options;
  options.rows = 40;
  options.columns = 132;
  PtyScreen screen(options);
  ASSERT_TRUE(screen.waitForRow(0, kBettaPrompt)) << screen.dump();
  screen.type(std::string(126, '0'));
  ASSERT_TRUE(screen.waitForRow(1, std::string(14, '0'))) << screen.dump();
  EXPECT_EQ(screen.row(0), kBettaPrompt + std::string(112, '0'));
  screen.type(std::string(15, '\x7f'));
  ASSERT_TRUE(screen.waitForCursor(0, 131)) << screen.dump();
  EXPECT_EQ(screen.row(1), "");
  EXPECT_EQ(screen.row(0), kBettaPrompt + std::string(111, '0'));
}

TEST(EditingScreen, FollowsAResize) {
  Started run;
  PtyScreen& screen = run.screen;
  screen.resize(25, 30);
  // The size is read again before the next echo.
  screen.type(std::string(12, '0'));
  ASSERT_TRUE(screen.waitForRow(1, "00")) << screen.dump();
  EXPECT_EQ(screen.row(0), kBettaPrompt + std::string(10, '0'));
  EXPECT_EQ(screen.cursor().row, 1);
  EXPECT_EQ(screen.cursor().col, 2);
}

TEST(EditingScreen, AScreenThatReportsNoSizeIsTaken80By25) {
  ScreenOptions options;
  options.rows = 25;
  options.columns = 80;
  options.reportNoSize = true;
  PtyScreen screen(options);
  ASSERT_TRUE(screen.waitForRow(0, kBettaPrompt)) << screen.dump();
  screen.type(std::string(60, '0'));
  ASSERT_TRUE(screen.waitForCursor(1, 0)) << screen.dump();
}

// Keys are told by their bytes, not by how the reads fall.
TEST(EditingScreen, KeysTypedAheadInOneReadAreEachTheirOwnKey) {
  if (underWine()) GTEST_SKIP() << kEchoBetweenReadsUnderWine;
  Started run;
  PtyScreen& screen = run.screen;
  // Esc before a digit is the Esc key, not Alt+3: the line is 34.
  screen.type(
      "12\x1b"
      "34\r");
  ASSERT_TRUE(screen.waitForRow(1, kCPrompt)) << screen.dump();
  EXPECT_EQ(screen.row(0), kBettaPrompt + "34");
  // A read that begins with Esc and goes on is Esc and the keys after it.
  screen.type(
      "\x1b"
      "10\r");
  ASSERT_TRUE(screen.waitForCursor(3, 0)) << screen.dump();
  EXPECT_EQ(screen.row(1), kCPrompt + "10");
  EXPECT_EQ(screen.row(2).rfind(kZLabel, 0), 0u) << screen.dump();
}

// Esc, and then a key in a read of its own: the Esc key and then that key, not Alt+key, which a
// terminal sends in one write; so whether the key comes within the wait for the rest of a
// sequence or after it. The line is 3, as the screen shows. (How long the bytes of one key may
// lie apart is TerminalConsole.* in the unit tests, on a clock of their own.)
TEST(EditingScreen, EscAndAKeyInTwoReadsAreEscAndThenTheKey) {
  if (underWine()) GTEST_SKIP() << kTerminalKeysUnderWine;
  Started run;
  PtyScreen& screen = run.screen;
  typeAndSync(screen, "9", "9");
  ASSERT_TRUE(screen.typeAndWaitUntilRead("\x1b")) << screen.dump();
  screen.type("3");
  ASSERT_TRUE(screen.waitForRow(0, kBettaPrompt + "3")) << screen.dump();
  EXPECT_EQ(screen.cursor().col, kPromptLength + 1);
  screen.type("\r10\r");
  EXPECT_TRUE(screen.waitForRow(2, kZLabel + "-1.30")) << screen.dump();
}

}  // namespace
}  // namespace zvalue::screen
