// Text from outside as a message shows it, with its control bytes as \xNN.
#include "charset/shown_text.h"

#include <cstring>

#include "charset/utf8.h"

namespace zvalue {

std::size_t writeShown(std::string_view text, bool utf8, std::uint32_t c1Controls, char* out) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    bool plain = byte >= 32 && byte != 127;
    std::size_t length = 1;
    if (byte >= 0x80 && utf8) {
      const Utf8Sequence sequence = decodeUtf8(text.data() + i, text.size() - i);
      length = sequence.status == Utf8Sequence::character ? sequence.length : 0;
      // The two bytes of a C1 control character are shown one by one.
      plain = length > 0 && !(sequence.codePoint >= 0x80 && sequence.codePoint < 0xa0);
    } else if (byte >= 0x80 && byte < 0xa0) {
      plain = ((c1Controls >> (byte - 0x80)) & 1) == 0;
    }
    if (plain) {
      std::memcpy(out + n, text.data() + i, length);
      n += length;
      i += length - 1;
    } else {
      constexpr std::string_view kHex = "0123456789abcdef";
      out[n++] = '\\';
      out[n++] = 'x';
      out[n++] = kHex[byte >> 4];
      out[n++] = kHex[byte & 15];
    }
  }
  return n;
}

std::string shownText(std::string_view text, bool utf8, std::uint32_t c1Controls) {
  std::string out(text.size() * kShownPerByte, '\0');
  out.resize(writeShown(text, utf8, c1Controls, out.data()));
  return out;
}

}  // namespace zvalue
