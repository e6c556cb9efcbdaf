// The on-demand grid model on generated books of 200,000 batches: the first screen, a jump to
// the end, the middle, walking block by block in both directions, sorting, and the footer and
// totals against independent SQL — always compared with the same rows read in one plain query.
#include "reports/Journal.h"
#include "store/GridModel.h"
#include "store/Money.h"
#include "../store/TestDataFile.h"

#ifdef TAVENOR_HAVE_BOOKS_GENERATOR
#include "BooksGenerator.h"
#endif

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace tavenor;
using store::GridModel;
using store::GridStatement;

namespace {

#ifdef TAVENOR_HAVE_BOOKS_GENERATOR
// The books are made once per test run (ctest's fixture hands in their path), or once per
// process when the binary runs alone; either way they are only read.
const QString& bigBooks() {
    static std::unique_ptr<QTemporaryDir> dir;
    static QString path = qEnvironmentVariable("TAVENOR_TEST_BOOKS");
    if (path.isEmpty() || !QFile::exists(path)) {
        dir = std::make_unique<QTemporaryDir>();
        path = dir->filePath(QStringLiteral("books.dat"));
        bench::BooksOptions options;
        options.batches = 200000;
        options.lastDay = QDate(2026, 6, 30);
        bench::generateBooks(path, options);
    }
    return path;
}
#endif

const QDate kToday(2026, 6, 30);

reports::JournalFilter allTenYears() {
    reports::JournalFilter f;
    f.tag = reports::kFilterTag;
    f.from = QDate(kToday.year() - 10, 1, 1);
    f.to = kToday;
    return f;
}

// The IDs of all rows in order, read with one plain query.
QList<qint64> allIds(const QSqlDatabase& db, const GridStatement& s) {
    QList<qint64> ids;
    QSqlQuery q = store::exec(db, s.selectAllSql(), s.binds);
    while (q.next())
        ids << q.value(QStringLiteral("ID")).toLongLong();
    return ids;
}

class GridModelBooks : public ::testing::TestWithParam<std::pair<const char*, bool>> {
protected:
    void SetUp() override {
#ifndef TAVENOR_HAVE_BOOKS_GENERATOR
        GTEST_SKIP() << "built without the books generator";
#else
        // Read and write: the model keeps its snapshots in temporary tables.
        db_ = store::openDatabase(bigBooks(), store::OpenMode::ReadWrite);
#endif
    }
    void TearDown() override { store::closeDatabase(db_); }
    QSqlDatabase db_;
};

} // namespace

TEST_P(GridModelBooks, EveryRowInPlaceWhereverTheViewJumps) {
    const auto [sortField, descending] = GetParam();
    GridStatement s = reports::journalStatement(reports::JournalStyle::Account, allTenYears(), kToday);
    s.sort = {QString::fromLatin1(sortField), descending};
    const QList<qint64> expected = allIds(db_, s);
    ASSERT_GT(expected.size(), 190000);

    GridModel model;
    model.setDatabase(db_);
    model.setColumns(reports::journalColumns(reports::JournalStyle::Account));
    model.setStatement(s);
    ASSERT_EQ(model.rowCount(), expected.size());

    const int n = int(expected.size());
    auto idAt = [&](int row) { return model.value(row, QStringLiteral("ID")).toLongLong(); };
    // The first screen, the end, the middle, then back and forth around the middle.
    for (int row : {0, 1, 29, n - 1, n - 30, n / 2, n / 2 + 199, n / 2 + 200, n / 2 - 1,
                    n / 2 - 201, 12345, 200, 399, 400})
        EXPECT_EQ(idAt(row), expected[row]) << "row " << row;
    // Walking down from the top and up from the bottom, block by block.
    GridModel walker;
    walker.setDatabase(db_);
    walker.setColumns(reports::journalColumns(reports::JournalStyle::Account));
    walker.setStatement(s);
    for (int row = 0; row < 5000; row += 37)
        ASSERT_EQ(walker.value(row, QStringLiteral("ID")).toLongLong(), expected[row]) << row;
    for (int row = n - 1; row > n - 5000; row -= 41)
        ASSERT_EQ(walker.value(row, QStringLiteral("ID")).toLongLong(), expected[row]) << row;
    EXPECT_LE(walker.heldRows(), 1200); // a few blocks, never the list
}

INSTANTIATE_TEST_SUITE_P(
    Orders, GridModelBooks,
    ::testing::Values(std::pair{"BusiDate", true}, std::pair{"BusiDate", false},
                      std::pair{"FinaItemType", false}, std::pair{"BatchName", true},
                      std::pair{"", false}));

