/*
 * Builds a small always-on-top tool panel with four pages (search, reminders, desktop files and
 * settings), chosen from a column of icon buttons. Below the pages sit buttons that ask for the
 * main window or for closing the application. Search keeps a history for each kind, stored in
 * settings, and either opens a web search, lists matching files under the home folder, or loads a
 * data grid. The reminder page fills its grid on first show, reloads it through the change hub,
 * and edits through one reused editor form. changeEvent hides the panel when it loses focus,
 * unless the editor or a modal dialog has taken it.
 */
#include "uDesktop.h"

#include "organizer/Reminders.h"
#include "store/Autostart.h"
#include "store/ChangeHub.h"
#include "store/ConfigStore.h"
#include "store/UserPrompts.h"
#include "store/forms/DataGrid.h"
#include "uWarnInfoEdit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QEvent>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavenor::organizer {

namespace {

// Indexed by search kind 0, 1 and 2, matching the radio button ids. The words also serve as the
// setting item names for each kind's history.
const char* const kKindWords[] = {"网页", "文件", "数据"};
const QString kHistoryGroup = QStringLiteral("SearchHistory");
const QString kSearchUrlDefault = QStringLiteral("https://www.baidu.com/s?wd={text}");
// Paused rows: a pale background and green text in every column but the first.
const QColor kPausedBack(0xF0, 0xFB, 0xFF);

// Makes a check box bound to one setting. It starts checked when nothing is stored, since the
// default read is "true", and writes "True" or "False" on every toggle. The lambda keeps a pointer
// to the connection, so the database object must outlive the box.
QCheckBox* settingBox(QWidget* parent, const QSqlDatabase& db, const QString& text, const QString& name,
                      const QString& group, const QString& item) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setChecked(store::settingIsTrue(store::readSetting(db, group, item, QStringLiteral("true"))));
    const QSqlDatabase* conn = &db;
    QObject::connect(box, &QCheckBox::toggled, box, [conn, group, item](bool on) {
        store::writeSetting(*conn, group, item, on ? QStringLiteral("True") : QStringLiteral("False"));
    });
    return box;
}

} // namespace

TDesktopForm::TDesktopForm(const QSqlDatabase& db, store::ChangeHub& hub, store::UserPrompts& prompts,
                           QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), db_(db), prompts_(prompts),
      fileRoot_(QDir::homePath()) {
    setObjectName(QStringLiteral("DesktopForm"));
    setWindowTitle(QStringLiteral("桌面管理"));
    resize(330, 460);
    auto* outer = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    auto* side = new QVBoxLayout;
    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("pcDesktop"));
    const struct {
        const char* name;
        const char* hint;
        QStyle::StandardPixmap icon;
    } buttons[] = {{"btnSearchPage", "搜索", QStyle::SP_FileDialogContentsView},
                   {"btnWarnPage", "提醒", QStyle::SP_MessageBoxInformation},
                   {"btnDesktopPage", "桌面", QStyle::SP_DesktopIcon},
                   {"btnSettingsPage", "设置", QStyle::SP_FileDialogDetailedView}};
    // Button i shows Page(i), so this order must match both the Page values and the order in which
    // the pages are added below.
    for (int i = 0; i < 4; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(buttons[i].name));
        b->setToolTip(QString::fromUtf8(buttons[i].hint));
        b->setIcon(style()->standardIcon(buttons[i].icon));
        b->setIconSize(QSize(28, 28));
        connect(b, &QToolButton::clicked, this, [this, i] { showPage(Page(i)); });
        side->addWidget(b);
    }
    side->addStretch();
    body->addLayout(side);
    pages_->addWidget(makeSearchPage());
    pages_->addWidget(makeReminderPage());
    pages_->addWidget(makeDesktopPage());
    pages_->addWidget(makeSettingsPage());
    body->addWidget(pages_, 1);
    outer->addLayout(body, 1);

    auto* bottom = new QHBoxLayout;
    auto* showMain = new QPushButton(QStringLiteral("记账理财"), this);
    showMain->setObjectName(QStringLiteral("btnShowMain"));
    connect(showMain, &QPushButton::clicked, this, &TDesktopForm::showMainRequested);
    auto* close = new QPushButton(QStringLiteral("关闭软件"), this);
    close->setObjectName(QStringLiteral("btnCloseApp"));
    // Only emits closeRequested after the user confirms; the panel itself closes nothing.
    connect(close, &QPushButton::clicked, this, [this] {
        if (prompts_.ask(QStringLiteral("您确实要关闭") + appTitle_ + QStringLiteral("吗?")))
            Q_EMIT closeRequested();
    });
    bottom->addWidget(showMain);
    bottom->addWidget(close);
    outer->addLayout(bottom);

    // Reloads on reminder changes only once the grid has its columns, which happens the first time
    // the reminder page is shown.
    hub.subscribe(this, store::DataKind::Reminders, [this](const store::DataChange&) {
        if (warnGrid_->model()->columnCount() > 0)
            reloadReminders();
    });
}

