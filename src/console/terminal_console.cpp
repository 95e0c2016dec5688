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

struct TerminalConsole::ScreenFollowing {
  int (TerminalConsole::*changes)(std::size_t lineLength, bool lineShown);
  void (TerminalConsole::*lateAnswers)();
};

const TerminalConsole::ScreenFollowing& TerminalConsole::followingTheScreen() {
  static constexpr ScreenFollowing following{&TerminalConsole::followScreenChanges,
                                             &TerminalConsole::followLateAnswers};
  return following;
}

TerminalConsole::TerminalConsole(std::unique_ptr<TerminalTransport> transport,
                                 const Charset& charset, int rows, int columns,
                                 const ScreenFollowing* following)
    : transport_(std::move(transport)),
      following_(following),
      charset_(charset),
      out_([this](std::string_view bytes) {
        // A terminal that takes no more has gone: the run ends as by a hang-up.
        if (!stopped() && !transport_->write(bytes)) stop(transport_->goneStatus());
      }) {
  resizeScreen(cursor_, rows, columns);
}

void TerminalConsole::finish(int status) {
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
    if (readingLine()) {
      redrawLineIfChanged();
    } else {
      takeScreenChanges();
    }
    if (stopped()) return std::nullopt;
    takeLateAnswers();
    if (const std::optional<Key> key = keys_.next(charset_)) return key;
    if (transport_->screenChanged()) continue;
    // Waiting bytes that may begin a longer key get the sequence wait for the rest; the start
    // of an answer still awaited, the wait for an answer, so that a link that splits it does
    // not make keys of it.
    const bool partial = !keys_.empty();
    const bool answerCut = answersTaken_ < queriesSent_ && keys_.beginsCursorReport();
    const double wait = answerCut ? answerWaitMs_ : kSequenceWaitMs;
    const Filled filled = fill(partial ? static_cast<int>(wait) : -1);
    checkBreak(breakPending_);
    if (partial && filled == Filled::quiet) keys_.pause();
  }
}

void TerminalConsole::blankScreen() {
  takeScreenChanges();
  appendClearScreen(cursor_, out_);
  rowText_.clear();
  late_.reset();
}

void TerminalConsole::putText(std::string_view text) {
  takeScreenChanges();
  appendText(text);
  rowText_.append(text);
}

// The echo of a line end ends the line: the prompt is no longer one, and an answer to a query
// made while it was read has no line to draw again.
void TerminalConsole::echo(std::string_view text) {
  appendText(text);
  if (!readingLine()) {
    rowText_.clear();
    late_.reset();
  }
}

// Sends what waits and looks for a break that came meanwhile.
void TerminalConsole::show() {
  out_.flush();
  if (breaking()) return;
  fill(0);
  checkBreak(breakPending_);
}

void TerminalConsole::showEdit() {
  if (!out_.empty()) show();
}

void TerminalConsole::dropKeys() {
  transport_->dropPendingInput();
  keys_.clear();
}

// The answer is looked for after every read, the one that ends the wait as the time is up too;
// keys that come meanwhile wait for their turn. A terminal that has never answered is not
// asked again: it would only cost the wait.
std::optional<KeyStream::CursorReport> TerminalConsole::askCursorPosition() {
  if (queriesSent_ > 0 && answersTaken_ == 0) return std::nullopt;
  appendCursorQuery(out_);
  out_.flush();
  const double start = transport_->nowMs();
  ++queriesSent_;
  lastQueryMs_ = start;
  for (;;) {
    while (const std::optional<KeyStream::CursorReport> at = keys_.takeCursorReport()) {
      if (answerTaken(*at)) return KeyStream::CursorReport{at->row - 1, at->column - 1};
    }
    const double left = answerWaitMs_ - (transport_->nowMs() - start);
    // Nothing came within the time, or there is no room for more behind the keys waiting.
    if (left < 1 || fill(static_cast<int>(left)) == Filled::quiet) return std::nullopt;
    checkBreak(breakPending_);
    if (stopped()) return std::nullopt;
  }
}

// The round trip of the last query sets the wait of those after it.
bool TerminalConsole::answerTaken(KeyStream::CursorReport) {
  ++answersTaken_;
  if (answersTaken_ != queriesSent_) return false;
  const double roundTrip = transport_->nowMs() - lastQueryMs_;
  answerWaitMs_ =
      std::clamp(std::max(answerWaitMs_, 3 * roundTrip), kLeastAnswerWaitMs, kMostAnswerWaitMs);
  return true;
}

// An answer that comes after its wait is never a key; one to the query of a line drawn again
// without it draws the line once more, from the row it gives.
void TerminalConsole::takeLateAnswers() {
  if (following_ != nullptr) (this->*following_->lateAnswers)();
}

int TerminalConsole::takeScreenChanges(std::size_t lineLength, bool lineShown) {
  return following_ != nullptr ? (this->*following_->changes)(lineLength, lineShown) : kNoRedraw;
}

void TerminalConsole::followLateAnswers() {
  while (answersTaken_ < queriesSent_) {
    const std::optional<KeyStream::CursorReport> at = keys_.takeCursorReport();
    if (!at) return;
    answerTaken(*at);
    if (late_ && late_->query == answersTaken_) {
      redrawFromLateAnswer({at->row - 1, at->column - 1});
    }
  }
}

