#include "settings/ini_file_text_posix.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// UTF-16 is read and written in pieces of this size.
constexpr std::size_t kPiece = 1 << 20;

bool ReadAt(Disk& disk, int fd, char* into, std::size_t size, off_t at, std::size_t& got) {
  got = 0;
  while (got < size) {
    ssize_t n = ::pread(fd, into + got, size - got, at + static_cast<off_t>(got));
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      return false;
    }
  }
  disk.traffic.bytes_read += got;
  return true;
}

// Reads an 8-bit file whose first bytes, `start`, are read already.
bool ReadBytes(Disk& disk, int fd, off_t size, std::string_view start, std::string& text) {
  // Room for the changes of a start, so that they are made in place.
  std::size_t expected = std::max(static_cast<std::size_t>(size), start.size());
  text.reserve(expected + expected / 16 + 4096);
  text.resize(expected);
  start.copy(text.data(), start.size());
  std::size_t got = 0;
  if (!ReadAt(disk, fd, text.data() + start.size(), expected - start.size(),
              static_cast<off_t>(start.size()), got)) {
    return false;
  }
  got += start.size();
  text.resize(got);
  if (got < expected) return true;
  // The file may have grown since its size was taken.
  return AppendFrom(disk, fd, static_cast<off_t>(got), text);
}

bool ReadUtf16(Disk& disk, int fd, off_t size, FileText& content) {
  content.text.reserve(static_cast<std::size_t>(size) / 2 + static_cast<std::size_t>(size) / 32 +
                       4096);
  Utf16Decoder decoder(content.encoding);
  std::string piece(kPiece, '\0');
  std::size_t got = 0;
  for (off_t at = 2;; at += static_cast<off_t>(got)) {
    if (!ReadAt(disk, fd, piece.data(), piece.size(), at, got)) return false;
    if (got == 0) break;
    decoder.Decode(std::string_view(piece.data(), got), content.text);
  }
  content.odd_byte = decoder.Finish(content.text);
  return true;
}

}  // namespace

bool AppendFrom(Disk& disk, int fd, off_t at, std::string& bytes) {
  char chunk[65536];
  std::size_t got = 0;
  for (;; at += static_cast<off_t>(got)) {
    if (!ReadAt(disk, fd, chunk, sizeof chunk, at, got)) return false;
    if (got == 0) return true;
    bytes.append(chunk, got);
  }
}

bool ReadFileText(Disk& disk, int fd, off_t size, FileText& content) {
  char mark[2];
  std::size_t got = 0;
  if (!ReadAt(disk, fd, mark, sizeof mark, 0, got)) return false;
  content.encoding = DetectFileEncoding(std::string_view(mark, got));
  bool ok = content.encoding == FileEncoding::kBytes
                ? ReadBytes(disk, fd, size, std::string_view(mark, got), content.text)
                : ReadUtf16(disk, fd, size, content);
  if (!ok) return false;
  content.index = IniIndex(content.text);
  return true;
}

bool WriteAt(Disk& disk, int fd, std::string_view bytes, off_t at) {
  while (!bytes.empty()) {
    ssize_t put = ::pwrite(fd, bytes.data(), bytes.size(), at);
    if (put > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(put));
      at += put;
      disk.traffic.bytes_written += static_cast<std::uint64_t>(put);
    } else if (put < 0 && errno != EINTR) {
      return false;
    }
  }
  return true;
}

std::optional<off_t> WriteText(Disk& disk, int fd, const FileText& content, const IniEdit& edit,
                               off_t base) {
  std::string_view text = content.text;
  const std::string_view pieces[] = {text.substr(0, edit.begin), edit.insert,
                                     text.substr(edit.end)};
  off_t at = base;
  if (content.encoding == FileEncoding::kBytes) {
    for (std::string_view piece : pieces) {
      if (!WriteAt(disk, fd, piece, at)) return std::nullopt;
      at += static_cast<off_t>(piece.size());
    }
    return at - base;
  }
  if (!WriteAt(disk, fd, ByteOrderMark(content.encoding), at)) return std::nullopt;
  at += static_cast<off_t>(ByteOrderMark(content.encoding).size());
  std::string encoded;
  for (std::string_view piece : pieces) {
    while (!piece.empty()) {
      // A cut inside a UTF-8 sequence would spoil it: cut before its lead byte.
      std::size_t take = std::min(piece.size(), kPiece / 2);
      while (take < piece.size() && take > 0 &&
             (static_cast<unsigned char>(piece[take]) & 0xC0) == 0x80) {
        --take;
      }
      if (take == 0) take = piece.size();
      EncodeUtf16(piece.substr(0, take), content.encoding, encoded);
      piece.remove_prefix(take);
      if (!WriteAt(disk, fd, encoded, at)) return std::nullopt;
      at += static_cast<off_t>(encoded.size());
      encoded.clear();
    }
  }
  if (content.odd_byte) {
    if (!WriteAt(disk, fd, std::string_view(&*content.odd_byte, 1), at)) return std::nullopt;
    ++at;
  }
  return at - base;
}

void TextOfBytes(std::string bytes, FileText& content) {
  content.encoding = DetectFileEncoding(std::string_view(bytes).substr(0, 2));
  if (content.encoding == FileEncoding::kBytes) {
    content.text = std::move(bytes);
  } else {
    Utf16Decoder decoder(content.encoding);
    decoder.Decode(std::string_view(bytes).substr(2), content.text);
    content.odd_byte = decoder.Finish(content.text);
  }
  content.index = IniIndex(content.text);
}

std::optional<IniEdit> EditOf(const FileText& content, std::string_view section,
                              std::string_view key, std::string_view value) {
  if (content.encoding == FileEncoding::kBytes) {
    return content.index.EditFor(content.text, section, key, value);
  }
  return content.index.EditFor(content.text, ValidUtf8(section), ValidUtf8(key), ValidUtf8(value));
}

void Follow(FileText& content, const IniEdit& edit) {
  ApplyIniEdit(content.text, edit);
  content.index.Follow(content.text, edit);
}
