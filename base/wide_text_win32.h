#pragma once
// Text at the edge of the wide (UTF-16) functions of Windows. The program
// keeps two kinds of text in its strings there: paths and what it shows in
// message boxes and on the console are UTF-8, so that any file name can be
// spelled; settings values and the texts of edit boxes are in the ANSI code
// page, as the file holds them and as the shell is handed them.

#include <string>
#include <string_view>

/// UTF-8 to UTF-16; a byte of no valid sequence becomes U+FFFD.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

/// The ANSI code page to UTF-16 and back, as the A functions of Windows
/// convert; a character the code page cannot spell becomes its best fit or "?".
std::wstring WideFromAnsi(std::string_view text);
std::string AnsiFromWide(std::wstring_view text);
