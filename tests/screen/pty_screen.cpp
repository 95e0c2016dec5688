// The pseudo-terminal harness of the screen tests.
#include "screen/pty_screen.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "screen/under_wine.h"

namespace zvalue::screen {
namespace {

using Clock = std::chrono::steady_clock;

void appendUtf8(std::string& out, uint32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xc0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3f));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xe0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (u & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (u & 0x3f));
  }
}

bool isUtf8(const std::string& charset) {
  return charset == "UTF-8";
}

void* openConverter(const std::string& to, const std::string& from) {
  iconv_t converter = iconv_open(to.c_str(), from.c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open " + from);
  return converter;
}

// Converts what it can; an incomplete sequence at the end stays in `in`.
std::string convert(void* converter, std::string& in) {
  std::string out(in.size() * 4 + 16, '\0');
  char* inPointer = in.data();
  std::size_t inLeft = in.size();
  char* outPointer = out.data();
  std::size_t outLeft = out.size();
  while (inLeft > 0) {
    if (iconv(static_cast<iconv_t>(converter), &inPointer, &inLeft, &outPointer, &outLeft) !=
            static_cast<std::size_t>(-1) ||
        errno == EINVAL) {
      break;
    }
    // A byte the other charset lacks: shown as '?'.
    ++inPointer, --inLeft;
    *outPointer++ = '?', --outLeft;
  }
  out.resize(out.size() - outLeft);
  in.erase(0, in.size() - inLeft);
  return out;
}

// What a shell with job control does for a program it runs in the foreground, so that the
// program's stop signals stop it: the program in a process group of its own, which has the
// terminal; its pid, then every change of its state as a wait status, go to reports. The
// shell outlives a hang-up, to report how the program ended; or, endsAtHangUp, it waits for
// nothing but the hang-up that ends it, and leaves the program to be reaped by the tests.
[[noreturn]] void runAsShell(char** arguments, char** environment, int reports, bool endsAtHangUp) {
  signal(SIGHUP, endsAtHangUp ? SIG_DFL : SIG_IGN);
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGHUP, SIG_DFL);
    setpgid(0, 0);
    signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(STDERR_FILENO, getpid());
    signal(SIGTTOU, SIG_DFL);
    // No core files from the signals that the tests send.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    execve(arguments[0], arguments, environment);
    _exit(121);
  }
  setpgid(pid, pid);
  if (write(reports, &pid, sizeof pid) != sizeof pid) _exit(122);
  while (endsAtHangUp) pause();
  for (;;) {
    int status;
    if (waitpid(pid, &status, WUNTRACED | WCONTINUED) != pid) continue;
    if (write(reports, &status, sizeof status) != sizeof status) _exit(122);
    if (WIFEXITED(status) || WIFSIGNALED(status)) _exit(0);
  }
}

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

const char* programUnderTest() {
  const char* fromEnvironment = std::getenv("ZVALUE_PROGRAM");
  return fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment : ZVALUE_PROGRAM;
}

