#pragma once
// Pictures and bill templates kept in dImageInfo, one row per group ("Welcome", "StylePic0",
// "DesktopPic", "ReportBuy", …). Pictures are stored as JPEG bytes.

#include <QImage>
#include <QSize>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace tavenor::store {

// The picture of a group, scaled to `size` when one is given; nothing when the group has no
// row, no bytes, or bytes that are not a picture.
std::optional<QImage> loadPicture(const QSqlDatabase& db, const QString& group,
                                  const QSize& size = {});

struct StoredPicture {
    QImage image;
    int imgId = 0;
    QString error; // a message for the user when the file could not be stored
    bool ok() const { return error.isEmpty(); }
};

// Stores a picture file in the row of `group` (made when missing). A ".bmp" file (or any
// picture that is not JPEG) is converted to JPEG; JPEG bytes are kept as they are. A row
// without an ImgID gets the next "ImgID".
StoredPicture storePicture(const QSqlDatabase& db, const QString& group, const QString& filePath);

} // namespace tavenor::store
