// The console on a Unix terminal: /dev/tty in raw mode, owned here and given back on every way
// out. Standard input and output are never used.
//
// What is sent to the terminal is listed where it is formed, in console_output.cpp; the keys
// decoded, in key_decoder.cpp, and what each does to a line, in line_editor.cpp. The break key
// FS (Ctrl-\) is looked for here, in every read, ahead of the keys waiting before it.
//
// Signals:
//   SIGINT, SIGQUIT     the break key. Blocked but while waiting for input (ppoll, or pselect
//                       where there is no ppoll), so the break mark is only looked at between
//                       keys and writes.
//   SIGTSTP, SIGTTIN,   the terminal's settings given back, then the program stops; SIGCONT
//   SIGTTOU             (also after SIGSTOP) puts raw mode back, the line typed so far and the
//                       keys waiting are as they were, and a line being read is shown again at
//                       once (in the foreground only): from its first row where the cursor is
//                       still where it was, else from the cursor's row. A read stopped by
//                       SIGTTIN is not restarted, so that this happens before the next key;
//                       and in the background the program looks every 100 ms whether it has
//                       the terminal again, as a shell's fg sends no SIGCONT to a running job.
//   SIGWINCH            the size is read again at once while a line is read, else before the
//                       next write; a line being read is drawn again from its first row, which
//                       the terminal's answer to a cursor position query helps to find
//                       (takeScreenChanges)
//   every other signal  the terminal's settings given back, then the signal again with its
//   whose default ends  default action, so that the run ends by it (a shell shows 128 + n):
//   the process         SIGHUP, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGPIPE,
//                       SIGXCPU, SIGXFSZ, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP,
//                       SIGSYS, SIGEMT where it exists, SIGIO, SIGPWR and SIGSTKFLT on Linux,
//                       and the real-time signals
// The handlers only set marks and call tcsetattr, tcgetpgrp, sigaction, sigprocmask and raise,
// all async-signal-safe.
#include "console/console.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#if defined(ZVALUE_HAVE_PPOLL)
#include <poll.h>
#else
#include <sys/select.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>

#include "charset/charset.h"
#include "console/console_output.h"
#include "console/key_decoder.h"
#include "console/line_editor.h"
#include "io/write_fully.h"

