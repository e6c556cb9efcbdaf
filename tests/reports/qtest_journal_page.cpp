// The journal page offscreen by object name, on a data file made from the template: the first
// view after login, the styles, the date-range filter and its totals, title sorting, the saved
// column layout, the journal menu with its coming functions, and the column-settings popup.
#include "../export/ExportReaders.h"
#include "../support/AnswerModal.h"
#include "reports/forms/uFinaLog.h"
#include "store/Database.h"
#include "store/Template.h"
#include "store/export/GridExport.h"
#include "store/forms/GridOutput.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace tavenor;

namespace {

// Info and warning texts go into one list so tests can check exactly which messages appeared;
// every question is answered no.
struct Prompts : store::UserPrompts {
    QStringList infos;
    void info(const QString& t) override { infos << t; }
    void warn(const QString& t) override { infos << t; }
    bool ask(const QString&) override { return false; }
};

// Timestamp text for the day daysAgo before today, for example 1 gives yesterday's date followed
// by " 10:00:00"; dates relative to today keep the rows inside the quick views whenever the tests
// run.
QString now(int daysAgo, const char* time = "10:00:00") {
    return QDate::currentDate().addDays(-daysAgo).toString(QStringLiteral("yyyy-MM-dd ")) +
           QString::fromLatin1(time);
}

} // namespace

// Qt Test runs the private slots in declaration order on one shared data file, so any test that
// adds rows or changes the column layout puts them back for the tests after it.
class JournalPageTest : public QObject {
    Q_OBJECT
private:
    // Holds the data file and the ini file; both are removed when the test object is destroyed.
    QTemporaryDir dir_;
    QSqlDatabase db_;
    ledger::TLedgerDicts dicts_;
    // One settings object shared by every page, so a column layout saved by one page is read by
    // the next.
    std::unique_ptr<store::SettingsFile> settings_;
    // Passed to every page by reference, so infos collects the messages of all pages until a test
    // clears it.
    Prompts prompts_;
    bool closing_ = false;

