/*
 * Turns layout pixels into screen pixels, finds the DPI to do so, and fits window rectangles and
 * bitmaps to it. The two DPI queries prefer a function looked up in a system DLL and held in a
 * function-local static, so each lookup runs once. Where that function is absent or gives no DPI,
 * they fall back to SystemDpi. AddFrame does the same, with a scaled copy of the system's frame as
 * its fallback.
 */
#include "toolkit/win32/screen_scale.h"

namespace {

// Looked up, not imported: each came with a later version of Windows than
// the oldest the launcher runs on.
template <class Function>
Function SystemFunction(const char* module, const char* name) {
  HMODULE handle = GetModuleHandleA(module);
  // A module loaded here is not freed, so the pointers kept in the callers' statics stay valid.
  if (handle == nullptr) handle = LoadLibraryA(module);
  if (handle == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(handle, name)));
}

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
using AdjustWindowRectExForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

int SystemDpi() {
  HDC screen = GetDC(nullptr);
  int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : kLayoutDpi;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  // The result is at least 1, as AddFrame divides by it.
  return dpi > 0 ? dpi : kLayoutDpi;
}

}  // namespace

int Scaled(int layout_pixels, int dpi) {
  if (dpi == kLayoutDpi) return layout_pixels;
  return MulDiv(layout_pixels, dpi, kLayoutDpi);
}

int WindowDpi(HWND window) {
  static const auto get_dpi_for_window =
      SystemFunction<GetDpiForWindowFunction>("user32.dll", "GetDpiForWindow");
  if (get_dpi_for_window != nullptr && window != nullptr) {
    UINT dpi = get_dpi_for_window(window);
    if (dpi > 0) return static_cast<int>(dpi);
  }
  return SystemDpi();
}

int DpiAt(POINT point) {
  static const auto get_dpi_for_monitor =
      SystemFunction<GetDpiForMonitorFunction>("shcore.dll", "GetDpiForMonitor");
  if (get_dpi_for_monitor != nullptr) {
    UINT x = 0;
    UINT y = 0;
    constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
    HMONITOR monitor = MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST);
    if (get_dpi_for_monitor(monitor, kEffectiveDpi, &x, &y) == S_OK && y > 0) {
      return static_cast<int>(y);
    }
  }
  return SystemDpi();
}

void AddFrame(RECT& client, DWORD style, DWORD ex_style, int dpi) {
  const int system_dpi = SystemDpi();
  if (dpi == system_dpi) {
    AdjustWindowRectEx(&client, style, FALSE, ex_style);
    return;
  }
  static const auto adjust_for_dpi =
      SystemFunction<AdjustWindowRectExForDpiFunction>("user32.dll", "AdjustWindowRectExForDpi");
  if (adjust_for_dpi != nullptr && adjust_for_dpi(&client, style, FALSE, ex_style, dpi)) return;
  // The frame at the system's DPI, the only one such a system has, scaled.
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, style, FALSE, ex_style);
  // The frame was grown from an empty rectangle, so left and top are negative and each sum moves
  // its edge outwards. A left of -8 at a system DPI of 96 becomes -12 at 144.
  client.left += MulDiv(frame.left, dpi, system_dpi);
  client.top += MulDiv(frame.top, dpi, system_dpi);
  client.right += MulDiv(frame.right, dpi, system_dpi);
  client.bottom += MulDiv(frame.bottom, dpi, system_dpi);
}

HBITMAP ScaledBitmap(HBITMAP source, int width, int height) {
  BITMAP info{};
  GetObjectA(source, sizeof info, &info);
  // The caller may get its own handle back, so it must compare the two before deleting either.
  if (info.bmWidth == width && info.bmHeight == height) return source;
  HDC screen = GetDC(nullptr);
  HDC from = CreateCompatibleDC(screen);
  HDC to = CreateCompatibleDC(screen);
  // Made from the screen's DC because a new memory DC holds a monochrome bitmap, and a bitmap
  // compatible with that would lose its colours.
  HBITMAP scaled = CreateCompatibleBitmap(screen, width, height);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old_from = SelectObject(from, source);
  HGDIOBJ old_to = SelectObject(to, scaled);
  SetStretchBltMode(to, COLORONCOLOR);
  StretchBlt(to, 0, 0, width, height, from, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
  SelectObject(to, old_to);
  SelectObject(from, old_from);
  DeleteDC(to);
  DeleteDC(from);
  return scaled;
}
