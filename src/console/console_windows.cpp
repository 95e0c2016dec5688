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
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "charset/charset.h"
#include "charset/cp866.h"
#include "console/console.h"
#include "console/console_output.h"
#include "console/editing_console.h"
#include "console/windows_keys.h"
#include "messages/messages.h"

namespace zvalue::console {
namespace {

static_assert(kRightAltPressed == RIGHT_ALT_PRESSED && kLeftAltPressed == LEFT_ALT_PRESSED &&
              kRightCtrlPressed == RIGHT_CTRL_PRESSED && kLeftCtrlPressed == LEFT_CTRL_PRESSED);
static_assert(kVkCancel == VK_CANCEL && kVkShift == VK_SHIFT && kVkControl == VK_CONTROL &&
              kVkMenu == VK_MENU && kVkPause == VK_PAUSE && kVkCapital == VK_CAPITAL &&
              kVkLeftWin == VK_LWIN && kVkRightWin == VK_RWIN && kVkApps == VK_APPS &&
              kVkNumLock == VK_NUMLOCK && kVkScroll == VK_SCROLL);
static_assert(kProcessedInput == ENABLE_PROCESSED_INPUT && kLineInput == ENABLE_LINE_INPUT &&
              kEchoInput == ENABLE_ECHO_INPUT && kWindowInput == ENABLE_WINDOW_INPUT &&
              kMouseInput == ENABLE_MOUSE_INPUT && kInsertMode == ENABLE_INSERT_MODE &&
              kQuickEditMode == ENABLE_QUICK_EDIT_MODE && kExtendedFlags == ENABLE_EXTENDED_FLAGS &&
              kVirtualTerminalInput == ENABLE_VIRTUAL_TERMINAL_INPUT);
static_assert(kProcessedOutput == ENABLE_PROCESSED_OUTPUT &&
              kWrapAtEolOutput == ENABLE_WRAP_AT_EOL_OUTPUT &&
              kVirtualTerminalProcessing == ENABLE_VIRTUAL_TERMINAL_PROCESSING);
static_assert(kCtrlCEvent == CTRL_C_EVENT && kCtrlBreakEvent == CTRL_BREAK_EVENT &&
              kCtrlCloseEvent == CTRL_CLOSE_EVENT && kCtrlLogoffEvent == CTRL_LOGOFF_EVENT &&
              kCtrlShutdownEvent == CTRL_SHUTDOWN_EVENT);
static_assert(kHangUpStatus == STATUS_CONTROL_C_EXIT);

// What the control handler and the crash filter reach of the console: its handles and its
// modes as found.
struct Handles {
  HANDLE in = INVALID_HANDLE_VALUE;
  HANDLE out = INVALID_HANDLE_VALUE;
  DWORD savedInputMode = 0;
  DWORD savedOutputMode = 0;
  // Set by the control handler along with breakSignalled, so that a wait for a key ends.
  HANDLE breakEvent = nullptr;
};

Handles handles;
// The modes are set, and are to be given back.
volatile LONG modesSet = 0;
volatile LONG breakSignalled = 0;

// Callable from any thread, more than once.
void restoreConsole() {
  if (InterlockedCompareExchange(&modesSet, 0, 0) == 0) return;
  SetConsoleMode(handles.in, handles.savedInputMode);
  SetConsoleMode(handles.out, handles.savedOutputMode);
}

BOOL WINAPI onControlEvent(DWORD event) {
  switch (answerControlEvent(event)) {
    case ControlAnswer::ignore:
      return TRUE;
    case ControlAnswer::breakRun:
      InterlockedExchange(&breakSignalled, 1);
      SetEvent(handles.breakEvent);
      return TRUE;
    case ControlAnswer::hangUp:
      restoreConsole();
      ExitProcess(kHangUpStatus);
    case ControlAnswer::notOurs:
      break;
  }
  return FALSE;
}

LONG WINAPI onCrash(EXCEPTION_POINTERS*) {
  restoreConsole();
  return EXCEPTION_CONTINUE_SEARCH;
}

std::string noConsole(const char* what) {
  const DWORD error = GetLastError();
  char reason[256] = "";
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                     MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reason, sizeof reason, nullptr);
  std::string_view text(reason, length);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.')) {
    text.remove_suffix(1);
  }
  startMessages(localeCharset());
  return "zvalue: " +
         withArguments(
             translated("needs a console (cmd.exe or Windows Terminal), and %s cannot be "
                        "used (error %s: %s)"),
             {translated(what), std::to_string(static_cast<unsigned long>(error)), text}) +
         "\n";
}

