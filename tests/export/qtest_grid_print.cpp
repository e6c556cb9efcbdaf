// The printout of a grid (to PDF, read back with pdftotext), the print preview, the HTML and
// rich-text exports read by real readers, and the export dialog driven offscreen.
#include "../support/AnswerModal.h"
#include "ExportReaders.h"

#include "store/Database.h"
#include "store/Template.h"
#include "store/forms/DataGrid.h"
#include "store/forms/GridExportDialog.h"
#include "store/forms/GridOutput.h"
#include "store/forms/GridPrint.h"

#include <QMessageBox>
#include <QPrinterInfo>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

using namespace tavenor::store;
using namespace tavenor::store::test;
using tavenor::testing::answerModal;

namespace {

// Stands in for the user. Warnings are kept as texts, titled ones as "title|text", and info is
// dropped.
struct RecordingPrompts : UserPrompts {
    QStringList warnings, questions;
    QList<bool> answers;
    void info(const QString&) override {}
    void warn(const QString& t) override { warnings << t; }
    void warnTitled(const QString& title, const QString& t) override { warnings << title + QLatin1Char('|') + t; }
    bool ask(const QString& q) override {
        questions << q;
        // Each question is recorded and answered with the next queued answer, or false once none
        // is queued.
        return !answers.isEmpty() && answers.takeFirst();
    }
};

// pdftotext drops the spaces between Chinese characters, so spaces are left out on both sides.
QString pdfText(const QString& pdf, int page = 0) {
    // -layout keeps cells side by side, and "-" sends the text to standard output; with a page
    // above zero, -f and -l limit the text to that page.
    QStringList args{QStringLiteral("-layout")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    args << pdf << QStringLiteral("-");
    // The subtitle "所有账户 从2024" is therefore checked as "所有账户从2024", and the footer as "第1页共3页".
    return QString::fromUtf8(runTool(QStringLiteral("pdftotext"), args)).remove(QLatin1Char(' '));
}

int pdfPages(const QString& pdf) {
    // pdfinfo prints a "Pages:" line; mid(6) skips those six characters. The result is -1 when no
    // such line comes, for example when the tool fails.
    const QString info = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {pdf}));
    for (const QString& line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

} // namespace

class GridPrintTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Opened on the data file in dir_ by initTestCase and closed in cleanupTestCase; every test
    // reads the 150 batches written there.
    QSqlDatabase db_;

    // Gives a fresh source on each call, so each test starts at the first row. The fifth column,
    // MyMemo, is marked not shown, so no output may contain "hidden-memo".
    std::unique_ptr<RowSource> rows() {
        return std::make_unique<SqlRowSource>(
            db_,
            QStringLiteral("SELECT BatchNo, BusiDate, BatchName, OccurBal, MyMemo FROM tFinaBatch "
                           "ORDER BY BatchNo"),
            QVariantList{},
            QList<SqlColumn>{
                {{QStringLiteral("序号"), ExportKind::Integer, true}, QStringLiteral("BatchNo"), {}},
                {{QStringLiteral("日期"), ExportKind::Date, true}, QStringLiteral("BusiDate"), {}},
                {{QStringLiteral("项目名"), ExportKind::Text, true}, QStringLiteral("BatchName"), {}},
                {{QStringLiteral("金额"), ExportKind::Money, true}, QStringLiteral("OccurBal"), {}},
                {{QStringLiteral("详情"), ExportKind::Text, false}, QStringLiteral("MyMemo"), {}},
            });
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // The data file is built from the template before it is opened read-write.
        buildTemplateFile(dir_.filePath(QStringLiteral("data.dat")));
        db_ = openDatabase(dir_.filePath(QStringLiteral("data.dat")), OpenMode::ReadWrite);
        Transaction unit(db_);
        // The 150 inserts share one transaction. Batch i has the amount i × 10.5, so batch 7 has
        // 73.5, printed "73.50", and batch 150 has 1575. Batch 7's name holds markup and braces
        // and the others read 午餐i.
        for (int i = 1; i <= 150; ++i)
            exec(db_,
                 QStringLiteral("INSERT INTO tFinaBatch(BatchNo, BusiDate, OccurDate, FinaID, "
                                "FinaItemType, BatchName, OccurBal, CurBal, SpeciID, MyMemo) "
                                "VALUES(?, '2024-03-05 10:00:00', '2024-03-05 10:00:00', 1001, 1, ?, "
                                "?, 0, 0, 'hidden-memo')"),
                 {i, i == 7 ? QStringLiteral("工资 <奖金> & {补贴}") : QStringLiteral("午餐%1").arg(i),
                  i * 10.5});
        unit.commit();
    }
    void cleanupTestCase() { closeDatabase(db_); }

