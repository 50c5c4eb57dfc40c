// Shows the launcher's New User window as a first start shows it and
// reports it, for the test of screen scaling (screen_scaling_test.py):
//   scaling_probe.exe LAUNCHER.exe FOLDER PICTURE.bmp
// copies the launcher into FOLDER, starts it, hides the Loading window that
// covers the New User window's top, moves the focus on from the first edit
// box (its text selected would read white on blue), and once the launcher
// is idle and the screen shows the same twice running writes
// the New User window's pixels as they are on the screen to PICTURE.bmp
// (24 bits) and one line per window on standard output:
//   loading <client width> <client height>   (the Loading window)
//   window <outer width> <outer height> <client width> <client height>
//   control <class> <left> <top> <width> <height>   (in the picture)
// The launcher is ended with Cancel. Exit code 0 when all went so.

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr DWORD kPatience = 60000;

template <class Condition>
bool WaitUntil(Condition condition) {
  DWORD start = GetTickCount();
  while (!condition()) {
    if (GetTickCount() - start > kPatience) return false;
    Sleep(50);
  }
  return true;
}

HWND VisibleWindow(const char* caption) {
  HWND found = nullptr;
  WaitUntil([&] {
    found = FindWindowA("TolvaneForm", caption);
    return found != nullptr && IsWindowVisible(found);
  });
  return found;
}

BITMAPINFO PictureInfo(const RECT& outer) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = outer.right - outer.left;
  info.bmiHeader.biHeight = outer.bottom - outer.top;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

DWORD PictureSize(const RECT& outer) {
  const DWORD row = (static_cast<DWORD>(outer.right - outer.left) * 3 + 3) & ~3u;
  return row * static_cast<DWORD>(outer.bottom - outer.top);
}

// The screen's pixels in `outer`, bottom row first, as a 24-bit BMP has them.
std::vector<unsigned char> ScreenPixels(const RECT& outer) {
  BITMAPINFO info = PictureInfo(outer);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  void* bits = nullptr;
  HBITMAP picture = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, picture);
  BitBlt(memory, 0, 0, outer.right - outer.left, outer.bottom - outer.top, screen, outer.left,
         outer.top, SRCCOPY);
  SelectObject(memory, old);
  GdiFlush();
  const auto* first = static_cast<const unsigned char*>(bits);
  std::vector<unsigned char> pixels(first, first + PictureSize(outer));
  DeleteObject(picture);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

bool WritePicture(const std::string& path, const RECT& outer,
                  const std::vector<unsigned char>& pixels) {
  BITMAPINFO info = PictureInfo(outer);
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info.bmiHeader;
  file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
  bool written = false;
  if (FILE* out = std::fopen(path.c_str(), "wb")) {
    written = std::fwrite(&file, sizeof file, 1, out) == 1 &&
              std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 &&
              std::fwrite(pixels.data(), 1, pixels.size(), out) == pixels.size();
    std::fclose(out);
  }
  return written;
}

struct Report {
  HWND window;
  RECT outer;
};

BOOL CALLBACK ReportControl(HWND control, LPARAM data) {
  const Report& report = *reinterpret_cast<const Report*>(data);
  if (!IsWindowVisible(control)) return TRUE;
  char name[64];
  GetClassNameA(control, name, sizeof name);
  RECT rect{};
  GetWindowRect(control, &rect);
  std::printf("control %s %ld %ld %ld %ld\n", name, rect.left - report.outer.left,
              rect.top - report.outer.top, rect.right - rect.left, rect.bottom - rect.top);
  return TRUE;
}

struct EditSearch {
  HWND found = nullptr;
  RECT found_rect{};
};

BOOL CALLBACK ConsiderEditBox(HWND child, LPARAM data) {
  auto& search = *reinterpret_cast<EditSearch*>(data);
  char name[16];
  GetClassNameA(child, name, sizeof name);
  if (lstrcmpiA(name, "Edit") != 0 || !IsWindowVisible(child)) return TRUE;
  RECT rect{};
  GetWindowRect(child, &rect);
  const LONG width = rect.right - rect.left;
  const LONG found_width = search.found_rect.right - search.found_rect.left;
  if (search.found == nullptr || width > found_width ||
      (width == found_width && rect.top < search.found_rect.top)) {
    search.found = child;
    search.found_rect = rect;
  }
  return TRUE;
}

