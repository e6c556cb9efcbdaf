/*
 * Holds the program's shared dialog and widget helpers. These are message boxes with Chinese
 * button texts, an input box, a wait that runs work on a thread, and file dialogs that remember
 * the last save folder for the rest of the run. They also cover filling and searching key-tagged
 * trees, looking up columns and values in SQL-backed grids, placing windows on the screen, and
 * building title labels and date fields. Each helper works on its own; the only shared state is
 * the remembered save folder.
 */
#include "uFuncForms.h"

#include "store/uFunc.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QThread>
#include <memory>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QPushButton>
#include <QScreen>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace tavenor::store {

// ---- Message boxes ------------------------------------------------------------------------

namespace {

} // namespace

// The width is the title as the title bar shows it, with the application display name after a
// dash, measured in the bold title-bar font, plus 160 pixels.
int titleBarWidth(const QWidget& window) {
    QString shown = window.windowTitle();
    if (!QGuiApplication::applicationDisplayName().isEmpty())
        shown += QStringLiteral(" — ") + QGuiApplication::applicationDisplayName();
    QFont bold = QApplication::font("QMdiSubWindowTitleBar");
    bold.setBold(true);
    // Room for the icon and the close, minimise and maximise buttons of a title bar.
    return QFontMetrics(bold).horizontalAdvance(shown) + 160;
}

namespace {

// Returns the button that was pressed, as exec gives it. Callers that pass Yes also pass No,
// because both buttons are relabelled.
int showBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
            QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, title, text, buttons, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setWindowModality(Qt::ApplicationModal);
    if (buttons & QMessageBox::Yes) {
        box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
        box.button(QMessageBox::No)->setText(QStringLiteral("否"));
        // Questions are mostly about deleting: a stray Enter must answer "否".
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    }
    // A short text makes a narrow box whose title bar cuts the title ("友情…"): the box is at
    // least as wide as its whole title, as the window manager shows it, and the title-bar buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(titleBarWidth(box), 0, QSizePolicy::Minimum,
                                      QSizePolicy::Expanding),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return box.exec();
}

} // namespace

void infoBox(QWidget* parent, const QString& text) {
    showBox(parent, QMessageBox::Information, QStringLiteral("友情提示"), text, QMessageBox::Ok);
}

void warnBox(QWidget* parent, const QString& text) {
    warnBox(parent, text, QStringLiteral("友情提示"));
}

void warnBox(QWidget* parent, const QString& text, const QString& title) {
    showBox(parent, QMessageBox::Warning, title, text, QMessageBox::Ok);
}

