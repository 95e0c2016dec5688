// Arbitrary key bytes, in reads of any length, through the key stream and the line editor,
// without a terminal: the line never exceeds 126 characters, the cursor stays on the screen,
// and the echo, replayed in a terminal emulator, shows exactly the line from where it began.
#include <vterm.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>

#include "charset/charset.h"
#include "console/console_output.h"
#include "console/key_decoder.h"
#include "console/line_editor.h"

namespace {

using namespace zvalue;
using namespace zvalue::console;

void check(bool condition) {
  if (!condition) std::abort();
}

constexpr int kRows = 6, kColumns = 30;

int scrolledRows = 0;

int countScroll(int, const VTermScreenCell*, void*) {
  ++scrolledRows;
  return 1;
}

const VTermScreenCallbacks kCallbacks = {.sb_pushline = countScroll};

struct Emulator {
  VTerm* vt = vterm_new(kRows, kColumns);
  VTermScreen* screen;
  Emulator() {
    vterm_set_utf8(vt, 1);
    screen = vterm_obtain_screen(vt);
    vterm_screen_set_callbacks(screen, &kCallbacks, nullptr);
    vterm_screen_reset(screen, 1);
  }
  ~Emulator() { vterm_free(vt); }
  // The emulator speaks UTF-8; the bytes of a single-byte charset are turned into it first.
  void feed(std::string_view bytes, const Charset& charset) {
    if (charset.utf8) {
      vterm_input_write(vt, bytes.data(), bytes.size());
      return;
    }
    for (unsigned char byte : bytes) {
      const char32_t code = byte < 0x80 ? byte : codePointOfCp866(charset.fromTerminal[byte]);
      char utf8[4];
      std::size_t n = 0;
      if (code < 0x80) {
        utf8[n++] = static_cast<char>(code);
      } else if (code < 0x800) {
        utf8[n++] = static_cast<char>(0xc0 | (code >> 6));
        utf8[n++] = static_cast<char>(0x80 | (code & 0x3f));
      } else {
        utf8[n++] = static_cast<char>(0xe0 | (code >> 12));
        utf8[n++] = static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        utf8[n++] = static_cast<char>(0x80 | (code & 0x3f));
      }
      vterm_input_write(vt, utf8, n);
    }
  }
  char32_t cell(int row, int column) {
    VTermScreenCell c;
    vterm_screen_get_cell(screen, {row, column}, &c);
    return c.chars[0] == 0 ? U' ' : c.chars[0];
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte picks the terminal's charset and how the rest, the keys, fall into reads.
  if (size < 1) return 0;
  static const Charset charsets[] = {charsetForCodeset("UTF-8"), charsetForCodeset("KOI8-R"),
                                     charsetForCodeset("CP1251")};
  const Charset& charset = charsets[data[0] % 3];
  std::span<const unsigned char> keys(data + 1, size - 1);
  std::uint32_t seed = data[0] / 3u;
  const auto random = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  KeyStream stream;
  // The next key as the console takes it: reads of 1 to 8 bytes, now and then after a pause.
  const auto nextKey = [&]() -> std::optional<Key> {
    for (;;) {
      if (const std::optional<Key> key = stream.next(charset)) return key;
      const bool pause = random() % 4 == 0;
      if (keys.empty() || (pause && !stream.empty())) {
        if (stream.empty()) return std::nullopt;
        stream.pause();
        continue;
      }
      const std::span<unsigned char> room = stream.room();
      check(!room.empty());
      const std::size_t count = std::min({keys.size(), room.size(), std::size_t{1} + random() % 8});
      std::copy_n(keys.begin(), count, room.begin());
      stream.received(count, pause);
      keys = keys.subspan(count);
    }
  };

  Emulator emulator;
  scrolledRows = 0;
  ScreenCursor cursor{.rows = kRows, .columns = kColumns};
  TerminalBytes out([&](std::string_view bytes) { emulator.feed(bytes, charset); });
  appendClearScreen(cursor, out);
  for (unsigned char c : {'p', '=', ' '}) appendCharacter(cursor, c, charset, out);
  out.flush();

  LineEditor editor;
  editor.startLine();
  int startRow = cursor.row, startColumn = cursor.column, scrolledAtStart = scrolledRows;
  int length = 0;
  while (const std::optional<Key> key = nextKey()) {
    const LineEdit edit = editor.apply(*key);
    for (int i = 0; i < edit.takenBack; ++i) appendTakeBack(cursor, out);
    for (unsigned char c : edit.echoed) appendCharacter(cursor, c, charset, out);
    out.flush();
    check(cursor.row >= 0 && cursor.row < kRows && cursor.column >= 0 && cursor.column < kColumns);
    VTermPos shown;
    vterm_state_get_cursorpos(vterm_obtain_state(emulator.vt), &shown);
    check(shown.row == cursor.row && shown.col == cursor.column);

    if (edit.lineEnded) {
      const std::string_view line = editor.line();
      check(line.size() >= 2 && line.size() <= kMaxTypedLine + 2);
      check(line.substr(line.size() - 2) == "\r\n");
      check(static_cast<int>(line.size()) - 2 == length);
      editor.startLine();
      startRow = cursor.row;
      startColumn = cursor.column;
      scrolledAtStart = scrolledRows;
      length = 0;
      continue;
    }
    length += static_cast<int>(edit.echoed.size()) - edit.takenBack;
    check(length >= 0 && length <= kMaxTypedLine);

    // The cells from the start of the line to the cursor hold the line's characters, and the
    // cursor stands right behind them, unless the start has scrolled off the top.
    const int row = startRow - (scrolledRows - scrolledAtStart);
    if (row < 0) continue;
    const std::string_view typed = editor.line().substr(0, static_cast<std::size_t>(length));
    int r = row, c = startColumn;
    for (unsigned char ch : typed) {
      const char32_t expected = codePointOfCp866(ch);
      const char32_t seen = emulator.cell(r, c);
      // A charset without the character shows '?'.
      check(seen == expected || seen == U'?');
      if (++c == kColumns) {
        c = 0;
        ++r;
      }
    }
    check(r == cursor.row && c == cursor.column);
    check(emulator.cell(r, c) == U' ');
  }
  return 0;
}
