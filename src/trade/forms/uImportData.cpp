/*
 * Builds the import dialog as three pages on a stacked widget and walks it from choosing a file,
 * to a preview, to the posting run. next() has loadWorkTable fill the work table from the chosen
 * file. showPreview then points the preview grid at that table through SQL and colours every row
 * whose problem column holds text. runImport has postWorkTable post the table, and only on success
 * stores its result and enables the closing button. The pages share fileName_, the env's database
 * and prompts, and kind_, which picks the title, the template name and what the loaders are asked
 * to do.
 */
#include "uImportData.h"

#include "store/GridQuery.h"
#include "store/forms/DataGrid.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tavenor::trade {

namespace {

// The object name is Latin-1 and the caption UTF-8, so the callers' Chinese captions come through
// as written.
QPushButton* button(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// The stretch goes in before the buttons, so they sit at the right end of the row in the given
// order.
QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    return row;
}

// Text and background for preview rows that would be refused. For other rows the hooks return an
// invalid QColor or an empty QVariant.
const QColor kRefusedText(0xC0, 0x00, 0x00);
const QColor kRefusedBackground(0xFF, 0xE4, 0xE1);

} // namespace

// The order of addWidget fixes the page indexes that navigation uses: 0 choose, 1 preview, 2
// progress. back(), showPreview() and runImport() switch pages by these numbers, so a page
// inserted between them would shift every index.
TImportDataForm::TImportDataForm(TGoodsEnv env, ImportKind kind, QWidget* parent)
    : QDialog(parent), env_(env), kind_(kind) {
    setObjectName(QStringLiteral("TImportDataForm"));
    setWindowTitle(QStringLiteral("导入数据"));
    resize(640, 420);
    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("pcImport"));
    pages_->addWidget(choosePage());
    pages_->addWidget(previewPage());
    pages_->addWidget(progressPage());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
}

QWidget* TImportDataForm::choosePage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("pgChoose"));
    auto* title = new QLabel(kind_ == ImportKind::Goods ? QStringLiteral("商品信息导入") : QStringLiteral("收支记录导入"), page);
    title->setObjectName(QStringLiteral("lbTitle"));
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    title->setFont(big);
    auto* hint = new QLabel(
        QStringLiteral("如果还没有要导入的文件, 点击\"生成模板\"产生一个空的EXCEL模板文件."), page);
    hint->setObjectName(QStringLiteral("lbHint"));
    hint->setWordWrap(true);
    edFile_ = new QLineEdit(page);
    edFile_->setObjectName(QStringLiteral("edFile"));
    edFile_->setReadOnly(true);
    edFile_->setPlaceholderText(QStringLiteral("点击此处, 选择要导入的EXCEL文件"));
    edFile_->setCursor(Qt::PointingHandCursor);
    // The field is read-only, so a path can't be typed in. A click reaches eventFilter, which
    // opens the file dialog, so fileName_ is set only by chooseFile.
    edFile_->installEventFilter(this);
    auto* btnTemplate = button(page, "btnTemplate", "生成模板");
    btnNext_ = button(page, "btnNext", "下一步");
    // Stays disabled until chooseFile accepts a non-empty path; next() also checks fileName_
    // itself.
    btnNext_->setEnabled(false);
    btnNext_->setDefault(true);
    auto* btnCancel = button(page, "btnCancel", "取 消");
    connect(btnTemplate, &QPushButton::clicked, this, &TImportDataForm::writeTemplate);
    connect(btnNext_, &QPushButton::clicked, this, &TImportDataForm::next);
    connect(btnCancel, &QPushButton::clicked, this, &TImportDataForm::reject);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(title);
    layout->addSpacing(16);
    layout->addWidget(hint);
    layout->addSpacing(8);
    layout->addWidget(edFile_);
    layout->addStretch();
    layout->addLayout(buttonRow({btnTemplate, btnNext_, btnCancel}));
    return page;
}

