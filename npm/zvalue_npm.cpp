// The npm package's module: the evaluation of one pair through the C API, its answer laid out as
// a record that zvalue-core.mjs reads; zvalue-table's rows come from the table both modules share
// (src/table/table_module_web.cpp). Text goes in through the shared input and out through one
// buffer, in UTF-8.
#include <zvalue/zvalue.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "table/table_module_web.h"

#define ZV_EXPORT(name) extern "C" [[clang::export_name(name)]]

namespace {

using namespace zvalue;

std::string output;

// The answer as zvalue-core.mjs reads it: numbers as doubles, exact; a NaN where there is none.
// The script takes the fields' offsets and the count of steps from record_offset and
// step_count.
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
Record record;

// The offsets of the record's fields, in the order record_offset numbers them.
constexpr std::size_t kRecordOffsets[] = {
    offsetof(Record, outcome),    offsetof(Record, fault), offsetof(Record, branch),
    offsetof(Record, stepStates), offsetof(Record, betta), offsetof(Record, c),
    offsetof(Record, x),          offsetof(Record, z),     offsetof(Record, steps),
};

constexpr double kNaN = __builtin_nan("");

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

// The answer text of the last evaluation.
ZV_EXPORT("zv_output") const char* zvOutput() {
  return output.data();
}
ZV_EXPORT("zv_output_size") std::uint32_t zvOutputSize() {
  return static_cast<std::uint32_t>(output.size());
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
  const std::string& input = module::input();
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

// The layout of the record, the names of the steps, outcomes and branches, and a status's
// text, for the script to read once: -1 or null beyond the last.
ZV_EXPORT("record_offset") std::int32_t zvRecordOffset(int field) {
  if (field < 0 || field >= static_cast<int>(std::size(kRecordOffsets))) return -1;
  return static_cast<std::int32_t>(kRecordOffsets[field]);
}
ZV_EXPORT("step_count") std::int32_t zvStepCount() {
  return ZV_STEP_COUNT;
}
ZV_EXPORT("step_name") const char* zvStepName(int index) {
  return zv_step_name(index);
}
ZV_EXPORT("outcome_name") const char* zvOutcomeName(int outcome) {
  return zv_outcome_name(static_cast<zv_outcome>(outcome));
}
ZV_EXPORT("branch_name") const char* zvBranchName(int branch) {
  return zv_branch_name(static_cast<zv_branch>(branch));
}
ZV_EXPORT("status_text") const char* zvStatusText(int status) {
  return zv_status_text(static_cast<zv_status>(status));
}
