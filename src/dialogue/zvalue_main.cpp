// The program zvalue: one dialogue on the console that asks for betta and c, shows z and waits
// for a key. --help and --version answer on standard output without touching the terminal.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "charset/charset.h"
#include "charset/shown_text.h"
#include "console/console.h"
#include "dialogue/dialogue_flow.h"
#include "io/descriptors.h"
#include "io/write_fully.h"
#include "messages/messages.h"
#include "zvalue_version.h"

namespace zvalue {
namespace {

constexpr int kUsageStatus = 2;

// The help text, around the console's name and its break key (console.h). It differs on
// Windows, where the dialogue runs in a console, which may be a window of its own, and the zip
// brings a README in place of the manual pages; each platform's parts are whole texts, so that
// each is translated as a whole.
// TRANSLATORS: the help is written in parts, around the console's name and its break key.
#if defined(_WIN32)
constexpr std::string_view kUsageStart = translatable(
    "Usage: zvalue [--help | --version]\n"
    "Ask on the console for an angle betta in degrees and a number c, and show\n"
    "z = ln(x^2) + (cos(x degrees) - betta^2) / cbrt(betta^2 + x) with two decimals, where x\n"
    "is 2 betta when betta equals c, betta when it is greater, cos(betta degrees) betta when\n"
    "it is smaller. The prompts are in Russian; the dialogue uses ");
constexpr std::string_view kUsageExit = translatable(
    "Exit status: 0 after a normal run, 1 for a line without a valid number, 2 without a\n"
    "console or for a wrong argument, 255 after the break key.\n"
    "Started from Explorer, in a console window of its own, it waits for a key after the\n"
    "message of an invalid number too, so that the window stays until it is read.\n"
    "More in README.txt, which comes with zvalue.exe.\n");
#else
constexpr std::string_view kUsageStart = translatable(
    "Usage: zvalue [--help | --version]\n"
    "Ask on the terminal for an angle betta in degrees and a number c, and show\n"
    "z = ln(x^2) + (cos(x degrees) - betta^2) / cbrt(betta^2 + x) with two decimals, where x\n"
    "is 2 betta when betta equals c, betta when it is greater, cos(betta degrees) betta when\n"
    "it is smaller. The prompts are in Russian; the dialogue uses ");
constexpr std::string_view kUsageExit = translatable(
    "Exit status: 0 after a normal run, 1 for a line without a valid number, 2 without a\n"
    "terminal or for a wrong argument, 255 after the break key.\n"
    "The manual: man zvalue\n");
#endif
// TRANSLATORS: the break key's name starts the first line, in a column of 27 characters.
constexpr std::string_view kUsageEnd = translatable(
    "break: write ^C and end the run\n"
    "After the result, any key ends the run; Ctrl-C is an ordinary key.\n"
    "\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n");
constexpr std::string_view kUsageKeys = translatable(
    ",\n"
    "never standard input or output.\n"
    "\n"
    "Keys while a number is typed (at most 126 characters):\n"
    "  Backspace, Ctrl-H, Ctrl-S  take back the last character\n"
    "  Esc, Ctrl-A                take back the whole line\n"
    "  Ctrl-D                     bring back one character of the line typed before\n"
    "  Ctrl-F                     bring back the rest of the line typed before\n"
    "  Enter                      end the line\n"
    "  ");

constexpr std::string_view kVersion =
    "zvalue (zvalue) " ZVALUE_VERSION "\n" ZVALUE_COPYRIGHT
    "\n"
    "This is free software; see the source for copying conditions. There is NO warranty.\n";

// --help or --version, on standard output; any other argument is a usage error. Returns the
// exit status.
int answerArguments(int argc, char** argv) {
  useBinaryStandardStreams();
  const Charset charset = localeCharset();
  startMessages(charset);
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument != "--help" && argument != "--version") {
      // Its control bytes as \xNN, so that none of them acts on the terminal.
      const std::string line =
          "zvalue: " +
          withArguments(translated("unknown argument '%s'; try 'zvalue --help'"),
                        {shownText(argument, charset.utf8, charset.c1Controls)}) +
          "\n";
      writeFully(STDERR_FILENO, line);
      return kUsageStatus;
    }
  }
  std::string usage = translated(kUsageStart);
  usage += translated(console::kConsoleName);
  usage += translated(kUsageKeys);
  usage += console::kBreakKeyName;
  usage.append(std::max<std::size_t>(27 - console::kBreakKeyName.size(), 1), ' ');
  usage += translated(kUsageEnd);
  usage += translated(kUsageExit);
  const int error =
      writeFully(STDOUT_FILENO, std::string_view(argv[1]) == "--help" ? usage : kVersion);
  if (error != 0) {
    const std::string line =
        "zvalue: " + withArguments(translated("write error: %s"), {errorText(error)}) + "\n";
    writeFully(STDERR_FILENO, line);
    return kUsageStatus;
  }
  return 0;
}

// The dialogue on the platform's console, which is given back at the end.
int runOnTheConsole() {
  const console::OpenedConsole opened = console::openConsole();
  if (!opened.console) {
    writeFully(STDERR_FILENO, opened.failure);
    return console::kNoTerminalStatus;
  }
  const int status = runDialogue(*opened.console);
  opened.console->end(status);
  // A console that waits for a key as it ends (a Windows console of the program's own) may be
  // broken meanwhile.
  return opened.console->stopStatus().value_or(status);
}

}  // namespace
}  // namespace zvalue

int main(int argc, char** argv) {
  if (argc > 1) return zvalue::answerArguments(argc, argv);
  return zvalue::runOnTheConsole();
}
