// The programs' own streams on Windows where they are a console, and the names they are given:
// the programs hold text as UTF-8, as files and pipes get it, and a console takes UTF-16, so
// that every script shows and is typed right whatever code page the console has. Included by
// io/descriptors.h alone.
//
//   text written     WriteConsoleW, each piece cut between two characters
//   lines typed      ReadConsoleW, as the console edits and echoes them, ending in LF; a line
//                    that begins with Ctrl-Z ends the input, as for every console program on
//                    Windows
//   arguments, file  the wide command line (wmain) as UTF-8, and back to UTF-16 to open a file
//   names
#pragma once

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zvalue {

// The console a descriptor writes to or reads from; null for a file, a pipe or none.
inline HANDLE consoleOf(int fd) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode;
  if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return nullptr;
  return handle;
}

// UTF-8 text (well formed: the programs write nothing else) to a console. 0, or EIO when the
// console takes no more.
inline int writeToConsole(HANDLE console, std::string_view text) {
  std::array<wchar_t, 4096> wide;
  while (!text.empty()) {
    // A UTF-8 piece never gives more UTF-16 units than it has bytes.
    std::size_t piece = std::min(text.size(), wide.size());
    while (piece < text.size() && piece > 1 && (text[piece] & 0xc0) == 0x80) --piece;
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(piece),
                                          wide.data(), static_cast<int>(wide.size()));
    for (int done = 0; done < units;) {
      DWORD written = 0;
      if (!WriteConsoleW(console, wide.data() + done, static_cast<DWORD>(units - done), &written,
                         nullptr) ||
          written == 0) {
        return EIO;
      }
      done += static_cast<int>(written);
    }
    text.remove_prefix(piece);
  }
  return 0;
}

// The lines typed on a console, as UTF-8, each with an LF for the console's CR LF.
class ConsoleReader {
 public:
  explicit ConsoleReader(HANDLE console) : console_(console) {}

  // Up to size bytes (at least 6) of what is typed, waiting for a line; 0 at the end of the
  // input, -1 with errno EIO when the console cannot be read.
  int read(char* data, std::size_t size) {
    std::array<wchar_t, 8192> wide;
    // Each UTF-16 unit gives at most 3 bytes, a pair of them 4.
    const std::size_t room = std::min(size / 3, wide.size());
    for (;;) {
      std::size_t units = 0;
      if (highSurrogate_ != 0) wide[units++] = highSurrogate_;
      DWORD got = 0;
      SetLastError(0);
      if (!ReadConsoleW(console_, wide.data() + units, static_cast<DWORD>(room - units), &got,
                        nullptr)) {
        errno = EIO;
        return -1;
      }
      // Ctrl-C and Ctrl-Break end a read with nothing, while the control handler ends the run on
      // a thread of its own: the run must not end first, as at the end of the input.
      if (got == 0 && GetLastError() == ERROR_OPERATION_ABORTED) {
        Sleep(100);
        continue;
      }
      highSurrogate_ = 0;
      if (got == 0) return 0;
      if (lineStart_ && wide[units] == 0x1a) return 0;
      units += got;
      lineStart_ = wide[units - 1] == L'\n';
      // The line end is LF, as in a file written on any system.
      if (lineStart_ && units >= 2 && wide[units - 2] == L'\r') wide[--units - 1] = L'\n';
      if (wide[units - 1] >= 0xd800 && wide[units - 1] < 0xdc00) highSurrogate_ = wide[--units];
      if (units == 0) continue;
      return WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(units), data,
                                 static_cast<int>(size), nullptr, nullptr);
    }
  }

 private:
  HANDLE console_;
  // The next read begins a line.
  bool lineStart_ = true;
  // The first half of a pair whose second half is still to be read.
  wchar_t highSurrogate_ = 0;
};

inline std::string utf8OfWide(const wchar_t* wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
  text.pop_back();
  return text;
}

// UTF-8 as UTF-16, with its terminating null; empty for text that is not UTF-8.
inline std::wstring wideOfUtf8(const char* text) {
  const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
  if (size <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, wide.data(), size);
  return wide;
}

// The wide command line of wmain as UTF-8.
inline std::vector<std::string> utf8Arguments(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(utf8OfWide(argv[i]));
  return arguments;
}

}  // namespace zvalue
