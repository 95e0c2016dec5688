// The program's arguments, run as a process without a terminal: --help and --version answer on
// standard output, anything else is a usage error.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "screen/pty_screen.h"
#include "screen/under_wine.h"

namespace zvalue::screen {
namespace {

constexpr int kUsageStatus = 2;

// Without a controlling terminal the dialogue could not start: an answer shows that the
// terminal was not touched.
TEST(CommandLine, HelpTellsWhatTheProgramDoesItsKeysAndWhereTheManualIs) {
  const Detached run = runWithoutTerminal({"--help"});
  EXPECT_EQ(run.status, 0) << run.standardError;
  EXPECT_EQ(run.standardError, "");
  const std::string& help = run.standardOutput;
  EXPECT_EQ(help.rfind("Usage: zvalue", 0), 0u) << help;
  // The break key of the Windows console is Ctrl-Break, and the zip for Windows brings a README
  // in place of the manual pages.
  const char* breakKey = underWine() ? "Ctrl-Break" : "Ctrl-\\";
  const char* manual = underWine() ? "README.txt" : "man zvalue";
  const char* notThere = underWine() ? "terminal" : "console";
  for (const char* part : {"betta", "Backspace", "Esc", "Ctrl-D", "Ctrl-F", "Enter", breakKey,
                           "--version", manual}) {
    EXPECT_NE(help.find(part), std::string::npos) << part << "\n" << help;
  }
  EXPECT_EQ(help.find(notThere), std::string::npos) << help;
  ASSERT_FALSE(help.empty());
  EXPECT_EQ(help.back(), '\n');
}

TEST(CommandLine, VersionGivesTheVersionAndTheCopyright) {
  const Detached run = runWithoutTerminal({"--version"});
  EXPECT_EQ(run.status, 0) << run.standardError;
  EXPECT_EQ(run.standardError, "");
  EXPECT_EQ(run.standardOutput,
            "zvalue (zvalue) " ZVALUE_PROJECT_VERSION "\n"
            "Copyright (C) 2026 zvalue developers\n"
            "This is free software; see the source for copying conditions. There is NO "
            "warranty.\n");
}

TEST(CommandLine, AnyOtherArgumentIsOneLineNamingHelp) {
  struct Case {
    std::vector<std::string> arguments;
    const char* named;
  };
  const Case cases[] = {
      {{"x"}, "x"}, {{"-h"}, "-h"},           {{"--helpx"}, "--helpx"},          {{"--"}, "--"},
      {{""}, ""},   {{"--help", "30"}, "30"}, {{"--version", "--csv"}, "--csv"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.named);
    const Detached run = runWithoutTerminal(test.arguments);
    EXPECT_EQ(run.status, kUsageStatus);
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(run.standardError,
              "zvalue: unknown argument '" + std::string(test.named) + "'; try 'zvalue --help'\n");
  }
}

// Bytes that would act on the terminal are shown as \xNN: the message neither sets the window's
// title nor clears the screen, and a character of the locale stays as it is.
TEST(CommandLine, AnUnknownArgumentsControlBytesAreShownAsHex) {
  struct Case {
    std::string argument;
    std::string shown;
  };
  const Case cases[] = {
      {"a\x1b]2;TITLE\x07\x1b[2J", "a\\x1b]2;TITLE\\x07\\x1b[2J"},
      {"tab\tcr\rdel\x7f", "tab\\x09cr\\x0ddel\\x7f"},
      {"c1 \xc2\x9b"
       "2J",
       "c1 \\xc2\\x9b2J"},
      {"not UTF-8 \xff\xd0", "not UTF-8 \\xff\\xd0"},
      {"жЁ−", "жЁ−"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.shown);
    // wine hands a Windows program its arguments in the ANSI code page, where bytes beyond
    // ASCII become other characters or '?' before the program sees them.
    const bool ascii = std::all_of(test.argument.begin(), test.argument.end(),
                                   [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
    if (underWine() && !ascii) continue;
    const std::string message =
        "zvalue: unknown argument '" + test.shown + "'; try 'zvalue --help'";
    EXPECT_EQ(runWithoutTerminal({test.argument}).standardError, message + "\n");
    ScreenOptions options;
    options.arguments = {test.argument};
    PtyScreen screen(options);
    EXPECT_EQ(screen.waitForExit(), kUsageStatus);
    EXPECT_EQ(screen.row(0), message) << screen.dump();
    EXPECT_EQ(screen.cursor().row, 1);
  }
}

TEST(CommandLine, AWriteErrorIsStatus2WithAMessage) {
  for (const char* argument : {"--help", "--version"}) {
    SCOPED_TRACE(argument);
    const Detached run = runWithoutTerminal({argument}, "/dev/full");
    EXPECT_EQ(run.status, kUsageStatus);
    EXPECT_EQ(run.standardError, "zvalue: write error: No space left on device\n");
  }
}

}  // namespace
}  // namespace zvalue::screen
