#include "toolkit/qt/qt_pictures.h"

#include <QBitmap>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <string_view>

#include "toolkit/embedded_pixels.h"
#include "toolkit/resource_data.h"

namespace {

// The format of a picture's bytes. Named, and with Qt's guessing turned
// off, it reaches the one reader for it: guessing, even with the format
// given, loads every image plugin in turn until one accepts.
QByteArray PictureFormat(std::string_view data) {
  if (data.substr(0, 2) == "BM") return "bmp";
  if (data.substr(0, 4) == std::string_view("\0\0\1\0", 4)) return "ico";
  return {};
}

QImage ImageResource(const std::string& name) {
  auto data = FindResourceData(name);
  if (!data) return {};
  QByteArray bytes = QByteArray::fromRawData(data->data(), static_cast<qsizetype>(data->size()));
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer, PictureFormat(*data));
  reader.setAutoDetectImageFormat(false);
  return reader.read();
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
  // The pixels decoded at build time: reading the .ico bytes here would load
  // Qt's image plugins at every start.
  const EmbeddedPixels& pixels = MainIconPixels();
  if (pixels.argb == nullptr) return {};
  QImage image(reinterpret_cast<const uchar*>(pixels.argb), pixels.width, pixels.height,
               pixels.width * 4, QImage::Format_ARGB32);
  return QIcon(QPixmap::fromImage(image));
}
