// The line input, the key wait and the break key of every console back end.
#include "console/editing_console.h"

namespace zvalue::console {

void EditingConsole::clearScreen() {
  if (stopped()) return;
  takeScreenChanges();
  blankScreen();
  show();
}

void EditingConsole::write(std::string_view text) {
  if (stopped()) return;
  takeScreenChanges();
  putText(text);
  show();
}

std::string_view EditingConsole::readLine() {
  if (stopped()) return {};
  editor_.startLine();
  for (;;) {
    redrawLineIfChanged();
    const std::optional<Key> key = nextKey();
    if (stopped()) return {};
    if (!key) continue;
    const LineEdit edit = editor_.apply(*key);
    for (int i = 0; i < edit.takenBack; ++i) takeBack();
    echo(edit.echoed);
    showEdit();
    if (stopped()) return {};
    if (edit.lineEnded) {
      lineEnded();
      return editor_.line();
    }
  }
}

void EditingConsole::waitKey() {
  while (!stopped() && !nextKey()) takeScreenChanges();
}

// The keys still waiting are dropped; a console that goes away meanwhile ends the run by that.
void EditingConsole::checkBreak() {
  if (breaking_ || stopped() || !breakPressed()) return;
  breaking_ = true;
  dropKeys();
  takeScreenChanges();
  putText("^C\r\n");
  show();
  if (!stopped()) stop(kBreakStatus);
}

}  // namespace zvalue::console
