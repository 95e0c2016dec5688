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
//                       keys waiting are as they were, and a line being read is shown again at
//                       once (in the foreground only): from its first row where the cursor is
//                       still where it was, else from the cursor's row. A read stopped by
//                       SIGTTIN is not restarted, so that this happens before the next key;
//                       and in the background the program looks every 100 ms whether it has
//                       the terminal again, as a shell's fg sends no SIGCONT to a running job.
//                       A SIGTTIN or SIGTTOU that the terminal sent, for a read or a change of
//                       the settings in the background, stops the program only while it is
//                       still there: the keys of a shell's fg wake the read, and the shell may
//                       have given the terminal to the job, which it takes to be running, by
//                       the time the signal is handled. The terminal is read without blocking,
//                       so that a read which finds it given meanwhile returns at once.
//   SIGWINCH            the size is read again at once while a line is read, else before the
//                       next write; a line being read is drawn again from its first row, which
//                       the terminal's answer to a cursor position query helps to find
//                       (the terminal core, terminal_console.cpp)
//   every other signal  the terminal's settings given back, then the signal again with its
//   whose default ends  default action, so that the run ends by it (a shell shows 128 + n):
//   the process         SIGHUP, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGPIPE,
//                       SIGXCPU, SIGXFSZ, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP,
//                       SIGSYS, SIGEMT where it exists, SIGIO, SIGPWR and SIGSTKFLT on Linux,
//                       and the real-time signals
// SIGWINCH and SIGCONT are blocked too but while waiting for input, and let in wherever their
// marks are looked at: one that came after a look and before the wait began would else end the
// wait only with the next key.
// The handlers only set marks and call tcsetattr, tcgetpgrp, sigaction, sigprocmask and raise,
// all async-signal-safe.
// At the end of the run the terminal is given back first, then every signal's action and the
// signal mask as the program found them: the run ends with nothing blocked that was not blocked
// before (a signal that ends the process still ends it, as in any program), and whatever runs
// at exit (a leak checker that stops the process) finds the signals as they usually are.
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
#include <optional>
#include <string>

#include "charset/charset.h"
#include "console/console.h"
#include "console/editing_console.h"
#include "console/terminal_console.h"
#include "io/write_fully.h"
#include "messages/messages.h"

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
// The signal mask, and the actions of the signals taken over, as the program found them.
sigset_t foundMask;
struct sigaction foundActions[NSIG];
bool takenOver[NSIG];
// Raw mode is in force, or is to be put back after a stop.
volatile sig_atomic_t rawMode = 0;
volatile sig_atomic_t breakSignalArrived = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t continued = 0;
// The program has found itself in the background since it last put raw mode back: it has the
// terminal again when it finds itself in the foreground, with or without a continue.
volatile sig_atomic_t inBackground = 0;

// The functions down to the handlers are async-signal-safe.
void restoreTerminal() {
  if (rawMode) tcsetattr(terminal.fd, TCSANOW, &terminal.saved);
}

bool inForeground() {
  return tcgetpgrp(terminal.fd) == getpgrp();
}

struct sigaction actionOf(void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigfillset(&action.sa_mask);
  return action;
}

void setHandler(int signal, void (*handler)(int), int flags) {
  const struct sigaction action = actionOf(handler, flags);
  sigaction(signal, &action, nullptr);
}

void onStopSignal(int signal, siginfo_t* info, void*);

// Who sent a stop signal tells what it is for (sentByTheTerminal). No SA_RESTART: a read that
// the stop interrupted returns, and the line is shown again.
struct sigaction stopAction() {
  struct sigaction action = actionOf(SIG_DFL, SA_SIGINFO);
  action.sa_sigaction = onStopSignal;
  return action;
}

