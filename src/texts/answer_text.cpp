// The answer's text, one for both programs, so that their result rows cannot drift apart.
#include "texts/answer_text.h"

#include <algorithm>
#include <string_view>

#include "texts/texts.h"

namespace zvalue {

namespace {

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
