// The common dialogs and the widget helpers for trees, grids and pop-ups, offscreen. Dialogs
// that run their own loop are answered from a zero timer that finds them as the active modal
// window.
#include "store/Database.h"
#include "store/Template.h"
#include "store/forms/uFuncForms.h"
#include "store/uFunc.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSqlError>
#include <QSqlQueryModel>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include "../support/AnswerModal.h"
#include <functional>

using namespace tavenor::store;

namespace {

using tavenor::testing::answerModal;

// Collects the button captions of a message box and sorts them, so the comparison in
// messageBoxesTitlesIconsAndButtons does not depend on the order in which the style lays the
// buttons out.
QStringList buttonTexts(QMessageBox* box) {
    QStringList texts;
    for (QAbstractButton* b : box->buttons())
        texts << b->text();
    texts.sort();
    return texts;
}

} // namespace

// A QtTest object whose private slots QTest::qExec runs in declaration order, with initTestCase
// before the first test and cleanupTestCase after the last. The tree and grid tests read the
// database opened here. Each dialog test registers its answer with answerModal before calling the
// helper that blocks, because the helper does not return until that answer closes the dialog.
class FuncFormsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // The template file is written first and then opened read-write at the same path; the item
        // rows queried in treeWidgetFilledAndFoundByKey and gridColumnsAndCurrentRowValues come
        // from it.
        buildTemplateFile(dir_.filePath(QStringLiteral("data.dat")));
        db_ = openDatabase(dir_.filePath(QStringLiteral("data.dat")), OpenMode::ReadWrite);
    }
    // Closes the connection opened in initTestCase; dir_ and the data file in it go away when the
    // test object is destroyed after qExec returns.
    void cleanupTestCase() { closeDatabase(db_); }

    // Enter confirms and Esc cancels in the input box; a box without a prompt shows no empty
    // prompt line and is lower by it.
    void inputBoxKeysAndEmptyPrompt_data() {
        QTest::addColumn<QString>("prompt");
        // The key is stored as an int and cast back with Qt::Key when it is sent.
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("Enter with a prompt") << QStringLiteral("名称：") << int(Qt::Key_Return) << true;
        QTest::newRow("Esc with a prompt") << QStringLiteral("名称：") << int(Qt::Key_Escape) << false;
        // This row uses the keypad Key_Enter rather than Key_Return, so both confirming keys are
        // covered.
        QTest::newRow("Enter without a prompt") << QString() << int(Qt::Key_Enter) << true;
    }
    void inputBoxKeysAndEmptyPrompt() {
        QFETCH(QString, prompt);
        QFETCH(int, key);
        QFETCH(bool, accepted);
        // This box is never run; its height is only the reference for the row without a prompt.
        TInputBoxForm withPrompt(nullptr, QStringLiteral("修改科目名称"), QStringLiteral("名称："),
                                 QString(), false);
        int height = 0;
        // The height is taken while the dialog is shown, since inputBox gives back only the
        // accepted flag and the value.
        answerModal([&](QWidget* modal) {
            auto* label = modal->findChild<QLabel*>(QStringLiteral("lbPrompt"));
            QCOMPARE(label->isVisible(), !prompt.isEmpty());
            height = modal->height();
            modal->findChild<QLineEdit*>(QStringLiteral("edInput"))->setText(QStringLiteral("新"));
            QTest::keyClick(modal->findChild<QLineEdit*>(QStringLiteral("edInput")), Qt::Key(key));
        });
        QString value = QStringLiteral("旧");
        QCOMPARE(inputBox(nullptr, QStringLiteral("修改科目名称"), prompt, value), accepted);
        QCOMPARE(value, accepted ? QStringLiteral("新") : QStringLiteral("旧"));
        // Only the empty prompt is compared, because a box with a prompt is expected to be as tall
        // as the reference box.
        if (prompt.isEmpty())
            QVERIFY(height < withPrompt.height());
    }

    void inputBoxShowsPromptAndSelectedValue() {
        TInputBoxForm box(nullptr, QStringLiteral("修改名称"), QStringLiteral("请输入新的名称："),
                          QStringLiteral("旧名称"), false);
        // This object name is what the answering callback in inputBoxReturnsTheTypedValueOnOk
        // checks to recognise the modal.
        QCOMPARE(box.objectName(), QStringLiteral("InputBox"));
        QCOMPARE(box.windowTitle(), QStringLiteral("修改名称"));
        QVERIFY(box.windowFlags() & Qt::WindowStaysOnTopHint);
        auto* prompt = box.findChild<QLabel*>(QStringLiteral("lbPrompt"));
        auto* edit = box.findChild<QLineEdit*>(QStringLiteral("edInput"));
        auto* ok = box.findChild<QPushButton*>(QStringLiteral("btnOK"));
        auto* cancel = box.findChild<QPushButton*>(QStringLiteral("btnCancel"));
        QVERIFY(prompt && edit && ok && cancel);
        QCOMPARE(prompt->text(), QStringLiteral("请输入新的名称："));
        QVERIFY(prompt->wordWrap());
        QCOMPARE(edit->text(), QStringLiteral("旧名称"));
        QCOMPARE(edit->selectedText(), QStringLiteral("旧名称"));
        QCOMPARE(edit->maxLength(), 255);
        QCOMPARE(edit->echoMode(), QLineEdit::Normal);
        QCOMPARE(ok->text(), QStringLiteral("确定"));
        QVERIFY(ok->isDefault());
        QCOMPARE(cancel->text(), QStringLiteral("取消"));

        QFont nine = box.font();
        nine.setPointSize(9);
        // Sizes are measured in units derived from the average character width of a 9-point copy
        // of the box's font; with a width of 7 px, the box is 7*180/4 = 315 and the edit 7*164/4 =
        // 287 (1148/4, integer division).
        const int unit = QFontMetrics(nine).averageCharWidth();
        QCOMPARE(box.width(), unit * 180 / 4);
        QCOMPARE(edit->width(), unit * 164 / 4);
    }

    void inputBoxHidesInputWithStars() {
        TInputBoxForm box(nullptr, QStringLiteral("密码"), QStringLiteral("请输入密码："),
                          QString(), true);
        auto* edit = box.findChild<QLineEdit*>(QStringLiteral("edInput"));
        QVERIFY(edit);
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        // styleHint returns an int, so the expected '*' is compared as an int too.
        QCOMPARE(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit),
                 int('*'));
    }

    void inputBoxReturnsTheTypedValueOnOk() {
        answerModal([](QWidget* modal) {
            QCOMPARE(modal->objectName(), QStringLiteral("InputBox"));
            auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("edInput"));
            // 300 characters are typed, but the 255-character limit cuts the result to exactly 255
            // after the selected old value has been replaced.
            QTest::keyClicks(edit, QString(300, QLatin1Char('x'))); // replaces the selection
            QCOMPARE(edit->text().size(), 255);
            edit->setText(QStringLiteral("新名称"));
            QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("btnOK")),
                              Qt::LeftButton);
        });
        QString value = QStringLiteral("旧名称");
        QVERIFY(inputBox(nullptr, QStringLiteral("修改名称"), QStringLiteral("名称："), value));
        QCOMPARE(value, QStringLiteral("新名称"));

        answerModal([](QWidget* modal) {
            modal->findChild<QLineEdit*>(QStringLiteral("edInput"))
                ->setText(QStringLiteral("别的"));
            QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("btnCancel")),
                              Qt::LeftButton);
        });
        QVERIFY(!inputBox(nullptr, QStringLiteral("修改名称"), QStringLiteral("名称："), value));
        QCOMPARE(value, QStringLiteral("新名称"));
    }

    void messageBoxesTitlesIconsAndButtons_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("information")
            << 0 << QStringLiteral("友情提示") << int(QMessageBox::Information)
            << QStringList{QStringLiteral("确定")};
        QTest::newRow("warning") << 1 << QStringLiteral("友情提示") << int(QMessageBox::Warning)
                                 << QStringList{QStringLiteral("确定")};
        QTest::newRow("question") << 2 << QStringLiteral("询问") << int(QMessageBox::Question)
                                  << QStringList{QStringLiteral("否"), QStringLiteral("是")};
    }

    void messageBoxesTitlesIconsAndButtons() {
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(int, icon);
        QFETCH(QStringList, buttons);
        bool seen = false;
        answerModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            seen = true;
            QCOMPARE(box->objectName(), QStringLiteral("MessageBox"));
            QCOMPARE(box->windowTitle(), title);
            QCOMPARE(box->text(), QStringLiteral("账户名称不能为空！"));
            QCOMPARE(int(box->icon()), icon);
            QCOMPARE(box->windowModality(), Qt::ApplicationModal);
            QCOMPARE(buttonTexts(box), buttons);
            // The whole title fits the title bar, also over a short text.
            QVERIFY2(box->width() >= titleBarWidth(*box),
                     qPrintable(QStringLiteral("%1 < %2").arg(box->width()).arg(titleBarWidth(*box))));
            // Enter presses the default button: "否" for a question, so nothing is deleted.
            if (kind == 2)
                QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
            QTest::keyClick(box, Qt::Key_Return);
        });
        const QString text = QStringLiteral("账户名称不能为空！");
        if (kind == 0)
            infoBox(nullptr, text);
        else if (kind == 1)
            warnBox(nullptr, text);
        else
            QVERIFY(!askBox(nullptr, text));
        QVERIFY(seen);
    }

    void questionBoxAnswersNoOnEscape() {
        // Escape on a question box counts as No.
        answerModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
        QVERIFY(!askBox(nullptr, QStringLiteral("您确实要删除此条记录吗?")));
    }

    void questionBoxIsTrueOnYes() {
        answerModal([](QWidget* modal) {
            // Pressing Yes directly is the only path tested here that makes askBox return true.
            qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Yes)->click();
        });
        QVERIFY(askBox(nullptr, QStringLiteral("您确实要删除此条记录吗?")));
    }

    void saveDialogOffersTheKindAndAddsItsExtension() {
        QTemporaryDir folder;
        answerModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->objectName(), QStringLiteral("FileDialog"));
            QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
            QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("理财数据文件 (*.dat)")});
            QCOMPARE(dialog->defaultSuffix(), QStringLiteral("dat"));
            dialog->selectFile(folder.filePath(QStringLiteral("data_0305")));
            static_cast<QDialog*>(dialog)->accept(); // as the "保存"/"打开" button does
        });
        QString fileName;
        QVERIFY(saveFileDialog(nullptr, QStringLiteral("backup"), fileName));
        QCOMPARE(fileName, folder.filePath(QStringLiteral("data_0305.dat")));
    }

    void openDialogStartsAtTheGivenFile() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("账目.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        answerModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
            // The expected filters are taken from fileDialogSpec rather than written out, so the
            // test follows whatever the "TXT" entry holds.
            QCOMPARE(dialog->nameFilters(), fileDialogSpec(QStringLiteral("TXT"), false)->filters);
            QCOMPARE(dialog->selectedFiles(), QStringList{path});
            static_cast<QDialog*>(dialog)->accept(); // as the "保存"/"打开" button does
        });
        QString fileName = path;
        QVERIFY(openFileDialog(nullptr, QStringLiteral("TXT"), fileName));
        QCOMPARE(fileName, path);

        answerModal([](QWidget* modal) { qobject_cast<QFileDialog*>(modal)->reject(); });
        QVERIFY(!openFileDialog(nullptr, QStringLiteral("REPORT"), fileName));
        QCOMPARE(fileName, path);
    }

    void unknownFileKindShowsNothing() {
        QString fileName = QStringLiteral("x");
        // Nothing is shown, so nothing needs answering.
        QVERIFY(!openFileDialog(nullptr, QStringLiteral("txt"), fileName));
        QVERIFY(!saveFileDialog(nullptr, QStringLiteral("EXE"), fileName));
        QCOMPARE(fileName, QStringLiteral("x"));
    }

    void treeWidgetFilledAndFoundByKey() {
        QTreeWidget tree;
        // An empty tree gives -1 as the key.
        QVERIFY(selectedKey(&tree) == -1);
        QSqlQuery q = exec(
            db_, QStringLiteral(
                     "SELECT FinaItemID AS ID, FinaItemGroup AS PID, FinaItemName AS NodeName, "
                     "FinaItemLevel AS Level FROM dFinaItemInfo WHERE FinaItemType = 1 "
                     "ORDER BY FinaItemGroup, FinaItemLevel, RecNo"));
        fillTreeWidget(&tree, buildTree(treeRowsFromQuery(q)));
        // In the template data, key 1 is the top-level "工资收入" item, with five children; the second
        // of them, "奖金", has key 3.
        QTreeWidgetItem* salary = findTreeItemByKey(&tree, 1);
        QVERIFY(salary);
        QCOMPARE(salary->text(0), QStringLiteral("工资收入"));
        QVERIFY(!salary->parent());
        QCOMPARE(salary->childCount(), 5);
        QCOMPARE(salary->child(1)->text(0), QStringLiteral("奖金"));
        QVERIFY(!findTreeItemByKey(&tree, 424242));

        tree.setCurrentItem(salary->child(1));
        QCOMPARE(selectedKey(&tree), qlonglong(3));
        // clearSelection leaves the current item set, so the -1 that follows shows that
        // selectedKey goes by the selection, not by the current item.
        tree.clearSelection();
        QCOMPARE(selectedKey(&tree), qlonglong(-1));

        // Two nodes with one key: the last one is found.
        fillTreeWidget(
            &tree, buildTree({{1, 0, QStringLiteral("甲"), 1}, {1, 0, QStringLiteral("甲二"), 1}}));
        QCOMPARE(findTreeItemByKey(&tree, 1)->text(0), QStringLiteral("甲二"));
    }

    void gridColumnsAndCurrentRowValues() {
        QTableView grid;
        // Without a model, the column lookup and the row value both give -1.
        QCOMPARE(columnByFieldName(&grid, QStringLiteral("FinaItemID")), -1);
        QCOMPARE(currentRowInt(&grid, QStringLiteral("FinaItemID")), -1);

        QSqlQueryModel model;
        // FinaItemID appears twice (columns 0 and 3), and Empty is always NULL, so duplicate names
        // and null values are both exercised.
        model.setQuery(QStringLiteral("SELECT FinaItemID, FinaItemName, NULL AS Empty, FinaItemID "
                                      "FROM dFinaItemInfo WHERE FinaItemID IN (1, 2, 3) "
                                      "ORDER BY FinaItemID"),
                       db_);
        QVERIFY(!model.lastError().isValid());
        grid.setModel(&model);
        QCOMPARE(columnByFieldName(&grid, QStringLiteral("FinaItemName")), 1);
        // The match ignores case: "finaitemid" finds column 0.
        QCOMPARE(columnByFieldName(&grid, QStringLiteral("finaitemid")), 0);
        QCOMPARE(columnByFieldName(&grid, QStringLiteral("Nothing")), -1);
        // Logical column 3 moves to visual position 0; the lookup now returns 3, so columns are
        // searched in shown order and the logical index is returned.
        grid.horizontalHeader()->moveSection(3, 0); // the second FinaItemID is now shown first
        QCOMPARE(columnByFieldName(&grid, QStringLiteral("FinaItemID")), 3);

        QCOMPARE(currentRowInt(&grid, QStringLiteral("FinaItemID")), -1); // no current row
        // Rows are ordered by FinaItemID over 1, 2 and 3, so row 1 holds FinaItemID 2.
        grid.setCurrentIndex(model.index(1, 1));
        QCOMPARE(currentRowInt(&grid, QStringLiteral("FinaItemID")), 2);
        // A NULL cell and a missing column both give -1.
        QCOMPARE(currentRowInt(&grid, QStringLiteral("Empty")), -1);
        QCOMPARE(currentRowInt(&grid, QStringLiteral("Nothing")), -1);
    }

    void popupOpensBelowTheControl() {
        QWidget window;
        window.setGeometry(100, 100, 400, 300);
        auto* control = new QLineEdit(&window);
        control->setGeometry(20, 30, 150, 24);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A separate top-level popup window, positioned in global coordinates.
        QWidget popup(nullptr, Qt::Popup);
        popup.resize(260, 180);

        placePopup(control, &popup);
        const QRect controlRect(control->mapToGlobal(QPoint(0, 0)), control->size());
        const QRect work = control->screen()->availableGeometry();
        // The widget overload must place the popup where the rectangle overload puts it for the
        // control's global rectangle within the screen's available area.
        QCOMPARE(QRect(popup.pos(), popup.size()), placePopup(controlRect, QSize(260, 180), work));
        QCOMPARE(popup.x(), controlRect.left());
        // QRect::bottom() is top + height - 1; for a control whose top is at t and whose height is
        // 24, the bottom is t+23 and the popup starts at t+24, directly beneath it.
        QCOMPARE(popup.y(), controlRect.bottom() + 1);
    }

private:
    // Holds data.dat for the lifetime of the test object; db_ is the connection opened on it and
    // shared by the tests.
    QTemporaryDir dir_;
    QSqlDatabase db_;
};

int main(int argc, char** argv) {
    // A widget test without a display would abort; CI has none.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform variable has to be set before this line, because QApplication picks its
    // platform plugin while it is being constructed.
    QApplication app(argc, argv);
    FuncFormsTest test;
    // Runs every private slot of the test object and returns the number of failed tests as the
    // exit status.
    return QTest::qExec(&test, argc, argv);
}

#include "test_func_forms.moc"
