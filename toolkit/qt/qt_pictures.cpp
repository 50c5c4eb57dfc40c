/*
 * Looks up embedded pictures by name and turns them into Qt pixmaps and icons. Glyphs are also cut
 * into two halves, each masked by its own corner colour. An unknown name passes through as a null
 * image and ends as a null picture, not an error.
 */
#include "toolkit/qt/qt_pictures.h"

#include <QBitmap>
#include <QImage>

#include "toolkit/embedded_pixels.h"

namespace {

// The pixels the build decoded: reading the picture bytes here would make
// Qt look through its image-format plugins at every start.
QImage ImageResource(const std::string& name) {
  const EmbeddedPixels* pixels = FindDecodedPicture(name);
  if (pixels == nullptr || pixels->argb == nullptr) return {};
  // The image borrows these pixels without copying them, so they must outlive it. Rows have no
  // padding: 18 pixels take 72 bytes.
  return QImage(reinterpret_cast<const uchar*>(pixels->argb), pixels->width, pixels->height,
                pixels->width * 4, QImage::Format_ARGB32);
}

QPixmap Transparent(const QImage& image) {
  if (image.isNull()) return {};
  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setMask(QBitmap::fromImage(
      image.createMaskFromColor(image.pixel(0, image.height() - 1), Qt::MaskInColor)));
  return pixmap;
}

}  // namespace

QPixmap PictureResource(const std::string& name) { return QPixmap::fromImage(ImageResource(name)); }

Glyph GlyphResource(const std::string& name) {
  QImage image = ImageResource(name).convertToFormat(QImage::Format_ARGB32);
  if (image.isNull()) return {};
  // An odd width gives the spare column to the disabled half: 37 splits into 18 and 19.
  int half = image.width() / 2;
  return {Transparent(image.copy(0, 0, half, image.height())),
          Transparent(image.copy(half, 0, image.width() - half, image.height()))};
}

QIcon ApplicationIcon() { return QIcon(PictureResource("MAINICON")); }
