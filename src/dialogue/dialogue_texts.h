// The texts of the dialogue, in code page 866.
#pragma once

#include <string_view>

#include "charset/cp866.h"

namespace zvalue {

inline constexpr std::string_view kBettaPrompt = u8"Введите угол betta= "_cp866;
inline constexpr std::string_view kCPrompt = u8"Введите число с= "_cp866;  // with the Cyrillic es
inline constexpr std::string_view kZLabel = u8"Значение z= "_cp866;
inline constexpr std::string_view kInvalidNumber = u8"Неверный формат числа"_cp866;

}  // namespace zvalue
