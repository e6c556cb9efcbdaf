// Scratch files outside the books folder (an .xlsx export's working copy): a start removes
// those a killed run left, and nothing else.
#include "TestDataFile.h"

#include "store/ScratchFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavenor::store::test {
namespace {

TEST(ScratchFiles, AStartRemovesOnlyOursThatNoLiveProcessHolds) {
    QTemporaryDir dir;
    setScratchList(dir.filePath(QStringLiteral("safety/ini/scratch.lst")));
    const QString target = dir.filePath(QStringLiteral("exports"));
    QDir().mkpath(target);
    auto make = [&](const char* name) {
        const QString path = target + QLatin1Char('/') + QString::fromLatin1(name);
        EXPECT_TRUE(writeFileBytes(path, QByteArray(1024, 'x')));
        return path;
    };
    // An export killed half-way: its process noted the file and died without cleaning up.
    const QString killed = make(".tavenor-xlsx-KILLED");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        new ScratchFile(killed); // never destroyed: the process ends as a kill ends it
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // An export still running here, and files nobody noted (the user's, or a look-alike).
    const QString live = make(".tavenor-xlsx-LIVE");
    const ScratchFile running(live);
    const QString foreign = make(".tavenor-xlsx-NOTOURS");
    const QString users = make("账户变动.xlsx");

    EXPECT_EQ(removeStaleScratchFiles(), 1);
    EXPECT_FALSE(QFile::exists(killed));
    EXPECT_TRUE(QFile::exists(live));
    EXPECT_TRUE(QFile::exists(foreign));
    EXPECT_TRUE(QFile::exists(users));
    // Run again, the live one is still left alone.
    EXPECT_EQ(removeStaleScratchFiles(), 0);
    EXPECT_TRUE(QFile::exists(live));
    setScratchList(QString());
}

} // namespace
} // namespace tavenor::store::test
