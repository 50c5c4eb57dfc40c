#pragma once
// The screen's scaling. Layouts give pixels at 96 pixels per inch; a window
// is laid out at the DPI of the monitor it is on, every position, size and
// font height scaled by DPI/96. The functions that tell a window's or a
// monitor's own DPI came with later versions of Windows: where the system
// has none of them, the system's DPI is the one DPI of every window.

#include <windows.h>

inline constexpr int kLayoutDpi = 96;

/// `layout_pixels` at `dpi`, rounded to the nearest, halves away from zero
/// (as MulDiv rounds). At 96 DPI every value stays as it is.
int Scaled(int layout_pixels, int dpi);

/// The DPI of `window`'s monitor as the system lays the window out.
int WindowDpi(HWND window);
/// The DPI of the monitor at `point` (a window's top-left corner, before
/// the window is made).
int DpiAt(POINT point);

/// `client` grown by the frame of a window of `style` and `ex_style` at `dpi`
/// (no menu).
void AddFrame(RECT& client, DWORD style, DWORD ex_style, int dpi);

/// `source` drawn at `width` by `height` pixel for pixel, each taking the
/// nearest of the source's (sharp, not smoothed), as a new bitmap of the
/// screen's format; `source` itself where the size is its own.
HBITMAP ScaledBitmap(HBITMAP source, int width, int height);
