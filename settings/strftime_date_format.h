#pragma once
// Turns a C library date format, in strftime's %-conversions (the locale's
// D_FMT), into a short date format of format codes and a date separator.

#include <string>
#include <string_view>

struct ShortDateSettings {
  std::string short_date_format = "m/d/yy";
  char date_separator = '/';
};

/// The short date format and date separator that the conversions of d_fmt
/// describe: %d dd, %e d, %m mm, %y yy, %Y yyyy, %b and %h mmm, %B mmmm,
/// %a ddd, %A dddd, %D and %F as their expansions, %% a literal %; other
/// conversions are dropped. The "-" flag asks for d and m without leading
/// zeros; other flags, widths and the E and O modifiers are passed over.
/// The date separator is the first character between two conversions that
/// is a single-byte, non-blank character other than a letter or digit, '/'
/// when there is none; it is written as "/" in the format. Literal letters
/// are quoted so they never read as codes. A format without any date
/// conversion gives the defaults "m/d/yy" and '/'.
ShortDateSettings ShortDateSettingsFromStrftime(std::string_view d_fmt);
