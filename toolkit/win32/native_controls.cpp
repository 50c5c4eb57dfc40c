/*
 * Wraps the system's EDIT, STATIC and BUTTON windows in objects that report focus, typing and
 * clicks to a ControlEvents object. Each control is subclassed: its messages come to
 * SubclassProcedure, which finds the object through a window property and calls its virtual
 * HandleMessage, and that normally ends in the system class's own procedure. Positions are kept in
 * 96 DPI layout pixels and scaled when needed, so LayOut can be repeated after each DPI change. A
 * control may outlive its native window; a null handle then marks it as detached.
 */
#include "toolkit/win32/native_controls.h"

#include "toolkit/caption_fit.h"
#include "toolkit/errors.h"
#include "toolkit/win32/form_window.h"
#include "toolkit/win32/screen_scale.h"
#include "toolkit/win32/win32_input.h"
#include "toolkit/win32/window_registry.h"

namespace {

// The window property that leads from a subclassed control to its object.
constexpr const char* kControlProperty = "TolvaneControl";

}  // namespace

// ---------------------------------------------------------------- NativeControl

NativeControl::NativeControl(WindowRegistry& registry, FormWindow& window, ControlEvents& events)
    : registry_(registry), window_(window), events_(events) {}

// A null handle means the system has already destroyed the control, for example along with its
// window. Otherwise the object detaches first, so that the messages sent during destruction go to
// the system class and not to a half-destroyed object. The handle is copied because Detach clears
// it.
NativeControl::~NativeControl() {
  if (name_label_ != nullptr) DestroyWindow(name_label_);
  if (hwnd_ == nullptr) return;
  HWND hwnd = hwnd_;
  Detach();
  DestroyWindow(hwnd);
}

// Computed afresh from the layout each time, so rounding does not build up over several DPI
// changes. A left edge of 10 is 15 at 144 DPI and exactly 10 again at 96.
Rect NativeControl::Bounds() const {
  const int dpi = window_.Dpi();
  return {Scaled(layout_bounds_.left, dpi), Scaled(layout_bounds_.top, dpi),
          Scaled(layout_bounds_.width, dpi), Scaled(layout_bounds_.height, dpi)};
}

int NativeControl::Scale(int layout_pixels) const { return Scaled(layout_pixels, window_.Dpi()); }

// Derived constructors call this once the base is built. If the system refuses, hwnd_ stays null
// and the base destructor has nothing to destroy.
void NativeControl::Create(const char* class_name, DWORD style, DWORD ex_style,
                           const ControlParams& params) {
  layout_bounds_ = params.bounds;
  const Rect bounds = Bounds();
  HWND hwnd =
      CreateWindowExA(ex_style, class_name, params.text.c_str(), WS_CHILD | WS_VISIBLE | style,
                      bounds.left, bounds.top, bounds.width, bounds.height, window_.Handle(),
                      nullptr, registry_.Instance(), nullptr);
  if (hwnd == nullptr) throw EWindowingError("The control " + params.name + " cannot be made");
  hwnd_ = hwnd;
  SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(window_.Font()), FALSE);
  // The property must be set before the procedure is replaced, since SubclassProcedure finds its
  // object through it from the first message on.
  SetPropA(hwnd, kControlProperty, this);
  system_procedure_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProcedure)));
  registry_.AddControl(hwnd, *this);
  if (!params.accessible_name.empty()) AddNameLabel(params);
}

