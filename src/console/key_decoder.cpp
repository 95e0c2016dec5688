// Key decoding: the keys the console takes from the terminal, each whole sequence as one key.
// Sequences are recognised by their form, not from a list of known keys:
//   characters              UTF-8 or the locale's charset, to code page 866; U+2212 MINUS
//                           SIGN is '-'; a character that code page 866 lacks, or bytes that
//                           are none, are the one cell ■ (0xFE); C1 controls put nothing
//   CR, LF, CR LF           Enter
//   DEL, BS, other controls as they are (line_editor.cpp says what each does to a line)
//   ESC                     the Esc key, when no further byte comes within 100 ms
//   ESC [ params final      CSI (xterm, tmux, screen, the Linux console: arrows, function keys,
//                           with modifiers), params 0x30-0x3F and final 0x20-0x7E (0x20-0x2F
//                           too, for rxvt's "$" forms); dropped
//   ESC [ [ letter          the Linux console's F1-F5, dropped
//   ESC O params final      SS3 (application cursor keys, F1-F4), dropped
//   ESC ESC [ or ESC ESC O  Alt with a CSI or SS3 key (ESC ESC [ A is Alt+Up), dropped
//   ESC key                 Alt+key when one read brings just these (KeyStream), dropped; else
//                           Esc, then key
//   FS (Ctrl-\)             the break key, which the console looks for in every read
//   ESC [ row ; column R    the terminal's answer to a cursor position query, taken out of the
//                           keys by the console that asked (KeyStream::takeCursorReport), also
//                           when it comes late; one that nobody awaits is a CSI key, dropped
// A sequence ends early at a byte that cannot belong to it; that byte starts the next key. The
// bytes of one key may come in several reads up to 100 ms apart, as over a slow link.
#include "console/key_decoder.h"

#include <cstring>

#include "charset/utf8.h"

