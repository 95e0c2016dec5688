// The dialogue's output buffer.
#include "dialogue/text_writer.h"

#include <algorithm>
#include <cstdint>

namespace zvalue {

void TextWriter::append(std::string_view text) {
  while (!text.empty()) {
    const std::size_t room = buffer_.size() - static_cast<std::size_t>(length_);
    const std::size_t taken = std::min(room, text.size());
    std::copy_n(text.data(), taken, buffer_.data() + length_);
    length_ += static_cast<int>(taken);
    text.remove_prefix(taken);
    // Sending as soon as the buffer is full keeps room above zero for the next pass; otherwise the
    // loop would never end.
    if (length_ == kOutputBufferSize) endWrite();
  }
}

void TextWriter::appendBlanks(int count) {
  constexpr std::string_view kBlanks =
      "                                                                ";
  while (count > 0) {
    const int taken = std::min(count, static_cast<int>(kBlanks.size()));
    append(kBlanks.substr(0, static_cast<std::size_t>(taken)));
    count -= taken;
  }
}

void TextWriter::writeText(std::string_view text, int width) {
  // Text as wide as width or wider gets no blanks and is not cut; 3 characters at width 5 get 2 in
  // front.
  if (static_cast<std::int64_t>(width) > static_cast<std::int64_t>(text.size()))
    appendBlanks(width - static_cast<int>(text.size()));
  append(text);
}

void TextWriter::endWrite() {
  // The view points into buffer_, which the next append overwrites.
  sink_(std::string_view(buffer_.data(), static_cast<std::size_t>(length_)));
  length_ = 0;
}

void TextWriter::endWriteLine() {
  // With one byte of room left, CR and LF reach the sink in separate calls.
  append("\r\n");
  endWrite();
}

}  // namespace zvalue