void NativeControl::AddNameLabel(const ControlParams& params) {
  const Rect bounds = Bounds();
  name_label_ =
      CreateWindowExA(0, "STATIC", params.accessible_name.c_str(), WS_CHILD | SS_LEFT, bounds.left,
                      bounds.top, 0, 0, window_.Handle(), nullptr, registry_.Instance(), nullptr);
  if (name_label_ == nullptr) return;  // the control works on, unnamed
  // Places the control directly behind its label in the Z order, without moving or sizing it.
  SetWindowPos(hwnd_, name_label_, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Reads the DPI and the font from the window, so FormWindow::ChangeDpi updates both before it
// calls this. The name label follows the control but keeps its zero size.
void NativeControl::LayOut() {
  const Rect bounds = Bounds();
  SetWindowPos(hwnd_, nullptr, bounds.left, bounds.top, bounds.width, bounds.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(window_.Font()), TRUE);
  if (name_label_ != nullptr) {
    SetWindowPos(name_label_, nullptr, bounds.left, bounds.top, 0, 0,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Needs a live handle and clears it last, because the steps before it use it. Putting the system
// procedure back means no later message reaches this object.
void NativeControl::Detach() {
  registry_.RemoveControl(hwnd_);
  SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(system_procedure_));
  RemovePropA(hwnd_, kControlProperty);
  hwnd_ = nullptr;
}

// Exceptions must not pass through the system code that calls this procedure, so they are handed
// to the registry to be rethrown later; the message then returns 0.
LRESULT CALLBACK NativeControl::SubclassProcedure(HWND hwnd, UINT message, WPARAM wparam,
                                                  LPARAM lparam) {
  auto* self = static_cast<NativeControl*>(GetPropA(hwnd, kControlProperty));
  if (self == nullptr) return DefWindowProcA(hwnd, message, wparam, lparam);
  LRESULT result = 0;
  try {
    result = self->HandleMessage(message, wparam, lparam);
  } catch (...) {
    self->registry_.DeferError(std::current_exception());
  }
  // WM_NCDESTROY is the last message a window gets. Detaching waits until it has been handled,
  // because CallSystemClass still needs the handle, and it tells the destructor not to destroy the
  // window again.
  if (message == WM_NCDESTROY && self->hwnd_ != nullptr) self->Detach();
  return result;
}

LRESULT NativeControl::CallSystemClass(UINT message, WPARAM wparam, LPARAM lparam) {
  return CallWindowProcA(system_procedure_, hwnd_, message, wparam, lparam);
}

LRESULT NativeControl::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  HWND hwnd = hwnd_;
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // The system class takes the focus while it handles the press.
      registry_.NoteMousePress(hwnd);
      LRESULT result = CallSystemClass(message, wparam, lparam);
      registry_.NoteMousePress(nullptr);
      return result;
    }
    case WM_SETFOCUS: {
      LRESULT result = CallSystemClass(message, wparam, lparam);
      // Reported after the system class has finished, so the control already has its focused state
      // when the core reacts.
      events_.FocusEntered(registry_.TakeFocusCause(hwnd));
      return result;
    }
    case WM_KILLFOCUS: {
      LRESULT result = CallSystemClass(message, wparam, lparam);
      // For WM_KILLFOCUS wparam is the window that gains the focus, and it can be null.
      events_.FocusLeft(FocusGoesToOtherWindow(hwnd, reinterpret_cast<HWND>(wparam)));
      return result;
    }
  }
  return CallSystemClass(message, wparam, lparam);
}

// The buffer has one place more for the terminating zero, and the result is cut to what was really
// copied: for "Play" the length is 4, the buffer 5 and the text 4. An empty text or a failed call
// gives an empty string.
std::string NativeControl::Text() const {
  int length = GetWindowTextLengthA(hwnd_);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  int copied = GetWindowTextA(hwnd_, text.data(), length + 1);
  text.resize(copied > 0 ? copied : 0);
  return text;
}

void NativeControl::SetText(const std::string& text) { SetWindowTextA(hwnd_, text.c_str()); }

void NativeControl::SetEnabled(bool enabled) { EnableWindow(hwnd_, enabled ? TRUE : FALSE); }

// The cause travels with the request on both paths, so the core can tell a focus change made by
// the program from one made by the user.
void NativeControl::SetFocus() {
  if (window_.IsActive()) {
    registry_.FocusWithCause(hwnd_, FocusCause::kProgram);
  } else {
    // Setting the focus in an inactive window would activate it; it waits
    // for the window's next activation instead.
    window_.SetFocusOnActivation(hwnd_, FocusCause::kProgram);
  }
}

// A start of 0 and an end of -1 select the whole text of an edit box.
void NativeControl::SelectAll() { SendMessageA(hwnd_, EM_SETSEL, 0, -1); }

// ---------------------------------------------------------------- EditControl

EditControl::EditControl(WindowRegistry& registry, FormWindow& window, const ControlParams& params,
                         ControlEvents& events)
    : EditControl(registry, window, params, events, 0) {}

EditControl::EditControl(WindowRegistry& registry, FormWindow& window, const ControlParams& params,
                         ControlEvents& events, DWORD extra_style)
    : NativeControl(registry, window, events) {
  // ES_AUTOHSCROLL lets the text run on past the visible width; without it typing would stop at
  // the right edge.
  Create("EDIT", WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL | extra_style, WS_EX_CLIENTEDGE, params);
  // No length limit of the box's own.
  SendMessageA(Handle(), EM_SETLIMITTEXT, 0, 0);
}

void EditControl::OnNotification(UINT notification) {
  // EN_CHANGE comes after the text has changed, so Text already gives the new one. A single-line
  // box sends it for SetText as well as for typing.
  if (notification == EN_CHANGE) events_.TextChanged();
}

// The core sees a character before the edit box does, and one it refuses never arrives there.
// Control characters such as Backspace (8) come this way too, so the core has to accept them for
// editing to work. The view points at a local variable and is valid only during the call.
LRESULT EditControl::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_CHAR) {
    char character = static_cast<char>(wparam);
    if (!events_.CharTyped(std::string_view(&character, 1))) return 0;
  }
  return NativeControl::HandleMessage(message, wparam, lparam);
}

