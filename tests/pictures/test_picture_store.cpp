// Pictures in dImageInfo: stored as JPEG bytes under the number of the "ImgID" counter.
#include "../store/TestDataFile.h"
#include "store/pictures/PictureStore.h"

#include <QImage>

using namespace tavenor::store;
using namespace tavenor::store::test;

namespace {

// The helpers write input pictures into the test folder and read back what storePicture left
// behind: the blob and row count of one group, and the highest number of the ImgID counter.
class PictureStoreTest : public DataFileTest {
protected:
    // A picture file of the given format with a simple pattern.
    QString writePicture(const QString& name, const char* format, QSize size = {40, 30}) {
        // The two-colour pattern lets a test see after a lossy JPEG round trip that the picture
        // kept its layout; with the default 40x30 size, columns 0 to 19 are blue and 20 to 39 red.
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(200, 30, 30));
        for (int x = 0; x < size.width() / 2; ++x)
            for (int y = 0; y < size.height(); ++y)
                image.setPixelColor(x, y, QColor(20, 40, 220));
        const QString path = pathIn(name);
        // EXPECT instead of ASSERT: a missing Qt writer for the format fails the test, but the
        // path is still returned so the caller goes on.
        EXPECT_TRUE(image.save(path, format)) << "no " << format << " writer";
        return path;
    }
    // The blob kept for a group, compared with file contents to tell a re-encoded picture from a
    // byte-for-byte copy.
    QByteArray storedBytes(const QString& group) {
        return scalar(db(), QStringLiteral("SELECT ImgDB FROM dImageInfo WHERE ImgGroup = ?"), {group})
            .toByteArray();
    }
    // Storing into a group that already has a row must update that row, so tests expect exactly
    // one row per group.
    int groupRows(const QString& group) {
        return scalar(db(), QStringLiteral("SELECT count(*) FROM dImageInfo WHERE ImgGroup = ?"), {group})
            .toInt();
    }
    // coalesce turns a missing counter row into 0, so a data file where no number was handed out
    // yet reads as 0 instead of NULL.
    int counter() {
        return scalar(db(), QStringLiteral("SELECT coalesce(max(IDValue), 0) FROM dIDInfo WHERE IDType = 'ImgID'"))
            .toInt();
    }
};

} // namespace

// A bitmap is re-encoded to JPEG, keeps its 40x30 size and gets the counter's current number as
// its ImgID.
TEST_F(PictureStoreTest, BitmapIsStoredAsJpeg) {
    // The name mixes non-ASCII characters, a space and an upper-case extension, so storing must
    // cope with such a path.
    const QString bmp = writePicture(QStringLiteral("欢迎 图片.BMP"), "BMP");
    const StoredPicture stored = storePicture(db(), QStringLiteral("Welcome"), bmp);
    ASSERT_TRUE(stored.ok()) << stored.error.toStdString();
    const QByteArray bytes = storedBytes(QStringLiteral("Welcome"));
    ASSERT_GE(bytes.size(), 2);
    // 0xFF followed by 0xD8 is the start marker every JPEG stream begins with, which shows the
    // bitmap was converted before it was stored.
    EXPECT_EQ(uchar(bytes[0]), 0xFF);
    EXPECT_EQ(uchar(bytes[1]), 0xD8);
    EXPECT_EQ(stored.image.size(), QSize(40, 30));
    // The row carries the number the counter handed out.
    EXPECT_EQ(stored.imgId, counter());
    // A positive number is required because a row with ImgID 0 counts as having none.
    EXPECT_GT(stored.imgId, 0);
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT ImgID FROM dImageInfo WHERE ImgGroup = 'Welcome'")).toInt(),
              stored.imgId);

    const auto loaded = loadPicture(db(), QStringLiteral("Welcome"));
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->size(), QSize(40, 30));
    // JPEG keeps colours close: left half blue, right half red.
    EXPECT_GT(loaded->pixelColor(5, 15).blue(), 150);
    EXPECT_GT(loaded->pixelColor(35, 15).red(), 150);
}

// A file that already is JPEG is stored unchanged, so it does not lose quality to a second
// encoding.
TEST_F(PictureStoreTest, JpegIsStoredByteForByte) {
    const QString jpg = writePicture(QStringLiteral("desk.jpg"), "JPEG");
    const QByteArray original = fileBytes(jpg);
    const StoredPicture stored = storePicture(db(), QStringLiteral("DesktopPic"), jpg);
    ASSERT_TRUE(stored.ok()) << stored.error.toStdString();
    EXPECT_EQ(storedBytes(QStringLiteral("DesktopPic")), original);
}

