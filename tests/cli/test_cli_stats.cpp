// tavenor-cli stats: wrong options are refused with a message; on generated books of ten
// years every table of the last year equals an independent sum over the plain copy, written
// with SQLite's own functions and the schema's view vFinaDetail (nothing of ours in between).
#include "../store/TestDataFile.h"
#include "cli/CliCommands.h"
#include "store/Money.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace tavenor::store::test {
namespace {

// Result of one in-process stats run: the exit status, stdout split into non-empty lines, and
// stderr as a whole.
struct StatsRun {
    int status = -1;
    QStringList lines;
    QString err;
};

StatsRun stats(const QString& dataFile, const QStringList& args) {
    QString input, out, err;
    QTextStream in(&input, QIODevice::ReadOnly), o(&out), e(&err);
    StatsRun r;
    r.status = cli::runCli(QStringList{QStringLiteral("--data"), dataFile, QStringLiteral("stats")} + args, QString(),
                           in, o, e);
    o.flush();
    e.flush();
    r.lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    r.err = err;
    return r;
}

class CliStatsTest : public DataFileTest {};

// Each case must exit 2, print nothing to stdout, and show the usage. The cases are: a missing or
// unknown table, a wrong kind, an impossible date, `--from` after `--to`, month 13, `--kind` on
// month, balance-year without an account, and an option without its value.
TEST_F(CliStatsTest, WrongOptionsAreRefused) {
    const QStringList cases[] = {
        {},
        {QStringLiteral("weekly")},
        {QStringLiteral("items"), QStringLiteral("--kind"), QStringLiteral("转账")},
        {QStringLiteral("items"), QStringLiteral("--from"), QStringLiteral("2025-13-01")},
        {QStringLiteral("items"), QStringLiteral("--from"), QStringLiteral("2025-03-02"), QStringLiteral("--to"),
         QStringLiteral("2025-03-01")},
        {QStringLiteral("month"), QStringLiteral("--month"), QStringLiteral("13")},
        {QStringLiteral("month"), QStringLiteral("--kind"), QStringLiteral("收入")},
        {QStringLiteral("balance-year")},
        {QStringLiteral("compare"), QStringLiteral("--from")},
    };
    for (const QStringList& args : cases) {
        const StatsRun r = stats(dataPath(), args);
        EXPECT_EQ(r.status, 2) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.lines.isEmpty());
        EXPECT_TRUE(r.err.contains(QStringLiteral("usage: tavenor-cli stats")));
    }
}

TEST_F(CliStatsTest, EmptyBooksGiveHeadersAndZeroTotals) {
    // Even with no postings, the month table prints its 14-column header and a 合计 row of thirteen
    // zeros.
    EXPECT_EQ(stats(dataPath(), {QStringLiteral("month"), QStringLiteral("--year"), QStringLiteral("2025"),
                                 QStringLiteral("--month"), QStringLiteral("3")})
                  .lines,
              (QStringList{QStringLiteral("日期\t系统\t科目|收入\t科目|支出\t转账|转入\t转账|转出\t借贷|借出\t借贷|借入\t"
                                          "借贷|收款\t借贷|付款\t投资|收入\t投资|支出\t商品|采购\t商品|销售"),
                           QStringLiteral("合计\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0")}));
    const StatsRun r = stats(dataPath(), {QStringLiteral("balance-month"), QStringLiteral("--account"),
                                     QStringLiteral("1"), QStringLiteral("--today"), QStringLiteral("2025-03-31")});
    // The header plus 32 dated rows; the first row is 2025-02-28, the day before the month, with
    // balance 0.
    ASSERT_EQ(r.lines.size(), 33);
    EXPECT_EQ(r.lines[1], QStringLiteral("2025-02-28\t0"));
}

// ---- Generated books ---------------------------------------------------------------------

