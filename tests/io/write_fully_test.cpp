// Writing bytes out whole: through a full pipe, a non-blocking one, signals, and failures.
#include "io/write_fully.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

namespace zvalue {
namespace {

// Far more than a pipe holds, so that the writer waits for the reader many times.
std::string manyBytes() {
  std::string bytes(1 << 20, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 4096);
  return bytes;
}

// Reads the pipe in small pieces with pauses until it ends.
std::string readSlowly(int fd) {
  std::string got;
  char piece[4096];
  for (;;) {
    const ssize_t n = ::read(fd, piece, sizeof piece);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return got;
    got.append(piece, static_cast<std::size_t>(n));
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
}

std::atomic<int> alarms{0};
void onAlarm(int) {
  ++alarms;
}

TEST(WriteFully, EveryByteArrivesThroughABlockingOrNonBlockingPipeAndSignals) {
  struct Case {
    const char* what;
    bool nonBlocking;
    bool signals;  // SIGALRM every millisecond, its handler without SA_RESTART
  };
  const Case cases[] = {
      {"blocking", false, false},
      {"non-blocking", true, false},
      {"blocking, with signals", false, true},
      {"non-blocking, with signals", true, true},
  };
  const std::string bytes = manyBytes();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    if (test.nonBlocking) ::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK);

    // The reader never takes the signal, so that it comes in the middle of the writes.
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
    std::string got;
    std::thread reader([&] { got = readSlowly(ends[0]); });
    pthread_sigmask(SIG_UNBLOCK, &alarm, nullptr);

    struct sigaction action {};
    struct sigaction saved {};
    itimerval every{{0, 1000}, {0, 1000}};
    alarms = 0;
    if (test.signals) {
      action.sa_handler = onAlarm;
      sigaction(SIGALRM, &action, &saved);
      setitimer(ITIMER_REAL, &every, nullptr);
    }
    const int error = writeFully(ends[1], bytes);
    if (test.signals) {
      every = {};
      setitimer(ITIMER_REAL, &every, nullptr);
      sigaction(SIGALRM, &saved, nullptr);
      EXPECT_GT(alarms, 0);
    }
    ::close(ends[1]);
    reader.join();
    ::close(ends[0]);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(got == bytes) << got.size() << " bytes of " << bytes.size();
  }
}

TEST(WriteFully, AFailureIsTheErrnoOfTheWrite) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  struct sigaction ignore {};
  struct sigaction saved {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &saved);
  EXPECT_EQ(writeFully(ends[1], "no reader"), EPIPE);
  sigaction(SIGPIPE, &saved, nullptr);
  ::close(ends[1]);

  EXPECT_EQ(writeFully(ends[1], "a closed descriptor"), EBADF);
  EXPECT_EQ(writeFully(ends[1], ""), 0) << "nothing to write is no write";
}

}  // namespace
}  // namespace zvalue
