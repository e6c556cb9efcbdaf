#include "Pictures.h"

#include <QBuffer>

namespace tavenor::store {

QImage imageFromJpegBlob(const QByteArray& bytes) {
    QImage image;
    if (!image.loadFromData(bytes, "JPEG"))
        image.loadFromData(bytes); // older files may hold other formats (BMP)
    return image;
}

QByteArray jpegBytes(const QImage& image, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", quality))
        return {};
    return bytes;
}

QByteArray shrinkJpeg(const QByteArray& jpeg, int width, int height) {
    const QImage image = imageFromJpegBlob(jpeg);
    if (image.isNull() || width <= 0 || height <= 0)
        return {};
    return jpegBytes(image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                     60);
}

} // namespace tavenor::store
