#pragma once
// A button glyph: a bitmap resource holding two square images side by
// side, the normal look left and the disabled look right. The colour of its
// bottom-left pixel is transparent.

#include <windows.h>

#include <string>

class Glyph {
 public:
  /// Loads the bitmap resource `name`, drawn at `dpi` (its pixels are at
  /// 96); throws EResourceNotFound when the executable holds none.
  Glyph(HINSTANCE instance, const std::string& name, int dpi);
  ~Glyph();
  Glyph(const Glyph&) = delete;
  Glyph& operator=(const Glyph&) = delete;

  /// The side of one image, at the DPI it is drawn at.
  int Size() const { return size_; }
  /// Draws one image with its top-left corner at (x, y).
  void Draw(HDC dc, int x, int y, bool disabled) const;

 private:
  HBITMAP image_ = nullptr;  // transparent pixels made black, for painting with OR
  HBITMAP mask_ = nullptr;   // monochrome: white where transparent
  int size_ = 0;
};
