// The catalogs built into the program where there is no gettext (Windows, the web page's module):
// msgfmt's catalog of each po/LANGUAGE.po as bytes, in a source generated at build time
// (cmake/translations.cmake), and the choice among them.
#pragma once

#include <cstddef>
#include <string_view>

namespace zvalue {

struct BuiltInCatalog {
  std::string_view language;   // "ru"
  const unsigned char* bytes;  // a GNU .mo file
  std::size_t size;
};

extern const BuiltInCatalog kBuiltInCatalogs[];
extern const std::size_t kBuiltInCatalogCount;

bool hasBuiltInCatalog(std::string_view language);

// Messages from the catalog of the language from now on; English for "" or a language
// without a catalog.
void useBuiltInCatalog(std::string_view language);

}  // namespace zvalue
