// The web page's module: zvalue-table's rows for text the page hands in, the dialogue's result
// row for two typed lines, and the dialogue itself on the page's terminal. Text goes in and out
// through one buffer each way, in UTF-8; the page reads the results where the exports say.
#include <cstdint>
#include <string>
#include <string_view>

#include "charset/charset.h"
#include "console/console.h"
#include "console/scripted_console.h"
#include "dialogue/dialogue_flow.h"
#include "messages/messages.h"
#include "table/table_run.h"

#define ZV_EXPORT(name) extern "C" [[clang::export_name(name)]]

namespace {

using namespace zvalue;

std::string input;
std::string output;
std::string messages;
// The notes of a table that are no faults, as a header passed over.
std::string notes;

struct PageTable {
  table::TableRun run;
  long number = 0;
  // The input's name in messages, as zvalue-table names the text it reads from a pipe.
  std::string inputName = translated("(standard input)");
};
PageTable* page = nullptr;

void takeRows() {
  table::OutputBuffer& out = page->run.out;
  output.append(out.data.data(), out.size);
  out.size = 0;
}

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

// Room for size bytes of input; the page writes its text there before a call.
ZV_EXPORT("zv_input") char* zvInput(std::uint32_t size) {
  input.resize(size);
  return input.data();
}

ZV_EXPORT("zv_output") const char* zvOutput() {
  return output.data();
}
ZV_EXPORT("zv_output_size") std::uint32_t zvOutputSize() {
  return static_cast<std::uint32_t>(output.size());
}
ZV_EXPORT("zv_messages") const char* zvMessages() {
  return messages.data();
}
ZV_EXPORT("zv_messages_size") std::uint32_t zvMessagesSize() {
  return static_cast<std::uint32_t>(messages.size());
}
ZV_EXPORT("zv_notes") const char* zvNotes() {
  return notes.data();
}
ZV_EXPORT("zv_notes_size") std::uint32_t zvNotesSize() {
  return static_cast<std::uint32_t>(notes.size());
}

// The language of the messages from now on: the first size bytes of the input, a tag such as
// "ru" or "en-GB"; English for a language without a catalog.
ZV_EXPORT("zv_messages_language") void zvMessagesLanguage(std::uint32_t size) {
  useMessagesLanguage(std::string_view(input.data(), size));
}

// Starts a table as zvalue-table [--csv] [--trace] [--decimal-comma] starts on its standard
// input.
ZV_EXPORT("zv_table_begin") void zvTableBegin(int csv, int trace, int decimalComma) {
  delete page;
  page = new PageTable;
  notes.clear();
  table::TableRun& run = page->run;
  run.format.csv = csv != 0 || decimalComma != 0;
  run.format.trace = trace != 0;
  run.format.decimalComma = decimalComma != 0;
  run.note = [](std::string_view text) {
    notes += text;
    notes += '\n';
  };
  run.makeRoom = takeRows;
  run.message = [](std::string_view text) {
    messages += "zvalue-table: ";
    messages += text;
    messages += '\n';
  };
}

// The next size bytes of the input, which end at a line end, or are the last ones; the rows
// and messages of their lines replace the output and messages of the call before.
ZV_EXPORT("zv_table_lines") void zvTableLines(std::uint32_t size) {
  output.clear();
  messages.clear();
  std::string_view text(input.data(), size);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    page->run.takeLine(page->inputName, ++page->number, text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  takeRows();
}

// Ends the table: the rest of the output; returns zvalue-table's exit status.
ZV_EXPORT("zv_table_end") int zvTableEnd() {
  output.clear();
  messages.clear();
  page->run.endFile(page->inputName);
  page->run.finishRows();
  takeRows();
  return page->run.status;
}

// The row the dialogue shows for betta and c typed as the first bettaSize bytes of the input
// and the cSize after them, each at its prompt: the value of z, "Не существует", "Вне
// диапазона", or the message of a line without a valid number; in the output.
ZV_EXPORT("zv_evaluate") void zvEvaluate(std::uint32_t bettaSize, std::uint32_t cSize) {
  output.clear();
  const std::string_view text(input.data(), bettaSize + cSize);
  console::ScriptedConsole typed(
      {std::string(text.substr(0, bettaSize)), std::string(text.substr(bettaSize))});
  runDialogue(typed);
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
