// The programs' messages and help texts in the user's language, from the catalogs of po/: glibc's
// gettext finds them on POSIX systems; on Windows and in the web page's module the catalogs are
// built into the program. English is the source and the fallback. The dialogue's own texts are
// not messages and never pass through here.
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "charset/charset.h"

namespace zvalue {

// The catalogs' name (share/locale/LANGUAGE/LC_MESSAGES/zvalue.mo).
inline constexpr const char* kTextDomain = "zvalue";

// Marks a text kept for later, in a constant or a table, as a message of the catalog; it is
// translated where it is shown. xgettext takes the argument of translatable and of translated
// as a message (tools/check-translations).
constexpr std::string_view translatable(std::string_view text) {
  return text;
}

// Chooses the language of the messages and the charset they go out in. The language follows
// LANGUAGE, LC_ALL, LC_MESSAGES and LANG as gettext has it (on Windows, without them, the user's
// UI language); TEXTDOMAINDIR, when set, is where the catalogs are instead of the installed
// share/locale beside the program's bin/. Until it is called, messages are English.
void startMessages(const Charset& charset);

// The web page's module: messages in the language of a tag such as "ru" or "en-GB", in UTF-8.
void useMessagesLanguage(std::string_view tag);

// The message in the chosen language and charset; the text itself (English) without a
// translation. Texts from outside never pass through here, only the programs' own.
std::string translated(std::string_view text);

// The text with each "%s" in turn replaced by the next argument, which is taken as it is.
std::string withArguments(std::string_view text, std::initializer_list<std::string_view> arguments);

// What strerror says of an error number, in the chosen language: the system's own English text
// where no translation is in force.
std::string errorText(int error);

// The language of the messages that the variables give, as gettext chooses it: none for the C
// and POSIX locales; else the first entry of LANGUAGE's list that has a catalog when LANGUAGE
// is set, or else the language of the locale of LC_ALL, LC_MESSAGES or LANG (the first that is
// set), without its territory, charset and modifier. "" is English; nothing at all when none of the three is set, for the
// platform's own choice. value gives a
// variable's value, or nullptr; hasCatalog tells whether there is a catalog for a language.
std::optional<std::string_view> languageOfVariables(
    const std::function<const char*(const char*)>& value,
    const std::function<bool(std::string_view)>& hasCatalog);

}  // namespace zvalue
