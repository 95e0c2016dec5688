// The terminal core on a terminal that lives on a clock of its own: its reads come at set
// times, so the waits of the core (the rest of a key, the answer to a cursor position query)
// are shown without a real terminal or real time.
#include "console/terminal_console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zvalue::console {
namespace {

// What the terminal sends, and when, in milliseconds of its clock.
struct Read {
  double atMs;
  std::string_view bytes;
};

struct Terminal {
  std::vector<Read> reads;
  std::size_t next = 0;
  double nowMs = 0;
  // When the core sent its cursor position query, and what it made of the answer.
  std::optional<double> queriedAtMs;
  std::optional<std::optional<KeyStream::CursorReport>> answer;
  // The screen changes (as by a resize) before the next line is drawn.
  bool changePending = false;
};

// A wait takes the next read when it comes within the time, else the clock moves on by the
// whole wait; a wait without end past the last read finds the terminal gone, which ends the
// run.
class TerminalOnAClock final : public TerminalTransport {
 public:
  explicit TerminalOnAClock(Terminal& terminal) : t_(terminal) {}

  Received read(std::span<unsigned char> room, int timeoutMs) override {
    const bool none = t_.next == t_.reads.size();
    if (none && timeoutMs < 0) return {.gone = true};
    if (timeoutMs >= 0 && (none || t_.reads[t_.next].atMs > t_.nowMs + timeoutMs)) {
      t_.nowMs += timeoutMs;
      return {};
    }
    const Read& read = t_.reads[t_.next];
    ++t_.next;
    t_.nowMs = std::max(t_.nowMs, read.atMs);
    const std::size_t count = std::min(room.size(), read.bytes.size());
    std::copy_n(read.bytes.begin(), count, room.begin());
    return {.count = count};
  }
  bool write(std::string_view bytes) override {
    if (bytes.find("\x1b[6n") != std::string_view::npos) t_.queriedAtMs = t_.nowMs;
    return true;
  }
  double nowMs() override { return t_.nowMs; }
  void dropPendingInput() override {}
  int goneStatus() const override { return 129; }
  void finish(int) override {}
  bool screenChanged() const override { return t_.changePending; }
  int takeScreenChanges(ScreenCursor&, std::size_t, bool lineShown,
                        const CursorQuery& askCursor) override {
    if (!t_.changePending || !lineShown) return kNoRedraw;
    t_.changePending = false;
    t_.answer = askCursor();
    return kNoRedraw;
  }

