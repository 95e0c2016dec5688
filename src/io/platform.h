// What differs between POSIX and Windows in the programs' own input and output: waiting until a
// descriptor takes more, standard streams that carry bytes as they are, the flags that open an
// input file, and whether two descriptors are one file. No other file of the programs looks at
// the platform for these.
#pragma once

#include <fcntl.h>

#include <cerrno>
#include <optional>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <poll.h>
#include <sys/stat.h>
#endif

namespace zvalue {

// A regular file, as the system tells one from every other.
struct FileIdentity {
  unsigned long long device = 0;
  unsigned long long file = 0;
  bool operator==(const FileIdentity&) const = default;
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

inline constexpr int kOpenForReading = O_RDONLY | O_BINARY | O_NOINHERIT;

inline std::optional<FileIdentity> regularFileIdentity(int fd) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  BY_HANDLE_FILE_INFORMATION info;
  if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK ||
      !GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return std::nullopt;
  }
  return FileIdentity{
      info.dwVolumeSerialNumber,
      (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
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

inline constexpr int kOpenForReading = O_RDONLY | O_CLOEXEC;

inline std::optional<FileIdentity> regularFileIdentity(int fd) {
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return FileIdentity{static_cast<unsigned long long>(status.st_dev),
                      static_cast<unsigned long long>(status.st_ino)};
}

#endif

}  // namespace zvalue
