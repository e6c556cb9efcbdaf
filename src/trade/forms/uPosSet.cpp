/*
 * A settings dialog for the till, plus a line edit that captures keys for its hot-key fields. The
 * side list picks a page of the stacked widget, except its fourth row, which only emits
 * columnsRequested(). load() copies the settings into every page and keeps a copy in settings_.
 * gathered() lays only the shown page's controls over that copy, and save() passes the result and
 * the page to savePosSettings(), updating settings_ and emitting saved() only when no problem
 * comes back. List rows 0–4 map to stack pages 0–3, off by one from the fourth row on.
 */
#include "uPosSet.h"

#include "PosReceiptPrint.h"
#include "store/UserPrompts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tavenor::trade {

// The field is read-only so typing never edits the text directly. The input method is off so a
// pressed key reaches keyPressEvent as a key, not as composed text.
THotKeyEdit::THotKeyEdit(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

void THotKeyEdit::setCode(int code) {
    code_ = code;
    setText(posHotKeyText(code));
}

void THotKeyEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Tab and Backtab still move the focus out of the field.
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Plain Backspace or Delete clears the field to code 0; with a modifier held, they are treated
    // as a hot key like any other.
    if ((key == Qt::Key_Backspace || key == Qt::Key_Delete) && event->modifiers() == Qt::NoModifier) {
        setCode(0);
        return;
    }
    // A key that posHotKeyOf() cannot turn into a code (it returns 0) leaves the field as it was.
    const int code = posHotKeyOf(key, event->modifiers().toInt());
    if (code != 0)
        setCode(code);
    // The event is accepted even when the key was ignored, so it does not go on to the dialog.
    event->accept();
}

