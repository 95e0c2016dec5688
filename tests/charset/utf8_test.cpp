// The UTF-8 decoder: characters, bytes that are none, and characters cut off.
#include "charset/utf8.h"

#include <gtest/gtest.h>

#include <string_view>

namespace zvalue {
namespace {

TEST(Utf8, DecodingTable) {
  struct Case {
    const char* what;
    // A view with its own length, because the NUL case would be empty as a C string.
    std::string_view bytes;
    Utf8Sequence::Status status;
    // For a character, the bytes it takes; for an invalid sequence, the bytes to pass over; for a
    // cut one, the bytes present. In "\xe2\x95x" the length is 2, so the x is left to be decoded
    // by itself, while an overlong or surrogate form is passed over whole.
    std::size_t length;
    // Stays 0 unless the status is character, so the status has to be looked at first: NUL gives 0
    // as well.
    char32_t codePoint;
  };
  constexpr auto kCharacter = Utf8Sequence::character;
  constexpr auto kInvalid = Utf8Sequence::invalid;
  constexpr auto kCut = Utf8Sequence::cut;
  const Case cases[] = {
      {"ASCII", "a\xd0", kCharacter, 1, 'a'},
      {"NUL", std::string_view("\0", 1), kCharacter, 1, 0},
      {"two bytes", "\xd0\xb6x", kCharacter, 2, 0x0436},
      {"three bytes", "\xe2\x95\x90", kCharacter, 3, 0x2550},
      {"four bytes", "\xf0\x9f\x98\x80", kCharacter, 4, 0x1f600},
      {"the last code point", "\xf4\x8f\xbf\xbf", kCharacter, 4, 0x10ffff},
      {"the first of three bytes", "\xe0\xa0\x80", kCharacter, 3, 0x0800},
      {"past the surrogates", "\xee\x80\x80", kCharacter, 3, 0xe000},
      {"a continuation byte first", "\x80\x80", kInvalid, 1, 0},
      {"an overlong lead", "\xc0\xaf", kInvalid, 1, 0},
      {"a lead past U+10FFFF", "\xf5\x80\x80\x80", kInvalid, 1, 0},
      {"0xFF", "\xff", kInvalid, 1, 0},
      {"broken after the lead", "\xd0x", kInvalid, 1, 0},
      {"broken after two bytes", "\xe2\x95x", kInvalid, 2, 0},
      {"overlong three bytes", "\xe0\x80\xaf", kInvalid, 3, 0},
      {"overlong four bytes", "\xf0\x8f\xbf\xbf", kInvalid, 4, 0},
      {"a surrogate", "\xed\xa0\x80", kInvalid, 3, 0},
      {"past U+10FFFF", "\xf4\x90\x80\x80", kInvalid, 4, 0},
      {"cut after the lead", "\xd0", kCut, 1, 0},
      {"cut after two of three", "\xe2\x95", kCut, 2, 0},
      {"cut after three of four", "\xf0\x9f\x98", kCut, 3, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const Utf8Sequence sequence = decodeUtf8(test.bytes.data(), test.bytes.size());
    EXPECT_EQ(sequence.status, test.status);
    EXPECT_EQ(sequence.length, test.length);
    EXPECT_EQ(sequence.codePoint, test.codePoint);
  }
}

// Every two-byte sequence as the definition of UTF-8 has it: well formed exactly from U+0080 up.
TEST(Utf8, EveryTwoByteSequence) {
  // Leads below 0x80 are left out because they are whole characters by themselves, whatever
  // follows.
  for (int lead = 0x80; lead < 0x100; ++lead) {
    for (int next = 0; next < 0x100; ++next) {
      const unsigned char bytes[] = {static_cast<unsigned char>(lead),
                                     static_cast<unsigned char>(next)};
      const Utf8Sequence sequence = decodeUtf8(bytes, 2);
      // 0xc0 and 0xc1 could only spell values below 0x80 (0xc1 0xbf would be 0x7f), and from 0xe0
      // on a lead asks for more than one further byte.
      const bool wellFormed = lead >= 0xc2 && lead <= 0xdf && (next & 0xc0) == 0x80;
      ASSERT_EQ(sequence.status == Utf8Sequence::character, wellFormed) << lead << " " << next;
      if (wellFormed) {
        // Five bits come from the lead and six from the next byte: 0xd0 0xb6 gives 0x10 << 6 |
        // 0x36 = 0x436.
        ASSERT_EQ(sequence.codePoint, char32_t((lead & 0x1f) << 6 | (next & 0x3f)));
      }
    }
  }
}

// Keeps decodeUtf8() constexpr, and usable on u8 literals as well as on the char and unsigned char
// bytes above.
static_assert(decodeUtf8(u8"ж", 2).codePoint == 0x0436, "the decoder works at compile time");

}  // namespace
}  // namespace zvalue