// ---- search -------------------------------------------------------------------------------

QWidget* TDesktopForm::makeSearchPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsSearch"));
    auto* layout = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    searchBox_ = new QComboBox(page);
    searchBox_->setObjectName(QStringLiteral("cbSearchText"));
    searchBox_->setEditable(true);
    // NoInsert stops the combo from adding typed text itself. search adds the term to the history
    // and refills the list instead.
    searchBox_->setInsertPolicy(QComboBox::NoInsert);
    searchBox_->completer()->setCompletionMode(QCompleter::PopupCompletion);
    row->addWidget(searchBox_, 1);
    auto* go = new QPushButton(QStringLiteral("搜 索"), page);
    go->setObjectName(QStringLiteral("btnSearch"));
    connect(go, &QPushButton::clicked, this, &TDesktopForm::search);
    connect(searchBox_->lineEdit(), &QLineEdit::returnPressed, this, &TDesktopForm::search);
    row->addWidget(go);
    layout->addLayout(row);
    auto* kinds = new QHBoxLayout;
    searchKinds_ = new QButtonGroup(page);
    const char* const names[] = {"rbWeb", "rbFile", "rbData"};
    for (int k = 0; k < 3; ++k) {
        auto* rb = new QRadioButton(QString::fromUtf8(kKindWords[k]), page);
        rb->setObjectName(QString::fromLatin1(names[k]));
        searchKinds_->addButton(rb, k);
        kinds->addWidget(rb);
        // Each kind's history is one setting holding terms separated by newlines; empty lines are
        // dropped.
        const QString stored = store::readSetting(db_, kHistoryGroup, QString::fromUtf8(kKindWords[k]), QString());
        history_[k] = stored.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Data search is checked before kindChanged runs at the end, so searchKind returns 2 rather
    // than -1 the first time.
    searchKinds_->button(2)->setChecked(true);
    connect(searchKinds_, &QButtonGroup::idClicked, this, [this] { kindChanged(); });
    layout->addLayout(kinds);
    searchGrid_ = new store::DataGrid(page);
    searchGrid_->setObjectName(QStringLiteral("gridSearch"));
    searchGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    searchGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    searchGrid_->model()->setDatabase(db_);
    store::GridColumn result;
    result.field = QStringLiteral("结果");
    result.title = QStringLiteral("结果");
    result.width = 240;
    store::GridColumn id;
    id.field = QStringLiteral("ID");
    id.visible = false;
    store::GridColumn type;
    type.field = QStringLiteral("Type");
    type.visible = false;
    // Only the result column is shown. ID and Type are hidden but kept in each row.
    searchGrid_->setColumns({result, id, type});
    layout->addWidget(searchGrid_, 1);
    fileList_ = new QListWidget(page);
    fileList_->setObjectName(QStringLiteral("lstFiles"));
    connect(fileList_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        prompts_.openUrl(QUrl::fromLocalFile(item->text()).toString());
    });
    layout->addWidget(fileList_, 1);
    kindChanged();
    return page;
}

int TDesktopForm::searchKind() const { return searchKinds_->checkedId(); }

void TDesktopForm::kindChanged() {
    const int kind = searchKind();
    searchGrid_->setVisible(kind == 2);
    fileList_->setVisible(kind == 1);
    // clear() would also wipe the edit text, so the typed text is saved and put back after the
    // list is swapped for the new kind's history. For web search, neither the grid nor the file
    // list is visible.
    const QString typed = searchBox_->currentText();
    searchBox_->clear();
    searchBox_->addItems(history_[kind]);
    searchBox_->setEditText(typed);
}

void TDesktopForm::saveHistory(int kind) {
    // At most the first 20 terms are stored.
    store::writeSetting(db_, kHistoryGroup, QString::fromUtf8(kKindWords[kind]),
                        history_[kind].mid(0, 20).join(QLatin1Char('\n')));
}

