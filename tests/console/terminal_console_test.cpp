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

#include "console/editing_console.h"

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
  // Everything the core sent, and when it sent each cursor position query.
  std::string written;
  std::vector<double> queriesAtMs;
  // When the core sent anything after each query.
  std::vector<double> firstWriteAfterQueryAtMs;
  // When the screen becomes this many columns wide (a resize), in order.
  std::vector<double> resizesAtMs;
  std::size_t nextResize = 0;
  int columns = 80;
  int resizedColumns = 20;
};

// A wait takes the next read or resize when it comes within the time, else the clock moves on
// by the whole wait; a wait without end past the last of them finds the terminal gone, which
// ends the run.
class TerminalOnAClock final : public TerminalTransport {
 public:
  explicit TerminalOnAClock(Terminal& terminal) : t_(terminal) {}

  Received read(std::span<unsigned char> room, int timeoutMs) override {
    const double until = timeoutMs < 0 ? 1e300 : t_.nowMs + timeoutMs;
    if (t_.nextResize < t_.resizesAtMs.size() && t_.resizesAtMs[t_.nextResize] <= until &&
        (t_.next == t_.reads.size() || t_.resizesAtMs[t_.nextResize] <= t_.reads[t_.next].atMs)) {
      t_.nowMs = std::max(t_.nowMs, t_.resizesAtMs[t_.nextResize]);
      return {.interrupted = true};
    }
    const bool none = t_.next == t_.reads.size();
    if (none && timeoutMs < 0) return {.gone = true};
    if (timeoutMs >= 0 && (none || t_.reads[t_.next].atMs > until)) {
      t_.nowMs = until;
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
    if (t_.firstWriteAfterQueryAtMs.size() < t_.queriesAtMs.size()) {
      t_.firstWriteAfterQueryAtMs.push_back(t_.nowMs);
    }
    for (std::size_t at = bytes.find("\x1b[6n"); at != std::string_view::npos;
         at = bytes.find("\x1b[6n", at + 1)) {
      t_.queriesAtMs.push_back(t_.nowMs);
    }
    t_.written += bytes;
    return true;
  }
  double nowMs() override { return t_.nowMs; }
  void dropPendingInput() override {}
  int goneStatus() const override { return 129; }
  void finish(int) override {}
  bool screenChanged() const override {
    return t_.nextResize < t_.resizesAtMs.size() && t_.resizesAtMs[t_.nextResize] <= t_.nowMs;
  }
  std::optional<ScreenChange> takeScreenChange() override {
    if (!screenChanged()) return std::nullopt;
    ++t_.nextResize;
    // Narrower and wider by turns.
    t_.columns = t_.columns == 80 ? t_.resizedColumns : 80;
    return ScreenChange{.sizeRead = true, .rows = 25, .columns = t_.columns};
  }

 private:
  Terminal& t_;
};

EditingConsole consoleOn(Terminal& terminal) {
  return EditingConsole(
      std::make_unique<TerminalConsole>(std::make_unique<TerminalOnAClock>(terminal), Charset{}, 25,
                                        80, &TerminalConsole::followingTheScreen()));
}

// The lines read, each without its CR LF, until the run stops.
std::vector<std::string> linesRead(Terminal& terminal) {
  EditingConsole console = consoleOn(terminal);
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
  EditingConsole console = consoleOn(terminal);
  EXPECT_EQ(console.readLine(), "10\r\n");
  console.waitKey();
  EXPECT_FALSE(console.stopStatus());
  EXPECT_EQ(terminal.nowMs, 400);
  EXPECT_EQ(terminal.next, terminal.reads.size());
}

// A prompt of 30 cells on 80 columns, and the screen becomes 20 wide: the terminal reflows the
// row into two, and its cursor goes to row 3 (from 0), column 10 (the answer ESC [ 4 ; 11 R).
// With the answer, the line is drawn again from one row up; without it, on a fresh row.
constexpr std::string_view kPrompt = "012345678901234567890123456789";
constexpr std::string_view kAnswer = "\x1b[4;11R";
// The prompt drawn on 20 columns.
constexpr std::string_view kNarrowPrompt = "01234567890123456789\r\n0123456789";
const std::string kFromTheAnswer = "\x1b[1A\r" + std::string(kNarrowPrompt);
const std::string kOnAFreshRow = "\n\r" + std::string(kNarrowPrompt);

// The lines read after the prompt until the run stops, each without its CR LF.
std::vector<std::string> linesAfterThePrompt(Terminal& terminal) {
  EditingConsole console = consoleOn(terminal);
  console.write(kPrompt);
  std::vector<std::string> lines;
  for (;;) {
    const std::string_view line = console.readLine();
    if (console.stopStatus()) return lines;
    lines.emplace_back(line.substr(0, line.size() - 2));
  }
}

// What was sent after the first query.
std::string afterTheQuery(const Terminal& terminal) {
  const std::size_t at = terminal.written.find("\x1b[6n");
  return at == std::string::npos ? "(no query)" : terminal.written.substr(at + 4);
}

// The answer counts when it comes within 300 ms of the first query, in one read or in several,
// with keys typed meanwhile before or after it; the keys go on as typed.
TEST(TerminalConsole, TheCursorAnswerIsTakenWithin300MsOfTheFirstQuery) {
  struct Case {
    const char* name;
    std::vector<Read> reads;  // after the resize, at 1000
    std::string line;
  };
  const Case cases[] = {
      {"at once", {{0, kAnswer}, {400, "5\r"}}, "5"},
      {"in the read that ends the wait as the time is up", {{300, kAnswer}, {400, "5\r"}}, "5"},
      {"cut in two reads, the second as the time is up",
       {{100, "\x1b[4;"}, {300, "11R"}, {400, "5\r"}},
       "5"},
      {"behind keys in the same read", {{50, "12\x1b[4;11R"}, {400, "3\r"}}, "123"},
      {"keys in a read before it and after it",
       {{50, "1"}, {280, "\x1b[4;11R2"}, {400, "3\r"}},
       "123"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Terminal terminal;
    constexpr double kResizeMs = 1000;
    terminal.resizesAtMs = {kResizeMs};
    for (const Read& read : test.reads)
      terminal.reads.push_back({kResizeMs + read.atMs, read.bytes});
    EXPECT_EQ(linesAfterThePrompt(terminal), std::vector<std::string>{test.line});
    EXPECT_EQ(terminal.queriesAtMs, std::vector<double>{kResizeMs});
    EXPECT_EQ(afterTheQuery(terminal).rfind(kFromTheAnswer, 0), 0u) << afterTheQuery(terminal);
  }
}

// An answer that comes after the wait is no key, whenever it comes: the line drawn on a fresh
// row in the meantime is drawn once more from the row the answer gives, over itself and the
// copy below, and the keys typed meanwhile are in it.
TEST(TerminalConsole, ALateAnswerDrawsTheLineAgainFromItsRow) {
  struct Case {
    const char* name;
    std::vector<Read> reads;
  };
  const Case cases[] = {
      {"in one read", {{1100, "4"}, {1900, kAnswer}, {2000, "5\r"}}},
      // More than the wait for the rest of a key apart.
      {"cut in two reads 200 ms apart",
       {{1100, "4"}, {1900, "\x1b[4;"}, {2100, "11R"}, {2200, "5\r"}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Terminal terminal;
    terminal.resizesAtMs = {1000};
    terminal.reads = test.reads;
    EXPECT_EQ(linesAfterThePrompt(terminal), std::vector<std::string>{"45"});
    // Drawn on a fresh row (its last row 5), then from row 2 up three rows, cleared below.
    EXPECT_EQ(afterTheQuery(terminal),
              kOnAFreshRow + "\x1b[J4\x1b[3A\r" + std::string(kNarrowPrompt) + "4\x1b[J5\r\n");
  }
}

// The first query waits 300 ms; its round trip, measured also by an answer that came late, sets
// the wait of those after it to three times as long, between 300 ms and 2 s. A terminal that has
// never answered is not asked again.
TEST(TerminalConsole, TheWaitForTheAnswerLearnsTheRoundTrip) {
  struct Case {
    const char* name;
    double firstAnswerMs;  // after the first query; none below 0
    double secondAnswerMs;
    double waitMs;  // of the second query
  };
  const Case cases[] = {
      {"fast: still 300 ms", 20, 290, 300},
      {"fast: still 300 ms, late", 20, 320, 300},
      {"500 ms: 1.5 s", 500, 1480, 1500},
      {"500 ms: 1.5 s, late", 500, 1520, 1500},
      {"1 s: at most 2 s", 1000, 1990, 2000},
      {"1 s: at most 2 s, late", 1000, 2010, 2000},
      {"more than 2 s: at most 2 s", 2500, 2100, 2000},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Terminal terminal;
    // Narrower at 1000, wider at 5000, each answered at its time.
    terminal.resizesAtMs = {1000, 5000};
    terminal.reads = {{1000 + test.firstAnswerMs, kAnswer},
                      {5000 + test.secondAnswerMs, "\x1b[1;31R"},
                      {9000, "7\r"}};
    EXPECT_EQ(linesAfterThePrompt(terminal), std::vector<std::string>{"7"});
    EXPECT_EQ(terminal.queriesAtMs, (std::vector<double>{1000, 5000}));
    // The line is drawn again as the answer comes, or when the wait is over.
    ASSERT_EQ(terminal.firstWriteAfterQueryAtMs.size(), 2u);
    EXPECT_EQ(terminal.firstWriteAfterQueryAtMs[1],
              5000 + std::min(test.secondAnswerMs, test.waitMs));
    EXPECT_EQ(terminal.written.substr(terminal.written.size() - 3), "7\r\n");
  }
  // No answer ever: the second resize sends no query.
  Terminal silent;
  silent.resizesAtMs = {1000, 5000};
  silent.reads = {{9000, "7\r"}};
  EXPECT_EQ(linesAfterThePrompt(silent), std::vector<std::string>{"7"});
  EXPECT_EQ(silent.queriesAtMs, std::vector<double>{1000});
}

// After the line has ended, a late answer is still no key: the key wait goes on to the key.
TEST(TerminalConsole, ALateAnswerAfterTheLineIsNoKeyOfTheKeyWait) {
  Terminal terminal;
  terminal.resizesAtMs = {1000};
  terminal.reads = {{1100, "5\r"}, {1800, kAnswer}, {3000, "x"}};
  EditingConsole console = consoleOn(terminal);
  console.write(kPrompt);
  EXPECT_EQ(console.readLine(), "5\r\n");
  console.waitKey();
  EXPECT_FALSE(console.stopStatus());
  EXPECT_EQ(terminal.nowMs, 3000);
  EXPECT_EQ(terminal.next, terminal.reads.size());
}

}  // namespace
}  // namespace zvalue::console
