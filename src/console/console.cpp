// The console on a Unix terminal: /dev/tty in raw mode, owned here and given back on every way
// out. Standard input and output are never used.
//
// Sent to the terminal (nothing else; no colours, modes or queries):
//   ESC [ H ESC [ 2 J   clear the screen: cursor to the top-left corner, every cell blank
//                       (the scrollback is left alone)
//   CR, LF              start of the row, one row down (scrolling at the bottom)
//   CR LF               after a character in the last column, so that the cursor is at the
//                       start of the next row at once and not held in the last column
//   BS SP BS            take back a character in the same row
//   ESC [ A, ESC [ n G  take back across the row boundary: up one row, to column n (the last),
//                       then SP and ESC [ n G again, which also ends the terminal's wrap wait
//   the characters      code page 866 as UTF-8 or as the locale's Cyrillic charset
//
// Keys decoded (key_decoder.cpp has the forms), each whole sequence as one key:
//   characters          UTF-8 or the locale's charset, to code page 866; others put nothing
//   CR, LF, CR LF       Enter
//   DEL, BS, Ctrl-S     Backspace; Ctrl-A takes back all, Ctrl-D and Ctrl-F bring back
//   ESC                 the Esc key, when no further byte comes within 50 ms
//   ESC [ ... final     CSI keys (arrows, function keys, with modifiers), dropped
//   ESC [ [ A to E      the Linux console's F1 to F5, dropped
//   ESC O ... final     SS3 keys, dropped
//   ESC key             Alt+key, including ESC ESC [ A, dropped
//   FS (Ctrl-\)         the break key, wherever it comes, ahead of the keys waiting before it
//
// Signals: SIGINT and SIGQUIT act as the break key; SIGTERM and SIGHUP end the run with status
// 128 + the signal number; SIGWINCH has the size read again. The break signals are blocked but
// while waiting for input (ppoll), so the break mark is only looked at between keys and writes.
#include "console/console.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "console/console_charset.h"
#include "console/console_output.h"
#include "console/key_decoder.h"
#include "console/line_editor.h"

