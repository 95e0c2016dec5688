// The program zvalue-table: reads pairs of betta and c, one pair a line, from files or standard
// input and writes one row of results a pair to standard output.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "charset/charset.h"
#include "io/descriptors.h"
#include "io/write_fully.h"
#include "messages/messages.h"
#include "table/pair_line.h"
#include "table/table_run.h"
#include "table/table_session.h"
#include "zvalue_version.h"

namespace zvalue::table {
namespace {

constexpr std::string_view kProgram = "zvalue-table";
constexpr std::size_t kInputCapacity = 4 * kMaxRecordBytes;

// TRANSLATORS: the help is written in two parts, and on Windows a sentence on the console goes
// in between.
constexpr std::string_view kUsage = translatable(
    "Usage: zvalue-table [OPTION]... [FILE]...\n"
    "Evaluate z = ln(x^2) + (cos(x degrees) - betta^2) / cbrt(betta^2 + x) for each pair of\n"
    "numbers betta and c, one pair a line, as the zvalue dialogue does: x is 2 betta when betta\n"
    "equals c, betta when it is greater, cos(betta degrees) betta when it is smaller.\n"
    "\n"
    "With no FILE, or when FILE is -, read standard input. ");
#if defined(_WIN32)
// The end of standard input typed in a Windows console.
constexpr std::string_view kUsageConsole = translatable(
    "Typed in a console, it ends with\n"
    "Ctrl-Z and Enter at the start of a line. ");
#endif
constexpr std::string_view kUsageRest = translatable(
    "The two numbers of a line are\n"
    "separated by blanks, a tab, one comma or one semicolon, and may be quoted as in CSV; a\n"
    "quoted field may go on over several lines. A comma is the decimal point in quotes and in\n"
    "lines separated by semicolons or tabs. A byte order mark, a first line whose two fields\n"
    "are names (they begin with a letter or _), blank lines and lines starting with # are\n"
    "passed over. Each row holds betta and c as typed, the branch (equal, greater, smaller),\n"
    "x with the fewest digits (at most 12) that read back and z as the dialogue shows it.\n"
    "Its own tables read back as they are, rows marked invalid staying invalid.\n"
    "\n"
    "      --csv           write RFC 4180 CSV instead of tab-separated rows\n"
    "      --decimal-comma\n"
    "                      write CSV as spreadsheets with a decimal comma do: semicolons\n"
    "                      between the cells and a decimal comma in the numbers\n"
    "      --fields=B,C    read betta from field B and c from field C of each line,\n"
    "                      counted from 1 as cut -f does, and pass over the other fields;\n"
    "                      fields are separated by tabs if the line has one, else by\n"
    "                      semicolons, else by commas, else by blanks\n"
    "      --trace         add every step of the evaluation, as a decimal in the form of\n"
    "                      x and as its 48-bit pattern in hexadecimal\n"
    "      --help          display this help and exit\n"
    "      --version       output version information and exit\n"
    "\n"
    "Exit status: 0 if every line was valid, 1 if some line was not, 2 if a file could not be\n"
    "read, the output could not be written, or an option was not known.\n");

constexpr std::string_view kVersion =
    "zvalue-table (zvalue) " ZVALUE_VERSION "\n" ZVALUE_COPYRIGHT
    "\n"
    "This is free software; see the source for copying conditions. There is NO warranty.\n";

void message(std::string_view text) {
  std::string line(kProgram);
  line += ": ";
  line += text;
  line += '\n';
  writeFully(STDERR_FILENO, line);
}

[[noreturn]] void failedOutput(int error) {
  message(withArguments(translated("write error: %s"), {errorText(error)}));
  _exit(kTroubleStatus);
}

[[noreturn]] void usageError(const std::string& what) {
  message(what + "\n" + translated("Try 'zvalue-table --help' for more information."));
  _exit(kTroubleStatus);
}

// Rows to standard output, which waits for them when it is slow, and messages to standard
// error; the program ends with status 2 when its output cannot be written.
struct StandardStreams final : TableSink {
  void rows(std::string_view bytes) override {
    if (const int error = writeFully(STDOUT_FILENO, bytes)) failedOutput(error);
  }
  void message(std::string_view line) override { writeFully(STDERR_FILENO, line); }
  void note(std::string_view) override {}
};

bool isOutput(const std::optional<FileIdentity>& output, int fd) {
  if (!output) return false;
  const std::optional<FileIdentity> input = regularFileIdentity(fd);
  return input && sameFile(*input, *output);
}

// Feeds the session the file in large blocks; gives false when it could not be read to its end.
bool feedFile(TableSession& session, int fd, std::string_view name, std::vector<char>& buffer) {
  zvalue::InputReader input(fd);
  for (;;) {
    const long n = input.read(buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      message(std::string(name) + ": " + errorText(errno));
      session.endInput(true);
      return false;
    }
    if (n == 0) break;
    session.feed({buffer.data(), static_cast<std::size_t>(n)});
  }
  session.endInput();
  return true;
}

// The long options; each may be given by any prefix that no other one shares.
struct LongOption {
  std::string_view name;
  bool hasArgument;
};
// runTable acts on the name, and its last branch takes whatever is left for version, so a name
// added here needs a branch there.
constexpr LongOption kLongOptions[] = {
    {"csv", false},  {"decimal-comma", false}, {"fields", true},
    {"help", false}, {"trace", false},         {"version", false},
};

// "B,C": two field numbers from 1.
bool readFieldList(std::string_view list, int& betta, int& c) {
  // Takes digits off the front of list. No digits and 0 both leave field at 0 and fail, so "0,2"
  // and ",2" are refused.
  const auto number = [&](int& field) {
    field = 0;
    std::size_t digits = 0;
    // Seven digits keep field below 10,000,000, well inside int. An eighth stays in list and fails
    // the next test: of "12345678,1" the 8 is met where the comma should be.
    while (!list.empty() && list[0] >= '0' && list[0] <= '9' && digits < 7) {
      field = field * 10 + (list[0] - '0');
      list.remove_prefix(1);
      ++digits;
    }
    return field > 0;
  };
  if (!number(betta) || !list.starts_with(',')) return false;
  list.remove_prefix(1);
  return number(c) && list.empty();
}

void writeOrFail(std::string_view text) {
  if (const int error = writeFully(STDOUT_FILENO, text)) failedOutput(error);
}

// The long option that argument, "--NAME" or "--NAME=VALUE", names by its name or by a prefix
// that no other option shares.
const LongOption& findLongOption(std::string_view argument, const LineRules& rules) {
  const std::size_t equals = argument.find('=');
  const std::string_view name = argument.substr(2, equals - 2);
  const LongOption* option = nullptr;
  std::string possibilities;
  int matches = 0;
  for (const LongOption& candidate : kLongOptions) {
    if (candidate.name == name) {
      option = &candidate;
      matches = 1;
      break;
    }
    if (candidate.name.starts_with(name)) {
      option = &candidate;
      ++matches;
      possibilities += " '--" + std::string(candidate.name) + "'";
    }
  }
  if (matches == 0) {
    usageError(withArguments(translated("unrecognized option '%s'"), {shownText(argument, rules)}));
  }
  if (matches > 1) {
    usageError(withArguments(translated("option '%s' is ambiguous; possibilities:%s"),
                             {shownText(argument.substr(0, equals), rules), possibilities}));
  }
  return *option;
}

// The value of the option: after its "=", or the next argument, which i then passes; none for
// an option that takes none.
std::string_view optionValue(const LongOption& option, std::string_view argument, int argc,
                             char** argv, int& i) {
  const std::string full = "--" + std::string(option.name);
  const std::size_t equals = argument.find('=');
  if (equals != std::string_view::npos) {
    if (!option.hasArgument) {
      usageError(withArguments(translated("option '%s' doesn't allow an argument"), {full}));
    }
    return argument.substr(equals + 1);
  }
  if (!option.hasArgument) return {};
  if (i + 1 == argc) {
    usageError(withArguments(translated("option '%s' requires an argument"), {full}));
  }
  return argv[++i];
}

// Sets what the option asks for; gives the text that --help and --version write instead of a
// table.
std::optional<std::string> takeOption(const LongOption& option, std::string_view value,
                                      const LineRules& rules, TableOptions& options) {
  if (option.name == "csv") {
    if (options.form == TableForm::tabs) options.form = TableForm::csv;
  } else if (option.name == "decimal-comma") {
    options.form = TableForm::decimalComma;
  } else if (option.name == "trace") {
    options.trace = true;
  } else if (option.name == "fields") {
    if (!readFieldList(value, options.bettaField, options.cField)) {
      usageError(withArguments(translated("invalid argument '%s' for '--fields'"),
                               {shownText(value, rules)}) +
                 "\n" +
                 translated("The argument is two field numbers from 1, as in --fields=1,2."));
    }
  } else if (option.name == "help") {
    std::string usage = translated(kUsage);
#if defined(_WIN32)
    usage += translated(kUsageConsole);
#endif
    usage += translated(kUsageRest);
    return usage;
  } else {
    return std::string(kVersion);
  }
  return std::nullopt;
}

// The command line, in order, into options and files (standard input when none is named); gives
// the text to write instead of a table when an option asks for one. A wrong option ends the
// program.
std::optional<std::string> readArguments(int argc, char** argv, const LineRules& rules,
                                         TableOptions& options,
                                         std::vector<std::string_view>& files) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (optionsEnded || argument == "-" || argument.empty() || argument[0] != '-') {
      files.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (argument[1] != '-') {
      usageError(withArguments(translated("invalid option -- '%s'"),
                               {shownText(argument.substr(1, 1), rules)}));
    }
    const LongOption& option = findLongOption(argument, rules);
    const std::string_view value = optionValue(option, argument, argc, argv, i);
    if (std::optional<std::string> text = takeOption(option, value, rules, options)) return text;
  }
  if (files.empty()) files.push_back("-");
  return std::nullopt;
}

// Each file in turn into the session; gives kTroubleStatus when one could not be opened or read
// to its end, or is the output itself, else 0.
int feedFiles(TableSession& session, const std::vector<std::string_view>& files,
              const LineRules& rules) {
  int status = 0;
  const std::optional<FileIdentity> output = zvalue::regularFileIdentity(STDOUT_FILENO);
  std::vector<char> buffer(kInputCapacity);
  for (std::string_view file : files) {
    const bool standardInput = file == "-";
    const std::string name =
        standardInput ? translated("(standard input)") : shownText(file, rules);
    const int fd = standardInput ? STDIN_FILENO : zvalue::openForReading(std::string(file).c_str());
    if (fd < 0) {
      message(name + ": " + errorText(errno));
      status = kTroubleStatus;
      continue;
    }
    if (isOutput(output, fd)) {
      message(name + ": " + translated("input file is output file"));
      status = kTroubleStatus;
    } else {
      session.beginInput(name);
      if (!feedFile(session, fd, name, buffer)) status = kTroubleStatus;
    }
    if (!standardInput) ::close(fd);
  }
  return status;
}

int runTable(int argc, char** argv) {
  zvalue::useBinaryStandardStreams();
  TableOptions options;
  options.charset = zvalue::localeCharset();
  zvalue::startMessages(options.charset);
  const LineRules rules{options.charset.utf8, options.charset.c1Controls, 0, 0};
  std::vector<std::string_view> files;
  if (const std::optional<std::string> text = readArguments(argc, argv, rules, options, files)) {
    writeOrFail(*text);
    return 0;
  }

  StandardStreams streams;
  TableSession session(options, streams);
  const int status = feedFiles(session, files, rules);
  return std::max(status, session.end(status == kTroubleStatus));
}

}  // namespace
}  // namespace zvalue::table

#if defined(_WIN32)
// The wide command line, so that a file name in any script is opened as it was given.
int wmain(int argc, wchar_t** argv) {
  // runTable keeps views into these strings, so they must be complete before the first pointer is
  // taken and must live until runTable returns.
  std::vector<std::string> arguments = zvalue::utf8Arguments(argc, argv);
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  return zvalue::table::runTable(argc, pointers.data());
}
#else
int main(int argc, char** argv) {
  return zvalue::table::runTable(argc, argv);
}
#endif