TPosSetForm::TPosSetForm(const QSqlDatabase& db, store::UserPrompts& prompts, QWidget* parent)
    : QDialog(parent), db_(db), prompts_(prompts) {
    setObjectName(QStringLiteral("TPosSetForm"));
    setWindowTitle(QStringLiteral("POS销售设置"));

    lstItems_ = new QListWidget(this);
    lstItems_->setObjectName(QStringLiteral("lstItems"));
    lstItems_->addItems({QStringLiteral("输入匹配"), QStringLiteral("热键"), QStringLiteral("小票打印"),
                         QStringLiteral("列属性"), QStringLiteral("其它")});
    lstItems_->setMaximumWidth(110);
    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("pages"));

    // 输入匹配
    auto* match = new QWidget(pages_);
    auto* matchForm = new QFormLayout(match);
    const char* matchLabels[] = {"1. 商品编号", "2. 商品名称", "3. 条码", "4. 规格", "5. 商品名称拼音码"};
    for (int i = 0; i < 5; ++i) {
        cbMatch_[i] = new QComboBox(match);
        cbMatch_[i]->setObjectName(QStringLiteral("cbMatch%1").arg(i + 1));
        // The barcode row (index 2) has a fourth choice, so its indexes run 0–3 while the other
        // rows run 0–2. load() and gathered() move the stored values straight to and from
        // currentIndex.
        if (i == 2)
            cbMatch_[i]->addItems({QStringLiteral("不匹配"), QStringLiteral("精确匹配全部"),
                                   QStringLiteral("匹配全部或后6位"), QStringLiteral("模糊匹配")});
        else
            cbMatch_[i]->addItems({QStringLiteral("不匹配"), QStringLiteral("精确匹配"), QStringLiteral("模糊匹配")});
        matchForm->addRow(QString::fromUtf8(matchLabels[i]), cbMatch_[i]);
    }
    pages_->addWidget(match);

    // 热键
    auto* keys = new QWidget(pages_);
    auto* keysForm = new QFormLayout(keys);
    // There is one field per till action, labelled from posActionNames(), in the same order that
    // hotKeys is indexed.
    for (int i = 0; i < kPosActionCount; ++i) {
        edHotKey_[i] = new THotKeyEdit(keys);
        edHotKey_[i]->setObjectName(QStringLiteral("edHotKey%1").arg(i + 1));
        keysForm->addRow(posActionNames()[i] + QLatin1Char(':'), edHotKey_[i]);
    }
    pages_->addWidget(keys);

    // 小票打印
    auto* receipt = new QWidget(pages_);
    auto* receiptForm = new QFormLayout(receipt);
    rbPrint_ = new QRadioButton(QStringLiteral("打印小票"), receipt);
    rbPrint_->setObjectName(QStringLiteral("rbPrint"));
    rbNoPrint_ = new QRadioButton(QStringLiteral("不打印小票"), receipt);
    rbNoPrint_->setObjectName(QStringLiteral("rbNoPrint"));
    auto* printRow = new QHBoxLayout;
    printRow->addWidget(rbPrint_);
    printRow->addWidget(rbNoPrint_);
    receiptForm->addRow(printRow);
    edPrintTitle_ = new QLineEdit(receipt);
    edPrintTitle_->setObjectName(QStringLiteral("edPrintTitle"));
    receiptForm->addRow(QStringLiteral("公司/超市名称:"), edPrintTitle_);
    mmPrintFooter_ = new QPlainTextEdit(receipt);
    mmPrintFooter_->setObjectName(QStringLiteral("mmPrintFooter"));
    mmPrintFooter_->setMaximumHeight(90);
    receiptForm->addRow(QStringLiteral("小票底部:"), mmPrintFooter_);
    cbPrinter_ = new QComboBox(receipt);
    cbPrinter_->setObjectName(QStringLiteral("cbPrinter"));
    receiptForm->addRow(QStringLiteral("打印机:"), cbPrinter_);
    cbPaperWidth_ = new QComboBox(receipt);
    cbPaperWidth_->setObjectName(QStringLiteral("cbPaperWidth"));
    cbPaperWidth_->addItem(QStringLiteral("58 mm"), 58);
    cbPaperWidth_->addItem(QStringLiteral("80 mm"), 80);
    receiptForm->addRow(QStringLiteral("纸宽:"), cbPaperWidth_);
    pages_->addWidget(receipt);

    // 其它
    auto* other = new QWidget(pages_);
    auto* otherForm = new QFormLayout(other);
    // Index 0 is 显示 and index 1 is 隐藏; load() and gathered() rely on that order for the two panel
    // flags.
    auto shownHidden = [other](const char* name) {
        auto* cb = new QComboBox(other);
        cb->setObjectName(QString::fromLatin1(name));
        cb->addItems({QStringLiteral("显示"), QStringLiteral("隐藏")});
        return cb;
    };
    cbPanel1_ = shownHidden("cbPanel1");
    cbPanel2_ = shownHidden("cbPanel2");
    otherForm->addRow(QStringLiteral("上面账户面板"), cbPanel1_);
    otherForm->addRow(QStringLiteral("下面按钮面板"), cbPanel2_);
    cbChangeStep_ = new QComboBox(other);
    cbChangeStep_->setObjectName(QStringLiteral("cbChangeStep"));
    // Each item's data is the step in Money units: 100 units for 0.01 元, so 1000 for 0.1 元 and
    // 10000 for 1 元.
    cbChangeStep_->addItem(QStringLiteral("0.01 元（不抹零）"), 100);
    cbChangeStep_->addItem(QStringLiteral("0.1 元"), 1000);
    cbChangeStep_->addItem(QStringLiteral("1 元"), 10000);
    otherForm->addRow(QStringLiteral("找零取整到:"), cbChangeStep_);
    pages_->addWidget(other);

    auto* btnSave = new QPushButton(QStringLiteral("保存(&Y)"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    // Neither button is an auto-default, so Enter pressed in a field does not press either of
    // them.
    btnSave->setAutoDefault(false);
    auto* btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);
    connect(btnSave, &QPushButton::clicked, this, [this] { save(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(lstItems_, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row 3 has no page of its own, so the stack keeps the page shown before, and save() still
        // stores that page.
        if (row == 3) { // 列属性: the cashier's column chooser
            Q_EMIT columnsRequested();
            return;
        }
        // Rows after 列属性 are one ahead of their page: row 4 (其它) shows page 3.
        pages_->setCurrentIndex(row > 3 ? row - 1 : row);
    });

    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("设置项目"), this));
    side->addWidget(lstItems_);
    auto* body = new QHBoxLayout;
    body->addLayout(side);
    body->addWidget(pages_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(buttons);
    resize(520, 460);
}

void TPosSetForm::load(const PosSettings& s) {
    settings_ = s;
    for (int i = 0; i < 5; ++i)
        cbMatch_[i]->setCurrentIndex(s.inputMatch[i]);
    for (int i = 0; i < kPosActionCount; ++i)
        edHotKey_[i]->setCode(s.hotKeys[i]);
    (s.printCheck ? rbPrint_ : rbNoPrint_)->setChecked(true);
    edPrintTitle_->setText(s.printTitle);
    // The stored footer uses CRLF line breaks; the editor gets LF, and gathered() turns LF back
    // into CRLF. For example, "谢谢\r\n再见" shows as two lines and is stored unchanged.
    mmPrintFooter_->setPlainText(QString(s.printFooter).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    cbPrinter_->clear();
    cbPrinter_->addItem(QStringLiteral("系统默认打印机"), QString());
    for (const QString& queue : receiptPrinters())
        cbPrinter_->addItem(queue, queue);
    // A stored printer that is not among the listed queues is added, so it stays selected instead
    // of falling back to the first entry.
    if (!s.printer.isEmpty() && cbPrinter_->findData(s.printer) < 0)
        cbPrinter_->addItem(s.printer, s.printer);
    cbPrinter_->setCurrentIndex(std::max(0, cbPrinter_->findData(s.printer)));
    cbPaperWidth_->setCurrentIndex(std::max(0, cbPaperWidth_->findData(s.paperWidthMm)));
    cbPanel1_->setCurrentIndex(s.accountPanelShown ? 0 : 1);
    cbPanel2_->setCurrentIndex(s.buttonPanelShown ? 0 : 1);
    // A stored step that is not one of the three choices finds -1, which max() turns into index 0
    // (0.01 元). For example, a step of 1000 units selects 0.1 元.
    cbChangeStep_->setCurrentIndex(std::max(0, cbChangeStep_->findData(int(s.changeStep.units()))));
    showPage(PosPage::InputMatch);
}

void TPosSetForm::showPage(PosPage page) {
    const int index = int(page);
    // Blocks currentRowChanged, so moving the list row does not run the list handler while the
    // stack is set directly.
    const QSignalBlocker block(lstItems_);
    // Pages from 3 (其它) on sit one row lower in the list, past 列属性: page 3 selects row 4.
    lstItems_->setCurrentRow(index >= 3 ? index + 1 : index);
    pages_->setCurrentIndex(index);
}

PosPage TPosSetForm::currentPage() const { return PosPage(pages_->currentIndex()); }

// Starts from settings_, so only the shown page's controls are read; edits left unsaved on other
// pages are not part of the result.
PosSettings TPosSetForm::gathered() const {
    PosSettings s = settings_;
    switch (currentPage()) {
    case PosPage::InputMatch:
        for (int i = 0; i < 5; ++i)
            s.inputMatch[i] = cbMatch_[i]->currentIndex();
        break;
    case PosPage::HotKeys:
        for (int i = 0; i < kPosActionCount; ++i)
            s.hotKeys[i] = edHotKey_[i]->code();
        break;
    case PosPage::Receipt:
        s.printCheck = rbPrint_->isChecked();
        s.printTitle = edPrintTitle_->text();
        s.printFooter = mmPrintFooter_->toPlainText().replace(QLatin1String("\n"), QLatin1String("\r\n"));
        s.printer = cbPrinter_->currentData().toString();
        s.paperWidthMm = cbPaperWidth_->currentData().toInt();
        break;
    case PosPage::Other:
        s.accountPanelShown = cbPanel1_->currentIndex() == 0;
        s.buttonPanelShown = cbPanel2_->currentIndex() == 0;
        s.changeStep = Money::fromUnits(cbChangeStep_->currentData().toInt());
        break;
    }
    return s;
}

bool TPosSetForm::save() {
    const PosSettings s = gathered();
    // The page is passed along so savePosSettings() can check and store that page alone. A
    // non-empty text is its reason for refusing, shown as a warning.
    if (const QString problem = savePosSettings(db_, s, currentPage()); !problem.isEmpty()) {
        prompts_.warn(problem);
        return false;
    }
    // settings_ changes only after a successful store, so after a refused save the next gathered()
    // still starts from the previous values.
    settings_ = s;
    Q_EMIT saved(settings_);
    prompts_.info(kMsgPosSaved);
    return true;
}

} // namespace tavenor::trade
