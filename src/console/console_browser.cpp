// The console in a web page: a VT terminal of 80 by 25 cells in the page, which hands the key
// bytes it is sent to the page's script and shows the bytes written to it. The page owns the
// terminal; this side keeps the cursor, the keys and the line, as on a Unix terminal
// (console.cpp), with the same bytes both ways: what is sent is listed in console_output.cpp,
// the keys decoded in key_decoder.cpp, and what each does to a line in line_editor.cpp. The
// text is UTF-8 both ways. The break key FS (Ctrl-\) is looked for in every read, ahead of the
// keys waiting before it.
//
// The dialogue blocks while it waits for keys. The page's script cannot block, so the module is
// built to unwind and rewind its stack around the two imports that wait (zv_read_keys, and
// zv_finish, which never comes back): the script returns to the browser while the dialogue
// waits, and calls back in when keys come.
#include <algorithm>
#include <cstring>
#include <optional>

#include "charset/charset.h"
#include "console/console.h"
#include "console/console_output.h"
#include "console/key_decoder.h"
#include "console/line_editor.h"

// What the page provides.
extern "C" {
// Waits up to timeoutMs (-1: without end) for key bytes and copies up to capacity of them to
// keys; returns how many (0 when none came in the time).
[[clang::import_module("env"), clang::import_name("zv_read_keys")]] int zvReadKeys(
    unsigned char* keys, int capacity, int timeoutMs);
// Shows bytes on the terminal.
[[clang::import_module("env"), clang::import_name("zv_write")]] void zvWrite(const char* bytes,
                                                                             int count);
// Milliseconds from some fixed time.
[[clang::import_module("env"), clang::import_name("zv_now")]] double zvNow();
// The run has ended with this status; the call does not come back.
[[clang::import_module("env"), clang::import_name("zv_finish")]] void zvFinish(int status);
}

namespace zvalue::console {
namespace {

constexpr unsigned char kBreakKey = 0x1c;  // Ctrl-\, as on a Unix terminal
constexpr int kRows = 25;
constexpr int kColumns = 80;

void writeToTerminal(std::string_view bytes) {
  zvWrite(bytes.data(), static_cast<int>(bytes.size()));
}

// The one terminal state of a run.
struct Terminal {
  Charset charset;  // UTF-8
  ScreenCursor cursor;
  TerminalBytes out{writeToTerminal};
  KeyStream keys;
  double lastRead = 0;
  LineEditor editor;
  bool breakPending = false;
  bool breaking = false;
};

Terminal terminal;

[[noreturn]] void leave(int status) {
  terminal.out.flush();
  zvFinish(status);
  __builtin_unreachable();
}

// Takes in what the terminal has sent, waiting up to timeoutMs (-1: without end) for it; false
// when nothing came. Sets the break mark when the break key came.
bool fill(int timeoutMs) {
  Terminal& t = terminal;
  const std::span<unsigned char> room = t.keys.room();
  if (room.empty()) return false;
  const int count = zvReadKeys(room.data(), static_cast<int>(room.size()), timeoutMs);
  if (count <= 0) return false;
  const auto got = static_cast<std::size_t>(count);
  if (std::memchr(room.data(), kBreakKey, got) != nullptr) t.breakPending = true;
  const double arrived = zvNow();
  t.keys.received(got, arrived - t.lastRead > kSequenceWaitMs);
  t.lastRead = arrived;
  return true;
}

void appendText(std::string_view text) {
  for (const char ch : text) {
    appendCharacter(terminal.cursor, static_cast<unsigned char>(ch), terminal.charset,
                    terminal.out);
  }
}

[[noreturn]] void honourBreak() {
  terminal.breaking = true;
  terminal.keys.clear();
  console::write("^C\r\n");
  leave(kBreakStatus);
}

void checkBreak() {
  if (terminal.breakPending && !terminal.breaking) honourBreak();
}

// Sends what waits and looks for a break that came meanwhile.
void show() {
  terminal.out.flush();
  if (terminal.breaking) return;
  fill(0);
  checkBreak();
}

Key nextKey() {
  Terminal& t = terminal;
  for (;;) {
    if (const std::optional<Key> key = t.keys.next(t.charset)) return *key;
    // Waiting bytes that may begin a longer key get the sequence wait for the rest.
    const bool partial = !t.keys.empty();
    const bool came = fill(partial ? kSequenceWaitMs : -1);
    checkBreak();
    if (partial && !came) t.keys.pause();
  }
}

}  // namespace

void start() {
  resizeScreen(terminal.cursor, kRows, kColumns);
}

void clearScreen() {
  appendClearScreen(terminal.cursor, terminal.out);
  show();
}

void write(std::string_view text) {
  appendText(text);
  show();
}

std::string_view readLine() {
  Terminal& t = terminal;
  t.editor.startLine();
  for (;;) {
    const LineEdit edit = t.editor.apply(nextKey());
    for (int i = 0; i < edit.takenBack; ++i) appendTakeBack(t.cursor, t.out);
    appendText(edit.echoed);
    if (!t.out.empty()) show();
    if (edit.lineEnded) return t.editor.line();
  }
}

void waitKey() {
  nextKey();
}

void finish(int status) {
  leave(status);
}

}  // namespace zvalue::console
