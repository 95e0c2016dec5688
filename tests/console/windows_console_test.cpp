// The Windows programs as commands of cmd.exe in a console on a pseudo-terminal, under wine
// (ZVALUE_WINE_CMD, which tools/windows-check sets): the console's code page 437 has no
// Cyrillic, so the texts show right only as UTF-16; Ctrl-Z ends typed input; file names in any
// script open; the dialogue ends at once where cmd.exe shares its console.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "screen/pty_screen.h"
#include "table/run_table.h"

namespace zvalue::table_test {
namespace {

using screen::PtyScreen;
using screen::ScreenOptions;

const std::filesystem::path kEvaluationTable =
    std::filesystem::path(__FILE__).parent_path().parent_path() / "table" / "evaluation_table.txt";

std::string contentsOf(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The words of a row, as the screen shows a row of tab-separated cells.
std::string wordsOf(std::string_view row) {
  std::string words;
  std::istringstream in{std::string(row)};
  for (std::string word; in >> word;) words += (words.empty() ? "" : " ") + word;
  return words;
}

// A folder of files for one test, removed with it, as cmd.exe names it.
class ScratchFolder {
 public:
  ScratchFolder() {
    char name[] = "/tmp/zvalue-cmd-test-XXXXXX";
    if (mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp");
    path_ = name;
  }
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }
  std::string windowsName() const {
    std::string name = "Z:" + path_.string();
    for (char& ch : name) ch = ch == '/' ? '\\' : ch;
    return name;
  }
  void write(const std::string& name, std::string_view contents) const {
    std::ofstream(path_ / name, std::ios::binary) << contents;
  }

 private:
  std::filesystem::path path_;
};

// cmd.exe in code page 437, in the scratch folder, with the prompt "ready>" on a clear screen.
class Cmd {
 public:
  explicit Cmd(const ScratchFolder& folder) : screen_(options()) {
    EXPECT_TRUE(screen_.waitUntil(
        [&] { return rowWhere([](const std::string& row) { return row.ends_with(">"); }); },
        kStart))
        << dump();
    screen_.type("chcp 437\r");
    EXPECT_TRUE(waitForRow("Active code page: 437")) << dump();
    screen_.type("cd /d " + folder.windowsName() + "\r");
    screen_.type("prompt ready$G\r");
    EXPECT_TRUE(waitForRow("ready>")) << dump();
    screen_.type("cls\r");
    EXPECT_TRUE(waitForPrompt(1)) << dump();
  }
  ~Cmd() {
    screen_.type("exit\r");
    screen_.waitForExit();
  }

  // Types a command and waits until it is done; the rows it wrote.
  std::vector<std::string> run(const std::string& command) {
    const int start = prompts();
    type(command + "\r");
    EXPECT_TRUE(waitForPrompt(start + 1)) << dump();
    return rowsAfter(start);
  }
  // The status of the last command.
  int status() {
    for (const std::string& row : run("echo status %ERRORLEVEL%")) {
      if (row.starts_with("status ")) return std::atoi(row.c_str() + 7);
    }
    return -1;
  }

  void type(std::string_view keys) { screen_.type(keys); }
  bool waitForRow(std::string_view text) {
    return screen_.waitUntil([&] { return rowWhere([&](auto row) { return row == text; }); },
                             kCommand);
  }
  bool waitForWords(std::string_view words) {
    return screen_.waitUntil(
        [&] { return rowWhere([&](auto row) { return wordsOf(row) == words; }); }, kCommand);
  }
  // The rows that begin with the prompt: those of the commands typed, and the last one.
  int prompts() const {
    int count = 0;
    for (int row = 0; row < kRows; ++row) count += screen_.row(row).starts_with(kPrompt);
    return count;
  }
  // Until count prompts are on the screen, the last one waiting for a command.
  bool waitForPrompt(int count) {
    return screen_.waitUntil(
        [&] {
          int last = -1;
          for (int row = 0; row < kRows; ++row) {
            if (screen_.row(row).starts_with(kPrompt)) last = row;
          }
          return prompts() >= count && last >= 0 && screen_.row(last) == kPrompt;
        },
        kCommand);
  }
  // The rows between the prompt of the command typed after the first `prompts` prompts and the
  // next prompt.
  std::vector<std::string> rowsAfter(int prompts) const {
    std::vector<std::string> rows;
    int seen = 0;
    for (int row = 0; row < kRows; ++row) {
      const std::string text = screen_.row(row);
      if (text.starts_with(kPrompt)) {
        if (++seen > prompts) break;
        continue;
      }
      if (seen == prompts) rows.push_back(text);
    }
    return rows;
  }
  std::string dump() const { return screen_.dump(); }

 private:
  static constexpr int kRows = 100;
  static constexpr std::string_view kPrompt = "ready>";
  static constexpr std::chrono::seconds kStart{30}, kCommand{20};

  static ScreenOptions options() {
    ScreenOptions options;
    options.rows = kRows;
    options.columns = 100;
    options.command = {std::getenv("ZVALUE_WINE_CMD")};
    return options;
  }
  template <typename Condition>
  bool rowWhere(const Condition& condition) const {
    for (int row = 0; row < kRows; ++row) {
      if (condition(screen_.row(row))) return true;
    }
    return false;
  }

  PtyScreen screen_;
};

class WindowsConsole : public testing::Test {
 protected:
  void SetUp() override {
    const char* cmd = std::getenv("ZVALUE_WINE_CMD");
    if (cmd == nullptr || *cmd == '\0') {
      GTEST_SKIP() << "cmd.exe and the Windows programs run under wine (make windows-test)";
    }
  }
};

// The rows of the table that zvalue-table writes into a file, by their words.
std::vector<std::string> tableRowsByWords(std::string_view input) {
  const TableRun run = runTable({}, input);
  std::vector<std::string> rows;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) rows.push_back(wordsOf(line));
  return rows;
}

TEST_F(WindowsConsole, TheTableShowsItsRussianTextsInAConsoleWithoutCyrillic) {
  ScratchFolder folder;
  folder.write("table.txt", contentsOf(kEvaluationTable));
  Cmd cmd(folder);
  const std::vector<std::string> shown = cmd.run("zvalue-table table.txt");
  const std::vector<std::string> expected = tableRowsByWords(contentsOf(kEvaluationTable));
  ASSERT_GE(shown.size(), expected.size()) << cmd.dump();
  std::vector<std::string> shownWords;
  for (std::size_t i = 0; i < expected.size(); ++i) shownWords.push_back(wordsOf(shown[i]));
  EXPECT_EQ(shownWords, expected);
  EXPECT_EQ(cmd.status(), 0);
}

TEST_F(WindowsConsole, CtrlZAtTheStartOfATypedLineEndsTheInput) {
  ScratchFolder folder;
  Cmd cmd(folder);
  int start = cmd.prompts();
  cmd.type("zvalue-table\r");
  cmd.type("30 10\r");
  ASSERT_TRUE(cmd.waitForWords("30 10 greater 30 -85.31")) << cmd.dump();
  cmd.type("\x1a\r");
  ASSERT_TRUE(cmd.waitForPrompt(start + 1)) << cmd.dump();
  int header = 0, results = 0;
  for (const std::string& row : cmd.rowsAfter(start)) {
    header += wordsOf(row) == "betta c branch x z";
    results += wordsOf(row) == "30 10 greater 30 -85.31";
  }
  EXPECT_EQ(header, 1) << cmd.dump();
  EXPECT_EQ(results, 1) << cmd.dump();
  EXPECT_EQ(cmd.status(), 0);

  // Later in a line Ctrl-Z is a character of it; typed Cyrillic comes as it was typed.
  start = cmd.prompts();
  cmd.type("zvalue-table\r");
  cmd.type("0 5 \x1a\r");
  EXPECT_TRUE(cmd.waitForRow("zvalue-table: (standard input):1: control character: 0 5 \\x1a"))
      << cmd.dump();
  cmd.type("Ж 5\r");
  EXPECT_TRUE(cmd.waitForRow("zvalue-table: (standard input):2: betta is not a number: Ж 5"))
      << cmd.dump();
  cmd.type("\x1a\r");
  ASSERT_TRUE(cmd.waitForPrompt(start + 1)) << cmd.dump();
  EXPECT_EQ(cmd.status(), 1);
}

TEST_F(WindowsConsole, FilesNamedInAnyScriptOpenAndMessagesShowTheirNames) {
  const std::string table = contentsOf(kEvaluationTable);
  const std::string rows = runTable({}, table).out;
  ScratchFolder folder;
  for (const char* name : {"данные.txt", "日本.txt"}) folder.write(name, table);
  Cmd cmd(folder);
  for (const char* name : {"данные.txt", "日本.txt"}) {
    SCOPED_TRACE(name);
    cmd.run("zvalue-table " + std::string(name) + " > rows.txt");
    EXPECT_EQ(cmd.status(), 0);
    EXPECT_EQ(contentsOf(folder.path() / "rows.txt"), rows);
  }
  const std::vector<std::string> shown = cmd.run("zvalue-table нет-файла.txt");
  ASSERT_FALSE(shown.empty()) << cmd.dump();
  EXPECT_EQ(shown[0], "zvalue-table: нет-файла.txt: No such file or directory") << cmd.dump();
  EXPECT_EQ(cmd.status(), 2);
}

TEST_F(WindowsConsole, TheDialogueEndsAtOnceAfterAnInvalidNumberWhereCmdSharesTheConsole) {
  ScratchFolder folder;
  Cmd cmd(folder);
  cmd.type("zvalue\r");
  ASSERT_TRUE(cmd.waitForRow(screen::trimmed(screen::kBettaPrompt))) << cmd.dump();
  cmd.type("0,5\r");
  // The dialogue cleared the screen, and with it the prompts before.
  EXPECT_TRUE(cmd.waitForPrompt(1)) << cmd.dump();
  EXPECT_NE(cmd.dump().find(screen::kInvalidNumber), std::string::npos) << cmd.dump();
  EXPECT_EQ(cmd.status(), 1);
}

}  // namespace
}  // namespace zvalue::table_test
