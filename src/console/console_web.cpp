// The console in a web page: a VT terminal in the page, of the size the page gives it, which
// hands the key bytes it is sent to the page's script and shows the bytes written to it. The
// page owns the terminal; this file is the transport of the terminal core (terminal_console.h),
// which keeps the cursor, the keys and the line as on a Unix terminal, with the same bytes both
// ways. The text is UTF-8 both ways. When the page gives the terminal another size, a line
// being read is drawn again from its first row, as on a Unix terminal.
//
// The dialogue blocks while it waits for keys. The page's script cannot block, so the module is
// built to unwind and rewind its stack around the two imports that wait (zv_read_keys, and
// zv_finish, which never comes back): the script returns to the browser while the dialogue
// waits, and calls back in when keys come.
#include <cstddef>
#include <memory>
#include <optional>

#include "charset/charset.h"
#include "console/console.h"
#include "console/editing_console.h"
#include "console/terminal_console.h"

// What the page provides.
extern "C" {
// Waits up to timeoutMs (-1: without end) for key bytes and copies up to capacity of them to
// keys; returns how many (0 when none came in the time, -1 when the terminal changed its size
// meanwhile).
[[clang::import_module("env"), clang::import_name("zv_read_keys")]] int zvReadKeys(
    unsigned char* keys, int capacity, int timeoutMs);
// Shows bytes on the terminal.
[[clang::import_module("env"), clang::import_name("zv_write")]] void zvWrite(const char* bytes,
                                                                             int count);
// Milliseconds from some fixed time.
[[clang::import_module("env"), clang::import_name("zv_now")]] double zvNow();
// The terminal's size as it is now: its rows and its columns.
[[clang::import_module("env"), clang::import_name("zv_screen")]] void zvScreen(int* screen);
// The run has ended with this status; the call does not come back.
[[clang::import_module("env"), clang::import_name("zv_finish")]] void zvFinish(int status);
}

namespace zvalue::console {
namespace {

struct PageScreen {
  int rows = 0;
  int columns = 0;
};

PageScreen pageScreen() {
  int screen[2] = {};
  zvScreen(screen);
  return {screen[0], screen[1]};
}

class PageTransport final : public TerminalTransport {
 public:
  explicit PageTransport(const PageScreen& screen) : rows_(screen.rows), columns_(screen.columns) {}

  Received read(std::span<unsigned char> room, int timeoutMs) override {
    const int count = zvReadKeys(room.data(), static_cast<int>(room.size()), timeoutMs);
    if (count < 0) return {.interrupted = true};
    return {.count = count > 0 ? static_cast<std::size_t>(count) : 0};
  }
  bool write(std::string_view bytes) override {
    zvWrite(bytes.data(), static_cast<int>(bytes.size()));
    return true;
  }
  double nowMs() override { return zvNow(); }
  // The page keeps no keys of a run that has ended.
  void dropPendingInput() override {}
  // Never asked: the page's terminal never goes.
  int goneStatus() const override { return kBreakStatus; }
  void finish(int status) override { zvFinish(status); }
  bool screenChanged() const override {
    const PageScreen now = pageScreen();
    return now.rows != rows_ || now.columns != columns_;
  }
  // A new size of the page's terminal; the core asks it where its cursor is, as any terminal.
  std::optional<ScreenChange> takeScreenChange() override {
    const PageScreen now = pageScreen();
    if (now.rows == rows_ && now.columns == columns_) return std::nullopt;
    rows_ = now.rows;
    columns_ = now.columns;
    return ScreenChange{.sizeRead = true, .rows = now.rows, .columns = now.columns};
  }

 private:
  int rows_;
  int columns_;
};

}  // namespace

OpenedConsole openConsole() {
  const PageScreen screen = pageScreen();
  return {std::make_unique<EditingConsole>(std::make_unique<TerminalConsole>(
              std::make_unique<PageTransport>(screen), Charset{}, screen.rows, screen.columns,
              &TerminalConsole::followingTheScreen())),
          {}};
}

}  // namespace zvalue::console
