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
  // The kinds after those of Answer, of a pair of binary64 operands one of which rounds to no
  // `real` (beyond the range, an infinity, a NaN): betta, else c.
  static constexpr std::int32_t kBettaNotReal = Answer::outOfRange + 1;
  static constexpr std::int32_t kCNotReal = Answer::outOfRange + 2;
  // Adding 0 turns a zero with its sign bit set into +0 and leaves every other value as it is.
  void put(std::size_t i, const Answer& answer, maybeReal xValue) const {
    kind[i] = answer.kind;
    branch[i] = answer.branch + 1;
    x[i] = xValue ? xValue->binary64() + 0.0 : kNoValue;
    z[i] = answer.kind == Answer::value ? answer.z.binary64() + 0.0 : kNoValue;
  }
  // The pair of binary64 operands at place i, each rounded as detail::rounded rounds it.
  void putRounded(std::size_t i, double betta, double c) const;
};

// The same evaluation into columns, all four of which must be given; none may overlap another
// or the operands.
void evaluateBatch(const real* betta, const real* c, std::size_t count, const AnswerColumns& out);

// The same of binary64 operands, each first rounded to the nearest `real` as detail::rounded
// rounds it; a pair one of whose operands rounds to none has the kind kBettaNotReal or
// kCNotReal, branch 0, and the NaN as x and z.
void evaluateBatch(const double* betta, const double* c, std::size_t count,
                   const AnswerColumns& out);

}  // namespace zvalue
