// The decision's guard on Windows: a named mutex per settings file, whatever
// the spelling of its path, held against every other thread and process,
// given up by a holder that ends without leaving, and waited for only so
// long.

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <string>
#include <thread>

#include "rotation/decision_guard.h"
#include "settings/testing/temp_dir.h"

namespace {

using namespace std::chrono_literals;

// Long enough to show that the guard is held; the wait ends there.
constexpr auto kShortWait = 100ms;

class DecisionGuardTest : public ::testing::Test {
 protected:
  // Enters the guard on another thread (a mutex is its thread's), which
  // then holds it until told to leave, or ends without leaving.
  class Holder {
   public:
    Holder(const std::string& path, bool leaves)
        : held_(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
          release_(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
          thread_([this, path, leaves] {
            auto guard = SystemDecisionGuard();
            entered_ = guard->Enter(path);
            SetEvent(held_);
            if (!leaves) return;  // ends holding it
            WaitForSingleObject(release_, INFINITE);
            guard->Leave();
          }) {
      WaitForSingleObject(held_, INFINITE);
    }
    ~Holder() {
      Release();
      CloseHandle(held_);
      CloseHandle(release_);
    }
    bool Entered() const { return entered_; }
    void Release() {
      SetEvent(release_);
      if (thread_.joinable()) thread_.join();
    }

   private:
    HANDLE held_;
    HANDLE release_;
    bool entered_ = false;
    std::thread thread_;
  };

  TempDir dir_;
  const std::string settings_ = dir_.File("tolvane-loader.ini");
};

TEST_F(DecisionGuardTest, HeldAgainstAnotherThreadUntilItLeaves) {
  Holder holder(settings_, true);
  ASSERT_TRUE(holder.Entered());
  auto guard = SystemDecisionGuard(kShortWait);
  EXPECT_FALSE(guard->Enter(settings_)) << "held by the other thread";
  holder.Release();
  EXPECT_TRUE(guard->Enter(settings_));
  guard->Leave();
}

TEST_F(DecisionGuardTest, OneGuardPerFileWhateverTheSpellingOfItsPath) {
  Holder holder(settings_, true);
  ASSERT_TRUE(holder.Entered());
  std::string capitals = settings_;
  CharUpperBuffA(capitals.data(), static_cast<DWORD>(capitals.size()));
  EXPECT_FALSE(SystemDecisionGuard(kShortWait)->Enter(capitals));
  auto other = SystemDecisionGuard(kShortWait);
  EXPECT_TRUE(other->Enter(dir_.File("other.ini"))) << "another file has a guard of its own";
  other->Leave();
}

TEST_F(DecisionGuardTest, AHolderThatEndsWithoutLeavingLetsTheNextOneIn) {
  Holder holder(settings_, false);
  ASSERT_TRUE(holder.Entered());
  holder.Release();  // its thread has ended, the mutex abandoned
  auto guard = SystemDecisionGuard(kShortWait);
  EXPECT_TRUE(guard->Enter(settings_));
  guard->Leave();
}

TEST_F(DecisionGuardTest, AStartWaitingWhenTheHolderEndsTakesTheAbandonedGuardAndHoldsIt) {
  // The holder's handle stays open after its thread has ended, as the
  // waiting start's own does, so the mutex lives on, abandoned, whether the
  // waiter was already in its wait or comes to it after the end.
  auto holder = SystemDecisionGuard();
  HANDLE end_holder = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE entered = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread holding([&] {
    if (holder->Enter(settings_)) SetEvent(entered);
    WaitForSingleObject(end_holder, INFINITE);
  });  // ends without leaving
  ASSERT_EQ(WaitForSingleObject(entered, INFINITE), WAIT_OBJECT_0);

  bool waiter_entered = false;
  HANDLE waiter_done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE waiter_leaves = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread waiting([&] {
    auto guard = SystemDecisionGuard(std::chrono::minutes(2));
    waiter_entered = guard->Enter(settings_);
    SetEvent(waiter_done);
    WaitForSingleObject(waiter_leaves, INFINITE);
    if (waiter_entered) guard->Leave();
  });
  SetEvent(end_holder);
  holding.join();

  ASSERT_EQ(WaitForSingleObject(waiter_done, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(waiter_entered) << "the waiting start decides guarded";
  const bool other_kept_out = !SystemDecisionGuard(kShortWait)->Enter(settings_);
  EXPECT_TRUE(other_kept_out) << "and keeps the next start out while it decides";
  SetEvent(waiter_leaves);
  waiting.join();
  auto next = SystemDecisionGuard(kShortWait);
  EXPECT_TRUE(next->Enter(settings_)) << "its leave lets the next one in";
  next->Leave();
  for (HANDLE event : {end_holder, entered, waiter_done, waiter_leaves}) CloseHandle(event);
}

}  // namespace
