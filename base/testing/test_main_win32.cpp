// The main function of the Windows test programs: GoogleTest's own, but one
// that lets every thread of the process finish starting before the process
// ends.
//
// GoogleTest keeps its per-thread values (the SCOPED_TRACE stack, the result
// reporter of each thread) in a registry that starts a watcher thread for
// every thread that first uses one, to free them when that thread ends. A
// case of a millisecond or two can end, and with it the process, while such
// a thread is still being made. Under wine, a thread that the process exit
// stops in that early stage, before it has its thread block, takes the whole
// wine process down with a segmentation fault, after the cases have passed:
// the test then fails by its exit code. A thread that has started is stopped
// cleanly. So the program waits, before it ends, until every other thread
// it has has been announced to it as started (a TLS callback: the loader
// calls it on each new thread once that thread can run code). That wait
// ends in a state, not after a time: no watcher thread lives for longer
// than its start, and each waits for the main thread, which is still there.

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h:
#include <tlhelp32.h>

#include <atomic>
#include <cstdio>

namespace {

// The threads announced as started. A test program makes a few; the list
// only grows, and one that fills it stops the wait from holding on.
constexpr LONG kMostThreads = 4096;
std::atomic<DWORD> started[kMostThreads];
std::atomic<LONG> started_count{0};
std::atomic<bool> list_full{false};
HANDLE another_started = nullptr;  // auto-reset; set at each announcement

void NTAPI OnThreadEvent(PVOID, DWORD reason, PVOID) {
  if (reason != DLL_THREAD_ATTACH) return;
  LONG slot = started_count.fetch_add(1);
  if (slot < kMostThreads) {
    started[slot].store(GetCurrentThreadId());
  } else {
    list_full.store(true);
  }
  if (another_started != nullptr) SetEvent(another_started);
}

bool Announced(DWORD thread) {
  LONG count = started_count.load();
  if (count > kMostThreads) count = kMostThreads;
  for (LONG slot = 0; slot < count; ++slot) {
    if (started[slot].load() == thread) return true;
  }
  return false;
}

// True when every thread of this process but the calling one has started,
// or when that cannot be known.
bool AllOthersStarted() {
  if (list_full.load()) return true;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return true;
  const DWORD process = GetCurrentProcessId();
  const DWORD self = GetCurrentThreadId();
  bool all = true;
  THREADENTRY32 entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more && all;
       more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == process && entry.th32ThreadID != self &&
        !Announced(entry.th32ThreadID)) {
      all = false;
    }
    entry.dwSize = sizeof entry;
  }
  CloseHandle(snapshot);
  return all;
}

void AwaitThreadStarts() {
  while (!AllOthersStarted()) {
    // An announcement between the look and this wait leaves the event set.
    WaitForSingleObject(another_started, INFINITE);
  }
}

}  // namespace

// The loader calls the callbacks of this section for each thread that starts
// and ends, the main thread's too. (_tls_used is the program's TLS
// directory, which lists them.)
extern "C" const IMAGE_TLS_DIRECTORY _tls_used;
extern "C" __attribute__((section(".CRT$XLY"), used))
const PIMAGE_TLS_CALLBACK tolvane_test_thread_callback = OnThreadEvent;

int main(int argc, char** argv) {
  (void)&_tls_used;
  another_started = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  std::fflush(stdout);
  if (another_started != nullptr) AwaitThreadStarts();
  return result;
}