// Sends the signal again, which takes the action it has by now here.
void raiseAgain(int signal) {
  raise(signal);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

// Sends the signal again with its default action, which takes effect here.
void raiseByDefault(int signal) {
  setHandler(signal, SIG_DFL, 0);
  raiseAgain(signal);
}

// A handler of the run's own in place of what the program found.
void takeOver(int signal, const struct sigaction& action) {
  if (sigaction(signal, &action, &foundActions[signal]) == 0) takenOver[signal] = true;
}

void takeOver(int signal, void (*handler)(int), int flags) {
  takeOver(signal, actionOf(handler, flags));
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
  if (inForeground()) {
    if (rawMode) tcsetattr(terminal.fd, TCSANOW, &terminal.raw);
    inBackground = 0;
  } else {
    inBackground = 1;
  }
  continued = 1;
  resized = 1;
}

// Whether the terminal sent the signal, for a read or a change of its settings in the
// background, rather than a process by kill or raise.
bool sentByTheTerminal(const siginfo_t* info) {
  switch (info->si_code) {
    case SI_USER:
    case SI_QUEUE:
#ifdef SI_TKILL
    case SI_TKILL:
#endif
#ifdef SI_LWP
    case SI_LWP:
#endif
      return false;
    default:
      return true;
  }
}

void onStopSignal(int signal, siginfo_t* info, void*) {
  const int savedErrno = errno;
  const bool forTheBackground = signal != SIGTSTP && sentByTheTerminal(info);
  if (!forTheBackground && inForeground()) restoreTerminal();
  setHandler(signal, SIG_DFL, 0);
  // Looked at as late as can be, so that a shell's fg that came meanwhile is seen: the shell
  // sends no SIGCONT after it. Stops here until SIGCONT; a process group without a shell to
  // continue it is not stopped.
  if (!forTheBackground || !inForeground()) raiseAgain(signal);
  const struct sigaction action = stopAction();
  sigaction(signal, &action, nullptr);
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
// Those that come only while the program waits for input, or when it lets them in.
constexpr int kWaitSignals[] = {SIGINT, SIGQUIT, SIGWINCH, SIGCONT};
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
  takeOver(SIGINT, onBreakSignal, 0);
  takeOver(SIGQUIT, onBreakSignal, 0);
  for (const int signal : kEndSignals) takeOver(signal, onEndSignal, 0);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
    // Left alone where the runtime has taken one for itself (its handler is not the default).
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
      takeOver(signal, onEndSignal, 0);
    }
  }
#endif
  for (const int signal : kStopSignals) takeOver(signal, stopAction());
  takeOver(SIGCONT, onContinue, 0);
  takeOver(SIGWINCH, onResize, SA_RESTART);
}

// A resize or a continue that came since the last wait for input or the last look takes effect
// now, its handler setting its marks.
void letScreenSignalsIn() {
  sigset_t pending;
  if (sigpending(&pending) != 0) return;
  if (sigismember(&pending, SIGWINCH) != 1 && sigismember(&pending, SIGCONT) != 1) return;
  sigset_t screenSignals;
  sigemptyset(&screenSignals);
  sigaddset(&screenSignals, SIGWINCH);
  sigaddset(&screenSignals, SIGCONT);
  sigset_t blocked;
  sigprocmask(SIG_UNBLOCK, &screenSignals, &blocked);
  sigprocmask(SIG_SETMASK, &blocked, nullptr);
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
  startMessages(localeCharset());
  return "zvalue: " +
         withArguments(translated("needs a terminal, and /dev/tty cannot be used (%s: %s)"),
                       {reason, errorText(error)}) +
         "\n";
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
  bool screenChanged() const override {
    letScreenSignalsIn();
    return resized || continued;
  }
  std::optional<ScreenChange> takeScreenChange() override;

 private:
  int waitForInput(const timespec* timeout);

  sigset_t waitMask_;
};

// How often a program in the background looks whether it has the terminal again: a shell's fg
// sends no signal to a job that runs.
constexpr long kForegroundCheckMs = 100;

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