void TDesktopForm::search() {
    // Surrounding spaces are dropped; an empty term shows a warning and changes nothing, not even
    // the history.
    const QString text = searchBox_->currentText().trimmed();
    if (text.isEmpty()) {
        prompts_.warn(kMsgEmptySearch);
        return;
    }
    const int kind = searchKind();
    history_[kind] = rememberTerm(history_[kind], text);
    saveHistory(kind);
    searchBox_->clear();
    searchBox_->addItems(history_[kind]);
    searchBox_->setEditText(text);
    // Kind 0 opens the search URL pattern from the Desktop/SearchUrl setting (by default one with
    // a {text} placeholder) through webSearchUrl. Kind 1 lists files found under the home folder.
    // Kind 2 points the grid at a new statement for the term.
    if (kind == 0) {
        const QString pattern = store::readSetting(db_, QStringLiteral("Desktop"), QStringLiteral("SearchUrl"),
                                                   kSearchUrlDefault);
        prompts_.openUrl(webSearchUrl(pattern, text));
    } else if (kind == 1) {
        fileList_->clear();
        fileList_->addItems(findFiles(fileRoot_, text));
    } else {
        searchGrid_->model()->setDatabase(db_);
        searchGrid_->model()->setStatement(dataSearchStatement(text));
    }
}

// ---- reminders ----------------------------------------------------------------------------

QWidget* TDesktopForm::makeReminderPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsWarn"));
    auto* layout = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    today_ = new QRadioButton(QStringLiteral("今日提醒"), page);
    today_->setObjectName(QStringLiteral("rbToday"));
    auto* all = new QRadioButton(QStringLiteral("全部"), page);
    all->setObjectName(QStringLiteral("rbAll"));
    today_->setChecked(true);
    row->addWidget(today_);
    row->addWidget(all);
    row->addStretch();
    layout->addLayout(row);
    warnTitle_ = new QLabel(QStringLiteral("今日提醒"), page);
    warnTitle_->setObjectName(QStringLiteral("lbWarnTitle"));
    layout->addWidget(warnTitle_);
    warnGrid_ = new store::DataGrid(page);
    warnGrid_->setObjectName(QStringLiteral("gridWarn"));
    warnGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    warnGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    warnGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    warnGrid_->model()->setDatabase(db_);
    // Only the WarnTime column gets its own text: the stored moment as hours and minutes, or empty
    // when it cannot be read. Other columns return an empty value.
    warnGrid_->model()->setTextHook([](const store::GridRow& row, const store::GridColumn& column) -> QVariant {
        if (column.field != QLatin1String("WarnTime"))
            return {};
        const Moment when = Moment::fromStored(row.value(QStringLiteral("WarnTime")));
        return when.isNull() ? QString() : when.time().toString(QStringLiteral("HH:mm"));
    });
    // Rows whose State is not 0 are drawn as paused, with a pale background on every column and
    // dark green text from the second column on. Rows with State 0 keep the default look.
    warnGrid_->model()->setCellHook([](const store::GridModel& m, int row, int column, int role) -> QVariant {
        if (m.value(row, QStringLiteral("State")).toInt() == 0)
            return {};
        if (role == Qt::BackgroundRole)
            return QBrush(kPausedBack);
        if (role == Qt::ForegroundRole && column > 0)
            return QBrush(QColor(Qt::green).darker(130));
        return {};
    });
    layout->addWidget(warnGrid_, 1);
    auto* status = new QLabel(QStringLiteral("右键菜单中, 可以增加, 修改和删除提醒."), page);
    status->setObjectName(QStringLiteral("lbWarnStatus"));
    layout->addWidget(status);

    warnMenu_ = new QMenu(this);
    warnMenu_->setObjectName(QStringLiteral("pmWarn"));
    QAction* add = warnMenu_->addAction(QStringLiteral("增加"));
    add->setObjectName(QStringLiteral("WarnAddAction"));
    QAction* del = warnMenu_->addAction(QStringLiteral("删除"));
    del->setObjectName(QStringLiteral("WarnDelAction"));
    QAction* change = warnMenu_->addAction(QStringLiteral("修改"));
    change->setObjectName(QStringLiteral("WarnEditAction"));
    connect(add, &QAction::triggered, this, &TDesktopForm::addReminder);
    connect(del, &QAction::triggered, this, &TDesktopForm::deleteReminder);
    connect(change, &QAction::triggered, this, &TDesktopForm::changeReminder);
    // Delete and change are enabled only when the grid has rows. A selected row is not required
    // here; with none, currentReminder gives 0 and both actions do nothing.
    connect(warnMenu_, &QMenu::aboutToShow, this, [this, del, change] {
        const bool rows = warnGrid_->model()->rowCount() > 0;
        del->setEnabled(rows);
        change->setEnabled(rows);
    });
    warnGrid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(warnGrid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { warnMenu_->popup(warnGrid_->viewport()->mapToGlobal(at)); });
    connect(warnGrid_, &store::DataGrid::rowDoubleClicked, this, [this] { changeReminder(); });
    connect(today_, &QRadioButton::toggled, this, [this](bool on) { showToday(on); });

    // One editor is created and reused for both adding and changing; as a tool window, it stays
    // hidden until needed.
    edit_ = new TWarnInfoEditForm(db_, prompts_, this);
    edit_->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    edit_->hide();
    return page;
}

