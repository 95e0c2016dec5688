// Turns the bytes a terminal sends into keys: characters in code page 866, control keys, the
// Esc key, and whole escape sequences of keys that have no character code.
#pragma once

#include <cstddef>
#include <span>

#include "console/console_charset.h"

namespace zvalue {

struct Key {
  enum Kind {
    character,  // code: a code page 866 character, 32 to 255
    control,    // code: 0 to 31 or 127, as the terminal sent it
    escape,     // the Esc key alone
    sequence,   // a key without a character code (arrows, function keys, Alt+key)
    unmapped,   // a character that code page 866 lacks, or bytes that are no character
  };
  Kind kind = unmapped;
  unsigned char code = 0;
};

struct DecodedKey {
  Key key;
  // The bytes the key took; 0 when the bytes may be the start of a longer key and more are
  // needed to tell.
  std::size_t length = 0;
};

// Decodes the first key of bytes (not empty). With complete set, no further bytes are coming
// soon, so a prefix is taken as it stands: a lone Esc is the Esc key, a cut sequence is one key.
DecodedKey decodeKey(std::span<const unsigned char> bytes, const Charset& charset, bool complete);

}  // namespace zvalue
