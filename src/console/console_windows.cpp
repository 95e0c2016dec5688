// The console on Windows: the console the program runs in (CONIN$ and CONOUT$, never standard
// input or output), with its modes owned here and given back on every way out. Only the console
// API is used; no escape sequence is sent.
//
// The screen, through the console's own calls:
//   clear the screen     FillConsoleOutputCharacterW and FillConsoleOutputAttribute over the
//                        rows of the window (the lines above it are left alone), then
//                        SetConsoleCursorPosition to its top-left corner
//   characters, CR, LF   WriteConsoleW, code page 866 turned into UTF-16 here, so that the
//                        console's code pages are never changed; the console wraps after the
//                        last column at once
//   take back            SetConsoleCursorPosition to the cell before the cursor, read afresh
//                        with GetConsoleScreenBufferInfo, and that cell blanked (the last
//                        column of the row above at the start of a row)
// The keys come from ReadConsoleInputW as key events (windows_keys.cpp says which is which);
// a WINDOW_BUFFER_SIZE_EVENT needs nothing more, since the console moves its text and cursor
// itself and every take back reads the cursor and the width as they are then.
//
// Console control events, on a thread of their own (SetConsoleCtrlHandler):
//   Ctrl-C                 handled and dropped: with processed input off it is a key
//   Ctrl-Break             the break: marked, and taken up by the main thread between keys and
//                          writes (it also ends the wait for a key): ^C, status 255
//   close, logoff,         the console's modes given back, then the run ends at once with
//   shutdown               STATUS_CONTROL_C_EXIT, as by the hang-up of a terminal on Unix
// A crash gives the modes back too (SetUnhandledExceptionFilter).
//
// A console of the program's own (GetConsoleProcessList gives it alone: started from Explorer)
// closes its window when the run ends, so a run that ends on words not yet followed by a wait
// (the message of an invalid number) waits for a key first, as after a result.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "charset/cp866.h"
#include "console/console.h"
#include "console/line_editor.h"
#include "console/windows_keys.h"
#include "io/write_fully.h"

