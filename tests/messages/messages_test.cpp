// The messages' own rules: the language that the variables choose, as gettext does, the
// arguments put into a message, and a translation in the bytes of the output's charset.
#include "messages/messages.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <map>
#include <string>

namespace zvalue {
namespace {

// Checks three functions on their own: the choice of a language from variables, the filling in of
// "%s", and the conversion of UTF-8 text to an output charset. The variables and the question
// whether a catalog exists are passed in as functions, so the rows depend on neither the
// environment nor installed catalogs. For the charsets, iconv gives the bytes to compare with.
TEST(Messages, TheLanguageFollowsTheVariablesAsGettextHasIt) {
  struct Case {
    std::map<std::string, std::string> variables;
    // Empty when no locale variable is set, even if LANGUAGE is; "" when a locale is set but leads
    // to no catalog.
    std::optional<std::string_view> language;
  };
  // The first of LC_ALL, LC_MESSAGES and LANG that is not empty names the locale. C and POSIX end
  // the search there; for others, C.UTF-8 included, a non-empty LANGUAGE replaces the locale's
  // language. Its list is tried from the left: "de:ru_RU:en" passes over de and finds ru.
  const Case cases[] = {
      {{}, std::nullopt},
      {{{"LANGUAGE", "ru"}}, std::nullopt},
      {{{"LANG", "C"}}, ""},
      {{{"LANG", "POSIX"}, {"LANGUAGE", "ru"}}, ""},
      {{{"LC_ALL", "C"}, {"LANG", "ru_RU.UTF-8"}}, ""},
      {{{"LANG", "ru_RU.UTF-8"}}, "ru"},
      {{{"LANG", "ru"}}, "ru"},
      {{{"LANG", "ru_RU.KOI8-R@euro"}}, "ru"},
      {{{"LANG", "en_US.UTF-8"}}, ""},
      {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "ru"}}, "ru"},
      {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "de:ru_RU:en"}}, "ru"},
      {{{"LANG", "ru_RU.UTF-8"}, {"LANGUAGE", "de"}}, ""},
      {{{"LANG", "ru_RU.UTF-8"}, {"LANGUAGE", ""}}, "ru"},
      {{{"LC_ALL", ""}, {"LC_MESSAGES", "ru_RU.CP1251"}, {"LANG", "en_GB.UTF-8"}}, "ru"},
      {{{"LC_MESSAGES", "C"}, {"LANG", "ru_RU.UTF-8"}}, ""},
      {{{"LC_ALL", "ru_RU.UTF-8"}, {"LC_MESSAGES", "C"}}, "ru"},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const auto& [variable, value] : c.variables) name += variable + "=" + value + " ";
    SCOPED_TRACE(name);
    const auto value = [&](const char* variable) -> const char* {
      const auto found = c.variables.find(variable);
      // An unset variable is null, as with getenv, and so differs from an empty one.
      return found == c.variables.end() ? nullptr : found->second.c_str();
    };
    const auto hasCatalog = [](std::string_view language) { return language == "ru"; };
    EXPECT_EQ(languageOfVariables(value, hasCatalog), c.language);
  }
}

TEST(Messages, ArgumentsGoInTurnAndAsTheyAre) {
  EXPECT_EQ(withArguments("option '%s' is ambiguous; possibilities:%s", {"--x", " '--xa'"}),
            "option '--x' is ambiguous; possibilities: '--xa'");
  // An argument from outside is not read for "%s" again.
  EXPECT_EQ(withArguments("file %s: %s", {"%s%s", "gone"}), "file %s%s: gone");
  // A "%s" without an argument stays as it is, and a spare argument is dropped.
  EXPECT_EQ(withArguments("%s and %s", {"one"}), "one and %s");
  EXPECT_EQ(withArguments("no argument", {"x"}), "no argument");
}

std::string viaIconv(const char* charset, std::string text) {
  iconv_t converter = iconv_open(charset, "UTF-8");
  // Room enough for the single-byte charsets used here, which need no more bytes than the UTF-8
  // text.
  std::string out(text.size() * 2, '\0');
  char* in = text.data();
  char* to = out.data();
  std::size_t inLeft = text.size(), outLeft = out.size();
  iconv(converter, &in, &inLeft, &to, &outLeft);
  iconv_close(converter);
  // iconv lowers outLeft by what it writes, so the difference is the length of the result.
  out.resize(out.size() - outLeft);
  return out;
}

TEST(Messages, ATranslationGoesOutInTheBytesOfTheCharset) {
  const std::string text = "Нет такого файла или каталога: Ёлка, ёж (1..2)";
  EXPECT_EQ(textInCharset(Charset{}, text), text);
  for (const char* charset : {"KOI8-R", "CP1251", "CP866", "ISO-8859-5"}) {
    SCOPED_TRACE(charset);
    EXPECT_EQ(textInCharset(charsetForCodeset(charset), text), viaIconv(charset, text));
  }
  // What code page 866 lacks, and bytes that are not UTF-8, become '?'.
  const Charset koi8r = charsetForCodeset("KOI8-R");
  // The three bytes of the euro sign become one '?', and the stray byte another.
  EXPECT_EQ(textInCharset(koi8r, "10 \u20ac \xff!"), "10 ? ?!");
}

}  // namespace
}  // namespace zvalue
