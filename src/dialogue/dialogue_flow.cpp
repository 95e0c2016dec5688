// The dialogue: two prompts, two numbers read, the answer's row, the key that ends the run.
#include "dialogue/dialogue_flow.h"

#include <string_view>

#include "calculation/evaluate_z.h"
#include "dialogue/text_writer.h"
#include "number_text/number_text.h"
#include "texts/answer_text.h"
#include "texts/texts.h"

namespace zvalue {
namespace {

// The prompt, then the number typed behind it, with the rest of its line dropped; none for a
// line that holds no valid number, whose message is then on the row after it, and none when
// the console stopped the run (then every write does nothing).
maybeReal askForNumber(std::string_view prompt, NumberReader& input, TextWriter& output) {
  output.writeText(prompt, 0);
  output.endWrite();
  const maybeReal number = input.readNumber();
  if (!number) {
    output.writeText(kInvalidNumber, 0);
    output.endWriteLine();
    return std::nullopt;
  }
  input.skipRestOfLine();
  return number;
}

}  // namespace

int runDialogue(console::Console& console) {
  NumberReader input([&] { return console.readLine(); });
  TextWriter output([&](std::string_view text) { console.write(text); });
  const auto endStatus = [&](int status) { return console.stopStatus().value_or(status); };

  console.clearScreen();
  const maybeReal betta = askForNumber(kBettaPrompt, input, output);
  if (!betta) return endStatus(kInvalidNumberStatus);
  const maybeReal c = askForNumber(kCPrompt, input, output);
  if (!c) return endStatus(kInvalidNumberStatus);

  const Answer z = evaluateZ(*betta, *c);
  if (z.kind == Answer::value) output.writeText(kZLabel, 0);
  output.writeText(answerText(z).view(), 0);
  output.endWriteLine();

  console.waitKey();
  return endStatus(0);
}

}  // namespace zvalue
