// A console without a terminal: a script of keys goes in, and the text of the screen comes out.
// The self-check, the web page's module and the tests run the dialogue on it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/editing_console.h"

namespace zvalue::console {

// The line input over a script; the dialogue runs on console().
class ScriptedConsole {
 public:
  // Each line read types the keys of the next of reads, in UTF-8, as one read of a terminal: up
  // to the first Enter, or all of them and then Enter; what follows that Enter is not typed.
  // With no reads left, the input has ended: a line read then ends on the screen as by Enter,
  // and gives no line. A wait for a key takes the next read too, and ends at once when there is
  // none. At the read breakAt the break key is pressed once its keys are
  // typed, unless one of them ended the line.
  explicit ScriptedConsole(std::vector<std::string> reads,
                           std::optional<std::size_t> breakAt = std::nullopt);

  Console& console() { return input_; }
  void clearScreen() { input_.clearScreen(); }
  void write(std::string_view text) { input_.write(text); }
  std::string_view readLine() { return input_.readLine(); }
  void waitKey() { input_.waitKey(); }
  std::optional<int> stopStatus() const { return input_.stopStatus(); }
  void end(int status) { input_.end(status); }

  // In code page 866: what was written and echoed since the screen was last cleared, less what
  // was taken back, with the line ends as they were written.
  const std::string& screen() const;
  // The last row that a line end finished, without the line end.
  std::string_view lastRow() const;
  // The status the run ended with; none before the end.
  std::optional<int> endStatus() const;

 private:
  class Script;

  // Owned by input_.
  Script* script_;
  EditingConsole input_;
};

}  // namespace zvalue::console