TEST_F(PictureStoreTest, StoringAgainKeepsTheGroupsNumber) {
    const StoredPicture first =
        storePicture(db(), QStringLiteral("StylePic1"), writePicture(QStringLiteral("a.jpg"), "JPEG"));
    ASSERT_TRUE(first.ok());
    // A different size, 64x48, lets the load below prove that the new picture replaced the first
    // one.
    const QString second = writePicture(QStringLiteral("b.jpg"), "JPEG", {64, 48});
    const StoredPicture again = storePicture(db(), QStringLiteral("StylePic1"), second);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.imgId, first.imgId);
    EXPECT_EQ(groupRows(QStringLiteral("StylePic1")), 1);
    EXPECT_EQ(storedBytes(QStringLiteral("StylePic1")), fileBytes(second));
    EXPECT_EQ(loadPicture(db(), QStringLiteral("StylePic1"))->size(), QSize(64, 48));

    // Another group gets the next number; numbers are never handed out twice.
    const StoredPicture other =
        storePicture(db(), QStringLiteral("StylePic2"), writePicture(QStringLiteral("c.jpg"), "JPEG"));
    ASSERT_TRUE(other.ok());
    // A new group takes the next number: if StylePic1 got n, StylePic2 gets n+1.
    EXPECT_EQ(other.imgId, first.imgId + 1);
    // Emptying the table leaves the counter in dIDInfo as it was, so StylePic1 stored again
    // becomes a new row that must not get back its old number n.
    exec(db(), QStringLiteral("DELETE FROM dImageInfo"));
    const StoredPicture afterDelete =
        storePicture(db(), QStringLiteral("StylePic1"), writePicture(QStringLiteral("d.jpg"), "JPEG"));
    // Continuing the example, the new StylePic1 row gets n+2, not n.
    EXPECT_EQ(afterDelete.imgId, other.imgId + 1);
}

TEST_F(PictureStoreTest, RowWithoutNumberGetsOne) {
    // A placeholder row with ImgID 0 and no blob; storing must give this row a number and reuse it
    // rather than insert a second row.
    exec(db(), QStringLiteral("INSERT INTO dImageInfo(ImgID, ImgGroup) VALUES(0, 'CustImage')"));
    const StoredPicture stored =
        storePicture(db(), QStringLiteral("CustImage"), writePicture(QStringLiteral("p.bmp"), "BMP"));
    ASSERT_TRUE(stored.ok());
    EXPECT_GT(stored.imgId, 0);
    EXPECT_EQ(groupRows(QStringLiteral("CustImage")), 1);
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT ImgID FROM dImageInfo WHERE ImgGroup = 'CustImage'")).toInt(),
              stored.imgId);
}

// A requested size is met exactly, so 400x300 becomes 200x200 without keeping the 4:3 shape; a 0x0
// size means the stored size is returned.
TEST_F(PictureStoreTest, LoadScalesToTheRequestedSize) {
    ASSERT_TRUE(storePicture(db(), QStringLiteral("CustImage"),
                             writePicture(QStringLiteral("big.jpg"), "JPEG", {400, 300}))
                    .ok());
    const auto scaled = loadPicture(db(), QStringLiteral("CustImage"), QSize(200, 200));
    ASSERT_TRUE(scaled.has_value());
    EXPECT_EQ(scaled->size(), QSize(200, 200));
    const auto unscaled = loadPicture(db(), QStringLiteral("CustImage"), QSize(0, 0));
    ASSERT_TRUE(unscaled.has_value());
    EXPECT_EQ(unscaled->size(), QSize(400, 300));
}

// No row, a NULL blob and bytes that do not decode all load as an empty optional.
TEST_F(PictureStoreTest, GroupWithoutPictureLoadsNothing) {
    EXPECT_FALSE(loadPicture(db(), QStringLiteral("Welcome")).has_value());
    exec(db(), QStringLiteral("INSERT INTO dImageInfo(ImgID, ImgGroup, ImgDB) VALUES(5, 'ReportBuy', NULL)"));
    EXPECT_FALSE(loadPicture(db(), QStringLiteral("ReportBuy")).has_value());
    exec(db(), QStringLiteral("INSERT INTO dImageInfo(ImgID, ImgGroup, ImgDB) VALUES(6, 'ReportSale', ?)"),
         {QByteArray("not a picture")});
    EXPECT_FALSE(loadPicture(db(), QStringLiteral("ReportSale")).has_value());
}

// A .jpg file holding text and a path that does not exist are both refused with a Chinese message,
// and neither leaves a row nor uses up a number.
TEST_F(PictureStoreTest, FileThatIsNotAPictureIsRefusedAndNothingIsWritten) {
    const QString fake = pathIn(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(writeFileBytes(fake, QStringLiteral("这不是图片").toUtf8()));
    // The counter is read first, so a failed store that still took a number would show up below.
    const int counterBefore = counter();
    for (const QString& path : {fake, pathIn(QStringLiteral("missing.bmp"))}) {
        const StoredPicture stored = storePicture(db(), QStringLiteral("Welcome"), path);
        EXPECT_FALSE(stored.ok()) << path.toStdString();
        EXPECT_TRUE(hasChinese(stored.error)) << stored.error.toStdString();
    }
    EXPECT_EQ(groupRows(QStringLiteral("Welcome")), 0);
    EXPECT_EQ(counter(), counterBefore);
}
