// The process runner of the zvalue-table tests.
#include "table/run_table.h"

#include <fcntl.h>
#include <iconv.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "screen/child_process.h"

namespace zvalue::table_test {
namespace {

// Starts the program under test with fork and execve, gives it input, and hands back its exit
// status and what it wrote. runTable goes through scratch files alone, so neither side can block
// on a full pipe; runTableIntoSlowPipe takes standard output through a pipe, and PipedTable keeps
// a pipe open each way for a dialogue. In each case the child arranges its descriptors and then
// becomes the program, while the parent collects the output and reaps the child with statusOf.
// Status 120 means that the child could not open its files, 121 that execve failed.
const char* program() {
  const char* fromEnvironment = std::getenv("ZVALUE_TABLE_PROGRAM");
  return fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment
                                                                : ZVALUE_TABLE_PROGRAM;
}

std::string readAll(const std::string& path) {
  std::string text;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("open " + path);
  char block[1 << 16];
  for (ssize_t n; (n = read(fd, block, sizeof block)) > 0;) text.append(block, n);
  close(fd);
  return text;
}

// The pointers lead into the caller's strings, which must stay alive and unchanged until execve.
// The first entry is also the path that execve runs, and the closing null ends the list.
std::vector<char*> argumentVector(const std::vector<std::string>& arguments) {
  std::vector<char*> argv = {const_cast<char*>(program())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Called in the child between fork and execve: the limit outlives execve and so binds the program,
// while the test process keeps its own.
void limitWrites() {
  const rlimit limit{kMostWritten, kMostWritten};
  setrlimit(RLIMIT_FSIZE, &limit);
}

using Clock = std::chrono::steady_clock;

// The longest a run may take, sanitized on a slow machine: a generous bound, which only a
// program that does not end goes past; it is then ended, and its status tells by what.
constexpr std::chrono::minutes kLongestRun{5};

int statusOf(pid_t pid, Clock::time_point end = Clock::now() + kLongestRun) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
  return screen::endChild(pid, std::max(left, std::chrono::milliseconds(0)));
}

}  // namespace

ScratchFile::ScratchFile(std::string_view contents) {
  char name[] = "/tmp/zvalue-table-test-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) throw std::runtime_error("mkstemp");
  path_ = name;
  // One write may take fewer bytes than asked for, so the rest is offered again from done. Empty
  // contents skip the loop and leave an empty file, as runTable wants for out and err.
  for (std::size_t done = 0; done < contents.size();) {
    const ssize_t n = write(fd, contents.data() + done, contents.size() - done);
    if (n <= 0) throw std::runtime_error("write " + path_);
    done += static_cast<std::size_t>(n);
  }
  close(fd);
}

ScratchFile::~ScratchFile() {
  unlink(path_.c_str());
}

TableRun runTable(const std::vector<std::string>& arguments, std::string_view input,
                  const std::vector<std::string>& environment, const char* outputPath,
                  const char* inputPath) {
  const ScratchFile in(input), out(""), err("");
  // Both vectors are complete before the fork, which leaves the child nothing but system calls to
  // make.
  std::vector<char*> argv = argumentVector(arguments);
  std::vector<char*> envp = {const_cast<char*>("PATH=/usr/bin:/bin")};
  for (const std::string& variable : environment)
    envp.push_back(const_cast<char*>(variable.c_str()));
  envp.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    const int inFd = open(inputPath != nullptr ? inputPath : in.path().c_str(), O_RDONLY);
    // Appending keeps what outputPath already holds. Without O_CREAT the file must exist
    // beforehand.
    const int outFd =
        open(outputPath != nullptr ? outputPath : out.path().c_str(), O_WRONLY | O_APPEND);
    const int errFd = open(err.path().c_str(), O_WRONLY | O_TRUNC);
    // _exit runs no destructors, so the child does not unlink the scratch files that the parent
    // has yet to read.
    if (inFd < 0 || outFd < 0 || errFd < 0) _exit(120);
    dup2(inFd, STDIN_FILENO);
    dup2(outFd, STDOUT_FILENO);
    dup2(errFd, STDERR_FILENO);
    limitWrites();
    execve(argv[0], argv.data(), envp.data());
    _exit(121);
  }
  const int status = statusOf(pid);
  return {status, readAll(out.path()), readAll(err.path())};
}

TableRun runTableIntoSlowPipe(const std::vector<std::string>& arguments, std::string_view input) {
  const ScratchFile in(input), err("");
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  std::vector<char*> argv = argumentVector(arguments);
  char* envp[] = {const_cast<char*>("LC_ALL=C.UTF-8"), nullptr};
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    const int inFd = open(in.path().c_str(), O_RDONLY);
    const int errFd = open(err.path().c_str(), O_WRONLY | O_TRUNC);
    if (inFd < 0 || errFd < 0) _exit(120);
    dup2(inFd, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(errFd, STDERR_FILENO);
    // The flag belongs to the open pipe, which the reader's side shares in a shell pipeline.
    fcntl(STDOUT_FILENO, F_SETFL, fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK);
    execve(argv[0], argv.data(), envp);
    _exit(121);
  }
  close(out[1]);
  const auto end = Clock::now() + kLongestRun;
  std::string text;
  char block[16384];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    pollfd ready{out[0], POLLIN, 0};
    const int polled = left.count() > 0 ? poll(&ready, 1, static_cast<int>(left.count())) : 0;
    if (polled == 0 || (polled < 0 && errno != EINTR)) break;
    if (polled < 0) continue;
    const ssize_t n = read(out[0], block, sizeof block);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    text.append(block, static_cast<std::size_t>(n));
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  close(out[0]);
  const int status = statusOf(pid, end);
  return {status, std::move(text), readAll(err.path())};
}

PipedTable::PipedTable() {
  int in[2], out[2];
  // Without close-on-exec the program would inherit the write end of its own input and never see
  // that input end.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    char* argv[] = {const_cast<char*>(program()), nullptr};
    char* envp[] = {const_cast<char*>("LC_ALL=C.UTF-8"), nullptr};
    limitWrites();
    execve(argv[0], argv, envp);
    _exit(121);
  }
  close(in[0]);
  close(out[1]);
  in_ = in[1];
  out_ = out[0];
}

