// The program itself, started as a user starts it, on the folders users have: a folder holding
// only the program and the template (the first start of a portable copy), data files of every
// version the upgrade knows, and a file that is no data file. Each start must reach its working
// state (or its failure face), answer a `kill` by closing in order, and never abort.
#include "HistoricalFiles.h"
#include "store/ConfigStore.h"
#include "store/Database.h"
#include "store/Schema.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <unistd.h>

using namespace tavenor;

namespace {

struct Started {
    bool reached = false; // the awaited state was seen while the program ran
    int exitCode = -1;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    QString errors;       // what it wrote to stderr
};

// The data file's schema version, or empty while it cannot be read.
QString storedVersion(const QString& path) {
    if (!QFile::exists(path))
        return {};
    try {
        QSqlDatabase db = store::openDatabase(path, store::OpenMode::ReadOnly);
        const QString v = store::readSysConfig(db).sqlVer;
        store::closeDatabase(db);
        return v;
    } catch (const store::DbError&) {
        return {};
    }
}

class RealStartTest : public QObject {
    Q_OBJECT

    // A folder with a copy of the program (its own folder decides where the books are).
    static QString placeProgram(const QString& folder) {
        const QString program = folder + QStringLiteral("/tavenor");
        if (::link(TAVENOR_PROGRAM, QFile::encodeName(program).constData()) != 0)
            QFile::copy(QStringLiteral(TAVENOR_PROGRAM), program);
        return program;
    }

    // Starts `program` with a home of its own, waits until `ready` holds (at most 60 s), then
    // sends SIGTERM as a logout does and waits for the end.
    static Started startAndClose(const QString& program, const QString& home,
                                 const std::function<bool()>& ready) {
        QDir().mkpath(home);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(home);
        p.start(program, {});
        Started s;
        if (!p.waitForStarted(10000)) {
            s.errors = QStringLiteral("not started: ") + p.errorString();
            return s;
        }
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired() && p.state() == QProcess::Running) {
            if (ready()) {
                s.reached = true;
                break;
            }
            p.waitForFinished(100);
        }
        // The last stages run on timers right after the awaited state; give them their turn.
        if (s.reached)
            p.waitForFinished(1500);
        if (p.state() == QProcess::Running)
            ::kill(pid_t(p.processId()), SIGTERM);
        if (!p.waitForFinished(30000))
            p.kill();
        s.exitCode = p.exitCode();
        s.exitStatus = p.exitStatus();
        s.errors = QString::fromLocal8Bit(p.readAllStandardError()) +
                   QStringLiteral(" (exit %1)").arg(p.exitCode());
        return s;
    }

    static void checkOrderlyEnd(const Started& s) {
        QVERIFY2(!s.errors.contains(QStringLiteral("terminate called")), qPrintable(s.errors));
        QCOMPARE(s.exitStatus, QProcess::NormalExit);
        QVERIFY2(s.exitCode == 0, qPrintable(QStringLiteral("exit %1: %2").arg(s.exitCode).arg(s.errors)));
    }

private Q_SLOTS:
    // The README's portable case: the first start makes the books beside the program.
    void portableFolderWithOnlyTheTemplate() {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("portable"));
        QDir().mkpath(folder);
        QVERIFY(QFile::copy(QStringLiteral(TAVENOR_TEMPLATE), folder + QStringLiteral("/data.dat.template")));
        const QString program = placeProgram(folder);
        const QString books = folder + QStringLiteral("/data.dat");
        const Started s = startAndClose(program, dir.filePath(QStringLiteral("home")), [&] {
            return storedVersion(books) == QLatin1String(store::kSchemaVersionText);
        });
        QVERIFY2(s.reached, qPrintable(s.errors));
        checkOrderlyEnd(s);
        QCOMPARE(storedVersion(books), QString::fromLatin1(store::kSchemaVersionText));
    }

    // Every version the upgrade knows: the program starts, upgrades the file and closes.
    void historicalFileIsUpgradedByTheProgram_data() {
        QTest::addColumn<QString>("versionText");
        QTest::addColumn<int>("version");
        for (const auto& [text, number] : testing::historicalVersions())
            QTest::newRow(qPrintable(text)) << text << number;
    }
    void historicalFileIsUpgradedByTheProgram() {
        QFETCH(QString, versionText);
        QFETCH(int, version);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("portable"));
        QDir().mkpath(folder);
        const QString books = folder + QStringLiteral("/data.dat");
        testing::buildHistoricalFile(books, versionText, version);
        const QString program = placeProgram(folder);
        const Started s = startAndClose(program, dir.filePath(QStringLiteral("home")), [&] {
            return storedVersion(books) == QLatin1String(store::kSchemaVersionText);
        });
        QVERIFY2(s.reached, qPrintable(QStringLiteral("never upgraded: ") + s.errors));
        checkOrderlyEnd(s);
    }

    // A data file that is none: the welcome face says so, and a kill closes it in order.
    void foreignFileKeepsTheWelcomeFace() {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("portable"));
        QDir().mkpath(folder);
        QFile f(folder + QStringLiteral("/data.dat"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        f.close();
        const QString program = placeProgram(folder);
        QTest::qWait(0);
        const QString settings =
            dir.filePath(QStringLiteral("home/.local/share/Tavenor/FinaData/ini"));
        const Started s = startAndClose(program, dir.filePath(QStringLiteral("home")),
                                        [&] { return QDir(settings).exists(); });
        QVERIFY(s.reached);
        checkOrderlyEnd(s);
        QCOMPARE(QFileInfo(f.fileName()).size(), qint64(4096));
    }
};

} // namespace

QTEST_GUILESS_MAIN(RealStartTest)
#include "test_real_starts.moc"
