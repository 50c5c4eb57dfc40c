#pragma once
// What a fuzz target checks besides "no crash": a property that fails is
// reported with its text and ends the run as a crash, so that libFuzzer keeps
// the input that shows it.

#include <cstdio>
#include <cstdlib>
#include <string_view>

/// Ends the run with `what` on standard error when `holds` is false.
inline void Require(bool holds, std::string_view what) {
  if (holds) return;
  std::fprintf(stderr, "property failed: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}