// ---------------------------------------------------------------- SpinEditControl

SpinEditControl::SpinEditControl(WindowRegistry& registry, FormWindow& window,
                                 const ControlParams& params, ControlEvents& events)
    : EditControl(registry, window, params, events, WS_CLIPSIBLINGS) {
  // The edit box already exists here, made by the base constructor, so its handle can be given to
  // the buttons.
  buttons_ = std::make_unique<StepButtons>(registry, Handle(), events, window.Dpi());
  // The text stops short of the buttons.
  SendMessageA(Handle(), EM_SETMARGINS, EC_RIGHTMARGIN, MAKELONG(0, buttons_->Width()));
}

// The edit box takes its new size and font first, then the buttons are laid out against it. The
// margin comes last because it uses the buttons' width at the new DPI. The right margin sits in
// the high word: a width of 16 is sent as 0x00100000.
void SpinEditControl::LayOut() {
  EditControl::LayOut();
  buttons_->LayOut(Handle(), window_.Dpi());
  SendMessageA(Handle(), EM_SETMARGINS, EC_RIGHTMARGIN, MAKELONG(0, buttons_->Width()));
}

void SpinEditControl::SetEnabled(bool enabled) {
  EditControl::SetEnabled(enabled);
  // The buttons are a window of their own with their own enabled state, so they are switched along
  // with the edit box.
  EnableWindow(buttons_->Handle(), enabled ? TRUE : FALSE);
}

// ---------------------------------------------------------------- StaticTextControl

StaticTextControl::StaticTextControl(WindowRegistry& registry, FormWindow& window,
                                     const ControlParams& params, ControlEvents& events)
    : NativeControl(registry, window, events), params_(params) {
  Create("STATIC", SS_LEFTNOWORDWRAP, 0, params);
  // Fitting measures the text of the live control, so it has to follow Create.
  FitCaption();
}

// The native control outlives this destructor and is destroyed only by the base class. It gets the
// window's font back first, so that it never holds a deleted one.
StaticTextControl::~StaticTextControl() {
  if (smaller_font_ == nullptr) return;
  SendMessageA(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(window_.Font()), FALSE);
  DeleteObject(smaller_font_);
}

void StaticTextControl::SetText(const std::string& text) {
  NativeControl::SetText(text);
  FitCaption();
}

