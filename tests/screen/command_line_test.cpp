// The program's arguments, run as a process without a terminal: --help and --version answer on
// standard output, anything else is a usage error.
#include <gtest/gtest.h>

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
            "zvalue (zvalue) 1.0.0\n"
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
