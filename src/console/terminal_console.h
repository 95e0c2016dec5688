// The console on a VT terminal, over a transport that carries its bytes both ways: the one
// terminal core of the Unix terminal (console_posix.cpp) and the web page's terminal
// (console_web.cpp). It owns the key stream, the line editor, the cursor it keeps for itself,
// the bytes waiting for the terminal, and the break key FS (Ctrl-\), which it looks for in every
// read, ahead of the keys waiting before it.
//
// What is sent to the terminal is listed where it is formed, in console_output.cpp; the keys
// decoded, in key_decoder.cpp, and what each does to a line, in line_editor.cpp.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "charset/charset.h"
#include "console/console_output.h"
#include "console/editing_console.h"

namespace zvalue::console {

// Where a line being read is drawn again after a change of the screen: not at all, or rows up
// from the cursor's row as appendRedrawStart takes them (-1: on a fresh row).
inline constexpr int kNoRedraw = -2;
inline constexpr int kOnAFreshRow = -1;

// Where a line being read starts after a resize, as the terminal's rows of it fared; what a
// resize showed of the terminal (whether it reflows its rows) is kept for the next one.
class ResizedRows {
 public:
  // Rows up from the cursor to the first row of a line of length cells, drawn with rows of
  // oldWidth, now that the screen is width wide and the terminal puts the cursor at column
  // (none: it did not say), or kOnAFreshRow where that cannot be told.
  int rowsUp(std::size_t length, std::size_t oldWidth, std::size_t width,
             std::optional<std::size_t> column);

 private:
  enum class Reflows { unknown, yes, no } reflows_ = Reflows::unknown;
};

// What moves the bytes between the core and the terminal.
class TerminalTransport {
 public:
  virtual ~TerminalTransport() = default;

  struct Received {
    std::size_t count = 0;     // bytes put into the room; 0 when none came within the time
    bool interrupted = false;  // the wait was cut short by a break signal or a screen change
    bool gone = false;         // the terminal has gone
  };
  // Waits up to timeoutMs (-1: without end) for bytes from the terminal and reads what fits
  // into room.
  virtual Received read(std::span<unsigned char> room, int timeoutMs) = 0;
  // Sends bytes whole; false when the terminal has gone.
  virtual bool write(std::string_view bytes) = 0;
  // Milliseconds from some fixed time.
  virtual double nowMs() = 0;
  // Drops what the terminal has sent and the core has not read yet.
  virtual void dropPendingInput() = 0;
  // The status of a run whose terminal has gone.
  virtual int goneStatus() const = 0;
  // Gives the terminal back; the run ends with status.
  virtual void finish(int status) = 0;

  // A break key that comes other than as the byte FS (a signal).
  virtual bool breakSignalled() const { return false; }
  // The screen has changed since the changes were last taken in (takeScreenChanges).
  virtual bool screenChanged() const { return false; }
  // Where the terminal says its cursor is, rows and columns from 0; none when it gives no
  // answer in the time.
  using CursorQuery = std::function<std::optional<KeyStream::CursorReport>()>;
  // Takes the changes in: the cursor made to fit the screen as it is now, and, while a line of
  // lineLength cells with its prompt is shown (lineShown), where it is to be drawn again:
  // kNoRedraw, kOnAFreshRow, or rows up. askCursor asks the terminal where its cursor is.
  virtual int takeScreenChanges(ScreenCursor&, std::size_t /*lineLength*/, bool /*lineShown*/,
                                const CursorQuery& /*askCursor*/) {
    return kNoRedraw;
  }
};

class TerminalConsole final : public EditingConsole {
 public:
  TerminalConsole(std::unique_ptr<TerminalTransport> transport, const Charset& charset, int rows,
                  int columns);

  void end(int status) override;

 private:
  enum class Filled {
    bytes,
    quiet,        // nothing came within the time, or there is no room
    interrupted,  // by the break, a change of the screen, or the terminal gone
  };
  Filled fill(int timeoutMs);
  void appendText(std::string_view text);
  std::optional<KeyStream::CursorReport> askCursorPosition();
  int takeScreenChanges(std::size_t lineLength, bool lineShown);

  std::optional<Key> nextKey() override;
  void blankScreen() override;
  void putText(std::string_view text) override;
  void echo(std::string_view text) override { appendText(text); }
  void takeBack() override { appendTakeBack(cursor_, out_); }
  void show() override;
  void showEdit() override;
  void dropKeys() override;
  void redrawLineIfChanged() override;
  void takeScreenChanges() override { takeScreenChanges(0, false); }
  void lineEnded() override { rowText_.clear(); }
  bool breakPressed() const override { return breakPending_; }

  std::unique_ptr<TerminalTransport> transport_;
  Charset charset_;
  ScreenCursor cursor_;
  TerminalBytes out_;
  KeyStream keys_;
  double lastRead_ = 0;
  RowText rowText_;
  bool breakPending_ = false;
};

}  // namespace zvalue::console
