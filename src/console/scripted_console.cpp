// The scripted console: keys through the same key stream and line editor as on a terminal, the
// screen as text.
#include "console/scripted_console.h"

#include <algorithm>
#include <utility>

#include "charset/charset.h"
#include "console/console_output.h"

namespace zvalue::console {

ScriptedConsole::ScriptedConsole(std::vector<std::string> reads, std::optional<std::size_t> breakAt)
    : reads_(std::move(reads)), breakAt_(breakAt) {}

bool ScriptedConsole::startRead() {
  keys_.clear();
  if (nextRead_ == reads_.size()) return false;
  unread_ = reads_[nextRead_++];
  return true;
}

// With no reads left, the line ends on the screen as by Enter, and no line comes.
std::string_view ScriptedConsole::readLine() {
  if (stopped()) return {};
  if (!startRead()) {
    putText("\r\n");
    return {};
  }
  return EditingConsole::readLine();
}

void ScriptedConsole::waitKey() {
  if (stopped() || !startRead()) return;
  unread_ = {};
  nextKey();
}

std::optional<Key> ScriptedConsole::nextKey() {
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
      keys_.pause();
      continue;
    }
    if (breakAt_ != nextRead_ - 1) return Key{Key::control, '\r'};
    breakPressed_ = true;
    checkBreak();
  }
}

void ScriptedConsole::putText(std::string_view text) {
  for (const char ch : text) {
    if (takesEffect(static_cast<unsigned char>(ch))) screen_ += ch;
  }
}

void ScriptedConsole::takeBack() {
  if (!screen_.empty()) screen_.pop_back();
}

std::string_view ScriptedConsole::lastRow() const {
  std::string_view text = screen_;
  const std::size_t end = text.rfind("\r\n");
  if (end == std::string_view::npos) return {};
  text = text.substr(0, end);
  const std::size_t start = text.rfind("\r\n");
  return start == std::string_view::npos ? text : text.substr(start + 2);
}

}  // namespace zvalue::console
