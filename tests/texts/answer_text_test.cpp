// The programs' Russian texts and the answer's text, as the bytes of code page 866 that iconv
// gives for them, so that a Latin letter in place of a Cyrillic one is caught.
#include "texts/answer_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "checking/mpfr_oracle.h"
#include "texts/texts.h"

namespace zvalue {
namespace {

using testing::nearest;

constexpr std::string_view kNoValueBytes =
    "\x8d\xa5\x20\xe1\xe3\xe9\xa5\xe1\xe2\xa2\xe3\xa5\xe2";  // Не существует
constexpr std::string_view kOutOfRangeBytes =
    "\x82\xad\xa5\x20\xa4\xa8\xa0\xaf\xa0\xa7\xae\xad\xa0";  // Вне диапазона

TEST(Texts, EachTextIsItsCodePage866Bytes) {
  struct Case {
    const char* name;
    std::string_view text;
    std::string_view bytes;
  };
  const Case cases[] = {
      {"betta prompt", kBettaPrompt,
       "\x82\xa2\xa5\xa4\xa8\xe2\xa5\x20\xe3\xa3\xae\xab\x20"
       "betta= "},
      // The c of the prompt is the Cyrillic es.
      {"c prompt", kCPrompt, "\x82\xa2\xa5\xa4\xa8\xe2\xa5\x20\xe7\xa8\xe1\xab\xae\x20\xe1= "},
      {"z label", kZLabel, "\x87\xad\xa0\xe7\xa5\xad\xa8\xa5 z= "},
      {"invalid number", kInvalidNumber,
       "\x8d\xa5\xa2\xa5\xe0\xad\xeb\xa9\x20\xe4\xae\xe0\xac\xa0\xe2\x20\xe7\xa8\xe1\xab\xa0"},
      {"no value", kNoValue, kNoValueBytes},
      {"out of range", kOutOfRange, kOutOfRangeBytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.text, c.bytes);
  }
}

// z with two decimals, half away from zero; the words alone when there is no value, whatever z
// holds then.
TEST(AnswerText, TheTextOfEachKindOfAnswer) {
  struct Case {
    const char* name;
    Answer::Kind kind;
    real z;
    std::string_view text;
  };
  const Case cases[] = {
      {"-85.3125491494", Answer::value, nearest("-85.3125491494"), "-85.31"},
      {"1.38583", Answer::value, nearest("1.38583"), "1.39"},
      {"0.125", Answer::value, nearest("0.125"), "0.13"},
      {"-0.125", Answer::value, nearest("-0.125"), "-0.13"},
      {"0", Answer::value, real(), "0.00"},
      {"-0.001", Answer::value, nearest("-0.001"), "-0.00"},
      {"123456.789", Answer::value, nearest("123456.789"), "123456.79"},
      {"no value", Answer::noValue, real(), kNoValueBytes},
      {"no value, z set", Answer::noValue, nearest("12.5"), kNoValueBytes},
      {"out of range", Answer::outOfRange, real(), kOutOfRangeBytes},
      {"out of range, z set", Answer::outOfRange, nearest("-3"), kOutOfRangeBytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Answer::Branch branch : {Answer::equal, Answer::greater, Answer::smaller}) {
      EXPECT_EQ(answerText({c.kind, c.z, branch}).view(), c.text);
    }
  }
}

}  // namespace
}  // namespace zvalue
