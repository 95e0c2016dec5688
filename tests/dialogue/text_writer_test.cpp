// The dialogue's output buffer: the pieces it hands to the console.
#include "dialogue/text_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checking/mpfr_oracle.h"
#include "number_text/number_text.h"

namespace zvalue {
namespace {

using testing::nearest;

// Records each piece that TextWriter hands to its sink, to check where the output is cut. Text,
// the blanks that pad a field on the left and the CR LF share one buffer; it goes out as soon as
// it holds 128 characters. endWrite() and endWriteLine() then hand over the rest.
class OutputBuffer : public ::testing::Test {
 protected:
  // Declared before the writer, so that it exists before the sink can use it and is destroyed
  // after it.
  std::vector<std::string> pieces;
  TextWriter writer{[this](std::string_view piece) { pieces.emplace_back(piece); }};
};

TEST_F(OutputBuffer, ALongStatementGoesOutIn128CharacterPiecesThenTheRest) {
  const std::string text(300, 'x');
  writer.writeText(text.substr(0, 100), 0);
  EXPECT_TRUE(pieces.empty());
  // Now 300 characters have come: 128 + 128 leave at once and 44 wait for endWrite().
  writer.writeText(text.substr(100), 0);
  ASSERT_EQ(pieces.size(), 2u);
  writer.endWrite();
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].size(), 128u);
  EXPECT_EQ(pieces[1].size(), 128u);
  EXPECT_EQ(pieces[2].size(), 44u);
}

TEST_F(OutputBuffer, BlanksOfAWideFieldFillPiecesToo) {
  // 297 blanks precede the three characters: two pieces of 128, then 41 with the text and the line
  // end.
  writer.writeText("7.0", 300);
  writer.endWriteLine();
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0], std::string(128, ' '));
  EXPECT_EQ(pieces[1], std::string(128, ' '));
  EXPECT_EQ(pieces[2], std::string(41, ' ') + "7.0\r\n");
}

TEST_F(OutputBuffer, EndWriteAlwaysHandsOverAPiece) {
  writer.endWrite();
  writer.writeText(std::string(128, 'y'), 0);
  // The 128 characters went out when the buffer filled, so this piece is empty.
  writer.endWrite();
  const std::vector<std::string> expected = {"", std::string(128, 'y'), ""};
  EXPECT_EQ(pieces, expected);
}

TEST_F(OutputBuffer, TheLineEndMaySplitAcrossPieces) {
  writer.writeText(std::string(127, 'z'), 0);
  // The CR is the 128th character and sends the piece off; the LF goes alone.
  writer.endWriteLine();
  const std::vector<std::string> expected = {std::string(127, 'z') + "\r", "\n"};
  EXPECT_EQ(pieces, expected);
}

TEST_F(OutputBuffer, AStatementOfSeveralItems) {
  writer.writeText("\x87\xad\xa0\xe7\xa5\xad\xa8\xa5 z= ", 0);
  writer.writeText(numberToText(nearest("-85.31"), 2).view(), 0);
  writer.endWriteLine();
  const std::vector<std::string> expected = {"\x87\xad\xa0\xe7\xa5\xad\xa8\xa5 z= -85.31\r\n"};
  EXPECT_EQ(pieces, expected);
}

}  // namespace
}  // namespace zvalue
