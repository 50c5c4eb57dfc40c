#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "base/wide_text_win32.h"
#include "rotation/decision_guard.h"

// A named mutex. The profile functions take no lock of their own, so there
// is none to share; a mutex needs no file, and the system gives it up when
// its holder ends, by a crash too: the next waiter then gets it as
// abandoned, which is as good as released, since every write of the holder
// was in the file when it returned.
//
// Its name is made from the settings file's full path in capitals (file
// names are case-blind), hashed, since a name may not hold a backslash. It
// lies in the session's own namespace ("Local\"): starts in other sessions
// (other users, a service) on the same file are not guarded against. A
// mutex belongs to the thread that holds it, and that thread may take it
// again; every start takes it once, on its only thread.

namespace {

// The path is UTF-8, as every path of the program on Windows.
std::string FullPathInCapitals(const std::string& path) {
  std::wstring given = WideFromUtf8(path);
  wchar_t full[MAX_PATH * 4];
  DWORD length = GetFullPathNameW(given.c_str(), MAX_PATH * 4, full, nullptr);
  std::wstring result = length > 0 && length < MAX_PATH * 4 ? std::wstring(full, length) : given;
  if (!result.empty()) CharUpperBuffW(result.data(), static_cast<DWORD>(result.size()));
  return Utf8FromWide(result);
}

// FNV-1a, 64 bits: any well-spread hash does; this one needs no library.
std::uint64_t NameHash(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char byte : text) {
    hash ^= byte;
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string MutexName(const std::string& settings_path) {
  char name[64];
  std::snprintf(name, sizeof name, "Local\\TolvaneLoader.Decision.%016llx",
                static_cast<unsigned long long>(NameHash(FullPathInCapitals(settings_path))));
  return name;
}

class MutexDecisionGuard : public DecisionGuard {
 public:
  explicit MutexDecisionGuard(std::chrono::milliseconds wait_limit) : wait_limit_(wait_limit) {}
  ~MutexDecisionGuard() override { CloseMutex(); }

  bool Enter(const std::string& settings_path) override {
    mutex_ = CreateMutexA(nullptr, FALSE, MutexName(settings_path).c_str());
    if (mutex_ == nullptr) return false;
    DWORD waited = WaitForSingleObject(mutex_, static_cast<DWORD>(wait_limit_.count()));
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) return true;
    CloseMutex();
    return false;
  }

  void Leave() override {
    ReleaseMutex(mutex_);
    CloseMutex();
  }

 private:
  void CloseMutex() {
    if (mutex_ != nullptr) CloseHandle(mutex_);
    mutex_ = nullptr;
  }

  std::chrono::milliseconds wait_limit_;
  HANDLE mutex_ = nullptr;
};

}  // namespace

std::unique_ptr<DecisionGuard> SystemDecisionGuard(std::chrono::milliseconds wait_limit) {
  return std::make_unique<MutexDecisionGuard>(wait_limit);
}
