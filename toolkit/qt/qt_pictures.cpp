#include "toolkit/qt/qt_pictures.h"

#include <QBitmap>
#include <QImage>

#include "toolkit/resource_data.h"

namespace {

QImage ImageResource(const std::string& name) {
  auto data = FindResourceData(name);
  if (!data) return {};
  return QImage::fromData(reinterpret_cast<const uchar*>(data->data()),
                          static_cast<int>(data->size()));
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
  int half = image.width() / 2;
  return {Transparent(image.copy(0, 0, half, image.height())),
          Transparent(image.copy(half, 0, image.width() - half, image.height()))};
}

QIcon ApplicationIcon() {
  QPixmap icon = PictureResource("MAINICON");
  return icon.isNull() ? QIcon() : QIcon(icon);
}
