#pragma once
// JPEG pictures as the data file stores them. These helpers need QtGui, so they live in a small
// library of their own and the logic libraries stay on QtCore and QtSql.

#include <QByteArray>
#include <QImage>

namespace tavenor::store {

QImage imageFromJpegBlob(const QByteArray& bytes); // a null image when the bytes are no picture
QByteArray jpegBytes(const QImage& image, int quality = -1); // -1: the encoder's default
// The picture scaled smoothly to exactly width × height, stored again at quality 60. Empty
// when the bytes are no picture or the size is not positive.
QByteArray shrinkJpeg(const QByteArray& jpeg, int width, int height);

} // namespace tavenor::store
