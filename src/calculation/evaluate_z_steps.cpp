// The evaluation of z that hands out its intermediate steps.
#include "calculation/evaluate_z.h"
#include "calculation/evaluation_routine.h"

namespace zvalue {

Answer evaluateZ(real betta, real c, Steps& steps) {
  evaluation::Steps64 carried;
  const Answer answer = evaluation::evaluate(betta, c, carried);
  steps = carried.toSteps();
  return answer;
}

}  // namespace zvalue
