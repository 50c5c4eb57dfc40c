#pragma once
// How a static text shows its caption whole, on one line, without moving any
// other control: it takes the width its caption needs, from its layout width
// up to the room the layout leaves it on its line, and where even that room
// is too narrow for the face the system has, its caption is drawn a little
// smaller. The back ends measure; these rules decide.

#include <functional>
#include <vector>

#include "toolkit/backend.h"

/// Pixels kept free between a caption and the next control on its line.
inline constexpr int kCaptionGap = 4;
/// The smallest character height a caption is made smaller to.
inline constexpr int kSmallestCaptionFont = 8;

/// The widest a caption at `caption` may grow: up to kCaptionGap before the
/// nearest control that starts right of its left edge and shares rows with
/// it, else before the client area's right edge (`client_width`, 0 when
/// unknown). Never less than the layout width; 0 when nothing limits it.
int CaptionRoom(const Rect& caption, const std::vector<Rect>& others, int client_width);

struct CaptionFit {
  int width = 0;
  int font_pixel_height = 0;
  bool operator==(const CaptionFit&) const = default;
};

/// The width and character height of a one-line caption. `caption_width`
/// gives the caption's width in pixels at a character height. The caption
/// keeps `font_pixel_height` when it fits in `room` (0: no limit), else
/// takes the largest smaller height that fits, down to kSmallestCaptionFont;
/// the width is what it then needs, at least `layout_width`, at most `room`.
CaptionFit FitCaption(int layout_width, int room, int font_pixel_height,
                      const std::function<int(int font_pixel_height)>& caption_width);
