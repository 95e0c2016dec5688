// The program zvalue: one dialogue on the console that asks for betta and c, shows z and waits
// for a key.
#include <string_view>

#include "calculation/evaluate_z.h"
#include "console/console.h"
#include "number_text/answer_text.h"
#include "number_text/number_text.h"

namespace zvalue {
namespace {

// The texts in code page 866.
constexpr std::string_view kBettaPrompt =  // "Введите угол betta= "
    "\x82\xa2\xa5\xa4\xa8\xe2\xa5 \xe3\xa3\xae\xab betta= ";
constexpr std::string_view kCPrompt =  // "Введите число с= ", with the Cyrillic es
    "\x82\xa2\xa5\xa4\xa8\xe2\xa5 \xe7\xa8\xe1\xab\xae \xe1= ";
constexpr std::string_view kZLabel = "\x87\xad\xa0\xe7\xa5\xad\xa8\xa5 z= ";  // "Значение z= "
constexpr std::string_view kInvalidNumber =  // "Неверный формат числа"
    "\x8d\xa5\xa2\xa5\xe0\xad\xeb\xa9 \xe4\xae\xe0\xac\xa0\xe2 \xe7\xa8\xe1\xab\xa0";

constexpr int kInvalidNumberStatus = 1;

// A line that holds no valid number ends the run on the row after it.
real readNumberOrEnd(NumberReader& input, TextWriter& output) {
  const maybeReal number = input.readNumber();
  if (!number) {
    output.writeText(kInvalidNumber, 0);
    output.endWriteLine();
    console::finish(kInvalidNumberStatus);
  }
  input.skipRestOfLine();
  return *number;
}

}  // namespace
}  // namespace zvalue

int main() {
  using namespace zvalue;
  console::start();
  NumberReader input([] { return console::readLine(); });
  TextWriter output([](std::string_view text) { console::write(text); });

  console::clearScreen();
  output.writeText(kBettaPrompt, 0);
  output.endWrite();
  const real betta = readNumberOrEnd(input, output);
  output.writeText(kCPrompt, 0);
  output.endWrite();
  const real c = readNumberOrEnd(input, output);

  const Answer z = evaluateZ(betta, c);
  if (z.kind == Answer::value) output.writeText(kZLabel, 0);
  output.writeText(answerText(z).view(), 0);
  output.endWriteLine();

  console::waitKey();
  console::finish(0);
}