    void pdfHasTitleSubtitleRowsTitlesOnEveryPageAndPageNumbers() {
        auto source = rows();
        const PrintDocument doc = printDocumentFrom(
            *source, QStringLiteral("账户变动查询"),
            QStringLiteral("账户：所有账户 从2024-03-01到2024-03-31\n 查询内容：午餐"));
        QCOMPARE(doc.columns.size(), 4); // the hidden column is not printed
        const QString pdf = dir_.filePath(QStringLiteral("print.pdf"));
        QVERIFY(printDocumentToPdf(doc, pdf));
        const int pages = pdfPages(pdf);
        // 150 rows must fill at least three pages, so the checks on the last page look at a
        // repeated header.
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));

        const QString first = pdfText(pdf, 1);
        QVERIFY(first.contains(QStringLiteral("账户变动查询")));
        QVERIFY(first.contains(QStringLiteral("账户：所有账户从2024-03-01到2024-03-31")));
        QVERIFY(first.contains(QStringLiteral("查询内容：午餐")));
        QVERIFY(first.contains(QStringLiteral("工资<奖金>&{补贴}")));
        QVERIFY(first.contains(QStringLiteral("2024-03-05")));
        QVERIFY(first.contains(QStringLiteral("73.50")));
        // The footer counts against the total that pdfinfo reports.
        QVERIFY2(first.contains(QStringLiteral("第1页共%1页").arg(pages)), qPrintable(first.right(300)));
        QVERIFY(!first.contains(QStringLiteral("hidden-memo")));

        // The last page repeats the header and the column titles but not the subtitle.
        const QString last = pdfText(pdf, pages);
        QVERIFY(last.contains(QStringLiteral("账户变动查询")));         // the page header
        QVERIFY(!last.contains(QStringLiteral("查询内容")));           // the subtitle: first page only
        QVERIFY(last.contains(QStringLiteral("项目名")));              // the column titles again
        QVERIFY(last.contains(QStringLiteral("午餐150")));
        QVERIFY(last.contains(QStringLiteral("第%1页共%1页").arg(pages)));
    }

    void emptyGridPrintsOnePageWithTitles() {
        QList<SqlColumn> cols{{{QStringLiteral("日期"), ExportKind::Date, true}, QStringLiteral("BusiDate"), {}}};
        // WHERE 0 selects no rows.
        SqlRowSource none(db_, QStringLiteral("SELECT BusiDate FROM tFinaBatch WHERE 0"), {}, cols);
        const PrintDocument doc = printDocumentFrom(none, QStringLiteral("历史交易查询"),
                                                    QStringLiteral("日期：2024-03-05"));
        const QString pdf = dir_.filePath(QStringLiteral("empty.pdf"));
        QVERIFY(printDocumentToPdf(doc, pdf));
        // Even with no rows, one page is printed, with the subtitle and the footer.
        QCOMPARE(pdfPages(pdf), 1);
        const QString text = pdfText(pdf);
        QVERIFY(text.contains(QStringLiteral("日期：2024-03-05")));
        QVERIFY(text.contains(QStringLiteral("第1页共1页")));
    }

    void previewOpensAndTheBusyWidgetIsDisabledMeanwhile() {
        auto source = rows();
        const PrintDocument doc = printDocumentFrom(*source, QStringLiteral("当前记账数据"), {});
        QWidget grid;
        bool seen = false;
        // The handler runs while previewPrintDocument has the preview open, so it sees the grid
        // disabled; rejecting closes the preview so that the call returns.
        answerModal([&](QWidget* modal) {
            QCOMPARE(modal->objectName(), QStringLiteral("PrintPreview"));
            QVERIFY(qobject_cast<QPrintPreviewDialog*>(modal));
            QVERIFY(!grid.isEnabled());
            seen = true;
            qobject_cast<QDialog*>(modal)->reject();
        });
        previewPrintDocument(nullptr, doc, &grid);
        QVERIFY(seen);
        QVERIFY(grid.isEnabled());
    }

    // From the preview's own buttons: 存为PDF asks for a file and writes the printout, read back;
    // 打印 without a printer (as where the tests run) says so and offers the same; Esc closes the
    // preview; the busy cursor of the page building is gone once the pages are there.
    void previewPrintsToPdfFromItsButtonsAndEscCloses() {
        auto source = rows();
        const PrintDocument doc = printDocumentFrom(*source, QStringLiteral("账户变动查询"),
                                                    QStringLiteral("日期：本月"));
        const QString pdf = dir_.filePath(QStringLiteral("preview.pdf"));
        // Removed first so that the size check proves this run wrote the file.
        QFile::remove(pdf);
        bool closed = false;
        answerModal([&](QWidget* preview) {
            QCOMPARE(preview->objectName(), QStringLiteral("PrintPreview"));
            // No busy cursor remains once the preview shows.
            QVERIFY(!QApplication::overrideCursor());
            // A nested handler answers the file dialog that the PDF action opens.
            answerModal([&](QWidget* files) {
                QVERIFY(qobject_cast<QFileDialog*>(files));
                qobject_cast<QFileDialog*>(files)->selectFile(pdf);
                qobject_cast<QDialog*>(files)->accept();
            });
            preview->findChild<QAction*>(QStringLiteral("actPrintPdf"))->trigger();
            QVERIFY(QFileInfo(pdf).size() > 0);
            // Ctrl+P is the preview's 打印.
            QCOMPARE(preview->findChild<QAction*>(QStringLiteral("actPrint"))->shortcut(),
                     QKeySequence(QKeySequence::Print));
            // The print action is expected to ask only where no printer exists; Escape answers 否,
            // so nothing more is printed.
            if (QPrinterInfo::availablePrinters().isEmpty()) {
                QString asked;
                answerModal([&](QWidget* box) {
                    asked = qobject_cast<QMessageBox*>(box)->text();
                    QTest::keyClick(box, Qt::Key_Escape); // 否
                });
                preview->findChild<QAction*>(QStringLiteral("actPrint"))->trigger();
                QCOMPARE(asked, kMsgNoPrinter);
            }
            // closed records, while still inside the handler, that Escape hid the preview.
            QTest::keyClick(preview, Qt::Key_Escape);
            closed = !preview->isVisible();
        });
        previewPrintDocument(nullptr, doc);
        QVERIFY(closed);
        QVERIFY(!QApplication::overrideCursor());
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("账户变动查询")), qPrintable(text.left(500)));
        QVERIFY(text.contains(QStringLiteral("日期：本月")));
        QVERIFY(text.contains(QStringLiteral("项目名")));
    }

    void htmlReadsBackAsATable() {
        auto source = rows();
        const QString path = dir_.filePath(QStringLiteral("a.htm"));
        // The title given here must come back as the document title.
        QVERIFY(exportRows(*source, path, ExportFormat::Htm, QStringLiteral("按业务查询")).ok);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The three-byte mark is cut off before Qt parses the HTML.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QTextDocument doc;
        doc.setHtml(QString::fromUtf8(bytes.mid(3)));
        const QString text = doc.toPlainText();
        QVERIFY(text.contains(QStringLiteral("项目名")));
        // The markup characters come back as text, so they were written as escapes and not as
        // tags.
        QVERIFY(text.contains(QStringLiteral("工资 <奖金> & {补贴}")));
        QVERIFY(text.contains(QStringLiteral("1575.00"))); // 150 × 10.5
        QVERIFY(!text.contains(QStringLiteral("hidden-memo")));
        QCOMPARE(doc.metaInformation(QTextDocument::DocumentTitle), QStringLiteral("按业务查询"));
    }

    void richTextReadsBackWithUnrtf() {
        auto source = rows();
        const QString path = dir_.filePath(QStringLiteral("a.rtf"));
        QVERIFY(exportRows(*source, path, ExportFormat::Rtf).ok);
        // unrtf's HTML keeps every character (as numeric references); Qt reads that back.
        QTextDocument html;
        html.setHtml(QString::fromUtf8(
            runTool(QStringLiteral("unrtf"), {QStringLiteral("--html"), QStringLiteral("--nopict"), path})));
        // unrtf breaks lines where it likes: the words are compared without white space.
        const QString text = html.toPlainText().remove(QRegularExpression(QStringLiteral("\\s")));
        QVERIFY2(text.contains(QStringLiteral("工资<奖金>&{补贴}")), qPrintable(text.left(2000)));
        QVERIFY(text.contains(QStringLiteral("午餐150")));
        QVERIFY(text.contains(QStringLiteral("项目名")));
    }

    // The save dialog: the suggested name, the filters; a typed known extension wins over the
    // filter, a name without one takes the filter's; the file is written in that format; the
    // next dialog opens in the folder of the last save.
    void dialogWritesTheChosenFormatWithTheExtensionRule_data() {
        // filter is an index into exportFilters(). starts holds the expected first bytes; when it
        // is empty, the file is read as CSV instead.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("starts");
        const QByteArray ole("\xD0\xCF\x11\xE0", 4);
        // A typed .xlsx under the .xls filter keeps its name and its format.
        QTest::newRow("xlsx typed, .xls filter") << "账户变动.xlsx" << 0 << "账户变动.xlsx" << QByteArray("PK");
        QTest::newRow("xls typed, .csv filter") << "out.xls" << 5 << "out.xls" << ole;
        // The upper-case extension is still known, so OUT.CSV keeps its name under the .xls
        // filter.
        QTest::newRow("upper case") << "OUT.CSV" << 0 << "OUT.CSV" << QByteArray("\xEF\xBB\xBF");
        // Without an extension the .csv filter's extension is appended.
        QTest::newRow("no extension, .csv filter") << "out" << 5 << "out.csv" << QByteArray();
        // An unknown extension stays and the .xls of filter 0 is appended.
        QTest::newRow("unknown extension") << "out.bak" << 0 << "out.bak.xls" << ole;
    }
    void dialogWritesTheChosenFormatWithTheExtensionRule() {
        QFETCH(QString, typed);
        QFETCH(int, filter);
        QFETCH(QString, written);
        QFETCH(QByteArray, starts);
        RecordingPrompts prompts;
        QTemporaryDir folder;
        // A fresh folder per data row, so the listing check sees only this export.
        const QString chosen = folder.filePath(typed);
        answerModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->objectName(), QStringLiteral("ExportDialog"));
            QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
            // The dialog offers exportFilters() in order and fills in the name passed to
            // exportWithDialog.
            QCOMPARE(dialog->nameFilters(), exportFilters());
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            QCOMPARE(name->text(), QStringLiteral("指定科目查询"));
            dialog->selectNameFilter(exportFilters()[filter]);
            dialog->selectFile(chosen);
            static_cast<QDialog*>(dialog)->accept();
        });
        // The lambda makes the row source; the result is the path actually written.
        const QString result =
            exportWithDialog(nullptr, prompts, QStringLiteral("指定科目查询"), [&] { return rows(); });
        QCOMPARE(result, folder.filePath(written));
        QVERIFY(prompts.warnings.isEmpty());
        QFile f(result);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray head = f.read(8);
        // An empty starts means a check by content: 151 records of 4 fields, that is, the titles
        // and 150 rows without the hidden memo.
        if (!starts.isEmpty())
            QVERIFY2(head.startsWith(starts), head.toHex().constData());
        else
            QCOMPARE(int(readCsv(result, 4).size()), 151);
        // Hidden files are listed too, so any temporary file left beside the export would fail
        // this.
        QCOMPARE(QDir(QFileInfo(result).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(result).fileName()});

        // The next save dialog opens where this one saved.
        QString opened;
        answerModal([&](QWidget* modal) {
            opened = qobject_cast<QFileDialog*>(modal)->directory().absolutePath();
            qobject_cast<QDialog*>(modal)->reject();
        });
        // A rejected dialog returns an empty path.
        QVERIFY(exportWithDialog(nullptr, prompts, QStringLiteral("x"), [&] { return rows(); }).isEmpty());
        QCOMPARE(opened, QDir(folder.path()).absolutePath());
    }

    void dialogWithoutASuggestedNameOffersUnnamed() {
        RecordingPrompts prompts;
        answerModal([&](QWidget* modal) {
            auto* name = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            QCOMPARE(name->text(), QStringLiteral("未命名"));
            qobject_cast<QDialog*>(modal)->reject();
        });
        // An empty suggested name offers 未命名, and cancelling warns nothing.
        QVERIFY(exportWithDialog(nullptr, prompts, {}, [&] { return rows(); }).isEmpty());
        QVERIFY(prompts.warnings.isEmpty());
    }

    // A name the extension rule changes onto an existing file is asked about first.
    void replacingAFileTheExtensionRuleNamedIsAsked() {
        RecordingPrompts prompts;
        const QString existing = dir_.filePath(QStringLiteral("kept.xls"));
        QFile f(existing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me");
        f.close();
        answerModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            // Filter 0 is .xls, so "kept" becomes kept.xls, the file written just above.
            dialog->selectNameFilter(exportFilters()[0]);
            dialog->selectFile(dir_.filePath(QStringLiteral("kept")));
            static_cast<QDialog*>(dialog)->accept();
        });
        // The one queued answer refuses the replacement.
        prompts.answers = {false};
        QVERIFY(exportWithDialog(nullptr, prompts, QStringLiteral("x"), [&] { return rows(); }).isEmpty());
        // The question names the file by its name alone, without its folder.
        QCOMPARE(prompts.questions, QStringList{QStringLiteral("kept.xls 已存在。\n要替换它吗?")});
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("keep me"));
    }

    // A grid writes its own statement's rows in its order, its shown columns only, and only
    // the selected rows when more than one is selected.
    void gridRowsAreTheSelectedOnesWhenSeveralAreSelected() {
        DataGrid grid;
        grid.model()->setDatabase(db_);
        grid.model()->setColumns({{QStringLiteral("BatchNo"), QStringLiteral("序号"), ColumnKind::Int},
                                  {QStringLiteral("BatchName"), QStringLiteral("项目名"), ColumnKind::Text},
                                  {QStringLiteral("MyMemo"), QStringLiteral("备注"), ColumnKind::Text}});
        GridStatement st;
        // The statement also selects ID, which is not one of the model's columns.
        st.sql = QStringLiteral("SELECT ID, BatchNo, BatchName, MyMemo FROM tFinaBatch");
        // With this sort, batch 150 is read first, as the check below expects.
        st.sort = {QStringLiteral("BatchNo"), true};
        grid.model()->setStatement(st);
        // Column 2, the memo, is hidden, so two columns remain shown.
        grid.setColumnShown(2, false);
        grid.show();
        auto batchNumbers = [&] {
            QStringList numbers;
            auto rows = gridRows(grid);
            const QList<int> shown = shownColumnIndexes(*rows);
            // A wrong column count returns one marker text, so the comparison fails and shows the
            // count.
            if (shown.size() != 2)
                return QStringList{QStringLiteral("columns: %1").arg(shown.size())};
            while (rows->next())
                numbers << rows->value(shown[0]).toString();
            return numbers;
        };
        // With a single row selected, every row is written.
        grid.selectRow(3); // the current row alone: every row
        QStringList all = batchNumbers();
        QCOMPARE(all.size(), 150);
        QCOMPARE(all.first(), QStringLiteral("150"));
        const auto select = [&](int row) {
            grid.selectionModel()->select(grid.model()->index(row, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        };
        // Rows 3, 120 and 1 are now selected. Row index i holds batch 150 − i, so in grid order
        // they give 149, 147 and 30.
        select(120);
        select(1);
        QCOMPARE(batchNumbers(), (QStringList{QStringLiteral("149"), QStringLiteral("147"), QStringLiteral("30")}));
    }

    void failureShowsTheWarningTitledAttention() {
        RecordingPrompts prompts;
        SqlRowSource source = SqlRowSource(db_, QStringLiteral("SELECT BatchNo FROM tFinaBatch"), {});
        // /proc takes no new file, so the export fails and the prompts show the titled warning.
        QVERIFY(!exportToFile(prompts, QStringLiteral("/proc/tavenor.xls"), ExportFormat::Xls, source, {}));
        QCOMPARE(prompts.warnings,
                 QStringList{QStringLiteral("注意|保存文件发生异常,请检查是否有重名文件并且该文件没有被打开!")});
    }
};

QTEST_MAIN(GridPrintTest)
#include "qtest_grid_print.moc"
