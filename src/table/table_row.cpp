// Forming the rows of zvalue-table from the evaluation, with the program's own number writer.
#include "table/table_row.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "calculation/evaluate_batch.h"
#include "calculation/evaluate_z.h"
#include "charset/shown_text.h"
#include "io/write_fully.h"
#include "number_text/number_text.h"
#include "texts/answer_text.h"

namespace zvalue::table {

namespace {

constexpr bool isBlank(char ch) {
  return ch == ' ' || ch == '\t';
}

// Where a step left the range of `real`, in place of its value: the name of the answer's kind.
constexpr std::string_view kOutOfRangeMark = kindName(Answer::outOfRange);

class RowAppender {
 public:
  RowAppender(OutputBuffer& out, const RowFormat& format)
      : out_(out),
        format_(format),
        separator_(format.decimalComma ? ';'
                   : format.csv        ? ','
                                       : '\t') {}

  void cell(std::string_view text) {
    if (!first_) put(separator_);
    first_ = false;
    if (needsQuotes(text)) {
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

  // A number the program writes, with a decimal comma where the format has one.
  void numberCell(std::string_view text) {
    if (!format_.decimalComma) return cell(text);
    char comma[kMaxNumberTextLength];
    std::memcpy(comma, text.data(), text.size());
    std::replace(comma, comma + text.size(), '.', ',');
    cell({comma, text.size()});
  }

  // A field of an invalid line: its doubled quotes single, a control byte of the charset as
  // \xNN.
  void outsideCell(std::string_view text, bool doubledQuotes) {
    if (text.size() > kMaxShownField) text = {};
    char single[kMaxShownField];
    if (doubledQuotes) {
      std::size_t length = 0;
      for (std::size_t i = 0; i < text.size(); ++i) {
        single[length++] = text[i];
        if (text[i] == '"') ++i;
      }
      text = {single, length};
    }
    const LineRules rules{format_.charset.utf8, format_.charset.c1Controls};
    char shown[kMaxShownField * kShownPerByte];
    cell({shown, writeShown(text, rules.utf8, rules.c1Controls, shown)});
  }

  // Code page 866 text in the locale's charset, a point in it a decimal comma where the format
  // has one; never needs CSV quotes.
  void cp866Cell(std::string_view text) {
    char comma[kMaxNumberTextLength * 3];
    if (format_.decimalComma) {
      std::memcpy(comma, text.data(), text.size());
      std::replace(comma, comma + text.size(), '.', ',');
      text = {comma, text.size()};
    }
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
  // RFC 4180 quotes a cell with a separator, a quote or a line break. In CSV a semicolon, and
  // blanks at either end, are quoted too, as a reader of lines would take them otherwise.
  bool needsQuotes(std::string_view text) const {
    if (!format_.csv || text.empty()) return false;
    if (format_.decimalComma) return text.find_first_of("\";\r\n") != std::string_view::npos;
    return text.find_first_of("\",;\r\n") != std::string_view::npos || isBlank(text.front()) ||
           isBlank(text.back());
  }

  void put(char ch) { out_.data[out_.size++] = ch; }

  OutputBuffer& out_;
  const RowFormat& format_;
  const char separator_;
  bool first_ = true;
};

std::string_view hexBits(real value, std::array<char, 12>& room) {
  constexpr std::string_view kHex = "0123456789abcdef";
  std::uint64_t bits = value.bits();
  for (int i = 11; i >= 0; --i, bits >>= 4) room[static_cast<std::size_t>(i)] = kHex[bits & 15];
  return {room.data(), room.size()};
}

void appendSteps(RowAppender& row, const Steps& steps, const Answer& answer) {
  bool marked = false;
  for (const auto step : stepsInOrder) {
    const maybeReal value = steps.*step;
    if (value) {
      std::array<char, 12> hex;
      row.numberCell(shortestText(*value).view());
      row.cell(hexBits(*value, hex));
    } else {
      const bool here = answer.kind == Answer::outOfRange && !marked;
      marked |= here;
      row.cell(here ? kOutOfRangeMark : "");
      row.cell("");
    }
  }
}

// The cells of the evaluation that every row of a pair has: branch, x and the answer's text.
[[gnu::always_inline]] inline void appendAnswer(RowAppender& row, const Answer& answer,
                                                const maybeReal& x) {
  row.cell(branchName(answer.branch));
  const NumberText xText = x ? shortestText(*x) : NumberText();
  row.numberCell(xText.view());
  row.cp866Cell(answerText(answer).view());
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
    for (std::string_view name : stepNames) {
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
  appendAnswer(row, answer, steps.x);
  if (format.trace) appendSteps(row, steps, answer);
  row.end();
}

void PendingPairs::add(const PairLine& line) {
  betta[count] = line.betta;
  c[count] = line.c;
  const auto put = [this](std::string_view text) {
    // An empty text may have no data pointer at all.
    if (!text.empty()) std::memcpy(texts.data() + textSize, text.data(), text.size());
    textSize += text.size();
    return static_cast<std::uint32_t>(textSize);
  };
  textEnds[2 * count] = put(line.bettaText);
  textEnds[2 * count + 1] = put(line.cText);
  ++count;
}

void PendingPairs::evaluate() {
  evaluateBatch(betta.data(), c.data(), count, answers.data(), x.data());
}

void PendingPairs::appendRow(OutputBuffer& out, const RowFormat& format, std::size_t i) const {
  const char* const bettaBegin = texts.data() + (i == 0 ? 0 : textEnds[2 * i - 1]);
  const char* const cBegin = texts.data() + textEnds[2 * i];
  const char* const cEnd = texts.data() + textEnds[2 * i + 1];
  RowAppender row(out, format);
  row.cell({bettaBegin, cBegin});
  row.cell({cBegin, cEnd});
  appendAnswer(row, answers[i], x[i]);
  row.end();
}

}  // namespace zvalue::table
