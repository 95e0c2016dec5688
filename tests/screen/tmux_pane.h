// Runs the real program in a pane of a tmux server of its own, which reflows the rows on a
// resize as many terminal emulators do, and reads the screen as tmux shows it.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zvalue::screen {

class TmuxPane {
 public:
  // A window of rows by columns that holds only the pane, the program started in it with a
  // UTF-8 locale; or, inShell, an interactive bash with the prompt "$ ", where the program is
  // started by typing programUnderTest() and Enter.
  TmuxPane(int rows, int columns, bool inShell = false);
  // Ends the server, and with it the program, which goes with its terminal: the server and
  // every process in the pane are waited for until they have gone (reaped here, as orphans are
  // given to the tests). One still there after a generous bound is sent SIGTERM, then SIGKILL,
  // and fails the test, as a program must not outlive its terminal (under wine, which does not
  // end by a hang-up, they are killed at once).
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // Keys as bytes, each sent to the pane as it is.
  void type(std::string_view bytes);
  // The window to a new width, as a user drags the side of a terminal window.
  void resize(int columns);
  void resize(int columns, int rows);
  // The process that runs in the pane (the program, or the shell), and the one child it has.
  int panePid() const;
  int childPid() const;

  // The rows on the screen, as UTF-8 without blanks at their ends.
  std::vector<std::string> rows() const;
  struct Cursor {
    int row = -1;
    int column = -1;
  };
  Cursor cursor() const;
  int columns() const { return columns_; }

  // Looks at the screen again and again until the condition holds; false after the timeout.
  bool waitUntil(const std::function<bool()>& condition,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // The exit status of the program once it ended (128 + n for a signal n); -1 while it runs,
  // after the timeout.
  int waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // Every row and the cursor, for failure messages.
  std::string dump() const;

 private:
  // Runs one tmux command on this server; its standard output.
  std::string tmux(const std::vector<std::string>& arguments) const;
  // Ends the server and its processes, and removes the files.
  void end();
  std::string statusFile() const { return folder_ + "/status"; }

  std::string folder_;
  std::string socket_;
  int columns_;
};

}  // namespace zvalue::screen
