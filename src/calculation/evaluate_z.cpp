// The evaluation of z that hands out only the answer.
#include "calculation/evaluate_z.h"

#include "calculation/evaluation_routine.h"

namespace zvalue {

Answer evaluateZ(real betta, real c) {
  return evaluation::evaluate(betta, c, [](maybeReal Steps::*, maybeReal64) {});
}

}  // namespace zvalue
