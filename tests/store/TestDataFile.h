#pragma once
// Shared pieces of the store tests: a real data file made from the template in a temporary
// folder, and small file helpers. Nothing here touches the folders of the person running the
// tests.

#include "store/Database.h"
#include "store/Template.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <array>
#include <gtest/gtest.h>
#include <memory>

// Readable failure messages for texts and lists of texts.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace tavenor::store::test {

// The template is made once per test process (hashing the factory password is deliberately
// slow) and copied for every test.
inline QString pristineTemplate() {
    static std::unique_ptr<QTemporaryDir> dir;
    static QString path;
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        path = dir->filePath(QStringLiteral("data.dat.template"));
        buildTemplateFile(path);
    }
    return path;
}

inline QByteArray fileBytes(const QString& path) {
    if (!QFileInfo(path).isFile()) // a pipe would block the read
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

inline bool writeFileBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

inline QByteArray signatureBytes(const std::array<unsigned char, 16>& signature) {
    return QByteArray(reinterpret_cast<const char*>(signature.data()), 16);
}

// Leftovers of a compaction or a copy: hidden working files and rollback journals.
inline QStringList workingFiles(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral(".*.dat"), QStringLiteral("*-journal")},
                                  QDir::Files | QDir::Hidden | QDir::System);
}

inline bool hasChinese(const QString& text) {
    for (QChar c : text)
        if (c.unicode() >= 0x4e00 && c.unicode() <= 0x9fff)
            return true;
    return false;
}

// Every test gets its own folder with a fresh copy of the template as data.dat.
class DataFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QFile::copy(pristineTemplate(), dataPath()));
        QFile::setPermissions(dataPath(), QFile::ReadOwner | QFile::WriteOwner);
    }
    void TearDown() override { closeDatabase(db_); }

    QString folder() const { return dir_.path(); }
    QString dataPath() const { return dir_.filePath(QStringLiteral("data.dat")); }
    QString pathIn(const QString& name) const { return dir_.filePath(name); }

    // The connection of the test to data.dat, opened on first use.
    const QSqlDatabase& db() {
        if (!db_.isValid())
            db_ = openDatabase(dataPath(), OpenMode::ReadWrite);
        return db_;
    }
    void closeDb() { closeDatabase(db_); }

    QTemporaryDir dir_;
    QSqlDatabase db_;
};

} // namespace tavenor::store::test
