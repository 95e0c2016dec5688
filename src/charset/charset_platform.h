// What the charsets share with the platform's half of them (charset_posix.cpp,
// charset_windows.cpp): the built-in tables' helpers, and the platform's own converter.
#pragma once

#include "charset/charset.h"

namespace zvalue {

// А to я, Ё and ё.
bool isCyrillicLetter(unsigned char byte);

// A single-byte charset given by its upper half: each code page 866 character goes to the byte
// with the same code point.
Charset charsetOfUpperHalf(const UpperHalf& upperHalf);

// A charset without a built-in table, as the platform's converter knows it; UTF-8 when the
// converter does not know it, or when it is not ASCII-based or lacks the Cyrillic letters.
Charset charsetByConverter(const char* codeset);

}  // namespace zvalue
