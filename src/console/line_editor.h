// The editing of one typed line, apart from the screen: which key does what to the line, and
// what the screen must show for it.
#pragma once

#include <array>
#include <string_view>

#include "console/key_decoder.h"

namespace zvalue::console {

// The most characters of a typed line, its CR LF not counted.
inline constexpr int kMaxTypedLine = 126;

// What one key asks of the screen: take back characters (blank their cells, the last first),
// then echo characters.
struct LineEdit {
  int takenBack = 0;
  std::string_view echoed;
  // Enter: echoed is the CR LF of the line end, and the line is finished.
  bool lineEnded = false;
};

// One buffer serves the line and its template: the previous line of the run, overwritten by
// what is typed; characters taken back on this line stay in it, so Ctrl-D and Ctrl-F bring back
// what was typed before from the cursor's place on.
class LineEditor {
 public:
  // Starts an empty line; the previous one becomes the template.
  void startLine() { length_ = 0; }

  // Backspace (DEL, BS = Ctrl-H) and Ctrl-S take back the last character, Esc and Ctrl-A all of
  // them; Ctrl-D brings back one character of the template, Ctrl-F the rest of it; Enter (CR or
  // LF) ends the line. Characters go in up to the limit; everything else puts nothing.
  LineEdit apply(Key key);

  // The characters of the line so far, as the screen shows them behind the prompt.
  std::string_view typed() const { return {chars_.data(), static_cast<std::size_t>(length_)}; }

  // The finished line: its characters, then CR LF. Valid until the next startLine.
  std::string_view line() const { return {chars_.data(), static_cast<std::size_t>(length_) + 2}; }

 private:
  LineEdit bringBack(int count);
  LineEdit takeBackAll();

  std::array<char, kMaxTypedLine + 2> chars_{};
  int length_ = 0;
  int typedBefore_ = 0;
};

}  // namespace zvalue::console