QWidget* TImportDataForm::previewPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("pgPreview"));
    lbPreview_ = new QLabel(QStringLiteral("数据预览"), page);
    lbPreview_->setObjectName(QStringLiteral("lbPreview"));
    gridPreview_ = new store::DataGrid(page);
    gridPreview_->setObjectName(QStringLiteral("gridPreview"));
    // The preview reads the work table from the same database that loadWorkTable fills.
    gridPreview_->model()->setDatabase(env_.db);
    // A row that would be refused shows red, its reason in 问题.
    auto refused = [](const store::GridModel& model, int row) {
        return !model.value(row, kImportProblemColumn).toString().isEmpty();
    };
    // The text colour applies to every column of a refused row; the column argument is ignored.
    gridPreview_->setCellColour([refused](const store::GridModel& model, int row, int) {
        return refused(model, row) ? kRefusedText : QColor();
    });
    // Only BackgroundRole on a refused row gets a value; every other role and row gets an empty
    // QVariant.
    gridPreview_->model()->setCellHook([refused](const store::GridModel& model, int row, int, int role) -> QVariant {
        if (role == Qt::BackgroundRole && refused(model, row))
            return kRefusedBackground;
        return {};
    });
    btnImport_ = button(page, "btnImport", "导 入");
    auto* btnBack = button(page, "btnBack", "后 退");
    auto* btnCancel = button(page, "btnCancel2", "取 消");
    connect(btnImport_, &QPushButton::clicked, this, &TImportDataForm::runImport);
    connect(btnBack, &QPushButton::clicked, this, &TImportDataForm::back);
    connect(btnCancel, &QPushButton::clicked, this, &TImportDataForm::reject);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(lbPreview_);
    layout->addWidget(gridPreview_, 1);
    layout->addLayout(buttonRow({btnImport_, btnBack, btnCancel}));
    return page;
}

QWidget* TImportDataForm::progressPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("pgProgress"));
    pbImport_ = new QProgressBar(page);
    pbImport_->setObjectName(QStringLiteral("pbImport"));
    // The bar only goes from 0 to 100, because postWorkTable runs as one call and reports nothing
    // in between.
    pbImport_->setRange(0, 100);
    pbImport_->setValue(0);
    auto* wait = new QLabel(QStringLiteral("正在导入, 请稍候..."), page);
    wait->setObjectName(QStringLiteral("lbWait"));
    // Enabled only after a successful post, so the dialog is accepted only from here.
    btnDone_ = button(page, "btnDone", "导入成功");
    btnDone_->setEnabled(false);
    connect(btnDone_, &QPushButton::clicked, this, &TImportDataForm::accept);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    layout->addWidget(pbImport_);
    layout->addWidget(wait);
    layout->addStretch();
    layout->addLayout(buttonRow({btnDone_}));
    return page;
}

// Pages are counted from 1: the choose page is 1 and the progress page is 3.
int TImportDataForm::currentPage() const { return pages_->currentIndex() + 1; }

bool TImportDataForm::eventFilter(QObject* watched, QEvent* event) {
    // Returning true swallows the release, so the line edit never handles that click itself.
    if (watched == edFile_ && event->type() == QEvent::MouseButtonRelease) {
        chooseFile();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Stores the cursor's offset from the frame's top-left corner, so a drag keeps the same point of
// the window under the cursor.
void TImportDataForm::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        dragFrom_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QDialog::mousePressEvent(event);
}

void TImportDataForm::mouseMoveEvent(QMouseEvent* event) {
    // Dragged by any page, not only by its title bar.
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - dragFrom_);
    QDialog::mouseMoveEvent(event);
}

void TImportDataForm::chooseFile() {
    // The dialog opens at the previous choice. A cancelled or empty answer keeps the earlier file
    // and the button state.
    const std::optional<QString> chosen = env_.prompts.chooseFile(QStringLiteral("EXCEL"), false, fileName_);
    if (!chosen || chosen->isEmpty())
        return;
    fileName_ = *chosen;
    edFile_->setText(QFileInfo(fileName_).absoluteFilePath());
    btnNext_->setEnabled(true);
}

