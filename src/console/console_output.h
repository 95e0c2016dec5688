// What the console sends to the terminal for its screen operations, with the cursor position
// the console keeps for itself; no terminal is touched here.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>

#include "charset/charset.h"

namespace zvalue::console {

// Bytes waiting for the terminal, in a fixed buffer. What does not fit goes to the sink first,
// so no append can run past the end, whatever its length.
class TerminalBytes {
 public:
  using Sink = std::function<void(std::string_view)>;
  static constexpr std::size_t kCapacity = 2048;

  explicit TerminalBytes(Sink sink) : sink_(std::move(sink)) {}

  void append(std::string_view text);
  // Hands what waits to the sink.
  void flush();
  bool empty() const { return size_ == 0; }

 private:
  std::array<char, kCapacity> data_;
  std::size_t size_ = 0;
  Sink sink_;
};

// The text written since the last line end (CR or LF), as the console was handed it: what
// stands on the screen before a line being read, its prompt, to be shown again with it. Of a
// longer text the end is kept.
class RowText {
 public:
  static constexpr std::size_t kCapacity = 256;

  void append(std::string_view text);
  void clear() { size_ = 0; }
  std::string_view view() const { return {data_.data(), size_}; }

 private:
  std::array<char, kCapacity> data_{};
  std::size_t size_ = 0;
};

// Rows and columns count from 0.
struct ScreenCursor {
  int rows = 25;
  int columns = 80;
  int row = 0;
  int column = 0;
  // The row is the terminal's own: counted from a cleared screen or from the terminal's answer
  // to a cursor position query, with nothing since that may have moved the cursor.
  bool rowKnown = true;
};

// The size the terminal reports, 0 where it reports nothing; the cursor stays inside.
void resizeScreen(ScreenCursor& cursor, int rows, int columns);

void appendClearScreen(ScreenCursor& cursor, TerminalBytes& out);

// The terminal may have put the cursor on another row than the one kept (a resize that reflowed
// the rows, a shell that wrote while the program was stopped): it is taken to be on the bottom
// row. The row kept is then never above the real one, and equal to it once the screen scrolls,
// so a take back still goes up only into rows that are there.
void forgetRow(ScreenCursor& cursor);

// The start of a line drawn again: rowsUp rows above the cursor's row (0: that row, -1: a
// fresh row below it), at its start. The line is written over what stands there, and then
// appendRedrawEnd blanks what is left behind it, so that a line drawn again in place does not
// flicker.
void appendRedrawStart(ScreenCursor& cursor, int rowsUp, TerminalBytes& out);
// Every cell from the cursor to the end of the screen blank.
void appendRedrawEnd(TerminalBytes& out);

// Asks the terminal where its cursor is; the answer comes among the keys.
void appendCursorQuery(TerminalBytes& out);

// Whether a code page 866 byte written to a console does anything: a character, CR or LF. Other
// control characters and DEL put nothing, on every console.
constexpr bool takesEffect(unsigned char byte) {
  return byte >= 0x20 ? byte != 0x7f : byte == '\r' || byte == '\n';
}

// One code page 866 character: CR to the start of the row, LF one row down, a character at the
// cursor and then, after the last column, at once to the start of the next row. Other control
// characters and DEL put nothing.
void appendCharacter(ScreenCursor& cursor, unsigned char byte, const Charset& charset,
                     TerminalBytes& out);

// Blanks the cell before the cursor and moves there, into the last column of the row above when
// the cursor is at the start of a row. A cell scrolled off the top is left alone.
void appendTakeBack(ScreenCursor& cursor, TerminalBytes& out);

}  // namespace zvalue::console
