/*
 * Builds a push button from its layout entry, where Kind supplies only defaults that explicit
 * properties override, and runs user clicks through the same Click that code calls.
 */
#include "toolkit/bit_btn.h"

#include "toolkit/layout.h"

TBitBtn::TBitBtn(TForm& owner, const LayoutReader& layout)
    : TControl(owner, ControlKind::kBitBtn, layout) {
  std::string kind = layout.Word("Kind", "bkCustom");
  bool ok = kind == "bkOK";
  bool cancel = kind == "bkCancel";
  // An unknown Kind is reported before any default is derived from it.
  if (!ok && !cancel && kind != "bkCustom") layout.Fail("unknown Kind " + kind);
  Params().text = layout.Text("Caption", ok ? "OK" : cancel ? "Cancel" : "");
  Params().glyph = layout.Word("Glyph", ok ? "BBOK" : cancel ? "BBCANCEL" : "");
  default_ = layout.Boolean("Default", ok);
  cancel_ = layout.Boolean("Cancel", cancel);
  Params().is_default = default_;
  default_look_ = default_;
}

void TBitBtn::SetDefaultLook(bool shown) {
  if (shown == default_look_) return;
  default_look_ = shown;
  // Reached only on a real change, and needs the native control to exist.
  Peer().ShowDefaultLook(shown);
}

void TBitBtn::Click() {
  if (Enabled() && OnClick) OnClick();
}

void TBitBtn::OnClicked() { Click(); }
