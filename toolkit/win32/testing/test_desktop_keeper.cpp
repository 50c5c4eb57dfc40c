// Keeps the wine virtual desktop of the window tests open for a whole test
// run (scripts/wine-test-desktop.sh). Wine closes a desktop a second after
// its last program ends, so each test program would wait for a new one; and
// the desktop's own process, started by whichever program first needs it,
// keeps that program's output open for as long as it lives, so the test
// that started it would not end. Shows no window.
//   test_desktop_keeper.exe        joins the desktop and holds it until stopped
//   test_desktop_keeper.exe wait   waits until a keeper holds the desktop
//   test_desktop_keeper.exe stop   lets the keeper end

#include <windows.h>

#include <string_view>

namespace {

constexpr const char* kKeeperMutex = "TolvaneTestDesktopKeeper";
constexpr const char* kHeldEvent = "TolvaneTestDesktopHeld";
constexpr const char* kStopEvent = "TolvaneTestDesktopStop";
constexpr DWORD kLongestHold = 30 * 60 * 1000;  // should the run never stop it
constexpr DWORD kLongestWait = 60 * 1000;

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR command_line, int) {
  HANDLE held = CreateEventA(nullptr, TRUE, FALSE, kHeldEvent);
  HANDLE stop = CreateEventA(nullptr, TRUE, FALSE, kStopEvent);
  if (held == nullptr || stop == nullptr) return 1;

  std::string_view command(command_line);
  if (command == "wait") return WaitForSingleObject(held, kLongestWait) == WAIT_OBJECT_0 ? 0 : 1;
  if (command == "stop") return ResetEvent(held) && SetEvent(stop) ? 0 : 1;
  if (!command.empty()) return 2;

  // One keeper is enough.
  HANDLE keeper = CreateMutexA(nullptr, TRUE, kKeeperMutex);
  if (keeper == nullptr) return 1;
  if (GetLastError() == ERROR_ALREADY_EXISTS) return 0;
  ResetEvent(stop);

  // Asking for the desktop window starts the desktop and waits until it is up.
  if (GetDesktopWindow() == nullptr) return 1;
  SetEvent(held);
  WaitForSingleObject(stop, kLongestHold);
  return 0;
}
