// The Windows console's key events as the keys of the line editor, and the decisions of its
// back end that need no console: the modes it sets, what a console control event does, whether a
// run waits for a key before it ends, where a take back goes. Plain values with the Win32
// numbers, so that they are built and tested on every platform; console_windows.cpp checks the
// numbers against <windows.h>.
#pragma once

#include <cstdint>
#include <optional>

#include "console/key_decoder.h"

namespace zvalue::console {

// The fields of a KEY_EVENT_RECORD that say which key it is.
struct KeyEvent {
  bool keyDown = true;
  std::uint16_t repeatCount = 1;
  std::uint16_t virtualKeyCode = 0;
  char16_t unicodeChar = 0;
  std::uint32_t controlKeyState = 0;
};

// The control key states of a KEY_EVENT_RECORD that matter here.
inline constexpr std::uint32_t kRightAltPressed = 0x0001;
inline constexpr std::uint32_t kLeftAltPressed = 0x0002;
inline constexpr std::uint32_t kRightCtrlPressed = 0x0004;
inline constexpr std::uint32_t kLeftCtrlPressed = 0x0008;

// The virtual keys that are no key of their own here: modifiers and locks pressed alone, and
// VK_CANCEL, the key event that comes with Ctrl-Break.
inline constexpr std::uint16_t kVkCancel = 0x03, kVkShift = 0x10, kVkControl = 0x11, kVkMenu = 0x12,
                               kVkPause = 0x13, kVkCapital = 0x14, kVkLeftWin = 0x5b,
                               kVkRightWin = 0x5c, kVkApps = 0x5d, kVkNumLock = 0x90,
                               kVkScroll = 0x91;

// The key one event gives, as many times as it says (a held key comes as one event with its
// repeat count); count 0 for an event that is no key: a key let go, a modifier or lock pressed
// alone, the low half of a character beyond U+FFFF (the high half is the key).
//   a character      a code page 866 character, or unmapped when code page 866 lacks it
//   Enter, Tab, BS,  control characters as the console gives them (CR, HT, BS, Ctrl+letter
//   Ctrl+letter      1 to 26, Ctrl-\ 28, ...), as a terminal sends them
//   Esc              the Esc key
//   Alt+key          a key without a character, as on a terminal (AltGr, which the console
//                    reports as right Alt with left Ctrl, gives its character)
//   any other key    (arrows, function keys, Insert, Delete, Home, End, PgUp, PgDn) a key
//                    without a character
//   Alt+numpad code  the character, which comes with the event of Alt let go
struct KeysOfEvent {
  Key key;
  int count = 0;
};
KeysOfEvent keysOfEvent(const KeyEvent& event);

// The console's input modes (ENABLE_*_INPUT of SetConsoleMode) that matter here.
inline constexpr std::uint32_t kProcessedInput = 0x0001, kLineInput = 0x0002, kEchoInput = 0x0004,
                               kWindowInput = 0x0008, kMouseInput = 0x0010, kInsertMode = 0x0020,
                               kQuickEditMode = 0x0040, kExtendedFlags = 0x0080,
                               kVirtualTerminalInput = 0x0200;
// And its output modes (ENABLE_PROCESSED_OUTPUT and so on).
inline constexpr std::uint32_t kProcessedOutput = 0x0001, kWrapAtEolOutput = 0x0002,
                               kVirtualTerminalProcessing = 0x0004;

// Keys one at a time as key events, without echo; Ctrl-C a key, not a signal; resizes reported;
// no mouse; quick edit and insert mode as the user has them.
std::uint32_t rawInputMode(std::uint32_t saved);
// Characters and CR LF as the console shows them by itself, wrapping after the last column at
// once; no escape sequences, since the program sends none.
std::uint32_t rawOutputMode(std::uint32_t saved);

// The console control events (CTRL_*_EVENT).
inline constexpr std::uint32_t kCtrlCEvent = 0, kCtrlBreakEvent = 1, kCtrlCloseEvent = 2,
                               kCtrlLogoffEvent = 5, kCtrlShutdownEvent = 6;

// What a control event does to the run.
enum class ControlAnswer {
  ignore,    // Ctrl-C: handled, so that the run goes on; the key itself comes as a key event
  breakRun,  // Ctrl-Break: ^C and status 255, from the main thread between keys and writes
  hangUp,    // the window closed, logoff, shutdown: the console given back, status kHangUpStatus
  notOurs,   // left to the next handler
};
ControlAnswer answerControlEvent(std::uint32_t event);

// The status of a run that ends because its console goes away, as Windows gives to a console
// program ended by a control event (STATUS_CONTROL_C_EXIT, which cmd.exe shows as -1073741510):
// the hang-up of Unix, where a run ends with 129.
inline constexpr unsigned kHangUpStatus = 0xC000013Au;

// Whether a run waits for a key before it ends, so that its last words can be read: only on a
// console of its own (GetConsoleProcessList gives the program alone, as when it was started
// from Explorer: the window closes with it), when something was written after the last key
// waited for, and not after the break, which asked for the end.
bool waitsBeforeEnd(std::uint32_t processesOnConsole, bool writtenSinceKey, bool broken);

// A cell of the screen buffer.
struct Cell {
  int column = 0;
  int row = 0;
  bool operator==(const Cell&) const = default;
};

// The cell a take back blanks, before the cursor: the last column of the row above at the start
// of a row, as the console wrapped it at the width it has now; none at the top-left corner.
std::optional<Cell> cellBefore(Cell cursor, int columns);

}  // namespace zvalue::console
