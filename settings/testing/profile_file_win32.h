#pragma once
// An INI file read and written in the tests by the system's own profile
// functions, independently of the launcher's settings engine.

#include <windows.h>

#include <string>

/// The value of `key` in `section` of the file `path`, or "<missing>".
inline std::string ProfileValue(const std::string& path, const char* section, const char* key) {
  char buffer[2048];
  DWORD length =
      GetPrivateProfileStringA(section, key, "<missing>", buffer, sizeof buffer, path.c_str());
  return std::string(buffer, length);
}

/// Writes `value` as `key` in `section` of the file `path`.
inline bool WriteProfileValue(const std::string& path, const char* section, const char* key,
                              const std::string& value) {
  return WritePrivateProfileStringA(section, key, value.c_str(), path.c_str()) != FALSE;
}
