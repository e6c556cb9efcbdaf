// The spreadsheet import on data files made from the template: the work table from real
// workbooks and CSV files, the checks with their messages, and the postings.

#include "TradeTestSupport.h"
#include "ledger/Accounts.h"
#include "ledger/BalanceEngine.h"
#include "ledger/FinaBatchPosting.h"
#include "ledger/FinaItems.h"
#include "store/AmountInput.h"
#include "store/export/Biff8Writer.h"
#include "store/sheets/SheetReader.h"
#include "trade/SheetImport.h"

#include <QRandomGenerator>
#include <QStringEncoder>
#include <xlsxwriter.h>

namespace tavenor::trade::test {
namespace {

using ledger::BalanceViolation;

// Title row of the records template, in template column order. The record CSV files below prepend
// it through withTitles, so the first data line is sheet row 2.
const char* kRecordTitles = "日期,账户,类别,科目,金额,备注";
// The 19 goods titles in template order. TheGoodsTemplateHoldsItsTitlesOnly checks that the
// written template carries exactly these titles.
const char* kGoodsTitles = "编号,品名,分类,数量,单位,规格,产地,进价,零售价,批发价,会员价,颜色,级别,材质,条码,包装单位,包装数量,单位重量,备注";

// Fixture that opens a data file through TradeTest, adds a cash and a bank account, and offers
// helpers to write CSV files, load and post them, and read back balances, items and the work
// table.
class SheetImportTest : public TradeTest {
protected:
    void SetUp() override {
        TradeTest::SetUp();
        // The cash account opens at 100 and the bank at 1000. Later balance checks count from
        // these: after a 100 expense the cash balance is 0, and after 1000 − 10 + 500 − 20 the
        // bank balance is 1470.
        cash = addAccount(ledger::kFinaTypeMoney, "钱包", "100");
        bank = addAccount(ledger::kFinaTypeBank, "工行", "1000");
    }

    int addAccount(int type, const char* name, const char* balance) {
        ledger::AccountDraft d;
        d.finaTypeId = type;
        d.name = QString::fromUtf8(name);
        d.balanceText = QString::fromLatin1(balance);
        // Every account is saved as of the same fixed moment, so imported rows dated later build
        // on the opening balance. The result key is used as the FinaID.
        const ActionResult r = ledger::saveAccount(db(), d, store::Moment::of(QDate(2020, 1, 1)));
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
        return int(r.key);
    }
    int item(const char* name, int kind) {
        // Looks up only level-2 items of the given type (1 income, 2 expense). A name such as 其他
        // that exists under both types therefore resolves per type.
        return store::scalar(db(), "SELECT FinaItemID FROM dFinaItemInfo WHERE FinaItemName = ? AND "
                                   "FinaItemLevel = 2 AND FinaItemType = ?",
                             {QString::fromUtf8(name), kind})
            .toInt();
    }
    Money balance(int finaId) {
        return Money::fromVariant(store::scalar(db(), "SELECT CurBal FROM dFinaInfo WHERE FinaID = ?", {finaId}));
    }
    void expectBalancesHold() {
        const QList<BalanceViolation> v = ledger::findBalanceViolations(db());
        // On failure, only the batch number of the first violation is printed.
        EXPECT_TRUE(v.isEmpty()) << "first violation at batch " << (v.isEmpty() ? 0 : v[0].batchNo);
    }

    // A UTF-8 CSV file of the lines.
    QString csv(const QStringList& lines, const char* name = "import.csv") {
        const QString path = pathIn(QString::fromUtf8(name));
        // Rows are joined with CRLF and written as UTF-8 without a BOM.
        EXPECT_TRUE(store::test::writeFileBytes(path, lines.join(QStringLiteral("\r\n")).toUtf8()));
        return path;
    }
    QStringList withTitles(const char* titles, const QStringList& rows) { return QStringList{QString::fromUtf8(titles)} + rows; }

    // A failed load is recorded as a test failure, but posting still runs, so the outcome then
    // reflects whatever the work table holds.
    ImportOutcome importFile(ImportKind kind, const QString& path) {
        const WorkTableLoad load = loadWorkTable(db(), kind, path);
        EXPECT_TRUE(load.ok()) << load.message.toStdString();
        // Postings happen only here, from the work table that loadWorkTable left behind. A load
        // without this call writes no ledger rows.
        return postWorkTable(db(), kind);
    }

