/*
 * Prepares a two-image bitmap for transparent drawing with plain raster operations. The
 * constructor derives a monochrome mask from the corner pixel's colour and blackens the
 * transparent pixels; Draw then uses the mask to cut a hole and fills it with the picture.
 */
#include "toolkit/win32/glyph.h"

#include "toolkit/errors.h"

Glyph::Glyph(HINSTANCE instance, const std::string& name) {
  image_ = static_cast<HBITMAP>(LoadImageA(instance, name.c_str(), IMAGE_BITMAP, 0, 0, 0));
  if (image_ == nullptr) throw EResourceNotFound("Resource " + name + " not found");
  BITMAP info{};
  GetObjectA(image_, sizeof info, &info);
  // The height is the side of one image: a 32 by 16 bitmap gives 16, and the disabled look starts
  // at x = 16.
  size_ = info.bmHeight;
  int width = info.bmWidth;

  HDC screen = GetDC(nullptr);
  HDC image_dc = CreateCompatibleDC(screen);
  HDC mask_dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  mask_ = CreateBitmap(width, size_, 1, 1, nullptr);
  HGDIOBJ old_image = SelectObject(image_dc, image_);
  HGDIOBJ old_mask = SelectObject(mask_dc, mask_);

  // Copying to monochrome turns the background colour white, all else black.
  SetBkColor(image_dc, GetPixel(image_dc, 0, size_ - 1));
  BitBlt(mask_dc, 0, 0, width, size_, image_dc, 0, 0, SRCCOPY);
  // Black where transparent: the mask's white becomes the background colour.
  SetBkColor(image_dc, RGB(0, 0, 0));
  SetTextColor(image_dc, RGB(255, 255, 255));
  // Opaque pixels are ANDed with white and keep their colour.
  BitBlt(image_dc, 0, 0, width, size_, mask_dc, 0, 0, SRCAND);

  // A bitmap can be selected into only one device context at a time, so both are released for
  // Draw.
  SelectObject(mask_dc, old_mask);
  SelectObject(image_dc, old_image);
  DeleteDC(mask_dc);
  DeleteDC(image_dc);
}

Glyph::~Glyph() {
  if (mask_ != nullptr) DeleteObject(mask_);
  if (image_ != nullptr) DeleteObject(image_);
}

void Glyph::Draw(HDC dc, int x, int y, bool disabled) const {
  int source_x = disabled ? size_ : 0;
  HDC memory = CreateCompatibleDC(dc);
  // White mask pixels thus leave the target unchanged under AND.
  COLORREF old_background = SetBkColor(dc, RGB(255, 255, 255));
  COLORREF old_text = SetTextColor(dc, RGB(0, 0, 0));

  // Clear the picture's pixels to black, then paint the picture into them.
  HGDIOBJ old = SelectObject(memory, mask_);
  BitBlt(dc, x, y, size_, size_, memory, source_x, 0, SRCAND);
  SelectObject(memory, image_);
  BitBlt(dc, x, y, size_, size_, memory, source_x, 0, SRCPAINT);

  SelectObject(memory, old);
  SetTextColor(dc, old_text);
  SetBkColor(dc, old_background);
  DeleteDC(memory);
}
