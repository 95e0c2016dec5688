// The table of both wasm modules, the page's and the npm package's: zvalue-table's session with
// the options of the scripts' table(), fed the bytes the script hands in, in pieces of any size.
// Each table is a session of its own, with its own rows, messages and notes, which the script
// copies out after each call and before it calls anything else: a callback that calls the
// module again changes nothing of the table that called it.
#include "table/table_module_web.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "calculation/evaluate_z.h"
#include "messages/messages.h"
#include "table/table_run.h"
#include "table/table_session.h"

#define ZV_EXPORT(name) extern "C" [[clang::export_name(name)]]

namespace zvalue::module {

namespace {

std::string buffer;

}  // namespace

// Where the texts of a table's last call lie; pointers and sizes in wasm32, four bytes each.
struct Texts {
  const char* rows;
  std::uint32_t rowsSize;
  const char* messages;
  std::uint32_t messagesSize;
  const char* notes;
  std::uint32_t notesSize;
};

struct ScriptTable final : table::TableSink {
  std::string language;
  std::string rowsText;
  std::string messagesText;
  std::string notesText;
  Texts texts{};
  // After the texts it writes to.
  table::TableSession session;

  ScriptTable(std::string_view tag, const table::TableOptions& options)
      : language(tag), session(options, *this) {}

  void rows(std::string_view bytes) override { rowsText += bytes; }
  void message(std::string_view line) override { messagesText += line; }
  void note(std::string_view line) override { notesText += line; }

  // The messages' language is the module's, which a call from a callback may have set to
  // another table's: each call sets this table's again.
  table::TableSession& start() {
    rowsText.clear();
    messagesText.clear();
    notesText.clear();
    useMessagesLanguage(language);
    return session;
  }
  const Texts* textsNow() {
    const auto size = [](const std::string& text) {
      return static_cast<std::uint32_t>(text.size());
    };
    texts = Texts{rowsText.data(),    size(rowsText),   messagesText.data(),
                  size(messagesText), notesText.data(), size(notesText)};
    return &texts;
  }
};

std::string& input() {
  return buffer;
}

}  // namespace zvalue::module

using zvalue::module::ScriptTable;

// Room for size bytes of input; the script writes its text there before a call.
ZV_EXPORT("zv_input") char* zvInput(std::uint32_t size) {
  zvalue::module::buffer.resize(size);
  return zvalue::module::buffer.data();
}

// Starts a table as zvalue-table starts on its standard input: form 0 for tabs, 1 for --csv, 2
// for --decimal-comma; --trace; --fields B,C, or both 0. The input holds the language of the
// messages (a tag such as "ru" or "en-GB", "" for English) in its first languageSize bytes,
// and the input's name in the nameSize after them; for nameSize -1 the name is "(standard
// input)" in that language. Null for options zvalue-table would refuse.
ZV_EXPORT("zv_table_begin")
ScriptTable* zvTableBegin(int form, int trace, int bettaField, int cField,
                          std::uint32_t languageSize, std::int32_t nameSize) {
  using namespace zvalue;
  const std::size_t nameBytes = nameSize < 0 ? 0 : static_cast<std::size_t>(nameSize);
  if (form < 0 || form > 2 || !table::fieldsAllowed(bettaField, cField) ||
      languageSize + nameBytes > module::buffer.size()) {
    return nullptr;
  }
  const std::string_view given(module::buffer);
  const std::string_view language = given.substr(0, languageSize);
  useMessagesLanguage(language);
  table::TableOptions options;
  options.form = form == 2   ? table::TableForm::decimalComma
                 : form == 1 ? table::TableForm::csv
                             : table::TableForm::tabs;
  options.trace = trace != 0;
  options.bettaField = bettaField;
  options.cField = cField;
  const table::LineRules rules{options.charset.utf8, options.charset.c1Controls};
  options.name = nameSize < 0 ? translated("(standard input)")
                              : table::shownText(given.substr(languageSize, nameBytes), rules);
  return new ScriptTable(language, options);
}

// The next size bytes of the input, fed to the table: the rows, messages and notes of the
// records they complete.
ZV_EXPORT("zv_table_feed")
const zvalue::module::Texts* zvTableFeed(ScriptTable* table, std::uint32_t size) {
  const std::string_view bytes = std::string_view(zvalue::module::buffer).substr(0, size);
  table->start().feed(bytes);
  return table->textsNow();
}

// Ends the table: the rest of its rows, messages and notes (zv_table_texts); returns
// zvalue-table's exit status.
ZV_EXPORT("zv_table_end") int zvTableEnd(ScriptTable* table) {
  return table->start().end();
}

ZV_EXPORT("zv_table_texts") const zvalue::module::Texts* zvTableTexts(ScriptTable* table) {
  return table->textsNow();
}

ZV_EXPORT("zv_table_free") void zvTableFree(ScriptTable* table) {
  delete table;
}

// The branch cell of a pair's row, for the branches in the evaluation's order from 0 (equal,
// greater, smaller); null beyond the last. Each a literal, ended by its 0.
ZV_EXPORT("table_branch_name") const char* zvTableBranchName(int branch) {
  using zvalue::Answer;
  if (branch < Answer::equal || branch > Answer::smaller) return nullptr;
  return zvalue::branchName(static_cast<Answer::Branch>(branch)).data();
}