    // The page is shown at a fixed size so isVisible checks and the header positions used for
    // title clicks work offscreen.
    std::unique_ptr<reports::TFinaLogPage> makePage() {
        auto page = std::make_unique<reports::TFinaLogPage>(
            reports::TJournalEnv{db_, dicts_, settings_.get(), prompts_, &closing_});
        page->setSettings(settings_.get());
        page->resize(1000, 500);
        page->show();
        return page;
    }
    // Batches use currency 0 and the name "批次" plus their number; when no occurDate is given, the
    // recorded date equals the business date.
    void batch(int no, int finaId, int type, const QString& busiDate, double amount,
               const QString& occurDate = {}) {
        store::exec(db_,
                    QStringLiteral("INSERT INTO tFinaBatch(BatchNo, OccurDate, BusiDate, FinaID, FinaItemType, "
                                   "BatchName, OccurBal, CurBal, MyMemo, SpeciID, CurType, GoodsBatchID, Status) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, 0, '', 0, 0, 0, 0)"),
                    {no, occurDate.isEmpty() ? busiDate : occurDate, busiDate, finaId, type,
                     QStringLiteral("批次%1").arg(no), amount});
    }

private Q_SLOTS:
    // Data for every test: types 1, 2 and 6 are summed as 收入, 支出 and 借出, and the receivable
    // account 1003 (type 31) holds batch 3.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        const QString path = dir_.filePath(QStringLiteral("data.dat"));
        store::buildTemplateFile(path);
        db_ = store::openDatabase(path, store::OpenMode::ReadWrite);
        for (auto [finaId, type, name] : {std::tuple{1001, 1, "现金"}, std::tuple{1002, 2, "工行"},
                                          std::tuple{1003, 31, "张三欠款"}})
            store::exec(db_, QStringLiteral("INSERT INTO dFinaInfo(FinaID, FinaTypeID, FinaNo, FinaName, "
                                            "CurType, CurBal, Status) VALUES (?, ?, 0, ?, 0, 0, 0)"),
                        {finaId, type, QString::fromUtf8(name)});
        batch(1, 1001, 2, now(400), -12.5, now(0));  // recorded today, dated last year
        batch(2, 1002, 1, now(0), 3000);              // today
        batch(3, 1003, 6, now(1), 500);               // yesterday, a receivable
        batch(4, 1001, 2, now(5), -1234.5678);        // five days ago
        dicts_.load(db_);
        settings_ = std::make_unique<store::SettingsFile>(dir_.filePath(QStringLiteral("finaDataCfg.ini")));
    }
    void cleanupTestCase() { store::closeDatabase(db_); }

    // After an edit or a posting elsewhere the journal runs again on the user's own filter,
    // and the row that was selected stays selected though a new posting came before it.
    void refreshKeepsTheFilterAndTheSelectedRow() {
        auto page = makePage();
        page->openAfterLogin();
        auto* grid = page->findChild<store::DataGrid*>(QStringLiteral("gridFinaBatch"));
        auto* from = page->findChild<QDateEdit*>(QStringLiteral("dtAcct1"));
        // Starting 500 days back brings in batch 1, whose business date is 400 days ago.
        from->setDate(QDate::currentDate().addDays(-500));
        auto* account = page->findChild<QComboBox*>(QStringLiteral("cbFinaInfoAcct"));
        account->setCurrentIndex(account->findText(QStringLiteral("现金")));
        QCOMPARE(grid->model()->rowCount(), 2); // batches 4 and 1, newest first
        // The older row is selected on purpose, so a newer posting sorted above it changes its row
        // index.
        grid->selectRow(1);
        QCOMPARE(grid->model()->value(1, QStringLiteral("BatchNo")).toInt(), 1);

        // Batch 5, three days old, sorts above batches 4 and 1, moving batch 1 from row 1 to row
        // 2; the check below shows the selection followed the batch, not the row number.
        batch(5, 1001, 2, now(3), -7);
        // The guard deletes batch 5 even when a QCOMPARE returns early, keeping the shared data as
        // the later tests expect.
        const auto drop = qScopeGuard([this] { store::exec(db_, QStringLiteral("DELETE FROM tFinaBatch WHERE BatchNo = 5")); });
        page->refresh();
        QCOMPARE(account->currentText(), QStringLiteral("现金"));
        QCOMPARE(from->date(), QDate::currentDate().addDays(-500));
        QCOMPARE(grid->model()->rowCount(), 3);
        const int row = grid->currentIndex().row();
        QCOMPARE(grid->model()->value(row, QStringLiteral("BatchNo")).toInt(), 1);
        // Entering the page again after a change of the lists keeps them too.
        page->reloadView();
        page->enterPage();
        QCOMPARE(account->currentText(), QStringLiteral("现金"));
        QCOMPARE(grid->model()->value(grid->currentIndex().row(), QStringLiteral("BatchNo")).toInt(), 1);
    }

    void afterLoginQuickViewOneInAccountStyle() {
        auto page = makePage();
        page->openAfterLogin();
        auto* grid = page->findChild<store::DataGrid*>(QStringLiteral("gridFinaBatch"));
        QVERIFY(grid && grid->isVisible());
        // Both grids exist; only the account-style one is shown.
        QVERIFY(!page->findChild<store::DataGrid*>(QStringLiteral("gridBusiBatch"))->isVisible());
        QCOMPARE(page->findChild<QComboBox*>(QStringLiteral("cbFinaLog"))->currentIndex(), 0);
        QVERIFY(page->findChild<QRadioButton*>(QStringLiteral("rbFinaStyle"))->isChecked());
        // Recorded today: batch 2 of today and batch 1 of last year, newest business date first.
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(grid->model()->value(0, QStringLiteral("BatchNo")).toInt(), 2);
        QCOMPARE(grid->model()->value(1, QStringLiteral("BatchNo")).toInt(), 1);
        // Expenses are summed as a positive 12.5 from the stored -12.5, and the text ends with a
        // space after the last figure.
        QCOMPARE(page->findChild<QLabel*>(QStringLiteral("lbFinaBatchSum"))->text(),
                 QStringLiteral("【合计】 收入:3000元 支出:12.5元 "));
        // The cells as shown: business text and colour, the amount under 支出.
        const int type = grid->model()->columnOf(QStringLiteral("FinaItemType"));
        QCOMPARE(grid->model()->index(1, type).data().toString(), QStringLiteral("支出"));
        // Expense rows are red and income rows blue.
        QCOMPARE(grid->model()->index(1, type).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QCOMPARE(grid->model()->index(0, type).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
        const int pay = grid->model()->columnOf(QStringLiteral("AmtAllPay"));
        // The grid shows the expense as a positive amount with two decimals; the income row leaves
        // the expense cell empty.
        QCOMPARE(grid->model()->index(1, pay).data().toString(), QStringLiteral("12.50"));
        QCOMPARE(grid->model()->index(0, pay).data().toString(), QString());
    }

    void quickViewsAndTheDateRangeFilter() {
        auto page = makePage();
        page->openAfterLogin();
        auto* grid = page->findChild<store::DataGrid*>(QStringLiteral("gridFinaBatch"));
        auto* label = page->findChild<QLabel*>(QStringLiteral("lbFinaBatchSum"));
        page->chooseQuickView(5); // 本月 (or the days of it so far)
        QCOMPARE(page->lastTag(), 5);
        // Quick view 5 ends its range today and is remembered as the last tag.
        QCOMPARE(page->findChild<QDateEdit*>(QStringLiteral("dtAcct2"))->date(), QDate::currentDate());

        // A date edit is a filter control: the range of the last week, then one account.
        int hidden = 0;
        // Counts filterChanging signals; one change of a date edit must send exactly one.
        connect(page.get(), &reports::TFinaLogPage::filterChanging, [&hidden] { ++hidden; });
        page->findChild<QDateEdit*>(QStringLiteral("dtAcct1"))->setDate(QDate::currentDate().addDays(-6));
        // Touching a date edit switches the page from the quick view to filter mode.
        QCOMPARE(page->lastTag(), reports::kFilterTag);
        QCOMPARE(hidden, 1);
        // Six days back to today holds batches 2, 3 and 4 by business date; batch 1, dated 400
        // days ago, stays out even though it was recorded today.
        QCOMPARE(grid->model()->rowCount(), 3);
        QCOMPARE(grid->model()->value(0, QStringLiteral("BatchNo")).toInt(), 2); // newest first
        // The label keeps all four decimals of 1234.5678, unlike the two shown in the grid.
        QCOMPARE(label->text(), QStringLiteral("【合计】 收入:3000元 支出:1234.5678元 借出:500元 "));
        auto* account = page->findChild<QComboBox*>(QStringLiteral("cbFinaInfoAcct"));
        QCOMPARE(account->itemText(0), QStringLiteral("所有账户"));
        account->setCurrentIndex(account->findText(QStringLiteral("现金")));
        // In the last week, the cash account 1001 has only batch 4.
        QCOMPARE(grid->model()->rowCount(), 1);
        // Own accounts only hides the receivable.
        account->setCurrentIndex(0);
        page->findChild<QCheckBox*>(QStringLiteral("cbOnlyMyAcct"))->setChecked(true);
        // Batches 2 and 4 remain; batch 3 on account 1003 is hidden.
        QCOMPARE(grid->model()->rowCount(), 2);
        page->findChild<QCheckBox*>(QStringLiteral("cbOnlyMyAcct"))->setChecked(false);
        // A range without rows clears the totals.
        page->findChild<QDateEdit*>(QStringLiteral("dtAcct2"))->setDate(QDate::currentDate().addDays(-30));
        // An end date 30 days back lies before the start date 6 days back, so nothing matches and
        // the label is emptied rather than showing zero totals.
        QCOMPARE(grid->model()->rowCount(), 0);
        QCOMPARE(label->text(), QString());
    }

    void businessStyleShowsTheCounterpartCombo() {
        auto page = makePage();
        page->openAfterLogin();
        auto* counterpart = page->findChild<QComboBox*>(QStringLiteral("cbFinaInfoAcct2"));
        QVERIFY(!counterpart->isVisible());
        // The click switches the page to business style, which shows the counterpart combo and
        // swaps the visible grid.
        QTest::mouseClick(page->findChild<QRadioButton*>(QStringLiteral("rbBusiStyle")), Qt::LeftButton);
        QCOMPARE(page->style(), reports::JournalStyle::Business);
        QVERIFY(counterpart->isVisible());
        auto* grid = page->findChild<store::DataGrid*>(QStringLiteral("gridBusiBatch"));
        QVERIFY(grid->isVisible());
        // The quick view chosen after login still gives batches 2 and 1 in this style.
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(counterpart->itemText(0), QStringLiteral("所有对方"));
    }

    void titleClicksSortOnlySortableColumns() {
        auto page = makePage();
        // Without openAfterLogin, quick view 5 followed by a start 500 days back gives all four
        // batches.
        page->chooseQuickView(5);
        page->findChild<QDateEdit*>(QStringLiteral("dtAcct1"))->setDate(QDate::currentDate().addDays(-500));
        auto* grid = page->findChild<store::DataGrid*>(QStringLiteral("gridFinaBatch"));
        QCOMPARE(grid->model()->rowCount(), 4);
        QHeaderView* header = grid->horizontalHeader();
        const int type = grid->model()->columnOf(QStringLiteral("FinaItemType"));
        const int account = grid->model()->columnOf(QStringLiteral("FinaName"));
        // Clicks 5 pixels inside the title of a column, in header viewport coordinates, then
        // processes events so the query and the sort indicator are updated before the checks.
        auto click = [&](int column) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
            QCoreApplication::processEvents();
        };
        click(type);
        QCOMPARE(grid->model()->statement().sort.field, QStringLiteral("FinaItemType"));
        QVERIFY(!grid->model()->statement().sort.descending);
        // Ascending, the smallest type, 1 (batch 2), comes first; descending below, the largest, 6
        // (batch 3), comes first.
        QCOMPARE(grid->model()->value(0, QStringLiteral("FinaItemType")).toInt(), 1);
        QCOMPARE(header->sortIndicatorSection(), type);
        click(type);
        QVERIFY(grid->model()->statement().sort.descending);
        QCOMPARE(grid->model()->value(0, QStringLiteral("FinaItemType")).toInt(), 6);
        // The account name title is no sort button: sort field, indicator and rows stay as they
        // were.
        click(account); // not a sort button
        QCOMPARE(grid->model()->statement().sort.field, QStringLiteral("FinaItemType"));
        QCOMPARE(header->sortIndicatorSection(), type);
        QCOMPARE(grid->model()->rowCount(), 4);
    }

    // The inner block destroys the first page before the second is made, so the width, order and
    // shown MyMemo column can only reach the second page through the settings file.
    void columnLayoutIsKeptInTheSettingsFile() {
        {
            auto page = makePage();
            auto* grid = page->findChild<store::DataGrid*>(QStringLiteral("gridFinaBatch"));
            const int name = grid->model()->columnOf(QStringLiteral("BatchName"));
            grid->horizontalHeader()->resizeSection(name, 222);
            grid->setColumnShown(grid->model()->columnOf(QStringLiteral("MyMemo")), true);
            // BatchName is moved to visual position 1, right after the first column.
            grid->horizontalHeader()->moveSection(grid->horizontalHeader()->visualIndex(name), 1);
        }
        // Writes the settings to disk before the second page reads them.
        settings_->sync();
        auto page = makePage();
        auto* grid = page->findChild<store::DataGrid*>(QStringLiteral("gridFinaBatch"));
        const int name = grid->model()->columnOf(QStringLiteral("BatchName"));
        QCOMPARE(grid->horizontalHeader()->sectionSize(name), 222);
        QCOMPARE(grid->horizontalHeader()->visualIndex(name), 1);
        QVERIFY(!grid->isColumnHidden(grid->model()->columnOf(QStringLiteral("MyMemo"))));
        // shownColumns follows the visual order, so BatchName comes second.
        QCOMPARE(grid->shownColumns().at(1).field, QStringLiteral("BatchName"));
        // Back to the built-in layout for the other tests.
        grid->setColumnShown(grid->model()->columnOf(QStringLiteral("MyMemo")), false);
    }

    void journalMenuHasEveryItem() {
        auto page = makePage();
        page->openAfterLogin();
        auto* menu = page->findChild<QMenu*>(QStringLiteral("pmFinaLog"));
        QStringList texts;
        for (QAction* a : menu->actions())
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        // Separators are written as "-" so the whole menu is compared in one list.
        QCOMPARE(texts, (QStringList{"修改", "删除", "-", "借出归还", "借入归还", "设为已还款", "-",
                                     "调整余额", "重算余额", "-", "导入", "导出", "打印", "设置列"}));
        // Functions still being built say so; export and print without their module too.
        prompts_.infos.clear();
        for (const char* name : {"FinaLogEditAction", "FinaLogDelBackAction", "FinaLogImportAction",
                                 "FinaLogExportAction", "FinaLogPrintAction"})
            page->action(QString::fromLatin1(name))->trigger();
        // Each trigger adds one notice, so five identical texts in trigger order are expected; no
        // grid output is installed in this test.
        QCOMPARE(prompts_.infos, QStringList(5, QStringLiteral("该功能正在建设中，敬请期待。")));
        // An installed handler runs instead.
        int edits = 0;
        // With a handler installed, the action calls it instead of showing the notice.
        page->setActionHandler(QStringLiteral("FinaLogEditAction"), [&edits] { ++edits; });
        page->action(QStringLiteral("FinaLogEditAction"))->trigger();
        QCOMPARE(edits, 1);
        // Recalculation keeps the list and its row.
        page->action(QStringLiteral("FinaLogRecalcAction"))->trigger();
        // After recalculation the two rows of the quick view are still listed.
        QCOMPARE(page->currentGrid()->model()->rowCount(), 2);
    }

    // With the program's output installed, "导出" writes the rows the journal shows (business
    // texts, amounts under 收入/支出, no picture column) and "打印" previews them without "详情".
    void exportAndPrintWriteTheShownRows() {
        // Installs the output hooks with prompts_; the guard removes them on any exit, so later
        // tests run without them.
        store::installGridOutput(prompts_);
        const auto uninstall = qScopeGuard([] { store::DataGrid::setOutputHooks({}); });
        auto page = makePage();
        page->openAfterLogin();
        store::DataGrid* grid = page->currentGrid(); // recorded today: batches 2 and 1
        QCOMPARE(grid->model()->rowCount(), 2);
        // Expected CSV header: the titles of the shown columns in their order, except picture
        // columns.
        QStringList titles;
        for (const store::GridColumn& c : grid->shownColumns())
            if (c.kind != store::ColumnKind::Picture)
                titles << c.title;
        const QString chosen = dir_.filePath(QStringLiteral("journal"));
        QString offered;
        // answerModal hands the next modal dialog to the lambda, which records the offered name,
        // picks the filter at index 5 and accepts a path without extension; the read below expects
        // ".csv" to be added.
        tavenor::testing::answerModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            offered = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            dialog->selectNameFilter(store::exportFilters()[5]);
            dialog->selectFile(chosen);
            static_cast<QDialog*>(dialog)->accept();
        });
        prompts_.infos.clear();
        page->action(QStringLiteral("FinaLogExportAction"))->trigger();
        QCOMPARE(prompts_.infos, QStringList());
        // The offered file name is the text of the current quick view.
        QCOMPARE(offered, page->findChild<QComboBox*>(QStringLiteral("cbFinaLog"))->currentText());
        const auto records = store::test::readCsv(chosen + QStringLiteral(".csv"), int(titles.size()));
        // A header line plus batches 2 and 1.
        QCOMPARE(int(records.size()), 3);
        QCOMPARE(records[0], titles);
        const int type = int(titles.indexOf(QStringLiteral("业务")));
        const int account = int(titles.indexOf(QStringLiteral("类型")));
        const int get = int(titles.indexOf(QStringLiteral("收入")));
        const int pay = int(titles.indexOf(QStringLiteral("支出")));
        QVERIFY(type >= 0 && account >= 0 && get >= 0 && pay >= 0);
        // Batch 2 lies on bank account 1002, type 2, which shows as 银行.
        QCOMPARE(records[1][account], QStringLiteral("银行"));
        QCOMPARE(records[1][type], QStringLiteral("收入"));
        QCOMPARE(records[1][get], QStringLiteral("3000.00"));
        QCOMPARE(records[1][pay], QString());
        QCOMPARE(records[2][type], QStringLiteral("支出"));
        QCOMPARE(records[2][pay], QStringLiteral("12.50"));

        bool previewed = false;
        // While the preview is open, column 0 (详情) is hidden and the two rows fit on one page;
        // once the preview is rejected, the column is shown again.
        tavenor::testing::answerModal([&](QWidget* modal) {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(modal);
            QVERIFY(preview);
            QCOMPARE(preview->windowTitle(), QStringLiteral("打印预览 - 当前记账数据"));
            QVERIFY(grid->isColumnHidden(0)); // "详情" is no part of the page
            auto* pages = preview->findChild<QPrintPreviewWidget*>();
            QVERIFY(pages);
            QCOMPARE(pages->pageCount(), 1);
            previewed = true;
            preview->reject();
        });
        page->action(QStringLiteral("FinaLogPrintAction"))->trigger();
        QVERIFY(previewed);
        QVERIFY(!grid->isColumnHidden(0));
        // Neither export nor print may raise a message.
        QCOMPARE(prompts_.infos, QStringList());
    }

    // A bare grid with the account-style journal columns: sums under the two amount columns and a
    // count under BusiDate, over all four batches.
    void footerShowsTheSumsUnderTheirColumns() {
        store::DataGrid grid;
        grid.model()->setDatabase(db_);
        QList<store::GridColumn> columns = reports::journalColumns(reports::JournalStyle::Account);
        for (store::GridColumn& c : columns)
            if (c.field == QLatin1String("AmtAllGet") || c.field == QLatin1String("AmtAllPay"))
                c.footer = store::FooterKind::Sum;
            else if (c.field == QLatin1String("BusiDate"))
                c.footer = store::FooterKind::Count;
        grid.setColumns(columns);
        reports::JournalFilter f;
        f.tag = reports::kFilterTag;
        f.from = QDate::currentDate().addDays(-500);
        f.to = QDate::currentDate();
        grid.model()->setStatement(reports::journalStatement(reports::JournalStyle::Account, f, QDate::currentDate()));
        grid.resize(900, 300);
        grid.show();
        QCoreApplication::processEvents();
        // 3000 from batch 2 plus 500 lent in batch 3 gives 3,500.00, with a thousands separator.
        QCOMPARE(grid.footerText(grid.model()->columnOf(QStringLiteral("AmtAllGet"))), QStringLiteral("3,500.00"));
        // 12.5 plus 1234.5678 gives 1247.0678; the sum keeps four decimals instead of rounding to
        // two.
        QCOMPARE(grid.footerText(grid.model()->columnOf(QStringLiteral("AmtAllPay"))), QStringLiteral("1,247.0678"));
        QCOMPARE(grid.footerText(grid.model()->columnOf(QStringLiteral("BusiDate"))), QStringLiteral("4"));
        auto* footer = grid.findChild<QWidget*>(QStringLiteral("gridFooter"));
        QVERIFY(footer && footer->isVisible());
        // The footer must sit directly under the viewport and inside the grid.
        QCOMPARE(footer->geometry().top(), grid.viewport()->geometry().bottom() + 1);
        QVERIFY(footer->geometry().bottom() <= grid.height());
    }

    void columnSettingsPopupHidesAColumn() {
        auto page = makePage();
        page->openAfterLogin();
        auto* grid = page->currentGrid();
        const int account = grid->model()->columnOf(QStringLiteral("FinaName"));
        QVERIFY(!grid->isColumnHidden(account));
        bool seen = false;
        // showColumnSettings returns only after the popup is closed, so a timer acts on the popup
        // while it is open: it unchecks, in column 3, the row whose index matches the FinaName
        // column, then saves.
        QTimer::singleShot(50, [&] {
            auto* popup = page->findChild<QWidget*>(QStringLiteral("frmCustInfoSet"));
            QVERIFY(popup && popup->isVisible());
            auto* rows = popup->findChild<QTableWidget*>(QStringLiteral("gridCustInfoField"));
            QVERIFY(rows->isColumnHidden(2)); // no configuration group: titles stay
            rows->item(account, 3)->setCheckState(Qt::Unchecked);
            popup->findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
            seen = true;
        });
        page->showColumnSettings();
        // seen shows that the timer ran before showColumnSettings returned.
        QVERIFY(seen);
        QVERIFY(grid->isColumnHidden(account));
        // The column is shown again for the tests after this one.
        grid->setColumnShown(account, true);
    }
};

int main(int argc, char** argv) {
    // Without a set platform, Qt uses offscreen rendering, so the widget tests run without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    JournalPageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "qtest_journal_page.moc"