namespace zvalue::console {
namespace {

constexpr unsigned char kBreakKey = 0x1c;  // Ctrl-\, the terminal's usual quit key
constexpr int kHangUpStatus = 128 + SIGHUP;

void writeToTerminal(std::string_view bytes);

// The one terminal state of the program.
struct Terminal {
  int fd = -1;
  termios saved{};
  termios raw{};
  sigset_t waitMask{};
  Charset charset;
  ScreenCursor cursor;
  TerminalBytes out{writeToTerminal};
  KeyStream keys;
  timespec lastRead{};
  LineEditor editor;
  RowText rowText;
  // Whether the terminal reflows its rows on a narrower screen, as a resize showed.
  enum class Reflows { unknown, yes, no } reflows = Reflows::unknown;
  bool breakPending = false;
  bool breaking = false;
};

Terminal terminal;
// Raw mode is in force, or is to be put back after a stop.
volatile sig_atomic_t rawMode = 0;
volatile sig_atomic_t breakSignalled = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t continued = 0;

// The functions down to the handlers are async-signal-safe.
void restoreTerminal() {
  if (rawMode) tcsetattr(terminal.fd, TCSANOW, &terminal.saved);
}

bool inForeground() {
  return tcgetpgrp(terminal.fd) == getpgrp();
}

void setHandler(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigfillset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

// Sends the signal again with its default action, which takes effect here.
void raiseByDefault(int signal) {
  setHandler(signal, SIG_DFL, 0);
  raise(signal);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

void onBreakSignal(int) {
  breakSignalled = 1;
}

void onEndSignal(int signal) {
  restoreTerminal();
  raiseByDefault(signal);
  _exit(128 + signal);
}

void putRawModeBack() {
  if (rawMode && inForeground()) tcsetattr(terminal.fd, TCSANOW, &terminal.raw);
  continued = 1;
  resized = 1;
}

void onStopSignal(int signal) {
  const int savedErrno = errno;
  if (inForeground()) restoreTerminal();
  // Stops here until SIGCONT; a process group without a shell to continue it is not stopped.
  raiseByDefault(signal);
  setHandler(signal, onStopSignal, 0);
  putRawModeBack();
  errno = savedErrno;
}

void onContinue(int) {
  const int savedErrno = errno;
  putRawModeBack();
  errno = savedErrno;
}

void onResize(int) {
  resized = 1;
}

constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};
constexpr int kEndSignals[] = {
    SIGHUP,
    SIGTERM,
    SIGUSR1,
    SIGUSR2,
    SIGALRM,
    SIGVTALRM,
    SIGPROF,
    SIGPIPE,
    SIGXCPU,
    SIGXFSZ,
    SIGABRT,
    SIGSEGV,
    SIGBUS,
    SIGFPE,
    SIGILL,
    SIGTRAP,
    SIGSYS,
#if defined(__linux__)
    // Only Linux ends a process by these by default (SIGIO is ignored on the BSDs).
    SIGIO,
    SIGPWR,
    SIGSTKFLT,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
};

void handleSignals() {
  setHandler(SIGINT, onBreakSignal, 0);
  setHandler(SIGQUIT, onBreakSignal, 0);
  for (const int signal : kEndSignals) setHandler(signal, onEndSignal, 0);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
    // Left alone where the runtime has taken one for itself (its handler is not the default).
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
      setHandler(signal, onEndSignal, 0);
    }
  }
#endif
  // No SA_RESTART: a read that the stop interrupted returns, and the line is shown again.
  for (const int signal : kStopSignals) setHandler(signal, onStopSignal, 0);
  setHandler(SIGCONT, onContinue, 0);
  setHandler(SIGWINCH, onResize, SA_RESTART);
}

[[noreturn]] void leave(int status) {
  sigset_t all;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, nullptr);
  restoreTerminal();
  _exit(status);
}

void readSize() {
  resized = 0;
  winsize size{};
  if (ioctl(terminal.fd, TIOCGWINSZ, &size) != 0) size = {};
  resizeScreen(terminal.cursor, size.ws_row, size.ws_col);
}

[[noreturn]] void noTerminal(const char* reason) {
  const std::string_view parts[] = {"zvalue: needs a terminal, and /dev/tty cannot be used (",
                                    reason, ": ", std::strerror(errno), ")\n"};
  char line[256];
  std::size_t length = 0;
  for (const std::string_view part : parts) {
    const std::size_t n = std::min(part.size(), sizeof line - length);
    std::memcpy(line + length, part.data(), n);
    length += n;
  }
  (void)!::write(STDERR_FILENO, line, length);
  _exit(kNoTerminalStatus);
}

// A terminal that takes no more has gone: the run ends as by a hang-up.
void writeToTerminal(std::string_view bytes) {
  if (writeFully(terminal.fd, bytes) != 0) leave(kHangUpStatus);
}

timespec now() {
  timespec at;
  clock_gettime(CLOCK_MONOTONIC, &at);
  return at;
}

long millisecondsBetween(const timespec& from, const timespec& to) {
  return (to.tv_sec - from.tv_sec) * 1000 + (to.tv_nsec - from.tv_nsec) / 1000000;
}

// Waits until the terminal has something to read (also a hang-up, which the read then tells),
// up to timeout (none: without end), with the break signals let through only meanwhile.
// Returns as select does: > 0 ready, 0 at the timeout, -1 with errno.
int waitForInput(const timespec* timeout) {
  const int fd = terminal.fd;
#if defined(ZVALUE_HAVE_PPOLL)
  pollfd ready{fd, POLLIN, 0};
  return ppoll(&ready, 1, timeout, &terminal.waitMask);
#else
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(fd, &readable);
  return pselect(fd + 1, &readable, nullptr, nullptr, timeout, &terminal.waitMask);
#endif
}

