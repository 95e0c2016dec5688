// Signals sent to the real program during a prompt: the terminal's settings come back, and a
// stopped program goes on where it was.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "screen/pty_screen.h"
#include "screen/tmux_pane.h"
#include "screen/under_wine.h"

namespace zvalue::screen {
namespace {

void startTyping(PtyScreen& screen, std::string_view typed) {
  ASSERT_TRUE(screen.waitForRow(0, kBettaPrompt)) << screen.dump();
  screen.type(typed);
  ASSERT_TRUE(screen.waitForRow(0, kBettaPrompt + typed)) << screen.dump();
  ASSERT_FALSE(sameSettings(screen.settingsNow(), screen.settingsAtStart()));
}

bool inRawMode(const termios& settings) {
  return !(settings.c_lflag & (ICANON | ECHO | ISIG));
}

// SIGCONT after a stop: the program runs again, in raw mode.
void continueInRawMode(PtyScreen& screen) {
  screen.sendSignal(SIGCONT);
  ASSERT_TRUE(screen.waitForStop(false));
  EXPECT_TRUE(screen.waitUntil([&] { return inRawMode(screen.settingsNow()); }));
}

// The pair typed was out of range; a key ends the run normally, the settings as they were.
void endAtOutOfRange(PtyScreen& screen) {
  ASSERT_TRUE(screen.waitForRow(2, kOutOfRange)) << screen.dump();
  screen.type("x");
  EXPECT_EQ(screen.waitForExit(), 0);
  EXPECT_TRUE(sameSettings(screen.settingsNow(), screen.settingsAtStart()));
}

void expectEndedBySignalWithTheTerminalBack(int signal) {
  SCOPED_TRACE(strsignal(signal));
  PtyScreen screen;
  startTyping(screen, "12");
  screen.sendSignal(signal);
  // Ended by the signal itself, as a parent sees it (a shell shows 128 + n).
  EXPECT_EQ(screen.waitForExit(), -signal);
  EXPECT_TRUE(sameSettings(screen.settingsNow(), screen.settingsAtStart()));
}

TEST(SignalScreen, SignalsThatEndTheRunGiveTheTerminalBackFirst) {
  if (underWine()) GTEST_SKIP() << kNoSignalsUnderWine;
  for (const int signal :
       {SIGHUP, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGPIPE, SIGXCPU, SIGXFSZ,
        SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) {
    expectEndedBySignalWithTheTerminalBack(signal);
  }
}

// Under wine too, which ends a Windows program by them and gives the terminal back.
TEST(SignalScreen, RealTimeSignalsEndTheRunLikeTheOthers) {
  for (const int signal : {SIGRTMIN, SIGRTMAX}) expectEndedBySignalWithTheTerminalBack(signal);
}

// The line is kept across the stop: "1e" and then "20" make 1e20, which is out of range.
TEST(SignalScreen, StopSignalsGiveTheTerminalBackAndTheLineGoesOn) {
  if (underWine()) GTEST_SKIP() << kNoSignalsUnderWine;
  for (const int signal : {SIGTSTP, SIGTTIN, SIGTTOU}) {
    SCOPED_TRACE(strsignal(signal));
    PtyScreen screen;
    startTyping(screen, "1e");
    screen.sendSignal(signal);
    ASSERT_TRUE(screen.waitForStop());
    EXPECT_TRUE(sameSettings(screen.settingsNow(), screen.settingsAtStart()));
    continueInRawMode(screen);
    screen.type("20");
    ASSERT_TRUE(screen.waitForRow(0, kBettaPrompt + "1e20")) << screen.dump();
    screen.type("\r0\r");
    endAtOutOfRange(screen);
  }
}

// SIGSTOP cannot be caught: SIGCONT alone puts raw mode back, after a shell has had the
// terminal in its own settings meanwhile; keys typed while stopped are kept.
TEST(SignalScreen, ContinuingAfterStopPutsRawModeBackAndKeepsTheKeysTyped) {
  if (underWine()) GTEST_SKIP() << kNoSignalsUnderWine;
  PtyScreen screen;
  startTyping(screen, "1e");
  screen.sendSignal(SIGSTOP);
  ASSERT_TRUE(screen.waitForStop());
  screen.type("2");
  ASSERT_TRUE(screen.waitUntil([&] { return screen.unreadInput() == 1; }));
  screen.setSettings(screen.settingsAtStart());
  screen.sendSignal(SIGCONT);
  ASSERT_TRUE(screen.waitForStop(false));
  ASSERT_TRUE(screen.waitForRow(0, kBettaPrompt + "1e2")) << screen.dump();
  EXPECT_TRUE(inRawMode(screen.settingsNow()));
  screen.type("0\r0\r");
  endAtOutOfRange(screen);
}

// Stopped, the screen cleared by the shell, then fg: the prompt and the line so far are shown
// again where the shell left the cursor, and the cursor stands behind them.
TEST(SignalScreen, ContinuingShowsThePromptAndTheLineAgain) {
  if (underWine()) GTEST_SKIP() << kNoSignalsUnderWine;
  struct Case {
    const char* name;
    int stop;
    bool atTheSecondPrompt;  // after betta = 3
    const char* result;      // of the line 123 and, at the first prompt, c = 10
  };
  const Case cases[] = {
      {"SIGTSTP", SIGTSTP, false, "-600.45"},
      {"SIGSTOP", SIGSTOP, false, "-600.45"},
      {"SIGTSTP at the second prompt", SIGTSTP, true, "-1.30"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    PtyScreen screen;
    const std::string_view prompt = test.atTheSecondPrompt ? kCPrompt : kBettaPrompt;
    const int promptCells = test.atTheSecondPrompt ? 17 : 20;
    ASSERT_TRUE(screen.waitForRow(0, kBettaPrompt)) << screen.dump();
    if (test.atTheSecondPrompt) {
      screen.type("3\r");
      ASSERT_TRUE(screen.waitForRow(1, kCPrompt)) << screen.dump();
    }
    screen.type("12");
    ASSERT_TRUE(screen.waitForRow(test.atTheSecondPrompt ? 1 : 0, prompt + "12")) << screen.dump();
    screen.sendSignal(test.stop);
    ASSERT_TRUE(screen.waitForStop());
    screen.setSettings(screen.settingsAtStart());
    screen.writeAsShell("\x1b[H\x1b[2J$ fg\r\nzvalue\r\n");
    ASSERT_TRUE(screen.waitForRow(1, "zvalue")) << screen.dump();
    screen.sendSignal(SIGCONT);
    ASSERT_TRUE(screen.waitForRow(2, prompt + "12")) << screen.dump();
    EXPECT_TRUE(screen.waitForCursor(2, promptCells + 2)) << screen.dump();
    EXPECT_EQ(screen.row(0), "$ fg");
    EXPECT_EQ(screen.row(1), "zvalue");
    // What the screen shows is what is read: 123.
    screen.type(test.atTheSecondPrompt ? "3\r" : "3\r10\r");
    EXPECT_TRUE(screen.waitUntil([&] {
      return screen.row(3) == kZLabel + test.result || screen.row(4) == kZLabel + test.result;
    })) << screen.dump();
    EXPECT_EQ(screen.row(2), prompt + "123");
  }
}

TEST(SignalScreen, BreakAfterAStopStillEndsWithCaretC) {
  if (underWine()) GTEST_SKIP() << kNoSignalsUnderWine;
  PtyScreen screen;
  startTyping(screen, "7");
  screen.sendSignal(SIGTSTP);
  ASSERT_TRUE(screen.waitForStop());
  continueInRawMode(screen);
  screen.type("\x1c");
  EXPECT_EQ(screen.waitForExit(), 255);
  EXPECT_EQ(screen.row(0), kBettaPrompt + "7^C");
  EXPECT_TRUE(sameSettings(screen.settingsNow(), screen.settingsAtStart()));
}

// A stop and a continue with nothing written meanwhile: the line, over two rows, is drawn again
// from its first row at once, with no copy of it below.
TEST(SignalScreen, ContinuingWithTheCursorInPlaceDrawsAWrappedLineFromItsFirstRow) {
  if (underWine()) GTEST_SKIP() << kNoSignalsUnderWine;
  PtyScreen screen;
  std::string digits;
  for (int i = 0; i < 99; ++i) digits += static_cast<char>('0' + (i + 1) % 10);
  ASSERT_TRUE(screen.waitForRow(0, kBettaPrompt)) << screen.dump();
  screen.type(digits);
  ASSERT_TRUE(screen.waitForRow(1, digits.substr(60))) << screen.dump();
  for (const int stop : {SIGSTOP, SIGTSTP}) {
    SCOPED_TRACE(strsignal(stop));
    screen.sendSignal(stop);
    ASSERT_TRUE(screen.waitForStop());
    const std::size_t before = screen.received().size();
    screen.sendSignal(SIGCONT);
    // The redraw ends by blanking what is behind the line.
    ASSERT_TRUE(screen.waitUntil([&] {
      return screen.received().find("\x1b[J", before) != std::string::npos;
    })) << screen.dump();
    EXPECT_EQ(screen.row(0), kBettaPrompt + digits.substr(0, 60)) << screen.dump();
    EXPECT_EQ(screen.row(1), digits.substr(60));
    EXPECT_EQ(screen.row(2), "");
    EXPECT_TRUE(screen.waitForCursor(1, 39)) << screen.dump();
  }
}

// The state letter of a process as /proc tells it ('S' asleep, as in a wait), or '?'.
char processState(int pid) {
  FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (file == nullptr) return '?';
  char state = '?';
  if (std::fscanf(file, "%*d (%*[^)]) %c", &state) != 1) state = '?';
  std::fclose(file);
  return state;
}

// Stopped: 'T', or 't' where a tracer such as strace watches it.
bool isStopped(int pid) {
  const char state = processState(pid);
  return state == 'T' || state == 't';
}

// The row the cursor is on.
std::string cursorRow(const TmuxPane& pane) {
  const std::vector<std::string> rows = pane.rows();
  const TmuxPane::Cursor at = pane.cursor();
  return at.row >= 0 && static_cast<std::size_t>(at.row) < rows.size() ? rows[at.row]
                                                                       : std::string();
}

bool atShellPrompt(const TmuxPane& pane) {
  return pane.waitUntil([&] { return cursorRow(pane) == "$"; });
}

bool lineShown(const TmuxPane& pane) {
  return pane.waitUntil([&] { return cursorRow(pane) == kBettaPrompt + "123"; });
}

// Starts the program from the shell of the pane and types 123 at its first prompt; its pid.
int startAndType123(TmuxPane& pane) {
  if (!atShellPrompt(pane)) return -1;
  pane.type(std::string(programUnderTest()) + "\r");
  if (!pane.waitUntil([&] { return cursorRow(pane) == trimmed(kBettaPrompt); })) return -1;
  pane.type("123");
  if (!lineShown(pane)) return -1;
  return pane.childPid();
}

// What the screen shows is what is read: 123, then c = 10.
void expectTheLineRead(TmuxPane& pane) {
  pane.type("\r10\r");
  EXPECT_TRUE(pane.waitUntil([&] {
    for (const std::string& row : pane.rows()) {
      if (row == kZLabel + "-600.45") return true;
    }
    return false;
  })) << pane.dump();
}

// In an interactive bash: stopped, sent on in the background, and back in the foreground with
// fg: the prompt and the line are there at once, before any key. Either its read of a line
// typed for the shell stops it again in the background, and the shell's fg continues it; or it
// still runs there, and the shell's fg gives it the terminal without a continue. The shell
// brings each about, not timing: wait holds it until the program has stopped on the line typed
// meanwhile; and a command line typed whole while the program is stopped sends it on, waits
// until it sleeps in its wait for the terminal, then runs fg with no key typed since.
TEST(SignalScreen, BackInTheForegroundTheLineIsShownBeforeTheNextKey) {
  if (underWine()) GTEST_SKIP() << kNoSignalsUnderWine;
  struct Case {
    const char* name;
    int stop;
    const char* goOn;   // the shell's command that continues it in the background
    bool stoppedAgain;  // by its read in the background, else running there at the fg
  };
  const Case cases[] = {
      {"TSTP, bg, stopped again by its read", SIGTSTP, "bg", true},
      {"STOP, bg, stopped again by its read", SIGSTOP, "bg", true},
      {"TSTP, bg, running at the fg", SIGTSTP, "bg", false},
      {"STOP, kill -CONT, running at the fg", SIGSTOP, "kill -CONT %1", false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    TmuxPane pane(24, 80, true);
    const int pid = startAndType123(pane);
    ASSERT_GT(pid, 0) << pane.dump();
    kill(pid, test.stop);
    ASSERT_TRUE(atShellPrompt(pane)) << pane.dump();
    const std::string goOn = test.goOn;
    if (test.stoppedAgain) {
      pane.type(goOn + "; wait %1\r");
      ASSERT_TRUE(pane.waitUntil([&] { return !isStopped(pid); })) << pane.dump();
      pane.type("true\r");
      ASSERT_TRUE(pane.waitUntil([&] { return isStopped(pid) && cursorRow(pane) == "$"; }))
          << pane.dump();
      pane.type("fg\r");
    } else {
      pane.type(goOn + "; until [[ $(</proc/" + std::to_string(pid) +
                "/stat) == *') S '* ]]; do sleep 0.01; done; fg\r");
    }
    EXPECT_TRUE(lineShown(pane)) << pane.dump();
    expectTheLineRead(pane);
  }
}

// Whether the shell says the job stopped after the fg typed last, with its prompt below.
bool stoppedAfterTheLastFg(const TmuxPane& pane) {
  const std::vector<std::string> rows = pane.rows();
  std::size_t row = rows.size();
  while (row > 0 && rows[row - 1] != "$ fg") --row;
  if (row == 0) return false;
  const bool stopped = std::any_of(
      rows.begin() + static_cast<std::ptrdiff_t>(row), rows.end(), [](const std::string& text) {
        return text.starts_with("[1]+") && text.find("Stopped") != std::string::npos;
      });
  return stopped && cursorRow(pane) == "$";
}

// fg typed in one go while the program runs in the background, round after round: the keys of
// the fg wake its wait for the terminal, and whether its read of them comes before the shell
// has given it the terminal or after, the prompt and the line are there before any key. A read
// that stops it as the shell is in the midst of its fg, having taken the job to be running, is
// left stopped, as any program would be, since that fg sends no continue; the shell says so,
// and a second fg continues it.
TEST(SignalScreen, FgTypedWhileTheProgramRunsInTheBackgroundShowsTheLine) {
  if (underWine()) GTEST_SKIP() << kNoSignalsUnderWine;
  TmuxPane pane(24, 80, true);
  const int pid = startAndType123(pane);
  ASSERT_GT(pid, 0) << pane.dump();
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    kill(pid, round % 2 == 0 ? SIGTSTP : SIGSTOP);
    ASSERT_TRUE(atShellPrompt(pane)) << pane.dump();
    pane.type("bg\r");
    // Sleeping in its wait for the terminal, with the keys of bg taken by the shell.
    ASSERT_TRUE(pane.waitUntil([&] { return processState(pid) == 'S'; })) << pane.dump();
    pane.type("fg\r");
    ASSERT_TRUE(pane.waitUntil([&] {
      return cursorRow(pane) == kBettaPrompt + "123" || stoppedAfterTheLastFg(pane);
    })) << pane.dump();
    if (cursorRow(pane) != kBettaPrompt + "123") {
      pane.type("fg\r");
      ASSERT_TRUE(lineShown(pane)) << pane.dump();
    }
  }
  expectTheLineRead(pane);
}

}  // namespace
}  // namespace zvalue::screen
