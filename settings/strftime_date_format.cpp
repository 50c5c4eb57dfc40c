#include "settings/strftime_date_format.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace {

// One piece of a C library date format: a format code such as "dd", or one
// byte of literal text.
struct Piece {
  bool is_code = false;
  std::string code;
  char literal = 0;
};

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSingleByte(char c) { return static_cast<unsigned char>(c) < 0x80; }

// Blanks, control characters, letters, digits and the bytes of multi-byte
// characters cannot stand alone between the numbers of a date.
bool CanSeparate(char c) {
  return IsSingleByte(c) && c > ' ' && c != 0x7F && !IsAsciiLetter(c) && !IsAsciiDigit(c);
}

// The format code of one conversion, or nothing for conversions that have no
// counterpart; unpadded asks for the number without a leading zero.
std::string CodeOf(char conversion, bool unpadded) {
  switch (conversion) {
    case 'd':
      return unpadded ? "d" : "dd";
    case 'e':
      return "d";
    case 'm':
      return unpadded ? "m" : "mm";
    case 'y':
      return "yy";
    case 'Y':
      return "yyyy";
    case 'b':
    case 'h':
      return "mmm";
    case 'B':
      return "mmmm";
    case 'a':
      return "ddd";
    case 'A':
      return "dddd";
    default:
      return "";
  }
}

void Split(std::string_view d_fmt, std::vector<Piece>& pieces) {
  std::size_t pos = 0;
  while (pos < d_fmt.size()) {
    const char c = d_fmt[pos++];
    if (c != '%') {
      pieces.push_back(Piece{false, "", c});
      continue;
    }
    // Flags, a field width and the E or O modifier may come between the %
    // and the conversion; of them only "-" (no padding) changes the code.
    bool unpadded = false;
    while (pos < d_fmt.size() &&
           std::string_view("_-0^#").find(d_fmt[pos]) != std::string_view::npos) {
      unpadded = unpadded || d_fmt[pos] == '-';
      ++pos;
    }
    while (pos < d_fmt.size() && IsAsciiDigit(d_fmt[pos])) ++pos;
    if (pos < d_fmt.size() && (d_fmt[pos] == 'E' || d_fmt[pos] == 'O')) ++pos;
    if (pos == d_fmt.size()) break;

    const char conversion = d_fmt[pos++];
    if (conversion == '%') {
      pieces.push_back(Piece{false, "", '%'});
    } else if (conversion == 'D') {
      Split("%m/%d/%y", pieces);
    } else if (conversion == 'F') {
      Split("%Y-%m-%d", pieces);
    } else if (std::string code = CodeOf(conversion, unpadded); !code.empty()) {
      pieces.push_back(Piece{true, code, 0});
    }
  }
}

// The first literal between the first and the last code that can act as the
// date separator.
std::optional<char> SeparatorOf(const std::vector<Piece>& pieces) {
  std::size_t first_code = pieces.size(), last_code = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (!pieces[i].is_code) continue;
    if (first_code == pieces.size()) first_code = i;
    last_code = i;
  }
  for (std::size_t i = first_code + 1; i < last_code; ++i) {
    if (!pieces[i].is_code && CanSeparate(pieces[i].literal)) return pieces[i].literal;
  }
  return std::nullopt;
}

// Builds the short date format, quoting literal text that would otherwise be
// taken for codes, quotes or the separator.
class FormatWriter {
 public:
  void Code(const std::string& code) {
    CloseQuote();
    // Two codes of the same letter side by side would run together into one
    // longer code; an empty quote keeps them apart.
    if (!format_.empty() && format_.back() == code.front()) format_ += "\"\"";
    format_ += code;
  }

  void Literal(char c, char separator) {
    if (c == separator) {
      CloseQuote();
      format_ += '/';
    } else if (c == '"') {
      CloseQuote();
      format_ += "'\"'";
    } else if (IsAsciiLetter(c) || c == '/' || c == '\'') {
      if (!quoting_) format_ += '"';
      quoting_ = true;
      format_ += c;
    } else {
      CloseQuote();
      format_ += c;
    }
  }

  std::string Finish() {
    CloseQuote();
    return format_;
  }

 private:
  void CloseQuote() {
    if (quoting_) format_ += '"';
    quoting_ = false;
  }

  std::string format_;
  bool quoting_ = false;
};

}  // namespace

ShortDateSettings ShortDateSettingsFromStrftime(std::string_view d_fmt) {
  std::vector<Piece> pieces;
  Split(d_fmt, pieces);

  ShortDateSettings settings;
  bool has_code = false;
  for (const Piece& piece : pieces) has_code = has_code || piece.is_code;
  if (!has_code) return settings;

  settings.date_separator = SeparatorOf(pieces).value_or('/');
  FormatWriter writer;
  for (const Piece& piece : pieces) {
    if (piece.is_code)
      writer.Code(piece.code);
    else
      writer.Literal(piece.literal, settings.date_separator);
  }
  settings.short_date_format = writer.Finish();
  return settings;
}
