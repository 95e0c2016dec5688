// Turns the bytes a terminal sends into keys: characters in code page 866, control keys, the
// Esc key, and whole escape sequences of keys that have no character code.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <optional>
#include <span>

#include "charset/charset.h"

namespace zvalue::console {

// How long the bytes of one key may lie apart: the rest of an escape sequence, the LF after a
// CR. A lone Esc takes effect after this wait.
inline constexpr int kSequenceWaitMs = 100;

struct Key {
  enum Kind {
    character,  // code: a code page 866 character, 32 to 255
    control,    // code: 0 to 31 or 127, as the terminal sent it
    escape,     // the Esc key alone
    sequence,   // a key without a character code (arrows, function keys, Alt+key)
    unmapped,   // a control character outside ASCII (C1), which puts nothing
  };
  Kind kind = unmapped;
  unsigned char code = 0;
};

// The cell that stands in the line for a typed character that code page 866 lacks, and for
// bytes that are no character: one visible cell, no digit, so the line read is the line shown
// and a number with it in is refused.
inline constexpr unsigned char kNotShown = 0xfe;  // ■

// The key of a typed character by its code point: its code page 866 character; U+2212 MINUS
// SIGN the minus '-'; a C0 control, DEL or a C1 control the control key or nothing; any other
// character kNotShown.
Key keyOfCodePoint(char32_t codePoint);

struct DecodedKey {
  Key key;
  // The bytes the key took; 0 when the bytes may be the start of a longer key and more are
  // needed to tell.
  std::size_t length = 0;
  // For an Esc key followed by one more key: the length of both, which a terminal sends as
  // Alt+key when they are all it sends at once.
  std::size_t altLength = 0;
};

// Decodes the first key of bytes (not empty) by its form alone. With complete set, no further
// bytes are coming soon, so a prefix is taken as it stands: a lone Esc is the Esc key, a cut
// sequence is one key.
DecodedKey decodeKey(std::span<const unsigned char> bytes, const Charset& charset, bool complete);

// The bytes of successive reads from the terminal and the keys they make. A key is told by its
// bytes wherever the reads happen to split them; the reads matter only where the bytes alone
// cannot tell: ESC and one key are Alt+key (dropped as a key without a character) when a read
// began with the ESC and the key, and the key ended its read, else the Esc key and then that
// key.
class KeyStream {
 public:
  static constexpr std::size_t kCapacity = 4096;

  // Room for the next read behind the bytes still waiting; empty only when the waiting bytes
  // fill the whole buffer.
  std::span<unsigned char> room();
  // The last read put count bytes into room(). afterPause: it came more than the sequence wait
  // after the read before it, so an LF in front of it is no part of an earlier CR.
  void received(std::size_t count, bool afterPause);
  // The sequence wait has passed without further bytes: what waits is taken as it stands.
  void pause() { quiet_ = true; }

  // The first whole key, taken from the waiting bytes; none when nothing waits or when the
  // bytes may begin a longer key and the wait has not passed.
  std::optional<Key> next(const Charset& charset);

  bool empty() const { return begin_ == end_; }
  // Takes the terminal's first answer to a cursor position query (ESC [ row ; column R) out of
  // the waiting bytes, the keys before and after it left as they are; rows and columns from 1.
  struct CursorReport {
    int row;
    int column;
  };
  std::optional<CursorReport> takeCursorReport();
  // The waiting bytes are the start of such an answer, ESC [ and a digit at least, and no more.
  bool beginsCursorReport() const;
  // Drops every waiting byte.
  void clear();

 private:
  bool readBoundaryAt(std::size_t at) const { return at == end_ || readStarts_[at]; }

  std::array<unsigned char, kCapacity> bytes_{};
  std::bitset<kCapacity> readStarts_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool quiet_ = false;
  // A CR was taken as the last byte there was: an LF that comes next within the wait is part
  // of the same Enter.
  bool crTaken_ = false;
};

}  // namespace zvalue::console
