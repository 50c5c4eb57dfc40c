#pragma once
// The pictures of the executable's resources as Qt images.

#include <QIcon>
#include <QPixmap>
#include <string>

/// The picture resource `name` (.bmp or .ico bytes); a null pixmap when the
/// executable holds none or it cannot be read.
QPixmap PictureResource(const std::string& name);

/// A button glyph: the left half is the normal look, the right half the
/// disabled look; the colour of each half's bottom-left pixel is transparent.
struct Glyph {
  QPixmap normal;
  QPixmap disabled;
};
Glyph GlyphResource(const std::string& name);

/// The icon MAINICON, from the pixels the build decoded.
QIcon ApplicationIcon();
