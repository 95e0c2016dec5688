// The self-check as a module for the browser: zv_selfcheck runs the fixed stream and returns
// its digest as sixteen hexadecimal digits, for the page's script to compare with the one that
// every native target prints.
#include <cstdint>

#include "checking/selfcheck_stream.h"

extern "C" [[clang::export_name("zv_selfcheck")]] const char* zvSelfcheck() {
  using namespace zvalue::selfcheck;
  NoCheck none;
  std::array<std::uint64_t, kChunks> chunks{};
  for (int i = 0; i < kChunks; ++i) chunks[static_cast<std::size_t>(i)] = chunkDigest(i, none);
  std::uint64_t digest = combined(chunks, typedPairsDigest(none));
  static char hex[17];
  for (int i = 15; i >= 0; --i, digest >>= 4) hex[i] = "0123456789abcdef"[digest & 15];
  return hex;
}
