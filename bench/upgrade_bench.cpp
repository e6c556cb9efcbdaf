// The schema upgrade of a big file of an older version.
//
//   upgrade-bench --make-155 BOOKS OUT   copy current books into the shape of version 1.55,
//                                        with every running balance stale (OUT and OUT.plain.db)
//   upgrade-bench FILE                   upgrade FILE in place; prints the seconds and the steps
#include "app/SchemaUpgrade.h"
#include "store/DataFile.h"
#include "store/Database.h"
#include "store/StoredForm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

using namespace tavenor;

namespace {

// What a 1.55 file lacks: the reminder and mail tables and the goods-type order. Balances are
// zeroed so the rebuild has every row to write.
void makeVersion155(const QString& books, const QString& out) {
    store::copyDataFile(books, out);
    QSqlDatabase db = store::openDatabase(out, store::OpenMode::ReadWrite);
    store::exec(db, QStringLiteral("DROP TABLE dWarnInfo"));
    store::exec(db, QStringLiteral("DROP TABLE tGroupMail"));
    store::exec(db, QStringLiteral("DROP INDEX ix_dGoodsType_pGoodsTypeNo_RecNo"));
    store::exec(db, QStringLiteral("ALTER TABLE dGoodsType DROP COLUMN RecNo"));
    store::exec(db, QStringLiteral("UPDATE tFinaBatch SET CurBal = 0"));
    store::exec(db, QStringLiteral("UPDATE dFinaInfo SET CurBal = 0"));
    store::exec(db, QStringLiteral("UPDATE dSysCfg SET SqlVer = '1.55'"));
    store::exec(db, QStringLiteral("VACUUM"));
    store::closeDatabase(db);
    const QString plain = out + QStringLiteral(".plain.db");
    store::copyDataFile(out, plain);
    store::switchHeader(plain, store::FileForm::Plain);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    try {
        if (args.size() == 3 && args[0] == QLatin1String("--make-155")) {
            makeVersion155(args[1], args[2]);
            return 0;
        }
        if (args.size() != 1) {
            std::fprintf(stderr, "usage: upgrade-bench FILE | upgrade-bench --make-155 BOOKS OUT\n");
            return 2;
        }
        QSqlDatabase db = store::openDatabase(args[0], store::OpenMode::ReadWrite);
        const auto paths = store::AppPaths::with(QFileInfo(args[0]).absolutePath() + "/tavenor",
                                                 QFileInfo(args[0]).absolutePath() + "/safety");
        QElapsedTimer timer;
        timer.start();
        const app::UpgradeReport report = app::upgradeSchema(db, paths);
        const double seconds = timer.nsecsElapsed() / 1e9;
        store::closeDatabase(db);
        QStringList steps;
        for (int s : report.stepsDone)
            steps << QString::number(s);
        std::printf("upgrade_seconds %.3f\nsteps %s\nskipped %lld\n", seconds,
                    qPrintable(steps.join(QLatin1Char(','))), qlonglong(report.stepsSkipped.size()));
    } catch (const store::DbError& e) {
        std::fprintf(stderr, "upgrade-bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
