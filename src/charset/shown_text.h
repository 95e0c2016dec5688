// Text from outside (an argument, a line read) as a message shows it: control bytes and bytes
// that are no character of the charset written as \xNN, so that nothing it holds acts on the
// terminal the message goes to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zvalue {

// The most bytes writeShown makes of one byte.
inline constexpr std::size_t kShownPerByte = 4;

// What the text is shown in: a cell keeps every character, a message shows one that cannot be
// seen or looks like a blank (NO-BREAK SPACE, the spaces and marks of zero width, the byte order
// mark) by its number, as \u{A0}.
enum class ShownFor { cell, message };

// Copies text to out, each control byte (below 32, 127; in UTF-8 U+0080 to U+009F, byte by
// byte; in a single-byte charset the bytes 0x80 + i of the bits i of c1Controls) and each byte
// that is not UTF-8 in a UTF-8 charset as \xNN; returns the length. out has room for
// kShownPerByte bytes a byte.
std::size_t writeShown(std::string_view text, bool utf8, std::uint32_t c1Controls, char* out,
                       ShownFor use = ShownFor::cell);

// The same as a string.
std::string shownText(std::string_view text, bool utf8, std::uint32_t c1Controls,
                      ShownFor use = ShownFor::cell);

// Whether the character is one that a message shows by its number.
bool isInvisible(char32_t u);

}  // namespace zvalue
