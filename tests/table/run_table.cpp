// The process runner of the zvalue-table tests.
#include "table/run_table.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace zvalue::table_test {
namespace {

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

}  // namespace

ScratchFile::ScratchFile(std::string_view contents) {
  char name[] = "/tmp/zvalue-table-test-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) throw std::runtime_error("mkstemp");
  path_ = name;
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
                  const std::vector<std::string>& environment, const char* outputPath) {
  const ScratchFile in(input), out(""), err("");
  std::vector<char*> argv = {const_cast<char*>(program())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp = {const_cast<char*>("PATH=/usr/bin:/bin")};
  for (const std::string& variable : environment)
    envp.push_back(const_cast<char*>(variable.c_str()));
  envp.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    const int inFd = open(in.path().c_str(), O_RDONLY);
    const int outFd =
        open(outputPath != nullptr ? outputPath : out.path().c_str(), O_WRONLY | O_TRUNC);
    const int errFd = open(err.path().c_str(), O_WRONLY | O_TRUNC);
    if (inFd < 0 || outFd < 0 || errFd < 0) _exit(120);
    dup2(inFd, STDIN_FILENO);
    dup2(outFd, STDOUT_FILENO);
    dup2(errFd, STDERR_FILENO);
    execve(argv[0], argv.data(), envp.data());
    _exit(121);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status), readAll(out.path()),
          readAll(err.path())};
}

std::vector<std::vector<std::string>> rowsOf(std::string_view out) {
  std::vector<std::vector<std::string>> rows;
  while (!out.empty()) {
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

}  // namespace zvalue::table_test
