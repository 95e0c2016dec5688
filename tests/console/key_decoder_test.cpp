// The key decoder on byte strings, without a terminal.
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string_view>

namespace zvalue {
namespace {

std::span<const unsigned char> bytesOf(std::string_view text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

struct Case {
  const char* name;
  std::string_view bytes;
  Key::Kind kind;
  unsigned char code;
  std::size_t length;  // 0: more bytes are needed
};

void check(const Case& test, const Charset& charset, bool complete) {
  SCOPED_TRACE(test.name);
  const DecodedKey decoded = decodeKey(bytesOf(test.bytes), charset, complete);
  EXPECT_EQ(decoded.length, test.length);
  if (test.length == 0) return;
  EXPECT_EQ(decoded.key.kind, test.kind);
  EXPECT_EQ(decoded.key.code, test.code);
}

// Bytes still coming in: a prefix waits, a whole key is taken with what follows left alone.
TEST(KeyDecoder, KeysFromATerminalInUtf8) {
  const Case cases[] = {
      {"digit", "7x", Key::character, '7', 1},
      {"blank", " ", Key::character, ' ', 1},
      {"Enter CR", "\r1", Key::control, 13, 1},
      {"Enter CR LF", "\r\n\n", Key::control, 13, 2},
      {"Enter LF", "\n", Key::control, 10, 1},
      {"DEL", "\x7f", Key::control, 127, 1},
      {"Ctrl-C", "\x03", Key::control, 3, 1},
      {"break key", "\x1c", Key::control, 0x1c, 1},
      {"Cyrillic", "жx", Key::character, 0xa6, 2},
      {"Ё", "Ё", Key::character, 0xf0, 2},
      {"box drawing", "╬", Key::character, 0xce, 3},
      {"no-break space", "\xc2\xa0", Key::character, 0xff, 2},
      {"euro sign", "€", Key::unmapped, 0, 3},
      {"emoji", "\xf0\x9f\x98\x80", Key::unmapped, 0, 4},
      {"C1 control", "\xc2\x9b", Key::unmapped, 0, 2},
      {"overlong A", "\xc1\x81", Key::unmapped, 0, 1},
      {"overlong Cyrillic", "\xe0\x90\x96", Key::unmapped, 0, 3},
      {"stray continuation", "\x80x", Key::unmapped, 0, 1},
      {"cut by a new lead", "\xd0\x31", Key::unmapped, 0, 1},
      {"first byte of ж", "\xd0", Key::unmapped, 0, 0},
      {"two bytes of ╬", "\xe2\x95", Key::unmapped, 0, 0},
      {"Up", "\x1b[Ax", Key::sequence, 0, 3},
      {"Ctrl-Up", "\x1b[1;5A", Key::sequence, 0, 6},
      {"Delete", "\x1b[3~1", Key::sequence, 0, 4},
      {"F12", "\x1b[24~", Key::sequence, 0, 5},
      {"rxvt Shift-F11", "\x1b[23$", Key::sequence, 0, 5},
      {"SGR mouse", "\x1b[<0;10;5M", Key::sequence, 0, 10},
      {"SS3 F1", "\x1bOP1", Key::sequence, 0, 3},
      {"SS3 with modifier", "\x1bO5P", Key::sequence, 0, 4},
      {"Linux F1", "\x1b[[A1", Key::sequence, 0, 4},
      {"Linux F5", "\x1b[[E", Key::sequence, 0, 4},
      {"Alt+x", "\x1bx1", Key::sequence, 0, 2},
      {"Alt+ж", "\x1bж1", Key::sequence, 0, 3},
      {"Alt+Enter", "\x1b\r", Key::sequence, 0, 2},
      {"Alt+Up", "\x1b\x1b[A1", Key::sequence, 0, 4},
      {"Alt+Esc, then a key",
       "\x1b\x1b"
       "1",
       Key::sequence, 0, 2},
      {"CSI cut by a control", "\x1b[1\r", Key::sequence, 0, 3},
      {"CSI cut by ESC", "\x1b[1\x1b[A", Key::sequence, 0, 3},
      {"Linux form cut", "\x1b[[\r", Key::sequence, 0, 3},
      {"lone ESC", "\x1b", Key::escape, 0, 0},
      {"ESC [", "\x1b[", Key::sequence, 0, 0},
      {"ESC [ 1 ;", "\x1b[1;", Key::sequence, 0, 0},
      {"ESC O", "\x1bO", Key::sequence, 0, 0},
      {"ESC [ [", "\x1b[[", Key::sequence, 0, 0},
      {"ESC ESC", "\x1b\x1b", Key::sequence, 0, 0},
      {"ESC ESC [", "\x1b\x1b[", Key::sequence, 0, 0},
      {"ESC and half of ж", "\x1b\xd0", Key::sequence, 0, 0},
  };
  for (const Case& test : cases) check(test, Charset{}, false);
}

// No more bytes come: a prefix is taken as it stands.
TEST(KeyDecoder, APrefixWithNothingAfterIt) {
  const Case cases[] = {
      {"lone ESC is the Esc key", "\x1b", Key::escape, 0, 1},
      {"Alt+[", "\x1b[", Key::sequence, 0, 2},
      {"Alt+O", "\x1bO", Key::sequence, 0, 2},
      {"cut CSI", "\x1b[1;", Key::sequence, 0, 4},
      {"cut Linux form", "\x1b[[", Key::sequence, 0, 3},
      {"Alt+Esc", "\x1b\x1b", Key::sequence, 0, 2},
      {"cut Alt+Up", "\x1b\x1b[", Key::sequence, 0, 3},
      {"cut UTF-8", "\xd0", Key::unmapped, 0, 1},
      {"cut three-byte UTF-8", "\xe2\x95", Key::unmapped, 0, 2},
      {"Alt+cut UTF-8", "\x1b\xd0", Key::sequence, 0, 2},
      {"whole keys as before", "\x1b[A", Key::sequence, 0, 3},
  };
  for (const Case& test : cases) check(test, Charset{}, true);
}

TEST(KeyDecoder, ASingleByteCharsetMapsThroughItsTable) {
  Charset koi8 = charsetForCodeset("KOI8-R");
  if (koi8.utf8) GTEST_SKIP() << "iconv has no KOI8-R here";
  const Case cases[] = {
      {"ж in KOI8-R", "\xd6", Key::character, 0xa6, 1},
      {"Ж in KOI8-R", "\xf6", Key::character, 0x86, 1},
      {"ё in KOI8-R", "\xa3", Key::character, 0xf1, 1},
      {"digit", "5", Key::character, '5', 1},
      {"KOI8-R's ≤, which code page 866 lacks", "\x98", Key::unmapped, 0, 1},
      {"Alt+ж", "\x1b\xd6", Key::sequence, 0, 2},
  };
  for (const Case& test : cases) check(test, koi8, false);
}

}  // namespace
}  // namespace zvalue
