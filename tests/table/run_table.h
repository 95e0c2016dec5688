// Runs zvalue-table as a process, with its standard input from a file and what it writes
// collected from files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zvalue::table_test {

struct TableRun {
  int status;  // the exit status, or -signal
  std::string out;
  std::string err;
};

// The program from ZVALUE_TABLE_PROGRAM in the environment when it is set, else the one built
// with the tests. The environment holds PATH and the given variables only. Standard output is
// appended to outputPath when it is given (out stays empty then); standard input is the file
// inputPath when given, else a file holding input. Files the program writes are limited to
// kMostWritten bytes, so that a run that never stops writing ends (with -SIGXFSZ).
inline constexpr long kMostWritten = 16 << 20;
TableRun runTable(const std::vector<std::string>& arguments, std::string_view input,
                  const std::vector<std::string>& environment = {"LC_ALL=C.UTF-8"},
                  const char* outputPath = nullptr, const char* inputPath = nullptr);

// zvalue-table with standard output on a pipe set to O_NONBLOCK, read a block at a time with a
// pause after each, so that the program finds the pipe full again and again.
TableRun runTableIntoSlowPipe(const std::vector<std::string>& arguments, std::string_view input);

// zvalue-table with pipes on its standard input and output, fed and read a piece at a time.
class PipedTable {
 public:
  PipedTable();
  ~PipedTable();
  PipedTable(const PipedTable&) = delete;
  PipedTable& operator=(const PipedTable&) = delete;

  void send(std::string_view text);
  // Takes in output until it ends with the text; false after the timeout.
  bool waitForOutputEnding(std::string_view text, int timeoutMilliseconds = 5000);
  const std::string& output() const { return output_; }
  // Closes standard input and returns the exit status.
  int finish();

 private:
  int pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string output_;
};

// A file with the given contents, removed with the object.
class ScratchFile {
 public:
  explicit ScratchFile(std::string_view contents);
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The header row of tab-separated output.
inline constexpr std::string_view kHeader = "betta\tc\tbranch\tx\tz\n";

// The message of an invalid line: "zvalue-table: WHERE: WHAT: TEXT".
inline std::string lineMessage(std::string_view where, std::string_view what,
                               std::string_view text) {
  return "zvalue-table: " + std::string(where) + ": " + std::string(what) + ": " +
         std::string(text) + "\n";
}

// UTF-8 text in the bytes of a charset, as iconv converts it.
std::string converted(const char* charset, std::string_view utf8);

// The rows of tab-separated output, each split into its cells.
std::vector<std::vector<std::string>> rowsOf(std::string_view out);

}  // namespace zvalue::table_test
