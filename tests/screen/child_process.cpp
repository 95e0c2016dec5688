// The ending and reaping of the tests' child processes.
#include "screen/child_process.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace zvalue::screen {

using Clock = std::chrono::steady_clock;

int statusOf(int waitStatus) {
  return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -WTERMSIG(waitStatus);
}

int waitForChild(pid_t child, std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  // Looked at soon after a short run, and every 10 ms at most after a long one.
  std::chrono::microseconds pause(50);
  for (;;) {
    int status = 0;
    const pid_t reaped = waitpid(child, &status, WNOHANG);
    if (reaped == child) return statusOf(status);
    if (reaped < 0 && errno != EINTR) return kNoSuchChild;
    if (Clock::now() > end) return kStillRunning;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(10000));
  }
}

int endChild(pid_t child, std::chrono::milliseconds timeout) {
  // Its pid is this process's to use until it is reaped, so the signals reach none other.
  int status = waitForChild(child, timeout);
  if (status != kStillRunning) return status;
  kill(child, SIGTERM);
  kill(child, SIGCONT);
  status = waitForChild(child, kEndBound);
  if (status != kStillRunning) return status;
  kill(child, SIGKILL);
  return waitForChild(child, kEndBound);
}

void adoptOrphans() {
#if defined(PR_SET_CHILD_SUBREAPER)
  prctl(PR_SET_CHILD_SUBREAPER, 1);
#endif
}

}  // namespace zvalue::screen
