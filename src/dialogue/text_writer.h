// The dialogue's output buffer: the characters of one write statement, handed to the console in
// pieces of at most 128 characters.
#pragma once

#include <array>
#include <functional>
#include <string_view>
#include <utility>

namespace zvalue {

// Receives each finished piece of console output.
using TextSink = std::function<void(std::string_view)>;

inline constexpr int kOutputBufferSize = 128;

// Collects the characters of one write statement and hands them to the sink in pieces of at
// most 128 characters: whenever the buffer is full, and at the end of the statement.
class TextWriter {
 public:
  explicit TextWriter(TextSink sink) : sink_(std::move(sink)) {}

  // Blanks in front up to the width, then the text; never cut.
  void writeText(std::string_view text, int width);
  // Hands over what waits, also when nothing does (then an empty piece).
  void endWrite();
  void endWriteLine();

 private:
  void append(std::string_view text);
  void appendBlanks(int count);

  TextSink sink_;
  std::array<char, kOutputBufferSize> buffer_{};
  int length_ = 0;
};

}  // namespace zvalue
