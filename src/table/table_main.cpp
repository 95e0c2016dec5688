// The program zvalue-table: reads pairs of betta and c, one pair a line, from files or standard
// input and writes one row of results a pair to standard output.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_charset.h"
#include "table/pair_line.h"
#include "table/table_row.h"

#ifndef ZVALUE_VERSION
#define ZVALUE_VERSION "0"
#endif

namespace zvalue::table {
namespace {

constexpr std::string_view kProgram = "zvalue-table";
constexpr int kInvalidLineStatus = 1;
constexpr int kTroubleStatus = 2;

// Longer lines are invalid and are passed over without being kept.
constexpr std::size_t kMaxLineLength = 1 << 16;
constexpr std::size_t kInputCapacity = 4 * kMaxLineLength;
// How much of a line a message shows.
constexpr std::size_t kShownLength = 200;

constexpr std::string_view kUsage =
    "Usage: zvalue-table [OPTION]... [FILE]...\n"
    "Evaluate z = ln(x^2) + (cos(x degrees) - betta^2) / cbrt(betta^2 + x) for each pair of\n"
    "numbers betta and c, one pair a line, as the zvalue dialogue does: x is 2 betta when betta\n"
    "equals c, betta when it is greater, cos(betta degrees) betta when it is smaller.\n"
    "\n"
    "With no FILE, or when FILE is -, read standard input. The two numbers of a line are\n"
    "separated by blanks, a tab or one comma; blank lines and lines starting with # are\n"
    "passed over. Each row holds betta and c as typed, the branch (equal, greater, smaller),\n"
    "x with the fewest digits (at most 12) that read back and z as the dialogue shows it.\n"
    "\n"
    "      --csv      write RFC 4180 CSV instead of tab-separated rows\n"
    "      --trace    add every step of the evaluation, as a decimal in the form of x and\n"
    "                 as its 48-bit pattern in hexadecimal\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "Exit status: 0 if every line was valid, 1 if some line was not, 2 if a file could not be\n"
    "read, the output could not be written, or an option was not known.\n";

void writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

void message(std::string_view text) {
  std::string line(kProgram);
  line += ": ";
  line += text;
  line += '\n';
  writeAll(STDERR_FILENO, line);
}

[[noreturn]] void usageError(std::string_view what) {
  std::string text(what);
  text += "\nTry 'zvalue-table --help' for more information.";
  message(text);
  _exit(kTroubleStatus);
}

// The line as a message shows it: control bytes and bytes that are not UTF-8 (in a UTF-8
// locale) as \xNN, cut after kShownLength bytes.
std::string shownText(std::string_view line, bool utf8, bool cut) {
  std::string out;
  if (line.size() > kShownLength) {
    line = line.substr(0, kShownLength);
    cut = true;
  }
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto byte = static_cast<unsigned char>(line[i]);
    bool plain = byte >= 32 && byte != 127;
    std::size_t length = 1;
    if (plain && byte >= 0x80 && utf8) {
      length = utf8SequenceLength(line, i);
      plain = length > 0;
    }
    if (plain) {
      out.append(line.substr(i, length));
      i += length - 1;
    } else {
      constexpr std::string_view kHex = "0123456789abcdef";
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  if (cut) out += "...";
  return out;
}

struct Run {
  RowFormat format;
  OutputBuffer out;
  int status = 0;

  void writeRow(const PairLine& line) {
    if (!out.hasRoomForRow() && !out.flush()) failedOutput();
    appendRow(out, format, line);
  }

  [[noreturn]] void failedOutput() {
    message(std::string("write error: ") + std::strerror(out.error));
    _exit(kTroubleStatus);
  }

  void invalidLine(std::string_view name, long number, std::string_view what, std::string_view text,
                   bool cut) {
    std::string line(name);
    line += ':';
    line += std::to_string(number);
    line += ": ";
    line += what;
    line += ": ";
    line += shownText(text, format.charset.utf8, cut);
    message(line);
    if (status < kInvalidLineStatus) status = kInvalidLineStatus;
  }

  void processLine(std::string_view name, long number, std::string_view line) {
    const PairLine pair = parsePairLine(line, format.charset.utf8);
    if (pair.kind == PairLine::skipped) return;
    if (pair.kind == PairLine::invalid) invalidLine(name, number, pair.what, line, false);
    writeRow(pair);
  }

  void tooLong(std::string_view name, long number, std::string_view start) {
    invalidLine(name, number, "line longer than 65536 bytes", start, true);
    PairLine invalid;
    invalid.kind = PairLine::invalid;
    writeRow(invalid);
  }

  // Reads the file in large blocks and hands on each line; a line beyond the limit is passed
  // over block by block, so that nothing grows with the input.
  void processFile(int fd, std::string_view name, std::vector<char>& buffer) {
    std::size_t begin = 0, end = 0;
    long number = 0;
    bool discarding = false;
    std::string longStart;
    for (;;) {
      const char* data = buffer.data();
      while (begin < end) {
        const void* found = std::memchr(data + begin, '\n', end - begin);
        if (found == nullptr) break;
        const auto newline = static_cast<std::size_t>(static_cast<const char*>(found) - data);
        ++number;
        if (discarding) {
          tooLong(name, number, longStart);
          discarding = false;
        } else if (newline - begin > kMaxLineLength) {
          tooLong(name, number, {data + begin, kShownLength});
        } else {
          processLine(name, number, {data + begin, newline - begin});
        }
        begin = newline + 1;
      }
      if (discarding) {
        begin = end = 0;
      } else if (end - begin > kMaxLineLength) {
        longStart.assign(data + begin, kShownLength);
        discarding = true;
        begin = end = 0;
      } else if (begin > 0) {
        std::memmove(buffer.data(), data + begin, end - begin);
        end -= begin;
        begin = 0;
      }

      // What is read so far is used up: its rows go out before waiting for more, so that a
      // pair typed on a terminal, or sent down a pipe, gets its row at once.
      if (out.size > 0 && !out.flush()) failedOutput();
      const ssize_t n = ::read(fd, buffer.data() + end, buffer.size() - end);
      if (n < 0) {
        if (errno == EINTR) continue;
        message(std::string(name) + ": " + std::strerror(errno));
        status = kTroubleStatus;
        return;
      }
      if (n == 0) break;
      end += static_cast<std::size_t>(n);
    }
    // A last line without a line end.
    if (discarding) {
      tooLong(name, number + 1, longStart);
    } else if (end > begin) {
      processLine(name, number + 1, {buffer.data() + begin, end - begin});
    }
  }
};

}  // namespace
}  // namespace zvalue::table

int main(int argc, char** argv) {
  using namespace zvalue::table;
  std::vector<std::string_view> files;
  RowFormat format;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (optionsEnded || argument == "-" || argument.empty() || argument[0] != '-') {
      files.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--csv") {
      format.csv = true;
    } else if (argument == "--trace") {
      format.trace = true;
    } else if (argument == "--help") {
      writeAll(STDOUT_FILENO, kUsage);
      return 0;
    } else if (argument == "--version") {
      writeAll(STDOUT_FILENO, "zvalue-table (zvalue) " ZVALUE_VERSION "\n");
      return 0;
    } else if (argument.substr(0, 2) == "--") {
      usageError("unrecognized option '" + std::string(argument) + "'");
    } else {
      usageError("invalid option -- '" + std::string(argument.substr(1, 1)) + "'");
    }
  }
  if (files.empty()) files.push_back("-");

  format.charset = zvalue::localeCharset();
  Run run;
  run.format = format;
  std::vector<char> buffer(kInputCapacity);
  appendHeader(run.out, run.format);
  for (std::string_view name : files) {
    if (name == "-") {
      run.processFile(STDIN_FILENO, "(standard input)", buffer);
      continue;
    }
    const int fd = ::open(std::string(name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      message(std::string(name) + ": " + std::strerror(errno));
      run.status = kTroubleStatus;
      continue;
    }
    run.processFile(fd, name, buffer);
    ::close(fd);
  }
  if (!run.out.flush()) run.failedOutput();
  return run.status;
}