// A wait without end in the background ends as a continue does when the terminal is given to
// the program, also where a read after the wait finds it given already (the shell has taken the
// keys of its fg meanwhile) and returns, as the terminal is read without blocking.
TerminalTransport::Received PosixTransport::read(std::span<unsigned char> room, int timeoutMs) {
  const timespec start = now();
  for (;;) {
    timespec left{};
    if (timeoutMs > 0) {
      const long ms = timeoutMs - millisecondsBetween(start, now());
      if (ms > 0) left = {ms / 1000, (ms % 1000) * 1000000};
    }
    const bool background = timeoutMs < 0 && !inForeground();
    if (background) {
      inBackground = 1;
      left = {0, kForegroundCheckMs * 1000000};
    } else if (timeoutMs < 0 && inBackground) {
      putRawModeBack();
      return {.interrupted = true};
    }
    const int count = waitForInput(timeoutMs < 0 && !background ? nullptr : &left);
    const bool interrupted = breakSignalArrived || screenChanged();
    if (count < 0) {
      if (errno != EINTR) return {.gone = true};
      if (interrupted) return {.interrupted = true};
      continue;
    }
    if (count == 0 && background) continue;
    if (count == 0) return {};
    const ssize_t n = ::read(terminal.fd, room.data(), room.size());
    if (n < 0 && errno == EINTR && (breakSignalArrived || screenChanged())) {
      return {.interrupted = true};
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // Nothing to read although the wait said so: the terminal has gone.
    if (n <= 0) return {.gone = true};
    return {.count = static_cast<std::size_t>(n)};
  }
}

// Puts back the signals as the program found them, from a mask that blocks every signal. A
// break signal that came since the last key is dropped, as the run's status is decided by now
// (an ignored signal is no longer pending); any other that came meanwhile then takes the
// action the program found.
void giveSignalsBack() {
  for (const int signal : {SIGINT, SIGQUIT}) setHandler(signal, SIG_IGN, 0);
  for (int signal = 1; signal < NSIG; ++signal) {
    if (takenOver[signal]) sigaction(signal, &foundActions[signal], nullptr);
    takenOver[signal] = false;
  }
  sigprocmask(SIG_SETMASK, &foundMask, nullptr);
}

// With every signal blocked until the terminal is back, so that no handler touches it after.
void PosixTransport::finish(int) {
  sigset_t all;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, nullptr);
  restoreTerminal();
  rawMode = 0;
  giveSignalsBack();
}

// Takes the marks of a resize and of a continue, the size read again for a resize. In the
// background nothing is drawn; the continue to the foreground comes.
std::optional<TerminalTransport::ScreenChange> PosixTransport::takeScreenChange() {
  letScreenSignalsIn();
  if (!resized && !continued) return std::nullopt;
  ScreenChange change;
  change.continued = continued;
  continued = 0;
  if (resized) {
    const winsize size = readSize();
    change.sizeRead = true;
    change.rows = size.ws_row;
    change.columns = size.ws_col;
  }
  if (change.continued) change.inForeground = inForeground();
  return change;
}

}  // namespace

const std::string_view kConsoleName = translatable("the terminal (/dev/tty)");
const std::string_view kBreakKeyName = "Ctrl-\\";

OpenedConsole openConsole() {
  Terminal& t = terminal;
  const Charset charset = localeCharset();
  // Non-blocking: every read comes after a wait that said there is something, which a
  // shell's fg may have taken meanwhile; writes wait until the terminal takes more.
  t.fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (t.fd < 0) return {nullptr, noTerminal("open")};
  if (tcgetattr(t.fd, &t.saved) != 0) return {nullptr, noTerminal("tcgetattr")};
  const winsize size = readSize();

  sigset_t waitSignals;
  sigemptyset(&waitSignals);
  for (const int signal : kWaitSignals) sigaddset(&waitSignals, signal);
  sigprocmask(SIG_BLOCK, &waitSignals, &foundMask);
  sigset_t waitMask = foundMask;
  for (const int signal : kWaitSignals) sigdelset(&waitMask, signal);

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
    const int error = errno;
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, nullptr);
    rawMode = 0;
    giveSignalsBack();
    errno = error;
    return {nullptr, noTerminal("tcsetattr")};
  }
  return {std::make_unique<EditingConsole>(std::make_unique<TerminalConsole>(
              std::make_unique<PosixTransport>(waitMask), charset, size.ws_row, size.ws_col,
              &TerminalConsole::followingTheScreen())),
          {}};
}

}  // namespace zvalue::console
