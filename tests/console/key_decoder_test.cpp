// The key decoder on byte strings, without a terminal.
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zvalue::console {
namespace {

// The span views the caller's bytes without copying them, so the text must outlive it. The cast to
// unsigned char keeps bytes from 0x80 up as 128 to 255, where a plain char may be negative.
std::span<const unsigned char> bytesOf(std::string_view text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// One input and the decoder's answer for it. The literals become string views by their terminating
// zero, so a row can't hold a NUL byte.
struct Case {
  const char* name;
  std::string_view bytes;
  Key::Kind kind;
  unsigned char code;
  std::size_t length;  // 0: more bytes are needed
  // Non-zero where an ESC may also be Alt with the key behind it: the bytes of both together,
  // while length stays 1 for the ESC alone. "\x1bж1" gives 3, the ESC and the two bytes of ж,
  // without the 1.
  std::size_t altLength = 0;
};

// With complete false the decoder may answer that it needs more bytes; with true it has to make a
// key of what is there. The expectations don't stop the test, so one failing row leaves the later
// ones to run.
void check(const Case& test, const Charset& charset, bool complete) {
  SCOPED_TRACE(test.name);
  const DecodedKey decoded = decodeKey(bytesOf(test.bytes), charset, complete);
  EXPECT_EQ(decoded.length, test.length);
  // A prefix that still waits has no key to compare, so the kind and code written in such a row
  // are not checked.
  if (test.length == 0) return;
  EXPECT_EQ(decoded.key.kind, test.kind);
  EXPECT_EQ(decoded.key.code, test.code);
  EXPECT_EQ(decoded.altLength, test.altLength);
}

// Bytes still coming in: a prefix waits, a whole key is taken with what follows left alone.
TEST(KeyDecoder, KeysFromATerminalInUtf8) {
  // Code 0xfe is expected for a character that code page 866 lacks and for malformed UTF-8. The
  // lengths show where decoding goes on: "\x1b[1\r" takes 3 bytes and leaves the CR as a key of
  // its own. Some literals are split because a hex escape swallows every hex digit after it:
  // "\x1b1" would be one escape, not ESC and 1.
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
      {"euro sign, which code page 866 lacks", "€", Key::character, 0xfe, 3},
      {"minus sign",
       "\u2212"
       "5",
       Key::character, '-', 3},
      {"non-breaking hyphen", "\u2011", Key::character, 0xfe, 3},
      {"emoji", "\xf0\x9f\x98\x80", Key::character, 0xfe, 4},
      {"C1 control", "\xc2\x9b", Key::unmapped, 0, 2},
      {"overlong A", "\xc1\x81", Key::character, 0xfe, 1},
      {"overlong Cyrillic", "\xe0\x90\x96", Key::character, 0xfe, 3},
      {"stray continuation", "\x80x", Key::character, 0xfe, 1},
      {"cut by a new lead", "\xd0\x31", Key::character, 0xfe, 1},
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
      {"Esc, or Alt with x", "\x1bx1", Key::escape, 0, 1, 2},
      {"Esc, or Alt with ж", "\x1bж1", Key::escape, 0, 1, 3},
      {"Esc, or Alt with Enter", "\x1b\r", Key::escape, 0, 1, 2},
      {"Esc, or Alt with CR LF", "\x1b\r\n", Key::escape, 0, 1, 3},
      {"Alt+Up", "\x1b\x1b[A1", Key::sequence, 0, 4},
      {"Alt+SS3 F1", "\x1b\x1bOP", Key::sequence, 0, 4},
      {"Esc, or Alt with Esc",
       "\x1b\x1b"
       "1",
       Key::escape, 0, 1, 2},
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
  // Several of these prefixes have length 0 in the table above, such as "\x1b[", which is 2 bytes
  // long here. The last row holds a whole key, which must come out the same whether or not more
  // bytes can follow.
  const Case cases[] = {
      {"lone ESC is the Esc key", "\x1b", Key::escape, 0, 1},
      {"Alt+[", "\x1b[", Key::sequence, 0, 2},
      {"Alt+O", "\x1bO", Key::sequence, 0, 2},
      {"cut CSI", "\x1b[1;", Key::sequence, 0, 4},
      {"cut Linux form", "\x1b[[", Key::sequence, 0, 3},
      {"Esc, or Alt with Esc", "\x1b\x1b", Key::escape, 0, 1, 2},
      {"cut Alt+Up", "\x1b\x1b[", Key::sequence, 0, 3},
      {"cut UTF-8", "\xd0", Key::character, 0xfe, 1},
      {"cut three-byte UTF-8", "\xe2\x95", Key::character, 0xfe, 2},
      {"Esc, or Alt with a cut UTF-8", "\x1b\xd0", Key::escape, 0, 1, 2},
      {"whole keys as before", "\x1b[A", Key::sequence, 0, 3},
  };
  for (const Case& test : cases) check(test, Charset{}, true);
}

TEST(KeyDecoder, ASingleByteCharsetMapsThroughItsTable) {
  // The utf8 flag still being set is how the test sees that the conversion could not be had, and
  // it then skips instead of failing.
  Charset koi8 = charsetForCodeset("KOI8-R");
  if (koi8.utf8) GTEST_SKIP() << "iconv has no KOI8-R here";
  // Each character is one byte here, so ESC with ж has an altLength of 2, where the UTF-8 table
  // has 3.
  const Case cases[] = {
      {"ж in KOI8-R", "\xd6", Key::character, 0xa6, 1},
      {"Ж in KOI8-R", "\xf6", Key::character, 0x86, 1},
      {"ё in KOI8-R", "\xa3", Key::character, 0xf1, 1},
      {"digit", "5", Key::character, '5', 1},
      {"KOI8-R's ≤, which code page 866 lacks", "\x98", Key::character, 0xfe, 1},
      {"Esc, or Alt with ж", "\x1b\xd6", Key::escape, 0, 1, 2},
  };
  for (const Case& test : cases) check(test, koi8, false);
}

TEST(KeyDecoder, AC1ControlOfASingleByteCharsetPutsNothing) {
  Charset latinCyrillic = charsetForCodeset("ISO-8859-5");
  if (latinCyrillic.utf8) GTEST_SKIP() << "iconv has no ISO-8859-5 here";
  // A control character is unmapped and has code 0, while a printable character without a
  // counterpart becomes 0xfe. The byte of ж happens to be the same as in KOI8-R, so that row alone
  // would not tell the two tables apart.
  const Case cases[] = {
      {"C1 control NEL", "\x85", Key::unmapped, 0, 1},
      {"ж in ISO-8859-5", "\xd6", Key::character, 0xa6, 1},
      {"section sign, which code page 866 lacks", "\xfd", Key::character, 0xfe, 1},
  };
  for (const Case& test : cases) check(test, latinCyrillic, false);
}

// The bytes of one read and how long after the read before it they came.
struct Read {
  // Nothing sleeps for this time. It is only compared with kSequenceWaitMs, so two delays on the
  // same side of that limit have the same effect.
  int afterMs;
  std::string_view bytes;
};

// Gives a key a short name so that a whole run of keys compares as one string. Codes from 0x80 up
// are written in decimal: ж, 0xa6, becomes "#166".
std::string nameOf(Key key) {
  switch (key.kind) {
    case Key::character:
      if (key.code < 0x80) return std::string(1, static_cast<char>(key.code));
      return "#" + std::to_string(key.code);
    case Key::control:
      if (key.code == '\r') return "CR";
      if (key.code == '\n') return "LF";
      return "^" + std::to_string(key.code);
    case Key::escape:
      return "Esc";
    case Key::sequence:
      return "Seq";
    case Key::unmapped:
      return "?";
  }
  // Reached only by a kind that the switch does not list.
  return "";
}

// The keys of the reads, taken as the console takes them: whole keys as soon as they are
// there, the rest once the sequence wait has passed without another read.
std::string keysOf(std::initializer_list<Read> reads) {
  KeyStream stream;
  const Charset utf8;
  std::string keys;
  // Takes keys until the stream gives none, which happens when it is empty or when its remaining
  // bytes are a prefix that still waits.
  const auto take = [&] {
    while (const std::optional<Key> key = stream.next(utf8)) keys += nameOf(*key) + " ";
  };
  for (const Read& read : reads) {
    // A delay equal to the wait does not count as a pause; it has to be longer.
    const bool afterPause = read.afterMs > kSequenceWaitMs;
    // The pause has to come before the new bytes are added. With ESC, then "[A" after 150 ms, it
    // lets the Esc out alone; added first, the bytes would join into one sequence.
    if (afterPause) stream.pause();
    take();
    // The room is part of the stream's own buffer: the bytes are copied straight into it, and
    // received() then says how many there are. The copy checks no bound, so a read in the table
    // has to fit in the room.
    const std::span<unsigned char> room = stream.room();
    std::copy(read.bytes.begin(), read.bytes.end(), room.begin());
    stream.received(read.bytes.size(), afterPause);
    take();
  }
  // The end of the reads counts as a pause, so a prefix left over, such as a lone ESC, still comes
  // out as a key.
  stream.pause();
  take();
  // Drops the blank after the last name. The check is needed because pop_back on an empty string
  // is undefined.
  if (!keys.empty()) keys.pop_back();
  return keys;
}

// ESC and a key make one Alt key when the ESC opens its read, the key begins in that same read and
// nothing follows it there. So "\x1bx" is Seq, but "\x1bx1" is Esc x 1 and "12\x1bx" ends in Esc
// x.
TEST(KeyStream, KeysDoNotDependOnHowTheReadsFall) {
  struct Case {
    const char* name;
    // The list only refers to its reads. They live as long as the table because the rows are
    // initialised in place; copying a row does not copy them.
    std::initializer_list<Read> reads;
    const char* keys;
  };
  // An LF straight after a CR is dropped, even when it comes in the next read within the wait.
  // After 200 ms, or with a key between them, it is a key of its own.
  const Case cases[] = {
      {"typed ahead: Esc before a digit",
       {{0,
         "12\x1b"
         "34\r"}},
       "1 2 Esc 3 4 CR"},
      {"Up in one read", {{0, "\x1b[A"}}, "Seq"},
      {"Up split 80 ms", {{0, "\x1b"}, {80, "[A"}}, "Seq"},
      {"Up in three reads", {{0, "\x1b"}, {90, "["}, {90, "A"}}, "Seq"},
      {"Up split longer than the wait", {{0, "\x1b"}, {150, "[A"}}, "Esc [ A"},
      {"Ctrl-Up split in its parameters", {{0, "\x1b[1;"}, {60, "5A"}}, "Seq"},
      {"F12 a byte at a time", {{0, "\x1b"}, {40, "["}, {40, "2"}, {40, "4"}, {40, "~"}}, "Seq"},
      {"sequences and characters in one read", {{0, "\x1b[A\x1bOP7\x1b[24~8"}}, "Seq Seq 7 Seq 8"},
      {"Alt+x alone in a read", {{0, "\x1bx"}}, "Seq"},
      {"Esc, then a key in a read of its own 30 ms later", {{0, "\x1b"}, {30, "3"}}, "Esc 3"},
      {"Alt+ж split in its UTF-8", {{0, "\x1b\xd0"}, {30, "\xb6"}}, "Seq"},
      {"two Alt keys in two reads", {{0, "\x1bx"}, {10, "\x1by"}}, "Seq Seq"},
      {"Esc, then keys in the same read", {{0, "\x1bx1"}}, "Esc x 1"},
      {"Esc, then keys in the next read", {{0, "\x1b"}, {80, "34\r"}}, "Esc 3 4 CR"},
      {"Esc ending a read of other keys", {{0, "12\x1b"}, {50, "3"}}, "1 2 Esc 3"},
      {"Esc and a key ending a read of other keys", {{0, "12\x1bx"}}, "1 2 Esc x"},
      {"a lone Esc after keys", {{0, "12\x1b"}}, "1 2 Esc"},
      {"Esc Esc and a key",
       {{0,
         "\x1b\x1b"
         "1"}},
       "Esc Esc 1"},
      {"Alt+Up split after its first ESC", {{0, "\x1b"}, {50, "\x1b[A"}}, "Seq"},
      {"Alt+Up split after both ESC", {{0, "\x1b\x1b"}, {50, "[A"}}, "Seq"},
      {"ж split in its UTF-8", {{0, "\xd0"}, {30, "\xb6"}}, "#166"},
      {"CR LF in one read", {{0, "\r\n"}}, "CR"},
      {"CR LF split 30 ms", {{0, "\r"}, {30, "\n"}}, "CR"},
      {"CR LF split 30 ms after keys", {{0, "30\r"}, {30, "\n"}}, "3 0 CR"},
      {"CR, then LF and a key", {{0, "\r"}, {30, "\n5"}}, "CR 5"},
      {"CR, then LF longer than the wait", {{0, "\r"}, {200, "\n"}}, "CR LF"},
      {"CR, a key, LF", {{0, "\r"}, {10, "1\n"}}, "CR 1 LF"},
      {"LF CR are two", {{0, "\n\r"}}, "LF CR"},
      {"two Enters as CR LF", {{0, "1\r"}, {20, "\n2\r"}, {20, "\n"}}, "1 CR 2 CR"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(keysOf(test.reads), test.keys);
  }
}

// Bytes beyond a full buffer wait for room; a sequence longer than the buffer is cut into keys.
TEST(KeyStream, ABufferFullOfOneSequence) {
  KeyStream stream;
  const Charset utf8;
  std::span<unsigned char> room = stream.room();
  ASSERT_EQ(room.size(), KeyStream::kCapacity);
  room[0] = 0x1b;
  room[1] = '[';
  // Digits are parameters of the sequence, so with no final byte the full buffer is still only a
  // prefix.
  std::fill(room.begin() + 2, room.end(), '1');
  stream.received(room.size(), true);
  EXPECT_TRUE(stream.room().empty());
  // No key can be taken and no byte can be added, so only the pause below gets the stream going
  // again.
  EXPECT_FALSE(stream.next(utf8));
  stream.pause();
  const std::optional<Key> key = stream.next(utf8);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->kind, Key::sequence);
  EXPECT_TRUE(stream.empty());
  EXPECT_EQ(stream.room().size(), KeyStream::kCapacity);
}

// After some keys are taken, the rest moves to the front to make room, read starts and all.
TEST(KeyStream, TheWaitingBytesMoveToMakeRoom) {
  KeyStream stream;
  const Charset utf8;
  std::span<unsigned char> room = stream.room();
  std::fill(room.begin(), room.end() - 1, '5');
  room.back() = 0x1b;
  stream.received(room.size(), true);
  // Takes one key for each 5, which is the capacity less one, and leaves just the ESC in the
  // buffer.
  for (std::size_t i = 0; i + 1 < KeyStream::kCapacity; ++i) ASSERT_TRUE(stream.next(utf8));
  EXPECT_FALSE(stream.next(utf8));
  // The room has to be asked for again, since the earlier span covers the buffer as it was before
  // the keys were taken. One byte, the ESC, is still held, hence the capacity less one.
  room = stream.room();
  ASSERT_EQ(room.size(), KeyStream::kCapacity - 1);
  room[0] = 'x';
  stream.received(1, false);
  // The ESC did not begin its read: Esc, then x.
  EXPECT_EQ(stream.next(utf8)->kind, Key::escape);
  // The x is still there because the escape took one byte, not the two of an Alt key.
  EXPECT_EQ(stream.next(utf8)->code, 'x');
}

}  // namespace
// The answer to a cursor position query among keys typed meanwhile: taken out whole, the keys
// around it left as they came, the Alt+key rule included.
TEST(KeyStream, TakesTheCursorReportOutOfTheKeys) {
  struct Case {
    const char* name;
    std::vector<std::string_view> reads;
    int row, column;  // 0: no answer
    const char* keys;
  };
  // Only the first report is taken out; a second one stays and reads as a sequence. With the
  // report before "\x1bx" gone, the ESC counts as the start of its read, so the two bytes give one
  // Seq.
  const Case cases[] = {
      {"alone", {"\x1b[12;40R"}, 12, 40, ""},
      {"between keys",
       {"1\x1b[3;7R"
        "2"},
       3,
       7,
       "1 2"},
      {"behind an Up", {"\x1b[A", "\x1b[1;1R"}, 1, 1, "Seq"},
      {"before an Esc and a key in the same read", {"\x1b[5;5R\x1bx"}, 5, 5, "Seq"},
      {"the first of two", {"\x1b[2;2R\x1b[9;9R"}, 2, 2, "Seq"},
      {"cut: not yet an answer", {"\x1b[2;"}, 0, 0, "Seq"},
      {"no column", {"\x1b[2R"}, 0, 0, "Seq"},
      {"other keys only", {"12\r"}, 0, 0, "1 2 CR"},
  };
  const Charset utf8;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    KeyStream stream;
    for (const std::string_view read : test.reads) {
      const std::span<unsigned char> room = stream.room();
      std::copy(read.begin(), read.end(), room.begin());
      stream.received(read.size(), true);
    }
    // The report has to be taken before any key, because next() would hand it out as an ordinary
    // sequence.
    const std::optional<KeyStream::CursorReport> report = stream.takeCursorReport();
    // Zero can stand for no answer because a terminal counts rows and columns from 1.
    EXPECT_EQ(report ? report->row : 0, test.row);
    EXPECT_EQ(report ? report->column : 0, test.column);
    // Lets out a cut report as a key: "\x1b[2;" is no answer, stays in the stream and comes out as
    // Seq.
    stream.pause();
    std::string keys;
    while (const std::optional<Key> key = stream.next(utf8)) keys += nameOf(*key) + " ";
    if (!keys.empty()) keys.pop_back();
    EXPECT_EQ(keys, test.keys);
  }
}

}  // namespace zvalue::console
