// The keys and the screen of a VT terminal, over a transport that carries its bytes both ways:
// the one terminal core of the Unix terminal (console_posix.cpp) and the web page's terminal
// (console_web.cpp), under the line input (editing_console.h). It owns the key stream, the
// cursor it keeps for itself, the bytes waiting for the terminal, and the break key FS (Ctrl-\),
// which it looks for in every read, ahead of the keys waiting before it.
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

// How long the terminal may take to answer a cursor position query: three times its round trip
// as measured, within these bounds; the first query waits the least.
inline constexpr double kLeastAnswerWaitMs = 300;
inline constexpr double kMostAnswerWaitMs = 2000;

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
  // The screen has changed since the changes were last taken in (takeScreenChange).
  virtual bool screenChanged() const { return false; }
  // What changed: the size, read again where it may have changed (0 where the terminal reports
  // none), and a continue, in the foreground or not.
  struct ScreenChange {
    bool sizeRead = false;
    int rows = 0;
    int columns = 0;
    bool continued = false;
    bool inForeground = true;
  };
  // Takes the changes in; none when nothing changed.
  virtual std::optional<ScreenChange> takeScreenChange() { return std::nullopt; }
};

class TerminalConsole final : public KeysAndScreen {
 public:
  // The screen of a terminal may change under the program (a resize, a continue). A console
  // that follows it, as on a Unix terminal, takes the changes in, asks the terminal where its
  // cursor is, and draws a line being read again; without it (the web page's terminal, which
  // never changes) none of that code is linked in.
  struct ScreenFollowing;
  static const ScreenFollowing& followingTheScreen();

  TerminalConsole(std::unique_ptr<TerminalTransport> transport, const Charset& charset, int rows,
                  int columns, const ScreenFollowing* following = nullptr);

  void finish(int status) override;

 private:
  enum class Filled {
    bytes,
    quiet,        // nothing came within the time, or there is no room
    interrupted,  // by the break, a change of the screen, or the terminal gone
  };
  Filled fill(int timeoutMs);
  void appendText(std::string_view text);

  // What places a line drawn again after a change of the screen: the cursor before the
  // change, the line's length with its prompt, and the change.
  struct LinePlacement {
    ScreenCursor before;
    std::size_t lineLength = 0;
    bool continued = false;
    bool sizeChanged = false;
  };
  // A line drawn again without the terminal's answer, to be drawn once more from the row that
  // the answer gives when it comes late: the query it waits for, where the line was drawn
  // instead, and the most cells the line has had since, with its prompt.
  struct LateRedraw {
    LinePlacement placement;
    int query = 0;
    int rowsUp = 0;
    std::size_t mostCells = 0;
  };
  std::optional<KeyStream::CursorReport> askCursorPosition();
  // Counts an answer taken from the keys; true when it answers the last query.
  bool answerTaken(KeyStream::CursorReport at);
  void takeLateAnswers();
  int takeScreenChanges(std::size_t lineLength, bool lineShown);
  void followLateAnswers();
  int followScreenChanges(std::size_t lineLength, bool lineShown);
  // Rows up from the cursor to where the line is drawn again; an answer gives the cursor's row.
  int placeLine(const LinePlacement& placement, std::optional<KeyStream::CursorReport> at,
                ScreenCursor& cursor);
  int rowsUpAfterResize(std::size_t length, std::size_t oldWidth, std::size_t width,
                        std::optional<std::size_t> column);
  void redrawLine(int rowsUp);
  void redrawFromLateAnswer(KeyStream::CursorReport at);

  std::optional<Key> nextKey() override;
  void blankScreen() override;
  void putText(std::string_view text) override;
  void echo(std::string_view text) override;
  void takeBack() override { appendTakeBack(cursor_, out_); }
  void show() override;
  void showEdit() override;
  void dropKeys() override;
  // Takes the changes of the screen in: while a line is read, its prompt and what is typed
  // are shown again where needed.
  void redrawLineIfChanged();
  void takeScreenChanges() { takeScreenChanges(0, false); }

  std::unique_ptr<TerminalTransport> transport_;
  const ScreenFollowing* following_;
  Charset charset_;
  ScreenCursor cursor_;
  TerminalBytes out_;
  KeyStream keys_;
  double lastRead_ = 0;
  RowText rowText_;
  bool breakPending_ = false;
  // Whether the terminal reflows its rows on a narrower screen, as a resize showed.
  enum class Reflows { unknown, yes, no } reflows_ = Reflows::unknown;
  // The cursor position queries sent and the answers taken; the answers come in order.
  int queriesSent_ = 0;
  int answersTaken_ = 0;
  double lastQueryMs_ = 0;
  double answerWaitMs_ = kLeastAnswerWaitMs;
  std::optional<LateRedraw> late_;
};

}  // namespace zvalue::console
