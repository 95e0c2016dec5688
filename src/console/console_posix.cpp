// The console on a Unix terminal: /dev/tty in raw mode, owned here and given back on every way
// out, under the terminal core (terminal_console.h), which this file serves as its transport.
// Standard input and output are never used.
//
// Signals:
//   SIGINT, SIGQUIT     the break key. Blocked but while waiting for input (ppoll, or pselect
//                       where there is no ppoll), so the break mark is only looked at between
//                       keys and writes.
//   SIGTSTP, SIGTTIN,   the terminal's settings given back, then the program stops; SIGCONT
//   SIGTTOU             (also after SIGSTOP) puts raw mode back, the line typed so far and the
//                       keys waiting are as they were, and a line being read is shown again
//                       on the cursor's row (in the foreground only)
//   SIGWINCH            the size is read again at once while a line is read, else before the
//                       next write; a line is drawn again on a fresh row when the screen has
//                       become as narrow as one of its rows or narrower, which the terminal
//                       reflows or cuts, and from its first row when it had several rows and
//                       the screen is wider
//   every other signal  the terminal's settings given back, then the signal again with its
//   whose default ends  default action, so that the run ends by it (a shell shows 128 + n):
//   the process         SIGHUP, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGPIPE,
//                       SIGXCPU, SIGXFSZ, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP,
//                       SIGSYS, SIGEMT where it exists, SIGIO, SIGPWR and SIGSTKFLT on Linux,
//                       and the real-time signals
// The handlers only set marks and call tcsetattr, tcgetpgrp, sigaction, sigprocmask and raise,
// all async-signal-safe.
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
#include <memory>
#include <string>

#include "charset/charset.h"
#include "console/console.h"
#include "console/terminal_console.h"
#include "io/write_fully.h"

namespace zvalue::console {
namespace {

constexpr int kHangUpStatus = 128 + SIGHUP;

// What the signal handlers reach of the terminal: its settings as found and in raw mode.
struct Terminal {
  int fd = -1;
  termios saved{};
  termios raw{};
};

Terminal terminal;
// Raw mode is in force, or is to be put back after a stop.
volatile sig_atomic_t rawMode = 0;
volatile sig_atomic_t breakSignalArrived = 0;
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
  breakSignalArrived = 1;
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
  setHandler(signal, onStopSignal, SA_RESTART);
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
  for (const int signal : kStopSignals) setHandler(signal, onStopSignal, SA_RESTART);
  setHandler(SIGCONT, onContinue, SA_RESTART);
  setHandler(SIGWINCH, onResize, SA_RESTART);
}

// The terminal's size now: rows, then columns, 0 where it reports none.
winsize readSize() {
  resized = 0;
  winsize size{};
  if (ioctl(terminal.fd, TIOCGWINSZ, &size) != 0) size = {};
  return size;
}

std::string noTerminal(const char* reason) {
  const int error = errno;
  return std::string("zvalue: needs a terminal, and /dev/tty cannot be used (") + reason + ": " +
         std::strerror(error) + ")\n";
}

double millisecondsOf(const timespec& at) {
  return static_cast<double>(at.tv_sec) * 1000 + static_cast<double>(at.tv_nsec) / 1e6;
}

timespec now() {
  timespec at;
  clock_gettime(CLOCK_MONOTONIC, &at);
  return at;
}

long millisecondsBetween(const timespec& from, const timespec& to) {
  return (to.tv_sec - from.tv_sec) * 1000 + (to.tv_nsec - from.tv_nsec) / 1000000;
}

class PosixTransport final : public TerminalTransport {
 public:
  explicit PosixTransport(const sigset_t& waitMask) : waitMask_(waitMask) {}

  Received read(std::span<unsigned char> room, int timeoutMs) override;
  bool write(std::string_view bytes) override { return writeFully(terminal.fd, bytes) == 0; }
  double nowMs() override { return millisecondsOf(now()); }
  void dropPendingInput() override { tcflush(terminal.fd, TCIFLUSH); }
  int goneStatus() const override { return kHangUpStatus; }
  void finish(int) override;
  bool breakSignalled() const override { return breakSignalArrived; }
  bool screenChanged() const override { return resized || continued; }
  int takeScreenChanges(ScreenCursor& cursor, std::size_t lineLength) override;

 private:
  int waitForInput(const timespec* timeout);

