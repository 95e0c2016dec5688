// The console's screen operations as terminal bytes. What is sent to the terminal (nothing else;
// no colours or modes):
//   ESC [ H ESC [ 2 J   clear the screen: cursor to the top-left corner, every cell blank
//                       (the scrollback is left alone)
//   CR, LF              start of the row, one row down (scrolling at the bottom)
//   CR LF               after a character in the last column, so that the cursor is at the
//                       start of the next row at once and not held in the last column
//   BS SP BS            take back a character in the same row
//   ESC [ A, ESC [ n G  take back across the row boundary: up one row, to column n (the last),
//                       then SP and ESC [ n G again, which also ends the terminal's wrap wait
//   CR, LF CR,          a line being read drawn again (after a continue, and after a resize):
//   ESC [ n A CR        to the start of the cursor's row, of a fresh row, or of the line's
//                       first row n rows up, then what was written on the line (its prompt)
//                       and what is typed so far over what stands there, then
//   ESC [ J             blank from the cursor to the end of the screen
//   ESC [ 6 n           where is the cursor (answered ESC [ row ; column R), asked after a
//                       resize and a continue, when a line is drawn again
//   the characters      code page 866 as UTF-8 or as the locale's Cyrillic charset
#include "console/console_output.h"

#include <algorithm>

namespace zvalue::console {
namespace {

// CSI n final, n > 0.
void appendCsi(TerminalBytes& out, int n, char final) {
  char text[16] = "\x1b[";
  int length = 2;
  char digits[12];
  int count = 0;
  for (; n > 0; n /= 10) digits[count++] = static_cast<char>('0' + n % 10);
  while (count > 0) text[length++] = digits[--count];
  text[length++] = final;
  out.append({text, static_cast<std::size_t>(length)});
}

// CSI n G: the cursor to column n (from 1) of its row; it also ends the terminal's own wait to
// wrap after a character in the last column.
void appendColumn(TerminalBytes& out, int column) {
  appendCsi(out, column + 1, 'G');
}

void nextRow(ScreenCursor& cursor) {
  cursor.row = std::min(cursor.row + 1, cursor.rows - 1);
}

}  // namespace

void TerminalBytes::append(std::string_view text) {
  if (text.size() > kCapacity - size_) {
    flush();
    if (text.size() > kCapacity) return sink_(text);
  }
  std::copy(text.begin(), text.end(), data_.begin() + static_cast<std::ptrdiff_t>(size_));
  size_ += text.size();
}

void TerminalBytes::flush() {
  if (size_ == 0) return;
  sink_({data_.data(), size_});
  size_ = 0;
}

void RowText::append(std::string_view text) {
  for (const char ch : text) {
    if (ch == '\r' || ch == '\n') {
      size_ = 0;
      continue;
    }
    if (size_ == kCapacity) {
      std::copy(data_.begin() + 1, data_.end(), data_.begin());
      --size_;
    }
    data_[size_++] = ch;
  }
}

void resizeScreen(ScreenCursor& cursor, int rows, int columns) {
  cursor.rows = rows > 0 ? rows : 25;
  cursor.columns = columns > 0 ? columns : 80;
  cursor.row = std::min(cursor.row, cursor.rows - 1);
  cursor.column = std::min(cursor.column, cursor.columns - 1);
}

void appendClearScreen(ScreenCursor& cursor, TerminalBytes& out) {
  out.append("\x1b[H\x1b[2J");
  cursor.row = 0;
  cursor.column = 0;
  cursor.rowKnown = true;
}

void forgetRow(ScreenCursor& cursor) {
  cursor.row = cursor.rows - 1;
  cursor.rowKnown = false;
}

void appendRedrawStart(ScreenCursor& cursor, int rowsUp, TerminalBytes& out) {
  if (rowsUp < 0) {
    out.append("\n");
    nextRow(cursor);
  } else if (rowsUp > 0) {
    appendCsi(out, rowsUp, 'A');
    cursor.row = std::max(cursor.row - rowsUp, 0);
  }
  out.append("\r");
  cursor.column = 0;
}

void appendRedrawEnd(TerminalBytes& out) {
  out.append("\x1b[J");
}

void appendCursorQuery(TerminalBytes& out) {
  out.append("\x1b[6n");
}

void appendCharacter(ScreenCursor& cursor, unsigned char byte, const Charset& charset,
                     TerminalBytes& out) {
  if (byte == '\r') {
    out.append("\r");
    cursor.column = 0;
    return;
  }
  if (byte == '\n') {
    out.append("\n");
    nextRow(cursor);
    return;
  }
  if (!takesEffect(byte)) return;
  char encoded[4];
  out.append({encoded, static_cast<std::size_t>(encodeCp866(charset, byte, encoded))});
  if (++cursor.column < cursor.columns) return;
  out.append("\r\n");
  cursor.column = 0;
  nextRow(cursor);
}

void appendTakeBack(ScreenCursor& cursor, TerminalBytes& out) {
  if (cursor.column > 0) {
    out.append("\b \b");
    --cursor.column;
    return;
  }
  if (cursor.row == 0) return;
  --cursor.row;
  cursor.column = cursor.columns - 1;
  out.append("\x1b[A");
  appendColumn(out, cursor.column);
  out.append(" ");
  appendColumn(out, cursor.column);
}

}  // namespace zvalue::console
