// The C API's table session: zvalue-table's session behind C function pointers, in UTF-8, its
// messages in English.
#include <zvalue/zvalue.h>

#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "table/table_run.h"
#include "table/table_session.h"

namespace zvalue {
namespace {

struct CallbackSink final : table::TableSink {
  zv_table_sink callbacks;

  explicit CallbackSink(const zv_table_sink& sink) : callbacks(sink) {}
  void rows(std::string_view bytes) override {
    if (callbacks.rows != nullptr) callbacks.rows(callbacks.user, bytes.data(), bytes.size());
  }
  void message(std::string_view line) override {
    if (callbacks.message != nullptr) callbacks.message(callbacks.user, line.data(), line.size());
  }
  void note(std::string_view line) override {
    if (callbacks.note != nullptr) callbacks.note(callbacks.user, line.data(), line.size());
  }
};

// A C caller may store any value of its integer type in the form, and loading one that is none
// of the enumeration's values is undefined in C++: it is read as that integer.
std::underlying_type_t<zv_table_form> formOf(const zv_table_options& given) {
  std::underlying_type_t<zv_table_form> form;
  std::memcpy(&form, &given.form, sizeof form);
  return form;
}

table::TableOptions optionsOf(const zv_table_options& given) {
  table::TableOptions options;
  const auto form = formOf(given);
  options.form = form == ZV_TABLE_DECIMAL_COMMA ? table::TableForm::decimalComma
                 : form == ZV_TABLE_CSV         ? table::TableForm::csv
                                                : table::TableForm::tabs;
  options.trace = given.trace != 0;
  options.bettaField = given.betta_field;
  options.cField = given.c_field;
  const table::LineRules rules{options.charset.utf8, options.charset.c1Controls};
  options.name = given.name == nullptr ? "(standard input)" : table::shownText(given.name, rules);
  options.englishMessages = true;
  return options;
}

bool validOptions(const zv_table_options& options) {
  const auto form = formOf(options);
  const bool known =
      form == ZV_TABLE_TABS || form == ZV_TABLE_CSV || form == ZV_TABLE_DECIMAL_COMMA;
  return known && table::fieldsAllowed(options.betta_field, options.c_field);
}

// The sink lives beside the session that refers to it. zv_table stays without a definition,
// so that the layout of the session is none of the library's interface.
struct CSession {
  CallbackSink sink;
  table::TableSession session;

  CSession(const table::TableOptions& options, const zv_table_sink& callbacks)
      : sink(callbacks), session(options, sink) {}
};

CSession* sessionOf(zv_table* table) {
  return reinterpret_cast<CSession*>(table);
}

}  // namespace
}  // namespace zvalue

extern "C" {

zv_status zv_table_begin(const zv_table_options* options, const zv_table_sink* sink,
                         zv_table** table) {
  if (table == nullptr) return ZV_INVALID_ARGUMENT;
  *table = nullptr;
  const zv_table_options defaults{};
  const zv_table_options& given = options != nullptr ? *options : defaults;
  if (sink == nullptr || !zvalue::validOptions(given)) return ZV_INVALID_ARGUMENT;
  *table = reinterpret_cast<zv_table*>(new zvalue::CSession(zvalue::optionsOf(given), *sink));
  return ZV_OK;
}

zv_status zv_table_feed(zv_table* table, const void* bytes, size_t size) {
  if (table == nullptr || (bytes == nullptr && size != 0)) return ZV_INVALID_ARGUMENT;
  zvalue::sessionOf(table)->session.feed({static_cast<const char*>(bytes), size});
  return ZV_OK;
}

int zv_table_end(zv_table* table) {
  if (table == nullptr) return -1;
  zvalue::CSession* const session = zvalue::sessionOf(table);
  const int status = session->session.end();
  delete session;
  return status;
}

}  // extern "C"
