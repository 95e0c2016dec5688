// The terminal's charset: the fixed code page 866 table and the choice from the locale.
#include "charset/charset.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdlib>

namespace zvalue {
namespace {

TEST(Charset, TheTableAgreesWithTheSystemConverter) {
  // UTF-32LE gives exactly four bytes for each character and no byte order mark, so each byte of
  // the page can be checked alone.
  iconv_t converter = iconv_open("UTF-32LE", "CP866");
  if (converter == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "iconv has no CP866 here";
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    char in = static_cast<char>(b);
    unsigned char out[4] = {};
    char* inPointer = &in;
    char* outPointer = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1, outLeft = 4;
    ASSERT_NE(iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft),
              static_cast<std::size_t>(-1));
    // The low three bytes are enough, as code points end at U+10FFFF. For byte 0xa6 (ж) the
    // converter gives 36 04 00 00, which makes 0x0436.
    const char32_t expected = out[0] | out[1] << 8 | out[2] << 16;
    EXPECT_EQ(codePointOfCp866(static_cast<unsigned char>(b)), expected);
    // The way back answers 0 for a character the page lacks, as for the euro sign below, so a 0
    // for byte 0 would prove nothing.
    if (b > 0) {
      EXPECT_EQ(cp866OfCodePoint(expected), b);
    }
  }
  iconv_close(converter);
  EXPECT_EQ(cp866OfCodePoint(0x20ac), 0) << "the euro sign";
}

// The built-in charsets give the bytes the system converter gives, under every usual name.
TEST(Charset, TheBuiltInCharsetsAgreeWithTheSystemConverter) {
  struct Case {
    // The spelling handed to charsetForCodeset(); the field after it is the name iconv knows the
    // same charset by.
    const char* name;
    const char* converterName;
  };
  const Case cases[] = {
      {"KOI8-R", "KOI8-R"},        {"koi8r", "KOI8-R"},        {"KOI8-U", "KOI8-U"},
      {"CP1251", "CP1251"},        {"WINDOWS-1251", "CP1251"}, {"ISO-8859-5", "ISO-8859-5"},
      {"iso8859-5", "ISO-8859-5"}, {"CP866", "CP866"},         {"IBM866", "CP866"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    iconv_t converter = iconv_open(test.converterName, "CP866");
    if (converter == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no converter here";
    const Charset charset = charsetForCodeset(test.name);
    ASSERT_FALSE(charset.utf8);
    // Starts as all zeros, so a terminal byte that no code page 866 character converts to is
    // expected to be 0 in charset.fromTerminal.
    std::array<unsigned char, 256> fromTerminal{};
    for (int b = 0; b < 256; ++b) {
      SCOPED_TRACE(b);
      char in = static_cast<char>(b);
      char out[8];
      char* inPointer = &in;
      char* outPointer = out;
      std::size_t inLeft = 1, outLeft = sizeof out;
      // Puts the converter back into its initial state, so that a character that failed to convert
      // can't affect the next one.
      iconv(converter, nullptr, nullptr, nullptr, nullptr);
      // iconv returns the number of characters it converted irreversibly. Demanding 0 counts a
      // mere lookalike as missing, and the length check demands a single byte.
      const bool converted = iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) == 0 &&
                             outPointer - out == 1;
      const auto expected = converted ? static_cast<unsigned char>(out[0]) : '?';
      EXPECT_EQ(charset.toTerminal[b], expected);
      // Missing characters are left out: they all share '?', and entering them would overwrite the
      // slot of the real question mark.
      if (converted) fromTerminal[expected] = static_cast<unsigned char>(b);
    }
    iconv_close(converter);
    EXPECT_EQ(charset.fromTerminal, fromTerminal);
  }
}

// The codeset runs from the point to an '@' or to the end of the name. A name without a point
// gives an empty codeset, which charsetForCodeset() turns into UTF-8.
TEST(Charset, TheCodesetIsThePartOfTheNameAfterThePoint) {
  EXPECT_EQ(codesetOfLocaleName("ru_RU.KOI8-R"), "KOI8-R");
  EXPECT_EQ(codesetOfLocaleName("ru_RU.CP1251@euro"), "CP1251");
  EXPECT_EQ(codesetOfLocaleName("C.UTF-8"), "UTF-8");
  EXPECT_EQ(codesetOfLocaleName("C"), "");
  EXPECT_EQ(codesetOfLocaleName("POSIX"), "");
  EXPECT_EQ(codesetOfLocaleName("ru_RU"), "");
}

TEST(Charset, CyrillicCharsetsAreUsedAndEveryOtherGivesUtf8) {
  struct Case {
    const char* codeset;
    bool utf8;
    unsigned char terminalByteOfZhe;  // ж, 0xa6 in code page 866
  };
  const Case cases[] = {
      {"KOI8-R", false, 0xd6},      {"koi8-r", false, 0xd6},
      {"CP1251", false, 0xe6},      {"CP866", false, 0xa6},
      {"ISO-8859-5", false, 0xd6},  {"KOI8-U", false, 0xd6},
      {"UTF-8", true, 0},           {"utf8", true, 0},
      {"ANSI_X3.4-1968", true, 0},  {"ISO-8859-1", true, 0},
      {"no-such-charset", true, 0}, {"", true, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.codeset);
    const Charset charset = charsetForCodeset(test.codeset);
    EXPECT_EQ(charset.utf8, test.utf8);
    if (test.utf8) continue;
    // Both directions are checked for one letter: in KOI8-R 0xa6 goes out as 0xd6, and 0xd6 typed
    // at the terminal comes back as 0xa6.
    EXPECT_EQ(charset.toTerminal[0xa6], test.terminalByteOfZhe);
    EXPECT_EQ(charset.fromTerminal[test.terminalByteOfZhe], 0xa6);
    // Printable ASCII must pass unchanged, since these charsets differ from code page 866 only in
    // the upper half.
    for (int b = 32; b < 127; ++b) EXPECT_EQ(charset.toTerminal[b], b);
  }
}

TEST(Charset, CharactersACharsetLacksShowAsAQuestionMark) {
  const Charset koi8 = charsetForCodeset("KOI8-R");
  ASSERT_FALSE(koi8.utf8);
  char out[4];
  // A missing character still takes one byte, so the text keeps its width on the screen.
  ASSERT_EQ(encodeCp866(koi8, 0xf2, out), 1);  // Є
  EXPECT_EQ(out[0], '?');
  ASSERT_EQ(encodeCp866(koi8, 0x80, out), 1);  // А
  // Plain char may be signed, and 0xe1 would then compare as a negative number without the cast.
  EXPECT_EQ(static_cast<unsigned char>(out[0]), 0xe1);
}

TEST(Charset, TheLocaleNamesTheCharsetAlsoWhenItIsNotInstalled) {
  struct Case {
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    bool utf8;
  };
  // LC_ALL goes before LC_CTYPE and LC_CTYPE before LANG, and an empty variable counts as unset.
  // The xx_YY names stand for no real locale, so the answer has to come from the text of the name
  // and not from setlocale().
  const Case cases[] = {
      {nullptr, nullptr, "xx_YY.KOI8-R", false},
      {nullptr, "xx_YY.CP1251", "C.UTF-8", false},
      {"C.UTF-8", nullptr, "xx_YY.KOI8-R", true},
      {"", "", "xx_YY.CP866", false},
      {nullptr, nullptr, "C", true},
      {nullptr, nullptr, nullptr, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message()
                 << (test.lcAll ? test.lcAll : "-") << " " << (test.lcCtype ? test.lcCtype : "-")
                 << " " << (test.lang ? test.lang : "-"));
    // A null value removes the variable, which is a different case from setting it to "".
    const auto set = [](const char* name, const char* value) {
      value ? setenv(name, value, 1) : unsetenv(name);
    };
    set("LC_ALL", test.lcAll);
    set("LC_CTYPE", test.lcCtype);
    set("LANG", test.lang);
    EXPECT_EQ(localeCharset().utf8, test.utf8);
  }
  unsetenv("LC_ALL");
  unsetenv("LC_CTYPE");
  unsetenv("LANG");
}

}  // namespace
}  // namespace zvalue