class CliStatsBooksTest : public ::testing::Test {
protected:
    // The path of the generated books comes from the environment. Without it every test of this
    // fixture is skipped.
    static QString books() { return qEnvironmentVariable("TAVENOR_STATS_BOOKS"); }
    // Opens `<books>.plain.db` read-only under its own connection name, so the reference queries
    // cannot change the copy.
    void SetUp() override {
        if (books().isEmpty())
            GTEST_SKIP() << "TAVENOR_STATS_BOOKS is not set (the benchmarks are not built)";
        plain_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("stats_plain"));
        plain_.setDatabaseName(books() + QStringLiteral(".plain.db"));
        plain_.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        ASSERT_TRUE(plain_.open()) << plain_.lastError().text().toStdString();
    }
    // The handle is released before `removeDatabase`, so no open copy of the connection is left at
    // removal.
    void TearDown() override {
        plain_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("stats_plain"));
    }
    // Rows of a reference query: column 0 as the key, the others as texts.
    QHash<QString, QStringList> reference(const QString& sql, const QVariantList& binds = {}) {
        QSqlQuery q(plain_);
        EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
        for (const QVariant& b : binds)
            q.addBindValue(b);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        QHash<QString, QStringList> rows;
        while (q.next()) {
            QStringList cells;
            for (int i = 1; i < q.record().count(); ++i)
                cells << (q.value(i).isNull() ? QString() : q.value(i).toString());
            rows.insert(q.value(0).toString(), cells);
        }
        return rows;
    }
    // Empty text is zero. Any other text must parse, since the optional is dereferenced without a
    // check.
    static Money money(const QString& text) { return text.isEmpty() ? Money() : *Money::parse(text); }
    // A reference sum (a double of SQLite) as the exact amount it stands for.
    static Money refMoney(const QString& text) { return text.isEmpty() ? Money() : Money::fromDouble(text.toDouble()); }

    QSqlDatabase plain_;
};

// The month and year tables: every cell against one GROUP BY per column.
TEST_F(CliStatsBooksTest, MonthAndYearTablesEqualPlainSums) {
    // One filter per output column, in header order: the system column, income, expense, then
    // pairs told apart by type and batch name. Types 12 and 11 are swapped to match the shown
    // columns.
    const char* conditions[] = {"FinaItemType = 0", "FinaItemType = 1", "FinaItemType = 2",
                                "FinaItemType = 3 AND BatchName = '存款业务'", "FinaItemType = 4 AND BatchName = '取款业务'",
                                // loans and repayments by their batch on the user's own account
                                "FinaItemType = 6 AND BatchName = '借出业务'", "FinaItemType = 5 AND BatchName = '借入业务'",
                                "FinaItemType = 7 AND BatchName = '收款业务'", "FinaItemType = 8 AND BatchName = '付款业务'",
                                "FinaItemType = 9", "FinaItemType = 10",
                                "FinaItemType = 12", "FinaItemType = 11"}; // in the shown column order
    // `key` produces the row labels: the month number for year tables, the date text for month
    // tables.
    struct Case {
        QStringList args;
        QString key;   // the reference's group expression
        QString where; // its period and account
    } cases[] = {
        {{QStringLiteral("year"), QStringLiteral("--year"), QStringLiteral("2025")},
         QStringLiteral("CAST(strftime('%m', BusiDate) AS INTEGER)"), QStringLiteral("strftime('%Y', BusiDate) = '2025'")},
        {{QStringLiteral("year"), QStringLiteral("--year"), QStringLiteral("2025"), QStringLiteral("--account"),
          QStringLiteral("1002")},
         QStringLiteral("CAST(strftime('%m', BusiDate) AS INTEGER)"),
         QStringLiteral("strftime('%Y', BusiDate) = '2025' AND FinaID = 1002")},
        {{QStringLiteral("month"), QStringLiteral("--year"), QStringLiteral("2025"), QStringLiteral("--month"),
          QStringLiteral("6")},
         QStringLiteral("date(BusiDate)"), QStringLiteral("strftime('%Y-%m', BusiDate) = '2025-06'")},
        {{QStringLiteral("month"), QStringLiteral("--year"), QStringLiteral("2025"), QStringLiteral("--month"),
          QStringLiteral("12"), QStringLiteral("--account"), QStringLiteral("1001")},
         QStringLiteral("date(BusiDate)"), QStringLiteral("strftime('%Y-%m', BusiDate) = '2025-12' AND FinaID = 1001")},
    };
    for (const Case& c : cases) {
        const StatsRun r = stats(books(), c.args);
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        QHash<QString, QStringList> expected;
        // Thirteen GROUP BY queries, each summing OccurBal times the currency's CurRate, are
        // merged into one row per label.
        for (int col = 0; col < 13; ++col) {
            const auto sums = reference(QStringLiteral("SELECT %1, sum(OccurBal * CurRate) FROM tFinaBatch a JOIN dCurInfo b "
                                                       "USING (CurType) WHERE %2 AND %3 GROUP BY 1")
                                            .arg(c.key, c.where, QString::fromUtf8(conditions[col])));
            for (auto it = sums.begin(); it != sums.end(); ++it) {
                QStringList& row = expected[it.key()];
                // Columns with no rows for a label stay empty texts, which `refMoney` reads as
                // zero.
                row.resize(13);
                row[col] = it.value().first();
            }
        }
        ASSERT_FALSE(expected.isEmpty());
        // The header, one line per label that has any posting, and the footer.
        ASSERT_EQ(r.lines.size(), expected.size() + 2) << c.args.join(QLatin1Char(' ')).toStdString();
        // The footer is checked against the sum of the shown cells, not against the reference.
        QList<Money> totals(13);
        for (const QString& line : r.lines.mid(1, expected.size())) {
            const QStringList cells = line.split(QLatin1Char('\t'));
            ASSERT_EQ(cells.size(), 14);
            // Labels must match the reference exactly, e.g. "6" (CAST drops the leading zero) or
            // "2025-06-15".
            ASSERT_TRUE(expected.contains(cells[0])) << line.toStdString();
            for (int col = 0; col < 13; ++col) {
                EXPECT_EQ(money(cells[col + 1]), refMoney(expected[cells[0]][col]))
                    << c.args.join(QLatin1Char(' ')).toStdString() << " " << line.toStdString() << " column " << col;
                totals[col] += money(cells[col + 1]);
            }
        }
        const QStringList footer = r.lines.last().split(QLatin1Char('\t'));
        EXPECT_EQ(footer.first(), QStringLiteral("合计"));
        for (int col = 0; col < 13; ++col)
            EXPECT_EQ(money(footer[col + 1]), totals[col]);
    }
}

