#include "Autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

namespace tavenor::store {

namespace {

// Quoting of an argument in an Exec line of a desktop entry: the path is one argument, whatever
// characters it holds.
QString quoteExecArgument(const QString& arg) {
    // Two levels of escapes: inside the quotes a double quote, backtick, dollar or backslash
    // takes a backslash, and the string value then escapes every backslash once more, so a
    // literal backslash becomes four.
    QString out;
    for (QChar c : arg) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\\\\\");
        else if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$'))
            out += QStringLiteral("\\\\") + c;
        else if (c == QLatin1Char('%'))
            out += QStringLiteral("%%");
        else
            out += c;
    }
    return QLatin1Char('"') + out + QLatin1Char('"');
}

} // namespace

QString autostartEntryPath(const QString& configHome) {
    const QString home = configHome.isEmpty()
                             ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                             : configHome;
    return home + QStringLiteral("/autostart/orlisk.desktop");
}

bool isAutostartEnabled(const QString& configHome) {
    QFile file(autostartEntryPath(configHome));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1String("Exec=")) && line.size() > 5)
            return true;
    }
    return false;
}

bool setAutostart(bool enabled, const QString& programFile, const QString& configHome) {
    const QString path = autostartEntryPath(configHome);
    if (!enabled)
        return !QFile::exists(path) || QFile::remove(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=Tavenor\n"
                                         "Exec=%1\nX-GNOME-Autostart-enabled=true\n")
                              .arg(quoteExecArgument(programFile));
    file.write(entry.toUtf8());
    return file.commit();
}

} // namespace tavenor::store