void TDesktopForm::showToday(bool today) {
    if (today_->isChecked() != today)
        today_->setChecked(today); // comes back here through toggled
    warnTitle_->setText(today ? QStringLiteral("今日提醒") : QStringLiteral("全部提醒"));
    // Columns are set once, on the first show; the hub subscription checks for them before
    // reloading.
    if (warnGrid_->model()->columnCount() == 0)
        warnGrid_->setColumns(reminderColumns());
    reloadReminders();
}

qint64 TDesktopForm::currentReminder() const {
    const int row = warnGrid_->currentIndex().row();
    // 0 stands for no current row; change and delete treat it as nothing to act on.
    return row < 0 ? 0 : warnGrid_->model()->key(row).toLongLong();
}

void TDesktopForm::reloadReminders() {
    // The current key and row are taken before the statement is replaced, so the selection can be
    // restored afterwards.
    const qint64 keep = currentReminder();
    const int keepRow = std::max(0, warnGrid_->currentIndex().row());
    warnGrid_->model()->setDatabase(db_);
    // Today's list uses the clock's date at each reload, so reloading after midnight shows the new
    // day.
    warnGrid_->model()->setStatement(today_->isChecked() ? todayRemindersStatement(db_, clock_().date())
                                                         : allRemindersStatement());
    const int rows = warnGrid_->model()->rowCount();
    int at = -1;
    for (int row = 0; row < rows && at < 0; ++row)
        if (warnGrid_->model()->key(row).toLongLong() == keep)
            at = row;
    // If the kept reminder is gone, the same row is chosen, clamped to the last one. For example,
    // with row 3 current and only 3 rows left, row 2 is selected.
    if (at < 0 && rows > 0)
        at = std::min(keepRow, rows - 1);
    if (at >= 0)
        warnGrid_->setCurrentIndex(warnGrid_->model()->index(at, 0));
}

void TDesktopForm::addReminder() {
    // A new reminder is stamped with the panel's clock, and the editor opens beside the panel's
    // right edge.
    edit_->edit(newReminder(clock_()));
    edit_->move(mapToGlobal(QPoint(width(), 0)));
    edit_->show();
    edit_->raise();
}

void TDesktopForm::changeReminder() {
    const qint64 id = currentReminder();
    // Nothing opens when no row is current or the reminder can no longer be loaded.
    const std::optional<Reminder> r = id == 0 ? std::nullopt : loadReminder(db_, id);
    if (!r)
        return;
    edit_->edit(*r);
    edit_->move(mapToGlobal(QPoint(width(), 0)));
    edit_->show();
    edit_->raise();
}

void TDesktopForm::deleteReminder() {
    const qint64 id = currentReminder();
    // Deletes without asking; the grid is not reloaded here.
    if (id != 0)
        organizer::deleteReminder(db_, id);
}

// ---- desktop and settings -----------------------------------------------------------------

QWidget* TDesktopForm::makeDesktopPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsDesktop"));
    auto* layout = new QVBoxLayout(page);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    auto* model = new QFileSystemModel(page);
    // The model watches the desktop folder, so files added or removed there show up in the view.
    model->setRootPath(folder);
    auto* view = new QListView(page);
    view->setObjectName(QStringLiteral("lvDesktop"));
    view->setModel(model);
    view->setRootIndex(model->index(folder));
    view->setViewMode(QListView::IconMode);
    view->setResizeMode(QListView::Adjust);
    connect(view, &QListView::doubleClicked, this, [this, model](const QModelIndex& index) {
        prompts_.openUrl(QUrl::fromLocalFile(model->filePath(index)).toString());
    });
    layout->addWidget(view, 1);
    auto* styles = new QHBoxLayout;
    auto* icons = new QRadioButton(QStringLiteral("图标"), page);
    icons->setObjectName(QStringLiteral("rbIconView"));
    icons->setChecked(true);
    auto* list = new QRadioButton(QStringLiteral("列表"), page);
    list->setObjectName(QStringLiteral("rbListView"));
    // Only the icons button is connected. The two radio buttons are exclusive siblings, so its
    // toggled signal also fires when the list button is chosen.
    connect(icons, &QRadioButton::toggled, view, [view](bool on) {
        view->setViewMode(on ? QListView::IconMode : QListView::ListMode);
    });
    styles->addWidget(icons);
    styles->addWidget(list);
    styles->addStretch();
    layout->addLayout(styles);
    auto* hidden = new QGroupBox(QStringLiteral("桌面(隐藏)"), page);
    hidden->setObjectName(QStringLiteral("gbDesktopHide"));
    auto* hiddenLayout = new QHBoxLayout(hidden);
    hiddenLayout->addWidget(new QCheckBox(QStringLiteral("桌面图标"), hidden));
    hiddenLayout->addWidget(new QCheckBox(QStringLiteral("任务栏"), hidden));
    hidden->setEnabled(false);
    layout->addWidget(hidden);
    return page;
}

