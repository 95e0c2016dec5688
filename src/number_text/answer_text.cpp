// The result texts of both programs, kept in one place so that they cannot drift apart.
#include "number_text/answer_text.h"

#include <algorithm>
#include <string_view>

namespace zvalue {

namespace {

constexpr std::string_view kNoValue =  // "Не существует"
    "\x8d\xa5 \xe1\xe3\xe9\xa5\xe1\xe2\xa2\xe3\xa5\xe2";
constexpr std::string_view kOutOfRange =  // "Вне диапазона"
    "\x82\xad\xa5 \xa4\xa8\xa0\xaf\xa0\xa7\xae\xad\xa0";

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
