// make run's start of zvalue (tools/run-zvalue) on a pseudo-terminal: a status other than 0 is
// said in words under the dialogue, and the run itself ends with 0, which make takes as done.
#include <gtest/gtest.h>

#include <string>

#include "screen/pty_screen.h"
#include "screen/under_wine.h"

namespace zvalue::screen {
namespace {

TEST(RunStatus, MakeRunSaysWhatTheProgramsStatusMeansAndEndsWithZero) {
  if (underWine()) GTEST_SKIP() << "make run starts the native program";
  struct Case {
    const char* typed;
    const char* said;  // the row under the dialogue, "" for none
  };
  const Case cases[] = {
      {"30\r10\rx", ""},
      {"abc\r", "zvalue ended with status 1: the number was not valid"},
      {"12\x1c", "zvalue ended with status 255: the break key ended the run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    ScreenOptions options;
    options.command = {ZVALUE_SOURCE_DIR "/tools/run-zvalue", programUnderTest()};
    PtyScreen screen(options);
    ASSERT_TRUE(screen.waitForRow(0, kBettaPrompt)) << screen.dump();
    screen.type(c.typed);
    EXPECT_EQ(screen.waitForExit(), 0) << screen.dump();
    const int row = screen.cursor().row - (*c.said != '\0' ? 1 : 0);
    EXPECT_EQ(screen.row(row), c.said) << screen.dump();
    EXPECT_EQ(screen.row(row + 1), "") << screen.dump();
  }
}

}  // namespace
}  // namespace zvalue::screen
