// The evaluation of many pairs at once, for the callers that hold arrays: the table, the C
// library's array entry and the scripts' modules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "calculation/evaluate_z.h"

namespace zvalue {

// For each i below count, answers[i] and x[i] are exactly what evaluateZ(betta[i], c[i], x[i])
// gives. The arrays must not overlap.
void evaluateBatch(const real* betta, const real* c, std::size_t count, Answer* answers,
                   maybeReal* x);

// The answers as four arrays of plain numbers, as the C library's array entry gives them: the
// kind, the branch plus one (0 is left for a pair that has none), and x and z as binary64
// numbers, a zero always +0, and the one quiet NaN where x has no value or the kind is not a
// value. Each pair's four are those of its answer from evaluateZ, bit for bit.
struct AnswerColumns {
  std::int32_t* kind;
  std::int32_t* branch;
  double* x;
  double* z;

  static constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();
  // Adding 0 turns a zero with its sign bit set into +0 and leaves every other value as it is.
  void put(std::size_t i, const Answer& answer, maybeReal xValue) const {
    kind[i] = answer.kind;
    branch[i] = answer.branch + 1;
    x[i] = xValue ? xValue->binary64() + 0.0 : kNoValue;
    z[i] = answer.kind == Answer::value ? answer.z.binary64() + 0.0 : kNoValue;
  }
};

// The same evaluation into columns, all four of which must be given; none may overlap another
// or the operands.
void evaluateBatch(const real* betta, const real* c, std::size_t count, const AnswerColumns& out);

}  // namespace zvalue
