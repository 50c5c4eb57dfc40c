#pragma once
// What a launcher run by an end-to-end test left, and the wait for a state
// of it, shared by the command-line tests.

#include <chrono>
#include <string>
#include <thread>

struct Outcome {
  int exit_code = -1;  // -1: did not end by itself
  std::string output;
  std::string errors;
};

/// Waits until `done` holds, polling, up to a generous bound.
template <class Condition>
bool WaitFor(Condition done) {
  for (int i = 0; i < 1500; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}
