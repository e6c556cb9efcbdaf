#pragma once
// The folders of a run, computed once at start and handed to whoever needs them. Tests and a
// portable install hand in their own.
//
//   program folder   the folder of the executable
//   books folder     where data.dat lives, with everything that belongs beside it (the
//                    compaction's working files, leftovers of older versions). Portable mode:
//                    the program folder, when it is writable and holds data.dat or the
//                    template. Installed mode (a program folder such as /usr/bin):
//                    $XDG_DATA_HOME/Tavenor/, seeded from the installed template on the first
//                    start only.
//   safety folder    $XDG_DATA_HOME/Tavenor/FinaData/ (default ~/.local/share/…), or the
//                    program folder + "FinaData/" when that cannot be made; it holds
//                    ini/finaDataCfg.ini, bakdata/data.dat (the closing copy) and autobackup/

#include <QString>

namespace tavenor::store {

// Where the books of a program folder live; deciding it changes nothing on disk.
struct BooksLocation {
    bool installed = false;
    QString folder;       // with a trailing "/"
    QString templateFile; // the pristine template delivered with the program
};
// `dataHome` is $XDG_DATA_HOME (or its default); the rule is the one described above.
BooksLocation locateBooks(const QString& programFolder, const QString& dataHome);
// The location for the running user's data home.
BooksLocation locateBooks(const QString& programFolder);

struct AppPaths {
    QString programFile;
    QString programFolder; // with a trailing "/"
    QString safetyFolder;  // with a trailing "/"
    QString booksFolder;   // with a trailing "/"
    bool installed = false;
    QString templateFile;

    // The paths of a program file: the books by locateBooks(), the safety folder as described
    // above.
    static AppPaths forProgram(const QString& programFile);
    // Paths with both folders given (tests, a portable install): the books beside the program.
    static AppPaths with(const QString& programFile, const QString& safetyFolder);

    QString dataFile() const { return booksFolder + QStringLiteral("data.dat"); }
    QString settingsFile() const { return safetyFolder + QStringLiteral("ini/finaDataCfg.ini"); }
    QString closingCopy() const { return safetyFolder + QStringLiteral("bakdata/data.dat"); }
    QString autoBackupFolder() const { return safetyFolder + QStringLiteral("autobackup/"); }

    // Makes the safety folder with ini/ and bakdata/; false when it cannot be made.
    bool prepareSafetyFolder() const;
    // First start: copies the template (the installed one, or the one beside a portable
    // program) to data.dat. An existing data.dat is never replaced, also when two starts race.
    // True when the books are there afterwards (or a portable folder has no template).
    bool seedBooks(QString* error = nullptr) const;
};

} // namespace tavenor::store
