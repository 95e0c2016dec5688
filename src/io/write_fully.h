// Writing a whole buffer to a file descriptor, whatever kind of file it is: the one write loop of
// both programs. What a failure means is the caller's to decide.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string_view>

#include "io/descriptors.h"

namespace zvalue {

// Writes every byte or fails: goes on after a short write and after a signal, and waits until a
// non-blocking descriptor (a pipe or terminal set to O_NONBLOCK by whoever shares it) takes more
// (waitUntilWritable). Returns 0, or the errno of the failure (EIO for a write that takes
// nothing, which would otherwise be tried again without end). A Windows console gets the text
// as UTF-16 (writtenToConsole).
inline int writeFully(int fd, std::string_view bytes) {
  if (int error = 0; writtenToConsole(fd, bytes, error)) return error;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n == 0) return EIO;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    if (const int error = waitUntilWritable(fd)) return error;
  }
  return 0;
}

}  // namespace zvalue