TEST_F(GridModelBooks, WalkingTheWholeListHoldsOnlyAFewBlocks) {
    GridStatement s = reports::journalStatement(reports::JournalStyle::Account, allTenYears(), kToday);
    const QList<qint64> expected = allIds(db_, s);
    GridModel model;
    model.setDatabase(db_);
    model.setColumns(reports::journalColumns(reports::JournalStyle::Account));
    model.setStatement(s);
    int held = 0;
    for (int row = 0; row < model.rowCount(); row += 150) {
        ASSERT_EQ(model.value(row, QStringLiteral("ID")).toLongLong(), expected[row]) << row;
        held = std::max(held, model.heldRows());
    }
    EXPECT_LE(held, 1200);
    // Index-backed order: the walk needs no snapshot.
    EXPECT_FALSE(model.hasSnapshot());
}

TEST_F(GridModelBooks, TotalsAndFootersEqualAnIndependentSum) {
    const GridStatement s = reports::journalStatement(reports::JournalStyle::Account, allTenYears(), kToday);
    GridModel model;
    model.setDatabase(db_);
    QList<store::GridColumn> columns = reports::journalColumns(reports::JournalStyle::Account);
    for (store::GridColumn& c : columns)
        if (c.field == QLatin1String("AmtAllGet") || c.field == QLatin1String("AmtAllPay"))
            c.footer = store::FooterKind::Sum;
    model.setColumns(columns);
    model.setTotalsRule(reports::journalTotalsRule());
    model.setStatement(s);

    // Independent: every batch of the period read plainly and added up exactly in C++.
    QMap<QPair<int, int>, Money> byGroup;
    Money get, pay;
    qint64 rows = 0;
    QSqlQuery q = store::exec(db_,
                              QStringLiteral("SELECT a.FinaItemType, a.CurType, a.OccurBal FROM tFinaBatch a "
                                             "JOIN dFinaInfo b ON a.FinaID = b.FinaID WHERE a.Status = 0 "
                                             "AND a.BusiDate >= '2016-01-01' AND a.BusiDate < '2026-07-01'"));
    while (q.next()) {
        const Money m = Money::fromVariant(q.value(2));
        byGroup[{q.value(0).toInt(), q.value(1).toInt()}] += m;
        (m >= Money() ? get : pay) += (m >= Money() ? m : -m);
        ++rows;
    }
    EXPECT_EQ(model.rowCount(), rows);
    ASSERT_EQ(model.totalsGroups().size(), byGroup.size());
    int i = 0;
    for (auto it = byGroup.cbegin(); it != byGroup.cend(); ++it, ++i) {
        const store::GridTotalsGroup& g = model.totalsGroups()[i];
        EXPECT_EQ(g.keys[0].toInt(), it.key().first);
        EXPECT_EQ(g.keys[1].toInt(), it.key().second);
        EXPECT_EQ(g.units[0], it.value().units()) << "type " << it.key().first;
    }
    EXPECT_EQ(Money::fromDouble(model.footerValue(model.columnOf(QStringLiteral("AmtAllGet"))).toDouble()), get);
    EXPECT_EQ(Money::fromDouble(model.footerValue(model.columnOf(QStringLiteral("AmtAllPay"))).toDouble()), pay);

    // A new order keeps count and totals without another aggregate.
    model.setSort({QStringLiteral("FinaItemType"), true});
    EXPECT_EQ(model.rowCount(), rows);
    EXPECT_EQ(model.totalsGroups().size(), byGroup.size());
}

TEST_F(GridModelBooks, BusinessStyleReadsFromASnapshotInOrder) {
    const GridStatement s = reports::journalStatement(reports::JournalStyle::Business, allTenYears(), kToday);
    QList<QPair<QString, qint64>> expected;
    QSqlQuery q = store::exec(db_, s.selectAllSql(), s.binds);
    while (q.next())
        expected << qMakePair(q.value(QStringLiteral("BusiDate")).toString(),
                              q.value(QStringLiteral("GoodsBatchID")).toLongLong());
    GridModel model;
    model.setDatabase(db_);
    model.setColumns(reports::journalColumns(reports::JournalStyle::Business));
    model.setTotalsRule(reports::journalTotalsRule());
    model.setStatement(s);
    ASSERT_EQ(model.rowCount(), expected.size());
    EXPECT_TRUE(model.hasSnapshot());
    const int n = int(expected.size());
    for (int row : {0, 1, n / 3, n - 1}) {
        EXPECT_EQ(model.value(row, QStringLiteral("BusiDate")).toString(), expected[row].first);
        EXPECT_EQ(model.value(row, QStringLiteral("GoodsBatchID")).toLongLong(), expected[row].second);
    }
}
