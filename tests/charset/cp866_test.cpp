// Texts written as UTF-8 and turned into code page 866 at compile time.
#include "charset/cp866.h"

#include <gtest/gtest.h>

#include <string_view>

namespace zvalue {
namespace {

static_assert(u8"Значение z= "_cp866 == "\x87\xad\xa0\xe7\xa5\xad\xa8\xa5 z= ");
static_assert(u8""_cp866.empty());

// The whole upper half of the code page, in its order, and ASCII as it is.
TEST(Cp866Text, EveryCharacterOfTheCodePage) {
  constexpr std::string_view upperHalf =
      u8"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"
      u8"абвгдежзийклмноп░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
      u8"└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
      u8"рстуфхцчшщъыьэюяЁёЄєЇїЎў°∙·√№¤■"
      u8"\u00a0"_cp866;
  ASSERT_EQ(upperHalf.size(), 128u);
  for (std::size_t i = 0; i < upperHalf.size(); ++i) {
    EXPECT_EQ(static_cast<unsigned char>(upperHalf[i]), 0x80 + i) << i;
  }
  EXPECT_EQ(u8"betta= -1.5e3\r\n"_cp866, "betta= -1.5e3\r\n");
}

}  // namespace
}  // namespace zvalue
