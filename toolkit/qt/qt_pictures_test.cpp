#include "toolkit/qt/qt_pictures.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include "toolkit/resource_data.h"

namespace {

// The icon decoded at build time is the picture Qt's own icon reader makes
// of MAINICON's bytes, pixel for pixel (any colour under a transparent pixel
// aside).
TEST(ApplicationIconTest, IsThePictureOfTheIconFile) {
  std::string_view data = ResourceData("MAINICON");
  QByteArray bytes = QByteArray::fromRawData(data.data(), static_cast<qsizetype>(data.size()));
  QBuffer buffer(&bytes);
  QImage expected = QImageReader(&buffer, "ico").read().convertToFormat(QImage::Format_ARGB32);
  ASSERT_FALSE(expected.isNull()) << "Qt's icon reader is missing";

  QIcon icon = ApplicationIcon();
  ASSERT_FALSE(icon.isNull());
  QImage shown = icon.pixmap(expected.size()).toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(shown.size(), expected.size());
  int transparent = 0;
  for (int y = 0; y < expected.height(); ++y) {
    for (int x = 0; x < expected.width(); ++x) {
      QRgb want = expected.pixel(x, y), got = shown.pixel(x, y);
      if (qAlpha(want) == 0) {
        ++transparent;
        EXPECT_EQ(qAlpha(got), 0) << x << "," << y;
      } else {
        EXPECT_EQ(got, want) << x << "," << y;
      }
    }
  }
  // The icon has both kinds of pixel, so the mask is tested too.
  EXPECT_GT(transparent, 0);
  EXPECT_LT(transparent, expected.width() * expected.height());
}

// Every picture decoded at build time is the picture Qt's own reader makes of
// its resource bytes, pixel for pixel; a bitmap is opaque.
TEST(DecodedPictureTest, EachIsThePictureOfItsFile) {
  const struct {
    const char* name;
    const char* format;
  } kPictures[] = {{"MAINICON", "ico"},
                   {"BBOK", "bmp"},
                   {"BBCANCEL", "bmp"},
                   {"SPINUP", "bmp"},
                   {"SPINDOWN", "bmp"}};
  for (const auto& picture : kPictures) {
    SCOPED_TRACE(picture.name);
    std::string_view data = ResourceData(picture.name);
    QByteArray bytes = QByteArray::fromRawData(data.data(), static_cast<qsizetype>(data.size()));
    QBuffer buffer(&bytes);
    QImage expected =
        QImageReader(&buffer, picture.format).read().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(expected.isNull()) << "Qt's reader is missing";
    QImage decoded = PictureResource(picture.name).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(decoded.size(), expected.size());
    int differing = 0;
    for (int y = 0; y < expected.height(); ++y) {
      for (int x = 0; x < expected.width(); ++x) {
        QRgb want = expected.pixel(x, y), got = decoded.pixel(x, y);
        bool same = qAlpha(want) == 0 ? qAlpha(got) == 0 : got == want;
        if (!same) ++differing;
      }
    }
    EXPECT_EQ(differing, 0);
  }
}

}  // namespace