PtyScreen::PtyScreen(const ScreenOptions& options) {
  if (!isUtf8(options.terminalCharset)) {
    fromTerminal_ = openConverter("UTF-8", options.terminalCharset);
    toTerminal_ = openConverter(options.terminalCharset, "UTF-8");
  }
  if (options.link) link_ = std::make_unique<SlowLink>(*options.link);
  vt_ = vterm_new(options.rows, options.columns);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  // What the terminal answers (to a cursor position query) goes back to the program as typed.
  if (options.answersQueries) {
    vterm_output_set_callback(
        vt_,
        [](const char* bytes, std::size_t size, void* self) {
          static_cast<PtyScreen*>(self)->toProgram({bytes, size});
        },
        this);
  }
  vterm_screen_reset(screen_, 1);

  // A usual cooked terminal, with a few settings off their defaults so that a restore to
  // anything but the saved settings shows.
  termios settings{};
  settings.c_iflag = ICRNL | IXON | IUTF8;
  settings.c_oflag = OPOST | ONLCR;
  settings.c_cflag = CS8 | CREAD | B38400;
  settings.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE | IEXTEN;
  settings.c_cc[VINTR] = 3;
  settings.c_cc[VQUIT] = 0x1c;
  settings.c_cc[VERASE] = 8;
  settings.c_cc[VKILL] = 21;
  settings.c_cc[VEOF] = 4;
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VSTART] = 17;
  settings.c_cc[VSTOP] = 19;
  // A Windows console has no suspend key, and wine leaves the terminal's signal keys on, where
  // Ctrl-Z would stop wine itself rather than reach the program as a key.
  settings.c_cc[VSUSP] = underWine() ? _POSIX_VDISABLE : 26;
  settings.c_cc[VREPRINT] = 18;
  settings.c_cc[VDISCARD] = 15;
  settings.c_cc[VWERASE] = 23;
  settings.c_cc[VLNEXT] = 22;
  cfsetispeed(&settings, B38400);
  cfsetospeed(&settings, B38400);
  winsize size{};
  if (!options.reportNoSize) {
    size.ws_row = static_cast<unsigned short>(options.rows);
    size.ws_col = static_cast<unsigned short>(options.columns);
  }

  std::vector<std::string> command = options.command;
  if (command.empty()) {
    command.push_back(programUnderTest());
    command.insert(command.end(), options.arguments.begin(), options.arguments.end());
  }
  std::vector<char*> arguments;
  for (std::string& argument : command) arguments.push_back(argument.data());
  arguments.push_back(nullptr);
  int go[2];
  int reports[2];
  if (pipe2(go, O_CLOEXEC) != 0 || pipe2(reports, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe");
  }
  adoptOrphans();
  shellPid_ = forkpty(&master_, nullptr, &settings, &size);
  if (shellPid_ < 0) throw std::runtime_error("forkpty");
  if (shellPid_ == 0) {
    char byte;
    close(go[1]);
    close(reports[0]);
    if (read(go[0], &byte, 1) != 1) _exit(120);
    if (options.redirectStandardStreams) {
      const int null = open("/dev/null", O_RDWR);
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
    }
    std::string lang = "LANG=" + options.lang;
    std::string lcAll = "LC_ALL=" + options.lcAll;
    std::vector<char*> environment = {const_cast<char*>("TERM=xterm-256color"),
                                      const_cast<char*>("PATH=/usr/bin:/bin")};
    if (!options.lang.empty()) environment.push_back(lang.data());
    if (!options.lcAll.empty()) environment.push_back(lcAll.data());
    // A sanitized program reports where the tests ask it to.
    std::string sanitizerOptions[2];
    for (int i = 0; i < 2; ++i) {
      const char* name = i == 0 ? "ASAN_OPTIONS" : "UBSAN_OPTIONS";
      if (const char* value = std::getenv(name)) {
        sanitizerOptions[i] = std::string(name) + "=" + value;
        environment.push_back(sanitizerOptions[i].data());
      }
    }
    environment.push_back(nullptr);
    runAsShell(arguments.data(), environment.data(), reports[1], options.shellEndsAtHangUp);
  }
  close(reports[1]);
  reports_ = reports[0];
  close(go[0]);
  try {
    start(options, go[1]);
  } catch (...) {
    close(go[1]);
    endProgram();
    release();
    throw;
  }
  close(go[1]);
}

// Lets the shell start the program once the keys typed before are in.
void PtyScreen::start(const ScreenOptions& options, int go) {
  slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
  tcgetattr(master_, &settingsAtStart_);
  if (!options.typedBeforeStart.empty()) {
    // Wait until the terminal's own echo shows that the keys have been taken in: the cursor
    // one row down for each Enter.
    type(options.typedBeforeStart);
    // and one column on for each key after the last Enter.
    int lines = 0;
    int column = 0;
    for (char ch : options.typedBeforeStart) {
      if (ch == '\r')
        ++lines, column = 0;
      else
        ++column;
    }
    waitForCursor(lines, column);
  }
  (void)!write(go, "g", 1);
  if (read(reports_, &pid_, sizeof pid_) != sizeof pid_) throw std::runtime_error("no program");
}

