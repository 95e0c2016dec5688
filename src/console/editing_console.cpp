// The line input, the key wait and the break key of every console back end.
#include "console/editing_console.h"

namespace zvalue::console {

void EditingConsole::clearScreen() {
  if (stopped()) return;
  blankScreen();
  show();
}

void EditingConsole::write(std::string_view text) {
  if (stopped()) return;
  putText(text);
  show();
}

std::string_view EditingConsole::readLine() {
  if (stopped()) return {};
  editor_.startLine();
  readingLine_ = true;
  for (;;) {
    const std::optional<Key> key = nextKey();
    if (stopped()) break;
    if (!key) continue;
    const LineEdit edit = editor_.apply(*key);
    for (int i = 0; i < edit.takenBack; ++i) takeBack();
    // The echo of a line end ends the line on the screen.
    if (edit.lineEnded) readingLine_ = false;
    echo(edit.echoed);
    showEdit();
    if (stopped()) break;
    if (edit.lineEnded) return editor_.line();
  }
  readingLine_ = false;
  return {};
}

void EditingConsole::waitKey() {
  while (!stopped() && !nextKey()) {
  }
}

// The keys still waiting are dropped; a console that goes away meanwhile ends the run by that.
void EditingConsole::checkBreak() {
  if (breaking_ || stopped() || !breakPressed()) return;
  breaking_ = true;
  dropKeys();
  putText("^C\r\n");
  show();
  if (!stopped()) stop(kBreakStatus);
}

}  // namespace zvalue::console
