#pragma once
// Waiting for a state in the Windows end-to-end tests: polled, up to a bound
// long enough for the slowest wine start, reached only when something is
// wrong.

#include <windows.h>

#include <functional>

inline constexpr DWORD kPatience = 60000;

/// Polls `condition` until it holds (true) or kPatience has passed (false).
inline bool WaitUntil(const std::function<bool()>& condition) {
  DWORD start = GetTickCount();
  while (!condition()) {
    if (GetTickCount() - start > kPatience) return false;
    Sleep(50);
  }
  return true;
}
