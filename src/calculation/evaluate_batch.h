// The evaluation of many pairs at once, for the callers that hold arrays: the table, the C
// library's array entry and the scripts' modules.
#pragma once

#include <cstddef>

#include "calculation/evaluate_z.h"

namespace zvalue {

// For each i below count, answers[i] and x[i] are exactly what evaluateZ(betta[i], c[i], x[i])
// gives. The arrays must not overlap.
void evaluateBatch(const real* betta, const real* c, std::size_t count, Answer* answers,
                   maybeReal* x);

}  // namespace zvalue
