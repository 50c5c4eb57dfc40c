#pragma once
// A text written for a console, as a message box shows it. The console's
// text is broken by hand to fit 80 columns and lines up its columns with
// blanks; a message box breaks its lines itself, to its own width, in a
// proportional font, where neither holds.

#include <string>

/// `console_text` with its hand-made breaks and columns undone, so that the
/// box wraps it well:
/// - a line that begins with four blanks or more continues the line before
///   it: the two are joined with one blank;
/// - a line's leading blanks are dropped;
/// - in a line of an option (one that begins with "-"), the blanks between
///   the option and its description become " - ";
/// - line breaks at the end are dropped.
/// Every other line break stays, and no word is changed.
std::string BoxText(const std::string& console_text);