HANDLE openConsoleFile(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

constexpr int kGoneStatus = static_cast<int>(kHangUpStatus);

class WindowsConsole final : public KeysAndScreen {
 private:
  bool startInput(Input input) override;
  std::optional<Key> nextKey() override;
  void blankScreen() override;
  void putText(std::string_view text) override;
  void echo(std::string_view text) override { writeText(text); }
  void takeBack() override;
  void show() override { checkBreak(breakSignalled != 0); }
  void dropKeys() override;
  void finish(int status) override;

  void writeText(std::string_view text);
  void writeWide(const wchar_t* text, std::size_t length);
  std::optional<CONSOLE_SCREEN_BUFFER_INFO> screenInfo();

  std::array<INPUT_RECORD, 64> records_{};
  DWORD recordCount_ = 0;
  DWORD nextRecord_ = 0;
  // A held key: the same key as many times more.
  Key repeated_;
  int repeats_ = 0;
  // Text was written since the last wait for a key began.
  bool writtenSinceKey_ = false;
};

bool WindowsConsole::startInput(Input input) {
  if (input == Input::key) writtenSinceKey_ = false;
  return true;
}

// A console of its own closes its window as the run ends.
void WindowsConsole::finish(int) {
  DWORD processes[2];
  const DWORD processCount = GetConsoleProcessList(processes, 2);
  if (waitsBeforeEnd(processCount, writtenSinceKey_, breaking())) console().waitKey();
  restoreConsole();
}

// A console that takes no more has gone: the run ends as by a hang-up.
void WindowsConsole::writeWide(const wchar_t* text, std::size_t length) {
  while (length > 0 && !stopped()) {
    DWORD written = 0;
    const DWORD part = static_cast<DWORD>(std::min<std::size_t>(length, 4096));
    if (!WriteConsoleW(handles.out, text, part, &written, nullptr) || written == 0) {
      return stop(kGoneStatus);
    }
    text += written;
    length -= written;
  }
}

void WindowsConsole::putText(std::string_view text) {
  writtenSinceKey_ = true;
  writeText(text);
}

// Code page 866 text as UTF-16.
void WindowsConsole::writeText(std::string_view text) {
  std::array<wchar_t, 256> wide;
  std::size_t length = 0;
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (!takesEffect(byte)) continue;
    wide[length++] = static_cast<wchar_t>(codePointOfCp866(byte));
    if (length == wide.size()) {
      writeWide(wide.data(), length);
      length = 0;
    }
  }
  writeWide(wide.data(), length);
}

std::optional<CONSOLE_SCREEN_BUFFER_INFO> WindowsConsole::screenInfo() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(handles.out, &info)) return info;
  stop(kGoneStatus);
  return std::nullopt;
}

void WindowsConsole::blankScreen() {
  const std::optional<CONSOLE_SCREEN_BUFFER_INFO> info = screenInfo();
  if (!info) return;
  const SMALL_RECT window = info->srWindow;
  const COORD corner{0, window.Top};
  const DWORD cells =
      static_cast<DWORD>(info->dwSize.X) * static_cast<DWORD>(window.Bottom - window.Top + 1);
  DWORD written;
  FillConsoleOutputCharacterW(handles.out, L' ', cells, corner, &written);
  FillConsoleOutputAttribute(handles.out, info->wAttributes, cells, corner, &written);
  SetConsoleCursorPosition(handles.out, corner);
  writtenSinceKey_ = true;
}

