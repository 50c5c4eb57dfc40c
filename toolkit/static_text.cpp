/*
 * Passes the caption on through Params() and keeps FocusControl as a plain name, empty by default.
 */
#include "toolkit/static_text.h"

#include "toolkit/layout.h"

TStaticText::TStaticText(TForm& owner, const LayoutReader& layout)
    : TControl(owner, ControlKind::kStaticText, layout) {
  Params().text = layout.Text("Caption", "");
  focus_control_ = layout.Word("FocusControl", "");
}
