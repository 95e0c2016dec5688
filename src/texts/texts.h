// Every Russian text of the programs, in code page 866: the dialogue's prompts, the label of its
// result row and its message for a line that holds no number, and the two answers without a
// value that both programs show.
#pragma once

#include <string_view>

#include "charset/cp866.h"

namespace zvalue {

inline constexpr std::string_view kBettaPrompt = u8"Введите угол betta= "_cp866;
inline constexpr std::string_view kCPrompt = u8"Введите число с= "_cp866;  // with the Cyrillic es
inline constexpr std::string_view kZLabel = u8"Значение z= "_cp866;
inline constexpr std::string_view kInvalidNumber = u8"Неверный формат числа"_cp866;

inline constexpr std::string_view kNoValue = u8"Не существует"_cp866;
inline constexpr std::string_view kOutOfRange = u8"Вне диапазона"_cp866;

}  // namespace zvalue