PtyScreen::~PtyScreen() {
  endProgram();
  release();
}

// Until it is reaped the program's pid stays the shell's child's, or this process's own (an
// orphan given to it), so that the signals reach no other process. Under wine, which does
// not end by a hang-up and is not tested here on SIGTERM, the program is killed at once.
void PtyScreen::endProgram() {
  if (pid_ > 0 && waitForExit(std::chrono::milliseconds(0)) == kStillRunning) {
    kill(pid_, underWine() ? SIGKILL : SIGTERM);
    kill(pid_, SIGCONT);
    if (waitForExit(kEndBound) == kStillRunning) {
      kill(pid_, SIGKILL);
      waitForExit(kEndBound);
    }
  }
  // The shell ends once the program has.
  if (shellPid_ > 0) endChild(shellPid_);
  shellPid_ = -1;
}

void PtyScreen::release() {
  if (reports_ >= 0) close(reports_);
  reports_ = -1;
  if (master_ >= 0) close(master_);
  master_ = -1;
  if (slave_ >= 0) close(slave_);
  slave_ = -1;
  if (fromTerminal_) iconv_close(static_cast<iconv_t>(fromTerminal_));
  fromTerminal_ = nullptr;
  if (toTerminal_) iconv_close(static_cast<iconv_t>(toTerminal_));
  toTerminal_ = nullptr;
  vterm_free(vt_);
  vt_ = nullptr;
}

void PtyScreen::type(std::string_view utf8) {
  if (toTerminal_ == nullptr) return typeBytes(utf8);
  std::string in(utf8);
  typeBytes(convert(toTerminal_, in));
}

bool PtyScreen::typeAndWaitUntilRead(std::string_view utf8) {
  std::string bytes(utf8);
  if (toTerminal_ != nullptr) {
    std::string in(utf8);
    bytes = convert(toTerminal_, in);
  }
  const long long before = bytesReadByProgram();
  typeBytes(bytes);
  const auto count = static_cast<long long>(bytes.size());
  return before >= 0 && waitUntil([&] { return bytesReadByProgram() >= before + count; });
}

void PtyScreen::typeBytes(std::string_view bytes) {
  // Wine's console takes the terminal out of its echo on its own time, after the program has
  // begun to look at its input; keys typed before that would show twice.
  if (underWine() && pid_ > 0 && !echoOffSeen_) {
    echoOffSeen_ = waitUntil([&] { return (settingsNow().c_lflag & ECHO) == 0; });
  }
  toProgram(bytes);
}

void PtyScreen::toProgram(std::string_view bytes) {
  if (link_ == nullptr) return writeAll(master_, bytes);
  link_->send({LinkPiece::toProgram, std::string(bytes)});
}

void PtyScreen::setProgramSize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(master_, TIOCSWINSZ, &size);
}

// Hands on what has come over the link; false when nothing had.
bool PtyScreen::deliverArrived() {
  bool any = false;
  while (std::optional<LinkPiece> piece = link_->arrived()) {
    any = true;
    switch (piece->kind) {
      case LinkPiece::toScreen:
        feed(piece->bytes.data(), piece->bytes.size());
        break;
      case LinkPiece::toProgram:
        if (master_ >= 0) writeAll(master_, piece->bytes);
        break;
      case LinkPiece::resize:
        if (master_ >= 0) setProgramSize(piece->rows, piece->columns);
        break;
    }
  }
  return any;
}

void PtyScreen::feed(const char* bytes, std::size_t size) {
  received_.append(bytes, size);
  if (fromTerminal_ == nullptr) {
    vterm_input_write(vt_, bytes, size);
    return;
  }
  pending_.append(bytes, size);
  const std::string utf8 = convert(fromTerminal_, pending_);
  vterm_input_write(vt_, utf8.data(), utf8.size());
}