namespace zvalue::console {
namespace {

constexpr unsigned char kBreakKey = 0x1c;  // Ctrl-\, the terminal's usual quit key
constexpr int kSequenceWaitMs = 50;
constexpr int kHangUpStatus = 128 + SIGHUP;

// The one terminal state of the program.
struct Terminal {
  int fd = -1;
  termios saved{};
  sigset_t waitMask{};
  Charset charset;
  ScreenCursor cursor;
  TerminalBytes out;
  std::array<unsigned char, 4096> in;
  std::size_t inBegin = 0;
  std::size_t inEnd = 0;
  LineEditor editor;
  bool breakPending = false;
  bool breaking = false;
};

Terminal terminal;
volatile sig_atomic_t rawMode = 0;
volatile sig_atomic_t breakSignalled = 0;
volatile sig_atomic_t resized = 0;

// Async-signal-safe: used by the signal handlers too.
void restoreTerminal() {
  if (rawMode) tcsetattr(terminal.fd, TCSANOW, &terminal.saved);
}

[[noreturn]] void leave(int status) {
  restoreTerminal();
  _exit(status);
}

void onBreakSignal(int) {
  breakSignalled = 1;
}
void onEndSignal(int signal) {
  restoreTerminal();
  _exit(128 + signal);
}
void onResize(int) {
  resized = 1;
}

void handle(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigfillset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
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

void flush() {
  std::size_t done = 0;
  while (done < terminal.out.size) {
    const ssize_t n =
        ::write(terminal.fd, terminal.out.data.data() + done, terminal.out.size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) leave(kHangUpStatus);
    done += static_cast<std::size_t>(n);
  }
  terminal.out.size = 0;
}

long millisecondsSince(const timespec& start) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

// Takes in what the terminal has sent, waiting up to timeoutMs (-1: without end) for it, and
// sets the break mark when the break key or a break signal came. Returns whether bytes came.
bool fill(int timeoutMs) {
  Terminal& t = terminal;
  if (t.inEnd == t.in.size()) {
    std::memmove(t.in.data(), t.in.data() + t.inBegin, t.inEnd - t.inBegin);
    t.inEnd -= t.inBegin;
    t.inBegin = 0;
    if (t.inEnd == t.in.size()) return false;
  }
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    pollfd ready{t.fd, POLLIN, 0};
    timespec left{};
    if (timeoutMs > 0) {
      const long ms = timeoutMs - millisecondsSince(start);
      if (ms > 0) left = {ms / 1000, (ms % 1000) * 1000000};
    }
    const int count = ppoll(&ready, 1, timeoutMs < 0 ? nullptr : &left, &t.waitMask);
    if (breakSignalled) t.breakPending = true;
    if (count < 0) {
      if (errno != EINTR) leave(kHangUpStatus);
      if (t.breakPending) return false;
      continue;
    }
    if (count == 0) return false;
    // A hang-up, or an error, with nothing left to read: the terminal has gone.
    if (!(ready.revents & POLLIN)) leave(kHangUpStatus);
    const ssize_t n = read(t.fd, t.in.data() + t.inEnd, t.in.size() - t.inEnd);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) leave(kHangUpStatus);
    if (std::memchr(t.in.data() + t.inEnd, kBreakKey, static_cast<std::size_t>(n)) != nullptr) {
      t.breakPending = true;
    }
    t.inEnd += static_cast<std::size_t>(n);
    return true;
  }
}

void appendText(std::string_view text) {
  Terminal& t = terminal;
  for (const char ch : text) {
    if (!t.out.hasRoomForCell()) flush();
    appendCharacter(t.cursor, static_cast<unsigned char>(ch), t.charset, t.out);
  }
}

[[noreturn]] void honourBreak() {
  terminal.breaking = true;
  tcflush(terminal.fd, TCIFLUSH);
  terminal.inBegin = terminal.inEnd = 0;
  console::write("^C\r\n");
  leave(kBreakStatus);
}

void checkBreak() {
  if (terminal.breakPending && !terminal.breaking) honourBreak();
}

// Sends what waits and looks for a break that came meanwhile.
void show() {
  flush();
  if (terminal.breaking) return;
  fill(0);
  checkBreak();
}

Key nextKey() {
  Terminal& t = terminal;
  for (;;) {
    if (t.inBegin == t.inEnd) {
      t.inBegin = t.inEnd = 0;
      fill(-1);
      checkBreak();
      continue;
    }
    const auto waiting = [] {
      return std::span<const unsigned char>(t.in.data() + t.inBegin, t.inEnd - t.inBegin);
    };
    DecodedKey decoded = decodeKey(waiting(), t.charset, false);
    if (decoded.length == 0) {
      // Perhaps the start of a sequence: its other bytes follow at once, or it is the Esc key.
      const bool more = fill(kSequenceWaitMs);
      checkBreak();
      if (more) continue;
      decoded = decodeKey(waiting(), t.charset, true);
    }
    t.inBegin += decoded.length;
    return decoded.key;
  }
}

}  // namespace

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
  handle(SIGINT, onBreakSignal, 0);
  handle(SIGQUIT, onBreakSignal, 0);
  handle(SIGTERM, onEndSignal, 0);
  handle(SIGHUP, onEndSignal, 0);
  handle(SIGWINCH, onResize, SA_RESTART);

  // Keys one at a time as they come, no echo, no signal or flow-control keys, 8 bits, output
  // as it is sent. TCSANOW: keys typed ahead stay.
  termios raw = t.saved;
  raw.c_lflag &= ~(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  raw.c_iflag &= ~(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | INPCK | PARMRK);
  raw.c_oflag &= ~OPOST;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  rawMode = 1;
  if (tcsetattr(t.fd, TCSANOW, &raw) != 0) {
    rawMode = 0;
    noTerminal("tcsetattr");
  }
}

void clearScreen() {
  if (resized) readSize();
  appendClearScreen(terminal.cursor, terminal.out);
  show();
}

void write(std::string_view text) {
  if (resized) readSize();
  appendText(text);
  show();
}

std::string_view readLine() {
  Terminal& t = terminal;
  t.editor.startLine();
  for (;;) {
    const LineEdit edit = t.editor.apply(nextKey());
    if (resized) readSize();
    for (int i = 0; i < edit.takenBack; ++i) {
      if (!t.out.hasRoomForCell()) flush();
      appendTakeBack(t.cursor, t.out);
    }
    appendText(edit.echoed);
    if (t.out.size > 0) show();
    if (edit.lineEnded) return t.editor.line();
  }
}

void waitKey() {
  nextKey();
}

void finish(int status) {
  flush();
  leave(status);
}

}  // namespace zvalue::console