// The topmost of the wide edit boxes (the count field is the narrow one).
HWND FirstEditBox(HWND window) {
  EditSearch search;
  EnumChildWindows(window, ConsiderEditBox, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Shows, reads and writes; false where the launcher did not come so far.
bool Probe(HANDLE process, DWORD thread_id, const std::string& picture) {
  auto fail = [](const char* what) {
    std::fprintf(stderr, "scaling_probe: %s\n", what);
    return false;
  };
  HWND new_user = VisibleWindow("New User");
  HWND loading = VisibleWindow("Loading");
  if (new_user == nullptr || loading == nullptr) return fail("no New User and Loading window");
  RECT loading_client{};
  GetClientRect(loading, &loading_client);
  std::printf("loading %ld %ld\n", loading_client.right, loading_client.bottom);
  // The Loading window is not the main window: closing it hides it.
  PostMessageA(loading, WM_SYSCOMMAND, SC_CLOSE, 0);
  if (!WaitUntil([&] { return !IsWindowVisible(loading); })) return fail("Loading stays");
  // The focus to the next edit box (Tab), so that the first one's text is
  // no longer selected and reads as black on white.
  HWND first_edit = FirstEditBox(new_user);
  if (first_edit == nullptr) return fail("no edit box");
  PostMessageA(first_edit, WM_KEYDOWN, VK_TAB, 0x000F0001);
  PostMessageA(first_edit, WM_KEYUP, VK_TAB, 0xC00F0001);
  // An edit box without the focus hides its selection.
  if (!WaitUntil([&] {
        GUITHREADINFO thread{};
        thread.cbSize = sizeof thread;
        return GetGUIThreadInfo(thread_id, &thread) && thread.hwndFocus != nullptr &&
               thread.hwndFocus != first_edit;
      })) {
    return fail("the focus stays in the first edit box");
  }
  // Drawn: the launcher has taken every message, its paints too, and waits.
  WaitForInputIdle(process, kPatience);
  DWORD_PTR ignored = 0;
  SendMessageTimeoutA(new_user, WM_NULL, 0, 0, SMTO_NORMAL, kPatience, &ignored);
  WaitForInputIdle(process, kPatience);

  Report report{new_user, {}};
  GetWindowRect(new_user, &report.outer);
  RECT client{};
  GetClientRect(new_user, &client);
  std::printf("window %ld %ld %ld %ld\n", report.outer.right - report.outer.left,
              report.outer.bottom - report.outer.top, client.right, client.bottom);
  EnumChildWindows(new_user, ReportControl, reinterpret_cast<LPARAM>(&report));
  // The screen catches up with the window's drawing by itself: read until
  // it shows the same twice running.
  std::vector<unsigned char> before;
  std::vector<unsigned char> now = ScreenPixels(report.outer);
  for (int reads = 0; reads < 100 && now != before; ++reads) {
    WaitForInputIdle(process, kPatience);
    before = now;
    now = ScreenPixels(report.outer);
  }
  return WritePicture(picture, report.outer, now);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: scaling_probe LAUNCHER.exe FOLDER PICTURE.bmp\n");
    return 2;
  }
  const std::string folder = argv[2];
  const std::string loader = folder + "\\tolvane-loader.exe";
  CreateDirectoryA(folder.c_str(), nullptr);
  if (!CopyFileA(argv[1], loader.c_str(), FALSE)) return 1;

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::string command_line = "\"" + loader + "\"";
  if (!CreateProcessA(loader.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.c_str(), &startup, &process)) {
    return 1;
  }
  const bool written = Probe(process.hProcess, process.dwThreadId, argv[3]);
  HWND new_user = FindWindowA("TolvaneForm", "New User");
  if (new_user != nullptr) PostMessageA(new_user, WM_SYSCOMMAND, SC_CLOSE, 0);
  if (WaitForSingleObject(process.hProcess, kPatience) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 99);
  }
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  std::fflush(stdout);
  return written ? 0 : 1;
}
