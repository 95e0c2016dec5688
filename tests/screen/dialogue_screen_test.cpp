// The dialogue of the real program on a pseudo-terminal: prompts, results, the ways it ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <vector>

#include "screen/pty_screen.h"
#include "screen/under_wine.h"

namespace zvalue::screen {
namespace {

// Every CSI sequence (ESC [ parameters final) in what the program wrote.
std::vector<std::string> controlSequences(const std::string& written) {
  // A sequence runs from ESC [ to the first byte in 0x40..0x7e, its final byte: in ESC [ 1 ; 5 H
  // the scan starts at the 1 and stops at the H, so six bytes are kept and back() tells the kind
  // of sequence.
  std::vector<std::string> sequences;
  for (std::size_t at = written.find("\x1b["); at != std::string::npos;
       at = written.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < written.size() && (written[end] < 0x40 || written[end] > 0x7e)) ++end;
    // substr clamps the length, so a sequence cut off at the end of the output is kept as far as
    // it goes, and its last byte is then no final byte.
    sequences.push_back(written.substr(at, end + 1 - at));
  }
  return sequences;
}

// Answers the two prompts and waits for the result row.
void answer(PtyScreen& screen, std::string_view betta, std::string_view c) {
  // A failed ASSERT here leaves only this helper, not the test that called it; the caller goes on,
  // so its own checks of the rows must still tell a wrong screen.
  ASSERT_TRUE(screen.waitForRow(0, kBettaPrompt)) << screen.dump();
  screen.type(std::string(betta) + "\r");
  ASSERT_TRUE(screen.waitForRow(1, kCPrompt)) << screen.dump();
  screen.type(std::string(c) + "\r");
  // Any text on row 2 will do, so the same helper serves a value, kNoValue and kOutOfRange. It
  // counts on each answer fitting on its prompt's row, with no blank line typed between.
  ASSERT_TRUE(screen.waitUntil([&] { return !screen.row(2).empty(); })) << screen.dump();
}

TEST(DialogueScreen, ThirtyAndTenShowZAndWaitForAKey) {
  PtyScreen screen;
  answer(screen, "30", "10");
  EXPECT_EQ(screen.row(0), kBettaPrompt + "30");
  EXPECT_EQ(screen.row(1), kCPrompt + "10");
  EXPECT_EQ(screen.row(2), kZLabel + "-85.31");
  EXPECT_TRUE(screen.waitForCursor(3, 0)) << screen.dump();
  // Here the timeout is the wanted outcome: after 300 ms without a key the program must still be
  // there, waiting.
  EXPECT_EQ(screen.waitForExit(std::chrono::milliseconds(300)), kStillRunning);
  // Under wine the terminal's settings are wine's console's, not the program's.
  if (!underWine()) {
    // The mask must come out as zero, so all three flags have to be off: keys arrive one by one,
    // are not echoed by the terminal, and raise no signal.
    EXPECT_FALSE(screen.settingsNow().c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_FALSE(sameSettings(screen.settingsNow(), screen.settingsAtStart()));
  }

  screen.type("x");
  EXPECT_EQ(screen.waitForExit(), 0);
  if (!underWine()) {
    EXPECT_TRUE(sameSettings(screen.settingsNow(), screen.settingsAtStart()));
  }
  EXPECT_EQ(screen.row(2), kZLabel + "-85.31");
  EXPECT_EQ(screen.row(3), "");
  // The x was read by the program; left in the terminal's queue, it would turn up at whatever
  // reads the terminal next.
  EXPECT_EQ(screen.unreadInput(), 0);
}

TEST(DialogueScreen, ClearsTheScreenAndSetsNoColours) {
  PtyScreen screen;
  ASSERT_TRUE(screen.waitForRow(0, kBettaPrompt)) << screen.dump();
  // Columns count from 0 and the prompt takes 20 cells, so the first typed character goes to
  // column 20.
  EXPECT_EQ(screen.cursor().col, 20);
  screen.type("30\r10\r");
  ASSERT_TRUE(screen.waitForCursor(3, 0)) << screen.dump();
  screen.type("q");
  ASSERT_EQ(screen.waitForExit(), 0);
  // Under wine the bytes that clear the terminal are wine's console's.
  if (!underWine()) {
    // rfind with position 0 matches only at the start: cursor home and then erase screen must be
    // the very first bytes the program sends.
    EXPECT_EQ(screen.received().rfind("\x1b[H\x1b[2J", 0), 0u);
  }
  const std::vector<std::string> sequences = controlSequences(screen.received());
  // Without this, an empty list would let the loop below pass with nothing checked.
  EXPECT_FALSE(sequences.empty());
  for (const std::string& sequence : sequences) {
    EXPECT_NE(sequence.back(), 'm') << "a colour sequence (SGR) was sent";
    EXPECT_NE(sequence, "\x1b[3J") << "the scrollback was erased";
  }
}

TEST(DialogueScreen, BettaZeroHasNoValueWhateverC) {
  // A c of 0 is among the cases, so that zero over zero is covered as well as a plain zero betta.
  // Each case needs a PtyScreen of its own, as the key at the end finishes the run.
  for (std::string_view c : {"0", "5", "-7.5"}) {
    SCOPED_TRACE(c);
    PtyScreen screen;
    answer(screen, "0", c);
    EXPECT_EQ(screen.row(2), kNoValue);
    screen.type(" ");
    EXPECT_EQ(screen.waitForExit(), 0);
  }
}

TEST(DialogueScreen, OutOfRangeIsWrittenOnTheResultRow) {
  PtyScreen screen;
  answer(screen, "1e20", "0");
  EXPECT_EQ(screen.row(2), kOutOfRange);
  EXPECT_TRUE(screen.waitForCursor(3, 0)) << screen.dump();
  screen.type("x");
  EXPECT_EQ(screen.waitForExit(), 0);
}

TEST(DialogueScreen, TheFirstNumberOfALineIsTakenAndTheRestIgnored) {
  PtyScreen screen;
  ASSERT_TRUE(screen.waitForRow(0, kBettaPrompt)) << screen.dump();
  screen.type("30 10 junk\r");
  // The second prompt stands empty: the 10 left over from the first line is not carried over as
  // the answer for c, which has to be typed.
  ASSERT_TRUE(screen.waitForRow(1, kCPrompt)) << screen.dump();
  screen.type("10\r");
  ASSERT_TRUE(screen.waitForRow(2, kZLabel + "-85.31")) << screen.dump();
  EXPECT_EQ(screen.row(0), kBettaPrompt + "30 10 junk");
}

TEST(DialogueScreen, EmptyAndBlankLinesArePassedOverWithoutAnotherPrompt) {
  PtyScreen screen;
  ASSERT_TRUE(screen.waitForRow(0, kBettaPrompt)) << screen.dump();
  // Each Enter moves down a row without a new prompt: the empty line uses row 0, the blanks row 1,
  // and 30 lands on row 2. The c prompt is then on row 3, its empty line ends there, 10 lands on
  // row 4 and the result on row 5.
  screen.type("\r");
  ASSERT_TRUE(screen.waitForCursor(1, 0)) << screen.dump();
  screen.type("   \r");
  ASSERT_TRUE(screen.waitForCursor(2, 0)) << screen.dump();
  screen.type("30\r");
  ASSERT_TRUE(screen.waitForRow(3, kCPrompt)) << screen.dump();
  screen.type("\r10\r");
  ASSERT_TRUE(screen.waitForRow(5, kZLabel + "-85.31")) << screen.dump();
  EXPECT_EQ(screen.row(0), trimmed(kBettaPrompt));
  EXPECT_EQ(screen.row(1), "");
  EXPECT_EQ(screen.row(2), "30");
  EXPECT_EQ(screen.row(3), trimmed(kCPrompt));
  EXPECT_EQ(screen.row(4), "10");
}

TEST(DialogueScreen, EnterAsLineFeedOrCrLfIsOneEnter) {
  if (underWine()) GTEST_SKIP() << kTerminalKeysUnderWine;
  for (std::string_view enter : {"\n", "\r\n"}) {
    // The size names the case, 1 for LF and 2 for CR LF, since the characters themselves would not
    // show in a failure message.
    SCOPED_TRACE(enter.size());
    PtyScreen screen;
    ASSERT_TRUE(screen.waitForRow(0, kBettaPrompt)) << screen.dump();
    screen.type("30" + std::string(enter));
    ASSERT_TRUE(screen.waitForRow(1, kCPrompt)) << screen.dump();
    screen.type("10" + std::string(enter));
    // Were the LF of CR LF an Enter of its own, it would count as an empty line at the c prompt,
    // and the 10 and the result would each come one row lower.
    ASSERT_TRUE(screen.waitForRow(2, kZLabel + "-85.31")) << screen.dump();
    EXPECT_TRUE(screen.waitForCursor(3, 0)) << screen.dump();
    // An LF left over from the last Enter would be taken as the key that ends the final wait, and
    // the program would be gone by now.
    EXPECT_EQ(screen.waitForExit(std::chrono::milliseconds(200)), kStillRunning);
    screen.type("x");
    EXPECT_EQ(screen.waitForExit(), 0);
  }
}

TEST(DialogueScreen, AnInvalidNumberEndsTheRunOnTheNextRow) {
  struct Case {
    std::string_view keys;
    int messageRow;
  };
  // The message goes on the row below the bad line: abc fails on row 0 and is answered on row 1,
  // while 30 is accepted and 1e fails on row 1, so its message is on row 2. Unlike the text after
  // a space in "30 10 junk", the ",5" that touches the 12 makes the number invalid.
  for (const Case& test : {Case{"abc\r", 1}, Case{"12,5\r", 1}, Case{"30\r1e\r", 2}}) {
    SCOPED_TRACE(test.keys);
    PtyScreen screen;
    ASSERT_TRUE(screen.waitForRow(0, kBettaPrompt)) << screen.dump();
    screen.type(test.keys);
    EXPECT_EQ(waitForEndAfterMessage(screen), 1);
    EXPECT_EQ(screen.row(test.messageRow), kInvalidNumber) << screen.dump();
    EXPECT_EQ(screen.cursor().row, test.messageRow + 1);
    EXPECT_EQ(screen.cursor().col, 0);
    EXPECT_TRUE(sameSettings(screen.settingsNow(), screen.settingsAtStart()));
  }
}

TEST(DialogueScreen, AnyKeyEndsTheFinalWaitAsOneKey) {
  if (underWine()) GTEST_SKIP() << kTerminalKeysUnderWine;
  struct Case {
    const char* name;
    std::string_view keys;
  };
  // Ctrl-C is a key like the others here and gives status 0, not 255. Most cases are several bytes
  // that must be taken together: Ctrl-Up is six. Linux F1 has a second [ that is itself in the
  // range of final bytes, so a reader that stopped there would leave the A behind.
  const Case cases[] = {
      {"Ctrl-C", "\x03"},     {"Ctrl-Z", "\x1a"}, {"Enter", "\r"},
      {"Esc", "\x1b"},        {"Up", "\x1b[A"},   {"Ctrl-Up", "\x1b[1;5A"},
      {"F1 (SS3)", "\x1bOP"}, {"F5", "\x1b[15~"}, {"Linux F1", "\x1b[[A"},
      {"Alt+x", "\x1bx"},     {"Cyrillic", "ж"},  {"Alt+Up", "\x1b\x1b[A"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    PtyScreen screen;
    answer(screen, "30", "10");
    ASSERT_TRUE(screen.waitForCursor(3, 0)) << screen.dump();
    screen.type(test.keys);
    EXPECT_EQ(screen.waitForExit(), 0);
    EXPECT_EQ(screen.unreadInput(), 0) << "a byte of the key was left for the shell";
    EXPECT_EQ(screen.row(3), "") << "the key was echoed";
    EXPECT_TRUE(sameSettings(screen.settingsNow(), screen.settingsAtStart()));
  }
}

TEST(DialogueScreen, BreakKeyWhileTypingEndsWithCaretC) {
  if (underWine()) GTEST_SKIP() << kNoBreakKeyUnderWine;
  PtyScreen screen;
  ASSERT_TRUE(screen.waitForRow(0, kBettaPrompt)) << screen.dump();
  screen.type("12");
  // The echo is awaited first because the break key throws away keys not yet read; sent at once,
  // it could take the 12 with it.
  ASSERT_TRUE(screen.waitForRow(0, kBettaPrompt + "12")) << screen.dump();
  screen.type("\x1c");
  EXPECT_EQ(screen.waitForExit(), 255);
  EXPECT_EQ(screen.row(0), kBettaPrompt + "12^C");
  EXPECT_EQ(screen.row(1), "");
  EXPECT_EQ(screen.cursor().row, 1);
  EXPECT_EQ(screen.cursor().col, 0);
  EXPECT_TRUE(sameSettings(screen.settingsNow(), screen.settingsAtStart()));
}

TEST(DialogueScreen, BreakKeyDiscardsTheKeysWaitingBeforeIt) {
  if (underWine()) GTEST_SKIP() << kNoBreakKeyUnderWine;
  PtyScreen screen;
  ASSERT_TRUE(screen.waitForRow(0, kBettaPrompt)) << screen.dump();
  // All in one write, so the break key is already queued behind two complete answers. Neither may
  // be acted on: no 30 is echoed and no second prompt comes. The x after it must not be left
  // unread either.
  screen.type("30\r10\r\x1cx");
  EXPECT_EQ(screen.waitForExit(), 255);
  EXPECT_EQ(screen.row(0), kBettaPrompt + "^C") << screen.dump();
  EXPECT_EQ(screen.row(1), "");
  EXPECT_EQ(screen.unreadInput(), 0);
}

TEST(DialogueScreen, BreakKeyAtTheFinalWait) {
  if (underWine()) GTEST_SKIP() << kNoBreakKeyUnderWine;
  PtyScreen screen;
  answer(screen, "30", "10");
  ASSERT_TRUE(screen.waitForCursor(3, 0)) << screen.dump();
  screen.type("\x1c");
  EXPECT_EQ(screen.waitForExit(), 255);
  EXPECT_EQ(screen.row(2), kZLabel + "-85.31");
  // The result stays on row 2; ^C is written where the cursor waited, on row 3, and the cursor
  // ends on row 4.
  EXPECT_EQ(screen.row(3), "^C");
  EXPECT_EQ(screen.cursor().row, 4);
  EXPECT_TRUE(sameSettings(screen.settingsNow(), screen.settingsAtStart()));
}

TEST(DialogueScreen, InterruptAndQuitSignalsActAsTheBreakKey) {
  if (underWine()) GTEST_SKIP() << kNoBreakKeyUnderWine;
  for (int signal : {SIGINT, SIGQUIT}) {
    SCOPED_TRACE(signal);
    PtyScreen screen;
    ASSERT_TRUE(screen.waitForRow(0, kBettaPrompt)) << screen.dump();
    screen.type("7");
    ASSERT_TRUE(screen.waitForRow(0, kBettaPrompt + "7")) << screen.dump();
    screen.sendSignal(signal);
    EXPECT_EQ(screen.waitForExit(), 255);
    EXPECT_EQ(screen.row(0), kBettaPrompt + "7^C");
    EXPECT_TRUE(sameSettings(screen.settingsNow(), screen.settingsAtStart()));
  }
}

TEST(DialogueScreen, EndsAtOnceWhenTheTerminalGoesAway) {
  if (underWine()) GTEST_SKIP() << kNoHangUpUnderWine;
  PtyScreen screen;
  ASSERT_TRUE(screen.waitForRow(0, kBettaPrompt)) << screen.dump();
  screen.hangUp();
  // By the hang-up signal, or on finding the terminal gone before it came.
  const int status = screen.waitForExit();
  // Both forms of a hang-up pass: killed by the signal gives -SIGHUP, and a program that ends by
  // itself reports 128 + SIGHUP. With SIGHUP as 1 these are -1 and 129.
  EXPECT_TRUE(status == -SIGHUP || status == 128 + SIGHUP) << status;
}

// A terminal window closed under a login shell: the shell ends by the hang-up, and as it ends
// the program, which is ending too on finding the terminal gone, is sent SIGHUP and SIGCONT;
// a job control shell may send more SIGCONT. The program must then be gone, reaped here, with
// the status of a hang-up, not left running without a terminal. A leak checker that stops the
// process at exit loses that stop to a SIGCONT, and waits for it without end, where the
// program ends with the hang-up blocked: SIGCONT is sent again and again until the program has
// gone, and each round is one more chance at that.
TEST(DialogueScreen, EndsWhenTheTerminalGoesAwayWithItsShell) {
  if (underWine()) GTEST_SKIP() << kNoHangUpUnderWine;
  struct Case {
    const char* name;
    bool atTheResult;  // else at the first prompt
  };
  for (const Case& test : {Case{"at the first prompt", false}, Case{"at the result", true}}) {
    SCOPED_TRACE(test.name);
    for (int round = 0; round < 5; ++round) {
      ScreenOptions options;
      options.shellEndsAtHangUp = true;
      PtyScreen screen(options);
      if (test.atTheResult) {
        answer(screen, "30", "10");
        // Checked again here because a failed ASSERT inside answer() would not stop this round.
        ASSERT_EQ(screen.row(2), kZLabel + "-85.31") << screen.dump();
      } else {
        ASSERT_TRUE(screen.waitForRow(0, kBettaPrompt)) << screen.dump();
      }
      screen.hangUp();
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      int status;
      // A zero timeout makes each look a mere poll, so SIGCONT goes out in quick succession. The
      // loop leaves the last status behind: the program's own once it has ended, or kStillRunning
      // if the 10 seconds ran out.
      while ((status = screen.waitForExit(std::chrono::milliseconds(0))) == kStillRunning &&
             std::chrono::steady_clock::now() < end) {
        screen.sendSignal(SIGCONT);
      }
      ASSERT_TRUE(status == -SIGHUP || status == 128 + SIGHUP)
          << "round " << round << ": "
          << (status == kStillRunning ? "still running 10 s after the hang-up"
                                      : std::to_string(status));
    }
  }
}

TEST(DialogueScreen, WithoutATerminalSaysSoAndEndsWithStatus2) {
  const Detached run = runWithoutTerminal();
  EXPECT_EQ(run.status, 2);
  // Needed before the next check: for an empty string find gives npos and size() - 1 wraps round
  // to the same value, so the two would compare equal.
  ASSERT_FALSE(run.standardError.empty());
  // The first newline is also the last character, so the message is exactly one line.
  EXPECT_EQ(run.standardError.find('\n'), run.standardError.size() - 1) << run.standardError;
  // A Windows program names the console it needs.
  EXPECT_NE(run.standardError.find(underWine() ? "console" : "terminal"), std::string::npos)
      << run.standardError;
}

TEST(DialogueScreen, RedirectedStandardStreamsChangeNothing) {
  if (underWine())
    GTEST_SKIP() << "wine makes the terminal a console only where the standard streams are on it";
  ScreenOptions options;
  options.redirectStandardStreams = true;
  PtyScreen screen(options);
  // With the standard streams elsewhere, the prompts, keys and result must still go by way of the
  // terminal.
  answer(screen, "30", "10");
  EXPECT_EQ(screen.row(2), kZLabel + "-85.31");
  screen.type("x");
  EXPECT_EQ(screen.waitForExit(), 0);
}

TEST(DialogueScreen, KeysTypedBeforeTheStartAreKept) {
  ScreenOptions options;
  // Both answers are in the terminal's queue before the program changes its settings. A change
  // that also flushed the input, as tcsetattr does with TCSAFLUSH, would lose them and the result
  // would never show.
  options.typedBeforeStart = "30\r10\r";
  PtyScreen screen(options);
  ASSERT_TRUE(screen.waitForRow(2, kZLabel + "-85.31")) << screen.dump();
  EXPECT_EQ(screen.row(0), kBettaPrompt + "30");
  EXPECT_EQ(screen.row(1), kCPrompt + "10");
  screen.type("x");
  EXPECT_EQ(screen.waitForExit(), 0);
  EXPECT_TRUE(sameSettings(screen.settingsNow(), screen.settingsAtStart()));
}

}  // namespace
}  // namespace zvalue::screen
