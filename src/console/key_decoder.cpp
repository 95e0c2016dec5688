// Key decoding. Sequences are recognised by their form, not from a list of known keys:
//   ESC [ params final      CSI (xterm, tmux, screen, the Linux console), params 0x30-0x3F and
//                           final 0x20-0x7E (0x20-0x2F too, for rxvt's "$" forms)
//   ESC [ [ letter          the Linux console's F1-F5
//   ESC O params final      SS3 (application cursor keys, F1-F4)
//   ESC key                 Alt+key, where key is any key including a sequence (ESC ESC [ A)
// A sequence ends early at a byte that cannot belong to it; that byte starts the next key.
#include "console/key_decoder.h"

namespace zvalue {
namespace {

constexpr unsigned char kEsc = 0x1b;

bool isParameter(unsigned char b) {
  return b >= 0x30 && b <= 0x3f;
}
bool isFinal(unsigned char b) {
  return b >= 0x20 && b <= 0x7e && !isParameter(b);
}

DecodedKey sequenceOf(std::size_t length) {
  return {Key{Key::sequence, 0}, length};
}
DecodedKey needMore() {
  return {};
}

// CSI and SS3 after their two introducing bytes.
DecodedKey decodeParameters(std::span<const unsigned char> bytes, bool complete) {
  std::size_t i = 2;
  while (i < bytes.size() && isParameter(bytes[i])) ++i;
  if (i == bytes.size()) return complete ? sequenceOf(i) : needMore();
  return sequenceOf(isFinal(bytes[i]) ? i + 1 : i);
}

// After an Alt prefix (alted), a further ESC is the Esc key itself unless a sequence follows.
DecodedKey decodeEscape(std::span<const unsigned char> bytes, const Charset& charset, bool complete,
                        bool alted) {
  if (bytes.size() == 1) return complete ? DecodedKey{Key{Key::escape, 0}, 1} : needMore();
  if (bytes[1] == '[' && bytes.size() >= 3 && bytes[2] == '[') {
    if (bytes.size() == 3) return complete ? sequenceOf(3) : needMore();
    return sequenceOf(bytes[3] >= 0x40 && bytes[3] <= 0x7e ? 4 : 3);
  }
  if (bytes[1] == '[' || bytes[1] == 'O') return decodeParameters(bytes, complete);
  if (alted) return {Key{Key::escape, 0}, 1};
  const DecodedKey key = bytes[1] == kEsc ? decodeEscape(bytes.subspan(1), charset, complete, true)
                                          : decodeKey(bytes.subspan(1), charset, complete);
  return key.length == 0 ? needMore() : sequenceOf(1 + key.length);
}

DecodedKey decodeUtf8(std::span<const unsigned char> bytes, bool complete) {
  const unsigned char lead = bytes[0];
  std::size_t length;
  char32_t u;
  char32_t least;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2, u = lead & 0x1f, least = 0x80;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3, u = lead & 0x0f, least = 0x800;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4, u = lead & 0x07, least = 0x10000;
  } else {
    return {Key{Key::unmapped, 0}, 1};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i == bytes.size()) return complete ? DecodedKey{Key{Key::unmapped, 0}, i} : needMore();
    if ((bytes[i] & 0xc0) != 0x80) return {Key{Key::unmapped, 0}, i};
    u = (u << 6) | (bytes[i] & 0x3f);
  }
  const unsigned char byte = u < least ? 0 : cp866OfCodePoint(u);
  if (byte == 0) return {Key{Key::unmapped, 0}, length};
  return {Key{Key::character, byte}, length};
}

}  // namespace

DecodedKey decodeKey(std::span<const unsigned char> bytes, const Charset& charset, bool complete) {
  const unsigned char b = bytes[0];
  if (b == kEsc) return decodeEscape(bytes, charset, complete, false);
  // Terminals that send CR LF for Enter send both at once: one key.
  if (b == '\r' && bytes.size() > 1 && bytes[1] == '\n') return {Key{Key::control, b}, 2};
  if (b < 0x20 || b == 0x7f) return {Key{Key::control, b}, 1};
  if (b < 0x80) return {Key{Key::character, b}, 1};
  if (charset.utf8) return decodeUtf8(bytes, complete);
  const unsigned char byte = charset.fromTerminal[b];
  return {byte != 0 ? Key{Key::character, byte} : Key{Key::unmapped, 0}, 1};
}

}  // namespace zvalue
