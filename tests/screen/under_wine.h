// Whether the programs under test are the Windows ones, run through wine (ZVALUE_WINE=1, as
// tools/windows-check runs them): what wine cannot do, and what Windows does otherwise, is
// skipped there with its reason.
#pragma once

#include <cstdlib>
#include <string_view>

namespace zvalue {

inline bool underWine() {
  const char* value = std::getenv("ZVALUE_WINE");
  return value != nullptr && std::string_view(value) == "1";
}

}  // namespace zvalue