bool screenChanged() {
  return resized || continued;
}

enum class Filled {
  bytes,
  quiet,        // nothing came within the time, or there is no room
  interrupted,  // by the break, or by a change of the screen (screenChanged)
};

// How often a program in the background looks whether it has the terminal again: a shell's fg
// sends no signal to a job that runs.
constexpr long kForegroundCheckMs = 100;

// Takes in what the terminal has sent, waiting up to timeoutMs (-1: without end) for it, and
// sets the break mark when the break key or a break signal came. A wait without end in the
// background ends as a continue does when the terminal is given to the program.
Filled fill(int timeoutMs) {
  Terminal& t = terminal;
  const std::span<unsigned char> room = t.keys.room();
  if (room.empty()) return Filled::quiet;
  const timespec start = now();
  for (;;) {
    timespec left{};
    if (timeoutMs > 0) {
      const long ms = timeoutMs - millisecondsBetween(start, now());
      if (ms > 0) left = {ms / 1000, (ms % 1000) * 1000000};
    }
    const bool background = timeoutMs < 0 && !inForeground();
    if (background) left = {0, kForegroundCheckMs * 1000000};
    const int count = waitForInput(timeoutMs < 0 && !background ? nullptr : &left);
    if (breakSignalled) t.breakPending = true;
    if (count < 0) {
      if (errno != EINTR) leave(kHangUpStatus);
      if (t.breakPending || screenChanged()) return Filled::interrupted;
      continue;
    }
    if (count == 0 && background) {
      if (!inForeground()) continue;
      putRawModeBack();
      return Filled::interrupted;
    }
    if (count == 0) return Filled::quiet;
    const ssize_t n = read(t.fd, room.data(), room.size());
    if (n < 0 && errno == EINTR && (t.breakPending || screenChanged())) {
      return Filled::interrupted;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // Nothing to read although the wait said so: the terminal has gone.
    if (n <= 0) leave(kHangUpStatus);
    const auto got = static_cast<std::size_t>(n);
    if (std::memchr(room.data(), kBreakKey, got) != nullptr) t.breakPending = true;
    const timespec arrived = now();
    t.keys.received(got, millisecondsBetween(t.lastRead, arrived) > kSequenceWaitMs);
    t.lastRead = arrived;
    return Filled::bytes;
  }
}

void appendText(std::string_view text) {
  for (const char ch : text) {
    appendCharacter(terminal.cursor, static_cast<unsigned char>(ch), terminal.charset,
                    terminal.out);
  }
}

[[noreturn]] void honourBreak() {
  terminal.breaking = true;
  tcflush(terminal.fd, TCIFLUSH);
  terminal.keys.clear();
  console::write("^C\r\n");
  leave(kBreakStatus);
}

void checkBreak() {
  if (terminal.breakPending && !terminal.breaking) honourBreak();
}

// Sends what waits and looks for a break that came meanwhile.
void show() {
  terminal.out.flush();
  if (terminal.breaking) return;
  fill(0);
  checkBreak();
}

// The next key; none when the screen changed first (screenChanged), so that the line being
// read can be shown again before the keys go on.
std::optional<Key> nextKey() {
  Terminal& t = terminal;
  for (;;) {
    if (const std::optional<Key> key = t.keys.next(t.charset)) return key;
    if (screenChanged()) return std::nullopt;
    // Waiting bytes that may begin a longer key get the sequence wait for the rest.
    const bool partial = !t.keys.empty();
    const Filled filled = fill(partial ? kSequenceWaitMs : -1);
    checkBreak();
    if (partial && filled == Filled::quiet) t.keys.pause();
  }
}

constexpr int kNoRedraw = -2;
constexpr int kOnAFreshRow = -1;
// How long the terminal may take to answer a cursor position query.
constexpr int kCursorAnswerMs = 300;

// Where the terminal says its cursor is, rows and columns from 0; none when it gives no answer
// in the time. Keys that come meanwhile wait for their turn.
std::optional<KeyStream::CursorReport> askCursorPosition() {
  Terminal& t = terminal;
  appendCursorQuery(t.out);
  t.out.flush();
  const timespec start = now();
  for (;;) {
    if (std::optional<KeyStream::CursorReport> at = t.keys.takeCursorReport()) {
      return KeyStream::CursorReport{at->row - 1, at->column - 1};
    }
    const long left = kCursorAnswerMs - millisecondsBetween(start, now());
    if (left <= 0 || fill(static_cast<int>(left)) == Filled::quiet) {
      if (!t.keys.takeCursorReport()) return std::nullopt;
    }
    checkBreak();
  }
}

// Rows up from the cursor to the first row of a line of length cells, drawn with rows of
// oldWidth, now that the screen is width wide and the terminal puts the cursor at column
// (none: it did not say), or kOnAFreshRow where that cannot be told.
//   A wider screen, or one as wide: the rows stay as they were, since each ends in a CR LF of
//   the console's own that terminals do not join to the next.
//   A narrower screen: a terminal that cuts rows leaves them where they were, with the cursor at
//   the last column at most; one that reflows splits every row wider than the screen, and the
//   cursor goes with its cell. The column tells them apart where they put it in different
//   columns, else what was learned before, else a fresh row (a garbled copy may stay above).
//   Where the cursor is in neither place the terminal drew for another width than the one the
//   console knew (a multiplexer tells a resize late): the line is taken to run on in whole rows
//   up to the cursor.
int rowsUpAfterResize(std::size_t length, std::size_t oldWidth, std::size_t width,
                      std::optional<std::size_t> column) {
  Terminal& t = terminal;
  const std::size_t rows = length / oldWidth;
  const std::size_t last = length % oldWidth;
  const auto garbled = [&] {
    return *column >= length ? 0 : static_cast<int>((length - *column + width - 1) / width);
  };
  if (width >= oldWidth) {
    if (column && *column != last) return garbled();
    return static_cast<int>(rows);
  }
  if (!column) {
    return std::min(length, oldWidth) >= width ? kOnAFreshRow : static_cast<int>(rows);
  }
  const std::size_t cutRows = rows;
  const std::size_t reflowRows = rows * ((oldWidth + width - 1) / width) + last / width;
  const bool cut = *column == std::min(last, width - 1);
  const bool reflowed = *column == last % width;
  if (cut && !reflowed) t.reflows = Terminal::Reflows::no;
  if (reflowed && !cut) t.reflows = Terminal::Reflows::yes;
  if (!cut && !reflowed) return garbled();
  if (cutRows == reflowRows) return static_cast<int>(cutRows);
  switch (t.reflows) {
    case Terminal::Reflows::no:
      return static_cast<int>(cutRows);
    case Terminal::Reflows::yes:
      return static_cast<int>(reflowRows);
    case Terminal::Reflows::unknown:
      break;
  }
  return kOnAFreshRow;
}

// Takes the marks of a resize and of a continue: the size read again, and, while a line of
// lineLength cells with its prompt is shown, where it is to be drawn again: kNoRedraw, or rows
// up from the cursor's row as appendRedrawStart takes them. The cursor's row is the one the
// terminal gives, where it answers.
//   A continue: from the line's first row when the cursor is where it was, else on the
//   cursor's row, for the shell may have written or cleared the screen meanwhile (in the
//   background nothing is drawn; the continue to the foreground comes).
//   A resize: from the line's first row (rowsUpAfterResize).
int takeScreenChanges(std::size_t lineLength, bool lineShown) {
  Terminal& t = terminal;
  const bool wasContinued = continued;
  continued = 0;
  const ScreenCursor before = t.cursor;
  bool sizeChanged = false;
  if (resized) {
    readSize();
    sizeChanged = t.cursor.rows != before.rows || t.cursor.columns != before.columns;
  }
  if (!wasContinued && !sizeChanged) return kNoRedraw;
  forgetRow(t.cursor);
  if (!lineShown || (wasContinued && !inForeground())) return kNoRedraw;
  const std::optional<KeyStream::CursorReport> at = askCursorPosition();
  const auto width = static_cast<std::size_t>(t.cursor.columns);
  int rowsUp = 0;
  if (wasContinued && !sizeChanged) {
    const bool inPlace =
        at && before.rowKnown && at->row == before.row && at->column == before.column;
    rowsUp = inPlace ? static_cast<int>(lineLength / width) : 0;
  } else if (sizeChanged) {
    std::optional<std::size_t> column;
    if (at) column = static_cast<std::size_t>(std::max(at->column, 0));
    rowsUp = rowsUpAfterResize(lineLength, static_cast<std::size_t>(before.columns), width, column);
  }
  if (at && at->row >= 0 && at->row < t.cursor.rows) {
    t.cursor.row = at->row;
    t.cursor.rowKnown = true;
    rowsUp = std::min(rowsUp, at->row);
  }
  return rowsUp;
}

void showLineAgainIfChanged() {
  Terminal& t = terminal;
  const std::string_view prompt = t.rowText.view();
  const std::string_view typed = t.editor.typed();
  const int redraw = takeScreenChanges(prompt.size() + typed.size(), true);
  if (redraw == kNoRedraw) return;
  appendRedrawStart(t.cursor, redraw, t.out);
  appendText(prompt);
  appendText(typed);
  appendRedrawEnd(t.out);
  show();
}

}  // namespace

