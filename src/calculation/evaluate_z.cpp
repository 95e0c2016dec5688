// The evaluation of z that hands out only the answer.
#include "calculation/evaluate_z.h"

#include "calculation/evaluation_routine.h"

namespace zvalue {

// The steps stay local here, and the compiler keeps only the ones the answer needs.
Answer evaluateZ(real betta, real c) {
  evaluation::Steps64 steps;
  return evaluation::evaluate(betta, c, steps);
}

}  // namespace zvalue
