#pragma once
// What the toolkit needs from a windowing platform. The portable classes
// (TApplication, TForm and the controls) hold every rule; a back end only
// makes native windows and controls, turns native input into the neutral
// events below and carries out the commands it is given. Two back ends
// implement it: toolkit/qt (Linux) and toolkit/win32 (Windows).
//
// Texts are 8-bit: UTF-8 on the Qt back end, the ANSI code page on Win32.
// Every event call into the core (WindowEvents, ControlEvents) returns
// normally: the core catches whatever a handler raises and shows it in the
// error box, so no exception ever comes back into the native event code.
// The back end's own calls may throw Exception when the system refuses them.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// ---------------------------------------------------------------- geometry

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Rect&) const = default;
};

// ---------------------------------------------------------------- windows

enum class BorderStyle {
  kSizeable,    // normal frame: resizable, system menu, minimise and maximise boxes; a frame to
                // assistive technology
  kToolWindow,  // small caption, fixed size, the close box only, no taskbar entry; a dialog to
                // assistive technology
};

enum class WindowState { kNormal, kMinimized, kMaximized };

/// What a window is made from; filled in by TForm from the window's layout.
struct WindowParams {
  std::string name;     // the window reference, e.g. "frmMain"
  std::string caption;  // title bar text
  int left = 0;         // outer top-left corner on the screen, used as given (not centred)
  int top = 0;
  int width = 0;   // size: the outer size (frame included) or the client area,
  int height = 0;  //       as size_is_client says
  bool size_is_client = false;
  BorderStyle border = BorderStyle::kSizeable;
  std::string font_name = "MS Sans Serif";  // nearest sans-serif face where missing
  int font_pixel_height = 11;               // character height in pixels
};

/// The core's side of a window: the back end reports these.
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  /// The user asked to close the window: close box, Alt+F4, the system menu's
  /// or the taskbar entry's close. The back end does nothing further by
  /// itself; the core hides the window or issues the quit request.
  virtual void CloseRequested() = 0;
  /// The window became the active window.
  virtual void Activated() = 0;
  /// The user minimised the window (minimise box, system or taskbar menu).
  /// The core answers with MinimizeApplication() for the main window; for
  /// any other window the back end's own minimising stands.
  virtual void MinimizeRequested() = 0;
};

class ControlEvents;
struct ControlParams;
class ControlPeer;

/// A native top-level window, owned by the application window. Made hidden;
/// destroying the peer destroys the native window without any close handling.
class WindowPeer {
 public:
  virtual ~WindowPeer() = default;
  /// Makes a native control inside the window's client area. `events`
  /// outlives the control peer.
  virtual std::unique_ptr<ControlPeer> CreateControl(const ControlParams& params,
                                                     ControlEvents& events) = 0;
  /// Makes the window visible in its window state, the active window, in
  /// front of the launcher's other windows. Returns at once.
  virtual void Show() = 0;
  /// Takes the window off the screen; it is not destroyed.
  virtual void Hide() = 0;
  virtual bool IsVisible() const = 0;
  /// The core never minimises the main window this way: minimising it
  /// minimises the whole application (Backend::MinimizeApplication).
  virtual void SetWindowState(WindowState state) = 0;
  virtual WindowState GetWindowState() const = 0;
};

// ---------------------------------------------------------------- controls

enum class ControlKind {
  kEdit,        // one-line edit box
  kSpinEdit,    // edit box with two stacked step buttons (SPINUP over SPINDOWN) at its right end
  kStaticText,  // label on one line, never wrapped; never takes the focus (see caption_fit.h)
  kBitBtn,      // push button with a glyph left of its caption
};

/// What a control is made from; filled in by TForm from the layout.
struct ControlParams {
  ControlKind kind = ControlKind::kEdit;
  std::string name;  // e.g. "Edit1"
  Rect bounds;       // in client-area pixels
  std::string text;  // initial text (edit, spin edit) or caption (static text, button)
  /// kBitBtn: picture resource name of the glyph, a 16-colour bitmap twice
  /// as wide as high holding the normal look left and the disabled look
  /// right; drawn left of the caption, 4 pixels apart, the pair centred.
  /// Empty: no glyph.
  std::string glyph;
  bool is_default = false;  // kBitBtn: the window's default button, drawn so at first
  /// kStaticText: the widest the label may grow to show its caption whole
  /// (CaptionRoom); 0 when nothing limits it. The back end fits the caption
  /// with FitCaption, measured in the window's font.
  int room_width = 0;
  /// What assistive technology (a screen reader) names the control by;
  /// empty: the platform's own name (a button's or label's caption, the
  /// text of the label that labels it).
  std::string accessible_name;
  /// kSpinEdit: the range of its value, for assistive technology.
  int min_value = 0;
  int max_value = 0;
};

enum class Key { kOther, kTab, kEnter, kEscape, kSpace, kUp, kDown };

struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool None() const { return !shift && !ctrl && !alt; }
  bool operator==(const Modifiers&) const = default;
};

/// How the keyboard focus came to a control.
enum class FocusCause {
  kMouse,             // a mouse click into the control itself
  kKeyboard,          // the platform's own keyboard navigation
  kProgram,           // ControlPeer::SetFocus
  kWindowActivation,  // the window became active again and its focused control got the focus back
};

