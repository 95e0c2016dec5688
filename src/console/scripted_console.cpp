// The scripted console: keys through the same key stream and line editor as on a terminal, the
// screen as text.
#include "console/scripted_console.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "charset/charset.h"
#include "console/console_output.h"
#include "console/key_decoder.h"

namespace zvalue::console {

// Plays a list of strings as typed input and gathers the output in one string. startInput must
// come first: it picks the string from which nextKey then draws keys, through the key stream. Once
// that string is used up, nextKey gives Enter or presses the break key, so it never waits for
// input.
class ScriptedConsole::Script final : public KeysAndScreen {
 public:
  Script(std::vector<std::string> reads, std::optional<std::size_t> breakAt)
      : reads_(std::move(reads)), breakAt_(breakAt) {}

  const std::string& screen() const { return screen_; }
  std::optional<int> endStatus() const { return endStatus_; }

 private:
  bool startInput(Input input) override;
  std::optional<Key> nextKey() override;
  void blankScreen() override { screen_.clear(); }
  void putText(std::string_view text) override;
  void takeBack() override;
  void show() override { checkBreak(breakPressed_); }
  void dropKeys() override { keys_.clear(); }
  void finish(int status) override { endStatus_ = status; }

  std::vector<std::string> reads_;
  std::optional<std::size_t> breakAt_;
  std::size_t nextRead_ = 0;
  KeyStream keys_;
  // A view into an element of reads_, so reads_ must not change while it is in use.
  std::string_view unread_;
  bool breakPressed_ = false;
  std::string screen_;
  std::optional<int> endStatus_;
};

// script_ is declared before input_ and so is set first; with the two swapped, input_ would be
// built from an unset pointer.
ScriptedConsole::ScriptedConsole(std::vector<std::string> reads, std::optional<std::size_t> breakAt)
    : script_(new Script(std::move(reads), breakAt)), input_(std::unique_ptr<Script>(script_)) {}

const std::string& ScriptedConsole::screen() const {
  return script_->screen();
}

std::optional<int> ScriptedConsole::endStatus() const {
  return script_->endStatus();
}

// Each input starts the next read; a wait for a key types none of it.
bool ScriptedConsole::Script::startInput(Input input) {
  keys_.clear();
  if (nextRead_ == reads_.size()) return false;
  unread_ = reads_[nextRead_++];
  if (input == Input::key) unread_ = {};
  return true;
}

std::optional<Key> ScriptedConsole::Script::nextKey() {
  const Charset utf8;
  for (;;) {
    if (stopped()) return std::nullopt;
    if (const std::optional<Key> key = keys_.next(utf8)) return key;
    if (!unread_.empty()) {
      const std::span<unsigned char> room = keys_.room();
      const std::size_t count = std::min(room.size(), unread_.size());
      std::copy_n(unread_.begin(), count, room.begin());
      unread_.remove_prefix(count);
      keys_.received(count, true);
      // Must follow received, which clears the quiet mark; with the mark set, a lone ESC at the
      // end counts as the Esc key.
      keys_.pause();
      continue;
    }
    // startInput has already moved nextRead_ on, so the current read is nextRead_ - 1: breakAt_ 0
    // matches while nextRead_ is 1. An empty breakAt_ equals no index, which gives Enter.
    if (breakAt_ != nextRead_ - 1) return Key{Key::control, '\r'};
    breakPressed_ = true;
    checkBreak(breakPressed_);
  }
}

void ScriptedConsole::Script::putText(std::string_view text) {
  for (const char ch : text) {
    if (takesEffect(static_cast<unsigned char>(ch))) screen_ += ch;
  }
}

void ScriptedConsole::Script::takeBack() {
  if (!screen_.empty()) screen_.pop_back();
}

std::string_view ScriptedConsole::lastRow() const {
  std::string_view text = script_->screen();
  // For "A\r\nB\r\nC" end is 4, which leaves "A\r\nB"; start is then 1 and the result "B".
  const std::size_t end = text.rfind("\r\n");
  if (end == std::string_view::npos) return {};
  text = text.substr(0, end);
  const std::size_t start = text.rfind("\r\n");
  return start == std::string_view::npos ? text : text.substr(start + 2);
}

}  // namespace zvalue::console
