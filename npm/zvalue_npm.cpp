// The npm package's module: zvalue-table's rows for a whole text, and the evaluation of one pair
// through the C API, its answer laid out as a record that zvalue-core.mjs reads. Text goes in
// through one buffer and out through another, in UTF-8.
#include <zvalue/zvalue.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "table/table_run.h"

#define ZV_EXPORT(name) extern "C" [[clang::export_name(name)]]

namespace {

using namespace zvalue;

std::string input;
std::string output;
std::string messages;

constexpr std::string_view kInputName = "(standard input)";

// The answer as zvalue.mjs reads it: numbers as doubles, exact; a NaN where there is none.
struct Record {
  std::int32_t outcome;
  std::int32_t fault;
  std::int32_t branch;
  std::int32_t stepStates[ZV_STEP_COUNT];
  double betta;
  double c;
  double x;
  double z;
  double steps[ZV_STEP_COUNT];
};
static_assert(offsetof(Record, stepStates) == 12 && offsetof(Record, betta) == 72 &&
              offsetof(Record, steps) == 104 && sizeof(Record) == 216);
Record record;

constexpr double kNaN = __builtin_nan("");

// Pointers and sizes in wasm32: four bytes each.
struct Texts {
  const char* output;
  std::uint32_t outputSize;
  const char* messages;
  std::uint32_t messagesSize;
};
Texts texts;

void put(const zv_evaluation& e) {
  record.outcome = e.outcome;
  record.fault = e.fault;
  record.branch = e.branch;
  record.betta = zv_to_double(e.betta);
  record.c = zv_to_double(e.c);
  record.x = e.has_x ? zv_to_double(e.x) : kNaN;
  record.z = e.outcome == ZV_OUTCOME_VALUE ? zv_to_double(e.z) : kNaN;
  for (int i = 0; i < ZV_STEP_COUNT; ++i) {
    record.stepStates[i] = e.steps[i].state;
    record.steps[i] = e.steps[i].state == ZV_STEP_HAS_VALUE ? zv_to_double(e.steps[i].value) : kNaN;
  }
  output = e.text_utf8;
}

}  // namespace

// Room for size bytes of input; the script writes its text there before a call.
ZV_EXPORT("zv_input") char* zvInput(std::uint32_t size) {
  input.resize(size);
  return input.data();
}

// Where the texts of the last call lie: the output (rows, or the answer text) and the messages.
ZV_EXPORT("zv_texts") const Texts* zvTexts() {
  texts = Texts{output.data(), static_cast<std::uint32_t>(output.size()), messages.data(),
                static_cast<std::uint32_t>(messages.size())};
  return &texts;
}

// What zvalue-table [--csv] [--trace] prints for the input as its standard input: the rows in
// the output, the messages in the messages, one a line; returns its exit status.
ZV_EXPORT("zv_table") int zvTable(int csv, int trace) {
  output.clear();
  messages.clear();
  // On the heap: its output buffer is larger than the module's stack.
  const auto owned = std::make_unique<table::TableRun>();
  table::TableRun& run = *owned;
  run.format.csv = csv != 0;
  run.format.trace = trace != 0;
  run.makeRoom = [&run] {
    output.append(run.out.data.data(), run.out.size);
    run.out.size = 0;
  };
  run.message = [](std::string_view text) {
    messages += "zvalue-table: ";
    messages += text;
    messages += '\n';
  };
  std::string_view text(input);
  long number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    run.takeLine(kInputName, ++number, text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  run.finishRows();
  run.makeRoom();
  return run.status;
}

// One number of an evaluation: a text of size bytes at text, read as the program reads a typed
// number, or where size is -1 the number, rounded to the nearest value.
zv_status readNumber(std::int32_t size, const char* text, double number, zv_real& value) {
  if (size < 0) return zv_from_double(number, &value);
  return zv_from_text_n(text, static_cast<std::size_t>(size), &value);
}

// The evaluation of betta and c, each a text (its size; betta's the first bytes of the input,
// c's those after them) or a number (size -1): the record, with the answer text in the output.
// A number that is none, or beyond the range, is the record's outcome and fault; null where a
// call of the C API failed, which only a fault of this module causes.
ZV_EXPORT("zv_evaluate_pair")
const Record* zvEvaluatePair(std::int32_t bettaSize, double bettaNumber, std::int32_t cSize,
                             double cNumber) {
  const std::size_t bettaBytes = bettaSize < 0 ? 0 : static_cast<std::size_t>(bettaSize);
  const std::size_t cBytes = cSize < 0 ? 0 : static_cast<std::size_t>(cSize);
  if (bettaBytes + cBytes > input.size()) return nullptr;
  zv_real values[2];
  const zv_status statuses[2] = {readNumber(bettaSize, input.data(), bettaNumber, values[0]),
                                 readNumber(cSize, input.data() + bettaBytes, cNumber, values[1])};
  for (int i = 0; i < 2; ++i) {
    if (statuses[i] == ZV_INVALID_ARGUMENT) return nullptr;
    if (statuses[i] != ZV_OK) {
      record = Record{};
      record.outcome = i == 0 ? ZV_OUTCOME_BAD_BETTA : ZV_OUTCOME_BAD_C;
      record.fault = statuses[i];
      output.clear();
      return &record;
    }
  }
  zv_evaluation e;
  if (zv_evaluate(values[0], values[1], ZV_WITH_STEPS, &e) != ZV_OK) return nullptr;
  put(e);
  return &record;
}

// The name of a step and a status, for the script to read once.
ZV_EXPORT("step_name") const char* zvStepName(int index) {
  return zv_step_name(index);
}
ZV_EXPORT("status_text") const char* zvStatusText(int status) {
  return zv_status_text(static_cast<zv_status>(status));
}
