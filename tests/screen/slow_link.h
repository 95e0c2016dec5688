// A link between the screen (the terminal emulator) and the program's pseudo-terminal that
// delays each direction by a set time and some jitter, as a network does under ssh.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace zvalue::screen {

struct LinkOptions {
  std::chrono::milliseconds delay{0};
  // Each piece is late by up to this much more, drawn from seed; the pieces of one direction
  // keep their order, as over one connection.
  std::chrono::milliseconds jitter{0};
  std::uint32_t seed = 1;
};

// What the link carries: bytes from the program to the screen; bytes from the screen (keys, the
// terminal's answers) to the program; and a size change, which travels with the keys, as ssh
// passes a window change on.
struct LinkPiece {
  enum Kind { toScreen, toProgram, resize } kind;
  std::string bytes;
  int rows = 0;
  int columns = 0;
};

// The link's clock is the machine's steady clock: a piece sent at t arrives at t + delay +
// jitter at the earliest, or later when nobody takes it then. Nothing here waits or sleeps.
class SlowLink {
 public:
  using Clock = std::chrono::steady_clock;

  explicit SlowLink(const LinkOptions& options);

  void send(LinkPiece piece);
  // The next piece that has arrived, in the order of its direction.
  std::optional<LinkPiece> arrived();
  // How long until the next piece arrives; none when nothing travels.
  std::optional<std::chrono::milliseconds> untilNext() const;
  // Nothing travels.
  bool idle() const { return toScreen_.empty() && toProgram_.empty(); }

 private:
  struct Travelling {
    Clock::time_point at;
    LinkPiece piece;
  };
  Clock::time_point arrival(Clock::time_point& lastOfItsWay);

  LinkOptions options_;
  std::mt19937 random_;
  std::deque<Travelling> toScreen_;
  std::deque<Travelling> toProgram_;
  Clock::time_point lastToScreen_{};
  Clock::time_point lastToProgram_{};
};

}  // namespace zvalue::screen
