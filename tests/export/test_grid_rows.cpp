// The rows of a list as export and print read them: the list's statement once more in the
// list's order, cells as the list shows its coded columns, amounts and dates as values, picture
// columns left out, selected rows only when several are selected; the list's model keeps only
// what it had read.
#include "ExportReaders.h"

#include "../store/TestDataFile.h"
#include "store/Database.h"
#include "store/GridModel.h"
#include "store/export/GridExport.h"
#include "store/export/GridRowSource.h"
#include "store/export/PrintDocument.h"

using namespace tavenor::store;
using namespace tavenor::store::test;

namespace {

class GridRowsTest : public DataFileTest {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        for (int i = 1; i <= 450; ++i)
            exec(db(),
                 QStringLiteral("INSERT INTO tFinaBatch(BatchNo, BusiDate, OccurDate, FinaID, FinaItemType, "
                                "BatchName, OccurBal, CurBal, SpeciID, MyMemo) VALUES(?, ?, ?, 1001, ?, ?, ?, 0, 0, ?)"),
                 {i, QStringLiteral("2024-03-01 08:%1:00").arg(i % 60, 2, 10, QLatin1Char('0')),
                  QStringLiteral("2024-03-01"), i % 2 ? 1 : 2, QStringLiteral("第%1笔").arg(i),
                  i % 2 ? 10.5 : -3.25, i == 7 ? QVariant(QStringLiteral("5%_\\ \"引号\" 😀")) : QVariant()});
        model_.setDatabase(db());
        model_.setColumns({
            {QStringLiteral("Pic"), QStringLiteral("详情"), ColumnKind::Picture},
            {QStringLiteral("BusiDate"), QStringLiteral("日期"), ColumnKind::Date},
            {QStringLiteral("FinaItemType"), QStringLiteral("类型"), ColumnKind::Int},
            {QStringLiteral("OccurBal"), QStringLiteral("金额"), ColumnKind::Money},
            {QStringLiteral("MyMemo"), QStringLiteral("备注"), ColumnKind::Text},
        });
        model_.setTextHook([](const GridRow& row, const GridColumn& column) -> QVariant {
            if (column.field != QLatin1String("FinaItemType"))
                return {};
            return row.value(QStringLiteral("FinaItemType")).toInt() == 1 ? QStringLiteral("收入")
                                                                             : QStringLiteral("支出");
        });
        GridStatement st;
        st.sql = QStringLiteral("SELECT ID, 0 AS Pic, BatchNo, BusiDate, FinaItemType, OccurBal, MyMemo "
                                "FROM tFinaBatch WHERE BatchNo <= ?");
        st.binds = {QVariant(440)};
        st.sort = {QStringLiteral("BatchNo"), true};
        model_.setStatement(st);
    }

    GridModel model_;
};

TEST_F(GridRowsTest, EveryRowInTheListsOrderWithShownTextsAndValues) {
    (void)model_.value(0, QStringLiteral("BatchNo")); // the list shows its first screen
    const int held = model_.heldRows();
    GridRowSource rows(model_, model_.columns());
    ASSERT_EQ(rows.columns().size(), 4); // the picture column is no part of a file
    EXPECT_EQ(rows.columns()[1].title, QStringLiteral("类型"));
    EXPECT_EQ(rows.columns()[1].kind, ExportKind::Text);
    EXPECT_EQ(rows.columns()[2].kind, ExportKind::Money);
    const QString path = pathIn(QStringLiteral("rows.csv"));
    ASSERT_TRUE(exportRows(rows, path, ExportFormat::Csv).ok);
    const auto records = readCsv(path, 4);
    ASSERT_EQ(records.size(), 441u);
    EXPECT_EQ(records[0], (QStringList{QStringLiteral("日期"), QStringLiteral("类型"), QStringLiteral("金额"),
                                       QStringLiteral("备注")}));
    // Newest batch number first, as the list orders them.
    EXPECT_EQ(records[1], (QStringList{QStringLiteral("2024-03-01"), QStringLiteral("支出"),
                                       QStringLiteral("-3.25"), QString()}));
    EXPECT_EQ(records[2][1], QStringLiteral("收入"));
    EXPECT_EQ(records[440 - 7 + 1][3], QStringLiteral("5%_\\ \"引号\" 😀"));
    EXPECT_EQ(model_.heldRows(), held); // nothing was loaded into the list
}

