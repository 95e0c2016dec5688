// The console as the dialogue uses it: a PC text console of one window over the whole screen,
// with line input, a key wait and the break key. Its back ends: the controlling terminal
// (console_posix.cpp, Ctrl-\ the break key), the Windows console (console_windows.cpp,
// Ctrl-Break), the web page's terminal (console_web.cpp), and a script of keys
// (scripted_console.h).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zvalue::console {

inline constexpr int kNoTerminalStatus = 2;
inline constexpr int kBreakStatus = 255;

// The break key stops a run: the console writes "^C" and a line end at the cursor, and the run
// ends with kBreakStatus. A console that has gone (a terminal hung up) stops it too, with the
// status the platform gives to such a run. Once a run is stopped, every operation does nothing
// and readLine gives no line.
class Console {
 public:
  virtual ~Console() = default;

  // Every cell blank, the cursor to the top-left corner.
  virtual void clearScreen() = 0;
  // Code page 866 text at the cursor, on the screen at once; CR and LF move the cursor.
  virtual void write(std::string_view text) = 0;
  // One typed line with echo and editing: its characters (32 to 255, at most 126), then CR LF.
  // Valid until the next call. Empty when the run is stopped, or when a finite console (a
  // script) has no more lines.
  virtual std::string_view readLine() = 0;
  // One key, without echo.
  virtual void waitKey() = 0;
  // The status of a stopped run; none while the run goes on.
  virtual std::optional<int> stopStatus() const = 0;
  // Gives the console back as it was at the start; the run ends with status.
  virtual void end(int status) = 0;
};

// The console of the platform the program runs on, taken over, or a line for standard error
// that says why there is none.
struct OpenedConsole {
  std::unique_ptr<Console> console;
  std::string failure;
};
OpenedConsole openConsole();

// The platform's console and its break key as the help text names them.
extern const std::string_view kConsoleName;
extern const std::string_view kBreakKeyName;

}  // namespace zvalue::console
