// The diary's search and export over ten years of notes, against the same statements in the
// sqlite3 CLI:
//   diary-bench DATA PLAIN [RUNS]
// DATA is a data file with the notes of generate-books, PLAIN its plain SQLite copy.
//
// Search: ours is searchNotes() for a text nearly every note holds (every row read, its kind and
// date put in their display forms); the reference is the sqlite3 CLI running the same SELECT
// with the text inlined, its output discarded. Export: ours is exportNotes() of every kind with
// both texts to a file; the reference is the CLI writing the same SELECT's rows to a file
// (".once"). The CLI's start is included in its figures; the rounds alternate.
#include "BenchSupport.h"
#include "organizer/Diary.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

using namespace tavenor;
using namespace tavenor::organizer;
using tavenor::bench::median;
using tavenor::bench::sqliteCliSeconds;

namespace {

double cliToFile(const QString& plain, const QString& file, const QString& sql) {
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-cmd"), QStringLiteral(".once ") + file, plain, sql});
    p.waitForFinished(-1);
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    if (p.exitCode() != 0)
        std::fprintf(stderr, "sqlite3 failed: %s\n", p.readAllStandardError().constData());
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: diary-bench DATA PLAIN [RUNS]\n");
        return 2;
    }
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 3;
    QSqlDatabase db = store::openDatabase(args[0], store::OpenMode::ReadWrite);
    const QString plain = args[1];
    QTemporaryDir dir;

    const QString text = QStringLiteral("，");
    const QString searchSql = QStringLiteral(
        "SELECT * FROM tLogInfo WHERE LogText LIKE '%，%' OR LogText2 LIKE '%，%' ORDER BY LogType, LogDate;");

    DiaryExport request;
    request.from = QDate(1990, 1, 1);
    request.to = QDate(2100, 12, 31);
    request.kinds = {LogKind::Day, LogKind::Week, LogKind::Month, LogKind::Year};
    request.plan = request.facts = true;
    const QString exportSql = QStringLiteral(
        "SELECT * FROM tLogInfo WHERE LogType IN (1,2,3,4) AND LogDate BETWEEN '1990-01-01' AND '2100-12-31' "
        "ORDER BY LogType, LogDate;");

    const qint64 notes = store::scalar(db, QStringLiteral("SELECT count(*) FROM tLogInfo")).toLongLong();
    std::vector<double> oursSearch, refSearch, oursExport, refExport;
    qint64 hits = 0, exported = 0;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        hits = searchNotes(db, text).size();
        oursSearch.push_back(double(t.nsecsElapsed()) / 1e9);
        refSearch.push_back(sqliteCliSeconds(plain, searchSql));

        const QString ours = dir.filePath(QStringLiteral("ours.txt"));
        t.restart();
        const ExportResult e = exportNotes(db, request, ours);
        oursExport.push_back(double(t.nsecsElapsed()) / 1e9);
        if (!e.ok) {
            std::fprintf(stderr, "export failed: %s\n", qPrintable(e.error));
            return 1;
        }
        exported = e.notes;
        refExport.push_back(cliToFile(plain, dir.filePath(QStringLiteral("ref.txt")), exportSql));
    }
    store::closeDatabase(db);

    std::printf("diary notes: %lld; medians of %d rounds\n\n", (long long)notes, runs);
    std::printf("| case | rows | ours | sqlite3 | ratio |\n|------|------|------|---------|-------|\n");
    const double s1 = median(oursSearch), s2 = median(refSearch);
    const double e1 = median(oursExport), e2 = median(refExport);
    std::printf("| search \"，\" | %lld | %.3f s | %.3f s | %.2f |\n", (long long)hits, s1, s2, s1 / s2);
    std::printf("| export, every kind, both texts | %lld | %.3f s | %.3f s | %.2f |\n", (long long)exported, e1,
                e2, e1 / e2);
    return 0;
}