TEST_F(GridRowsTest, APrintoutShowsAmountsAsTheListShowsThem) {
    // An expense column that hides the sign and groups thousands, as the query lists have.
    QList<GridColumn> columns = model_.columns();
    columns[3].format = QStringLiteral("###,0.00##;###,0.00##");
    model_.setColumns(columns);
    exec(db(), QStringLiteral("UPDATE tFinaBatch SET OccurBal = -12345.5 WHERE BatchNo = 440"));
    model_.requery();
    GridRowSource rows(model_, model_.columns());
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.value(2).toDouble(), -12345.5); // files keep the number
    EXPECT_EQ(rows.shownText(2), QStringLiteral("12,345.50"));
    EXPECT_EQ(rows.shownText(2), model_.data(model_.index(0, 3)).toString());
    EXPECT_EQ(rows.shownText(1), QStringLiteral("支出"));
    const PrintDocument doc = printDocumentFrom(rows, QStringLiteral("账户变动查询"), QString());
    ASSERT_FALSE(doc.rows.empty());
    EXPECT_EQ(doc.rows[0][2], QStringLiteral("10.50")); // the next row, as the list shows it
}

TEST_F(GridRowsTest, AClosedListGivesItsTitlesOnly) {
    model_.clear();
    GridRowSource rows(model_, model_.columns());
    EXPECT_FALSE(rows.next());
    const QString path = pathIn(QStringLiteral("none.xls"));
    ASSERT_TRUE(exportRows(rows, path, ExportFormat::Xls).ok);
    const auto sheets = readXls(path);
    ASSERT_EQ(sheets.size(), 1u);
    ASSERT_EQ(sheets[0].rows.size(), 1u);
}

TEST_F(GridRowsTest, SelectedRowsAreThoseOfTheList) {
    SelectedRowsSource rows(std::make_unique<GridRowSource>(model_, model_.columns()), {0, 5, 439});
    const QString path = pathIn(QStringLiteral("sel.csv"));
    ASSERT_TRUE(exportRows(rows, path, ExportFormat::Csv).ok);
    const auto records = readCsv(path, 4);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[3][1], QStringLiteral("收入")); // batch 1
}

} // namespace

// A share in the list's percent format is written and printed as shown, in every format.
TEST_F(GridRowsTest, ANumberInItsOwnFormatIsWrittenAsTheListShowsIt) {
    GridModel shares;
    shares.setDatabase(db());
    shares.setColumns({{QStringLiteral("BatchNo"), QStringLiteral("序号"), ColumnKind::Int},
                       {QStringLiteral("Ratio"), QStringLiteral("占比"), ColumnKind::Number, QStringLiteral("#0%")}});
    GridStatement st;
    st.sql = QStringLiteral("SELECT ID, BatchNo, BatchNo * 97.930805 AS Ratio FROM tFinaBatch WHERE BatchNo = 1");
    shares.setStatement(st);
    const QString shown = shares.index(0, 1).data().toString();
    ASSERT_EQ(shown, QStringLiteral("98%"));
    for (const ExportFormat format : {ExportFormat::Csv, ExportFormat::Xls}) {
        GridRowSource rows(shares, shares.columns());
        EXPECT_EQ(rows.columns()[1].kind, ExportKind::Text);
        const QString path = pathIn(QStringLiteral("share.") + exportExtension(format));
        ASSERT_TRUE(exportRows(rows, path, format).ok);
        const QStringList row = format == ExportFormat::Csv ? readCsv(path, 2).at(1) : readXls(path).at(0).rows.at(1);
        EXPECT_EQ(row, (QStringList{QStringLiteral("1"), shown})) << exportExtension(format).toStdString();
    }
}
