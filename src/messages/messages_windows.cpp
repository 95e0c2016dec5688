// The messages on Windows: the built-in catalogs, in the language that LANGUAGE, LC_ALL,
// LC_MESSAGES or LANG name where one is set, as under gettext, else in the user's UI language.
#include <windows.h>

#include <cstdlib>

#include "messages/built_in_catalogs.h"
#include "messages/catalog.h"
#include "messages/messages.h"

namespace zvalue {

void startMessages(const Charset& charset) {
  setMessagesCharset(charset);
  const std::optional<std::string_view> language =
      languageOfVariables([](const char* name) { return std::getenv(name); }, hasBuiltInCatalog);
  if (language) {
    useBuiltInCatalog(*language);
    return;
  }
  // "ru-RU" for Russian: the language is the part before the first '-'.
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  const LCID locale = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
  if (LCIDToLocaleName(locale, name, LOCALE_NAME_MAX_LENGTH, 0) == 0) return;
  char tag[LOCALE_NAME_MAX_LENGTH] = {};
  for (int i = 0; i + 1 < LOCALE_NAME_MAX_LENGTH && name[i] != L'\0' && name[i] != L'-'; ++i) {
    tag[i] = name[i] < 0x80 ? static_cast<char>(name[i]) : '?';
  }
  useBuiltInCatalog(tag);
}

}  // namespace zvalue
