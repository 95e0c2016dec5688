// The evaluation of many pairs, one pair after another.
#include "calculation/evaluate_batch.h"

namespace zvalue {

void evaluateBatch(const real* betta, const real* c, std::size_t count, Answer* answers,
                   maybeReal* x) {
  for (std::size_t i = 0; i < count; ++i) answers[i] = evaluateZ(betta[i], c[i], x[i]);
}

}  // namespace zvalue