bool askBox(QWidget* parent, const QString& text) {
    // Only 是 gives true; Esc or closing the box gives 否.
    return showBox(parent, QMessageBox::Question, QStringLiteral("询问"), text,
                   QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// ---- Input box ----------------------------------------------------------------------------

TInputBoxForm::TInputBoxForm(QWidget* parent, const QString& caption, const QString& prompt,
                             const QString& value, bool hideInput)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("InputBox"));
    setWindowTitle(caption);
    setModal(true);

    // Sizes in quarters of the average character width, as dialog units measure them.
    QFont dialogFont = font();
    dialogFont.setPointSize(9);
    setFont(dialogFont);
    // With an average character width of 7 pixels, the box is 315 pixels wide, the field 287, and
    // each margin (315 - 287) / 2 = 14.
    const int unit = QFontMetrics(dialogFont).averageCharWidth();
    const int clientWidth = unit * 180 / 4;
    const int editWidth = unit * 164 / 4;
    const int margin = (clientWidth - editWidth) / 2;

    lbPrompt_ = new QLabel(prompt, this);
    lbPrompt_->setObjectName(QStringLiteral("lbPrompt"));
    lbPrompt_->setWordWrap(true);
    lbPrompt_->setVisible(!prompt.isEmpty()); // no empty line above the field

    edInput_ = new QLineEdit(this);
    edInput_->setObjectName(QStringLiteral("edInput"));
    edInput_->setMaxLength(255);
    edInput_->setFixedWidth(editWidth);
    if (hideInput) {
        edInput_->setEchoMode(QLineEdit::Password);
        edInput_->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*"
    }
    edInput_->setText(value);
    // The preset value is selected, so the first keystroke replaces it.
    edInput_->selectAll();

    btnOK_ = new QPushButton(QStringLiteral("确定"), this);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    btnOK_->setDefault(true);
    btnCancel_ = new QPushButton(QStringLiteral("取消"), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK_, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK_);
    buttons->addWidget(btnCancel_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(lbPrompt_);
    layout->addWidget(edInput_);
    layout->addLayout(buttons);

    setFixedWidth(clientWidth);
    // adjustSize computes the height for the fixed width, and that height is then locked too.
    adjustSize();
    setFixedHeight(height());
    edInput_->setFocus();
    // The box is centred on the parent's screen, or on the primary screen when there is no parent.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

QString TInputBoxForm::value() const {
    return edInput_->text();
}

bool inputBox(QWidget* parent, const QString& caption, const QString& prompt, QString& value,
              bool hideInput) {
    TInputBoxForm box(parent, caption, prompt, value, hideInput);
    // On cancel, value is left as it was.
    if (box.exec() != QDialog::Accepted)
        return false;
    value = box.value();
    return true;
}

// The work runs on a new thread while this thread keeps repainting but ignores input. The call
// returns only after the thread has finished and been waited for, and the unique_ptr deletes the
// thread object afterwards.
void runWhilePainting(const std::function<void()>& work) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QEventLoop loop;
    std::unique_ptr<QThread> thread(QThread::create(work));
    // Queued to this thread, so the quit cannot come before the loop runs.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    thread->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
    QApplication::restoreOverrideCursor();
}

void makeSuggestionCombo(QComboBox* combo) {
    combo->setEditable(true);
    // NoInsert keeps typed text out of the list; the list stays a list of suggestions only.
    combo->setInsertPolicy(QComboBox::NoInsert);
    // Qt's default completer of an editable combo completes inline: typing "现" would save "现金".
    combo->setCompleter(nullptr);
}

// ---- File dialogs -------------------------------------------------------------------------

namespace {

bool runFileDialog(QWidget* parent, const QString& kind, QString& fileName, bool save) {
    const std::optional<FileDialogSpec> dialogKind = fileDialogSpec(kind, save);
    // An unknown kind shows no dialog and returns false.
    if (!dialogKind)
        return false;
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("FileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(dialogKind->filters);
    dialog.setDefaultSuffix(dialogKind->defaultExtension);
    // The remembered folder is used only when fileName is a bare name. For example, "a.xlsx" opens
    // in the last save folder, while a name with a directory keeps its own.
    if (save && !lastSaveFolder().isEmpty() && QFileInfo(fileName).fileName() == fileName)
        dialog.setDirectory(lastSaveFolder());
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName = dialog.selectedFiles().first();
    if (save)
        rememberSaveFolder(fileName);
    return true;
}

// A function-local static, empty until the first save, and shared by every save dialog for the
// rest of the run.
QString& saveFolder() {
    static QString folder;
    return folder;
}

} // namespace

QString lastSaveFolder() { return saveFolder(); }

void rememberSaveFolder(const QString& savedFile) {
    saveFolder() = QFileInfo(savedFile).absolutePath();
}

bool openFileDialog(QWidget* parent, const QString& kind, QString& fileName) {
    return runFileDialog(parent, kind, fileName, false);
}

bool saveFileDialog(QWidget* parent, const QString& kind, QString& fileName) {
    // Checked here as well, so an unknown kind does not raise the window for nothing.
    if (!fileDialogSpec(kind, true))
        return false;
    // Saving is often asked for from a docked or background window: bring the program forward.
    if (QWidget* front = parent ? parent->window() : QApplication::activeWindow()) {
        front->raise();
        front->activateWindow();
    }
    return runFileDialog(parent, kind, fileName, true);
}

// ---- Trees --------------------------------------------------------------------------------

void fillTreeWidget(QTreeWidget* tree, const std::vector<TreeNode>& nodes,
                    const QList<QIcon>& images) {
    tree->clear();
    std::vector<QTreeWidgetItem*> items;
    items.reserve(nodes.size());
    for (const TreeNode& node : nodes) {
        // A node's parent must be an earlier node in the vector, so that its item already exists;
        // a negative parent makes the node a top-level item.
        auto* item = node.parent >= 0 ? new QTreeWidgetItem(items[size_t(node.parent)])
                                      : new QTreeWidgetItem(tree);
        item->setText(0, node.name);
        item->setData(0, Qt::UserRole, node.key);
        // An image index at or beyond the list's size leaves the item without an icon.
        if (node.imageIndex < images.size())
            item->setIcon(0, images[node.imageIndex]);
        items.push_back(item);
    }
}

QTreeWidgetItem* findTreeItemByKey(QTreeWidget* tree, qlonglong key) {
    QTreeWidgetItem* found = nullptr;
    // The whole tree is searched and the last item with the key wins; nullptr is returned when no
    // item matches.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toLongLong() == key)
            found = *it;
    return found;
}

qlonglong selectedKey(const QTreeWidget* tree) {
    const QTreeWidgetItem* item = tree->currentItem();
    // Returns -1 when there is no current item or when the current item is not selected.
    if (!item || !item->isSelected())
        return -1;
    return item->data(0, Qt::UserRole).toLongLong();
}

// ---- Grids --------------------------------------------------------------------------------

int columnByFieldName(const QTableView* grid, const QString& field) {
    const auto* model = qobject_cast<const QSqlQueryModel*>(grid->model());
    if (!model)
        return -1;
    const QSqlRecord rec = model->record();
    const QHeaderView* header = grid->horizontalHeader();
    // Columns are searched in the order shown, and the logical index is returned. Names are
    // compared case-insensitively. The result is -1 when the model is not a QSqlQueryModel or no
    // column matches.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (rec.fieldName(column).compare(field, Qt::CaseInsensitive) == 0)
            return column;
    }
    return -1;
}

int currentRowInt(const QTableView* grid, const QString& field) {
    const auto* model = qobject_cast<const QSqlQueryModel*>(grid->model());
    if (!model)
        return -1;
    const int column = model->record().indexOf(field);
    const int row = grid->currentIndex().row();
    if (column < 0 || row < 0)
        return -1;
    const QVariant value = model->record(row).value(column);
    // A NULL value also gives -1, the same as a missing column or no current row.
    return value.isNull() ? -1 : value.toInt();
}

// ---- Pop-ups ------------------------------------------------------------------------------

void placeOnScreen(QWidget* window, const QWidget* over) {
    const QScreen* screen = over ? over->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The window is shrunk to fit the work area, centred over `over` when it is visible (else over
    // the screen), then pushed back inside. For example, in a 1920-wide area, an 800-wide frame
    // centred at x 1800 would start at 1400 and is moved to 1920 - 800 = 1120.
    QRect frame(QPoint(), window->frameGeometry().size().boundedTo(area.size()));
    frame.moveCenter(over && over->isVisible() ? over->frameGeometry().center() : area.center());
    frame.moveLeft(qBound(area.left(), frame.left(), area.right() + 1 - frame.width()));
    frame.moveTop(qBound(area.top(), frame.top(), area.bottom() + 1 - frame.height()));
    window->move(frame.topLeft());
}

void placePopup(QWidget* control, QWidget* popup) {
    const QRect controlRect(control->mapToGlobal(QPoint(0, 0)), control->size());
    const QScreen* screen = control->screen();
    // Without a screen, the control's own rectangle serves as the work area.
    const QRect workArea = screen ? screen->availableGeometry() : controlRect;
    const QRect target = placePopup(controlRect, popup->size(), workArea);
    popup->move(target.topLeft());
    popup->resize(target.size());
}

QLabel* newTitleLabel(QWidget* parent, const QString& objectName, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    QFont big = label->font();
    // Six points larger than the label's default font, and bold.
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    label->setFont(big);
    return label;
}

QDateTimeEdit* newBusiDateEdit(QWidget* parent, const QString& objectName) {
    auto* edit = new QDateTimeEdit(parent);
    edit->setObjectName(objectName);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    edit->setCalendarPopup(true);
    // The field shows a stored wall-clock moment (Moment::toEditable): in UTC every hour of
    // every day exists, so a moment inside a summer-time gap can be shown and typed.
    edit->setTimeSpec(Qt::UTC);
    return edit;
}

} // namespace tavenor::store
