// The evaluation of z = ln(x²) + (cos(x°) − betta²) / ∛(betta² + x), with x chosen by comparing
// betta with c, every step one rounded `real` operation.
#pragma once

#include "real/real.h"

namespace zvalue {

// 0.33333333333348491578362882137298583984375 = 733007751851 / 2^41, the `real` nearest to 1/3.
inline constexpr real oneThird = real::fromFields(false, 127, 0x2aaaaaaaab);

struct Answer {
  enum Kind {
    value,       // z holds the result
    noValue,     // z does not exist: x is 0, or the cube root is 0
    outOfRange,  // a step of the evaluation left the range of `real`
  };
  Kind kind;
  real z;
};

Answer evaluateZ(real betta, real c);

}  // namespace zvalue
