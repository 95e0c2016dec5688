// The rows of zvalue-table: the header, one row a pair or invalid line, tab-separated or CSV,
// gathered in a large buffer that is written to a file descriptor.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "calculation/evaluate_z.h"
#include "charset/charset.h"
#include "real/real.h"
#include "table/pair_line.h"

namespace zvalue::table {

struct RowFormat {
  bool csv = false;    // RFC 4180: commas, quotes where needed, CR LF
  bool trace = false;  // every step of the evaluation, as a decimal and as its bit pattern
  // CSV as spreadsheets of decimal-comma locales write it: semicolons between the cells, a
  // decimal comma in the numbers the program writes, quotes only where RFC 4180 needs them.
  bool decimalComma = false;
  Charset charset;  // of the result texts
};

// Output waiting for write(2). Rows are appended whole; flush() writes them out.
struct OutputBuffer {
  static constexpr std::size_t kCapacity = 1 << 16;
  // More than the longest row.
  static constexpr std::size_t kMostPerRow = 8192;

  int fd = 1;
  std::array<char, kCapacity> data;
  std::size_t size = 0;
  // The errno of a failed write; nothing more is written after one.
  int error = 0;

  bool hasRoomForRow() const { return kCapacity - size >= kMostPerRow; }
  bool flush();
};

void appendHeader(OutputBuffer& out, const RowFormat& format);
// A pair is evaluated here; an invalid line gives a row marked "invalid".
void appendRow(OutputBuffer& out, const RowFormat& format, const PairLine& line);

// Pairs whose rows wait to be evaluated together, with the texts of betta and c that the rows
// show, copied, since a record lasts only while it is read. Rows without steps only.
struct PendingPairs {
  static constexpr std::size_t kCapacity = 256;
  // Room for the texts of a block of numbers of up to 24 characters; a block of longer ones is
  // written sooner, and a pair whose texts take more than kMostText bytes is not kept at all.
  static constexpr std::size_t kTextRoom = 2 * 24 * kCapacity;
  static constexpr std::size_t kMostText = 512;

  std::size_t count = 0;
  std::array<real, kCapacity> betta;
  std::array<real, kCapacity> c;
  // Made once a session, as vectors: an array of these would have its constructor unrolled.
  std::vector<Answer> answers = std::vector<Answer>(kCapacity);
  std::vector<maybeReal> x = std::vector<maybeReal>(kCapacity);
  // Where the texts of pair i end in texts: betta's at 2i, c's at 2i + 1.
  std::array<std::uint32_t, 2 * kCapacity> textEnds;
  std::size_t textSize = 0;
  std::array<char, kTextRoom> texts;

  static bool keeps(const PairLine& line) {
    return line.bettaText.size() + line.cText.size() <= kMostText;
  }
  // Whether a pair that keeps() fits in as well.
  bool hasRoomFor(const PairLine& line) const {
    return count < kCapacity && kTextRoom - textSize >= line.bettaText.size() + line.cText.size();
  }
  void add(const PairLine& line);
  // The answers of every pair, as one batch.
  void evaluate();
  // The row of pair i, once evaluated.
  void appendRow(OutputBuffer& out, const RowFormat& format, std::size_t i) const;
  void clear() {
    count = 0;
    textSize = 0;
  }
};

}  // namespace zvalue::table
