// The line input, the key wait and the break key of every console back end.
#include "console/editing_console.h"

#include <utility>

namespace zvalue::console {

EditingConsole::EditingConsole(std::unique_ptr<KeysAndScreen> keysAndScreen)
    : io_(std::move(keysAndScreen)) {
  io_->console_ = this;
}

void EditingConsole::clearScreen() {
  if (stopStatus_) return;
  io_->blankScreen();
  io_->show();
}

void EditingConsole::write(std::string_view text) {
  if (stopStatus_) return;
  io_->putText(text);
  io_->show();
}

// A back end with no more input ends the line on the screen as by Enter, and gives no line.
std::string_view EditingConsole::readLine() {
  if (stopStatus_) return {};
  if (!io_->startInput(KeysAndScreen::Input::line)) {
    io_->putText("\r\n");
    return {};
  }
  editor_.startLine();
  readingLine_ = true;
  for (;;) {
    const std::optional<Key> key = io_->nextKey();
    if (stopStatus_) break;
    if (!key) continue;
    const LineEdit edit = editor_.apply(*key);
    for (int i = 0; i < edit.takenBack; ++i) io_->takeBack();
    // The echo of a line end ends the line on the screen.
    if (edit.lineEnded) readingLine_ = false;
    io_->echo(edit.echoed);
    io_->showEdit();
    if (stopStatus_) break;
    if (edit.lineEnded) return editor_.line();
  }
  readingLine_ = false;
  return {};
}

void EditingConsole::waitKey() {
  if (stopStatus_ || !io_->startInput(KeysAndScreen::Input::key)) return;
  while (!stopStatus_ && !io_->nextKey()) {
  }
}

void EditingConsole::end(int status) {
  io_->finish(status);
}

// The keys still waiting are dropped; a console that goes away meanwhile ends the run by that.
void EditingConsole::checkBreak(bool pressed) {
  if (breaking_ || stopStatus_ || !pressed) return;
  breaking_ = true;
  io_->dropKeys();
  io_->putText("^C\r\n");
  io_->show();
  if (!stopStatus_) stopStatus_ = kBreakStatus;
}

}  // namespace zvalue::console