PipedTable::~PipedTable() {
  // After finish pid_ is -1 and nothing is left to stop. Otherwise the kill comes first, so that
  // the wait in finish cannot hang on a program that is still busy.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    finish();
  }
  if (out_ >= 0) close(out_);
}

void PipedTable::send(std::string_view text) {
  if (write(in_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    throw std::runtime_error("write");
}

bool PipedTable::waitForOutputEnding(std::string_view text, int timeoutMilliseconds) {
  // Each turn counts as 10 ms, even when output came sooner: a timeout of 5000 allows 500 polls.
  // Output taken in by earlier calls stays in output_ and counts towards the match.
  for (int waited = 0; !std::string_view(output_).ends_with(text); waited += 10) {
    if (waited >= timeoutMilliseconds) return false;
    pollfd ready{out_, POLLIN, 0};
    if (poll(&ready, 1, 10) <= 0) continue;
    char block[4096];
    const ssize_t n = read(out_, block, sizeof block);
    // The end of the output gives false at once, without using up the timeout.
    if (n <= 0) return false;
    output_.append(block, static_cast<std::size_t>(n));
  }
  return true;
}

int PipedTable::finish() {
  // Closing the pipe is what tells the program that its input is over, so it has to come before
  // the wait.
  if (in_ >= 0) close(in_);
  in_ = -1;
  const int status = statusOf(pid_);
  pid_ = -1;
  return status;
}

std::vector<std::vector<std::string>> rowsOf(std::string_view out) {
  std::vector<std::vector<std::string>> rows;
  while (!out.empty()) {
    // Without a newline end is npos, and the rest is the last line. A final newline adds no row,
    // while an empty line gives a row of one empty cell.
    const std::size_t end = out.find('\n');
    std::string_view line = out.substr(0, end);
    std::vector<std::string> cells;
    for (;;) {
      const std::size_t tab = line.find('\t');
      cells.emplace_back(line.substr(0, tab));
      if (tab == std::string_view::npos) break;
      line.remove_prefix(tab + 1);
    }
    rows.push_back(std::move(cells));
    if (end == std::string_view::npos) break;
    out.remove_prefix(end + 1);
  }
  return rows;
}

std::string converted(const char* charset, std::string_view utf8) {
  iconv_t converter = iconv_open(charset, "UTF-8");
  // Four bytes of room for each byte of UTF-8, cut back at the end by what iconv left over: "Не"
  // is 4 bytes, gets 16, takes 2 in KOI8-R, and outLeft is 14.
  std::string out(utf8.size() * 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size(), outLeft = out.size();
  char* outPointer = out.data();
  iconv(converter, &in, &inLeft, &outPointer, &outLeft);
  iconv_close(converter);
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace zvalue::table_test