  sigset_t waitMask_;
};

// Waits until the terminal has something to read (also a hang-up, which the read then tells),
// up to timeout (none: without end), with the break signals let through only meanwhile.
// Returns as select does: > 0 ready, 0 at the timeout, -1 with errno.
int PosixTransport::waitForInput(const timespec* timeout) {
  const int fd = terminal.fd;
#if defined(ZVALUE_HAVE_PPOLL)
  pollfd ready{fd, POLLIN, 0};
  return ppoll(&ready, 1, timeout, &waitMask_);
#else
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(fd, &readable);
  return pselect(fd + 1, &readable, nullptr, nullptr, timeout, &waitMask_);
#endif
}

TerminalTransport::Received PosixTransport::read(std::span<unsigned char> room, int timeoutMs) {
  const timespec start = now();
  for (;;) {
    timespec left{};
    if (timeoutMs > 0) {
      const long ms = timeoutMs - millisecondsBetween(start, now());
      if (ms > 0) left = {ms / 1000, (ms % 1000) * 1000000};
    }
    const int count = waitForInput(timeoutMs < 0 ? nullptr : &left);
    if (count < 0) {
      if (errno != EINTR) return {.gone = true};
      if (breakSignalArrived || screenChanged()) return {.interrupted = true};
      continue;
    }
    if (count == 0) return {};
    const ssize_t n = ::read(terminal.fd, room.data(), room.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // Nothing to read although the wait said so: the terminal has gone.
    if (n <= 0) return {.gone = true};
    return {.count = static_cast<std::size_t>(n)};
  }
}

void PosixTransport::finish(int) {
  sigset_t all;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, nullptr);
  restoreTerminal();
  rawMode = 0;
}

// Takes the marks of a resize and of a continue: the size read again, and where a line of
// lineLength cells with its prompt is to be drawn again.
//   A continue: on the cursor's row, for the shell may have written or cleared the screen
//   meanwhile (in the background nothing is drawn; the continue to the foreground comes).
//   A narrower screen: the terminal reflows or cuts every row as wide as the new width or
//   wider, and may move the cursor with it, so a line with such a row goes on a fresh row
//   (a garbled copy may stay above).
//   A wider screen: the rows of the line stay as they are, since each ends in a CR LF of the
//   console's own that terminals do not join to the next, so a line of several rows is drawn
//   again from its first row, in one piece at the new width.
int PosixTransport::takeScreenChanges(ScreenCursor& cursor, std::size_t lineLength) {
  int redraw = kNoRedraw;
  if (continued) {
    continued = 0;
    forgetRow(cursor);
    if (inForeground()) redraw = 0;
  }
  if (resized) {
    const ScreenCursor before = cursor;
    const winsize size = readSize();
    resizeScreen(cursor, size.ws_row, size.ws_col);
    if (cursor.rows == before.rows && cursor.columns == before.columns) return redraw;
    forgetRow(cursor);
    const auto oldWidth = static_cast<std::size_t>(before.columns);
    const auto newWidth = static_cast<std::size_t>(cursor.columns);
    if (newWidth < oldWidth && std::min(lineLength, oldWidth) >= newWidth) {
      redraw = kOnAFreshRow;
    } else if (newWidth > oldWidth && lineLength >= oldWidth && redraw == kNoRedraw) {
      redraw = static_cast<int>(lineLength / oldWidth);
    }
  }
  return redraw;
}

}  // namespace

const std::string_view kConsoleName = "the terminal (/dev/tty)";
const std::string_view kBreakKeyName = "Ctrl-\\";

OpenedConsole openConsole() {
  Terminal& t = terminal;
  const Charset charset = localeCharset();
  t.fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (t.fd < 0) return {nullptr, noTerminal("open")};
  if (tcgetattr(t.fd, &t.saved) != 0) return {nullptr, noTerminal("tcgetattr")};
  const winsize size = readSize();

  sigset_t breakSignals;
  sigemptyset(&breakSignals);
  sigaddset(&breakSignals, SIGINT);
  sigaddset(&breakSignals, SIGQUIT);
  sigset_t waitMask;
  sigprocmask(SIG_BLOCK, &breakSignals, &waitMask);
  sigdelset(&waitMask, SIGINT);
  sigdelset(&waitMask, SIGQUIT);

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
    return {nullptr, noTerminal("tcsetattr")};
  }
  return {std::make_unique<TerminalConsole>(std::make_unique<PosixTransport>(waitMask), charset,
                                            size.ws_row, size.ws_col),
          {}};
}

}  // namespace zvalue::console
