// Forming the rows of zvalue-table from the evaluation, with the program's own number writer.
#include "table/table_row.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "calculation/evaluate_z.h"
#include "io/write_fully.h"
#include "number_text/answer_text.h"
#include "number_text/number_text.h"

namespace zvalue::table {

namespace {

// The exact value rounded to twelve significant digits: fixed notation from 10^-5 to below
// 10^12, else d.ddddddddddd with "E" and the exponent; "-" whenever the sign bit is set. The
// number reader reads it back.
std::string_view twelveDigits(real value, std::array<char, 24>& room) {
  // A `real` is exactly a double, and to_chars rounds the exact value: "d.ddddddddddde+XX".
  std::array<char, 32> scientific;
  const double d = std::fabs(value.toDouble());
  char* end = std::to_chars(scientific.data(), scientific.data() + scientific.size(), d,
                            std::chars_format::scientific, 11)
                  .ptr;
  char* exponent = std::find(scientific.data(), end, 'e') + 1;
  int E = 0;
  std::from_chars(exponent + (*exponent == '+'), end, E);
  const auto digit = [&](int i) {
    return scientific[static_cast<std::size_t>(i == 0 ? 0 : i + 1)];
  };

  std::size_t n = 0;
  const auto put = [&](char ch) { room[n++] = ch; };
  if (value.signBit()) put('-');
  if (E >= 0 && E < 12) {
    for (int i = 0; i <= E; ++i) put(digit(i));
    if (E < 11) put('.');
    for (int i = E + 1; i < 12; ++i) put(digit(i));
  } else if (E < 0 && E >= -5) {
    put('0');
    put('.');
    for (int i = -1; i > E; --i) put('0');
    for (int i = 0; i < 12; ++i) put(digit(i));
  } else {
    for (const char* p = scientific.data(); p + 1 < exponent; ++p) put(*p);
    put('E');
    if (E < 0) put('-');
    const int e = E < 0 ? -E : E;
    if (e >= 10) put(static_cast<char>('0' + e / 10));
    put(static_cast<char>('0' + e % 10));
  }
  return {room.data(), n};
}

constexpr std::array<std::string_view, stepsInOrder.size()> kStepNames = {
    "bettaRad", "x",       "xRad",      "bettaSquare", "sum",        "lnSum",    "lnSumThird",
    "cubeRoot", "xSquare", "lnXSquare", "cosXRad",     "difference", "quotient", "z",
};

constexpr bool isBlank(char ch) {
  return ch == ' ' || ch == '\t';
}

// Where a step left the range of `real`, in place of its value.
constexpr std::string_view kOutOfRangeMark = "out of range";

class RowAppender {
 public:
  RowAppender(OutputBuffer& out, const RowFormat& format) : out_(out), format_(format) {}

  void cell(std::string_view text) {
    if (!first_) put(format_.csv ? ',' : '\t');
    first_ = false;
    // A semicolon, and blanks at either end, would read back otherwise.
    if (format_.csv && !text.empty() &&
        (text.find_first_of("\",;\r\n") != std::string_view::npos || isBlank(text.front()) ||
         isBlank(text.back()))) {
      put('"');
      for (char ch : text) {
        if (ch == '"') put('"');
        put(ch);
      }
      put('"');
      return;
    }
    // An empty cell may have no data pointer at all.
    if (text.empty()) return;
    std::memcpy(out_.data.data() + out_.size, text.data(), text.size());
    out_.size += text.size();
  }

  // A field of an invalid line: its doubled quotes single, a control byte of the charset as
  // \xNN.
  void outsideCell(std::string_view text, bool doubledQuotes) {
    if (text.size() > static_cast<std::size_t>(kMaxTokenLength)) text = {};
    char single[kMaxTokenLength];
    if (doubledQuotes) {
      std::size_t length = 0;
      for (std::size_t i = 0; i < text.size(); ++i) {
        single[length++] = text[i];
        if (text[i] == '"') ++i;
      }
      text = {single, length};
    }
    const LineRules rules{format_.charset.utf8, format_.charset.c1Controls};
    char shown[kMaxTokenLength * kShownPerByte];
    cell({shown, writeShown(text, rules, shown)});
  }

  // Code page 866 text in the locale's charset; never needs CSV quotes.
  void cp866Cell(std::string_view text) {
    char encoded[kMaxNumberTextLength * 3];
    std::size_t length = 0;
    for (char ch : text) {
      length += static_cast<std::size_t>(
          encodeCp866(format_.charset, static_cast<unsigned char>(ch), encoded + length));
    }
    cell({encoded, length});
  }

  void end() {
    if (format_.csv) put('\r');
    put('\n');
  }

 private:
  void put(char ch) { out_.data[out_.size++] = ch; }

  OutputBuffer& out_;
  const RowFormat& format_;
  bool first_ = true;
};

std::string_view hexBits(real value, std::array<char, 12>& room) {
  constexpr std::string_view kHex = "0123456789abcdef";
  std::uint64_t bits = value.bits();
  for (int i = 11; i >= 0; --i, bits >>= 4) room[static_cast<std::size_t>(i)] = kHex[bits & 15];
  return {room.data(), room.size()};
}

std::string_view branchOf(real betta, real c) {
  if (betta == c) return "equal";
  return betta > c ? "greater" : "smaller";
}

void appendSteps(RowAppender& row, const Steps& steps, const Answer& answer) {
  bool marked = false;
  for (const auto step : stepsInOrder) {
    const maybeReal value = steps.*step;
    if (value) {
      std::array<char, 24> digits;
      std::array<char, 12> hex;
      row.cell(twelveDigits(*value, digits));
      row.cell(hexBits(*value, hex));
    } else {
      const bool here = answer.kind == Answer::outOfRange && !marked;
      marked |= here;
      row.cell(here ? kOutOfRangeMark : "");
      row.cell("");
    }
  }
}

}  // namespace

bool OutputBuffer::flush() {
  if (error == 0) error = writeFully(fd, {data.data(), size});
  size = 0;
  return error == 0;
}

void appendHeader(OutputBuffer& out, const RowFormat& format) {
  RowAppender row(out, format);
  for (std::string_view name : {"betta", "c", "branch", "x", "z"}) row.cell(name);
  if (format.trace) {
    for (std::string_view name : kStepNames) {
      std::array<char, 32> room;
      std::memcpy(room.data(), "step.", 5);
      std::memcpy(room.data() + 5, name.data(), name.size());
      row.cell({room.data(), 5 + name.size()});
      std::memcpy(room.data() + 5 + name.size(), ".hex", 4);
      row.cell({room.data(), 9 + name.size()});
    }
  }
  row.end();
}

void appendRow(OutputBuffer& out, const RowFormat& format, const PairLine& line) {
  RowAppender row(out, format);
  if (line.kind != PairLine::pair) {
    row.outsideCell(line.bettaText, line.bettaQuotes);
    row.outsideCell(line.cText, line.cQuotes);
    row.cell("invalid");
    row.cell("");
    row.cell("");
    if (format.trace) {
      for (std::size_t i = 0; i < 2 * stepsInOrder.size(); ++i) row.cell("");
    }
    row.end();
    return;
  }

  row.cell(line.bettaText);
  row.cell(line.cText);
  Steps steps;
  const Answer answer = evaluateZ(line.betta, line.c, steps);
  row.cell(branchOf(line.betta, line.c));
  std::array<char, 24> digits;
  row.cell(steps.x ? twelveDigits(*steps.x, digits) : std::string_view());
  row.cp866Cell(answerText(answer).view());
  if (format.trace) appendSteps(row, steps, answer);
  row.end();
}

}  // namespace zvalue::table
