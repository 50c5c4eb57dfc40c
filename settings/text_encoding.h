#pragma once
// The encodings a settings file comes in, and the conversions between the
// text of a UTF-16 file and UTF-8, the encoding of the program's strings on
// Linux. Pure text work, the same on every platform.
//
// A UTF-16 file's text is held as UTF-8 while it is worked on. A code unit
// that is half of a surrogate pair without its other half is held in the
// three-byte form of its own value (as WTF-8 does), so that encoding the
// text again gives back every code unit that was read.

#include <optional>
#include <string>
#include <string_view>

enum class FileEncoding {
  kBytes,    // 8-bit text, taken byte for byte (a UTF-8 byte-order mark included)
  kUtf16Le,  // UTF-16, little-endian, after the mark FF FE
  kUtf16Be,  // UTF-16, big-endian, after the mark FE FF
};

/// UTF-16 when the bytes start with its byte-order mark; anything else is
/// 8-bit text. UTF-16 without a mark is not recognised: it reads as bytes.
FileEncoding DetectFileEncoding(std::string_view first_bytes);

/// The byte-order mark a file in `encoding` starts with (none for kBytes).
std::string_view ByteOrderMark(FileEncoding encoding);

/// Decodes UTF-16 (without its mark) to UTF-8, piece by piece as the bytes
/// arrive; a code unit or a pair may be split between pieces.
class Utf16Decoder {
 public:
  explicit Utf16Decoder(FileEncoding encoding) : big_endian_(encoding == FileEncoding::kUtf16Be) {}

  /// Appends the UTF-8 of the whole code units in `bytes` (with what was left
  /// over from the piece before) to `out`.
  void Decode(std::string_view bytes, std::string& out);
  /// Ends the text: appends a high surrogate still waiting for its pair, and
  /// gives a last byte that makes no code unit, if there is one.
  std::optional<char> Finish(std::string& out);

 private:
  void Put(char16_t unit, std::string& out);

  bool big_endian_;
  std::optional<unsigned char> odd_byte_;
  std::optional<char16_t> high_surrogate_;
};

/// Appends `text` (UTF-8, lone surrogates in their three-byte form allowed)
/// to `out` as UTF-16 code units in `encoding`, without a mark. A byte that
/// belongs to no valid sequence becomes U+FFFD.
void EncodeUtf16(std::string_view text, FileEncoding encoding, std::string& out);

/// `text` with every byte that belongs to no valid UTF-8 sequence, and every
/// lone surrogate, replaced by U+FFFD; valid text comes back as it was.
std::string ValidUtf8(std::string_view text);

/// The length of `text` without a UTF-8 sequence that is cut off at its end.
std::size_t WholeUtf8Length(std::string_view text);
