// The one UTF-8 decoder, a sequence at a time: for the keys a terminal sends, the lines
// zvalue-table reads, and the program's texts turned into code page 866 at compile time.
#pragma once

#include <cstddef>

namespace zvalue {

struct Utf8Sequence {
  enum Status {
    character,  // a whole, well-formed character
    // No character: a byte that cannot start one, a start followed by a byte that cannot go on
    // with it, or a whole sequence of an overlong form, a surrogate or a value past U+10FFFF.
    invalid,
    cut,  // the start of a character, cut off by the end of the bytes
  };
  Status status = invalid;
  // The bytes it takes (at least 1): the whole sequence; of one broken by a byte that cannot go
  // on with it, the bytes before that byte; of a cut one, all the bytes there are.
  std::size_t length = 1;
  char32_t codePoint = 0;  // of a character
};

// The sequence at the start of bytes (size > 0). Its length comes from its first byte, and a
// byte that is no continuation byte ends it early; the value decides whether it is well formed.
template <typename Byte>
constexpr Utf8Sequence decodeUtf8(const Byte* bytes, std::size_t size) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return {Utf8Sequence::character, 1, lead};
  std::size_t length;
  char32_t u;
  char32_t least;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2, u = lead & 0x1f, least = 0x80;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3, u = lead & 0x0f, least = 0x800;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4, u = lead & 0x07, least = 0x10000;
  } else {
    return {Utf8Sequence::invalid, 1, 0};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i == size) return {Utf8Sequence::cut, i, 0};
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xc0) != 0x80) return {Utf8Sequence::invalid, i, 0};
    u = (u << 6) | (next & 0x3f);
  }
  if (u < least || (u >= 0xd800 && u <= 0xdfff) || u > 0x10ffff) {
    return {Utf8Sequence::invalid, length, 0};
  }
  return {Utf8Sequence::character, length, u};
}

}  // namespace zvalue
