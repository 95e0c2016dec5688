// The line editing keys, as a PC text console knows them:
//   a character       goes on the line, while it has fewer than 126
//   BS, DEL, Ctrl-S   Backspace: takes back the last character
//   Esc, Ctrl-A       take back the whole line
//   Ctrl-D, Ctrl-F    bring back one character, or the rest, of the line typed before
//   CR, LF (CR LF)    Enter: the line ends
// Every other key puts nothing.
#include "console/line_editor.h"

#include <algorithm>

namespace zvalue::console {
namespace {

constexpr unsigned char kCtrlA = 1, kCtrlD = 4, kCtrlF = 6, kBackspace = 8, kLineFeed = 10,
                        kEnter = 13, kCtrlS = 19, kDelete = 127;

}  // namespace

LineEdit LineEditor::bringBack(int count) {
  const int from = length_;
  length_ += count;
  return {0, std::string_view(chars_.data() + from, static_cast<std::size_t>(count)), false};
}

LineEdit LineEditor::takeBackAll() {
  const int count = length_;
  length_ = 0;
  return {count, {}, false};
}

LineEdit LineEditor::apply(Key key) {
  switch (key.kind) {
    case Key::character:
      if (length_ == kMaxTypedLine) return {};
      chars_[length_] = static_cast<char>(key.code);
      typedBefore_ = std::max(typedBefore_, length_ + 1);
      return bringBack(1);
    case Key::escape:
      return takeBackAll();
    case Key::control:
      break;
    case Key::sequence:
    case Key::unmapped:
      return {};
  }
  switch (key.code) {
    case kBackspace:
    case kDelete:
    case kCtrlS:
      if (length_ == 0) return {};
      --length_;
      return {1, {}, false};
    case kCtrlA:
      return takeBackAll();
    case kCtrlD:
      return bringBack(length_ < typedBefore_ ? 1 : 0);
    case kCtrlF:
      return bringBack(typedBefore_ - length_);
    case kEnter:
    case kLineFeed:
      chars_[length_] = '\r';
      chars_[length_ + 1] = '\n';
      typedBefore_ = length_;
      return {0, std::string_view(chars_.data() + length_, 2), true};
    default:
      return {};
  }
}

}  // namespace zvalue::console