// The cursor is kept in the console's own coordinates of the screen (rows from 0), which a
// change makes uncertain: the row is forgotten, and the terminal's answer gives it back.
int TerminalConsole::followScreenChanges(std::size_t lineLength, bool lineShown) {
  const std::optional<TerminalTransport::ScreenChange> change = transport_->takeScreenChange();
  if (!change) return kNoRedraw;
  const ScreenCursor before = cursor_;
  if (change->sizeRead) resizeScreen(cursor_, change->rows, change->columns);
  const bool sizeChanged = cursor_.rows != before.rows || cursor_.columns != before.columns;
  if (!change->continued && !sizeChanged) return kNoRedraw;
  late_.reset();
  forgetRow(cursor_);
  if (!lineShown || (change->continued && !change->inForeground)) return kNoRedraw;
  const LinePlacement placement{before, lineLength, change->continued, sizeChanged};
  const std::optional<KeyStream::CursorReport> at = askCursorPosition();
  const int rowsUp = placeLine(placement, at, cursor_);
  if (!at && answersTaken_ < queriesSent_) {
    late_ = LateRedraw{placement, queriesSent_, rowsUp, lineLength};
  }
  return rowsUp;
}

// Where a line of lineLength cells with its prompt is drawn again: kNoRedraw, kOnAFreshRow, or
// rows up from the cursor's row. The cursor's row is the one the terminal gives, where it
// answers.
//   A continue: from the line's first row when the cursor is where it was, else on the
//   cursor's row, for the shell may have written or cleared the screen meanwhile.
//   A resize: from the line's first row (rowsUpAfterResize).
int TerminalConsole::placeLine(const LinePlacement& placement,
                               std::optional<KeyStream::CursorReport> at, ScreenCursor& cursor) {
  const ScreenCursor& before = placement.before;
  const std::size_t lineLength = placement.lineLength;
  const auto width = static_cast<std::size_t>(cursor.columns);
  int rowsUp = 0;
  if (placement.continued && !placement.sizeChanged) {
    const bool inPlace =
        at && before.rowKnown && at->row == before.row && at->column == before.column;
    rowsUp = inPlace ? static_cast<int>(lineLength / width) : 0;
  } else if (placement.sizeChanged) {
    std::optional<std::size_t> column;
    if (at) column = static_cast<std::size_t>(std::max(at->column, 0));
    rowsUp = rowsUpAfterResize(lineLength, static_cast<std::size_t>(before.columns), width, column);
  }
  if (at && at->row >= 0 && at->row < cursor.rows) {
    cursor.row = at->row;
    cursor.rowKnown = true;
    rowsUp = std::min(rowsUp, at->row);
  }
  return rowsUp;
}

// Rows up from the cursor to the first row of a line of length cells, drawn with rows of
// oldWidth, now that the screen is width wide and the terminal puts the cursor at column
// (none: it did not say), or kOnAFreshRow where that cannot be told.
//   A wider screen, or one as wide: the rows stay as they were, since each ends in a CR LF of
//   the console's own that terminals do not join to the next.
//   A narrower screen: a terminal that cuts rows leaves them where they were, with the cursor at
//   the last column at most; one that reflows splits every row wider than the screen, and the
//   cursor goes with its cell. The column tells them apart where they put it in different
//   columns, else what was learned before, else a fresh row (a garbled copy may stay above).
//   Where the cursor is in neither place the terminal drew for another width than the one the
//   console knew (a multiplexer tells a resize late): the line is taken to run on in whole rows
//   up to the cursor.
int TerminalConsole::rowsUpAfterResize(std::size_t length, std::size_t oldWidth, std::size_t width,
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

void TerminalConsole::redrawLine(int rowsUp) {
  appendRedrawStart(cursor_, rowsUp, out_);
  appendText(rowText_.view());
  appendText(editor().typed());
  appendRedrawEnd(out_);
  show();
}

void TerminalConsole::redrawLineIfChanged() {
  const std::size_t cells = rowText_.view().size() + editor().typed().size();
  if (late_) late_->mostCells = std::max(late_->mostCells, cells);
  const int redraw = takeScreenChanges(cells, true);
  if (redraw != kNoRedraw) redrawLine(redraw);
}

// The answer tells where the cursor was when the query came, before the line was drawn again
// without it: from there the line's first row follows as in time, and so does where the line
// drawn meanwhile has put the cursor since, the rows the screen scrolled by counted in. The line
// is then drawn from that first row, over itself: the same screen however often it is done.
// Where the first row has scrolled off, or the answer leaves it untold, the line stays as drawn.
void TerminalConsole::redrawFromLateAnswer(KeyStream::CursorReport at) {
  const LateRedraw late = *late_;
  late_.reset();
  if (at.row < 0 || at.row >= cursor_.rows) return;
  ScreenCursor answered = cursor_;
  const int answeredUp = placeLine(late.placement, at, answered);
  if (answeredUp < 0) return;
  const int width = cursor_.columns;
  const int first = at.row - answeredUp;
  const int drawnFrom = late.rowsUp < 0 ? at.row + 1 : at.row - std::min(late.rowsUp, at.row);
  const int scrolled =
      std::max(0, drawnFrom + static_cast<int>(late.mostCells) / width - (cursor_.rows - 1));
  if (first - scrolled < 0) return;
  const int cells = static_cast<int>(rowText_.view().size() + editor().typed().size());
  const int rowNow = drawnFrom - scrolled + cells / width;
  if (rowNow < first - scrolled) return;
  cursor_.row = rowNow;
  cursor_.rowKnown = true;
  redrawLine(rowNow - (first - scrolled));
}

}  // namespace zvalue::console
