// The table session: bytes in pieces of any size cut into lines, handed on to the records of the
// run, and its rows and messages handed to the sink.
#include "table/table_session.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace zvalue::table {

namespace {

// Beyond this, a line without its LF is too long whatever comes: a byte order mark and a CR may
// stand beside its kMaxRecordBytes bytes.
constexpr std::size_t kMostKept = kMaxRecordBytes + kByteOrderMark.size() + 1;
// What the message of a line too long to keep shows of it, and the byte order mark before that.
constexpr std::size_t kLongStart = kShownLength + kByteOrderMark.size();

std::string lineOfProgram(std::string_view text) {
  std::string line = "zvalue-table: ";
  line += text;
  line += '\n';
  return line;
}

}  // namespace

TableSession::TableSession(const TableOptions& options, TableSink& sink)
    : sink_(sink), name_(options.name) {
  run_.format.csv = options.form != TableForm::tabs;
  run_.format.decimalComma = options.form == TableForm::decimalComma;
  run_.format.trace = options.trace;
  run_.format.charset = options.charset;
  run_.rules = LineRules{options.charset.utf8, options.charset.c1Controls, options.bettaField,
                         options.cField};
  run_.englishMessages = options.englishMessages;
  run_.makeRoom = [this] { handRows(); };
  run_.message = [this](std::string_view text) { sink_.message(lineOfProgram(text)); };
  run_.note = [this](std::string_view text) { sink_.note(lineOfProgram(text)); };
  run_.startFile();
}

void TableSession::flush() {
  run_.writePending();
  handRows();
}

void TableSession::handRows() {
  if (run_.out.size == 0) return;
  const std::string_view rows(run_.out.data.data(), run_.out.size);
  run_.out.size = 0;
  sink_.rows(rows);
}

// The whole lines in place, and the start of the last one kept for the next piece.
void TableSession::takeLines(const char* data, std::size_t size) {
  // In locals, which the calls cannot change, rather than in members read again after each.
  const std::string_view name = name_;
  long number = number_;
  std::size_t begin = 0;
  while (begin < size) {
    const void* found = std::memchr(data + begin, '\n', size - begin);
    if (found == nullptr) break;
    const auto newline = static_cast<std::size_t>(static_cast<const char*>(found) - data);
    run_.takeLine(name, ++number, {data + begin, newline - begin});
    begin = newline + 1;
  }
  number_ = number;
  if (begin < size) carryLine(data + begin, size - begin);
}

void TableSession::carryLine(const char* data, std::size_t size) {
  if (discarding_) return;
  if (carried_.size() + size > kMostKept) {
    startDiscarding(data, size);
    return;
  }
  carried_.append(data, size);
}

// The carried line goes on with these bytes, up to its LF.
void TableSession::endCarriedLine(const char* data, std::size_t size) {
  if (!discarding_ && carried_.size() + size > kMostKept) startDiscarding(data, size);
  ++number_;
  if (discarding_) {
    discarding_ = false;
    run_.tooLong(name_, number_, longStart_);
    return;
  }
  carried_.append(data, size);
  run_.takeLine(name_, number_, carried_);
  carried_.clear();
}

// The carried line and these bytes after it are too long: their start is kept for the message.
void TableSession::startDiscarding(const char* data, std::size_t size) {
  std::string start = std::move(carried_);
  if (start.size() >= kLongStart) {
    start.resize(kLongStart);
  } else {
    start.append(data, std::min(size, kLongStart - start.size()));
  }
  longStart_ = TableRun::withoutByteOrderMark(number_ + 1, start);
  carried_.clear();
  discarding_ = true;
}

void TableSession::feed(std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t size = bytes.size();
  if (size == 0) return;
  if (!carried_.empty() || discarding_) {
    const void* found = std::memchr(data, '\n', size);
    if (found == nullptr) {
      carryLine(data, size);
      flush();
      return;
    }
    const auto newline = static_cast<std::size_t>(static_cast<const char*>(found) - data);
    endCarriedLine(data, newline);
    data += newline + 1;
    size -= newline + 1;
  }
  takeLines(data, size);
  // What is fed so far is used up: its rows go out before more is read, so that a pair typed
  // on a terminal, or sent down a pipe, gets its row at once.
  flush();
}

void TableSession::endInput(bool brokenOff) {
  if (!inputOpen_) return;
  inputOpen_ = false;
  if (!brokenOff) {
    if (discarding_) {
      run_.tooLong(name_, number_ + 1, longStart_);
    } else if (!carried_.empty()) {
      run_.takeLine(name_, number_ + 1, carried_);
    }
  }
  discarding_ = false;
  carried_.clear();
  run_.endFile(name_);
}

void TableSession::beginInput(std::string name) {
  endInput();
  // The rows of the input before go out before this one is read.
  flush();
  name_ = std::move(name);
  number_ = 0;
  inputOpen_ = true;
  run_.startFile();
}

int TableSession::end(bool failed) {
  endInput();
  if (!failed) run_.finishRows();
  flush();
  return run_.status;
}

}  // namespace zvalue::table
