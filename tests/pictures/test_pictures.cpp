// JPEG pictures: bytes written and read back, and the shrunk copy the data file keeps.
#include "store/pictures/Pictures.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace tavenor::store::test {
namespace {

// The red left half gives the picture an edge, so the scaled copy compared below depends on how
// scaling is done.
QImage testPicture() {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(0, 0, 32, 48, Qt::red);
    return image;
}

TEST(Pictures, JpegBytesReadBack) {
    const QByteArray jpeg = jpegBytes(testPicture());
    ASSERT_TRUE(jpeg.startsWith("\xFF\xD8"));
    const QImage back = imageFromJpegBlob(jpeg);
    EXPECT_EQ(back.size(), QSize(64, 48));
    // Bytes that are not a JPEG give a null image.
    EXPECT_TRUE(imageFromJpegBlob(QByteArray("no picture")).isNull());
}

// The shrunk copy must equal, byte for byte, the decoded picture smoothly scaled to 16x20 without
// keeping its shape and then encoded at quality 60; bytes that do not decode, or a zero width,
// give an empty result.
TEST(Pictures, ShrinkScalesToTheSizeAtQualitySixty) {
    const QByteArray jpeg = jpegBytes(testPicture(), 95);
    const QByteArray small = shrinkJpeg(jpeg, 16, 20);
    EXPECT_EQ(imageFromJpegBlob(small).size(), QSize(16, 20));
    const QImage expected =
        imageFromJpegBlob(jpeg).scaled(16, 20, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_EQ(small, jpegBytes(expected, 60));
    EXPECT_TRUE(shrinkJpeg(QByteArray("no picture"), 16, 20).isEmpty());
    EXPECT_TRUE(shrinkJpeg(jpeg, 0, 20).isEmpty());
}

} // namespace
} // namespace tavenor::store::test
