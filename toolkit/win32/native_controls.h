#pragma once
// The native controls of a launcher window, each a system control class
// (EDIT, STATIC, BUTTON) subclassed to report focus, mouse presses and typed
// characters to the core:
//   EditControl      an EDIT
//   SpinEditControl  an EDIT with StepButtons at its right end
//   StaticTextControl a STATIC
//   BitBtnControl    an owner-drawn BUTTON with a glyph left of its caption

#include <windows.h>

#include <memory>
#include <string>

#include "toolkit/backend.h"
#include "toolkit/win32/glyph.h"
#include "toolkit/win32/step_buttons.h"

class FormWindow;
class WindowRegistry;

class NativeControl : public ControlPeer {
 public:
  ~NativeControl() override;
  NativeControl(const NativeControl&) = delete;
  NativeControl& operator=(const NativeControl&) = delete;

  HWND Handle() const { return hwnd_; }
  ControlEvents& Events() const { return events_; }

  /// A notification code the control sent its window in WM_COMMAND.
  virtual void OnNotification(UINT) {}
  /// WM_DRAWITEM for an owner-drawn control.
  virtual void Draw(const DRAWITEMSTRUCT&) {}
  /// Places and sizes the control, and gives it the window's font, at the
  /// window's DPI (after a change of it).
  virtual void LayOut();

  // ControlPeer
  std::string Text() const override;
  void SetText(const std::string& text) override;
  void SetEnabled(bool enabled) override;
  void SetFocus() override;
  void SelectAll() override;

 protected:
  NativeControl(WindowRegistry& registry, FormWindow& window, ControlEvents& events);
  /// Makes the native control of a system class in the window and
  /// subclasses it. Throws EWindowingError when the system refuses.
  /// A control with an accessible name gets it as a hidden label (below).
  void Create(const char* class_name, DWORD style, DWORD ex_style, const ControlParams& params);

  /// The subclass's handling; the default reports focus changes and mouse
  /// presses and passes everything on to the system class.
  virtual LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT CallSystemClass(UINT message, WPARAM wparam, LPARAM lparam);
  /// The control's place in its window's client area at the window's DPI.
  Rect Bounds() const;
  /// Pixels of the layout (96 DPI) at the window's DPI.
  int Scale(int layout_pixels) const;

  WindowRegistry& registry_;
  FormWindow& window_;
  ControlEvents& events_;

 private:
  static LRESULT CALLBACK SubclassProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  void Detach();
  /// MSAA names a control without a text of its own (an edit box) by the
  /// static text just before it in the Z order; a hidden one of no size
  /// carries the name where the window shows no label.
  void AddNameLabel(const ControlParams& params);

  HWND hwnd_ = nullptr;
  HWND name_label_ = nullptr;
  Rect layout_bounds_;  // at 96 DPI
  WNDPROC system_procedure_ = nullptr;
};

class EditControl : public NativeControl {
 public:
  EditControl(WindowRegistry& registry, FormWindow& window, const ControlParams& params,
              ControlEvents& events);
  void OnNotification(UINT notification) override;

 protected:
  /// For the spin edit: extra window styles.
  EditControl(WindowRegistry& registry, FormWindow& window, const ControlParams& params,
              ControlEvents& events, DWORD extra_style);
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
};

class SpinEditControl : public EditControl {
 public:
  SpinEditControl(WindowRegistry& registry, FormWindow& window, const ControlParams& params,
                  ControlEvents& events);
  void SetEnabled(bool enabled) override;
  void LayOut() override;

 private:
  std::unique_ptr<StepButtons> buttons_;
};

/// A STATIC that never wraps: as wide as its caption needs within its room,
/// in a smaller font of the window's face where that room is too narrow.
class StaticTextControl : public NativeControl {
 public:
  StaticTextControl(WindowRegistry& registry, FormWindow& window, const ControlParams& params,
                    ControlEvents& events);
  ~StaticTextControl() override;
  void SetText(const std::string& text) override;
  /// MSAA names a control by the static text just before it in the Z order
  /// (the native tab order); the control is moved there. The launcher's own
  /// tab order is the core's, so nothing else changes.
  void Labels(ControlPeer& control) override;
  void LayOut() override;

 private:
  void FitCaption();
  ControlParams params_;
  HFONT smaller_font_ = nullptr;
};

class BitBtnControl : public NativeControl {
 public:
  static constexpr int kGlyphSpacing = 4;  // pixels between glyph and caption, at 96 DPI

  BitBtnControl(WindowRegistry& registry, FormWindow& window, const ControlParams& params,
                ControlEvents& events);
  void OnNotification(UINT notification) override;
  /// The default look is the black frame around the button.
  void ShowDefaultLook(bool shown) override;
  void Draw(const DRAWITEMSTRUCT& item) override;
  void LayOut() override;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  std::string glyph_name_;
  std::unique_ptr<Glyph> glyph_;
  bool default_look_ = false;
};

/// The native control for `params.kind`.
std::unique_ptr<NativeControl> CreateNativeControl(WindowRegistry& registry, FormWindow& window,
                                                   const ControlParams& params,
                                                   ControlEvents& events);
