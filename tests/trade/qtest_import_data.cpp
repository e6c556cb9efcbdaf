// The 导入数据 window offscreen, driven by object name on real data files made from the
// template: choosing a file, the template, the preview marking refused rows, a refused import
// writing nothing, an import and the goods page hearing of it through the hub. With
// TAVENOR_SCREENSHOTS set to a folder the preview is saved there as a picture.
#include "ledger/Accounts.h"
#include "ledger/FinaItems.h"
#include "store/ChangeHub.h"
#include "store/Database.h"
#include "store/Template.h"
#include "store/forms/DataGrid.h"
#include "store/sheets/SheetReader.h"
#include "trade/Goods.h"
#include "trade/GoodsTypes.h"
#include "trade/SheetImport.h"
#include "trade/forms/GoodsTypeTree.h"
#include "trade/forms/uGoodsInfo.h"
#include "trade/forms/uImportData.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include "../support/ScriptedPrompts.h"
#include "../support/Screenshots.h"
#include <memory>

using namespace tavenor;
using namespace tavenor::trade;
using tavenor::testing::ScriptedPrompts;

namespace {

struct Books {
    QTemporaryDir dir;
    QSqlDatabase db;
    store::PickLists pickLists;
    store::ChangeHub hub;
    ScriptedPrompts prompts;

    Books() {
        store::buildTemplateFile(dir.filePath(QStringLiteral("data.dat")));
        db = store::openDatabase(dir.filePath(QStringLiteral("data.dat")), store::OpenMode::ReadWrite);
        pickLists.load(db);
        hub.attach(db);
    }
    ~Books() {
        hub.detach();
        store::closeDatabase(db);
    }
    TGoodsEnv env() { return {db, pickLists, prompts, nullptr, &hub, nullptr}; }
    int count(const QString& sql) { return store::scalar(db, sql).toInt(); }
    QString file(const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
};

template <typename T> T* child(QObject* w, const char* name) {
    T* found = w->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qWarning("no %s", name);
    return found;
}

void click(QWidget* w, const char* name) {
    QPushButton* b = child<QPushButton>(w, name);
    QVERIFY(b);
    QVERIFY2(b->isEnabled(), name);
    QTest::mouseClick(b, Qt::LeftButton);
}

void pick(QWidget* form, Books& books, const QString& path) {
    books.prompts.files << path;
    QTest::mouseClick(child<QLineEdit>(form, "edFile"), Qt::LeftButton);
}

} // namespace

class ImportDataTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void goodsPreviewMarksRefusedRowsAndTheImportFollows();
    void recordsTemplateWrittenAndImported();
    void aFileThatIsNoSheetIsRefusedOnTheFirstPage();
};

void ImportDataTest::goodsPreviewMarksRefusedRowsAndTheImportFollows() {
    Books books;
    TGoodsInfoPage page(books.env());
    page.load();
    TImportDataForm form(books.env(), ImportKind::Goods);
    form.show();
    // The form starts on page 1 with Next disabled, so nothing can move on until a file is chosen.
    QCOMPARE(child<QLabel>(&form, "lbTitle")->text(), QStringLiteral("商品信息导入"));
    QCOMPARE(form.currentPage(), 1);
    QVERIFY(!child<QPushButton>(&form, "btnNext")->isEnabled());

    // Three data rows: the first is complete, the second has an empty 品名, and the third has 十 as
    // its 数量. The preview label below counts two of the three as refused.
    const QString bad = books.file("goods.csv", "编号,品名,分类,数量,进价,条码\n"
                                                "100001,可乐,饮料,24,2.5,6901234567890\n"
                                                "100002,,饮料,1,1,\n"
                                                "100003,雪碧,饮料,十,2,\n");
    // Clicking the file box makes one open request of kind EXCEL, which takes the queued path, so
    // fileRequests holds exactly that one entry.
    pick(&form, books, bad);
    QCOMPARE(books.prompts.fileRequests, QStringList{QStringLiteral("EXCEL|open|")});
    QVERIFY(child<QLineEdit>(&form, "edFile")->text().endsWith(QStringLiteral("goods.csv")));
    click(&form, "btnNext");
    QCOMPARE(form.currentPage(), 2);
    store::DataGrid* grid = child<store::DataGrid>(&form, "gridPreview");
    QCOMPARE(grid->model()->rowCount(), 3);
    QCOMPARE(child<QLabel>(&form, "lbPreview")->text(),
             QStringLiteral("数据预览（工作表[goods]，共3行，其中2行不能导入，原因见“问题”列）"));
    // Grid row 1 is the second data row, the one with no name; row 0 has an empty problem cell,
    // and its 条码 text keeps all thirteen digits.
    QCOMPARE(grid->model()->value(1, kImportProblemColumn).toString(), kMsgGoodsNameEmpty);
    QCOMPARE(grid->model()->value(0, kImportProblemColumn).toString(), QString());
    QCOMPARE(grid->model()->value(0, QStringLiteral("条码")).toString(), QStringLiteral("6901234567890"));
    const int problemColumn = 1; // next to 行
    QCOMPARE(grid->model()->headerData(problemColumn, Qt::Horizontal, Qt::DisplayRole).toString(), kImportProblemColumn);
    // Only refused rows get a background colour in the problem column, so row 1 has one and row 0
    // has none.
    QVERIFY(grid->model()->data(grid->model()->index(1, problemColumn), Qt::BackgroundRole).isValid());
    QVERIFY(!grid->model()->data(grid->model()->index(0, problemColumn), Qt::BackgroundRole).isValid());
    if (const QByteArray folder = qgetenv("TAVENOR_SCREENSHOTS"); !folder.isEmpty())
        tavenor::testing::saveScreenshot(&form, QString::fromLocal8Bit(folder), QStringLiteral("import-preview"));

    // 导 入 refuses the whole sheet, naming the rows; nothing is written.
    click(&form, "btnImport");
    QCOMPARE(form.currentPage(), 2);
    QCOMPARE(books.prompts.warnings, QStringList{kMsgGoodsNameEmpty + QStringLiteral("\n第3行：")});
    // Neither a goods row nor the 饮料 type was written, so a refused sheet changes nothing in the
    // books.
    QCOMPARE(books.count(QStringLiteral("SELECT count(*) FROM dGoodsInfo")), 0);
    QCOMPARE(books.count(QStringLiteral("SELECT count(*) FROM dGoodsType WHERE GoodsTypeName = '饮料'")), 0);
    QCOMPARE(form.importResult(), 0);

    // Back, a mended file, and the import goes through.
    click(&form, "btnBack");
    QCOMPARE(form.currentPage(), 1);
    // The mended file drops the 条码 column, names every row and gives 10 as a number. With no
    // refused rows, both rows preview and then import.
    pick(&form, books, books.file("fixed.csv", "编号,品名,分类,数量,进价\n100001,可乐,饮料,24,2.5\n100003,雪碧,饮料,10,2\n"));
    click(&form, "btnNext");
    QCOMPARE(grid->model()->rowCount(), 2);
    // Done stays disabled until an import has finished.
    QVERIFY(!child<QPushButton>(&form, "btnDone")->isEnabled());
    click(&form, "btnImport");
    QCOMPARE(form.currentPage(), 3);
    QCOMPARE(child<QProgressBar>(&form, "pbImport")->value(), 100);
    QCOMPARE(form.importResult(), 2);
    QCOMPARE(books.count(QStringLiteral("SELECT count(*) FROM dGoodsInfo")), 2);
    // The goods page hears of the new type through the hub.
    QCoreApplication::processEvents();
    QVERIFY(!page.tree()->findItems(QStringLiteral("饮料"), Qt::MatchRecursive).isEmpty());
    // Done hides the form, and importResult still reports the 2 rows imported.
    click(&form, "btnDone");
    QVERIFY(!form.isVisible());
    QCOMPARE(form.importResult(), 2);
}