namespace zvalue::console {
namespace {

namespace win = zvalue::windows;

static_assert(win::kRightAltPressed == RIGHT_ALT_PRESSED &&
              win::kLeftAltPressed == LEFT_ALT_PRESSED &&
              win::kRightCtrlPressed == RIGHT_CTRL_PRESSED &&
              win::kLeftCtrlPressed == LEFT_CTRL_PRESSED);
static_assert(win::kVkCancel == VK_CANCEL && win::kVkShift == VK_SHIFT &&
              win::kVkControl == VK_CONTROL && win::kVkMenu == VK_MENU &&
              win::kVkPause == VK_PAUSE && win::kVkCapital == VK_CAPITAL &&
              win::kVkLeftWin == VK_LWIN && win::kVkRightWin == VK_RWIN &&
              win::kVkApps == VK_APPS && win::kVkNumLock == VK_NUMLOCK &&
              win::kVkScroll == VK_SCROLL);
static_assert(win::kProcessedInput == ENABLE_PROCESSED_INPUT &&
              win::kLineInput == ENABLE_LINE_INPUT && win::kEchoInput == ENABLE_ECHO_INPUT &&
              win::kWindowInput == ENABLE_WINDOW_INPUT && win::kMouseInput == ENABLE_MOUSE_INPUT &&
              win::kInsertMode == ENABLE_INSERT_MODE &&
              win::kQuickEditMode == ENABLE_QUICK_EDIT_MODE &&
              win::kExtendedFlags == ENABLE_EXTENDED_FLAGS &&
              win::kVirtualTerminalInput == ENABLE_VIRTUAL_TERMINAL_INPUT);
static_assert(win::kProcessedOutput == ENABLE_PROCESSED_OUTPUT &&
              win::kWrapAtEolOutput == ENABLE_WRAP_AT_EOL_OUTPUT &&
              win::kVirtualTerminalProcessing == ENABLE_VIRTUAL_TERMINAL_PROCESSING);
static_assert(win::kCtrlCEvent == CTRL_C_EVENT && win::kCtrlBreakEvent == CTRL_BREAK_EVENT &&
              win::kCtrlCloseEvent == CTRL_CLOSE_EVENT &&
              win::kCtrlLogoffEvent == CTRL_LOGOFF_EVENT &&
              win::kCtrlShutdownEvent == CTRL_SHUTDOWN_EVENT);
static_assert(win::kHangUpStatus == STATUS_CONTROL_C_EXIT);

// The one console state of the program.
struct Console {
  HANDLE in = INVALID_HANDLE_VALUE;
  HANDLE out = INVALID_HANDLE_VALUE;
  DWORD savedInputMode = 0;
  DWORD savedOutputMode = 0;
  // Set by the control handler along with breakSignalled, so that a wait for a key ends.
  HANDLE breakEvent = nullptr;
  std::array<INPUT_RECORD, 64> records{};
  DWORD recordCount = 0;
  DWORD nextRecord = 0;
  // A held key: the same key as many times more.
  Key repeated;
  int repeats = 0;
  LineEditor editor;
  bool breaking = false;
  // Text was written after the last key waited for.
  bool writtenSinceKey = false;
};

Console console;
// The modes are set, and are to be given back.
volatile LONG modesSet = 0;
volatile LONG breakSignalled = 0;

// Callable from any thread, more than once.
void restoreConsole() {
  if (InterlockedCompareExchange(&modesSet, 0, 0) == 0) return;
  SetConsoleMode(console.in, console.savedInputMode);
  SetConsoleMode(console.out, console.savedOutputMode);
}

[[noreturn]] void leave(unsigned status) {
  restoreConsole();
  ExitProcess(status);
}

BOOL WINAPI onControlEvent(DWORD event) {
  switch (win::answerControlEvent(event)) {
    case win::ControlAnswer::ignore:
      return TRUE;
    case win::ControlAnswer::breakRun:
      InterlockedExchange(&breakSignalled, 1);
      SetEvent(console.breakEvent);
      return TRUE;
    case win::ControlAnswer::hangUp:
      leave(win::kHangUpStatus);
    case win::ControlAnswer::notOurs:
      break;
  }
  return FALSE;
}

LONG WINAPI onCrash(EXCEPTION_POINTERS*) {
  restoreConsole();
  return EXCEPTION_CONTINUE_SEARCH;
}

[[noreturn]] void noConsole(const char* what) {
  const DWORD error = GetLastError();
  char reason[256] = "";
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                     MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reason, sizeof reason, nullptr);
  std::string_view text(reason, length);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.')) {
    text.remove_suffix(1);
  }
  char line[512];
  const int n = std::snprintf(line, sizeof line,
                              "zvalue: needs a console (cmd.exe or Windows Terminal), and %s "
                              "cannot be used (error %lu: %.*s)\n",
                              what, static_cast<unsigned long>(error),
                              static_cast<int>(text.size()), text.data());
  writeFully(2, std::string_view(line, n > 0 ? std::min<std::size_t>(n, sizeof line - 1) : 0));
  ExitProcess(kNoTerminalStatus);
}

HANDLE openConsole(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

[[noreturn]] void honourBreak();

void checkBreak() {
  if (breakSignalled && !console.breaking) honourBreak();
}

// A console that takes no more has gone: the run ends as by a hang-up.
void writeWide(const wchar_t* text, std::size_t length) {
  while (length > 0) {
    DWORD written = 0;
    const DWORD part = static_cast<DWORD>(std::min<std::size_t>(length, 4096));
    if (!WriteConsoleW(console.out, text, part, &written, nullptr) || written == 0) {
      leave(win::kHangUpStatus);
    }
    text += written;
    length -= written;
  }
}

// Code page 866 text: its characters, CR and LF; other control characters and DEL put nothing.
void writeText(std::string_view text) {
  std::array<wchar_t, 256> wide;
  std::size_t length = 0;
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if ((byte < 0x20 && byte != '\r' && byte != '\n') || byte == 0x7f) continue;
    wide[length++] = static_cast<wchar_t>(codePointOfCp866(byte));
    if (length == wide.size()) {
      writeWide(wide.data(), length);
      length = 0;
    }
  }
  writeWide(wide.data(), length);
}

CONSOLE_SCREEN_BUFFER_INFO screenInfo() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(console.out, &info)) leave(win::kHangUpStatus);
  return info;
}

void takeBack() {
  const CONSOLE_SCREEN_BUFFER_INFO info = screenInfo();
  const std::optional<win::Cell> cell =
      win::cellBefore({info.dwCursorPosition.X, info.dwCursorPosition.Y}, info.dwSize.X);
  if (!cell) return;
  const COORD at{static_cast<SHORT>(cell->column), static_cast<SHORT>(cell->row)};
  DWORD written;
  SetConsoleCursorPosition(console.out, at);
  FillConsoleOutputCharacterW(console.out, L' ', 1, at, &written);
}

