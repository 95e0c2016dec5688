// The delaying link of the screen tests.
#include "screen/slow_link.h"

#include <algorithm>

namespace zvalue::screen {

SlowLink::SlowLink(const LinkOptions& options) : options_(options), random_(options.seed) {}

SlowLink::Clock::time_point SlowLink::arrival(Clock::time_point& lastOfItsWay) {
  std::chrono::milliseconds late = options_.delay;
  if (options_.jitter.count() > 0) {
    std::uniform_int_distribution<long> jitter(0, options_.jitter.count());
    late += std::chrono::milliseconds(jitter(random_));
  }
  // Never earlier than the piece sent before it the same way, so each queue stays sorted by time
  // and its front is the next due. With a delay of 150, a piece sent at 0 with jitter 30 arrives
  // at 180; one sent at 10 with jitter 5 would be due at 165 and is held to 180.
  lastOfItsWay = std::max(lastOfItsWay, Clock::now() + late);
  return lastOfItsWay;
}

void SlowLink::send(LinkPiece piece) {
  if (piece.kind == LinkPiece::toScreen) {
    const Clock::time_point at = arrival(lastToScreen_);
    toScreen_.push_back({at, std::move(piece)});
  } else {
    // A resize takes this branch too, so it keeps its place among the keys.
    const Clock::time_point at = arrival(lastToProgram_);
    toProgram_.push_back({at, std::move(piece)});
  }
}

std::optional<LinkPiece> SlowLink::arrived() {
  const Clock::time_point now = Clock::now();
  std::deque<Travelling>* way = nullptr;
  for (std::deque<Travelling>* candidate : {&toScreen_, &toProgram_}) {
    if (candidate->empty() || candidate->front().at > now) continue;
    // On equal times the piece for the screen goes first.
    if (way == nullptr || candidate->front().at < way->front().at) way = candidate;
  }
  if (way == nullptr) return std::nullopt;
  LinkPiece piece = std::move(way->front().piece);
  way->pop_front();
  return piece;
}

std::optional<std::chrono::milliseconds> SlowLink::untilNext() const {
  std::optional<Clock::time_point> next;
  for (const std::deque<Travelling>* way : {&toScreen_, &toProgram_}) {
    if (!way->empty() && (!next || way->front().at < *next)) next = way->front().at;
  }
  if (!next) return std::nullopt;
  // Rounded up: 0.4 ms left gives 1, not a 0 that would end the wait before the piece is due.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*next - Clock::now());
  // A piece already overdue gives 0, not a negative wait.
  return std::max(left, std::chrono::milliseconds(0));
}

}  // namespace zvalue::screen