// The base class resets the control to the window's font and its layout width; fitting then
// narrows, widens or shrinks it again for the new DPI.
void StaticTextControl::LayOut() {
  NativeControl::LayOut();
  FitCaption();
}

void StaticTextControl::Labels(ControlPeer& control) {
  // The cast relies on the peer being one of this back end's controls.
  HWND labelled = static_cast<NativeControl&>(control).Handle();
  SetWindowPos(labelled, Handle(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Measures the caption at the font heights ::FitCaption asks about, then applies the width and
// height it settles on. The leading colons are needed, because this method's name hides the free
// function.
void StaticTextControl::FitCaption() {
  LOGFONTA face{};
  GetObjectA(window_.Font(), sizeof face, &face);
  // A negative lfHeight is a character height, so -13 and 13 both count as 13 here.
  int window_height = face.lfHeight < 0 ? -face.lfHeight : face.lfHeight;
  std::string caption = Text();
  HDC dc = GetDC(Handle());
  // The room is the layout's, at the window's DPI; 0 stays "no limit".
  CaptionFit fit =
      ::FitCaption(Bounds().width, Scale(params_.room_width), window_height, [&](int pixel_height) {
        // Each candidate height gets a temporary font, which is taken out of the device context
        // before it is deleted, since a selected font cannot be deleted.
        face.lfHeight = -pixel_height;
        HFONT font = CreateFontIndirectA(&face);
        HGDIOBJ old = SelectObject(dc, font);
        SIZE extent{};
        GetTextExtentPoint32A(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
        SelectObject(dc, old);
        DeleteObject(font);
        return static_cast<int>(extent.cx);
      });
  ReleaseDC(Handle(), dc);

  // The old smaller font is kept until the control has been sent its replacement, and only then
  // deleted.
  HFONT previous = smaller_font_;
  smaller_font_ = nullptr;
  // A font of its own is made only when the height differs: with a window font of 13 and a fit of
  // 11 the control gets an 11 pixel font, while a fit of 13 uses the window's font, which this
  // control does not own.
  if (fit.font_pixel_height != window_height) {
    face.lfHeight = -fit.font_pixel_height;
    smaller_font_ = CreateFontIndirectA(&face);
  }
  HFONT font = smaller_font_ != nullptr ? smaller_font_ : window_.Font();
  SendMessageA(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  if (previous != nullptr) DeleteObject(previous);
  SetWindowPos(Handle(), nullptr, 0, 0, fit.width, Bounds().height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---------------------------------------------------------------- BitBtnControl

BitBtnControl::BitBtnControl(WindowRegistry& registry, FormWindow& window,
                             const ControlParams& params, ControlEvents& events)
    : NativeControl(registry, window, events),
      glyph_name_(params.glyph),
      default_look_(params.is_default) {
  // Loaded before the button is made, so a missing resource throws before there is a native window
  // to undo.
  if (!glyph_name_.empty()) {
    glyph_ = std::make_unique<Glyph>(registry.Instance(), glyph_name_, window.Dpi());
  }
  // BS_OWNERDRAW makes the system send WM_DRAWITEM to the parent window, which brings it back to
  // Draw.
  Create("BUTTON", WS_TABSTOP | BS_OWNERDRAW, 0, params);
}

// The glyph is loaded again from the resource at the window's present DPI, not stretched from its
// last size. This happens before the base class resizes the button.
void BitBtnControl::LayOut() {
  if (!glyph_name_.empty()) {
    glyph_ = std::make_unique<Glyph>(registry_.Instance(), glyph_name_, window_.Dpi());
  }
  NativeControl::LayOut();
}

void BitBtnControl::OnNotification(UINT notification) {
  if (notification == BN_CLICKED) events_.Clicked();
}

void BitBtnControl::ShowDefaultLook(bool shown) {
  if (shown == default_look_) return;
  default_look_ = shown;
  // The background need not be erased, since Draw fills the whole button.
  InvalidateRect(Handle(), nullptr, FALSE);
}

LRESULT BitBtnControl::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  // An owner-drawn button reports the second press of a double click as a
  // double click and does not push; this one pushes on every press.
  if (message == WM_LBUTTONDBLCLK) message = WM_LBUTTONDOWN;
  return NativeControl::HandleMessage(message, wparam, lparam);
}

// Paints the button from the back to the front: black frame, button face, glyph, caption, focus
// rectangle. The device context is lent by the system, so the font, text colour and background
// mode changed here are put back.
void BitBtnControl::Draw(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  RECT area = item.rcItem;
  bool pushed = (item.itemState & ODS_SELECTED) != 0;
  bool disabled = (item.itemState & ODS_DISABLED) != 0;
  bool focused = (item.itemState & ODS_FOCUS) != 0;

  if (default_look_) {
    FrameRect(dc, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The face and everything after it move inside the black frame: an area from 0 to 75 becomes 1
    // to 74.
    InflateRect(&area, -1, -1);
  }
  DrawFrameControl(dc, &area, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));

  HGDIOBJ old_font = SelectObject(dc, window_.Font());
  std::string caption = Text();
  int caption_length = static_cast<int>(caption.size());
  SIZE text{};
  GetTextExtentPoint32A(dc, caption.c_str(), caption_length, &text);
  int glyph = glyph_ ? glyph_->Size() : 0;
  // The gap counts only when there are both a glyph and a caption, so either one alone is centred
  // exactly.
  int gap = glyph > 0 && caption_length > 0 ? Scale(kGlyphSpacing) : 0;

  // Glyph and caption side by side, the pair centred; pushed, one pixel on
  // (at 96 DPI).
  int shift = pushed ? Scale(1) : 0;
  // Example at 96 DPI: in an area 100 wide, a glyph of 16, a gap of 4 and a text of 40 make a pair
  // of 60, so the glyph starts at 20 and the caption at 40. Pushed, they start at 21 and 41.
  int x = area.left + (area.right - area.left - (glyph + gap + text.cx)) / 2 + shift;
  int middle = (area.top + area.bottom) / 2 + shift;
  if (glyph_) glyph_->Draw(dc, x, middle - glyph / 2, disabled);

  int text_x = x + glyph + gap;
  int text_y = middle - text.cy / 2;
  int old_mode = SetBkMode(dc, TRANSPARENT);
  if (disabled) {
    // The system draws the greyed caption itself here, so no text colour is set on this path.
    DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(caption.c_str()), caption_length,
               text_x, text_y, 0, 0, DST_TEXT | DSS_DISABLED);
  } else {
    COLORREF old_color = SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    TextOutA(dc, text_x, text_y, caption.c_str(), caption_length);
    SetTextColor(dc, old_color);
  }
  SetBkMode(dc, old_mode);
  SelectObject(dc, old_font);

  if (focused) {
    RECT focus = area;
    // Measured from the area left after the black frame, so on a default button the focus
    // rectangle lies one pixel further in.
    InflateRect(&focus, -Scale(3), -Scale(3));
    DrawFocusRect(dc, &focus);
  }
}

// ---------------------------------------------------------------- factory

std::unique_ptr<NativeControl> CreateNativeControl(WindowRegistry& registry, FormWindow& window,
                                                   const ControlParams& params,
                                                   ControlEvents& events) {
  // Each known kind returns from its case; any other value drops out of the switch and throws, so
  // the result is never null.
  switch (params.kind) {
    case ControlKind::kEdit:
      return std::make_unique<EditControl>(registry, window, params, events);
    case ControlKind::kSpinEdit:
      return std::make_unique<SpinEditControl>(registry, window, params, events);
    case ControlKind::kStaticText:
      return std::make_unique<StaticTextControl>(registry, window, params, events);
    case ControlKind::kBitBtn:
      return std::make_unique<BitBtnControl>(registry, window, params, events);
  }
  throw EWindowingError("The control " + params.name + " is of no known kind");
}