const std::string_view kConsoleName = "the terminal (/dev/tty)";
const std::string_view kBreakKeyName = "Ctrl-\\";

void start() {
  Terminal& t = terminal;
  t.charset = localeCharset();
  t.fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (t.fd < 0) noTerminal("open");
  if (tcgetattr(t.fd, &t.saved) != 0) noTerminal("tcgetattr");
  readSize();

  sigset_t breakSignals;
  sigemptyset(&breakSignals);
  sigaddset(&breakSignals, SIGINT);
  sigaddset(&breakSignals, SIGQUIT);
  sigprocmask(SIG_BLOCK, &breakSignals, &t.waitMask);
  sigdelset(&t.waitMask, SIGINT);
  sigdelset(&t.waitMask, SIGQUIT);

  // Keys one at a time as they come, no echo, no signal or flow-control keys, 8-bit characters
  // without parity, output as it is sent. TCSANOW: keys typed ahead stay.
  termios& raw = t.raw;
  raw = t.saved;
  raw.c_lflag &= ~(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  raw.c_iflag &= ~(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | INPCK | PARMRK);
  raw.c_cflag &= ~(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_oflag &= ~OPOST;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  handleSignals();
  rawMode = 1;
  if (tcsetattr(t.fd, TCSANOW, &raw) != 0) {
    rawMode = 0;
    noTerminal("tcsetattr");
  }
}

void clearScreen() {
  takeScreenChanges(0, false);
  appendClearScreen(terminal.cursor, terminal.out);
  terminal.rowText.clear();
  show();
}

void write(std::string_view text) {
  takeScreenChanges(0, false);
  appendText(text);
  terminal.rowText.append(text);
  show();
}

std::string_view readLine() {
  Terminal& t = terminal;
  t.editor.startLine();
  for (;;) {
    showLineAgainIfChanged();
    const std::optional<Key> key = nextKey();
    if (!key) continue;
    const LineEdit edit = t.editor.apply(*key);
    for (int i = 0; i < edit.takenBack; ++i) appendTakeBack(t.cursor, t.out);
    appendText(edit.echoed);
    if (!t.out.empty()) show();
    if (edit.lineEnded) {
      t.rowText.clear();
      return t.editor.line();
    }
  }
}

void waitKey() {
  while (!nextKey()) takeScreenChanges(0, false);
}

void finish(int status) {
  terminal.out.flush();
  leave(status);
}

}  // namespace zvalue::console
