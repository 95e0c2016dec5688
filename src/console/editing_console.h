// The line input of every console: a typed line edited key by key (line_editor.h), the prompts
// and the echo, the wait for a key, the break key and the stop of a run, over the keys and the
// screen that a back end gives (KeysAndScreen).
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "console/console.h"
#include "console/key_decoder.h"
#include "console/line_editor.h"

namespace zvalue::console {

class EditingConsole;

// What a back end gives the line input: its keys and its screen's primitives. Through the line
// input it serves it stops the run, honours the break, and sees the line being read.
class KeysAndScreen {
 public:
  virtual ~KeysAndScreen() = default;

  enum class Input { line, key };
  // An input begins; false when a finite back end (a script) has no more.
  virtual bool startInput(Input) { return true; }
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
  // Gives the screen back; the run ends with status.
  virtual void finish(int status) = 0;

 protected:
  // Honours a pressed break: ^C, status kBreakStatus.
  void checkBreak(bool pressed);
  // Stops the run with status (a console that has gone; the break stops it by itself).
  void stop(int status);
  bool stopped() const;
  // The break is being honoured: its ^C is being written.
  bool breaking() const;
  const LineEditor& editor() const;
  // A line is being read: its prompt and what is typed are on the screen.
  bool readingLine() const;
  EditingConsole& console() const { return *console_; }

 private:
  friend class EditingConsole;
  EditingConsole* console_ = nullptr;
};

class EditingConsole final : public Console {
 public:
  explicit EditingConsole(std::unique_ptr<KeysAndScreen> keysAndScreen);
  EditingConsole(const EditingConsole&) = delete;
  EditingConsole& operator=(const EditingConsole&) = delete;

  void clearScreen() override;
  void write(std::string_view text) override;
  std::string_view readLine() override;
  void waitKey() override;
  std::optional<int> stopStatus() const override { return stopStatus_; }
  void end(int status) override;

 private:
  friend class KeysAndScreen;

  void checkBreak(bool pressed);

  std::unique_ptr<KeysAndScreen> io_;
  LineEditor editor_;
  bool readingLine_ = false;
  std::optional<int> stopStatus_;
  bool breaking_ = false;
};

inline void KeysAndScreen::checkBreak(bool pressed) {
  console_->checkBreak(pressed);
}
inline void KeysAndScreen::stop(int status) {
  console_->stopStatus_ = status;
}
inline bool KeysAndScreen::stopped() const {
  return console_->stopStatus_.has_value();
}
inline bool KeysAndScreen::breaking() const {
  return console_->breaking_;
}
inline const LineEditor& KeysAndScreen::editor() const {
  return console_->editor_;
}
inline bool KeysAndScreen::readingLine() const {
  return console_->readingLine_;
}

}  // namespace zvalue::console
