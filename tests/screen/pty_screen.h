// Runs the real program on a pseudo-terminal and reads its screen through libvterm. The program
// is $ZVALUE_PROGRAM when that is set, else the one built with the tests.
#pragma once

#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/child_process.h"
#include "screen/slow_link.h"

namespace zvalue::screen {

// The program under test: ZVALUE_PROGRAM from the environment when it is set (a sanitized build,
// or one for another machine started through an emulator), else the one built with the tests.
const char* programUnderTest();

struct ScreenOptions {
  int rows = 25;
  int columns = 80;
  // The pseudo-terminal reports the size 0 by 0, as some consoles do.
  bool reportNoSize = false;
  // The child's environment: LANG and LC_ALL (LC_ALL left out when empty).
  std::string lang = "C.UTF-8";
  std::string lcAll = "C.UTF-8";
  // The charset the simulated terminal works in; the harness converts to and from UTF-8.
  std::string terminalCharset = "UTF-8";
  // Typed and taken in by the terminal (cooked, with echo) before the program starts: plain
  // ASCII characters and CR.
  std::string typedBeforeStart;
  // Standard input and output of the program redirected to /dev/null.
  bool redirectStandardStreams = false;
  // The program's arguments.
  std::vector<std::string> arguments;
  // The terminal answers queries, as a cursor position query (ESC [ 6 n).
  bool answersQueries = true;
  // What runs on the terminal instead of the program under test and its arguments: a program
  // and its own arguments, such as a shell that the test types commands into.
  std::vector<std::string> command;
  // The shell that runs the program ends by a hang-up, as a login shell does, instead of
  // outliving it to report how the program ended. It does not wait for the program either
  // (there are no reports of stops), which is reaped here, once the shell has gone.
  bool shellEndsAtHangUp = false;
  // The screen reaches the program's terminal over a link that delays each way (slow_link.h):
  // keys, the terminal's answers, the program's output and size changes alike.
  std::optional<LinkOptions> link;
};

inline std::string trimmed(std::string_view text) {
  return std::string(text.substr(0, text.find_last_not_of(' ') + 1));
}

// The program runs under a shell of the harness's own, which gives it the terminal as a shell
// with job control does. A program still running at the end is sent SIGTERM, and SIGKILL if
// that does not end it; the object goes once the program and the shell have been reaped.
class PtyScreen {
 public:
  explicit PtyScreen(const ScreenOptions& options = {});
  ~PtyScreen();
  PtyScreen(const PtyScreen&) = delete;
  PtyScreen& operator=(const PtyScreen&) = delete;

  // Keys as UTF-8 text (converted to the terminal's charset) or as raw bytes.
  void type(std::string_view utf8);
  void typeBytes(std::string_view bytes);

  // Takes in the program's output until the condition holds; false after the timeout.
  bool waitUntil(const std::function<bool()>& condition,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Blanks at the end of utf8 are not looked at, as row() has none.
  bool waitForRow(int row, std::string_view utf8) {
    return waitUntil([&] { return this->row(row) == trimmed(utf8); });
  }
  bool waitForCursor(int row, int column) {
    return waitUntil([&] {
      const VTermPos at = cursor();
      return at.row == row && at.col == column;
    });
  }
  // Waits for the program to end and takes in all it wrote: its status (kStillRunning after
  // the timeout), the exit status or -signal.
  int waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Waits until the program is stopped (or, with false, continued again).
  bool waitForStop(bool stopped = true,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Waits until no typed byte waits unread on the program's side of the terminal. Bytes just
  // typed may still be on their way there; typeAndWaitUntilRead tells for sure.
  bool waitForInputTaken() {
    return waitUntil([&] { return unreadInput() == 0; });
  }
  // Types keys and waits until the program has read them (by the count of bytes it has read),
  // so that keys typed after come in a read of their own, however slow the machine.
  bool typeAndWaitUntilRead(std::string_view utf8);

  // A row as UTF-8 without the blanks at its end.
  std::string row(int row) const;
  VTermPos cursor() const;
  // Every row, for failure messages.
  std::string dump() const;

  // Everything the program wrote, as the terminal received it.
  const std::string& received() const { return received_; }

  termios settingsAtStart() const { return settingsAtStart_; }
  termios settingsNow() const;
  // Sets the terminal's settings, as a shell does while the program is stopped.
  void setSettings(const termios& settings);
  // Writes to the screen as another program on the terminal does (a shell while this one is
  // stopped).
  void writeAsShell(std::string_view bytes);
  // Waits until nothing travels on the link (at once without one).
  bool waitForLinkIdle() {
    return waitUntil([&] { return link_ == nullptr || link_->idle(); });
  }
  // Bytes typed but not read by the program.
  int unreadInput() const;
  // Bytes the program has read so far, from any file (/proc/PID/io); -1 where that is not told.
  long long bytesReadByProgram() const;

  void resize(int rows, int columns);
  void sendSignal(int signal);
  // Closes the terminal's side, as a terminal window that is closed.
  void hangUp();

 private:
  bool pump(std::chrono::milliseconds wait);
  void feed(const char* bytes, std::size_t size);
  // Keys and answers for the program, over the link where there is one.
  void toProgram(std::string_view bytes);
  void setProgramSize(int rows, int columns);
  bool deliverArrived();

  void start(const ScreenOptions& options, int go);
  void takeReports();
  void endProgram();
  void release();

  pid_t shellPid_ = -1;
  pid_t pid_ = -1;
  int reports_ = -1;
  bool stopped_ = false;
  int master_ = -1;
  int slave_ = -1;
  int status_ = kStillRunning;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  void* fromTerminal_ = nullptr;  // iconv: terminal charset -> UTF-8
  void* toTerminal_ = nullptr;    // iconv: UTF-8 -> terminal charset
  std::string pending_;           // terminal bytes not yet converted
  std::string received_;
  termios settingsAtStart_{};
  bool echoOffSeen_ = false;
  std::unique_ptr<SlowLink> link_;
};

bool sameSettings(const termios& a, const termios& b);

// Under wine, a program started from a terminal is alone on its console, as one started from
// Explorer on Windows, whose window closes with it: the dialogue waits for a key after its last
// words, the message of an invalid number too.
bool aloneOnItsConsole();

// The end of a run after the message of an invalid number: where the program is alone on its
// console, it must still run a while later, and the key typed then ends it. The exit status, or
// kStillRunning.
int waitForEndAfterMessage(PtyScreen& screen);

// Runs the program with these arguments and without a controlling terminal: its exit status
// and what it wrote. Standard output goes to the file standardOutput when that is given (as
// "/dev/full"), else it is taken in.
struct Detached {
  int status;
  std::string standardOutput;
  std::string standardError;
};
Detached runWithoutTerminal(const std::vector<std::string>& arguments = {},
                            const char* standardOutput = nullptr,
                            const std::vector<std::string>& environment = {"LANG=C.UTF-8"});

// The program's texts as UTF-8.
inline constexpr std::string_view kBettaPrompt = "Введите угол betta= ";
inline constexpr std::string_view kCPrompt = "Введите число с= ";
inline constexpr std::string_view kZLabel = "Значение z= ";
inline constexpr std::string_view kNoValue = "Не существует";
inline constexpr std::string_view kOutOfRange = "Вне диапазона";
inline constexpr std::string_view kInvalidNumber = "Неверный формат числа";

inline std::string operator+(std::string_view a, std::string_view b) {
  std::string s(a);
  s += b;
  return s;
}

}  // namespace zvalue::screen
