/*
 * Shows an up and a down button over the right end of a field and turns mouse presses into steps
 * of +1 and -1, sent to ControlEvents. OnButtonDown starts a press by capturing the mouse and
 * setting a timer; the press then lives in pressed_ and over_pressed_ until EndPress clears them.
 * Meanwhile OnMouseMove tracks whether the pointer is still over the pressed half, and OnTimer
 * repeats the step. LayOut places the window and makes the arrows that OnPaint draws.
 */
#include "toolkit/win32/step_buttons.h"

#include <windowsx.h>

#include "toolkit/errors.h"
#include "toolkit/win32/screen_scale.h"
#include "toolkit/win32/window_registry.h"

namespace {

HBITMAP LoadArrow(HINSTANCE instance, const char* name) {
  // The arrows are drawn on button-face grey; map it to the system's colour.
  auto bitmap =
      static_cast<HBITMAP>(LoadImageA(instance, name, IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS));
  if (bitmap == nullptr) throw EResourceNotFound(std::string("Resource ") + name + " not found");
  return bitmap;
}

}  // namespace

StepButtons::StepButtons(WindowRegistry& registry, HWND field, ControlEvents& events, int dpi)
    : registry_(registry), events_(events) {
  RegisterClassOnce(registry.Instance(), {.button_face = true});
  layout_up_arrow_ = LoadArrow(registry.Instance(), "SPINUP");
  layout_down_arrow_ = LoadArrow(registry.Instance(), "SPINDOWN");
  if (!CreateWindowExA(0, kClassName, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0, 0,
                       GetParent(field), nullptr, registry.Instance(), this)) {
    // The destructor does not run when a constructor throws, so the arrows are deleted here.
    DeleteObject(layout_up_arrow_);
    DeleteObject(layout_down_arrow_);
    throw EWindowingError("The step buttons cannot be made");
  }
  LayOut(field, dpi);
  // The buttons are a sibling of the field and overlap it, so they must be above it. LayOut keeps
  // the order set here, as it passes SWP_NOZORDER.
  SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void StepButtons::LayOut(HWND field, int dpi) {
  width_ = Scaled(kWidth, dpi);
  DeleteScaledArrows();
  // Scaled from the layout's arrow each time, not from the last scaled one, so repeated DPI
  // changes do not add up losses.
  up_arrow_ = ScaledArrow(layout_up_arrow_, dpi);
  down_arrow_ = ScaledArrow(layout_down_arrow_, dpi);
  RECT client{};
  GetClientRect(field, &client);
  // A child window is placed in its parent's client coordinates, so the field's client area is
  // mapped to those.
  MapWindowPoints(field, GetParent(field), reinterpret_cast<POINT*>(&client), 2);
  SetWindowPos(hwnd_, nullptr, client.right - width_, client.top, width_,
               client.bottom - client.top, SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

HBITMAP StepButtons::ScaledArrow(HBITMAP arrow, int dpi) {
  BITMAP info{};
  GetObjectA(arrow, sizeof info, &info);
  return ScaledBitmap(arrow, Scaled(info.bmWidth, dpi), Scaled(info.bmHeight, dpi));
}

void StepButtons::DeleteScaledArrows() {
  // ScaledBitmap returns the layout's arrow itself when the size does not change, as at 96 DPI.
  // Deleting it here would take it from the next LayOut and delete it twice in the destructor.
  if (up_arrow_ != nullptr && up_arrow_ != layout_up_arrow_) DeleteObject(up_arrow_);
  if (down_arrow_ != nullptr && down_arrow_ != layout_down_arrow_) DeleteObject(down_arrow_);
  up_arrow_ = nullptr;
  down_arrow_ = nullptr;
}

StepButtons::~StepButtons() {
  if (hwnd_ != nullptr) DestroyWindow(hwnd_);
  DeleteScaledArrows();
  DeleteObject(layout_up_arrow_);
  DeleteObject(layout_down_arrow_);
}

ErrorSink& StepButtons::Errors() { return registry_; }

LRESULT StepButtons::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  POINT point{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  switch (message) {
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      OnButtonDown(point);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(point);
      return 0;
    case WM_LBUTTONUP:
      OnButtonUp(point);
      return 0;
    case WM_TIMER:
      if (wparam == kRepeatTimer) OnTimer();
      return 0;
    case WM_CAPTURECHANGED:
      // Losing the capture to another window cancels the press without a step.
      if (reinterpret_cast<HWND>(lparam) != hwnd_) EndPress();
      return 0;
    case WM_ENABLE:
      InvalidateRect(hwnd_, nullptr, TRUE);
      return 0;
  }
  return Default(message, wparam, lparam);
}

int StepButtons::StepAt(POINT point) const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  if (!PtInRect(&client, point)) return 0;
  // Splits at the same row as OnPaint: in a client area 21 high, rows 0 to 9 give +1 and rows 10
  // to 20 give -1.
  return point.y < client.bottom / 2 ? +1 : -1;
}

void StepButtons::OnButtonDown(POINT point) {
  int step = StepAt(point);
  if (step == 0 || pressed_ != 0) return;
  pressed_ = step;
  over_pressed_ = true;
  SetCapture(hwnd_);
  InvalidateRect(hwnd_, nullptr, FALSE);
  // No step is sent yet: the first comes from the timer or from the release. A press held for
  // three ticks and released over its button gives four steps.
  events_.StepButtonPressed();
  SetTimer(hwnd_, kRepeatTimer, kFirstRepeatDelay, nullptr);
}

void StepButtons::OnMouseMove(POINT point) {
  if (pressed_ == 0) return;
  bool over = StepAt(point) == pressed_;
  if (over == over_pressed_) return;
  over_pressed_ = over;
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void StepButtons::OnButtonUp(POINT point) {
  if (pressed_ == 0) return;
  int step = pressed_;
  bool over = StepAt(point) == step;
  // Ends the press before sending the step, so the handler runs with the timer and capture gone;
  // step and over are read first because this clears pressed_.
  EndPress();
  if (over) events_.Step(step);
}

void StepButtons::OnTimer() {
  // KillTimer does not remove a WM_TIMER already in the queue, so one can arrive after the press
  // has ended.
  if (pressed_ == 0) {
    KillTimer(hwnd_, kRepeatTimer);
    return;
  }
  // Setting the timer again replaces the first delay by the repeat interval.
  SetTimer(hwnd_, kRepeatTimer, kRepeatInterval, nullptr);
  // Off the button the timer runs on without stepping, so repeating resumes when the pointer comes
  // back.
  if (over_pressed_) events_.Step(pressed_);
}

void StepButtons::EndPress() {
  if (pressed_ == 0) return;
  // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED and so calls EndPress again; that
  // inner call then returns at once.
  pressed_ = 0;
  over_pressed_ = false;
  KillTimer(hwnd_, kRepeatTimer);
  if (GetCapture() == hwnd_) ReleaseCapture();
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void StepButtons::OnPaint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd_, &paint);
  RECT client{};
  GetClientRect(hwnd_, &client);
  int middle = client.bottom / 2;
  bool enabled = IsWindowEnabled(hwnd_);
  RECT up{0, 0, client.right, middle};
  RECT down{0, middle, client.right, client.bottom};
  DrawButton(dc, up, up_arrow_, pressed_ == +1 && over_pressed_, enabled);
  DrawButton(dc, down, down_arrow_, pressed_ == -1 && over_pressed_, enabled);
  EndPaint(hwnd_, &paint);
}

void StepButtons::DrawButton(HDC dc, const RECT& area, HBITMAP arrow, bool pushed, bool enabled) {
  RECT face = area;
  DrawFrameControl(dc, &face, DFC_BUTTON,
                   DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0) | (enabled ? 0 : DFCS_INACTIVE));
  BITMAP info{};
  GetObjectA(arrow, sizeof info, &info);
  int shift = pushed ? 1 : 0;
  // Centres the arrow: one 9 wide in an area 17 wide starts 4 pixels in, or 5 when pushed.
  int x = area.left + (area.right - area.left - info.bmWidth) / 2 + shift;
  int y = area.top + (area.bottom - area.top - info.bmHeight) / 2 + shift;
  if (enabled) {
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, arrow);
    BitBlt(dc, x, y, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
  } else {
    DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(arrow), 0, x, y, info.bmWidth,
               info.bmHeight, DST_BITMAP | DSS_DISABLED);
  }
}