 private:
  Terminal& t_;
};

TerminalConsole consoleOn(Terminal& terminal) {
  return TerminalConsole(std::make_unique<TerminalOnAClock>(terminal), Charset{}, 25, 80);
}

// The lines read, each without its CR LF, until the run stops.
std::vector<std::string> linesRead(Terminal& terminal) {
  TerminalConsole console = consoleOn(terminal);
  std::vector<std::string> lines;
  for (;;) {
    const std::string_view line = console.readLine();
    if (console.stopStatus()) return lines;
    lines.emplace_back(line.substr(0, line.size() - 2));
  }
}

// The bytes of one key may lie up to 100 ms apart; a lone Esc is the Esc key once that wait
// has passed, and Esc with one key in a read of their own is Alt+key, which puts nothing.
TEST(TerminalConsole, TheBytesOfOneKeyMayComeUpTo100MsApart) {
  struct Case {
    const char* name;
    std::vector<Read> reads;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"Up in one read", {{0, "12\x1b[A3\r"}}, {"123"}},
      {"Up split 80 ms", {{0, "12"}, {10, "\x1b"}, {90, "[A"}, {200, "3\r"}}, {"123"}},
      {"Up split 95 ms and 95 ms", {{0, "12\x1b"}, {95, "["}, {190, "A3\r"}}, {"123"}},
      {"Up split 110 ms: Esc, then [ and A",
       {{0, "12"}, {10, "\x1b"}, {120, "[A"}, {200, "3\r"}},
       {"[A3"}},
      {"Esc, then a key in a read of its own 30 ms later",
       {{0, "9"}, {10, "\x1b"}, {40, "3\r"}},
       {"3"}},
      {"Esc, then a key 150 ms later", {{0, "9"}, {10, "\x1b"}, {160, "3\r"}}, {"3"}},
      {"Alt+x in one read", {{0, "9"}, {10, "\x1bx"}, {40, "\r"}}, {"9"}},
      {"CR and LF 30 ms apart are one Enter",
       {{0, "30\r"}, {30, "\n"}, {500, "10\r"}},
       {"30", "10"}},
      {"CR and LF 95 ms apart are one Enter",
       {{0, "30\r"}, {95, "\n"}, {500, "10\r"}},
       {"30", "10"}},
      {"CR and LF 110 ms apart are two",
       {{0, "30\r"}, {110, "\n"}, {500, "10\r"}},
       {"30", "", "10"}},
      {"LF and a key 30 ms after CR", {{0, "30\r"}, {30, "\n5\r"}}, {"30", "5"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Terminal terminal;
    terminal.reads = test.reads;
    EXPECT_EQ(linesRead(terminal), test.lines);
  }
}

// The key wait after a line: the LF of its CR LF, 30 ms after the CR, is no key; the key that
// comes later ends the wait.
TEST(TerminalConsole, TheLfOfASplitEnterDoesNotEndTheKeyWait) {
  Terminal terminal;
  terminal.reads = {{0, "10\r"}, {30, "\n"}, {400, "x"}};
  TerminalConsole console = consoleOn(terminal);
  EXPECT_EQ(console.readLine(), "10\r\n");
  console.waitKey();
  EXPECT_FALSE(console.stopStatus());
  EXPECT_EQ(terminal.nowMs, 400);
  EXPECT_EQ(terminal.next, terminal.reads.size());
}

// The answer counts when it comes within 300 ms of the query, in one read or in several, with
// keys typed meanwhile before or after it; the keys go on as typed. One that comes later is no
// answer, and its bytes are one key that puts nothing.
TEST(TerminalConsole, TheCursorAnswerIsTakenWithin300MsOfTheQuery) {
  struct Case {
    const char* name;
    std::vector<Read> reads;  // after the query, sent at 0
    std::optional<KeyStream::CursorReport> answer;
    std::string line;
  };
  const Case cases[] = {
      {"at once", {{0, "\x1b[3;21R"}, {400, "5\r"}}, KeyStream::CursorReport{2, 20}, "5"},
      {"in the read that ends the wait as the time is up",
       {{300, "\x1b[3;21R"}, {400, "5\r"}},
       KeyStream::CursorReport{2, 20},
       "5"},
      {"cut in two reads, the second as the time is up",
       {{100, "\x1b[3;"}, {300, "21R"}, {400, "5\r"}},
       KeyStream::CursorReport{2, 20},
       "5"},
      {"behind keys in the same read",
       {{50, "12\x1b[12;80R"}, {400, "3\r"}},
       KeyStream::CursorReport{11, 79},
       "123"},
      {"keys in a read before it and after it",
       {{50, "1"}, {280, "\x1b[1;1R2"}, {400, "3\r"}},
       KeyStream::CursorReport{0, 0},
       "123"},
      {"too late", {{301, "\x1b[3;21R"}, {400, "5\r"}}, std::nullopt, "5"},
      {"none", {{1000, "5\r"}}, std::nullopt, "5"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // A line is being read, and the screen changes: the core asks where the cursor is.
    Terminal terminal;
    terminal.changePending = true;
    constexpr double kQueryMs = 1000;
    terminal.nowMs = kQueryMs;
    for (const Read& read : test.reads)
      terminal.reads.push_back({kQueryMs + read.atMs, read.bytes});
    const std::vector<std::string> lines = linesRead(terminal);
    EXPECT_EQ(lines, std::vector<std::string>{test.line});
    EXPECT_EQ(terminal.queriedAtMs, kQueryMs);
    if (!terminal.answer) {
      ADD_FAILURE() << "no query";
      continue;
    }
    const std::optional<KeyStream::CursorReport>& answer = *terminal.answer;
    EXPECT_EQ(answer.has_value(), test.answer.has_value());
    if (answer && test.answer) {
      EXPECT_EQ(answer->row, test.answer->row);
      EXPECT_EQ(answer->column, test.answer->column);
    }
  }
}

}  // namespace
}  // namespace zvalue::console
