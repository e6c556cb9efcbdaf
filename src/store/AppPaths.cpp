#include "AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tavenor::store {

namespace {
QString withSlash(QString path) {
    path = QDir::cleanPath(path);
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}
} // namespace

AppPaths AppPaths::forProgram(const QString& programFile) {
    const QString folder = withSlash(QFileInfo(programFile).absolutePath());
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QString safety;
    if (!dataHome.isEmpty() && QDir().mkpath(dataHome + QStringLiteral("/Tavenor/FinaData")))
        safety = dataHome + QStringLiteral("/Tavenor/FinaData");
    else
        safety = folder + QStringLiteral("FinaData");
    return with(programFile, safety);
}

AppPaths AppPaths::with(const QString& programFile, const QString& safetyFolder) {
    AppPaths p;
    p.programFile = QFileInfo(programFile).absoluteFilePath();
    p.programFolder = withSlash(QFileInfo(programFile).absolutePath());
    p.safetyFolder = withSlash(safetyFolder);
    return p;
}

bool AppPaths::prepareSafetyFolder() const {
    QDir dir;
    return dir.mkpath(safetyFolder + QStringLiteral("ini")) &&
           dir.mkpath(safetyFolder + QStringLiteral("bakdata"));
}

} // namespace tavenor::store