// Items, comparison and distributions of the year against the schema's own view.
TEST_F(CliStatsBooksTest, ItemTablesEqualTheViewsSums) {
    const QStringList year{QStringLiteral("--from"), QStringLiteral("2025-01-01"), QStringLiteral("--to"),
                           QStringLiteral("2025-12-31")};
    // The upper bound carries 23:59:59 so that postings made during 31 December still count.
    const QString period = QStringLiteral("BusiDate BETWEEN '2025-01-01' AND '2025-12-31 23:59:59'");
    for (const QString& kind : {QStringLiteral("收入"), QStringLiteral("支出")}) {
        // 1 for income and 2 for expense, the FinaItemType of the items.
        const int k = kind == QStringLiteral("收入") ? 1 : 2;
        const StatsRun r = stats(books(), QStringList{QStringLiteral("items"), QStringLiteral("--kind"), kind} + year);
        ASSERT_EQ(r.status, 0);
        // By item name (names are unique among the template's live items) and by group name.
        const auto items = reference(
            QStringLiteral("SELECT i.FinaItemName, count(v.ID), sum(v.OccurBalTran) FROM dFinaItemInfo i "
                           "LEFT JOIN vFinaDetail v ON v.FinaItemID = i.FinaItemID AND v.") +
            period + QStringLiteral(" WHERE i.FinaItemLevel = 2 AND i.IsDel = 0 AND i.FinaItemType = ? GROUP BY i.ID"),
            {k});
        // Groups sum over their live member items, again keeping groups without postings.
        const auto groups = reference(
            QStringLiteral("SELECT g.FinaItemName, count(v.ID), sum(v.OccurBalTran) FROM dFinaItemInfo g "
                           "JOIN dFinaItemInfo i ON i.FinaItemGroup = g.FinaItemID AND i.IsDel = 0 "
                           "LEFT JOIN vFinaDetail v ON v.FinaItemID = i.FinaItemID AND v.") +
            period + QStringLiteral(" WHERE g.FinaItemType = ? GROUP BY g.ID"),
            {k});
        // The kind's total over the period is the base of every ratio cell.
        const double total =
            reference(QStringLiteral("SELECT 1, sum(OccurBalTran) FROM vFinaDetail WHERE ") + period +
                      QStringLiteral(" AND FinaItemType = ?"), {k})
                .value(QStringLiteral("1"))
                .value(0)
                .toDouble();
        // A positive total also keeps the ratio division away from zero.
        ASSERT_GT(total, 0);
        ASSERT_EQ(r.lines.size(), 1 + items.size() + groups.size());
        for (const QString& line : r.lines.mid(1)) {
            const QStringList cells = line.split(QLatin1Char('\t'));
            // Item rows are indented by four spaces, group rows are not; the trimmed name looks up
            // the matching reference.
            const bool item = cells[0].startsWith(QStringLiteral("    "));
            const QStringList ref = (item ? items : groups).value(cells[0].trimmed());
            // A name missing from the reference yields an empty list and fails here.
            ASSERT_EQ(ref.size(), 2) << line.toStdString();
            EXPECT_EQ(cells[1], ref[0]) << line.toStdString();
            EXPECT_EQ(money(cells[2]), refMoney(ref[1])) << line.toStdString();
            // Example: an item of 250 out of a total of 1000 must show "25%". An empty sum expects
            // an empty ratio cell.
            const QString ratio = ref[1].isEmpty() ? QString()
                                                   : QStringLiteral("%1%").arg(qRound(ref[1].toDouble() / total * 100));
            EXPECT_EQ(cells[3], ratio) << line.toStdString();
        }
    }

    const StatsRun compare = stats(books(), QStringList{QStringLiteral("compare")} + year);
    ASSERT_EQ(compare.status, 0);
    // Keyed as "type/item name", e.g. "1/工资", to match the compare rows' type label and item
    // columns.
    const auto byTypeAndItem = reference(
        QStringLiteral("SELECT v.FinaItemType || '/' || i.FinaItemName, count(*), sum(OccurBalTran) FROM vFinaDetail v "
                       "JOIN dFinaItemInfo i USING (FinaItemID) WHERE ") +
        period + QStringLiteral(" GROUP BY v.FinaItemType, i.FinaItemID"));
    ASSERT_EQ(compare.lines.size(), byTypeAndItem.size() + 2);
    const QHash<QString, QString> typeCodes{{QStringLiteral("收入"), QStringLiteral("1")},
                                            {QStringLiteral("支出"), QStringLiteral("2")}};
    for (const QString& line : compare.lines.mid(1, byTypeAndItem.size())) {
        const QStringList cells = line.split(QLatin1Char('\t'));
        const QStringList ref = byTypeAndItem.value(typeCodes.value(cells[0]) + QLatin1Char('/') + cells[1]);
        ASSERT_EQ(ref.size(), 2) << line.toStdString();
        EXPECT_EQ(cells[2], ref[0]);
        // Income amounts are in column 3, expense amounts in column 4.
        EXPECT_EQ(money(cells[0] == QStringLiteral("收入") ? cells[3] : cells[4]), refMoney(ref[1])) << line.toStdString();
    }

    for (const QString& table : {QStringLiteral("income"), QStringLiteral("expense")}) {
        // Odd types are counted as income and even types as expense.
        const QString types = table == QStringLiteral("income") ? QStringLiteral("1,3,5,7,9,11") : QStringLiteral("2,4,6,8,10,12");
        const auto ref = reference(QStringLiteral("SELECT 1, count(*), sum(OccurBalTran) FROM vFinaDetail WHERE ") +
                                   period + QStringLiteral(" AND FinaItemType IN (") + types + QLatin1Char(')'));
        const StatsRun lines = stats(books(), QStringList{table} + year);
        // One line per posting, plus the header and the total line. Field 4 of the total line must
        // equal the reference sum; the chart variant shows the same total.
        ASSERT_EQ(lines.lines.size(), ref.value(QStringLiteral("1")).value(0).toInt() + 2);
        EXPECT_EQ(money(lines.lines.last().section(QLatin1Char('\t'), 4, 4)), refMoney(ref.value(QStringLiteral("1")).value(1)));
        const StatsRun chart = stats(books(), QStringList{table, QStringLiteral("--chart")} + year);
        EXPECT_EQ(money(chart.lines.last().section(QLatin1Char('\t'), 4, 4)), refMoney(ref.value(QStringLiteral("1")).value(1)));
    }
}