/// The core's side of a control: the back end reports these, in the order
/// the user's input produces them.
class ControlEvents {
 public:
  virtual ~ControlEvents() = default;
  /// A key went down while the control had the focus, before the native
  /// control handles it. True: the core has dealt with it, and the back end
  /// must not pass it on (nor turn it into a typed character).
  virtual bool KeyDown(Key key, Modifiers modifiers) = 0;
  /// A character is about to be typed into an edit box or spin edit: one
  /// character in the back end's encoding, control characters included
  /// ("\r" for Enter, "\b" for Backspace). False: rejected; the back end
  /// drops it (the core has already beeped).
  virtual bool CharTyped(std::string_view character) = 0;
  /// The native text may have changed (typing, deleting, pasting, SetText).
  /// Reporting it when nothing changed is harmless: the core compares.
  virtual void TextChanged() = 0;
  /// Spin edit: a step button was pressed with the left mouse button.
  virtual void StepButtonPressed() = 0;
  /// Spin edit: a step, +1 (up button) or -1 (down button). A button steps
  /// when released over it, and while held 400 ms after the press and then
  /// every 100 ms (the back end times the repeat).
  virtual void Step(int delta) = 0;
  virtual void FocusEntered(FocusCause cause) = 0;
  /// The focus left the control; `to_other_window` when it went to another
  /// window or application rather than to another control of this window.
  virtual void FocusLeft(bool to_other_window) = 0;
  /// Button: clicked by the mouse (released over it). Keys never reach this:
  /// Enter, Esc and Space go through KeyDown.
  virtual void Clicked() = 0;
};

/// A native control. Destroyed with its window.
class ControlPeer {
 public:
  virtual ~ControlPeer() = default;
  /// The whole current text (edit boxes) or caption, character for character.
  virtual std::string Text() const = 0;
  /// Replaces the text; may report TextChanged while doing so.
  virtual void SetText(const std::string& text) = 0;
  /// A disabled control shows greyed (a button its glyph's disabled half),
  /// keeps its text, takes no focus and no input.
  virtual void SetEnabled(bool enabled) = 0;
  /// Gives the control the keyboard focus; reported as FocusLeft on the
  /// control that had it and FocusEntered(kProgram) on this one.
  virtual void SetFocus() = 0;
  /// Selects the whole text of an edit box or spin edit.
  virtual void SelectAll() = 0;
  /// kBitBtn: draws the button with the look of the button that Enter
  /// presses, or without it. Only the core moves that look (TForm); a
  /// button made with ControlParams::is_default starts with it.
  virtual void ShowDefaultLook(bool) {}
  /// kStaticText: the label names `control` (another control of the same
  /// window) for assistive technology, as the label that labels it.
  virtual void Labels(ControlPeer& /*control*/) {}
};

// ---------------------------------------------------------------- application

enum class BoxButtons { kOk, kOkCancel };
enum class BoxIcon { kNone, kStop };
enum class BoxOwner {
  kApplicationWindow,  // owned by the application window; the launcher's other windows are disabled
                       // while it is up
  kNone,               // no owner, modal to the whole task (the last-resort box)
};

struct MessageBoxRequest {
  /// UTF-8 on every platform, so that a path in an error message is shown
  /// as it is spelled (on Windows also where the ANSI code page cannot).
  std::string text;
  std::string caption;
  BoxButtons buttons = BoxButtons::kOk;
  BoxIcon icon = BoxIcon::kNone;
  BoxOwner owner = BoxOwner::kApplicationWindow;
  bool operator==(const MessageBoxRequest&) const = default;
};

/// The start show command the launcher's starter asked for, as far as the
/// launcher heeds it; anything else is kDefault.
enum class StartShow { kDefault, kMaximize, kMinimizeNoActivate };

/// What one turn of the message loop took.
enum class LoopTurn { kHandled, kQuit };

class Backend {
 public:
  virtual ~Backend() = default;

  // The application window: never shows a frame of its own, owns every
  // window and message box, carries the title, the icon MAINICON and the
  // launcher's single taskbar entry.
  virtual void SetApplicationTitle(const std::string& title) = 0;
  /// The title as held by the application window (at most 255 characters).
  virtual std::string ApplicationTitle() const = 0;
  /// A new hidden window owned by the application window. `events`
  /// outlives the peer.
  virtual std::unique_ptr<WindowPeer> CreateWindowPeer(const WindowParams& params,
                                                       WindowEvents& events) = 0;
  /// The window whose close ends the launcher (the taskbar entry's close
  /// goes to it); nullptr when none.
  virtual void SetMainWindow(WindowPeer* window) = 0;
  /// Minimises the whole application to its taskbar entry; restoring the
  /// entry brings every window back.
  virtual void MinimizeApplication() = 0;

  // The message loop.
  /// Posts the quit message to the loop's own queue and returns at once.
  /// Posting it again before the loop takes it changes nothing.
  virtual void PostQuit() = 0;
  /// One turn: takes the next waiting message and handles it; when none is
  /// waiting, does the platform's idle work and blocks until one arrives.
  /// kQuit when the message taken was the quit message.
  virtual LoopTurn RunTurn() = 0;

  // Messages and feedback.
  /// Shows a message box and returns when the user has dismissed it. The
  /// launcher never looks at the answer.
  virtual void ShowMessageBox(const MessageBoxRequest& request) = 0;
  /// The system's default sound (a rejected key).
  virtual void Beep() = 0;

  // Start-up information and regional settings.
  virtual StartShow StartShowCommand() const = 0;
  /// The decimal separator of the user's regional settings, "." when none is set.
  virtual std::string DecimalSeparator() const = 0;

  // The end of the process.
  /// Whether tearing the back end down still does something the user could
  /// notice once every window is gone (Qt on X11: handing text that the
  /// launcher holds on the clipboard to the clipboard manager). When it does
  /// not, the process may end without the teardown.
  virtual bool TeardownIsVisible() const { return true; }
  /// Whether the teardown may wait for ever (Qt on Wayland: the display's
  /// event thread, joined there, can stay blocked in its read). Then the
  /// process ends without it, whatever else asks for it.
  virtual bool TeardownMayHang() const { return false; }
};
