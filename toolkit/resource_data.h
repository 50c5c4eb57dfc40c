#pragma once
// Data resources embedded in the executable, by name: the window layouts
// (TFRMMAIN, TFRMNEWUSER) and the pictures (MAINICON as .ico bytes; BBOK,
// BBCANCEL, SPINUP, SPINDOWN as .bmp file bytes; on Linux also the desktop
// entry, tolvane-loader). Linux embeds the files of
// resources/ through a generated source (resource_data_posix.cpp); Windows
// keeps them as resources of the executable (resource_data_win32.cpp, where
// the layouts at least are RCDATA). ResourceData is the same on both
// (resource_data.cpp).

#include <optional>
#include <string>
#include <string_view>

/// The bytes of the resource `name`, valid as long as the program runs;
/// nothing when the executable holds no such resource.
std::optional<std::string_view> FindResourceData(const std::string& name);

/// As FindResourceData, but a missing resource throws EResourceNotFound.
std::string_view ResourceData(const std::string& name);