void TImportDataForm::writeTemplate() {
    const std::optional<QString> target =
        env_.prompts.chooseFile(QStringLiteral("EXCEL"), true, importTemplateName(kind_));
    if (!target || target->isEmpty())
        return;
    // writeImportTemplate returns an empty string on success; any other text is shown as the
    // warning.
    if (const QString problem = writeImportTemplate(kind_, *target); !problem.isEmpty())
        env_.prompts.warn(problem);
    else
        env_.prompts.info(QStringLiteral("模板文件已生成：%1").arg(QFileInfo(*target).absoluteFilePath()));
}

void TImportDataForm::next() {
    if (fileName_.isEmpty())
        return;
    // A failed load keeps the choose page and shows its message. On success the work table already
    // holds the rows that showPreview displays.
    const WorkTableLoad load = loadWorkTable(env_.db, kind_, fileName_);
    if (!load.ok()) {
        env_.prompts.warn(load.message);
        return;
    }
    showPreview(load);
}

void TImportDataForm::showPreview(const WorkTableLoad& load) {
    QList<store::GridColumn> columns;
    // The reason a row would be refused comes first after the row number, where it is seen.
    QStringList names = workTableColumns(env_.db);
    // Moves the problem column to index 1, right after the row-number column. Example: [行, A, B,
    // 问题] becomes [行, 问题, A, B].
    names.move(names.indexOf(kImportProblemColumn), 1);
    for (const QString& name : names) {
        store::GridColumn c;
        c.field = name;
        c.title = name;
        c.width = name == kImportProblemColumn ? 160 : 50;
        columns << c;
    }
    store::GridStatement statement;
    statement.sql = QStringLiteral("SELECT * FROM %1").arg(kImportWorkTable);
    // The grid reads the whole work table, sorted on ID.
    statement.sort = {QStringLiteral("ID"), false};
    gridPreview_->setColumns(columns);
    gridPreview_->model()->setStatement(statement);
    // Example: sheet Sheet1 with 12 rows, 3 of them refused, reads
    // 数据预览（工作表[Sheet1]，共12行，其中3行不能导入，原因见“问题”列）. With none refused, the last part is empty.
    lbPreview_->setText(QStringLiteral("数据预览（工作表[%1]，共%2行%3）")
                            .arg(load.sheetName)
                            .arg(load.rows)
                            .arg(load.refused > 0 ? QStringLiteral("，其中%1行不能导入，原因见“问题”列").arg(load.refused)
                                                  : QString()));
    // An empty sheet still reaches the preview but can't be imported. Refused rows don't disable
    // the button; runImport then shows the refusal.
    btnImport_->setEnabled(load.rows > 0);
    pages_->setCurrentIndex(1);
}

void TImportDataForm::back() { pages_->setCurrentIndex(0); }

void TImportDataForm::runImport() {
    // The guard uses the grid's own row count, not the counts from the load.
    if (gridPreview_->model()->rowCount() == 0)
        return;
    pages_->setCurrentIndex(2);
    pbImport_->setValue(0);
    // Lets the progress page paint before the blocking post, while keeping out clicks and keys
    // during it.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const ImportOutcome outcome = postWorkTable(env_.db, kind_);
    if (!outcome.ok()) {
        // result_ stays as it was, so a dialog closed after a refusal reports its earlier value.
        pages_->setCurrentIndex(1);
        // The preview marks every refused row; the box names the first ones.
        env_.prompts.warn(outcome.refusalText(20));
        return;
    }
    result_ = outcome.result;
    pbImport_->setValue(100);
    btnDone_->setEnabled(true);
    btnDone_->setFocus();
}

} // namespace tavenor::trade