    // The work table as text (ID left out).
    QString workTable() {
        QString out;
        // The columns come in the loader's order: 行 first, then the template titles, then any
        // extra file columns, and 问题 last.
        const QStringList columns = workTableColumns(db());
        out += columns.join(QLatin1Char('|')) + QLatin1Char('\n');
        QStringList quoted;
        for (const QString& c : columns)
            quoted << store::quoteIdentifier(c);
        // Identifiers are quoted because the column names are Chinese titles taken from the file.
        QSqlQuery q = store::exec(db(), QStringLiteral("SELECT %1 FROM tmpImportTable ORDER BY ID").arg(quoted.join(QLatin1Char(','))));
        while (q.next()) {
            for (int i = 0; i < columns.size(); ++i)
                out += q.value(i).toString() + QLatin1Char('|');
            out += QLatin1Char('\n');
        }
        return out;
    }

    // Filled by SetUp with the FinaIDs of the two accounts.
    int cash = 0, bank = 0;
};

// ---- Records: one table of rows and what they must give ------------------------------------

struct RecordCase {
    const char* name;
    QStringList rows; // CSV lines after the titles
    // An empty refusal means the whole file must import. Otherwise refused lists each offending
    // row and the value shown for it.
    QString refusal;  // empty: imported
    QList<RefusedRow> refused;
};
// Gives gtest a readable name for the parameter in failure output.
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const RefusedRow& r, std::ostream* os) { *os << r.row << ':' << r.value.toStdString(); }

class RecordRowsTest : public SheetImportTest, public ::testing::WithParamInterface<RecordCase> {};

// Import is all or nothing. On refusal, the four dumped tables must match their state before the
// import byte for byte, even when only one row is bad.
TEST_P(RecordRowsTest, AreImportedOrRefusedWhole) {
    const RecordCase& c = GetParam();
    const QString before = dump("tFinaBatch") + dump("tFinaDetail") + dump("dFinaInfo") + dump("dIDInfo");
    const ImportOutcome outcome = importFile(ImportKind::Records, csv(withTitles(kRecordTitles, c.rows)));
    EXPECT_EQ(outcome.refusal, c.refusal);
    if (!c.refusal.isEmpty()) {
        EXPECT_EQ(outcome.refused, c.refused);
        EXPECT_EQ(outcome.result, 0);
        // dIDInfo is compared too, so a refused import must not touch it either.
        EXPECT_EQ(dump("tFinaBatch") + dump("tFinaDetail") + dump("dFinaInfo") + dump("dIDInfo"), before);
    } else {
        EXPECT_EQ(outcome.result, 1);
        // On success, every CSV line gives exactly one imported entry.
        EXPECT_EQ(outcome.imported.size(), c.rows.size());
    }
    expectBalancesHold();
}

// Copied into a QString constant so the case table can use it like the other message values.
const QString kAccountNotFound = kMsgImportAccountNotFound;

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordRowsTest,
    ::testing::Values(
        RecordCase{"DateForms",
                   {"2024-03-05,钱包,支出,午餐,10,", "2024/3/5,钱包,支出,午餐,10,", "2024年3月5日 08:30,钱包,支出,午餐,10,",
                    "2024-03-05 08:30:15,钱包,收入,工资,10,"},
                   {}, {}},
        RecordCase{"AmountsAsTyped", {"2024-03-05,钱包,支出,午餐,\"1,234.5\",", "2024-03-05,工行,收入,工资,１２３．５,"}, {}, {}},
        RecordCase{"BadKindStopsAll",
                   {"2024-03-05,钱包,支出,午餐,10,", "2024-03-06,钱包,转账,午餐,10,"},
                   kMsgImportKindWrong, {{3, "转账"}}},
        RecordCase{"UnknownAccountsListed",
                   {"2024-03-05,钱箱,支出,午餐,10,", "2024-03-05,钱包,支出,午餐,10,", "2024-03-05,大众客户,支出,午餐,10,"},
                   kAccountNotFound, {{2, "钱箱"}, {4, "大众客户"}}},
        RecordCase{"ItemOfTheOtherKind", {"2024-03-05,钱包,收入,午餐,10,"}, kMsgImportItemNotFound, {{2, "午餐"}}},
        RecordCase{"GroupIsNoItem", {"2024-03-05,钱包,支出,餐饮,10,"}, kMsgImportItemNotFound, {{2, "餐饮"}}},
        RecordCase{"AccountBeforeItem",
                   {"2024-03-05,钱包,支出,没有,10,", "2024-03-05,钱箱,支出,午餐,10,"},
                   kAccountNotFound, {{3, "钱箱"}}},
        RecordCase{"DateNotADate", {"05/03/2024,钱包,支出,午餐,10,", "2024-02-30,钱包,支出,午餐,10,"},
                   kMsgImportDateWrong, {{2, "05/03/2024"}, {3, "2024-02-30"}}},
        RecordCase{"AmountEmpty", {"2024-03-05,钱包,支出,午餐,,"}, store::kMsgAmountEmpty, {{2, ""}}},
        RecordCase{"AmountNotNumber", {"2024-03-05,钱包,支出,午餐,十元,"}, store::kMsgAmountNotNumber, {{2, "十元"}}},
        RecordCase{"AmountZero", {"2024-03-05,钱包,支出,午餐,0,"}, store::kMsgAmountZero, {{2, "0"}}},
        RecordCase{"AmountNegative", {"2024-03-05,钱包,支出,午餐,-5,"}, store::kMsgAmountNegative, {{2, "-5"}}},
        RecordCase{"AmountFourDecimals", {"2024-03-05,钱包,支出,午餐,1.2345,"},
                   store::kMsgAmountTooManyDecimals.arg(3), {{2, "1.2345"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The batch holds the signed amount (−100) and the running balance (100 − 100 = 0). The detail
// line holds the unsigned 100 against the item, and the row memo stays on the batch only.
TEST_F(SheetImportTest, AnExpenseIsStoredNegativeWithItsDetailUnsigned) {
    const ImportOutcome outcome = importFile(
        ImportKind::Records, csv(withTitles(kRecordTitles, {"2024-03-05,钱包,支出,午餐,100,公司楼下"})));
    ASSERT_TRUE(outcome.ok()) << outcome.refusal.toStdString();
    ASSERT_EQ(outcome.imported.size(), 1);
    EXPECT_EQ(outcome.accountsTouched, QList<int>{cash});
    const int batchNo = outcome.imported[0].key;
    EXPECT_EQ(outcome.imported[0].row, 2);
    QSqlQuery q = store::exec(db(), "SELECT BatchName, BusiDate, OccurDate, FinaItemType, OccurBal, CurBal, MyMemo, "
                                    "SpeciID, FinaID FROM tFinaBatch WHERE BatchNo = ?", {batchNo});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("午餐"));
    // A date with no time is stored at midnight, in both BusiDate and OccurDate.
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("2024-03-05 00:00:00"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("2024-03-05 00:00:00"));
    // 支出 rows get FinaItemType 2, matching the type used by newFinaBatchDraft for expenses in the
    // property test.
    EXPECT_EQ(q.value(3).toInt(), 2);
    EXPECT_EQ(q.value(4).toDouble(), -100);
    EXPECT_EQ(q.value(5).toDouble(), 0); // 100 opening balance, then −100
    EXPECT_EQ(q.value(6).toString(), QStringLiteral("公司楼下"));
    EXPECT_EQ(q.value(7).toInt(), 0);
    EXPECT_EQ(q.value(8).toInt(), cash);
    EXPECT_EQ(count("SELECT count(*) FROM tFinaDetail WHERE BatchNo = ?", {batchNo}), 1);
    QSqlQuery d = store::exec(db(), "SELECT RecNo, FinaItemID, OccurBal, MyMemo FROM tFinaDetail WHERE BatchNo = ?", {batchNo});
    ASSERT_TRUE(d.next());
    EXPECT_EQ(d.value(0).toInt(), 1);
    EXPECT_EQ(d.value(1).toInt(), item("午餐", 2));
    EXPECT_EQ(d.value(2).toDouble(), 100);
    EXPECT_EQ(d.value(3).toString(), QString());
    EXPECT_EQ(balance(cash), Money());
    expectBalancesHold();
}

// The same name 其他 picks the expense item on a 支出 row and the income item on a 收入 row. Cash ends
// at 100 − 5 + 7 = 102, and since one unit is a ten-thousandth, that is 1020000 units.
TEST_F(SheetImportTest, OtherMatchesOnlyTheItemOfTheRowsKind) {
    const ImportOutcome outcome = importFile(
        ImportKind::Records, csv(withTitles(kRecordTitles, {"2024-03-05,钱包,支出,其他,5,", "2024-03-05,钱包,收入,其他,7,"})));
    ASSERT_TRUE(outcome.ok()) << outcome.refusal.toStdString();
    EXPECT_EQ(text("SELECT FinaItemID FROM tFinaDetail WHERE BatchNo = ?", {outcome.imported[0].key}).toInt(), item("其他", 2));
    EXPECT_EQ(text("SELECT FinaItemID FROM tFinaDetail WHERE BatchNo = ?", {outcome.imported[1].key}).toInt(), item("其他", 1));
    EXPECT_EQ(balance(cash), Money::fromUnits(1020000));
}

TEST_F(SheetImportTest, ANameTwoAccountsHoldIsRefused) {
    // The account dialog refuses a second 钱包; an older file may hold one.
    store::exec(db(), "UPDATE dFinaInfo SET FinaName = '钱包' WHERE FinaID = ?", {bank});
    const ImportOutcome outcome =
        importFile(ImportKind::Records, csv(withTitles(kRecordTitles, {"2024-03-05,钱包,支出,午餐,5,"})));
    // A name held by two accounts is refused rather than resolved to either one. The message is
    // filled with 账户.
    EXPECT_EQ(outcome.refusal, kMsgImportNameTwice.arg(QStringLiteral("账户")));
    EXPECT_EQ(outcome.refused, (QList<RefusedRow>{{2, "钱包"}}));
}

// The first import posts a 10 expense on 05-01, leaving the bank at 990. The second import adds
// 06-01 +500 and an earlier 04-01 −20. The 05-01 batch must then be recomputed to 1000 − 20 − 10 =
// 970, and the account ends at 970 + 500 = 1470.
TEST_F(SheetImportTest, EarlierDatesShiftTheLaterBalances) {
    ASSERT_TRUE(importFile(ImportKind::Records, csv(withTitles(kRecordTitles, {"2024-05-01,工行,支出,午餐,10,"}))).ok());
    const ImportOutcome outcome = importFile(
        ImportKind::Records,
        csv(withTitles(kRecordTitles, {"2024-06-01,工行,收入,工资,500,", "2024-04-01,工行,支出,晚餐,20,"}), "second.csv"));
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(balance(bank), Money::fromUnits(14700000));
    EXPECT_EQ(text("SELECT CurBal FROM tFinaBatch WHERE BusiDate = '2024-05-01 00:00:00'").toDouble(), 970);
    expectBalancesHold();
}

// ---- Titles and files ------------------------------------------------------------------------

TEST_F(SheetImportTest, TitlesInAnyOrderWithExtraColumnsShownAndIgnored) {
    // Titles may come in any order, with spaces around them. The blank line (row 2) and the
    // all-blank row are skipped, so only one data row loads and it keeps its sheet row number 3.
    const WorkTableLoad load = loadWorkTable(
        db(), ImportKind::Records,
        csv({" 金额 ,日期,说明,科目,类别,账户", "", "12,2024-03-05,不导入,午餐,支出,钱包", " , ,  ,,,"}));
    ASSERT_TRUE(load.ok()) << load.message.toStdString();
    EXPECT_EQ(load.rows, 1);
    EXPECT_EQ(load.refused, 0);
    // The missing 备注 column appears empty. The unknown 说明 column is kept after the template
    // columns and before 问题, but it is not posted.
    EXPECT_EQ(workTable(), QStringLiteral("行|日期|账户|类别|科目|金额|备注|说明|问题\n"
                                          "3|2024-03-05|钱包|支出|午餐|12||不导入||\n"));
    const ImportOutcome outcome = postWorkTable(db(), ImportKind::Records);
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.imported[0].row, 3);
}

struct TitleCase {
    const char* name;
    ImportKind kind;
    QStringList lines;
    QString message;
};
void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }
class TitleTest : public SheetImportTest, public ::testing::WithParamInterface<TitleCase> {};

// On any title error, the load reports the message and leaves no work table behind.
TEST_P(TitleTest, RefusesTheFile) {
    const WorkTableLoad load = loadWorkTable(db(), GetParam().kind, csv(GetParam().lines));
    EXPECT_EQ(load.message, GetParam().message);
    EXPECT_FALSE(store::tableExists(db(), kImportWorkTable));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TitleTest,
    ::testing::Values(
        TitleCase{"TitlesOnly", ImportKind::Records, {kRecordTitles, " , , ,,,"}, kMsgImportNoData},
        TitleCase{"Empty", ImportKind::Goods, {""}, kMsgImportNoData},
        TitleCase{"AmountMissing", ImportKind::Records, {"日期,账户,类别,科目,备注", "2024-03-05,钱包,支出,午餐,"},
                  kMsgImportTitleMissing.arg(QStringLiteral("金额"))},
        TitleCase{"NameMissing", ImportKind::Goods, {"编号,分类", "1,饮料"}, kMsgImportTitleMissing.arg(QStringLiteral("品名"))},
        TitleCase{"TitleTwice", ImportKind::Goods, {"品名,编号,品名", "可乐,1,雪碧"}, kMsgImportTitleTwice.arg(QStringLiteral("品名"))}),
    [](const auto& info) { return std::string(info.param.name); });

// The same rows from every kind of file give one work table.
class FormatsTest : public SheetImportTest {
protected:
    struct Row {
        QDate date;
        const char* account;
        const char* kind;
        const char* item;
        double amount;
        const char* memo;
    };
    // The first memo holds a comma and quotes, so the CSV writers must quote it. The second row
    // has no memo, so the workbook writers leave its cell empty.
    const QList<Row> rows = {{QDate(2024, 3, 5), "钱包", "支出", "午餐", 100, "红富士, \"甜\""},
                             {QDate(2024, 3, 6), "工行", "收入", "工资", 8000.5, ""}};
    QString csvText(QChar sep) const {
        QString t = QString::fromUtf8(kRecordTitles).replace(QLatin1Char(','), sep) + QStringLiteral("\r\n");
        for (const Row& r : rows) {
            QString memo = QString::fromUtf8(r.memo);
            // Quotes the field only when needed, doubling inner quotes as in common CSV. With a
            // tab separator the first memo is still quoted because it contains quotes.
            if (memo.contains(QLatin1Char('"')) || memo.contains(sep))
                memo = QLatin1Char('"') + memo.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + QLatin1Char('"');
            t += QStringList{r.date.toString(Qt::ISODate), QString::fromUtf8(r.account), QString::fromUtf8(r.kind),
                             QString::fromUtf8(r.item), QString::number(r.amount), memo}
                     .join(sep) +
                 QStringLiteral("\r\n");
        }
        return t;
    }
    QString xls() {
        const QString path = pathIn(QStringLiteral("book.xls"));
        store::Biff8Writer book(folder());
        for (const char* other : {"说明", "草稿"}) {
            book.addSheet(QString::fromUtf8(other));
            book.writeText(0, 0, QStringLiteral("不是这张"));
        }
        book.addSheet(QStringLiteral("收支"));
        const QStringList titles = QString::fromUtf8(kRecordTitles).split(QLatin1Char(','));
        for (int c = 0; c < titles.size(); ++c)
            book.writeText(0, c, titles[c], store::Biff8Writer::Style::Title);
        for (int r = 0; r < rows.size(); ++r) {
            // The date is written as an Excel serial number with a date style, so the loader must
            // convert numbers in the 日期 column back into dates.
            book.writeNumber(r + 1, 0, store::Biff8Writer::excelSerial(QDateTime(rows[r].date, QTime(0, 0), Qt::UTC)),
                             store::Biff8Writer::Style::Date);
            book.writeText(r + 1, 1, QString::fromUtf8(rows[r].account));
            book.writeText(r + 1, 2, QString::fromUtf8(rows[r].kind));
            book.writeText(r + 1, 3, QString::fromUtf8(rows[r].item));
            book.writeNumber(r + 1, 4, rows[r].amount, store::Biff8Writer::Style::Money);
            if (*rows[r].memo)
                book.writeText(r + 1, 5, QString::fromUtf8(rows[r].memo));
        }
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        EXPECT_TRUE(book.finish(out));
        return path;
    }
    QString xlsx() {
        const QString path = pathIn(QStringLiteral("book.xlsx"));
        lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
        // Here too a decoy sheet comes first and 收支 last.
        worksheet_write_string(workbook_add_worksheet(wb, "说明"), 0, 0, "不是这张", nullptr);
        lxw_worksheet* ws = workbook_add_worksheet(wb, "收支");
        lxw_format* date = workbook_add_format(wb);
        // A custom Chinese date format is used. The work table must still show the ISO date, so
        // the loader reads the cell value and not its formatted text.
        format_set_num_format(date, "yyyy\"年\"m\"月\"d\"日\"");
        const QStringList titles = QString::fromUtf8(kRecordTitles).split(QLatin1Char(','));
        for (int c = 0; c < titles.size(); ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), titles[c].toUtf8().constData(), nullptr);
        for (int r = 0; r < rows.size(); ++r) {
            lxw_datetime dt{rows[r].date.year(), rows[r].date.month(), rows[r].date.day(), 0, 0, 0};
            worksheet_write_datetime(ws, lxw_row_t(r + 1), 0, &dt, date);
            worksheet_write_string(ws, lxw_row_t(r + 1), 1, rows[r].account, nullptr);
            worksheet_write_string(ws, lxw_row_t(r + 1), 2, rows[r].kind, nullptr);
            worksheet_write_string(ws, lxw_row_t(r + 1), 3, rows[r].item, nullptr);
            worksheet_write_number(ws, lxw_row_t(r + 1), 4, rows[r].amount, nullptr);
            if (*rows[r].memo)
                worksheet_write_string(ws, lxw_row_t(r + 1), 5, rows[r].memo, nullptr);
        }
        EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
        return path;
    }
    QString file(const char* name, const QByteArray& bytes) {
        const QString path = pathIn(QString::fromUtf8(name));
        EXPECT_TRUE(store::test::writeFileBytes(path, bytes));
        return path;
    }
};

TEST_F(FormatsTest, EveryFormatGivesOneWorkTable) {
    // The target is one text form for every source: ISO dates, 100 without decimals, 8000.5, and
    // the memo unquoted.
    const QString expected = QStringLiteral("行|日期|账户|类别|科目|金额|备注|问题\n"
                                            "2|2024-03-05|钱包|支出|午餐|100|红富士, \"甜\"||\n"
                                            "3|2024-03-06|工行|收入|工资|8000.5|||\n");
    const QList<std::pair<const char*, QString>> files = {
        {"xls", xls()},
        {"xlsx", xlsx()},
        {"utf8", file("u.csv", csvText(QLatin1Char(',')).toUtf8())},
        {"utf8 bom", file("b.csv", "\xEF\xBB\xBF" + csvText(QLatin1Char(',')).toUtf8())},
        {"gbk", file("g.csv", QStringEncoder("GB18030").encode(csvText(QLatin1Char(','))))},
        {"utf16 tabs", file("w.txt", QStringEncoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom)
                                         .encode(csvText(QLatin1Char('\t'))))},
    };
    // Each load replaces the work table of the previous one, so each comparison sees only its own
    // file.
    for (const auto& [name, path] : files) {
        const WorkTableLoad load = loadWorkTable(db(), ImportKind::Records, path);
        ASSERT_TRUE(load.ok()) << name << ": " << load.message.toStdString();
        EXPECT_EQ(workTable(), expected) << name;
    }
    // Reloads the .xls file so the posting below uses it. Only the bank is checked: 1000 + 8000.5
    // = 9000.5, which is 90005000 units.
    EXPECT_EQ(loadWorkTable(db(), ImportKind::Records, files[0].second).sheetName, QStringLiteral("收支"));
    ASSERT_TRUE(postWorkTable(db(), ImportKind::Records).ok());
    EXPECT_EQ(balance(bank), Money::fromUnits(90005000));
}

