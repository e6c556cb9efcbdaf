/*
 * Decides where the books and the safety folder of a run live, and seeds the books from the
 * template on a first start. locateBooks picks portable mode when the program folder is writable
 * and holds data.dat or the template; otherwise it picks a Tavenor folder under the data home,
 * with the template in the share/ folder beside bin/. forProgram combines that choice with the
 * safety folder, which falls back to the program folder. Every folder passes through withSlash, so
 * file paths are built by plain concatenation. seedBooks writes nothing when data.dat already
 * exists.
 */
#include "AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <unistd.h>

namespace tavenor::store {

namespace {
// cleanPath drops a trailing slash except on the root, so exactly one is added back:
// "/opt/tav/bin/" becomes "/opt/tav/bin" and then "/opt/tav/bin/", while "/" stays "/".
QString withSlash(QString path) {
    path = QDir::cleanPath(path);
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

const QString kDataFileName = QStringLiteral("data.dat");
const QString kTemplateName = QStringLiteral("data.dat.template");

QString userDataHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}
} // namespace

// Example: the program folder "/usr/bin/" is not writable, so the result is installed, with folder
// dataHome + "/Tavenor/" and template "/usr/share/tavenor/data.dat.template", because cleanPath
// folds the "../".
BooksLocation locateBooks(const QString& programFolder, const QString& dataHome) {
    const QString program = withSlash(programFolder);
    const QFileInfo folder(program);
    const bool holdsBooks = QFileInfo::exists(program + kDataFileName) ||
                            QFileInfo::exists(program + kTemplateName);
    BooksLocation where;
    // All three conditions are needed; a writable folder with neither data.dat nor the template
    // still goes to installed mode.
    if (folder.isDir() && folder.isWritable() && holdsBooks) {
        where.folder = program;
        where.templateFile = program + kTemplateName;
        return where;
    }
    where.installed = true;
    where.folder = withSlash(dataHome + QStringLiteral("/Tavenor"));
    // bin/ and share/ are siblings under the installation prefix.
    where.templateFile =
        QDir::cleanPath(program + QStringLiteral("../share/tavenor/")) + QLatin1Char('/') +
        kTemplateName;
    return where;
}

BooksLocation locateBooks(const QString& programFolder) {
    return locateBooks(programFolder, userDataHome());
}

AppPaths AppPaths::forProgram(const QString& programFile) {
    const QString folder = withSlash(QFileInfo(programFile).absolutePath());
    const QString dataHome = userDataHome();
    QString safety;
    // mkpath means forProgram creates the FinaData folder on disk. An empty data home, or a failed
    // mkpath, falls back to FinaData/ beside the program, which is not created here.
    if (!dataHome.isEmpty() && QDir().mkpath(dataHome + QStringLiteral("/Tavenor/FinaData")))
        safety = dataHome + QStringLiteral("/Tavenor/FinaData");
    else
        safety = folder + QStringLiteral("FinaData");
    // with() puts the books beside the program; the next lines overwrite that with locateBooks'
    // choice.
    AppPaths p = with(programFile, safety);
    const BooksLocation books = locateBooks(folder, dataHome);
    p.installed = books.installed;
    p.booksFolder = books.folder;
    p.templateFile = books.templateFile;
    return p;
}

AppPaths AppPaths::with(const QString& programFile, const QString& safetyFolder) {
    AppPaths p;
    p.programFile = QFileInfo(programFile).absoluteFilePath();
    p.programFolder = withSlash(QFileInfo(programFile).absolutePath());
    p.safetyFolder = withSlash(safetyFolder);
    p.booksFolder = p.programFolder;
    p.templateFile = p.programFolder + kTemplateName;
    return p;
}

bool AppPaths::prepareSafetyFolder() const {
    QDir dir;
    return dir.mkpath(safetyFolder + QStringLiteral("ini")) &&
           dir.mkpath(safetyFolder + QStringLiteral("bakdata"));
}

bool AppPaths::seedBooks(QString* error) const {
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (QFileInfo::exists(dataFile()))
        return true;
    // A portable folder without its template has nothing to seed from; the start then says
    // that the books are missing.
    if (!installed && !QFileInfo::exists(templateFile))
        return true;
    if (!QDir().mkpath(booksFolder))
        return fail(QStringLiteral("无法建立数据文件夹:%1").arg(booksFolder));
    QFile source(templateFile);
    if (!source.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("没有数据文件模板:%1").arg(templateFile));
    // A whole copy under a working name first, then a link to data.dat that fails when a
    // data.dat appeared meanwhile: the books are never replaced.
    const QString working = booksFolder + QStringLiteral(".seed-") +
                            QString::number(::getpid()) + QStringLiteral(".dat");
    {
        // The working name carries the process id, so two starts seeding at once each write their
        // own file.
        QFile out(working);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail(QStringLiteral("无法写入数据文件夹:%1").arg(booksFolder));
        const QByteArray bytes = source.readAll();
        // The copy is flushed and synced before it is linked, so a data.dat that appears under the
        // final name already holds the whole template.
        if (out.write(bytes) != bytes.size() || !out.flush() || ::fsync(out.handle()) != 0) {
            out.close();
            QFile::remove(working);
            return fail(QStringLiteral("无法写入数据文件夹:%1").arg(booksFolder));
        }
    }
    const QByteArray from = QFile::encodeName(working);
    const QByteArray to = QFile::encodeName(dataFile());
    const bool linked = ::link(from.constData(), to.constData()) == 0;
    // errno is saved at once, because QFile::remove below may change it.
    const int linkErrno = errno;
    QFile::remove(working);
    // EEXIST means another start linked data.dat first; its books are kept and this start counts
    // as seeded.
    if (!linked && linkErrno != EEXIST)
        return fail(QStringLiteral("无法写入数据文件夹:%1").arg(booksFolder));
    return true;
}

} // namespace tavenor::store
