// The key events and decisions of the Windows console back end, apart from the console.
#include "console/windows_keys.h"

namespace zvalue::console {
namespace {

constexpr char16_t kEscape = 0x1b;

bool isNoKeyOfItsOwn(std::uint16_t virtualKey) {
  switch (virtualKey) {
    case kVkCancel:
    case kVkShift:
    case kVkControl:
    case kVkMenu:
    case kVkPause:
    case kVkCapital:
    case kVkLeftWin:
    case kVkRightWin:
    case kVkApps:
    case kVkNumLock:
    case kVkScroll:
      return true;
    default:
      return false;
  }
}

// Alt held without Ctrl; right Alt with left Ctrl is AltGr, which types characters.
bool altHeld(std::uint32_t state) {
  const bool alt = (state & (kLeftAltPressed | kRightAltPressed)) != 0;
  const bool ctrl = (state & (kLeftCtrlPressed | kRightCtrlPressed)) != 0;
  const bool altGr = (state & kRightAltPressed) != 0 && (state & kLeftCtrlPressed) != 0;
  return alt && !(ctrl && altGr);
}

}  // namespace

KeysOfEvent keysOfEvent(const KeyEvent& event) {
  const char16_t ch = event.unicodeChar;
  // A character typed as Alt and its code on the numeric keypad comes as Alt is let go.
  if (!event.keyDown && event.virtualKeyCode == kVkMenu && ch != 0) {
    return keysOfEvent({true, 1, 0, ch, 0});
  }
  if (!event.keyDown || isNoKeyOfItsOwn(event.virtualKeyCode)) return {};
  const int count = event.repeatCount > 0 ? event.repeatCount : 1;
  if (ch == 0 || altHeld(event.controlKeyState)) return {{Key::sequence, 0}, count};
  // The high half of a character beyond U+FFFF stands for all of it; the low half puts nothing.
  if (ch >= 0xdc00 && ch < 0xe000) return {};
  if (ch == kEscape) return {{Key::escape, 0}, count};
  return {keyOfCodePoint(ch), count};
}

std::uint32_t rawInputMode(std::uint32_t saved) {
  return (saved & (kQuickEditMode | kInsertMode)) | kExtendedFlags | kWindowInput;
}

std::uint32_t rawOutputMode(std::uint32_t saved) {
  return (saved & ~kVirtualTerminalProcessing) | kProcessedOutput | kWrapAtEolOutput;
}

ControlAnswer answerControlEvent(std::uint32_t event) {
  switch (event) {
    case kCtrlCEvent:
      return ControlAnswer::ignore;
    case kCtrlBreakEvent:
      return ControlAnswer::breakRun;
    case kCtrlCloseEvent:
    case kCtrlLogoffEvent:
    case kCtrlShutdownEvent:
      return ControlAnswer::hangUp;
    default:
      return ControlAnswer::notOurs;
  }
}

bool waitsBeforeEnd(std::uint32_t processesOnConsole, bool writtenSinceKey, bool broken) {
  return processesOnConsole == 1 && writtenSinceKey && !broken;
}

std::optional<Cell> cellBefore(Cell cursor, int columns) {
  if (cursor.column > 0) return Cell{cursor.column - 1, cursor.row};
  if (cursor.row == 0) return std::nullopt;
  return Cell{(columns > 0 ? columns : 1) - 1, cursor.row - 1};
}

}  // namespace zvalue::console
