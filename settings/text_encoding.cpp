/*
 * Converts text between UTF-16 bytes and UTF-8 strings, and repairs or trims UTF-8. Decoding is
 * stateful: Decode joins bytes into code units, Put joins surrogate pairs into code points, and
 * AppendUtf8 writes them. An odd byte or a waiting high surrogate lives on between calls, so
 * Finish has to follow the last piece. EncodeUtf16 and ValidUtf8 instead walk a whole text with
 * ReadSequence, whose length says how far to advance even on bad input. They part ways on lone
 * surrogates: the first keeps them, the second replaces them.
 */
#include "settings/text_encoding.h"

#include <cstdint>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Surrogate values are not refused: they come out in three bytes, as 0xD800 gives ED A0 80. Put
// and Finish rely on this to keep lone halves.
void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// One UTF-8 sequence at the start of `text` (which is not empty).
struct Sequence {
  char32_t code_point;
  std::size_t length;  // for an invalid sequence: its longest valid beginning, at least 1
  bool valid;
};

// The lead byte fixes the length and narrows the second byte's range, which shuts out overlong
// forms (after E0 and F0), values above U+10FFFF (after F4) and, unless allowed, surrogates (after
// ED). `text` must not be empty.
Sequence ReadSequence(std::string_view text, bool surrogates_allowed) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t length;
  char32_t value;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  // C0 and C1 are left out because they could only begin overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED && !surrogates_allowed) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {kReplacement, 1, false};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= text.size()) return {kReplacement, i, false};
    unsigned char next = byte(i);
    unsigned char min = i == 1 ? low : 0x80, max = i == 1 ? high : 0xBF;
    // The offending byte is not counted, so the caller reads it afresh: E2 82 followed by "x"
    // gives length 2, and "x" survives.
    if (next < min || next > max) return {kReplacement, i, false};
    value = (value << 6) | (next & 0x3F);
  }
  return {value, length, true};
}

void PutUnit(char16_t unit, bool big_endian, std::string& out) {
  char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
  if (big_endian) {
    out.push_back(high);
    out.push_back(low);
  } else {
    out.push_back(low);
    out.push_back(high);
  }
}

}  // namespace

FileEncoding DetectFileEncoding(std::string_view first_bytes) {
  // substr clamps to the text's end, so input shorter than two bytes simply compares unequal.
  if (first_bytes.substr(0, 2) == "\xFF\xFE") return FileEncoding::kUtf16Le;
  if (first_bytes.substr(0, 2) == "\xFE\xFF") return FileEncoding::kUtf16Be;
  return FileEncoding::kBytes;
}

std::string_view ByteOrderMark(FileEncoding encoding) {
  switch (encoding) {
    case FileEncoding::kUtf16Le:
      return "\xFF\xFE";
    case FileEncoding::kUtf16Be:
      return "\xFE\xFF";
    case FileEncoding::kBytes:
      break;
  }
  return {};
}

void Utf16Decoder::Put(char16_t unit, std::string& out) {
  if (high_surrogate_) {
    char16_t high = *high_surrogate_;
    high_surrogate_.reset();
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      AppendUtf8(0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (unit - 0xDC00), out);
      return;
    }
    AppendUtf8(high, out);  // a lone high surrogate, kept in its three-byte form
  }
  // Also reached after a lone high surrogate was written, so a second high one starts waiting in
  // its turn.
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    high_surrogate_ = unit;
  } else {
    AppendUtf8(unit, out);
  }
}

void Utf16Decoder::Decode(std::string_view bytes, std::string& out) {
  std::size_t i = 0;
  auto unit_of = [&](unsigned char first, unsigned char second) {
    return static_cast<char16_t>(big_endian_ ? (first << 8) | second : (second << 8) | first);
  };
  // The byte left over is the first half of its unit, so it must be joined before the rest is
  // paired. An empty piece leaves it waiting.
  if (odd_byte_ && !bytes.empty()) {
    Put(unit_of(*odd_byte_, static_cast<unsigned char>(bytes[0])), out);
    odd_byte_.reset();
    i = 1;
  }
  for (; i + 1 < bytes.size(); i += 2) {
    Put(unit_of(static_cast<unsigned char>(bytes[i]), static_cast<unsigned char>(bytes[i + 1])),
        out);
  }
  if (i < bytes.size()) odd_byte_ = static_cast<unsigned char>(bytes[i]);
}

std::optional<char> Utf16Decoder::Finish(std::string& out) {
  if (high_surrogate_) AppendUtf8(*high_surrogate_, out);
  high_surrogate_.reset();
  std::optional<char> odd;
  if (odd_byte_) odd = static_cast<char>(*odd_byte_);
  odd_byte_.reset();
  return odd;
}

void EncodeUtf16(std::string_view text, FileEncoding encoding, std::string& out) {
  bool big_endian = encoding == FileEncoding::kUtf16Be;
  // Twice the length is enough: one to three UTF-8 bytes make one unit of two bytes, and four make
  // two units.
  out.reserve(out.size() + 2 * text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {  // the common case, without the general decoder
      PutUnit(c, big_endian, out);
      ++i;
      continue;
    }
    // `valid` needs no check here, as an invalid sequence already carries U+FFFD as its code
    // point.
    Sequence sequence = ReadSequence(text.substr(i), /*surrogates_allowed=*/true);
    i += sequence.length;
    char32_t value = sequence.code_point;
    if (value >= 0x10000) {
      // 0x1F600 leaves 0xF600, whose upper bits 0x3D give D83D and lower ten bits 0x200 give DE00.
      value -= 0x10000;
      PutUnit(static_cast<char16_t>(0xD800 + (value >> 10)), big_endian, out);
      PutUnit(static_cast<char16_t>(0xDC00 + (value & 0x3FF)), big_endian, out);
    } else {
      PutUnit(static_cast<char16_t>(value), big_endian, out);
    }
  }
}

std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      out.push_back(text[i++]);
      continue;
    }
    // Surrogates are allowed so that one is read as a single three-byte sequence and replaced
    // once; refused, its three bytes would each become a replacement.
    Sequence sequence = ReadSequence(text.substr(i), /*surrogates_allowed=*/true);
    if (sequence.valid && !IsSurrogate(sequence.code_point)) {
      out.append(text.substr(i, sequence.length));
    } else {
      AppendUtf8(kReplacement, out);
    }
    i += sequence.length;
  }
  return out;
}

std::size_t WholeUtf8Length(std::string_view text) {
  // A sequence is at most 4 bytes: look at the last lead byte among them.
  std::size_t end = text.size();
  for (std::size_t back = 1; back <= 4 && back <= end; ++back) {
    unsigned char c = static_cast<unsigned char>(text[end - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte
    if (c < 0x80) return end;
    std::size_t needed = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    // With "a" F0 9F 98 the lead is found at back = 3 but needs 4 bytes, so the length is 4 - 3 =
    // 1. The bytes are not otherwise validated.
    return needed > back ? end - back : end;
  }
  return end;
}
