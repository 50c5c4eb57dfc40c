#pragma once
// The end-to-end tests' check of how a launcher ended. When it fails it
// shows what says why: the launcher's standard error and its settings file
// as the launcher left them.

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

/// The whole of `file`, or nothing when it cannot be read.
inline std::optional<std::string> TextOfFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

/// Passes when the launcher ended by itself with `expected`. `exit_code`:
/// none, or below zero, when it had not ended by itself (and was ended);
/// `standard_error`: what it wrote there, none where it had no standard
/// error of its own (started as from the desktop, on Windows).
inline ::testing::AssertionResult LauncherEndedWith(
    long long expected, std::optional<long long> exit_code,
    const std::optional<std::string>& standard_error, const std::string& settings_file) {
  const bool ended = exit_code && *exit_code >= 0;
  if (ended && *exit_code == expected) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  if (ended) {
    failure << "the launcher ended with exit code " << *exit_code << ", not " << expected;
  } else {
    failure << "the launcher did not end by itself (exit code " << expected << " expected)";
  }
  failure << "\n--- its standard error:\n";
  if (!standard_error) {
    failure << "(it had none)\n";
  } else {
    failure << (standard_error->empty() ? "(empty)\n" : *standard_error);
    if (!standard_error->empty() && standard_error->back() != '\n') failure << "\n";
  }
  failure << "--- its settings file " << settings_file << ":\n";
  const std::optional<std::string> settings = TextOfFile(settings_file);
  if (!settings) {
    failure << "(none)\n";
  } else {
    failure << (settings->empty() ? "(empty)\n" : *settings);
    if (!settings->empty() && settings->back() != '\n') failure << "\n";
  }
  return failure << "---";
}
