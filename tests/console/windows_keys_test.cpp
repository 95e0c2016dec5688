// The decisions of the Windows console back end, apart from the console: which key an event
// is, the modes it sets and gives back, what a control event does, whether a run waits before
// it ends, where a take back goes.
#include "console/windows_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace zvalue::console {
namespace {

// Windows virtual key codes, where a letter key has the code of its capital: 0x41 is 'A'. The
// tables below give a code as a bare number where the row is about the character and not the key.
constexpr std::uint16_t kVkBack = 0x08, kVkReturn = 0x0d, kVkEscape = 0x1b, kVkLeft = 0x25,
                        kVkDelete = 0x2e, kVkF1 = 0x70, kVkA = 0x41, kVkC = 0x43, kVkOem5 = 0xdc;

// Joins kind, code and count into one text, so that a single comparison covers all three and a
// failure prints them. A code of 3 held for two repeats ends in "/3 x2".
std::string describe(const KeysOfEvent& keys) {
  return std::to_string(keys.key.kind) + "/" + std::to_string(keys.key.code) + " x" +
         std::to_string(keys.count);
}

// An event lists whether the key went down, its repeat count, virtual key code, UTF-16 unit and
// control key state. The expected code of a character is its byte in code page 866, so U+0430
// becomes 0xa0, and 0xfe where the page has no such character. The high half of a surrogate pair
// yields that 0xfe and the low half nothing (see EventsThatAreNoKey), so that a pair counts as one
// key.
TEST(WindowsKeys, EachKeyEventIsTheKeyATerminalWouldSend) {
  const struct {
    const char* what;
    KeyEvent event;
    Key key;
    int count;
  } cases[] = {
      {"a digit", {true, 1, 0x33, u'3', 0}, {Key::character, '3'}, 1},
      {"a Cyrillic letter", {true, 1, 0x46, u'а', 0}, {Key::character, 0xa0}, 1},
      {"Ё", {true, 1, 0xc0, u'Ё', 0x10}, {Key::character, 0xf0}, 1},
      {"a letter code page 866 lacks", {true, 1, 0x45, u'€', 0}, {Key::character, 0xfe}, 1},
      {"the minus sign", {true, 1, 0, u'\u2212', 0}, {Key::character, '-'}, 1},
      {"the high half of a character beyond U+FFFF",
       {true, 1, 0, 0xd83d, 0},
       {Key::character, 0xfe},
       1},
      {"Enter", {true, 1, kVkReturn, u'\r', 0}, {Key::control, 13}, 1},
      {"Backspace", {true, 1, kVkBack, 8, 0}, {Key::control, 8}, 1},
      {"Esc", {true, 1, kVkEscape, 0x1b, 0}, {Key::escape, 0}, 1},
      {"Ctrl-A", {true, 1, kVkA, 1, kLeftCtrlPressed}, {Key::control, 1}, 1},
      {"Ctrl-C, a key like the others",
       {true, 1, kVkC, 3, kRightCtrlPressed},
       {Key::control, 3},
       1},
      {"Ctrl-\\, no break key here",
       {true, 1, kVkOem5, 0x1c, kLeftCtrlPressed},
       {Key::control, 0x1c},
       1},
      {"an arrow", {true, 1, kVkLeft, 0, 0x100}, {Key::sequence, 0}, 1},
      {"Delete", {true, 1, kVkDelete, 0, 0x100}, {Key::sequence, 0}, 1},
      {"F1", {true, 1, kVkF1, 0, 0}, {Key::sequence, 0}, 1},
      {"Alt+a", {true, 1, kVkA, u'a', kLeftAltPressed}, {Key::sequence, 0}, 1},
      {"AltGr+e for a letter",
       {true, 1, 0x45, u'е', kRightAltPressed | kLeftCtrlPressed},
       {Key::character, 0xa5},
       1},
      {"a held key", {true, 3, 0x31, u'1', 0}, {Key::character, '1'}, 3},
      {"a repeat count of 0", {true, 0, 0x31, u'1', 0}, {Key::character, '1'}, 1},
      {"Alt let go after a code on the numeric keypad",
       {false, 1, kVkMenu, u'Ж', 0},
       {Key::character, 0x86},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const KeysOfEvent keys = keysOfEvent(c.event);
    // The count is compared too: a repeat count of 3 must give 3 keys, and one of 0 still gives
    // one key.
    EXPECT_EQ(describe(keys), describe({c.key, c.count}));
  }
}

// A count of 0 is how keysOfEvent reports that there is nothing to handle. A release is normally
// such an event; the exception, tested above, is Alt let go with a character, which is how a code
// typed on the numeric keypad arrives.
TEST(WindowsKeys, EventsThatAreNoKey) {
  const struct {
    const char* what;
    KeyEvent event;
  } cases[] = {
      {"a key let go", {false, 1, kVkA, u'a', 0}},
      {"Shift alone", {true, 1, kVkShift, 0, 0x10}},
      {"Ctrl alone", {true, 1, kVkControl, 0, kLeftCtrlPressed}},
      {"Alt alone", {true, 1, kVkMenu, 0, kLeftAltPressed}},
      {"Caps Lock", {true, 1, kVkCapital, 0, 0x80}},
      {"the Windows key", {true, 1, kVkLeftWin, 0, 0}},
      {"the key event of Ctrl-Break", {true, 1, kVkCancel, 3, kLeftCtrlPressed}},
      {"Pause", {true, 1, kVkPause, 0, 0}},
      {"the low half of a character beyond U+FFFF", {true, 1, 0, 0xde00, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the count is looked at, so these rows set no rule for what the key holds when the count
    // is 0.
    EXPECT_EQ(keysOfEvent(c.event).count, 0);
  }
}

// Line, echo, processed, mouse and virtual terminal input go off; insert and quick edit stay as
// the user had them; window input and the extended flag go on. The extended flag is expected even
// where the saved mode lacks it, as Windows heeds the insert and quick edit bits only together
// with it. With processed input off, Ctrl-C arrives as a key event.
TEST(WindowsConsoleModes, RawInputIsKeyEventsWithResizesAndNoSignalKeys) {
  const std::uint32_t cmdDefault = kProcessedInput | kLineInput | kEchoInput | kMouseInput |
                                   kInsertMode | kQuickEditMode | kExtendedFlags;
  const struct {
    std::uint32_t saved;
    std::uint32_t raw;
  } cases[] = {
      {cmdDefault, kInsertMode | kQuickEditMode | kExtendedFlags | kWindowInput},
      {kProcessedInput | kLineInput | kEchoInput, kExtendedFlags | kWindowInput},
      {kVirtualTerminalInput | kLineInput | kQuickEditMode,
       kQuickEditMode | kExtendedFlags | kWindowInput},
  };
  for (const auto& c : cases) {
    // The saved mode, printed as a decimal number, names the failing row.
    SCOPED_TRACE(c.saved);
    EXPECT_EQ(rawInputMode(c.saved), c.raw);
  }
}

// Processed output and wrapping are switched on even from a mode of 0, and virtual terminal
// processing is switched off. The other bits pass through, so a mode of 0x10 keeps that bit and
// gains the two.
TEST(WindowsConsoleModes, RawOutputShowsCharactersAndWrapsWithoutSequences) {
  EXPECT_EQ(rawOutputMode(kProcessedOutput | kWrapAtEolOutput),
            kProcessedOutput | kWrapAtEolOutput);
  EXPECT_EQ(rawOutputMode(kProcessedOutput | kWrapAtEolOutput | kVirtualTerminalProcessing),
            kProcessedOutput | kWrapAtEolOutput);
  EXPECT_EQ(rawOutputMode(0), kProcessedOutput | kWrapAtEolOutput);
  // Bits it has no business with stay as they were, to be given back as they were.
  EXPECT_EQ(rawOutputMode(0x10u), 0x10u | kProcessedOutput | kWrapAtEolOutput);
}

// Every event gets an answer, also the numbers 3, 4 and 7, which lie between or after the named
// events and must come back as notOurs and not as a hang up.
TEST(WindowsControlEvents, BreakEndsTheRunCtrlCDoesNotAndAClosedWindowIsAHangUp) {
  const struct {
    std::uint32_t event;
    ControlAnswer answer;
  } cases[] = {
      {kCtrlCEvent, ControlAnswer::ignore},
      {kCtrlBreakEvent, ControlAnswer::breakRun},
      {kCtrlCloseEvent, ControlAnswer::hangUp},
      {kCtrlLogoffEvent, ControlAnswer::hangUp},
      {kCtrlShutdownEvent, ControlAnswer::hangUp},
      {3, ControlAnswer::notOurs},
      {4, ControlAnswer::notOurs},
      {7, ControlAnswer::notOurs},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.event);
    EXPECT_EQ(answerControlEvent(c.event), c.answer);
  }
  EXPECT_EQ(kHangUpStatus, 0xC000013Au);
}

// The wait needs three things at once: exactly one process on the console, something written since
// the last key, and no break. The first row has all three, and each row after it fails one of
// them. A process count of 0 means that the count could not be had, and then the run ends without
// a wait.
TEST(WindowsEndOfRun, AConsoleOfItsOwnWaitsForAKeyAfterWordsNotYetWaitedOn) {
  const struct {
    const char* what;
    std::uint32_t processes;
    bool writtenSinceKey;
    bool broken;
    bool waits;
  } cases[] = {
      {"started from Explorer, after the message of an invalid number", 1, true, false, true},
      {"started from Explorer, after the key that followed the result", 1, false, false, false},
      {"started from Explorer, after the break", 1, true, true, false},
      {"started in cmd.exe, which shares the console", 2, true, false, false},
      {"a console shared by a shell and a pipeline", 3, true, false, false},
      {"GetConsoleProcessList failed", 0, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(waitsBeforeEnd(c.processes, c.writtenSinceKey, c.broken), c.waits);
  }
}

// Inside a row the cell is one column to the left. From column 0 it is the last column of the row
// above, so (0,3) gives (79,2) at 80 columns and (39,2) at 40. The first cell of the screen has
// none before it, and a width of 0 must give column 0, not -1.
TEST(WindowsTakeBack, TheCellBeforeTheCursorAtTheWidthTheConsoleHasNow) {
  const struct {
    Cell cursor;
    int columns;
    std::optional<Cell> before;
  } cases[] = {
      {{5, 3}, 80, Cell{4, 3}},
      {{1, 0}, 80, Cell{0, 0}},
      {{0, 3}, 80, Cell{79, 2}},
      // After a resize to 40 columns, a line the console wrapped again at 40.
      {{0, 3}, 40, Cell{39, 2}},
      {{0, 0}, 80, std::nullopt},
      {{0, 1}, 0, Cell{0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.cursor.column) + "," + std::to_string(c.cursor.row) + " of " +
                 std::to_string(c.columns));
    EXPECT_EQ(cellBefore(c.cursor, c.columns), c.before);
  }
}

}  // namespace
}  // namespace zvalue::console
