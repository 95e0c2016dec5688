// The evaluation of many pairs: in vector lanes where the build has them (evaluate_lanes.cpp),
// else one pair after another.
#include "calculation/evaluate_batch.h"

#if defined(ZVALUE_LANES)
#include "calculation/evaluate_lanes.h"
#endif

namespace zvalue {

// Serves the loop of the build without lanes and, in the lanes, the pairs left over after the last
// full block, so both paths must give the same four numbers here.
void AnswerColumns::putRounded(std::size_t i, double bettaValue, double cValue) const {
  const maybeReal b = detail::rounded(bettaValue);
  const maybeReal c = detail::rounded(cValue);
  if (b && c) {
    maybeReal xValue;
    const Answer answer = evaluateZ(*b, *c, xValue);
    put(i, answer, xValue);
    return;
  }
  // Betta is tested first: when neither operand rounds to a `real`, the kind is kBettaNotReal.
  kind[i] = b ? kCNotReal : kBettaNotReal;
  // `put` stores the branch plus one, so 0 cannot be mistaken for a branch.
  branch[i] = 0;
  x[i] = kNoValue;
  z[i] = kNoValue;
}

void evaluateBatch(const real* betta, const real* c, std::size_t count, Answer* answers,
                   maybeReal* x) {
#if defined(ZVALUE_LANES)
  // The casts rest on `real` having the size and layout of a double, asserted in
  // evaluate_lanes.cpp. A non-null `answers` makes the lanes leave the columns, empty here,
  // unused.
  detail::evaluateInLanes(reinterpret_cast<const double*>(betta),
                          reinterpret_cast<const double*>(c), count, detail::Operands::reals,
                          {answers, x, {}});
#else
  for (std::size_t i = 0; i < count; ++i) answers[i] = evaluateZ(betta[i], c[i], x[i]);
#endif
}

void evaluateBatch(const real* betta, const real* c, std::size_t count, const AnswerColumns& out) {
#if defined(ZVALUE_LANES)
  // Null `answers` sends each result to the columns instead.
  detail::evaluateInLanes(reinterpret_cast<const double*>(betta),
                          reinterpret_cast<const double*>(c), count, detail::Operands::reals,
                          {nullptr, nullptr, out});
#else
  for (std::size_t i = 0; i < count; ++i) {
    maybeReal x;
    const Answer answer = evaluateZ(betta[i], c[i], x);
    out.put(i, answer, x);
  }
#endif
}

void evaluateBatch(const double* betta, const double* c, std::size_t count,
                   const AnswerColumns& out) {
#if defined(ZVALUE_LANES)
  // Operands::binary64 has the lanes round the operands first, a part at a time.
  detail::evaluateInLanes(betta, c, count, detail::Operands::binary64, {nullptr, nullptr, out});
#else
  for (std::size_t i = 0; i < count; ++i) out.putRounded(i, betta[i], c[i]);
#endif
}

}  // namespace zvalue
