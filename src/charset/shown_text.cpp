// Text from outside as a message shows it, with its control bytes as \xNN.
#include "charset/shown_text.h"

#include <cstring>

#include "charset/utf8.h"

namespace zvalue {

// The ordinary space U+0020 is not in the set, so plain blanks in a message stay as they are.
bool isInvisible(char32_t u) {
  return u == 0xa0 || u == 0xad || u == 0x34f || u == 0x61c || u == 0x115f || u == 0x1160 ||
         u == 0x1680 || u == 0x180e || (u >= 0x2000 && u <= 0x200f) ||
         (u >= 0x2028 && u <= 0x202f) || (u >= 0x205f && u <= 0x206f) || u == 0x3000 ||
         u == 0x3164 || (u >= 0xfe00 && u <= 0xfe0f) || u == 0xfeff || u == 0xffa0 ||
         (u >= 0xfff9 && u <= 0xfffb) || (u >= 0xe0000 && u <= 0xe0fff);
}

std::size_t writeShown(std::string_view text, bool utf8, std::uint32_t c1Controls, char* out,
                       ShownFor use) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    bool plain = byte >= 32 && byte != 127;
    std::size_t length = 1;
    if (byte >= 0x80 && utf8) {
      const Utf8Sequence sequence = decodeUtf8(text.data() + i, text.size() - i);
      // Length 0 marks an invalid or cut sequence; only its first byte is then escaped, and
      // decoding starts afresh at the next one, so a final e2 82 gives \xe2\x82.
      length = sequence.status == Utf8Sequence::character ? sequence.length : 0;
      // The two bytes of a C1 control character are shown one by one.
      plain = length > 0 && !(sequence.codePoint >= 0x80 && sequence.codePoint < 0xa0);
      // The longer form still fits kShownPerByte: U+00A0 takes two bytes in and six out, with room
      // for eight.
      if (plain && use == ShownFor::message && isInvisible(sequence.codePoint)) {
        constexpr std::string_view kUpperHex = "0123456789ABCDEF";
        out[n++] = '\\';
        out[n++] = 'u';
        out[n++] = '{';
        // Six hex digits cover U+10FFFF; leading zeros are skipped, so U+00A0 stops at shift 4 and
        // gives A0.
        int shift = 20;
        while (shift > 0 && (sequence.codePoint >> shift) == 0) shift -= 4;
        for (; shift >= 0; shift -= 4) out[n++] = kUpperHex[(sequence.codePoint >> shift) & 15];
        out[n++] = '}';
        i += length - 1;
        continue;
      }
    } else if (byte >= 0x80 && byte < 0xa0) {
      // Single-byte charsets only: 0x9b tests bit 27, and the range keeps the shift below 32.
      plain = ((c1Controls >> (byte - 0x80)) & 1) == 0;
    }
    if (plain) {
      std::memcpy(out + n, text.data() + i, length);
      n += length;
      i += length - 1;
    } else {
      // Takes one byte whatever the sequence's length, so U+0085 becomes \xc2, then \x85.
      constexpr std::string_view kHex = "0123456789abcdef";
      out[n++] = '\\';
      out[n++] = 'x';
      out[n++] = kHex[byte >> 4];
      out[n++] = kHex[byte & 15];
    }
  }
  return n;
}

std::string shownText(std::string_view text, bool utf8, std::uint32_t c1Controls, ShownFor use) {
  // Sized for the worst case, since writeShown checks no bounds, then cut to the length written.
  std::string out(text.size() * kShownPerByte, '\0');
  out.resize(writeShown(text, utf8, c1Controls, out.data(), use));
  return out;
}

}  // namespace zvalue