// ---- Goods ---------------------------------------------------------------------------------

TEST_F(SheetImportTest, GoodsGetTheirTypesMadeOnceAndTheirStockRows) {
    // 文具 exists before the import, so only 饮料 and the undecided type for rows with no 分类 are
    // created. That gives typesCreated 2 and exactly two new codes.
    addType({}, QStringLiteral("文具"));
    const QString before = codes().join(QLatin1Char(','));
    const ImportOutcome outcome = importFile(
        ImportKind::Goods,
        csv(withTitles(kGoodsTitles, {"A1,可乐,饮料,10,瓶,500ml,广州,2.5,3.5,3,3.2,红,一级,塑料,6901234567890,箱,24,0.5,冰镇",
                                      ",雪碧,饮料,,,,,,,,,,,,,,,,", ",铅笔,文具,3,,,,1,,,,,,,,,,,", ",橡皮,,,,,,,,,,,,,,,,,",
                                      ",尺子,,,,,,,,,,,,,,,,,"})));
    ASSERT_TRUE(outcome.ok()) << outcome.refusal.toStdString();
    EXPECT_EQ(outcome.result, 2);
    EXPECT_EQ(outcome.typesCreated, 2);
    EXPECT_EQ(codes().size(), before.split(QLatin1Char(',')).size() + 2);
    EXPECT_EQ(count("SELECT count(*) FROM dGoodsType WHERE GoodsTypeName = '未定' AND [Level] = 1"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM dGoodsType WHERE GoodsTypeName = '饮料' AND [Level] = 1"), 1);
    ASSERT_EQ(outcome.imported.size(), 5);
    // Row 5 (橡皮) has an empty 分类 and is placed under the undecided type.
    EXPECT_EQ(outcome.imported[3].typeName, kUndecidedTypeName);
    const std::optional<GoodsRecord> cola = findGoods(db(), outcome.imported[0].key);
    ASSERT_TRUE(cola);
    EXPECT_EQ(cola->goodsNo, QStringLiteral("A1"));
    // The pinyin code is derived from the name 可乐.
    EXPECT_EQ(cola->codePY, QStringLiteral("KL"));
    EXPECT_EQ(cola->barcode, QStringLiteral("6901234567890"));
    EXPECT_EQ(cola->unitTran, 24);
    EXPECT_EQ(cola->weight, 0.5);
    EXPECT_EQ(cola->priceOutMember, Money::fromUnits(32000));
    EXPECT_EQ(cola->num, 10);
    EXPECT_EQ(cola->numInAll, 10);
    // The stock amount is quantity times purchase price, 10 × 2.5 = 25, which is 250000 units.
    // Purchase price, computed price and newest purchase price all take 2.5.
    EXPECT_EQ(cola->amtInAll, Money::fromUnits(250000));
    EXPECT_EQ(cola->priceCompute, Money::fromUnits(25000));
    EXPECT_EQ(cola->priceInNew, Money::fromUnits(25000));
    EXPECT_EQ(cola->typeNo, text("SELECT GoodsTypeNo FROM dGoodsType WHERE GoodsTypeName = '饮料'"));
    EXPECT_EQ(findGoods(db(), outcome.imported[2].key)->typeNo, text("SELECT GoodsTypeNo FROM dGoodsType WHERE GoodsTypeName = '文具'"));
    // Existing types only: result 1.
    const ImportOutcome again = importFile(ImportKind::Goods, csv(withTitles(kGoodsTitles, {",芬达,饮料"}), "again.csv"));
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.result, 1);
}

struct GoodsCase {
    const char* name;
    QStringList rows;
    QString refusal;
    QList<RefusedRow> refused;
};
void PrintTo(const GoodsCase& c, std::ostream* os) { *os << c.name; }
class GoodsRowsTest : public SheetImportTest, public ::testing::WithParamInterface<GoodsCase> {};

TEST_P(GoodsRowsTest, AreRefusedWithNothingWritten) {
    root(); // the root is made whenever the tree is first read, as the goods page does
    const QString before = dump("dGoodsInfo") + dump("dGoodsStock") + dump("dGoodsType") + dump("dIDInfo");
    const ImportOutcome outcome = importFile(ImportKind::Goods, csv(withTitles(kGoodsTitles, GetParam().rows)));
    EXPECT_EQ(outcome.refusal, GetParam().refusal);
    EXPECT_EQ(outcome.refused, GetParam().refused);
    // Besides goods and stock, no type is created and dIDInfo is unchanged, even though valid rows
    // precede the bad one.
    EXPECT_EQ(dump("dGoodsInfo") + dump("dGoodsStock") + dump("dGoodsType") + dump("dIDInfo"), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GoodsRowsTest,
    ::testing::Values(
        GoodsCase{"NameEmpty", {",可乐,新分类", "X2, ,新分类,5"}, kMsgGoodsNameEmpty, {{3, ""}}},
        GoodsCase{"NumberTooLong", {"12345678901,可乐"}, kMsgFieldTooLong.arg(QStringLiteral("编号")).arg(10), {{2, "12345678901"}}},
        GoodsCase{"PriceNotNumber", {",可乐,,,,,,两元"}, QStringLiteral("进价必须是数字！"), {{2, "两元"}}},
        GoodsCase{"UnderTheRoot", {",可乐,所有分类"}, kMsgGoodsUnderRoot, {{2, "所有分类"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SheetImportTest, NumbersInTextColumnsOfAWorkbookAreTheirIntegerText) {
    const QString path = pathIn(QStringLiteral("goods.xls"));
    store::Biff8Writer book(folder());
    book.addSheet(QStringLiteral("商品"));
    const QStringList titles = QString::fromUtf8(kGoodsTitles).split(QLatin1Char(','));
    for (int c = 0; c < titles.size(); ++c)
        book.writeText(0, c, titles[c]);
    // Numeric cells in text columns: 100001 must come back as "100001", and the 13-digit barcode
    // as plain digits rather than in exponent form.
    book.writeNumber(1, 0, 100001);
    book.writeText(1, 1, QStringLiteral("可乐"));
    book.writeNumber(1, 3, 12);
    book.writeNumber(1, 7, 2.5);
    book.writeNumber(1, 14, 6901234567890.0);
    // A row of blanks, as the old template had, is skipped.
    for (int c = 0; c < titles.size(); ++c)
        book.writeText(2, c, QString(50, QLatin1Char(' ')));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_TRUE(book.finish(out));
    out.close();
    const ImportOutcome outcome = importFile(ImportKind::Goods, path);
    ASSERT_TRUE(outcome.ok()) << outcome.refusal.toStdString();
    ASSERT_EQ(outcome.imported.size(), 1);
    const std::optional<GoodsRecord> g = findGoods(db(), outcome.imported[0].key);
    EXPECT_EQ(g->goodsNo, QStringLiteral("100001"));
    EXPECT_EQ(g->barcode, QStringLiteral("6901234567890"));
    // The stock amount is 12 × 2.5 = 30, which is 300000 units.
    EXPECT_EQ(g->amtInAll, Money::fromUnits(300000));
}

// ---- Templates -----------------------------------------------------------------------------

TEST_F(SheetImportTest, TheRecordsTemplateImportsItsExampleRow) {
    // The template's example row names the item 食品. It is added here as an expense item under 餐饮
    // so the example row can post.
    ASSERT_TRUE(ledger::addItem(db(), 2, store::scalar(db(), "SELECT ID FROM dFinaItemInfo WHERE FinaItemName = '餐饮'").toLongLong(),
                                QStringLiteral("食品")).ok());
    const QString path = pathIn(importTemplateName(ImportKind::Records));
    // The date passed to the writer becomes the example row's date, as the expected work table
    // shows.
    ASSERT_EQ(writeImportTemplate(ImportKind::Records, path, QDate(2026, 12, 13)), QString());
    const WorkTableLoad load = loadWorkTable(db(), ImportKind::Records, path);
    ASSERT_TRUE(load.ok()) << load.message.toStdString();
    EXPECT_EQ(load.sheetName, QStringLiteral("收支"));
    EXPECT_EQ(workTable(), QStringLiteral("行|日期|账户|类别|科目|金额|备注|问题\n"
                                          "2|2026-12-13|钱包|支出|食品|100|这是导入模板参考数据, 请依此类似填写并导入||\n"));
    ASSERT_TRUE(postWorkTable(db(), ImportKind::Records).ok());
    // The example is a 100 expense on cash, taking the opening 100 down to 0.
    EXPECT_EQ(balance(cash), Money());
}

TEST_F(SheetImportTest, TheGoodsTemplateHoldsItsTitlesOnly) {
    const QString path = pathIn(importTemplateName(ImportKind::Goods));
    ASSERT_EQ(writeImportTemplate(ImportKind::Goods, path), QString());
    // The template is read back with the generic sheet reader, independent of the import loader.
    const store::SheetRead read = store::readLastSheet(path);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.sheet.name, QStringLiteral("商品"));
    ASSERT_EQ(read.sheet.rows.size(), 1);
    QStringList titles;
    for (const store::SheetCell& c : read.sheet.rows[0])
        titles << c.shown();
    EXPECT_EQ(titles, importTitles(ImportKind::Goods));
    EXPECT_EQ(titles.size(), 19);
    // A template with titles only loads as no data rather than as an empty import.
    EXPECT_EQ(loadWorkTable(db(), ImportKind::Goods, path).message, kMsgImportNoData);
}

// ---- Property: an import leaves the balances of posting the rows one by one ----------------

TEST_F(SheetImportTest, ImportedRecordsLeaveTheBalancesOfPostingThemOneByOne) {
    // A second data file gets the same accounts and the same rows through the entry posting.
    const QString otherPath = pathIn(QStringLiteral("other.dat"));
    // The copy is taken after SetUp, so the other file holds the same two accounts with the same
    // FinaIDs and opening balances.
    ASSERT_TRUE(QFile::copy(dataPath(), otherPath));
    QSqlDatabase other = store::openDatabase(otherPath, store::OpenMode::ReadWrite);
    store::PickLists lists;
    // A fixed seed keeps the 60 random rows the same on every run.
    QRandomGenerator random(29);
    QStringList lines;
    const char* accounts[] = {"钱包", "工行"};
    const int finaIds[] = {cash, bank};
    for (int i = 0; i < 60; ++i) {
        const int a = random.bounded(2);
        // About a third of the rows are income, each paired with 工资. The rest are 午餐 expenses.
        const bool income = random.bounded(3) == 0;
        const QDate day = QDate(2024, 1, 1).addDays(random.bounded(40));
        // Half the rows keep midnight and half get a time, so rows on the same day are ordered by
        // their time.
        const QTime time = random.bounded(2) ? QTime(0, 0) : QTime(random.bounded(24), random.bounded(60));
        // From 10 to 9999990 units, which is 0.001 to 999.999. Every amount has at most three
        // decimals, matching toString(3) and the three-decimal limit of the import.
        const Money amount = Money::fromUnits(qint64(1 + random.bounded(999999)) * 10);
        lines << QStringLiteral("%1,%2,%3,%4,%5,")
                     .arg(store::Moment::of(day, time).toString(), QString::fromUtf8(accounts[a]),
                          income ? QStringLiteral("收入") : QStringLiteral("支出"),
                          income ? QStringLiteral("工资") : QStringLiteral("午餐"), amount.toString(3));
        // The same row goes through the entry posting on the other file: type 1 for income and 2
        // for expense, with the matching level-2 item and the unsigned amount.
        ledger::FinaBatchDraft d = ledger::newFinaBatchDraft(income ? 1 : 2, store::Moment::of(day, time));
        d.finaId = finaIds[a];
        d.lines.append({item(income ? "工资" : "午餐", income ? 1 : 2), amount, QString()});
        const ledger::PostingOutcome posted = ledger::postFinaBatch(other, d, lists);
        ASSERT_TRUE(posted.ok()) << posted.refusal.toStdString();
    }
    ASSERT_TRUE(importFile(ImportKind::Records, csv(withTitles(kRecordTitles, lines))).ok());
    auto balances = [](const QSqlDatabase& db) {
        QStringList out;
        // Each batch's amount and running balance, ordered by account, date and batch number,
        // followed by each account's final balance. Both files must agree line by line.
        QSqlQuery q = store::exec(db, "SELECT FinaID, BusiDate, OccurBal, CurBal FROM tFinaBatch ORDER BY FinaID, BusiDate, BatchNo");
        while (q.next())
            out << QStringLiteral("%1 %2 %3 %4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString());
        QSqlQuery a = store::exec(db, "SELECT FinaID, CurBal FROM dFinaInfo ORDER BY FinaID");
        while (a.next())
            out << QStringLiteral("%1 %2").arg(a.value(0).toString(), a.value(1).toString());
        return out;
    };
    EXPECT_EQ(balances(db()), balances(other));
    expectBalancesHold();
    EXPECT_TRUE(ledger::findBalanceViolations(other).isEmpty());
    store::closeDatabase(other);
}

} // namespace
} // namespace tavenor::trade::test
