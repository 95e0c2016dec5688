// The rows of zvalue-table: the header, one row a pair or invalid line, tab-separated or CSV,
// gathered in a large buffer that is written to a file descriptor.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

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

}  // namespace zvalue::table
