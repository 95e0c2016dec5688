// The evaluation of many pairs: in vector lanes where the build has them (evaluate_lanes.cpp),
// else one pair after another.
#include "calculation/evaluate_batch.h"

#if defined(ZVALUE_LANES)
#include "calculation/evaluate_lanes.h"
#endif

namespace zvalue {

void evaluateBatch(const real* betta, const real* c, std::size_t count, Answer* answers,
                   maybeReal* x) {
#if defined(ZVALUE_LANES)
  detail::evaluateInLanes(betta, c, count, {answers, x, {}});
#else
  for (std::size_t i = 0; i < count; ++i) answers[i] = evaluateZ(betta[i], c[i], x[i]);
#endif
}

void evaluateBatch(const real* betta, const real* c, std::size_t count, const AnswerColumns& out) {
#if defined(ZVALUE_LANES)
  detail::evaluateInLanes(betta, c, count, {nullptr, nullptr, out});
#else
  for (std::size_t i = 0; i < count; ++i) {
    maybeReal x;
    const Answer answer = evaluateZ(betta[i], c[i], x);
    out.put(i, answer, x);
  }
#endif
}

}  // namespace zvalue
