// Writes realistic books of a given size into a new data file:
//   generate-books --batches N --out FILE [--seed S] [--last-day YYYY-MM-DD] [--plain] [--journal]
//                  [--goods N --bill-lines N]
// --goods adds a shop: N goods in 1,050 types and purchase and sale bills of --bill-lines lines;
// --plain also writes FILE.plain.db, a plain SQLite copy that other SQLite tools open;
// --journal writes FILE.journal, the same batches for ledger and hledger.
#include "BooksGenerator.h"

#include "store/DataFile.h"
#include "store/Database.h"
#include "store/StoredForm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

namespace {

// Prints the usage line to stderr and returns 2, which main hands back directly as the exit status
// for any malformed command line.
int usage() {
    std::fprintf(stderr, "usage: generate-books --batches N --out FILE [--seed S] "
                         "[--last-day YYYY-MM-DD] [--plain] [--journal] [--goods N --bill-lines N]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    tavenor::bench::BooksOptions options;
    // Starts at -1 so that leaving out --batches fails the check below, while an explicit
    // --batches 0 still passes it.
    options.batches = -1;
    QString out;
    bool plain = false;
    bool journal = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // An option that needs a value but comes last on the line falls through to the final else
        // and ends in usage, so args[++i] never reads past the end.
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        if (a == QLatin1String("--batches") && hasValue)
            options.batches = args[++i].toLongLong(&ok);
        else if (a == QLatin1String("--seed") && hasValue)
            options.seed = args[++i].toULongLong(&ok);
        else if (a == QLatin1String("--last-day") && hasValue) {
            // QDate::fromString has no ok flag, so an unparseable or impossible date is caught
            // through isValid instead.
            options.lastDay = QDate::fromString(args[++i], Qt::ISODate);
            ok = options.lastDay.isValid();
        } else if (a == QLatin1String("--goods") && hasValue)
            options.goods = args[++i].toInt(&ok);
        else if (a == QLatin1String("--bill-lines") && hasValue)
            options.billLines = args[++i].toLongLong(&ok);
        else if (a == QLatin1String("--out") && hasValue)
            out = args[++i];
        else if (a == QLatin1String("--plain"))
            plain = true;
        else if (a == QLatin1String("--journal"))
            journal = true;
        else
            return usage();
        // The number parsers set ok to false on text that is not a number, so a value such as
        // "--batches ten" ends in usage rather than in a silent 0.
        if (!ok)
            return usage();
    }
    // The rules are that --out must be given, no count may be negative, and bill lines need at
    // least one good.
    if (out.isEmpty() || options.batches < 0 || options.goods < 0 || options.billLines < 0 ||
        (options.billLines > 0 && options.goods == 0))
        return usage();
    // The printed names and the .plain.db and .journal paths are all built from this absolute
    // path.
    out = QFileInfo(out).absoluteFilePath();
    const QString plainCopy = out + QStringLiteral(".plain.db");
    // The run refuses to overwrite anything. It checks the data file and, only with --plain, the
    // plain copy; the journal path is not checked.
    for (const QString& f : plain ? QStringList{out, plainCopy} : QStringList{out}) {
        if (QFileInfo::exists(f)) {
            std::fprintf(stderr, "generate-books: %s exists; choose a new file name\n",
                         qPrintable(f));
            return 1;
        }
    }

    // A DbError from generation, copying or journal writing ends the run with status 1. Other
    // exception types are not caught here.
    try {
        QElapsedTimer timer;
        timer.start();
        const tavenor::bench::BooksSummary s = tavenor::bench::generateBooks(out, options);
        // The printed seconds cover only generateBooks, because the timer is read before the plain
        // copy and the journal are written.
        std::printf("%s: %lld batches (%lld transfers), %lld details, %d accounts, %lld diary notes, "
                    "%s to %s, %.1f s\n",
                    qPrintable(out), (long long)s.batches, (long long)s.transfers,
                    (long long)s.details, s.accounts, (long long)s.diaryNotes,
                    qPrintable(s.firstDay.toString(Qt::ISODate)),
                    qPrintable(s.lastDay.toString(Qt::ISODate)), timer.elapsed() / 1000.0);
        if (s.goods > 0)
            std::printf("shop: %d goods in %d types, %lld bills, %lld bill lines\n", s.goods, s.goodsTypes,
                        (long long)s.bills, (long long)s.billLines);
        if (plain) {
            // The same steps as tavenor-cli export-plain.
            tavenor::store::copyDataFile(out, plainCopy);
            // The header switch acts on the copy, so the data file at out keeps its own form.
            if (!tavenor::store::switchHeader(plainCopy, tavenor::store::FileForm::Plain)) {
                std::fprintf(stderr, "generate-books: could not write %s\n", qPrintable(plainCopy));
                return 1;
            }
            std::printf("%s\n", qPrintable(plainCopy));
        }
        if (journal) {
            const QString journalPath = out + QStringLiteral(".journal");
            // The journal is read back from the data file just written, so this step must run
            // after generation.
            const auto n = tavenor::bench::writeLedgerJournal(out, journalPath);
            std::printf("%s: %lld transactions\n", qPrintable(journalPath), (long long)n);
        }
    } catch (const tavenor::store::DbError& e) {
        std::fprintf(stderr, "generate-books: %s\n", e.what());
        return 1;
    }
    return 0;
}
