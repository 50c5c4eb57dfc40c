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

}  // namespace
