// Where the books live: beside a portable program, or in the user's data folder when the
// program is installed; and the first start of an installed program seeding them.
#include "TestDataFile.h"
#include "Unprivileged.h"

#include "store/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace tavenor::store::test {
namespace {

// Which files the program folder holds, whether it can be written, and the mode locateBooks is
// expected to choose.
struct LocationCase {
    const char* name;
    bool dataFile;      // the program folder holds data.dat
    bool templateFile;  // … or the template
    bool readOnly;      // the program folder cannot be written
    bool installed;     // expected mode
};

class BooksLocationTest : public ::testing::TestWithParam<LocationCase> {};

TEST_P(BooksLocationTest, FollowsTheFolderOfTheProgram) {
    const LocationCase& c = GetParam();
    QTemporaryDir dir;
    // Both the program folder and the home folder sit inside one temporary folder, so the test
    // never touches the real user folders.
    const QString program = dir.filePath(QStringLiteral("bin"));
    const QString home = dir.filePath(QStringLiteral("home/.local/share"));
    ASSERT_TRUE(QDir().mkpath(program));
    if (c.dataFile)
        ASSERT_TRUE(writeFileBytes(program + QStringLiteral("/data.dat"), "x"));
    if (c.templateFile)
        ASSERT_TRUE(writeFileBytes(program + QStringLiteral("/data.dat.template"), "x"));
    auto check = [&] {
        if (c.readOnly)
            QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
        const BooksLocation where = locateBooks(program, home);
        // Write permission is given back right after the call. This lets the temporary folder be
        // removed even when an expectation fails.
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        EXPECT_EQ(where.installed, c.installed);
        if (c.installed) {
            // When installed, the books go under home/Tavenor/ and the template is looked for in
            // share/tavenor beside bin.
            EXPECT_EQ(where.folder, home + QStringLiteral("/Tavenor/"));
            EXPECT_EQ(where.templateFile,
                      dir.filePath(QStringLiteral("share/tavenor/data.dat.template")));
        } else {
            EXPECT_EQ(where.folder, program + QLatin1Char('/'));
            EXPECT_EQ(where.templateFile, program + QStringLiteral("/data.dat.template"));
        }
        // The home folder is never created in the test, so its existence after the call would mean
        // locateBooks made it.
        EXPECT_FALSE(QDir(home).exists()) << "deciding the place must not make folders";
    };
    // Root writes into a read-only folder: that case runs as an ordinary user.
    if (c.readOnly)
        tavenor::testing::asUnprivileged(dir.path(), check);
    else
        check();
}

// A writable program folder holding data.dat or the template is portable. An empty writable one
// counts as installed. A read-only one counts as installed even with books in it. Each case's name
// becomes the test name.
INSTANTIATE_TEST_SUITE_P(
    Rule, BooksLocationTest,
    ::testing::Values(LocationCase{"WritableWithBooks", true, false, false, false},
                      LocationCase{"WritableWithTemplateOnly", false, true, false, false},
                      LocationCase{"WritableButEmpty", false, false, false, true},
                      LocationCase{"ReadOnlyWithBooks", true, true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// An installed prefix: bin/ with the programs, share/tavenor/ with the template.
struct InstalledProgram {
    // bin is writable but holds neither books nor template, so locateBooks chooses installed. Its
    // folder and template then replace those set by AppPaths::with.
    QTemporaryDir dir;
    AppPaths paths;
    InstalledProgram() {
        QDir().mkpath(dir.filePath(QStringLiteral("prefix/bin")));
        QDir().mkpath(dir.filePath(QStringLiteral("prefix/share/tavenor")));
        QFile::copy(pristineTemplate(),
                    dir.filePath(QStringLiteral("prefix/share/tavenor/data.dat.template")));
        const QString program = dir.filePath(QStringLiteral("prefix/bin/tavenor"));
        const BooksLocation books =
            locateBooks(dir.filePath(QStringLiteral("prefix/bin")),
                        dir.filePath(QStringLiteral("home/.local/share")));
        paths = AppPaths::with(program, dir.filePath(QStringLiteral("home/.local/share/Tavenor/FinaData")));
        paths.installed = books.installed;
        paths.booksFolder = books.folder;
        paths.templateFile = books.templateFile;
    }
};

TEST(SeedBooks, FirstStartCopiesTheTemplateAndLaterStartsKeepTheBooks) {
    // The first seedBooks copies the template byte for byte. The second leaves the existing file
    // alone and leaves no working, journal or ".seed-*" files behind.
    InstalledProgram p;
    ASSERT_TRUE(p.paths.installed);
    QString error;
    ASSERT_TRUE(p.paths.seedBooks(&error)) << error.toStdString();
    EXPECT_EQ(fileBytes(p.paths.dataFile()), fileBytes(p.paths.templateFile));

    // The user's books, whatever they hold, are never replaced.
    ASSERT_TRUE(writeFileBytes(p.paths.dataFile(), "the user's books"));
    ASSERT_TRUE(p.paths.seedBooks(&error));
    EXPECT_EQ(fileBytes(p.paths.dataFile()), QByteArray("the user's books"));
    EXPECT_TRUE(workingFiles(p.paths.booksFolder).isEmpty());
    EXPECT_TRUE(QDir(p.paths.booksFolder).entryList({QStringLiteral(".seed-*")},
                                                    QDir::Files | QDir::Hidden).isEmpty());
}

TEST(SeedBooks, AMissingTemplateIsReportedAndNothingIsMade) {
    InstalledProgram p;
    QFile::remove(p.paths.templateFile);
    QString error;
    // Without a template, seedBooks fails with a message naming the missing template and creates
    // no data file.
    EXPECT_FALSE(p.paths.seedBooks(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("没有数据文件模板"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(p.paths.dataFile()));
}

// A folder holding only the program and the template: the first start makes the books there.
TEST(SeedBooks, APortableProgramMakesItsBooksFromTheTemplateBesideIt) {
    QTemporaryDir dir;
    const AppPaths paths = AppPaths::with(dir.filePath(QStringLiteral("tavenor")),
                                          dir.filePath(QStringLiteral("safety")));
    writeFileBytes(paths.templateFile, fileBytes(pristineTemplate()));
    // AppPaths::with places the template beside the program, so a portable start seeds from there.
    EXPECT_TRUE(paths.seedBooks());
    EXPECT_EQ(fileBytes(paths.dataFile()), fileBytes(paths.templateFile));
    QFile::remove(paths.templateFile);
    QFile::remove(paths.dataFile());
    // With neither books nor template in a portable folder, seedBooks still returns true and
    // creates nothing.
    EXPECT_TRUE(paths.seedBooks());
    EXPECT_FALSE(QFile::exists(paths.dataFile()));
}

} // namespace
} // namespace tavenor::store::test
