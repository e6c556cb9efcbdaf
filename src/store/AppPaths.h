#pragma once
// The folders of a run, computed once at start and handed to whoever needs them. Tests and a
// portable install hand in their own.
//
//   program folder   the folder of the executable; data.dat lives there
//   safety folder    $XDG_DATA_HOME/Tavenor/FinaData/ (default ~/.local/share/…), or the
//                    program folder + "FinaData/" when that cannot be made; it holds
//                    ini/finaDataCfg.ini, bakdata/data.dat (the closing copy) and autobackup/

#include <QString>

namespace tavenor::store {

struct AppPaths {
    QString programFile;
    QString programFolder; // with a trailing "/"
    QString safetyFolder;  // with a trailing "/"

    // The paths of a program file, with the safety folder chosen as described above.
    static AppPaths forProgram(const QString& programFile);
    // Paths with both folders given (tests, a portable install).
    static AppPaths with(const QString& programFile, const QString& safetyFolder);

    QString dataFile() const { return programFolder + QStringLiteral("data.dat"); }
    QString settingsFile() const { return safetyFolder + QStringLiteral("ini/finaDataCfg.ini"); }
    QString closingCopy() const { return safetyFolder + QStringLiteral("bakdata/data.dat"); }
    QString autoBackupFolder() const { return safetyFolder + QStringLiteral("autobackup/"); }

    // Makes the safety folder with ini/ and bakdata/; false when it cannot be made.
    bool prepareSafetyFolder() const;
};

} // namespace tavenor::store
