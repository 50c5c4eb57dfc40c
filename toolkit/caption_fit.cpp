/*
 * Computes how far a caption may widen and which font height fits it there. The result of
 * CaptionRoom suits FitCaption as its room, since 0 means unlimited in both.
 */
#include "toolkit/caption_fit.h"

#include <algorithm>

int CaptionRoom(const Rect& caption, const std::vector<Rect>& others, int client_width) {
  int limit = client_width > 0 ? client_width : 0;
  for (const Rect& other : others) {
    bool shares_rows =
        other.top < caption.top + caption.height && caption.top < other.top + other.height;
    if (!shares_rows || other.left <= caption.left) continue;
    // While limit is 0 nothing bounds the caption yet, so the first neighbour sets it instead of
    // losing to 0 in std::min.
    limit = limit > 0 ? std::min(limit, other.left) : other.left;
  }
  if (limit == 0) return 0;
  return std::max(caption.width, limit - kCaptionGap - caption.left);
}

CaptionFit FitCaption(int layout_width, int room, int font_pixel_height,
                      const std::function<int(int font_pixel_height)>& caption_width) {
  int height = font_pixel_height;
  int width = caption_width(height);
  while (room > 0 && width > room && height > kSmallestCaptionFont) width = caption_width(--height);
  width = std::max(width, layout_width);
  // A room below the layout width never narrows the control.
  if (room > 0) width = std::min(width, std::max(room, layout_width));
  return {width, height};
}
