// A console without a terminal: a script of keys goes in, and the text of the screen comes out.
// The self-check, the web page's module and the tests run the dialogue on it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/editing_console.h"
#include "console/key_decoder.h"

namespace zvalue::console {

class ScriptedConsole final : public EditingConsole {
 public:
  // Each line read types the keys of the next of reads, in UTF-8, as one read of a terminal: up
  // to the first Enter, or all of them and then Enter; what follows that Enter is not typed.
  // With no reads left, the input has ended: a line read then ends on the screen as by Enter,
  // and gives no line. A wait for a key takes the next read too, and ends at once when there is
  // none. At the read breakAt the break key is pressed once its keys are
  // typed, unless one of them ended the line.
  explicit ScriptedConsole(std::vector<std::string> reads,
                           std::optional<std::size_t> breakAt = std::nullopt);

  std::string_view readLine() override;
  void waitKey() override;
  void end(int status) override { endStatus_ = status; }

  // In code page 866: what was written and echoed since the screen was last cleared, less what
  // was taken back, with the line ends as they were written.
  const std::string& screen() const { return screen_; }
  // The last row that a line end finished, without the line end.
  std::string_view lastRow() const;
  // The status the run ended with; none before the end.
  std::optional<int> endStatus() const { return endStatus_; }

 private:
  // Starts the next read; false when none is left.
  bool startRead();

  std::optional<Key> nextKey() override;
  void blankScreen() override { screen_.clear(); }
  void putText(std::string_view text) override;
  void takeBack() override;
  void show() override { checkBreak(); }
  void dropKeys() override { keys_.clear(); }
  bool breakPressed() const override { return breakPressed_; }

  std::vector<std::string> reads_;
  std::optional<std::size_t> breakAt_;
  std::size_t nextRead_ = 0;
  KeyStream keys_;
  std::string_view unread_;
  bool breakPressed_ = false;
  std::string screen_;
  std::optional<int> endStatus_;
};

}  // namespace zvalue::console
