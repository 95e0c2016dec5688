// The result texts of both programs, kept in one place so that they cannot drift apart.
#include "number_text/answer_text.h"

#include <algorithm>
#include <string_view>

#include "charset/cp866.h"

namespace zvalue {

namespace {

constexpr std::string_view kNoValue = u8"Не существует"_cp866;
constexpr std::string_view kOutOfRange = u8"Вне диапазона"_cp866;

NumberText textOf(std::string_view text) {
  NumberText out;
  std::copy(text.begin(), text.end(), out.chars.begin());
  out.length = static_cast<int>(text.size());
  return out;
}

}  // namespace

NumberText answerText(const Answer& answer) {
  switch (answer.kind) {
    case Answer::value:
      break;
    case Answer::noValue:
      return textOf(kNoValue);
    case Answer::outOfRange:
      return textOf(kOutOfRange);
  }
  return numberToText(answer.z, kResultDecimals);
}

}  // namespace zvalue