// The balance series against the nested MAX statements of the account's batches.
TEST_F(CliStatsBooksTest, BalanceSeriesEqualTheLastBatchBeforeEachCutOff) {
    for (const QString& table : {QStringLiteral("balance-month"), QStringLiteral("balance-year")}) {
        const StatsRun r = stats(books(), {table, QStringLiteral("--account"), QStringLiteral("1002"), QStringLiteral("--today"),
                                      QStringLiteral("2025-12-31")});
        ASSERT_EQ(r.status, 0);
        // balance-month has 32 dated rows and balance-year has 13 monthly rows, each after the
        // header.
        ASSERT_EQ(r.lines.size(), table == QStringLiteral("balance-month") ? 1 + 32 : 1 + 13);
        for (const QString& line : r.lines.mid(1)) {
            const QString label = line.section(QLatin1Char('\t'), 0, 0);
            // The cut-off: the next day, or the first day of the next month.
            const QDate cutOff = label.size() == 10
                                     ? QDate::fromString(label, Qt::ISODate).addDays(1)
                                     : QDate::fromString(label + QStringLiteral("-01"), Qt::ISODate).addMonths(1);
            // Takes the latest BusiDate strictly before the cut-off, then the highest ID on that
            // date, and returns its CurBal. If there is none, the result is 0.
            const auto ref = reference(
                QStringLiteral("SELECT 1, ifnull((SELECT CurBal FROM tFinaBatch WHERE ID = (SELECT max(ID) FROM tFinaBatch "
                               "WHERE FinaID = 1002 AND BusiDate = (SELECT max(BusiDate) FROM tFinaBatch WHERE FinaID = 1002 "
                               "AND BusiDate < ?))), 0)"),
                {cutOff.toString(Qt::ISODate)});
            EXPECT_EQ(money(line.section(QLatin1Char('\t'), 1, 1)), refMoney(ref.value(QStringLiteral("1")).value(0)))
                << line.toStdString();
        }
    }
}

} // namespace
} // namespace tavenor::store::test
