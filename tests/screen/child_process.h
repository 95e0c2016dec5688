// Ends and reaps the processes the tests start, so that none outlives its test: a child that
// does not end by itself within a bound is sent SIGTERM, and SIGKILL after another.
#pragma once

#include <sys/types.h>

#include <chrono>

namespace zvalue::screen {

// Status of a child that ended: the exit status, or -signal when a signal killed it.
constexpr int kStillRunning = -1000;
// What waiting gives for a process that is not (or no longer) a child of this one.
constexpr int kNoSuchChild = -1001;

// How long a process that has been told to end may take: a generous bound, which only one
// that does not end at all goes past.
inline constexpr std::chrono::seconds kEndBound{20};

// The status of a wait status, as above.
int statusOf(int waitStatus);

// Waits up to timeout for the child to end and reaps it; kStillRunning after the timeout.
int waitForChild(pid_t child, std::chrono::milliseconds timeout);

// Waits up to timeout for the child to end by itself, then sends it SIGTERM (and SIGCONT, in
// case it is stopped), then SIGKILL after kEndBound; reaps it in every case. Its status; a
// process that is no child is left alone.
int endChild(pid_t child, std::chrono::milliseconds timeout = kEndBound);

// Makes this process the one that orphans started by it are given to (a child subreaper), so
// that the tests can reap a program whose parent, a shell or a tmux server, ended before it.
void adoptOrphans();

}  // namespace zvalue::screen
