// The real program over a slow link (slow_link.h), each way delayed by 0, 150 or 600 ms with some
// jitter: after typing, a resize or a continue, the line shown is the line that Enter reads.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "screen/pty_screen.h"
#include "screen/under_wine.h"

namespace zvalue::screen {
namespace {

// Both prompts begin with it.
constexpr std::string_view kPromptStart = "Введите ";

// The first cells of a row, blanks added where it is shorter.
std::string firstCells(std::string_view row, int cells) {
  std::string text;
  int taken = 0;
  for (const char ch : row) {
    const bool starts = (static_cast<unsigned char>(ch) & 0xc0) != 0x80;
    if (starts && taken++ == cells) break;
    text += ch;
  }
  for (; taken < cells; ++taken) text += ' ';
  return text;
}

// The line as the screen shows it: from the nearest row at or above the cursor that begins with
// a prompt down to the cursor, every row before the cursor's as wide as the screen.
std::string shownLine(const PtyScreen& screen, int columns) {
  const VTermPos at = screen.cursor();
  int start = at.row;
  while (start >= 0 && screen.row(start).rfind(kPromptStart, 0) != 0) --start;
  if (start < 0) return "(no prompt)";
  std::string text;
  for (int row = start; row < at.row; ++row) text += firstCells(screen.row(row), columns);
  return text + firstCells(screen.row(at.row), at.col);
}

int rowsWithAPrompt(const PtyScreen& screen, int rows) {
  int count = 0;
  for (int row = 0; row < rows; ++row) count += screen.row(row).rfind(kPromptStart, 0) == 0;
  return count;
}

// Text anywhere on the screen.
bool showsText(PtyScreen& screen, int rows, const std::string& text) {
  return screen.waitUntil([&] {
    for (int row = 0; row < rows; ++row) {
      if (screen.row(row).find(text) != std::string::npos) return true;
    }
    return false;
  });
}

// A bound that a correct program meets with room to spare over the slowest link: each step
// takes a few round trips and, at most, the longest wait for the cursor's answer.
constexpr std::chrono::seconds kStepBound{20};

class SlowLinkScreen : public testing::TestWithParam<int> {
 protected:
  ScreenOptions options(int rows, int columns) const {
    ScreenOptions options;
    options.rows = rows;
    options.columns = columns;
    options.link = LinkOptions{std::chrono::milliseconds(GetParam()),
                               std::chrono::milliseconds(GetParam() / 4),
                               static_cast<std::uint32_t>(GetParam() + 1)};
    return options;
  }
  // The screen shows line once nothing travels any more, with one prompt on it.
  static bool settlesOn(PtyScreen& screen, int rows, int columns, const std::string& line) {
    return screen.waitUntil(
        [&] { return shownLine(screen, columns) == line && rowsWithAPrompt(screen, rows) == 1; },
        kStepBound);
  }
};

// Keys come in pieces, some while the echo of others is on its way back; Backspace too.
TEST_P(SlowLinkScreen, TypingShowsTheLineThatIsRead) {
  PtyScreen screen(options(10, 80));
  ASSERT_TRUE(settlesOn(screen, 10, 80, std::string(kBettaPrompt))) << screen.dump();
  for (const std::string_view keys : {"12", "3", "45x", "\x7f", "67"}) screen.type(keys);
  ASSERT_TRUE(settlesOn(screen, 10, 80, kBettaPrompt + "1234567")) << screen.dump();
  screen.type("\r1\r");
  EXPECT_TRUE(showsText(screen, 10, kZLabel + "-132440052.08")) << screen.dump();
}

// A wrapped line, the screen made narrower (libvterm cuts the rows, and puts the cursor where a
// terminal that reflows would not) and then wider, with keys between: each time the line is
// shown once, from its first row, as Enter reads it.
TEST_P(SlowLinkScreen, AResizeShowsTheLineThatIsRead) {
  if (underWine()) GTEST_SKIP() << "wine reports no resize";
  const std::string digits = "1234567890123456789012345";
  PtyScreen screen(options(12, 30));
  ASSERT_TRUE(settlesOn(screen, 12, 30, std::string(kBettaPrompt))) << screen.dump();
  screen.type(digits);
  ASSERT_TRUE(settlesOn(screen, 12, 30, kBettaPrompt + digits)) << screen.dump();
  screen.resize(12, 12);
  ASSERT_TRUE(screen.waitForLinkIdle());
  ASSERT_TRUE(settlesOn(screen, 12, 12, kBettaPrompt + digits)) << screen.dump();
  screen.type(std::string(17, '\x7f'));
  ASSERT_TRUE(settlesOn(screen, 12, 12, kBettaPrompt + "12345678")) << screen.dump();
  screen.resize(12, 40);
  ASSERT_TRUE(screen.waitForLinkIdle());
  ASSERT_TRUE(settlesOn(screen, 12, 40, kBettaPrompt + "12345678")) << screen.dump();
  screen.type("\r1\r");
  EXPECT_TRUE(showsText(screen, 12, kZLabel + "-2853338155.90")) << screen.dump();
}

// Stopped, the shell writes below the line, continued: the line is shown again on the cursor's
// row, and it is the line read.
TEST_P(SlowLinkScreen, AContinueShowsTheLineThatIsRead) {
  if (underWine()) GTEST_SKIP() << "Unix signals and job control, which wine does not pass on";
  PtyScreen screen(options(10, 80));
  ASSERT_TRUE(settlesOn(screen, 10, 80, std::string(kBettaPrompt))) << screen.dump();
  screen.type("3");
  ASSERT_TRUE(settlesOn(screen, 10, 80, kBettaPrompt + "3")) << screen.dump();
  screen.sendSignal(SIGTSTP);
  ASSERT_TRUE(screen.waitForStop());
  screen.setSettings(screen.settingsAtStart());
  screen.writeAsShell("\r\n$ fg\r\n");
  ASSERT_TRUE(screen.waitForRow(1, "$ fg")) << screen.dump();
  screen.sendSignal(SIGCONT);
  ASSERT_TRUE(screen.waitUntil([&] { return screen.row(2) == kBettaPrompt + "3"; }, kStepBound))
      << screen.dump();
  ASSERT_TRUE(screen.waitForLinkIdle());
  EXPECT_EQ(shownLine(screen, 80), kBettaPrompt + "3") << screen.dump();
  screen.type("\r10\r");
  EXPECT_TRUE(showsText(screen, 10, kZLabel + "-1.30")) << screen.dump();
}

INSTANTIATE_TEST_SUITE_P(Delays, SlowLinkScreen, testing::Values(0, 150, 600),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "ms";
                         });

}  // namespace
}  // namespace zvalue::screen
