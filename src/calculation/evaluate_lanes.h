// The evaluation of many pairs in the vector lanes of the processor, chosen when it first runs;
// built where Google Highway is (ZVALUE_LANES), and otherwise absent.
#pragma once

#include <cstddef>

#include "calculation/evaluate_batch.h"
#include "calculation/evaluate_z.h"

namespace zvalue::detail {

// Where the lanes put the answers: in answers and x, or where answers is null, in the columns.
struct LanesOutput {
  Answer* answers;
  maybeReal* x;
  AnswerColumns columns;
};

// The operands: `real` values, held as the binary64 numbers they are, or binary64 numbers that
// the lanes round first, which only the columns take.
enum class Operands { reals, binary64 };

// What evaluateBatch gives, a block of pairs at a time: a pair that meets a case the lanes do
// not decide (a rounding near a midpoint, the edge of the range, no value) is evaluated again
// alone by evaluateZ, so that every pair has exactly the bits of the one-pair evaluation.
void evaluateInLanes(const double* betta, const double* c, std::size_t count, Operands operands,
                     const LanesOutput& out);

}  // namespace zvalue::detail
