// The web page's module: the dialogue's result row for two typed lines, and the dialogue itself
// on the page's terminal; zvalue-table's rows come from the table both modules share
// (table_module_web.cpp). Text goes in through the shared input and out through one buffer, in
// UTF-8; the page reads the results where the exports say.
#include <cstdint>
#include <string>
#include <string_view>

#include "charset/charset.h"
#include "console/console.h"
#include "console/scripted_console.h"
#include "dialogue/dialogue_flow.h"
#include "table/table_module_web.h"

#define ZV_EXPORT(name) extern "C" [[clang::export_name(name)]]

namespace {

using namespace zvalue;

std::string output;

// Code page 866 text in UTF-8.
void appendUtf8(std::string& to, std::string_view cp866) {
  const Charset utf8;
  for (const char ch : cp866) {
    char bytes[4];
    to.append(bytes,
              static_cast<std::size_t>(encodeCp866(utf8, static_cast<unsigned char>(ch), bytes)));
  }
}

}  // namespace

ZV_EXPORT("zv_output") const char* zvOutput() {
  return output.data();
}
ZV_EXPORT("zv_output_size") std::uint32_t zvOutputSize() {
  return static_cast<std::uint32_t>(output.size());
}

// The row the dialogue shows for betta and c typed as the first bettaSize bytes of the input
// and the cSize after them, each at its prompt: the value of z, "Не существует", "Вне
// диапазона", or the message of a line without a valid number; in the output.
ZV_EXPORT("zv_evaluate") void zvEvaluate(std::uint32_t bettaSize, std::uint32_t cSize) {
  output.clear();
  const std::string& input = module::input();
  if (std::size_t{bettaSize} + cSize > input.size()) return;
  const std::string_view text(input.data(), bettaSize + cSize);
  console::ScriptedConsole typed(
      {std::string(text.substr(0, bettaSize)), std::string(text.substr(bettaSize))});
  runDialogue(typed.console());
  appendUtf8(output, typed.lastRow());
}

// One dialogue on the page's terminal; it waits for keys through the page (console_web.cpp).
ZV_EXPORT("zv_dialogue") void zvDialogue() {
  const console::OpenedConsole opened = console::openConsole();
  opened.console->end(runDialogue(*opened.console));
}

// Where the stack of a waiting dialogue is kept while the page waits for keys: a header of two
// addresses, then the room.
ZV_EXPORT("zv_unwind_buffer") std::uint32_t* zvUnwindBuffer() {
  static std::uint32_t buffer[4096];
  buffer[0] = reinterpret_cast<std::uintptr_t>(buffer + 2);
  buffer[1] = reinterpret_cast<std::uintptr_t>(buffer + 4096);
  return buffer;
}