namespace zvalue::console {
namespace {

constexpr unsigned char kEsc = 0x1b;
constexpr char32_t kMinusSign = 0x2212;
constexpr Key kNotShownKey{Key::character, kNotShown};

bool isParameter(unsigned char b) {
  return b >= 0x30 && b <= 0x3f;
}
bool isFinal(unsigned char b) {
  return b >= 0x20 && b <= 0x7e && !isParameter(b);
}
bool introducesSequence(unsigned char b) {
  return b == '[' || b == 'O';
}

DecodedKey sequenceOf(std::size_t length) {
  return {Key{Key::sequence, 0}, length};
}
DecodedKey needMore() {
  return {};
}

// CSI and SS3 from their introducing ESC on: ESC [ [ letter, or ESC [|O params final.
DecodedKey decodeSequence(std::span<const unsigned char> bytes, bool complete) {
  if (bytes.size() == 2) return complete ? sequenceOf(2) : needMore();
  if (bytes[1] == '[' && bytes[2] == '[') {
    if (bytes.size() == 3) return complete ? sequenceOf(3) : needMore();
    return sequenceOf(bytes[3] >= 0x40 && bytes[3] <= 0x7e ? 4 : 3);
  }
  std::size_t i = 2;
  while (i < bytes.size() && isParameter(bytes[i])) ++i;
  if (i == bytes.size()) return complete ? sequenceOf(i) : needMore();
  return sequenceOf(isFinal(bytes[i]) ? i + 1 : i);
}

DecodedKey decodeEscape(std::span<const unsigned char> bytes, const Charset& charset,
                        bool complete) {
  constexpr DecodedKey kEscKey{Key{Key::escape, 0}, 1};
  if (bytes.size() == 1) return complete ? kEscKey : needMore();
  if (introducesSequence(bytes[1])) return decodeSequence(bytes, complete);
  std::size_t following;
  if (bytes[1] == kEsc) {
    // Alt with a sequence, or ESC ESC.
    if (bytes.size() == 2 && !complete) return needMore();
    if (bytes.size() > 2 && introducesSequence(bytes[2])) {
      const DecodedKey alted = decodeSequence(bytes.subspan(1), complete);
      return alted.length == 0 ? needMore() : sequenceOf(1 + alted.length);
    }
    following = 1;
  } else {
    following = decodeKey(bytes.subspan(1), charset, complete).length;
    if (following == 0) return needMore();
  }
  DecodedKey key = kEscKey;
  key.altLength = 1 + following;
  return key;
}

// A character of a UTF-8 terminal, which may come in several reads.
DecodedKey decodeUtf8Key(std::span<const unsigned char> bytes, bool complete) {
  const Utf8Sequence sequence = decodeUtf8(bytes.data(), bytes.size());
  if (sequence.status == Utf8Sequence::cut && !complete) return needMore();
  if (sequence.status != Utf8Sequence::character) return {kNotShownKey, sequence.length};
  return {keyOfCodePoint(sequence.codePoint), sequence.length};
}

}  // namespace

Key keyOfCodePoint(char32_t codePoint) {
  if (codePoint < 0x20 || codePoint == 0x7f) {
    return {Key::control, static_cast<unsigned char>(codePoint)};
  }
  if (codePoint >= 0x80 && codePoint < 0xa0) return {Key::unmapped, 0};
  if (codePoint == kMinusSign) return {Key::character, '-'};
  const unsigned char byte = cp866OfCodePoint(codePoint);
  return byte != 0 ? Key{Key::character, byte} : kNotShownKey;
}

DecodedKey decodeKey(std::span<const unsigned char> bytes, const Charset& charset, bool complete) {
  const unsigned char b = bytes[0];
  if (b == kEsc) return decodeEscape(bytes, charset, complete);
  // Terminals that send CR LF for Enter: one key. (KeyStream joins them across reads too.)
  if (b == '\r' && bytes.size() > 1 && bytes[1] == '\n') return {Key{Key::control, b}, 2};
  if (b < 0x20 || b == 0x7f) return {Key{Key::control, b}, 1};
  if (b < 0x80) return {Key{Key::character, b}, 1};
  if (charset.utf8) return decodeUtf8Key(bytes, complete);
  const unsigned char byte = charset.fromTerminal[b];
  if (byte != 0) return {Key{Key::character, byte}, 1};
  const bool c1Control = b < 0xa0 && (charset.c1Controls >> (b - 0x80) & 1) != 0;
  return {c1Control ? Key{Key::unmapped, 0} : kNotShownKey, 1};
}

std::span<unsigned char> KeyStream::room() {
  if (begin_ == end_) {
    begin_ = end_ = 0;
    readStarts_.reset();
  } else if (end_ == kCapacity && begin_ > 0) {
    std::memmove(bytes_.data(), bytes_.data() + begin_, end_ - begin_);
    readStarts_ >>= begin_;
    end_ -= begin_;
    begin_ = 0;
  }
  return std::span<unsigned char>(bytes_).subspan(end_);
}

void KeyStream::received(std::size_t count, bool afterPause) {
  if (count == 0) return;
  const bool joinsCr = crTaken_ && !afterPause && begin_ == end_ && bytes_[end_] == '\n';
  crTaken_ = false;
  quiet_ = false;
  readStarts_.set(end_);
  end_ += count;
  if (joinsCr) {
    ++begin_;
    if (begin_ < end_) readStarts_.set(begin_);
  }
}

std::optional<Key> KeyStream::next(const Charset& charset) {
  if (empty()) return std::nullopt;
  const std::span<const unsigned char> waiting(bytes_.data() + begin_, end_ - begin_);
  const DecodedKey decoded = decodeKey(waiting, charset, quiet_);
  if (decoded.length == 0) return std::nullopt;
  Key key = decoded.key;
  std::size_t length = decoded.length;
  // Alt+key: a read began with the ESC, the key begins in the same read and ends it (its own
  // bytes may be split further). A key that comes in a read of its own is no part of the ESC.
  if (decoded.altLength != 0 && readStarts_[begin_] && !readStarts_[begin_ + 1] &&
      readBoundaryAt(begin_ + decoded.altLength)) {
    key = Key{Key::sequence, 0};
    length = decoded.altLength;
  }
  begin_ += length;
  crTaken_ = key.kind == Key::control && key.code == '\r' && length == 1 && empty();
  return key;
}

std::optional<KeyStream::CursorReport> KeyStream::takeCursorReport() {
  for (std::size_t at = begin_; at + 6 <= end_; ++at) {
    if (bytes_[at] != kEsc || bytes_[at + 1] != '[') continue;
    int numbers[2] = {0, 0};
    int which = 0;
    bool digits = false;
    std::size_t i = at + 2;
    for (; i < end_; ++i) {
      const unsigned char b = bytes_[i];
      if (b >= '0' && b <= '9' && numbers[which] < 100000) {
        numbers[which] = numbers[which] * 10 + (b - '0');
        digits = true;
      } else if (b == ';' && which == 0 && digits) {
        which = 1;
        digits = false;
      } else {
        break;
      }
    }
    if (i == end_ || bytes_[i] != 'R' || which != 1 || !digits) continue;
    // The bytes after it move up; one that followed it in its read takes its read start.
    const std::size_t length = i + 1 - at;
    const bool readStarted = readStarts_[at] || readStarts_[at + length];
    std::memmove(bytes_.data() + at, bytes_.data() + at + length, end_ - at - length);
    std::bitset<kCapacity> below;
    for (std::size_t k = 0; k < at; ++k) below[k] = readStarts_[k];
    readStarts_ = below | ((readStarts_ >> (at + length)) << at);
    end_ -= length;
    if (at < end_) readStarts_[at] = readStarted;
    return CursorReport{numbers[0], numbers[1]};
  }
  return std::nullopt;
}

bool KeyStream::beginsCursorReport() const {
  if (end_ - begin_ < 3 || bytes_[begin_] != kEsc || bytes_[begin_ + 1] != '[') return false;
  bool separated = false;
  for (std::size_t i = begin_ + 2; i < end_; ++i) {
    const unsigned char b = bytes_[i];
    if (b == ';' && !separated && bytes_[i - 1] != '[') {
      separated = true;
    } else if (b < '0' || b > '9') {
      return false;
    }
  }
  return true;
}

void KeyStream::clear() {
  begin_ = end_ = 0;
  readStarts_.reset();
  quiet_ = false;
  crTaken_ = false;
}

}  // namespace zvalue::console
