#include "PictureStore.h"

#include "Pictures.h"
#include "store/ConfigStore.h"
#include "store/Database.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSqlQuery>

namespace tavenor::store {

std::optional<QImage> loadPicture(const QSqlDatabase& db, const QString& group, const QSize& size) {
    const QVariant bytes = scalar(
        db, QStringLiteral("SELECT ImgDB FROM dImageInfo WHERE ImgGroup = ? ORDER BY ID LIMIT 1"),
        {group});
    if (bytes.isNull())
        return std::nullopt;
    QImage image = imageFromJpegBlob(bytes.toByteArray());
    if (image.isNull())
        return std::nullopt;
    if (size.width() > 0 && size.height() > 0)
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

StoredPicture storePicture(const QSqlDatabase& db, const QString& group, const QString& filePath) {
    StoredPicture result;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("图片文件不能打开：%1").arg(QFileInfo(filePath).fileName());
        return result;
    }
    const QByteArray raw = file.readAll();
    QBuffer buffer;
    buffer.setData(raw);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    if (!reader.read(&result.image)) {
        result.error = QStringLiteral("不是可以识别的图片文件：%1").arg(QFileInfo(filePath).fileName());
        return result;
    }
    const QByteArray jpeg =
        format == "jpeg" || format == "jpg" ? raw : jpegBytes(result.image);

    Transaction tx(db);
    QSqlQuery q = exec(db,
                       QStringLiteral("SELECT ID, ImgID FROM dImageInfo WHERE ImgGroup = ? "
                                      "ORDER BY ID LIMIT 1"),
                       {group});
    if (q.next()) {
        const qlonglong rowId = q.value(0).toLongLong();
        result.imgId = q.value(1).toInt();
        if (result.imgId == 0)
            result.imgId = nextId(db, QStringLiteral("ImgID"));
        exec(db, QStringLiteral("UPDATE dImageInfo SET ImgDB = ?, ImgID = ? WHERE ID = ?"),
             {jpeg, result.imgId, rowId});
    } else {
        result.imgId = nextId(db, QStringLiteral("ImgID"));
        exec(db, QStringLiteral("INSERT INTO dImageInfo(ImgID, ImgGroup, ImgDB) VALUES(?, ?, ?)"),
             {result.imgId, group, jpeg});
    }
    tx.commit();
    return result;
}

} // namespace tavenor::store
