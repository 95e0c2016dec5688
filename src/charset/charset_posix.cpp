// The charsets of a POSIX system: iconv for a charset without a built-in table, and the locale
// that names the terminal's.
#include <iconv.h>
#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "charset/charset.h"
#include "charset/charset_platform.h"

namespace zvalue {
namespace {

// Converts one byte on its own (the converter's state reset first) into out, which holds 8
// bytes; returns how many bytes came out, or -1 when the converter takes no such byte.
int convertByte(iconv_t converter, unsigned char byte, char* out) {
  char in = static_cast<char>(byte);
  char* inPointer = &in;
  char* outPointer = out;
  std::size_t inLeft = 1;
  std::size_t outLeft = 8;
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  if (iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) != 0) return -1;
  return static_cast<int>(outPointer - out);
}

// The bytes 0x80 to 0x9F that the platform's converter takes for U+0080 to U+009F.
std::uint32_t c1ControlsOf(const char* codeset) {
  iconv_t converter = iconv_open("UTF-8", codeset);
  if (converter == reinterpret_cast<iconv_t>(-1)) return 0;
  std::uint32_t controls = 0;
  for (int t = 0; t < 32; ++t) {
    char outBytes[8];
    if (convertByte(converter, static_cast<unsigned char>(0x80 + t), outBytes) == 2 &&
        static_cast<unsigned char>(outBytes[0]) == 0xc2 &&
        static_cast<unsigned char>(outBytes[1]) == 0x80 + t) {
      controls |= std::uint32_t{1} << t;
    }
  }
  iconv_close(converter);
  return controls;
}

}  // namespace

Charset charsetByConverter(const char* codeset) {
  Charset charset;
  iconv_t converter = iconv_open(codeset, "CP866");
  if (converter == reinterpret_cast<iconv_t>(-1)) return charset;
  for (int b = 0; b < 256; ++b) {
    char outBytes[8];
    if (convertByte(converter, static_cast<unsigned char>(b), outBytes) != 1) {
      if (b < 0x80 || isCyrillicLetter(static_cast<unsigned char>(b))) {
        // Not ASCII-based, or without Cyrillic letters: such a terminal gets UTF-8.
        iconv_close(converter);
        return Charset{};
      }
      charset.toTerminal[b] = '?';
      continue;
    }
    const auto t = static_cast<unsigned char>(outBytes[0]);
    charset.toTerminal[b] = t;
    charset.fromTerminal[t] = static_cast<unsigned char>(b);
  }
  iconv_close(converter);
  charset.utf8 = false;
  charset.c1Controls = c1ControlsOf(codeset);
  return charset;
}

Charset localeCharset() {
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    Charset charset = charsetForCodeset(nl_langinfo(CODESET));
    std::setlocale(LC_CTYPE, "C");
    return charset;
  }
  // Not installed here (common over ssh): the name still says what the terminal shows.
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    char codeset[64] = {};
    const std::string_view name = codesetOfLocaleName(value);
    if (name.size() >= sizeof codeset) return Charset{};
    std::memcpy(codeset, name.data(), name.size());
    return charsetForCodeset(codeset);
  }
  return Charset{};
}

}  // namespace zvalue