[[noreturn]] void honourBreak() {
  console.breaking = true;
  FlushConsoleInputBuffer(console.in);
  console.repeats = 0;
  console.nextRecord = console.recordCount = 0;
  writeText("^C\r\n");
  leave(kBreakStatus);
}

// The next key, waiting for it as long as it takes.
Key nextKey() {
  Console& c = console;
  for (;;) {
    checkBreak();
    if (c.repeats > 0) {
      --c.repeats;
      return c.repeated;
    }
    if (c.nextRecord == c.recordCount) {
      const HANDLE waits[] = {c.in, c.breakEvent};
      const DWORD woken = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
      if (woken == WAIT_OBJECT_0 + 1) honourBreak();
      if (woken != WAIT_OBJECT_0) leave(win::kHangUpStatus);
      DWORD count = 0;
      if (!ReadConsoleInputW(c.in, c.records.data(), static_cast<DWORD>(c.records.size()),
                             &count)) {
        leave(win::kHangUpStatus);
      }
      c.recordCount = count;
      c.nextRecord = 0;
      continue;
    }
    const INPUT_RECORD& record = c.records[c.nextRecord++];
    if (record.EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    const win::KeysOfEvent keys =
        win::keysOfEvent({key.bKeyDown != FALSE, key.wRepeatCount, key.wVirtualKeyCode,
                          static_cast<char16_t>(key.uChar.UnicodeChar), key.dwControlKeyState});
    c.repeated = keys.key;
    c.repeats = keys.count;
  }
}

}  // namespace

const std::string_view kConsoleName = "the console (CONIN$ and CONOUT$)";
const std::string_view kBreakKeyName = "Ctrl-Break";

void start() {
  Console& c = console;
  c.in = openConsole(L"CONIN$");
  if (c.in == INVALID_HANDLE_VALUE) noConsole("CONIN$");
  c.out = openConsole(L"CONOUT$");
  if (c.out == INVALID_HANDLE_VALUE) noConsole("CONOUT$");
  if (!GetConsoleMode(c.in, &c.savedInputMode)) noConsole("CONIN$");
  if (!GetConsoleMode(c.out, &c.savedOutputMode)) noConsole("CONOUT$");
  c.breakEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (c.breakEvent == nullptr) noConsole("an event");
  SetUnhandledExceptionFilter(onCrash);
  SetConsoleCtrlHandler(onControlEvent, TRUE);
  InterlockedExchange(&modesSet, 1);
  if (!SetConsoleMode(c.in, win::rawInputMode(c.savedInputMode))) {
    restoreConsole();
    noConsole("CONIN$");
  }
  SetConsoleMode(c.out, win::rawOutputMode(c.savedOutputMode));
  // A console on a terminal (wine's) takes the terminal's keys in its own raw mode only once
  // someone looks at its input: looking now keeps the keys typed from here on from the
  // terminal's echo.
  INPUT_RECORD first;
  DWORD waiting;
  PeekConsoleInputW(c.in, &first, 1, &waiting);
}

void clearScreen() {
  const CONSOLE_SCREEN_BUFFER_INFO info = screenInfo();
  const SMALL_RECT window = info.srWindow;
  const COORD corner{0, window.Top};
  const DWORD cells =
      static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(window.Bottom - window.Top + 1);
  DWORD written;
  FillConsoleOutputCharacterW(console.out, L' ', cells, corner, &written);
  FillConsoleOutputAttribute(console.out, info.wAttributes, cells, corner, &written);
  SetConsoleCursorPosition(console.out, corner);
  console.writtenSinceKey = true;
  checkBreak();
}

void write(std::string_view text) {
  console.writtenSinceKey = true;
  writeText(text);
  checkBreak();
}

std::string_view readLine() {
  LineEditor& editor = console.editor;
  editor.startLine();
  for (;;) {
    const LineEdit edit = editor.apply(nextKey());
    for (int i = 0; i < edit.takenBack; ++i) takeBack();
    writeText(edit.echoed);
    checkBreak();
    if (edit.lineEnded) return editor.line();
  }
}

void waitKey() {
  nextKey();
  console.writtenSinceKey = false;
}

// A console of its own closes its window as the run ends.
void finish(int status) {
  DWORD processes[2];
  const DWORD processCount = GetConsoleProcessList(processes, 2);
  if (win::waitsBeforeEnd(processCount, console.writtenSinceKey, console.breaking)) waitKey();
  leave(static_cast<unsigned>(status));
}

}  // namespace zvalue::console