// Takes in what is there, waiting up to `wait` for it; false when nothing came. Over a link,
// what the program writes goes onto it, and the wait ends early when a piece arrives.
bool PtyScreen::pump(std::chrono::milliseconds wait) {
  bool arrived = false;
  if (link_ != nullptr) {
    arrived = deliverArrived();
    if (arrived) wait = std::chrono::milliseconds(0);
    if (const std::optional<std::chrono::milliseconds> next = link_->untilNext()) {
      wait = std::min(wait, *next);
    }
  }
  if (master_ < 0) {
    poll(nullptr, 0, static_cast<int>(wait.count()));
    return arrived;
  }
  pollfd ready{master_, POLLIN, 0};
  if (poll(&ready, 1, static_cast<int>(wait.count())) <= 0) return arrived;
  char buffer[4096];
  const ssize_t n = read(master_, buffer, sizeof buffer);
  if (n <= 0) return arrived;
  if (link_ != nullptr) {
    link_->send({LinkPiece::toScreen, std::string(buffer, static_cast<std::size_t>(n))});
    return true;
  }
  feed(buffer, static_cast<std::size_t>(n));
  return true;
}

bool PtyScreen::waitUntil(const std::function<bool()>& condition,
                          std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  while (pump(std::chrono::milliseconds(0))) {
  }
  while (!condition()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) return false;
    pump(std::min(left, std::chrono::milliseconds(20)));
  }
  return true;
}

// Takes in the shell's reports on the program that have come. A shell that has gone without
// a report ended by a hang-up, and the program is then this process's to reap, once it has been
// given to it.
void PtyScreen::takeReports() {
  int status;
  while (status_ == kStillRunning) {
    if (reports_ >= 0) {
      pollfd ready{reports_, POLLIN, 0};
      if (poll(&ready, 1, 0) <= 0) return;
      const ssize_t n = read(reports_, &status, sizeof status);
      if (n != 0 && n != sizeof status) return;
      if (n == 0) {
        close(reports_);
        reports_ = -1;
        continue;
      }
      if (WIFSTOPPED(status)) {
        stopped_ = true;
      } else if (WIFCONTINUED(status)) {
        stopped_ = false;
      } else {
        status_ = statusOf(status);
      }
    } else {
      const int reaped = waitForChild(pid_, std::chrono::milliseconds(0));
      if (reaped == kStillRunning || reaped == kNoSuchChild) return;
      status_ = reaped;
    }
  }
}

int PtyScreen::waitForExit(std::chrono::milliseconds timeout) {
  waitUntil(
      [&] {
        takeReports();
        return status_ != kStillRunning;
      },
      timeout);
  while (pump(std::chrono::milliseconds(0))) {
  }
  return status_;
}

bool PtyScreen::waitForStop(bool stopped, std::chrono::milliseconds timeout) {
  return waitUntil(
      [&] {
        takeReports();
        return stopped_ == stopped;
      },
      timeout);
}

std::string PtyScreen::row(int row) const {
  int rows, columns;
  vterm_get_size(vt_, &rows, &columns);
  std::string text;
  std::size_t kept = 0;
  for (int column = 0; column < columns; ++column) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    if (cell.chars[0] == 0 || cell.chars[0] == ' ') {
      text += ' ';
      continue;
    }
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
      appendUtf8(text, cell.chars[i]);
    }
    kept = text.size();
  }
  text.resize(kept);
  return text;
}

VTermPos PtyScreen::cursor() const {
  VTermPos at{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &at);
  return at;
}

std::string PtyScreen::dump() const {
  int rows, columns;
  vterm_get_size(vt_, &rows, &columns);
  std::string text = "screen:\n";
  for (int r = 0; r < rows; ++r) text += std::to_string(r) + "|" + row(r) + "|\n";
  const VTermPos at = cursor();
  text += "cursor " + std::to_string(at.row) + "," + std::to_string(at.col) + "\n";
  return text;
}

