// The dialogue flow on a console that types a script: the screen it leaves and the status it
// returns, for the paths of a run.
#include "dialogue/dialogue_flow.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "charset/charset.h"
#include "console/scripted_console.h"

namespace zvalue {
namespace {

// The screen's code page 866 text in UTF-8, with its line ends as "|".
std::string shown(std::string_view cp866) {
  // The charset is left at its default, and encodeCp866 turns each byte of the screen into that
  // charset.
  const Charset utf8;
  std::string text;
  for (std::size_t i = 0; i < cp866.size(); ++i) {
    // Only the pair CR LF becomes "|"; a CR or LF on its own goes through the conversion and so
    // shows up as a difference. At the last byte substr returns a single character, which cannot
    // match.
    if (cp866.substr(i, 2) == "\r\n") {
      text += '|';
      ++i;
      continue;
    }
    // Four bytes hold the longest UTF-8 character. The text is appended by the length that
    // encodeCp866 returns, and the cast to unsigned char keeps bytes from 0x80 up from turning
    // negative.
    char bytes[4];
    text.append(bytes, static_cast<std::size_t>(
                           encodeCp866(utf8, static_cast<unsigned char>(cp866[i]), bytes)));
  }
  return text;
}

struct TypedRun {
  const char* what;
  // One text for each read of the dialogue, in order, with editing keys as control characters. An
  // empty text stands for an empty line and is not the end of the input, which comes when the
  // texts run out.
  std::vector<std::string> reads;
  // Index of the read that the break key interrupts, counted from 0: in the rows below 0 is the
  // first prompt and 2 the final wait. A row's {} means no break, which differs from 0.
  std::optional<std::size_t> breakAt;
  const char* screen;
  int status;
};

// The expected screens include the echo of what was typed, so a corrected line shows just its
// outcome: 9, Backspace, 3, Esc, 30 leaves 30. Literals are split after \x1b and \x7f because a
// hexadecimal escape would otherwise take in the digits that follow it.
const TypedRun kRuns[] = {
    {"a normal run",
     {"30", "10", " "},
     {},
     "Введите угол betta= 30|Введите число с= 10|Значение z= -85.31|",
     0},
    {"x = 0 has no value",
     {"0", "5"},
     {},
     "Введите угол betta= 0|Введите число с= 5|Не существует|",
     0},
    {"a step beyond the range",
     {"1e38", "1"},
     {},
     "Введите угол betta= 1e38|Введите число с= 1|Вне диапазона|",
     0},
    {"an invalid number ends the run on the row after it",
     {"3,5", "1"},
     {},
     "Введите угол betta= 3,5|Неверный формат числа|",
     kInvalidNumberStatus},
    {"an invalid second number",
     {"1", "1.2.3"},
     {},
     "Введите угол betta= 1|Введите число с= 1.2.3|Неверный формат числа|",
     kInvalidNumberStatus},
    {"an empty line is passed over without a new prompt",
     {"", "30", "10"},
     {},
     "Введите угол betta= |30|Введите число с= 10|Значение z= -85.31|",
     0},
    {"the first number of a line, the rest dropped",
     {"30 20 x", "10"},
     {},
     "Введите угол betta= 30 20 x|Введите число с= 10|Значение z= -85.31|",
     0},
    {"Backspace and Esc correct the line",
     {"9\b3\x1b"
      "30",
      "1\x7f"
      "10"},
     {},
     "Введите угол betta= 30|Введите число с= 10|Значение z= -85.31|",
     0},
    {"Ctrl-D and Ctrl-F bring back the line typed before",
     {"30", "\x04\x06"},
     {},
     "Введите угол betta= 30|Введите число с= 30|Значение z= -82.99|",
     0},
    {"the break key at the first prompt",
     {"45"},
     0,
     "Введите угол betta= 45^C|",
     console::kBreakStatus},
    {"the break key at the final wait",
     {"30", "10", ""},
     2,
     "Введите угол betta= 30|Введите число с= 10|Значение z= -85.31|^C|",
     console::kBreakStatus},
    {"input that ends is no number",
     {"30"},
     {},
     "Введите угол betta= 30|Введите число с= |Неверный формат числа|",
     kInvalidNumberStatus},
};

TEST(DialogueFlow, EachPathLeavesItsScreenAndStatus) {
  for (const TypedRun& run : kRuns) {
    SCOPED_TRACE(run.what);
    // Each row gets a console of its own, so neither the screen nor a line typed before carries
    // over from one row to the next.
    console::ScriptedConsole typed(run.reads, run.breakAt);
    const int status = runDialogue(typed.console());
    EXPECT_EQ(shown(typed.screen()), run.screen);
    EXPECT_EQ(status, run.status);
    // Checked in both directions: a break must leave a stop status, and a run that ends normally
    // or on an invalid number must leave none.
    EXPECT_EQ(typed.stopStatus().has_value(), run.status == console::kBreakStatus);
  }
}

TEST(DialogueFlow, ClearsTheScreenFirst) {
  console::ScriptedConsole typed({"30", "10"});
  // Written before the dialogue starts. The prompts and results contain no "left", so finding the
  // word afterwards would mean that the old text had stayed.
  typed.write("left from before");
  EXPECT_EQ(runDialogue(typed.console()), 0);
  EXPECT_EQ(shown(typed.screen()).find("left"), std::string::npos);
}

}  // namespace
}  // namespace zvalue
