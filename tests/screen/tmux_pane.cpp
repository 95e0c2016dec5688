// The tmux pane of the resize tests.
#include "screen/tmux_pane.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "screen/pty_screen.h"

namespace zvalue::screen {
namespace {

using Clock = std::chrono::steady_clock;

// Blank rows stay as empty strings, so an index into the result is still the row's number. Text
// behind the last newline counts only when there is some: "a\n\nb\n" gives "a", "" and "b", and
// empty text gives no lines.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::string trimmedEnd(const std::string& text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

}  // namespace

// mkdtemp writes the name it made over the X's, so folder has to be a writable array and not a
// pointer to a literal.
TmuxPane::TmuxPane(int rows, int columns, bool inShell) : columns_(columns) {
  char folder[] = "/tmp/zvalue-tmux.XXXXXX";
  if (mkdtemp(folder) == nullptr) throw std::runtime_error("mkdtemp");
  folder_ = folder;
  socket_ = folder_ + "/socket";
  const std::string configuration = folder_ + "/tmux.conf";
  // No status row, so the pane is the whole window; the pane stays after the program ended,
  // for a look at the screen.
  FILE* file = std::fopen(configuration.c_str(), "w");
  if (file == nullptr) throw std::runtime_error("tmux.conf");
  std::fputs("set -g status off\nset -g remain-on-exit on\n", file);
  // Closing writes out the buffered text, which must be in the file before the tmux command below
  // reads it.
  std::fclose(file);
  // The exit status through a shell that waits for the program: tmux does not always reap
  // the pane's own process soon enough to tell it.
  const std::string command =
      inShell ? "env PS1='$ ' HISTFILE=/dev/null bash --norc --noprofile -i"
              : std::string("'") + programUnderTest() + "'; echo $? > '" + statusFile() + "'";
  // The first command on this socket, so it starts the server, and -f is read only then. With -d
  // no terminal is attached, and -x and -y give the size.
  tmux({"-f", configuration, "new-session", "-d", "-x", std::to_string(columns), "-y",
        std::to_string(rows), command});
}

// tmux() throws when the command fails, and an exception must not leave a destructor. The files go
// before the folder, as rmdir removes only an empty one.
TmuxPane::~TmuxPane() {
  try {
    tmux({"kill-server"});
  } catch (const std::exception&) {
  }
  unlink(socket_.c_str());
  unlink(statusFile().c_str());
  unlink((folder_ + "/tmux.conf").c_str());
  rmdir(folder_.c_str());
}

std::string TmuxPane::tmux(const std::vector<std::string>& arguments) const {
  std::vector<std::string> all = {"tmux", "-S", socket_};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into the strings of all, which must not change from here until execvp.
  for (std::string& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);
  int output[2];
  if (pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    dup2(output[1], STDOUT_FILENO);
    // The server, started by the first command, keeps this environment for the pane.
    setenv("LANG", "C.UTF-8", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    execvp("tmux", argv.data());
    // Reached only when execvp failed. _exit leaves alone the stdio buffers and exit handlers
    // copied from the parent, and 127 becomes the exception below.
    _exit(127);
  }
  // While the parent holds a write end itself, read never reports the end of the output.
  close(output[1]);
  std::string text;
  char buffer[4096];
  // Read to the end before waitpid: a child with more output than the pipe holds would wait for a
  // reader and not exit.
  for (ssize_t n; (n = read(output[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(output[0]);
  int status;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("tmux " + arguments.front() + " failed");
  }
  return text;
}

void TmuxPane::type(std::string_view bytes) {
  std::vector<std::string> arguments = {"send-keys", "-H"};
  for (const char byte : bytes) {
    char hex[3];
    // Without the cast a byte such as 0xd0 is negative where char is signed and prints as
    // ffffffd0, cut to "ff" by the buffer.
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(byte));
    arguments.emplace_back(hex);
  }
  tmux(arguments);
}

void TmuxPane::resize(int columns) {
  tmux({"resize-window", "-x", std::to_string(columns)});
  // Set only after tmux accepted the size, since a failure throws above.
  columns_ = columns;
}

void TmuxPane::resize(int columns, int rows) {
  tmux({"resize-window", "-x", std::to_string(columns), "-y", std::to_string(rows)});
  columns_ = columns;
}

int TmuxPane::panePid() const {
  return std::atoi(tmux({"display-message", "-p", "#{pane_pid}"}).c_str());
}

// The kernel lists the children's pids separated by blanks, and the first is taken; -1 when there
// is none or the list cannot be opened.
int TmuxPane::childPid() const {
  const std::string pid = std::to_string(panePid());
  FILE* file = std::fopen(("/proc/" + pid + "/task/" + pid + "/children").c_str(), "r");
  if (file == nullptr) return -1;
  int child = -1;
  if (std::fscanf(file, "%d", &child) != 1) child = -1;
  std::fclose(file);
  return child;
}

std::vector<std::string> TmuxPane::rows() const {
  std::vector<std::string> rows = linesOf(tmux({"capture-pane", "-p"}));
  for (std::string& row : rows) row = trimmedEnd(row);
  return rows;
}

TmuxPane::Cursor TmuxPane::cursor() const {
  const std::string text = tmux({"display-message", "-p", "#{cursor_y} #{cursor_x}"});
  Cursor at;
  // Given one number alone, sscanf would have set the row already, so both go back to -1.
  if (std::sscanf(text.c_str(), "%d %d", &at.row, &at.column) != 2) at = {};
  return at;
}

bool TmuxPane::waitUntil(const std::function<bool()>& condition,
                         std::chrono::milliseconds timeout) const {
  const auto end = Clock::now() + timeout;
  // The condition is tried before the clock is looked at, so it runs at least once even with a
  // timeout of zero.
  while (!condition()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

int TmuxPane::waitForExit(std::chrono::milliseconds timeout) const {
  int status = -1;
  const bool ended = waitUntil(
      [&] {
        FILE* file = std::fopen(statusFile().c_str(), "r");
        if (file == nullptr) return false;
        // The shell creates the file before echo writes to it, so an empty file means not yet, and
        // the next round looks again. With inShell nothing writes it, and the result is -1 after
        // the timeout.
        const bool read = std::fscanf(file, "%d", &status) == 1;
        std::fclose(file);
        return read;
      },
      timeout);
  return ended ? status : -1;
}

std::string TmuxPane::dump() const {
  std::string text = "tmux screen, " + std::to_string(columns_) + " columns:\n";
  const std::vector<std::string> shown = rows();
  for (std::size_t r = 0; r < shown.size(); ++r) {
    text += std::to_string(r) + "|" + shown[r] + "|\n";
  }
  const Cursor at = cursor();
  text += "cursor " + std::to_string(at.row) + "," + std::to_string(at.column) + "\n";
  return text;
}

}  // namespace zvalue::screen
