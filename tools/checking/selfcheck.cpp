// zvalue_selfcheck: runs the fixed stream of the self-check and prints its digest; exit status
// 0 when the digest is that of the correct results, 1 otherwise (then with the digest of each
// chunk, to show where the difference lies).
#include <cinttypes>
#include <cstdio>

#include "checking/selfcheck_stream.h"

int main() {
  using namespace zvalue::selfcheck;
  NoCheck none;
  std::array<std::uint64_t, kChunks> chunks{};
  for (int i = 0; i < kChunks; ++i) chunks[static_cast<std::size_t>(i)] = chunkDigest(i, none);
  const std::uint64_t pairs = typedPairsDigest(none);
  const std::uint64_t digest = combined(chunks, pairs);
  std::printf("zvalue self-check: %d calls, digest %016" PRIx64 "\n", kChunks * kCallsPerChunk,
              digest);
  if (digest == kDigest) return 0;
  std::printf("expected %016" PRIx64 "\n", kDigest);
  for (int i = 0; i < kChunks; ++i)
    std::printf("chunk %2d: %016" PRIx64 " expected %016" PRIx64 "\n", i,
                chunks[static_cast<std::size_t>(i)], kChunkDigests[static_cast<std::size_t>(i)]);
  std::printf("typed pairs: %016" PRIx64 " expected %016" PRIx64 "\n", pairs, kTypedPairsDigest);
  return 1;
}
