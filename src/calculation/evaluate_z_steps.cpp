// The evaluation of z that hands out its intermediate steps.
#include "calculation/evaluate_z.h"
#include "calculation/evaluation_routine.h"

namespace zvalue {

Answer evaluateZ(real betta, real c, Steps& steps) {
  steps = Steps{};
  return evaluation::evaluate(betta, c, [&steps](maybeReal Steps::*step, maybeReal64 value) {
    steps.*step = value.toMaybeReal();
  });
}

}  // namespace zvalue