QWidget* TDesktopForm::makeSettingsPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsSettings"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(settingBox(page, db_, QStringLiteral("是否放置最前"), QStringLiteral("cbOnTop"),
                                 QStringLiteral("DestkopIcon"), QStringLiteral("OnTop")));
    auto* autostart = new QCheckBox(QStringLiteral("是否自动启动"), page);
    autostart->setObjectName(QStringLiteral("cbAutoStart"));
    // Autostart is read from and written to the system's autostart setting rather than the
    // database, using the running program's path.
    autostart->setChecked(store::isAutostartEnabled());
    connect(autostart, &QCheckBox::toggled, this, [](bool on) {
        store::setAutostart(on, QCoreApplication::applicationFilePath());
    });
    layout->addWidget(autostart);
    auto* faceRow = new QHBoxLayout;
    faceRow->addWidget(new QLabel(QStringLiteral("软件启动模式："), page));
    auto* face = new QComboBox(page);
    face->setObjectName(QStringLiteral("cbStartFace"));
    face->addItem(QStringLiteral("记账理财"), QStringLiteral("orlisk"));
    face->addItem(QStringLiteral("商品管理"), QStringLiteral("goods"));
    // An unknown stored value falls back to the first entry.
    const int at = face->findData(store::readSetting(db_, QStringLiteral("System"), QStringLiteral("default"),
                                                     QStringLiteral("orlisk")));
    face->setCurrentIndex(at < 0 ? 0 : at);
    // Connected after the initial selection, so opening the page writes nothing.
    connect(face, &QComboBox::currentIndexChanged, this, [this, face] {
        store::writeSetting(db_, QStringLiteral("System"), QStringLiteral("default"), face->currentData().toString());
    });
    faceRow->addWidget(face, 1);
    layout->addLayout(faceRow);
    layout->addWidget(settingBox(page, db_, QStringLiteral("是否显示便利贴"), QStringLiteral("cbShowNotebook"),
                                 QStringLiteral("System"), QStringLiteral("ShowNotebook")));
    layout->addWidget(settingBox(page, db_, QStringLiteral("是否显示桌面图像"), QStringLiteral("cbShowPic"),
                                 QStringLiteral("System"), QStringLiteral("ShowPic")));
    layout->addWidget(settingBox(page, db_, QStringLiteral("提醒时播放声音"), QStringLiteral("cbPlaySound"),
                                 QStringLiteral("Warn"), QStringLiteral("PlaySound")));
    layout->addStretch();
    layout->addWidget(new QLabel(QStringLiteral("屏幕截图快捷键：CTRL+ALT+F2"), page));
    return page;
}

// ---- the panel ----------------------------------------------------------------------------

void TDesktopForm::showPage(Page page) {
    // Opening the reminder page refreshes it through showToday with the current filter, which also
    // sets the grid columns on the first visit.
    pages_->setCurrentIndex(int(page));
    if (page == Page::Reminders)
        showToday(today_->isChecked());
    show();
    raise();
    activateWindow();
}

TDesktopForm::Page TDesktopForm::page() const { return Page(pages_->currentIndex()); }

void TDesktopForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    // Each activation restarts the timer. Losing focus hides the panel only if it has been active
    // for more than a second, the reminder editor is not visible, and no modal dialog is open, so
    // focus moving to the editor or a prompt does not hide it.
    if (isActiveWindow()) {
        activated_.start();
    } else if (activated_.isValid() && activated_.elapsed() > 1000 && !edit_->isVisible() &&
               QApplication::activeModalWidget() == nullptr) {
        hide();
        Q_EMIT hiddenByFocus();
    }
}

} // namespace tavenor::organizer
