// The charsets of Windows: a code page without a built-in table through MultiByteToWideChar, and
// UTF-8 as the charset of all the text the programs write.
#include <windows.h>

#include <cstdlib>
#include <string_view>

#include "charset/charset.h"
#include "charset/charset_platform.h"

namespace zvalue {
namespace {

constexpr unsigned kUtf8CodePage = 65001;

// The code page of a name such as "CP855" or "855"; 0 for any other name.
unsigned codePageOfName(std::string_view codeset) {
  if (codeset.size() > 2 && (codeset[0] | 0x20) == 'c' && (codeset[1] | 0x20) == 'p') {
    codeset.remove_prefix(2);
  }
  unsigned codePage = 0;
  for (const char ch : codeset) {
    if (ch < '0' || ch > '9' || codePage > 99999) return 0;
    codePage = codePage * 10 + static_cast<unsigned>(ch - '0');
  }
  return codePage;
}

}  // namespace

Charset charsetByConverter(const char* codeset) {
  const unsigned codePage = codePageOfName(codeset);
  if (codePage == 0 || codePage == kUtf8CodePage) return Charset{};
  CPINFO info;
  if (!GetCPInfo(codePage, &info) || info.MaxCharSize != 1) return Charset{};
  for (int b = 0; b < 0x80; ++b) {
    const char in = static_cast<char>(b);
    wchar_t out = 0;
    if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, &in, 1, &out, 1) != 1 ||
        out != static_cast<wchar_t>(b)) {
      return Charset{};
    }
  }
  UpperHalf upperHalf{};
  for (int t = 0; t < 0x80; ++t) {
    const char in = static_cast<char>(0x80 + t);
    wchar_t out = 0;
    if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, &in, 1, &out, 1) == 1) {
      upperHalf[t] = static_cast<char16_t>(out);
    }
  }
  const Charset charset = charsetOfUpperHalf(upperHalf);
  for (int b = 0x80; b < 0x100; ++b) {
    if (isCyrillicLetter(static_cast<unsigned char>(b)) && charset.toTerminal[b] == '?') {
      return Charset{};
    }
  }
  return charset;
}

// UTF-8, whatever the system's code pages, so that files and pipes get the same bytes
// everywhere; a console gets the same text as UTF-16 (io/console_streams_windows.h), which shows
// in any code page.
Charset localeCharset() {
  return Charset{};
}

}  // namespace zvalue
