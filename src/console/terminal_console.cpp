// The terminal core: keys in through the key stream, the typed line through the editor, the
// screen's operations as terminal bytes, over the transport of a Unix terminal or of a page.
#include "console/terminal_console.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace zvalue::console {
namespace {

constexpr unsigned char kBreakKey = 0x1c;  // Ctrl-\, the terminal's usual quit key

}  // namespace

TerminalConsole::TerminalConsole(std::unique_ptr<TerminalTransport> transport,
                                 const Charset& charset, int rows, int columns)
    : transport_(std::move(transport)), charset_(charset), out_([this](std::string_view bytes) {
        // A terminal that takes no more has gone: the run ends as by a hang-up.
        if (!stopped() && !transport_->write(bytes)) stop(transport_->goneStatus());
      }) {
  resizeScreen(cursor_, rows, columns);
}

void TerminalConsole::end(int status) {
  out_.flush();
  transport_->finish(status);
}

// Takes in what the terminal has sent, waiting up to timeoutMs (-1: without end) for it, and
// sets the break mark when the break key or a break signal came.
TerminalConsole::Filled TerminalConsole::fill(int timeoutMs) {
  if (stopped()) return Filled::interrupted;
  const std::span<unsigned char> room = keys_.room();
  if (room.empty()) return Filled::quiet;
  const TerminalTransport::Received received = transport_->read(room, timeoutMs);
  if (transport_->breakSignalled()) breakPending_ = true;
  if (received.gone) {
    stop(transport_->goneStatus());
    return Filled::interrupted;
  }
  if (received.interrupted) return Filled::interrupted;
  if (received.count == 0) return Filled::quiet;
  if (std::memchr(room.data(), kBreakKey, received.count) != nullptr) breakPending_ = true;
  const double arrived = transport_->nowMs();
  keys_.received(received.count, arrived - lastRead_ > kSequenceWaitMs);
  lastRead_ = arrived;
  return Filled::bytes;
}

void TerminalConsole::appendText(std::string_view text) {
  for (const char ch : text) {
    appendCharacter(cursor_, static_cast<unsigned char>(ch), charset_, out_);
  }
}

std::optional<Key> TerminalConsole::nextKey() {
  for (;;) {
    if (stopped()) return std::nullopt;
    if (const std::optional<Key> key = keys_.next(charset_)) return key;
    if (transport_->screenChanged()) return std::nullopt;
    // Waiting bytes that may begin a longer key get the sequence wait for the rest.
    const bool partial = !keys_.empty();
    const Filled filled = fill(partial ? kSequenceWaitMs : -1);
    checkBreak();
    if (partial && filled == Filled::quiet) keys_.pause();
  }
}

void TerminalConsole::blankScreen() {
  appendClearScreen(cursor_, out_);
  rowText_.clear();
}

void TerminalConsole::putText(std::string_view text) {
  appendText(text);
  rowText_.append(text);
}

// Sends what waits and looks for a break that came meanwhile.
void TerminalConsole::show() {
  out_.flush();
  if (breaking()) return;
  fill(0);
  checkBreak();
}

void TerminalConsole::showEdit() {
  if (!out_.empty()) show();
}

void TerminalConsole::dropKeys() {
  transport_->dropPendingInput();
  keys_.clear();
}

// How long the terminal may take to answer a cursor position query.
constexpr int kCursorAnswerMs = 300;

// Keys that come meanwhile wait for their turn. The answer is looked for after every read, the
// one that ends the wait as the time is up too.
std::optional<KeyStream::CursorReport> TerminalConsole::askCursorPosition() {
  appendCursorQuery(out_);
  out_.flush();
  const double start = transport_->nowMs();
  for (;;) {
    if (std::optional<KeyStream::CursorReport> at = keys_.takeCursorReport()) {
      return KeyStream::CursorReport{at->row - 1, at->column - 1};
    }
    const double left = kCursorAnswerMs - (transport_->nowMs() - start);
    // Nothing came within the time, or there is no room for more behind the keys waiting.
    if (left < 1 || fill(static_cast<int>(left)) == Filled::quiet) return std::nullopt;
    checkBreak();
    if (stopped()) return std::nullopt;
  }
}

int TerminalConsole::takeScreenChanges(std::size_t lineLength, bool lineShown) {
  return transport_->takeScreenChanges(cursor_, lineLength, lineShown,
                                       [this] { return askCursorPosition(); });
}

//   A wider screen, or one as wide: the rows stay as they were, since each ends in a CR LF of
//   the console's own that terminals do not join to the next.
//   A narrower screen: a terminal that cuts rows leaves them where they were, with the cursor at
//   the last column at most; one that reflows splits every row wider than the screen, and the
//   cursor goes with its cell. The column tells them apart where they put it in different
//   columns, else what was learned before, else a fresh row (a garbled copy may stay above).
//   Where the cursor is in neither place the terminal drew for another width than the one the
//   console knew (a multiplexer tells a resize late): the line is taken to run on in whole rows
//   up to the cursor.
int ResizedRows::rowsUp(std::size_t length, std::size_t oldWidth, std::size_t width,
                        std::optional<std::size_t> column) {
  const std::size_t rows = length / oldWidth;
  const std::size_t last = length % oldWidth;
  const auto garbled = [&] {
    return *column >= length ? 0 : static_cast<int>((length - *column + width - 1) / width);
  };
  if (width >= oldWidth) {
    if (column && *column != last) return garbled();
    return static_cast<int>(rows);
  }
  if (!column) {
    return std::min(length, oldWidth) >= width ? kOnAFreshRow : static_cast<int>(rows);
  }
  const std::size_t cutRows = rows;
  const std::size_t reflowRows = rows * ((oldWidth + width - 1) / width) + last / width;
  const bool cut = *column == std::min(last, width - 1);
  const bool reflowed = *column == last % width;
  if (cut && !reflowed) reflows_ = Reflows::no;
  if (reflowed && !cut) reflows_ = Reflows::yes;
  if (!cut && !reflowed) return garbled();
  if (cutRows == reflowRows) return static_cast<int>(cutRows);
  switch (reflows_) {
    case Reflows::no:
      return static_cast<int>(cutRows);
    case Reflows::yes:
      return static_cast<int>(reflowRows);
    case Reflows::unknown:
      break;
  }
  return kOnAFreshRow;
}

void TerminalConsole::redrawLineIfChanged() {
  const std::string_view prompt = rowText_.view();
  const std::string_view typed = editor().typed();
  const int redraw = takeScreenChanges(prompt.size() + typed.size(), true);
  if (redraw == kNoRedraw) return;
  appendRedrawStart(cursor_, redraw, out_);
  appendText(prompt);
  appendText(typed);
  appendRedrawEnd(out_);
  show();
}

}  // namespace zvalue::console
