#include "toolkit/win32/glyph.h"

#include "toolkit/errors.h"
#include "toolkit/win32/screen_scale.h"

Glyph::Glyph(HINSTANCE instance, const std::string& name, int dpi) {
  image_ = static_cast<HBITMAP>(LoadImageA(instance, name.c_str(), IMAGE_BITMAP, 0, 0, 0));
  if (image_ == nullptr) throw EResourceNotFound("Resource " + name + " not found");
  BITMAP info{};
  GetObjectA(image_, sizeof info, &info);
  // Both images at the scaled side, each pixel of the picture a block of
  // whole pixels, so that the glyph stays sharp.
  size_ = Scaled(info.bmHeight, dpi);
  int width = Scaled(info.bmWidth, dpi);
  HBITMAP scaled = ScaledBitmap(image_, width, size_);
  if (scaled != image_) {
    DeleteObject(image_);
    image_ = scaled;
  }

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
  BitBlt(image_dc, 0, 0, width, size_, mask_dc, 0, 0, SRCAND);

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
