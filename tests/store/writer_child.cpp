// Helper of the crash test: writes into a data file until it is killed.
//   store-test-writer FILE
// Commits three transactions of kRowsPerCommit rows each, then opens a fourth that never
// commits, prints "ready" once the file on disk already holds some of its pages, and keeps
// writing. The parent kills it with SIGKILL; exactly the committed rows must survive.
#include "store/Database.h"

#include <QCoreApplication>
#include <cstdio>

using namespace tavenor::store;

namespace {
constexpr int kRowsPerCommit = 500;
constexpr int kCommits = 3;

void insertRow(const QSqlDatabase& db, int n) {
    exec(db,
         QStringLiteral("INSERT INTO tFinaBatch(BatchNo, FinaID, FinaItemType, BatchName, "
                        "OccurBal, MyMemo, BusiDate) VALUES(?, 1001, 2, '崩溃测试', 1.5, ?, "
                        "'2024-01-01 00:00:00')"),
         {n, QString(200, QChar(u'记'))});
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: store-test-writer FILE\n");
        return 2;
    }
    try {
        QSqlDatabase db = openDatabase(QString::fromLocal8Bit(argv[1]), OpenMode::ReadWrite);
        // A tiny page cache makes the engine write changed pages into the file before commit.
        exec(db, QStringLiteral("PRAGMA cache_size=8"));
        int n = 0;
        for (int t = 0; t < kCommits; ++t) {
            Transaction tx(db);
            for (int i = 0; i < kRowsPerCommit; ++i)
                insertRow(db, ++n);
            tx.commit();
        }
        Transaction unfinished(db);
        for (int i = 0; i < 2'000'000; ++i) {
            insertRow(db, ++n);
            if (i == 2000) {
                std::printf("ready\n");
                std::fflush(stdout);
            }
        }
        return 3; // never killed: the parent gave up
    } catch (const DbError& e) {
        std::fprintf(stderr, "store-test-writer: %s\n", e.what());
        return 1;
    }
}