termios PtyScreen::settingsNow() const {
  termios settings{};
  tcgetattr(slave_, &settings);
  return settings;
}

void PtyScreen::setSettings(const termios& settings) {
  tcsetattr(slave_, TCSANOW, &settings);
}

void PtyScreen::writeAsShell(std::string_view bytes) {
  writeAll(slave_, bytes);
}

int PtyScreen::unreadInput() const {
  int count = 0;
  ioctl(slave_, FIONREAD, &count);
  return count;
}

long long PtyScreen::bytesReadByProgram() const {
  FILE* file = std::fopen(("/proc/" + std::to_string(pid_) + "/io").c_str(), "r");
  if (file == nullptr) return -1;
  long long count = -1;
  if (std::fscanf(file, "rchar: %lld", &count) != 1) count = -1;
  std::fclose(file);
  return count;
}

// The screen takes its new size at once; the program's terminal, over a link, once the change
// has come over it.
void PtyScreen::resize(int rows, int columns) {
  vterm_set_size(vt_, rows, columns);
  if (link_ == nullptr) return setProgramSize(rows, columns);
  link_->send({LinkPiece::resize, {}, rows, columns});
}

void PtyScreen::sendSignal(int signal) {
  kill(pid_, signal);
}

void PtyScreen::hangUp() {
  close(master_);
  master_ = -1;
  close(slave_);
  slave_ = -1;
}

bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

bool aloneOnItsConsole() {
  return underWine();
}

int waitForEndAfterMessage(PtyScreen& screen) {
  if (aloneOnItsConsole()) {
    const int early = screen.waitForExit(std::chrono::milliseconds(500));
    if (early != kStillRunning) {
      ADD_FAILURE() << "ended with " << early << " without waiting for a key\n" << screen.dump();
      return early;
    }
    screen.type("x");
  }
  return screen.waitForExit();
}

namespace {

// Takes in what comes on the two pipes until both have ended, or until the time is up, and
// closes them.
void readBothToEnd(const int (&fds)[2], std::string* (&texts)[2], Clock::time_point end) {
  pollfd ready[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
  while (ready[0].fd >= 0 || ready[1].fd >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) break;
    if (poll(ready, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (ready[i].fd < 0 || ready[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(ready[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        texts[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ready[i].fd = -1;
      }
    }
  }
  close(fds[0]);
  close(fds[1]);
}

}  // namespace

Detached runWithoutTerminal(const std::vector<std::string>& arguments, const char* standardOutput,
                            const std::vector<std::string>& environment) {
  int output[2];
  int errors[2];
  if (pipe2(output, O_CLOEXEC) != 0 || pipe2(errors, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe");
  }
  const char* program = programUnderTest();
  std::vector<char*> argv = {const_cast<char*>(program)};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> variables;
  for (const std::string& variable : environment)
    variables.push_back(const_cast<char*>(variable.c_str()));
  variables.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    if (standardOutput != nullptr) {
      dup2(open(standardOutput, O_WRONLY), STDOUT_FILENO);
    } else {
      dup2(output[1], STDOUT_FILENO);
    }
    dup2(errors[1], STDERR_FILENO);
    execve(program, argv.data(), variables.data());
    _exit(121);
  }
  close(output[1]);
  close(errors[1]);
  Detached result{kStillRunning, {}, {}};
  // A program that does not end is ended after the time of a run.
  const auto end = Clock::now() + std::chrono::seconds(10);
  const int fds[2] = {output[0], errors[0]};
  std::string* texts[2] = {&result.standardOutput, &result.standardError};
  readBothToEnd(fds, texts, end);
  result.status = endChild(
      pid, std::max(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()),
                    std::chrono::milliseconds(0)));
  return result;
}

}  // namespace zvalue::screen
