#pragma once
// The pictures of the executable's resources as Qt images.

#include <QIcon>
#include <QPixmap>
#include <string>

/// The picture resource `name` (a .bmp, or an .ico's largest picture), from
/// the pixels the build decoded; a null pixmap when there is none.
QPixmap PictureResource(const std::string& name);

/// A button glyph: the left half is the normal look, the right half the
/// disabled look; the colour of each half's bottom-left pixel is transparent.
struct Glyph {
  QPixmap normal;
  QPixmap disabled;
};
Glyph GlyphResource(const std::string& name);

/// The icon MAINICON.
QIcon ApplicationIcon();
