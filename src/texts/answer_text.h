// The text of an evaluation's answer as the result row shows it, in code page 866: z in fixed
// notation with two decimals, "Не существует", or "Вне диапазона".
#pragma once

#include "calculation/evaluate_z.h"
#include "number_text/number_text.h"

namespace zvalue {

inline constexpr int kResultDecimals = 2;

NumberText answerText(const Answer& answer);

}  // namespace zvalue
