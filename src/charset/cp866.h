// Code page 866: its characters as Unicode code points, both ways, and texts written in the
// source as UTF-8 turned into code page 866 bytes at compile time.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "charset/utf8.h"

namespace zvalue {

// The code points of the upper half of a single-byte charset, bytes 128 to 255.
using UpperHalf = std::array<char16_t, 128>;

// Code points of code page 866 bytes 128 to 255; bytes 0 to 127 are ASCII.
inline constexpr UpperHalf kCp866UpperHalf = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041a, 0x041b,
    0x041c, 0x041d, 0x041e, 0x041f, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042a, 0x042b, 0x042c, 0x042d, 0x042e, 0x042f, 0x0430, 0x0431, 0x0432, 0x0433,
    0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043a, 0x043b, 0x043c, 0x043d, 0x043e, 0x043f,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255d, 0x255c, 0x255b, 0x2510, 0x2514, 0x2534, 0x252c, 0x251c, 0x2500, 0x253c, 0x255e, 0x255f,
    0x255a, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256c, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256b, 0x256a, 0x2518, 0x250c, 0x2588, 0x2584, 0x258c, 0x2590, 0x2580,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044a, 0x044b,
    0x044c, 0x044d, 0x044e, 0x044f, 0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040e, 0x045e,
    0x00b0, 0x2219, 0x00b7, 0x221a, 0x2116, 0x00a4, 0x25a0, 0x00a0,
};

// The Unicode code point of a code page 866 byte.
constexpr char32_t codePointOfCp866(unsigned char byte) {
  return byte < 0x80 ? byte : kCp866UpperHalf[byte - 0x80];
}

// The code page 866 byte of a code point, or 0 where code page 866 has none (and for U+0000).
constexpr unsigned char cp866OfCodePoint(char32_t codePoint) {
  if (codePoint < 0x80) return static_cast<unsigned char>(codePoint);
  for (int i = 0; i < 128; ++i) {
    if (kCp866UpperHalf[i] == codePoint) return static_cast<unsigned char>(0x80 + i);
  }
  return 0;
}

// A UTF-8 string literal as a template argument.
template <std::size_t N>
struct Utf8Literal {
  consteval Utf8Literal(const char8_t (&literal)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = literal[i];
  }
  char8_t text[N];
};

template <std::size_t N>
struct Cp866Bytes {
  std::array<char, N> bytes{};
  std::size_t size = 0;
};

// Never defined: a text reaches it only for a character that code page 866 lacks, which then
// fails to compile with this name in the message.
void characterThatCodePage866Lacks();

template <Utf8Literal utf8>
consteval auto cp866BytesOf() {
  constexpr std::size_t length = sizeof(utf8.text) - 1;  // without the closing NUL
  Cp866Bytes<length + 1> out;
  for (std::size_t i = 0; i < length;) {
    const Utf8Sequence sequence = decodeUtf8(utf8.text + i, length - i);
    const unsigned char byte =
        sequence.status == Utf8Sequence::character ? cp866OfCodePoint(sequence.codePoint) : 0;
    if (byte == 0 && sequence.codePoint != 0) characterThatCodePage866Lacks();
    out.bytes[out.size++] = static_cast<char>(byte);
    i += sequence.length;
  }
  return out;
}

template <Utf8Literal utf8>
inline constexpr auto kCp866BytesOf = cp866BytesOf<utf8>();

// u8"Значение z= "_cp866: the code page 866 bytes of the text, formed at compile time.
template <Utf8Literal utf8>
consteval std::string_view operator""_cp866() {
  return {kCp866BytesOf<utf8>.bytes.data(), kCp866BytesOf<utf8>.size};
}

}  // namespace zvalue
