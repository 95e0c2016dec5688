// The console: the controlling terminal (or the Windows console) used as a PC text console of
// one window over the whole screen, with line input, a key wait and the break key (Ctrl-\ on a
// terminal, Ctrl-Break on Windows).
#pragma once

#include <string_view>

namespace zvalue::console {

inline constexpr int kNoTerminalStatus = 2;
inline constexpr int kBreakStatus = 255;

// The console and its break key as the help text names them.
extern const std::string_view kConsoleName;
extern const std::string_view kBreakKeyName;

// Takes the terminal over. Without a terminal it says so on standard error and ends the run
// with status 2.
void start();

// Every cell blank, the cursor to the top-left corner.
void clearScreen();

// Code page 866 text at the cursor, on the screen at once; CR and LF move the cursor.
void write(std::string_view text);

// One typed line with echo and editing: its characters (32 to 255, at most 126), then CR LF.
// Valid until the next call.
std::string_view readLine();

// One key, without echo.
void waitKey();

// Gives the terminal back as it was and ends the run.
[[noreturn]] void finish(int status);

}  // namespace zvalue::console
