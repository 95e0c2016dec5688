// The messages in the web page's module: the built-in catalogs, in the page's language, in UTF-8.
#include "messages/built_in_catalogs.h"
#include "messages/catalog.h"
#include "messages/messages.h"

namespace zvalue {

void startMessages(const Charset& charset) {
  setMessagesCharset(charset);
}

void useMessagesLanguage(std::string_view tag) {
  setMessagesCharset(Charset{});
  // A tag's language is its first part, in either case: "ru-RU", "RU".
  char language[8] = {};
  for (std::size_t i = 0; i < tag.size() && i + 1 < sizeof language; ++i) {
    if (tag[i] == '-' || tag[i] == '_') break;
    language[i] = static_cast<char>(tag[i] >= 'A' && tag[i] <= 'Z' ? tag[i] | 0x20 : tag[i]);
  }
  useBuiltInCatalog(language);
}

}  // namespace zvalue
