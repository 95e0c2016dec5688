// What differs between POSIX and Windows in the programs' own input and output: waiting until a
// descriptor takes more, standard streams that carry bytes as they are, a console that takes
// and gives UTF-16, opening an input file by its name, and whether two descriptors are one file.
// No other file of the programs looks at the platform for these.
#pragma once

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string_view>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>

#include "io/console_streams_windows.h"
#else
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zvalue {

// A regular file, as the system tells one from every other.
struct FileIdentity {
  unsigned long long device = 0;
  unsigned long long file = 0;
  unsigned long long fileHigh = 0;  // the upper half of a 128-bit file id (ReFS)
};

#if defined(_WIN32)

// The C runtime of Windows has no non-blocking descriptors: a write that takes nothing has
// failed for good.
inline int waitUntilWritable(int) {
  return EIO;
}

// Without this the C runtime writes CR LF for LF and takes a Ctrl-Z byte for the end of input.
inline void useBinaryStandardStreams() {
  _setmode(0, _O_BINARY);
  _setmode(1, _O_BINARY);
  _setmode(2, _O_BINARY);
}

// Writes text to fd where fd is a console, which takes it as UTF-16: true when it did, with 0 or
// the errno of the failure in error.
inline bool writtenToConsole(int fd, std::string_view text, int& error) {
  const HANDLE console = consoleOf(fd);
  if (console == nullptr) return false;
  error = writeToConsole(console, text);
  return true;
}

// An input's bytes, a read at a time, as read(2) gives them; a console's typed lines as UTF-8,
// until a line that begins with Ctrl-Z.
class InputReader {
 public:
  explicit InputReader(int fd) : fd_(fd) {
    if (const HANDLE console = consoleOf(fd)) console_.emplace(console);
  }
  // size is at least 6.
  long read(char* data, std::size_t size) {
    if (console_) return console_->read(data, size);
    return ::read(fd_, data, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
  }

 private:
  int fd_;
  std::optional<ConsoleReader> console_;
};

// Opens a file by its UTF-8 name, as UTF-16, to read its bytes; -1 with errno, EISDIR for a
// folder as on POSIX (the C runtime of Windows says EACCES).
inline int openForReading(const char* path) {
  const std::wstring wide = wideOfUtf8(path);
  if (wide.empty()) {
    errno = EINVAL;
    return -1;
  }
  const int fd = _wopen(wide.c_str(), O_RDONLY | O_BINARY | O_NOINHERIT);
  if (fd < 0 && errno == EACCES) {
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      errno = EISDIR;
    }
  }
  return fd;
}

inline std::optional<FileIdentity> regularFileIdentity(int fd) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  FILE_ID_INFO info;
  if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK ||
      !GetFileInformationByHandleEx(handle, FileIdInfo, &info, sizeof info)) {
    return std::nullopt;
  }
  unsigned long long low, high;
  std::memcpy(&low, info.FileId.Identifier, sizeof low);
  std::memcpy(&high, info.FileId.Identifier + sizeof low, sizeof high);
  return FileIdentity{info.VolumeSerialNumber, low, high};
}

// The volume's serial number is 0 where it is not known, as wine has it for a handle that it
// was given by its Unix parent; the file's id alone tells then.
inline bool sameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.file == b.file && a.fileHigh == b.fileHigh &&
         (a.device == b.device || a.device == 0 || b.device == 0);
}

#else

// Waits in poll(2) until a non-blocking descriptor (a pipe or terminal set to O_NONBLOCK by
// whoever shares it) takes more. Returns 0, or the errno of the failure.
inline int waitUntilWritable(int fd) {
  pollfd writable{fd, POLLOUT, 0};
  if (::poll(&writable, 1, -1) < 0 && errno != EINTR) return errno;
  return 0;
}

inline void useBinaryStandardStreams() {}

inline bool writtenToConsole(int, std::string_view, int&) {
  return false;
}

class InputReader {
 public:
  explicit InputReader(int fd) : fd_(fd) {}
  long read(char* data, std::size_t size) { return ::read(fd_, data, size); }

 private:
  int fd_;
};

inline int openForReading(const char* path) {
  return ::open(path, O_RDONLY | O_CLOEXEC);
}

inline std::optional<FileIdentity> regularFileIdentity(int fd) {
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return FileIdentity{static_cast<unsigned long long>(status.st_dev),
                      static_cast<unsigned long long>(status.st_ino), 0};
}

inline bool sameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.device == b.device && a.file == b.file;
}

#endif

}  // namespace zvalue
