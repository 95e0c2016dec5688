// What every console back end does the same: a typed line edited key by key (line_editor.h),
// the wait for a key, the break key and the stop of a run. A back end gives the keys and the
// screen's primitives.
#pragma once

#include <optional>
#include <string_view>

#include "console/console.h"
#include "console/key_decoder.h"
#include "console/line_editor.h"

namespace zvalue::console {

class EditingConsole : public Console {
 public:
  void clearScreen() final;
  void write(std::string_view text) final;
  std::string_view readLine() override;
  void waitKey() override;
  std::optional<int> stopStatus() const final { return stopStatus_; }

 protected:
  // The next key; none when the run has stopped.
  virtual std::optional<Key> nextKey() = 0;
  virtual void blankScreen() = 0;
  // Characters, CR and LF at the cursor (written text); other control characters and DEL put
  // nothing.
  virtual void putText(std::string_view text) = 0;
  // The same for the echo of typed characters.
  virtual void echo(std::string_view text) { putText(text); }
  // Blanks the cell before the cursor and moves there.
  virtual void takeBack() = 0;
  // Puts on the screen what waits, and looks for a break that came meanwhile (checkBreak).
  virtual void show() = 0;
  // The same after a key of a typed line.
  virtual void showEdit() { show(); }
  // Drops the keys that wait, as the break does.
  virtual void dropKeys() = 0;
  // The break key has been pressed, and its stop is due.
  virtual bool breakPressed() const = 0;

  // Honours a pressed break: ^C, status kBreakStatus.
  void checkBreak();
  // Stops the run with status (a console that has gone; the break stops it by itself).
  void stop(int status) { stopStatus_ = status; }
  bool stopped() const { return stopStatus_.has_value(); }
  // The break is being honoured: its ^C is being written.
  bool breaking() const { return breaking_; }
  const LineEditor& editor() const { return editor_; }
  // A line is being read: its prompt and what is typed are on the screen.
  bool readingLine() const { return readingLine_; }

 private:
  LineEditor editor_;
  bool readingLine_ = false;
  std::optional<int> stopStatus_;
  bool breaking_ = false;
};

}  // namespace zvalue::console