void WindowsConsole::takeBack() {
  const std::optional<CONSOLE_SCREEN_BUFFER_INFO> info = screenInfo();
  if (!info) return;
  const std::optional<Cell> cell =
      cellBefore({info->dwCursorPosition.X, info->dwCursorPosition.Y}, info->dwSize.X);
  if (!cell) return;
  const COORD at{static_cast<SHORT>(cell->column), static_cast<SHORT>(cell->row)};
  DWORD written;
  SetConsoleCursorPosition(handles.out, at);
  FillConsoleOutputCharacterW(handles.out, L' ', 1, at, &written);
}

void WindowsConsole::dropKeys() {
  FlushConsoleInputBuffer(handles.in);
  repeats_ = 0;
  nextRecord_ = recordCount_ = 0;
}

// The next key, waiting for it as long as it takes.
std::optional<Key> WindowsConsole::nextKey() {
  for (;;) {
    checkBreak(breakSignalled != 0);
    if (stopped()) return std::nullopt;
    if (repeats_ > 0) {
      --repeats_;
      return repeated_;
    }
    if (nextRecord_ == recordCount_) {
      const HANDLE waits[] = {handles.in, handles.breakEvent};
      const DWORD woken = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
      if (woken == WAIT_OBJECT_0 + 1) continue;
      DWORD count = 0;
      if (woken != WAIT_OBJECT_0 ||
          !ReadConsoleInputW(handles.in, records_.data(), static_cast<DWORD>(records_.size()),
                             &count)) {
        stop(kGoneStatus);
        return std::nullopt;
      }
      recordCount_ = count;
      nextRecord_ = 0;
      continue;
    }
    const INPUT_RECORD& record = records_[nextRecord_++];
    if (record.EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    const KeysOfEvent keys =
        keysOfEvent({key.bKeyDown != FALSE, key.wRepeatCount, key.wVirtualKeyCode,
                     static_cast<char16_t>(key.uChar.UnicodeChar), key.dwControlKeyState});
    repeated_ = keys.key;
    repeats_ = keys.count;
  }
}

}  // namespace

const std::string_view kConsoleName = translatable("the console (CONIN$ and CONOUT$)");
const std::string_view kBreakKeyName = "Ctrl-Break";

OpenedConsole openConsole() {
  Handles& h = handles;
  h.in = openConsoleFile(L"CONIN$");
  if (h.in == INVALID_HANDLE_VALUE) return {nullptr, noConsole("CONIN$")};
  h.out = openConsoleFile(L"CONOUT$");
  if (h.out == INVALID_HANDLE_VALUE) return {nullptr, noConsole("CONOUT$")};
  if (!GetConsoleMode(h.in, &h.savedInputMode)) return {nullptr, noConsole("CONIN$")};
  if (!GetConsoleMode(h.out, &h.savedOutputMode)) return {nullptr, noConsole("CONOUT$")};
  h.breakEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (h.breakEvent == nullptr) return {nullptr, noConsole(translatable("an event").data())};
  SetUnhandledExceptionFilter(onCrash);
  SetConsoleCtrlHandler(onControlEvent, TRUE);
  InterlockedExchange(&modesSet, 1);
  if (!SetConsoleMode(h.in, rawInputMode(h.savedInputMode))) {
    std::string failure = noConsole("CONIN$");
    restoreConsole();
    return {nullptr, failure};
  }
  SetConsoleMode(h.out, rawOutputMode(h.savedOutputMode));
  // A console on a terminal (wine's) takes the terminal's keys in its own raw mode only once
  // someone looks at its input: looking now keeps the keys typed from here on from the
  // terminal's echo.
  INPUT_RECORD first;
  DWORD waiting;
  PeekConsoleInputW(h.in, &first, 1, &waiting);
  return {std::make_unique<EditingConsole>(std::make_unique<WindowsConsole>()), {}};
}

}  // namespace zvalue::console
