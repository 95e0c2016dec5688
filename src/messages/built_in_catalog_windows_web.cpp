// The built-in catalogs, read as gettext reads a .mo file: a count, the table of the original
// texts in strcmp order and the table of their translations, each entry a length and an offset.
#include <cstdint>
#include <cstring>

#include "messages/built_in_catalogs.h"
#include "messages/catalog.h"

namespace zvalue {
namespace {

constexpr std::uint32_t kMagic = 0x950412de;

const BuiltInCatalog* current = nullptr;

std::uint32_t word(const BuiltInCatalog& catalog, std::size_t at, bool swapped) {
  if (at + 4 > catalog.size) return 0;
  const unsigned char* p = catalog.bytes + at;
  return swapped ? std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 |
                       std::uint32_t{p[2]} << 8 | p[3]
                 : std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 |
                       std::uint32_t{p[1]} << 8 | p[0];
}

// The string of a table entry (its length, then its offset), or nothing when it lies outside.
std::optional<std::string_view> entry(const BuiltInCatalog& catalog, std::size_t at, bool swapped) {
  const std::uint32_t length = word(catalog, at, swapped);
  const std::uint32_t offset = word(catalog, at + 4, swapped);
  if (offset > catalog.size || length > catalog.size - offset) return std::nullopt;
  return std::string_view(reinterpret_cast<const char*>(catalog.bytes) + offset, length);
}

const BuiltInCatalog* catalogOf(std::string_view language) {
  for (std::size_t i = 0; i < kBuiltInCatalogCount; ++i) {
    if (!language.empty() && kBuiltInCatalogs[i].language == language) return &kBuiltInCatalogs[i];
  }
  return nullptr;
}

}  // namespace

bool hasBuiltInCatalog(std::string_view language) {
  return catalogOf(language) != nullptr;
}

void useBuiltInCatalog(std::string_view language) {
  current = catalogOf(language);
}

std::optional<std::string_view> catalogText(std::string_view text) {
  if (current == nullptr || text.empty()) return std::nullopt;
  const BuiltInCatalog& catalog = *current;
  const std::uint32_t magic = word(catalog, 0, false);
  const bool swapped = magic != kMagic;
  if (swapped && word(catalog, 0, true) != kMagic) return std::nullopt;
  const std::uint32_t count = word(catalog, 8, swapped);
  const std::uint32_t originals = word(catalog, 12, swapped);
  const std::uint32_t translations = word(catalog, 16, swapped);
  std::uint32_t low = 0, high = count;
  while (low < high) {
    const std::uint32_t middle = low + (high - low) / 2;
    const std::optional<std::string_view> original =
        entry(catalog, originals + std::size_t{8} * middle, swapped);
    if (!original) return std::nullopt;
    // strcmp's order: bytes as unsigned, a prefix first.
    const int order = original->compare(text);
    if (order == 0) {
      const std::optional<std::string_view> translation =
          entry(catalog, translations + std::size_t{8} * middle, swapped);
      if (!translation || translation->empty()) return std::nullopt;
      return translation;
    }
    if (order < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return std::nullopt;
}

std::string englishErrorText(int error) {
  return std::strerror(error);
}

}  // namespace zvalue