// Builds a 收支 template through the form, reads it back, and imports its one row against a 500
// account and a 食品 item.
void ImportDataTest::recordsTemplateWrittenAndImported() {
    Books books;
    ledger::AccountDraft account;
    account.finaTypeId = ledger::kFinaTypeMoney;
    account.name = QStringLiteral("钱包");
    account.balanceText = QStringLiteral("500");
    QVERIFY(ledger::saveAccount(books.db, account).ok());
    QVERIFY(ledger::addItem(books.db, 2,
                            store::scalar(books.db, QStringLiteral("SELECT ID FROM dFinaItemInfo WHERE FinaItemName = '餐饮'")).toLongLong(),
                            QStringLiteral("食品"))
                .ok());
    TImportDataForm form(books.env(), ImportKind::Records);
    form.show();
    QCOMPARE(child<QLabel>(&form, "lbTitle")->text(), QStringLiteral("收支记录导入"));
    // The save dialog is answered with this path. The request carries the suggested name 收支模板.xls,
    // and one info prompt reports the save.
    const QString path = books.dir.filePath(QStringLiteral("收支模板.xls"));
    books.prompts.files << path;
    click(&form, "btnTemplate");
    QCOMPARE(books.prompts.fileRequests, QStringList{QStringLiteral("EXCEL|save|收支模板.xls")});
    QCOMPARE(books.prompts.infos.size(), 1);
    // The template's last sheet is named 收支, and the preview shows one row from it.
    QCOMPARE(store::readLastSheet(path).sheet.name, QStringLiteral("收支"));
    pick(&form, books, path);
    click(&form, "btnNext");
    QCOMPARE(child<store::DataGrid>(&form, "gridPreview")->model()->rowCount(), 1);
    click(&form, "btnImport");
    QCOMPARE(form.importResult(), 1);
    // Importing the template's single row takes the 钱包 balance from 500 to 400, with no warning
    // raised.
    QCOMPARE(store::scalar(books.db, QStringLiteral("SELECT CurBal FROM dFinaInfo WHERE FinaName = '钱包'")).toDouble(), 400.0);
    QVERIFY(books.prompts.warnings.isEmpty());
}

void ImportDataTest::aFileThatIsNoSheetIsRefusedOnTheFirstPage() {
    Books books;
    TImportDataForm form(books.env(), ImportKind::Records);
    form.show();
    // The length 16 is given explicitly because the bytes contain NULs, and a plain C-string
    // constructor would stop at the first one.
    pick(&form, books, books.file("picture.xls", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)));
    click(&form, "btnNext");
    // Next is refused with kMsgSheetNotText and the form stays on page 1.
    QCOMPARE(books.prompts.warnings, QStringList{store::kMsgSheetNotText});
    QCOMPARE(form.currentPage(), 1);
    // Cancelling the file dialog keeps the file chosen before.
    QTest::mouseClick(child<QLineEdit>(&form, "edFile"), Qt::LeftButton);
    QVERIFY(child<QLineEdit>(&form, "edFile")->text().endsWith(QStringLiteral("picture.xls")));
    // Cancel hides the form and leaves importResult at 0.
    click(&form, "btnCancel");
    QVERIFY(!form.isVisible());
    QCOMPARE(form.importResult(), 0);
}

// Offscreen is used only when no platform was chosen in the environment, so a display can still be
// picked from outside.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ImportDataTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "qtest_import_data.moc"
