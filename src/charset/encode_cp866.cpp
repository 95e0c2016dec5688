// The terminal's bytes of a code page 866 character, and of a text of the program's own: its own
// byte in a single-byte charset, UTF-8 otherwise. Apart from the locale's charsets, so that a
// platform without them (the web page, which is UTF-8) has it too.
#include "charset/charset.h"
#include "charset/utf8.h"

namespace zvalue {

int encodeCp866(const Charset& charset, unsigned char byte, char* out) {
  if (!charset.utf8) {
    out[0] = static_cast<char>(charset.toTerminal[byte]);
    return 1;
  }
  const char32_t u = codePointOfCp866(byte);
  if (u < 0x80) {
    out[0] = static_cast<char>(u);
    return 1;
  }
  if (u < 0x800) {
    out[0] = static_cast<char>(0xc0 | (u >> 6));
    out[1] = static_cast<char>(0x80 | (u & 0x3f));
    return 2;
  }
  out[0] = static_cast<char>(0xe0 | (u >> 12));
  out[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3f));
  out[2] = static_cast<char>(0x80 | (u & 0x3f));
  return 3;
}

std::string textInCharset(const Charset& charset, std::string_view utf8) {
  if (charset.utf8) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const Utf8Sequence sequence = decodeUtf8(utf8.data() + i, utf8.size() - i);
    const bool character = sequence.status == Utf8Sequence::character;
    const unsigned char byte = character ? cp866OfCodePoint(sequence.codePoint) : 0;
    const bool known = character && (byte != 0 || sequence.codePoint == 0);
    out += known ? static_cast<char>(charset.toTerminal[byte]) : '?';
    i += sequence.length;
  }
  return out;
}

}  // namespace zvalue
