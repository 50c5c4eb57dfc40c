#pragma once
// The two small stacked step buttons at the right end of a spin edit, up
// above down, drawn with the arrow bitmaps SPINUP and SPINDOWN. A left
// press reports StepButtonPressed; releasing over the pressed button steps
// once; held, the button also steps 400 ms after the press and then every
// 100 ms while the pointer stays on it. The buttons never take the focus.
//
// They lie over the field's right end as its sibling, above it, and the
// field clips its siblings. A child of the field would not stay drawn: an
// EDIT draws with its parent's clipping (class style CS_PARENTDC), over its
// own children, whenever its text, selection or focus changes.

#include <windows.h>

#include "toolkit/backend.h"
#include "toolkit/win32/window_procedure.h"

class WindowRegistry;

class StepButtons : public WindowProcedureBase<StepButtons> {
 public:
  static constexpr const char* kClassName = "TolvaneStepButtons";
  static constexpr int kWidth = 15;               // at 96 DPI
  static constexpr UINT kFirstRepeatDelay = 400;  // ms after the press
  static constexpr UINT kRepeatInterval = 100;    // ms between later repeats
  static constexpr UINT_PTR kRepeatTimer = 1;

  /// Makes the buttons over the right end of `field`'s client area, as a
  /// sibling above it; `field` must have WS_CLIPSIBLINGS.
  StepButtons(WindowRegistry& registry, HWND field, ControlEvents& events, int dpi);
  ~StepButtons();

  /// The buttons' width at their DPI.
  int Width() const { return width_; }
  /// Places the buttons over `field`'s right end again, and draws them, at
  /// `dpi`.
  void LayOut(HWND field, int dpi);

 private:
  friend class WindowProcedureBase<StepButtons>;
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  ErrorSink& Errors();

  void OnPaint();
  void OnButtonDown(POINT point);
  void OnMouseMove(POINT point);
  void OnButtonUp(POINT point);
  void OnTimer();
  /// +1 over the up button, -1 over the down button, 0 elsewhere.
  int StepAt(POINT point) const;
  void DrawButton(HDC dc, const RECT& area, HBITMAP arrow, bool pushed, bool enabled);
  void EndPress();
  /// The arrow bitmap at `dpi`, sharp; the layout's own at 96.
  static HBITMAP ScaledArrow(HBITMAP arrow, int dpi);
  void DeleteScaledArrows();

  WindowRegistry& registry_;
  ControlEvents& events_;
  HBITMAP layout_up_arrow_ = nullptr;  // as loaded, at 96 DPI
  HBITMAP layout_down_arrow_ = nullptr;
  HBITMAP up_arrow_ = nullptr;  // as drawn
  HBITMAP down_arrow_ = nullptr;
  int width_ = kWidth;
  int pressed_ = 0;  // the step of the button held down, 0 when none
  bool over_pressed_ = false;
};
