// Code page 866 against the terminal's charset: fixed tables for Unicode and the usual Cyrillic
// charsets, iconv for any other.
#include "charset/charset.h"

#include <iconv.h>
#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace zvalue {
namespace {

// The upper halves of the single-byte Cyrillic charsets terminals use, as code points (0 for a
// byte the charset leaves undefined), as kCp866UpperHalf has code page 866's. Built in, so that
// they work where the C library has no converter for them, as on small systems and under an
// emulator without the target's modules.
constexpr UpperHalf kKoi8r = {
    0x2500, 0x2502, 0x250c, 0x2510, 0x2514, 0x2518, 0x251c, 0x2524, 0x252c, 0x2534, 0x253c, 0x2580,
    0x2584, 0x2588, 0x258c, 0x2590, 0x2591, 0x2592, 0x2593, 0x2320, 0x25a0, 0x2219, 0x221a, 0x2248,
    0x2264, 0x2265, 0x00a0, 0x2321, 0x00b0, 0x00b2, 0x00b7, 0x00f7, 0x2550, 0x2551, 0x2552, 0x0451,
    0x2553, 0x2554, 0x2555, 0x2556, 0x2557, 0x2558, 0x2559, 0x255a, 0x255b, 0x255c, 0x255d, 0x255e,
    0x255f, 0x2560, 0x2561, 0x0401, 0x2562, 0x2563, 0x2564, 0x2565, 0x2566, 0x2567, 0x2568, 0x2569,
    0x256a, 0x256b, 0x256c, 0x00a9, 0x044e, 0x0430, 0x0431, 0x0446, 0x0434, 0x0435, 0x0444, 0x0433,
    0x0445, 0x0438, 0x0439, 0x043a, 0x043b, 0x043c, 0x043d, 0x043e, 0x043f, 0x044f, 0x0440, 0x0441,
    0x0442, 0x0443, 0x0436, 0x0432, 0x044c, 0x044b, 0x0437, 0x0448, 0x044d, 0x0449, 0x0447, 0x044a,
    0x042e, 0x0410, 0x0411, 0x0426, 0x0414, 0x0415, 0x0424, 0x0413, 0x0425, 0x0418, 0x0419, 0x041a,
    0x041b, 0x041c, 0x041d, 0x041e, 0x041f, 0x042f, 0x0420, 0x0421, 0x0422, 0x0423, 0x0416, 0x0412,
    0x042c, 0x042b, 0x0417, 0x0428, 0x042d, 0x0429, 0x0427, 0x042a,
};
// KOI8-U is KOI8-R with the Ukrainian letters in place of eight box-drawing characters.
struct Replacement {
  unsigned char byte;
  char16_t letter;
};
constexpr UpperHalf kKoi8u = [] {
  UpperHalf half = kKoi8r;
  constexpr Replacement ukrainian[] = {{0xa4, 0x0454}, {0xa6, 0x0456}, {0xa7, 0x0457},
                                       {0xad, 0x0491}, {0xb4, 0x0404}, {0xb6, 0x0406},
                                       {0xb7, 0x0407}, {0xbd, 0x0490}};
  for (const Replacement& r : ukrainian) half[r.byte - 0x80] = r.letter;
  return half;
}();
constexpr UpperHalf kCp1251 = {
    0x0402, 0x0403, 0x201a, 0x0453, 0x201e, 0x2026, 0x2020, 0x2021, 0x20ac, 0x2030, 0x0409, 0x2039,
    0x040a, 0x040c, 0x040b, 0x040f, 0x0452, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0459, 0x203a, 0x045a, 0x045c, 0x045b, 0x045f, 0x00a0, 0x040e, 0x045e, 0x0408,
    0x00a4, 0x0490, 0x00a6, 0x00a7, 0x0401, 0x00a9, 0x0404, 0x00ab, 0x00ac, 0x00ad, 0x00ae, 0x0407,
    0x00b0, 0x00b1, 0x0406, 0x0456, 0x0491, 0x00b5, 0x00b6, 0x00b7, 0x0451, 0x2116, 0x0454, 0x00bb,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041a, 0x041b, 0x041c, 0x041d, 0x041e, 0x041f, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042a, 0x042b, 0x042c, 0x042d, 0x042e, 0x042f,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043a, 0x043b,
    0x043c, 0x043d, 0x043e, 0x043f, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044a, 0x044b, 0x044c, 0x044d, 0x044e, 0x044f,
};
constexpr UpperHalf kIso8859_5 = {
    0x0080, 0x0081, 0x0082, 0x0083, 0x0084, 0x0085, 0x0086, 0x0087, 0x0088, 0x0089, 0x008a, 0x008b,
    0x008c, 0x008d, 0x008e, 0x008f, 0x0090, 0x0091, 0x0092, 0x0093, 0x0094, 0x0095, 0x0096, 0x0097,
    0x0098, 0x0099, 0x009a, 0x009b, 0x009c, 0x009d, 0x009e, 0x009f, 0x00a0, 0x0401, 0x0402, 0x0403,
    0x0404, 0x0405, 0x0406, 0x0407, 0x0408, 0x0409, 0x040a, 0x040b, 0x040c, 0x00ad, 0x040e, 0x040f,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041a, 0x041b,
    0x041c, 0x041d, 0x041e, 0x041f, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042a, 0x042b, 0x042c, 0x042d, 0x042e, 0x042f, 0x0430, 0x0431, 0x0432, 0x0433,
    0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043a, 0x043b, 0x043c, 0x043d, 0x043e, 0x043f,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044a, 0x044b,
    0x044c, 0x044d, 0x044e, 0x044f, 0x2116, 0x0451, 0x0452, 0x0453, 0x0454, 0x0455, 0x0456, 0x0457,
    0x0458, 0x0459, 0x045a, 0x045b, 0x045c, 0x00a7, 0x045e, 0x045f,
};

// А to я, Ё and ё.
bool isCyrillicLetter(unsigned char byte) {
  return (byte >= 0x80 && byte <= 0xaf) || (byte >= 0xe0 && byte <= 0xf1);
}

// Whether codeset is the name given, in any case and with any '-' and '_': "UTF-8", "utf8" and
// "UTF_8" are one name.
bool namesCodeset(std::string_view codeset, std::string_view name) {
  for (char ch : codeset) {
    if (ch == '-' || ch == '_') continue;
    if (name.empty() || (ch | 0x20) != name.front()) return false;
    name.remove_prefix(1);
  }
  return name.empty();
}

bool namesUtf8(std::string_view codeset) {
  return namesCodeset(codeset, "utf8");
}

// The built-in table for a codeset name, if there is one.
const UpperHalf* builtInUpperHalf(std::string_view codeset) {
  if (namesCodeset(codeset, "koi8r")) return &kKoi8r;
  if (namesCodeset(codeset, "koi8u")) return &kKoi8u;
  if (namesCodeset(codeset, "cp1251") || namesCodeset(codeset, "windows1251")) return &kCp1251;
  if (namesCodeset(codeset, "iso88595")) return &kIso8859_5;
  if (namesCodeset(codeset, "cp866") || namesCodeset(codeset, "ibm866")) return &kCp866UpperHalf;
  return nullptr;
}

// A single-byte charset given by its upper half: each code page 866 character goes to the byte
// with the same code point.
Charset charsetOfUpperHalf(const UpperHalf& upperHalf) {
  Charset charset;
  charset.utf8 = false;
  for (int b = 0; b < 0x80; ++b) {
    charset.toTerminal[b] = static_cast<unsigned char>(b);
    charset.fromTerminal[b] = static_cast<unsigned char>(b);
  }
  for (int t = 0; t < 32; ++t) {
    if (upperHalf[t] == 0x80 + t) charset.c1Controls |= std::uint32_t{1} << t;
  }
  for (int b = 0x80; b < 0x100; ++b) {
    charset.toTerminal[b] = '?';
    for (int t = 0; t < 0x80; ++t) {
      if (upperHalf[t] == kCp866UpperHalf[b - 0x80]) {
        charset.toTerminal[b] = static_cast<unsigned char>(0x80 + t);
        charset.fromTerminal[0x80 + t] = static_cast<unsigned char>(b);
        break;
      }
    }
  }
  return charset;
}

// The bytes 0x80 to 0x9F that the platform's converter takes for U+0080 to U+009F.
std::uint32_t c1ControlsOf(const char* codeset) {
  iconv_t converter = iconv_open("UTF-8", codeset);
  if (converter == reinterpret_cast<iconv_t>(-1)) return 0;
  std::uint32_t controls = 0;
  for (int t = 0; t < 32; ++t) {
    char in = static_cast<char>(0x80 + t);
    char outBytes[8];
    char* inPointer = &in;
    char* outPointer = outBytes;
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof outBytes;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) == 0 &&
        outPointer - outBytes == 2 && static_cast<unsigned char>(outBytes[0]) == 0xc2 &&
        static_cast<unsigned char>(outBytes[1]) == 0x80 + t) {
      controls |= std::uint32_t{1} << t;
    }
  }
  iconv_close(converter);
  return controls;
}

}  // namespace

std::string_view codesetOfLocaleName(std::string_view localeName) {
  const std::size_t dot = localeName.find('.');
  if (dot == std::string_view::npos) return {};
  std::string_view codeset = localeName.substr(dot + 1);
  return codeset.substr(0, codeset.find('@'));
}

Charset charsetForCodeset(const char* codeset) {
  Charset charset;
  if (codeset == nullptr || *codeset == '\0' || namesUtf8(codeset)) return charset;
  if (const UpperHalf* upperHalf = builtInUpperHalf(codeset)) return charsetOfUpperHalf(*upperHalf);
  iconv_t converter = iconv_open(codeset, "CP866");
  if (converter == reinterpret_cast<iconv_t>(-1)) return charset;
  for (int b = 0; b < 256; ++b) {
    char in = static_cast<char>(b);
    char outBytes[8];
    char* inPointer = &in;
    char* outPointer = outBytes;
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof outBytes;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    const bool single = iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) == 0 &&
                        outPointer - outBytes == 1;
    if (!single) {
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
