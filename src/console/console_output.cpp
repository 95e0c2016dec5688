// The console's screen operations as terminal bytes.
#include "console/console_output.h"

#include <algorithm>

namespace zvalue {
namespace {

// CSI n G: the cursor to column n (from 1) of its row; it also ends the terminal's own wait to
// wrap after a character in the last column.
void appendColumn(TerminalBytes& out, int column) {
  char text[16] = "\x1b[";
  int length = 2;
  char digits[12];
  int count = 0;
  for (int n = column + 1; n > 0; n /= 10) digits[count++] = static_cast<char>('0' + n % 10);
  while (count > 0) text[length++] = digits[--count];
  text[length++] = 'G';
  out.append({text, static_cast<std::size_t>(length)});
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
  if (byte < 0x20 || byte == 0x7f) return;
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

}  // namespace zvalue
