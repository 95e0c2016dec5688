// Code page 866 and the terminal's charset, as the console and zvalue-table use them: which bytes
// stand for each code page 866 character on output, and which code page 866 character a typed
// character is.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "charset/cp866.h"

namespace zvalue {

struct Charset {
  // UTF-8, or a single-byte charset described by the two tables.
  bool utf8 = true;
  // The terminal byte for each code page 866 byte ('?' where the charset has none).
  std::array<unsigned char, 256> toTerminal{};
  // The code page 866 byte for each terminal byte; 0 where code page 866 has none.
  std::array<unsigned char, 256> fromTerminal{};
  // Bit i set: terminal byte 0x80 + i is a C1 control character (U+0080 + i) of a single-byte
  // charset, as in ISO-8859-5.
  std::uint32_t c1Controls = 0;
};

// Writes the terminal's bytes for one code page 866 character into out (room for 4 bytes) and
// returns how many there are.
int encodeCp866(const Charset& charset, unsigned char byte, char* out);

// A text of the program's own, written in UTF-8 with characters of code page 866 only, in the
// charset's bytes: as it is in UTF-8, else each character as code page 866's goes out ('?' for
// one that code page 866 lacks, and for a byte that is not UTF-8).
std::string textInCharset(const Charset& charset, std::string_view utf8);

// The charset part of a locale name: "ru_RU.KOI8-R@euro" gives "KOI8-R"; none gives "".
std::string_view codesetOfLocaleName(std::string_view localeName);

// The console's charset for a codeset name such as nl_langinfo(CODESET) gives: a charset that
// the platform's converter knows and that has the Cyrillic letters is used as it is; every other
// one (UTF-8, plain ASCII of the C locale, Latin-only charsets, unknown names) gives UTF-8.
Charset charsetForCodeset(const char* codeset);

// The charset of the locale set by LC_ALL, LC_CTYPE and LANG. A locale that is not installed
// still names its charset, so the name itself is taken then. Leaves the C locale in force.
// On Windows: UTF-8, which a console is given as UTF-16.
Charset localeCharset();

}  // namespace zvalue
