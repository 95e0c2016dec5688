// The terminal's charset follows the locale: UTF-8, or the locale's own Cyrillic charset.
#include <gtest/gtest.h>

#include "screen/pty_screen.h"
#include "screen/under_wine.h"

namespace zvalue::screen {
namespace {

// Each case runs the program on a terminal working in the expected charset, so prompts, typed
// letters and the result match only if both sides agree on the bytes. An empty string leaves that
// variable unset, and a non-empty lcAll outranks lang: KOI8-R with C.UTF-8 expects UTF-8.
struct Locale {
  const char* lang;
  const char* lcAll;
  const char* terminalCharset;
};

TEST(EncodingScreen, TextsAndTypedLettersShowInTheLocalesCharset) {
  if (underWine())
    GTEST_SKIP() << "the Windows console shows UTF-16, whatever charset the locale names";
  // Such locales need not be installed: the name says the charset.
  const Locale locales[] = {
      {"ru_RU.KOI8-R", "", "KOI8-R"},
      {"", "ru_RU.CP1251", "CP1251"},
      {"ru_RU.CP866", "", "CP866"},
      {"ru_UA.KOI8-U", "", "KOI8-U"},
      {"C.UTF-8", "C.UTF-8", "UTF-8"},
      {"ru_RU.UTF-8", "", "UTF-8"},
      {"", "C", "UTF-8"},
      {"", "POSIX", "UTF-8"},
      {"", "", "UTF-8"},
      {"en_US.ISO-8859-1", "", "UTF-8"},
      {"ru_RU.KOI8-R", "C.UTF-8", "UTF-8"},
  };
  for (const Locale& locale : locales) {
    SCOPED_TRACE(std::string("LANG=") + locale.lang + " LC_ALL=" + locale.lcAll);
    ScreenOptions options;
    options.lang = locale.lang;
    options.lcAll = locale.lcAll;
    options.terminalCharset = locale.terminalCharset;
    PtyScreen screen(options);
    ASSERT_TRUE(screen.waitForRow(0, kBettaPrompt)) << screen.dump();
    screen.type("жЁ");
    ASSERT_TRUE(screen.waitForRow(0, kBettaPrompt + "жЁ")) << screen.dump();
    // One DEL must erase one whole letter, even where it takes two bytes in UTF-8. The literal is
    // split because a hex escape would otherwise swallow the digits of 30.
    screen.type(
        "\x7f\x7f"
        "30\r10\r");
    ASSERT_TRUE(screen.waitForRow(2, kZLabel + "-85.31")) << screen.dump();
    // Needs no wait of its own, as the result on row 2 comes after this echo.
    EXPECT_EQ(screen.row(1), kCPrompt + "10");
    screen.type("x");
    EXPECT_EQ(screen.waitForExit(), 0);
  }
}

}  // namespace
}  // namespace zvalue::screen
