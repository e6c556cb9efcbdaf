/*
 * Builds the journal tab. It has two DataGrids, one for each JournalStyle, stacked so that only
 * the current style's grid shows. Above them sit the style buttons, a quick-view menu and combo, a
 * date range, a business-group combo, an account combo, a counter-account combo and an
 * own-accounts check box. Every filter change goes through filterChanged into runJournal, which
 * may set the dates from a quick view, builds a JournalFilter, runs the current grid's statement
 * again, selects the earlier row again by its identity and updates the totals label. The quiet_
 * flag blocks that path while code sets the controls itself.
 */
#include "uFinaLog.h"

#include "ledger/BalanceEngine.h"
#include "ledger/BusinessTypes.h"
#include "store/forms/uCustInfoSet.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavenor::reports {

namespace {

// This message shows for any menu action that has no handler registered.
const QString kComingSoon = QStringLiteral("该功能正在建设中，敬请期待。");
// This is the item data of the "all" entries; currentFilter turns it, like empty data, into
// account id 0.
const QString kAllValue = QStringLiteral("%");

// CellColour::None gives a default-constructed, invalid QColor.
QColor colourOf(CellColour c) {
    switch (c) {
    case CellColour::Blue:
        return QColor(Qt::blue);
    case CellColour::Red:
        return QColor(Qt::red);
    case CellColour::Green:
        return QColor(0, 128, 0);
    case CellColour::None:
        break;
    }
    return {};
}

// The grid of a style: its columns, texts, colours and totals.
store::DataGrid* makeGrid(const char* name, JournalStyle style, store::SettingsFile* settings,
                          const QSqlDatabase& db, QWidget* parent) {
    auto* grid = new store::DataGrid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setSettings(settings);
    grid->model()->setDatabase(db);
    grid->model()->setTotalsRule(journalTotalsRule());
    grid->setColumns(journalColumns(style));
    // Only FinaItemType and FinaTypeID get computed text; for every other field the hook returns
    // an empty QVariant.
    grid->model()->setTextHook([style](const store::GridRow& row, const store::GridColumn& column) -> QVariant {
        const QString& field = column.field;
        if (field == QLatin1String("FinaItemType"))
            return journalTypeText(style, row.value(QStringLiteral("ShowType")), row.value(QStringLiteral("SpeciID")));
        if (field == QLatin1String("FinaTypeID")) {
            const QVariant v = row.value(field);
            // A null account type gives an empty string instead of a type text.
            return v.isNull() ? QString() : ledger::accountTypeText(v.toInt());
        }
        return {};
    });
    grid->setCellColour([style](const store::GridModel& m, int row, int column) {
        // The field lookup reads values of this row only when journalCellColour asks for them.
        return colourOf(journalCellColour(style, m.columns()[column].field,
                                          [&](const QString& f) { return m.value(row, f); }));
    });
    return grid;
}

} // namespace

TFinaLogPage::TFinaLogPage(TJournalEnv env, QWidget* parent) : QWidget(parent), env_(env) {
    setObjectName(QStringLiteral("tabFinaLog"));
    buildControls();
    buildMenu();
    // Hub changes go through reloadView, which waits for the first run and defers work while the
    // page is hidden.
    if (env_.hub)
        env_.hub->subscribe(this,
                            store::DataKind::Batches | store::DataKind::Accounts | store::DataKind::Items |
                                store::DataKind::Currencies,
                            [this](const store::DataChange&) { reloadView(); });
}

void TFinaLogPage::buildControls() {
    rbFinaStyle_ = new QRadioButton(QStringLiteral("账户风格"), this);
    rbFinaStyle_->setObjectName(QStringLiteral("rbFinaStyle"));
    rbFinaStyle_->setChecked(true);
    rbBusiStyle_ = new QRadioButton(QStringLiteral("业务风格"), this);
    rbBusiStyle_->setObjectName(QStringLiteral("rbBusiStyle"));
    // The group keeps the two style buttons exclusive; setStyle checks one of them under quiet_.
    auto* styles = new QButtonGroup(this);
    styles->addButton(rbFinaStyle_);
    styles->addButton(rbBusiStyle_);
    connect(rbFinaStyle_, &QRadioButton::toggled, this, [this](bool on) {
        // setStyle checks the button itself with quiet_ set, so this handler does not call
        // setStyle a second time.
        if (on && !quiet_)
            setStyle(JournalStyle::Account);
    });
    connect(rbBusiStyle_, &QRadioButton::toggled, this, [this](bool on) {
        if (on && !quiet_)
            setStyle(JournalStyle::Business);
    });

    cbFinaLog_ = new QComboBox(this);
    cbFinaLog_->setObjectName(QStringLiteral("cbFinaLog"));
    for (int i = 0; i < quickViewItems().size(); ++i)
        cbFinaLog_->addItem(quickViewItems()[i], QString::number(i + 1));
    // The combo stays hidden but still holds the current quick-view tag; the menu button changes
    // it through chooseQuickView.
    cbFinaLog_->hide();
    connect(cbFinaLog_, &QComboBox::currentIndexChanged, this, [this] { filterChanged(cbFinaLog_); });

    RzMenuButton1_ = new QToolButton(this);
    RzMenuButton1_->setObjectName(QStringLiteral("RzMenuButton1"));
    RzMenuButton1_->setText(QStringLiteral("快捷一览"));
    RzMenuButton1_->setPopupMode(QToolButton::InstantPopup);
    auto* quickMenu = new QMenu(RzMenuButton1_);
    quickMenu->setObjectName(QStringLiteral("pmQuickView"));
    for (int i = 0; i < quickViewMenu().size(); ++i)
        connect(quickMenu->addAction(quickViewMenu()[i]), &QAction::triggered, this,
                [this, i] { chooseQuickView(i + 1); });
    RzMenuButton1_->setMenu(quickMenu);

    auto dateEdit = [this](const char* name) {
        auto* d = new QDateEdit(QDate::currentDate(), this);
        d->setObjectName(QString::fromLatin1(name));
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        // A date edit is passed as the caller; any caller other than cbFinaLog_ runs with
        // kFilterTag.
        connect(d, &QDateEdit::dateChanged, this, [this, d] { filterChanged(d); });
        return d;
    };
    dtAcct1_ = dateEdit("dtAcct1");
    dtAcct2_ = dateEdit("dtAcct2");

    cbFinaItemAcct_ = new QComboBox(this);
    cbFinaItemAcct_->setObjectName(QStringLiteral("cbFinaItemAcct"));
    for (const BusinessGroup& g : businessGroups())
        cbFinaItemAcct_->addItem(g.caption);
    connect(cbFinaItemAcct_, &QComboBox::currentIndexChanged, this, [this] { filterChanged(cbFinaItemAcct_); });
    cbFinaInfoAcct_ = new QComboBox(this);
    cbFinaInfoAcct_->setObjectName(QStringLiteral("cbFinaInfoAcct"));
    cbFinaInfoAcct_->setMinimumWidth(110);
    connect(cbFinaInfoAcct_, &QComboBox::currentIndexChanged, this, [this] { filterChanged(cbFinaInfoAcct_); });
    cbFinaInfoAcct2_ = new QComboBox(this);
    cbFinaInfoAcct2_->setObjectName(QStringLiteral("cbFinaInfoAcct2"));
    cbFinaInfoAcct2_->setMinimumWidth(110);
    cbFinaInfoAcct2_->hide();
    connect(cbFinaInfoAcct2_, &QComboBox::currentIndexChanged, this, [this] { filterChanged(cbFinaInfoAcct2_); });
    // The account combos are filled under quiet_, so filling them starts no run.
    fillAccountCombos();
    cbOnlyMyAcct_ = new QCheckBox(QStringLiteral("只显示自己账户"), this);
    cbOnlyMyAcct_->setObjectName(QStringLiteral("cbOnlyMyAcct"));
    // The check box is no filter control of the run routine: it takes effect with the next run.
    connect(cbOnlyMyAcct_, &QCheckBox::toggled, this, [this] {
        // A run happens at once only after a first run. The caller is picked from the last tag, so
        // a quick-view tag is applied again, dates included.
        if (!quiet_ && lastTag_ != 0)
            runJournal(lastTag_ == kFilterTag ? static_cast<QObject*>(cbFinaItemAcct_) : cbFinaLog_);
    });

    lbFinaBatchSum_ = new QLabel(this);
    lbFinaBatchSum_->setObjectName(QStringLiteral("lbFinaBatchSum"));
    lbFinaBatchSum_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Long totals (several currencies, every kind of business) wrap instead of widening the window.
    lbFinaBatchSum_->setWordWrap(true);

    gridFinaBatch_ = makeGrid("gridFinaBatch", JournalStyle::Account, env_.settings, env_.db, this);
    gridBusiBatch_ = makeGrid("gridBusiBatch", JournalStyle::Business, env_.settings, env_.db, this);
    for (store::DataGrid* grid : {gridFinaBatch_, gridBusiBatch_}) {
        connect(grid, &store::DataGrid::rowDoubleClicked, this,
                [this](int, const QPoint& at) { popupMenu(at); });
        connect(grid, &store::DataGrid::pictureClicked, this, [this](int row, const QPoint& at) {
            // detailRequested is emitted only when the grid now on screen has rows.
            if (currentGrid()->model()->rowCount() > 0)
                Q_EMIT detailRequested(row, at);
        });
    }

    for (store::DataGrid* grid : {gridFinaBatch_, gridBusiBatch_})
        grid->horizontalHeader()->setStretchLastSection(true); // the columns follow the window
    // Account names of any length: the combos keep their width, the list shows the whole name.
    for (QComboBox* combo : {cbFinaLog_, cbFinaItemAcct_, cbFinaInfoAcct_, cbFinaInfoAcct2_}) {
        // Each combo keeps a width of at least four characters, however long the account names in
        // its list are.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(4);
    }

    auto* filters = new QHBoxLayout;
    filters->addWidget(rbFinaStyle_);
    filters->addWidget(rbBusiStyle_);
    filters->addSpacing(8);
    filters->addWidget(RzMenuButton1_);
    filters->addWidget(cbFinaLog_);
    filters->addSpacing(8);
    filters->addWidget(new QLabel(QStringLiteral("日期:"), this));
    filters->addWidget(dtAcct1_);
    filters->addWidget(new QLabel(QStringLiteral("至"), this));
    filters->addWidget(dtAcct2_);
    // The kind and account filters get a row of their own, so both styles fit a 1024-pixel
    // window beside the side bar.
    auto* accountFilters = new QHBoxLayout;
    accountFilters->addWidget(cbFinaItemAcct_);
    accountFilters->addWidget(cbFinaInfoAcct_);
    accountFilters->addWidget(cbFinaInfoAcct2_);
    accountFilters->addWidget(cbOnlyMyAcct_);
    accountFilters->addStretch();
    filters->addStretch();
    // The account grid is at index 0 and the business grid at index 1; callers switch with
    // setCurrentWidget, so the order does not matter.
    grids_ = new QStackedLayout;
    grids_->addWidget(gridFinaBatch_);
    grids_->addWidget(gridBusiBatch_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(filters);
    layout->addLayout(accountFilters);
    layout->addLayout(grids_, 1);
    layout->addWidget(lbFinaBatchSum_);
}

void TFinaLogPage::buildMenu() {
    pmFinaLog_ = new QMenu(this);
    pmFinaLog_->setObjectName(QStringLiteral("pmFinaLog"));
    auto item = [this](const char* name, const char* caption) {
        QAction* a = pmFinaLog_->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        // Actions are kept by object name so that popupMenu can enable or disable them.
        actions_.insert(a->objectName(), a);
        connect(a, &QAction::triggered, this, [this, name = a->objectName()] {
            // The handler is looked up when the action is triggered, so handlers set after
            // buildMenu take effect too.
            if (auto handler = handlers_.value(name))
                handler();
            else
                env_.prompts.info(kComingSoon);
        });
    };
    item("FinaLogEditAction", "修改");
    item("FinaLogDelBackAction", "删除");
    pmFinaLog_->addSeparator();
    item("FinaLogBackOutAction", "借出归还");
    item("FinaLogBackInAction", "借入归还");
    item("FinaLogSetPaidAction", "设为已还款");
    pmFinaLog_->addSeparator();
    item("FinaLogEditBalAction", "调整余额");
    item("FinaLogRecalcAction", "重算余额");
    pmFinaLog_->addSeparator();
    item("FinaLogImportAction", "导入");
    item("FinaLogExportAction", "导出");
    item("FinaLogPrintAction", "打印");
    item("FinaLogColumnAction", "设置列");

    setActionHandler(QStringLiteral("FinaLogRecalcAction"), [this] {
        // The hub tells every view, this journal included, of the balances written.
        ledger::RecalcAllBal(env_.db);
    });
    setActionHandler(QStringLiteral("FinaLogExportAction"),
                     [this] { currentGrid()->exportRows(cbFinaLog_->currentText(), env_.prompts); });
    setActionHandler(QStringLiteral("FinaLogPrintAction"), [this] {
        const QString subtitle = QStringLiteral("账户：") + cbFinaInfoAcct_->currentText() +
                                 QStringLiteral(" 从") + dtAcct1_->date().toString(QStringLiteral("yyyy-MM-dd")) +
                                 QStringLiteral("到") + dtAcct2_->date().toString(QStringLiteral("yyyy-MM-dd"));
        // The picture column is no part of a printed page.
        store::DataGrid* grid = currentGrid();
        // The picture column's earlier visibility is saved so that it can be restored after
        // printing.
        const bool pictureShown = !grid->isColumnHidden(0);
        grid->setColumnHidden(0, true);
        grid->printRows(QStringLiteral("当前记账数据"), subtitle, env_.prompts);
        grid->setColumnHidden(0, !pictureShown);
    });
    setActionHandler(QStringLiteral("FinaLogColumnAction"), [this] { showColumnSettings(); });
}

void TFinaLogPage::setActionHandler(const QString& name, std::function<void()> handler) {
    // insert replaces any handler already set under the same name.
    handlers_.insert(name, std::move(handler));
}

void TFinaLogPage::popupMenu(const QPoint& globalPos) {
    const bool hasRows = currentGrid()->model()->rowCount() > 0;
    // Edit, delete and adjust-balance are enabled only when the current grid has rows; the other
    // actions stay enabled.
    for (const char* name : {"FinaLogEditAction", "FinaLogDelBackAction", "FinaLogEditBalAction"})
        actions_.value(QString::fromLatin1(name))->setEnabled(hasRows);
    // menuOpening is emitted before the menu shows; popup itself returns at once.
    Q_EMIT menuOpening();
    pmFinaLog_->popup(globalPos);
}

void TFinaLogPage::showColumnSettings() {
    // When the environment has no closing flag, this false constant is passed in its place.
    static const bool notClosing = false;
    auto* popup = new store::TCustInfoSetForm(currentGrid(), QString(), this);
    popup->showAndWait(QPoint(50, 30), env_.closing ? *env_.closing : notClosing);
    // The form is deleted later, once showAndWait has returned.
    popup->deleteLater();
}

void TFinaLogPage::fillAccountCombos() {
    // The previous quiet_ state is saved and restored, so a caller that was already quiet stays
    // quiet.
    const bool wasQuiet = quiet_;
    quiet_ = true;
    for (QComboBox* combo : {cbFinaInfoAcct_, cbFinaInfoAcct2_}) {
        // The account the user chose stays chosen while it is listed: a visit of the page (an
        // entry window opening, 修改) keeps the journal's filter.
        const QVariant chosen = combo->currentData();
        combo->clear();
        combo->addItem(combo == cbFinaInfoAcct_ ? QStringLiteral("所有账户") : QStringLiteral("所有对方"),
                       kAllValue);
        for (const ledger::AccountRow& a : env_.dicts.dicFinaInfo)
            combo->addItem(a.name, QString::number(a.finaId));
        // findData returns -1 when the chosen account is no longer listed, and max then picks the
        // "all" entry at index 0.
        combo->setCurrentIndex(std::max(0, combo->findData(chosen)));
    }
    quiet_ = wasQuiet;
}

void TFinaLogPage::setSettings(store::SettingsFile* settings) {
    env_.settings = settings;
    for (store::DataGrid* grid : {gridFinaBatch_, gridBusiBatch_}) {
        grid->setSettings(settings);
        // The layout is restored from the new settings file just set on each grid.
        grid->restoreLayout();
    }
}

void TFinaLogPage::openAfterLogin() {
    // The controls are reset without starting runs; the explicit run that follows uses the first
    // quick-view item, tag 1.
    quiet_ = true;
    rbFinaStyle_->setChecked(true);
    cbFinaLog_->setCurrentIndex(0);
    quiet_ = false;
    style_ = JournalStyle::Account;
    cbFinaInfoAcct2_->hide();
    grids_->setCurrentWidget(gridFinaBatch_);
    runJournal(cbFinaLog_);
}

// Runs the view on screen again (after a posting, an edit, a deletion): the user's filter stays
// as it is, and the row that was current stays current where it still is listed.
void TFinaLogPage::refresh() { runJournal(lastTag_ == kFilterTag ? static_cast<QObject*>(cbFinaItemAcct_) : cbFinaLog_); }

void TFinaLogPage::reloadView() {
    if (lastTag_ == 0)
        return; // not open yet: the first run reads what is there
    if (!isVisible()) {
        // While hidden, the change is only marked; enterPage runs the view again on the next
        // visit.
        rebuildPending_ = true;
        return;
    }
    rebuildPending_ = false;
    refresh();
}

void TFinaLogPage::enterPage() {
    // A visit also runs the view when the model has never been opened.
    if (!currentGrid()->model()->isOpen() || rebuildPending_) {
        rebuildPending_ = false;
        refresh();
    }
    // The combos are filled again on every visit, keeping each chosen account that is still
    // listed.
    fillAccountCombos();
}

void TFinaLogPage::setStyle(JournalStyle style) {
    style_ = style;
    // quiet_ stops the radio button's toggled handler from calling setStyle again.
    quiet_ = true;
    (style == JournalStyle::Account ? rbFinaStyle_ : rbBusiStyle_)->setChecked(true);
    quiet_ = false;
    grids_->setCurrentWidget(currentGrid());
    // The counter-account combo is shown only in the business style.
    cbFinaInfoAcct2_->setVisible(style == JournalStyle::Business);
    runJournal(cbFinaLog_);
}

void TFinaLogPage::chooseQuickView(int view) {
    if (view < 1 || view > cbFinaLog_->count())
        return;
    // QComboBox emits currentIndexChanged only when the index actually changes.
    if (cbFinaLog_->currentIndex() == view - 1)
        filterChanged(cbFinaLog_); // the change handler runs also for the same entry
    else
        cbFinaLog_->setCurrentIndex(view - 1);
}

void TFinaLogPage::filterChanged(QObject* caller) {
    // Changes that code makes itself under quiet_ start no run.
    if (quiet_)
        return;
    Q_EMIT filterChanging();
    runJournal(caller);
}

store::DataGrid* TFinaLogPage::currentGrid() const {
    return style_ == JournalStyle::Account ? gridFinaBatch_ : gridBusiBatch_;
}

int TFinaLogPage::currentRow() const {
    const QModelIndex i = currentGrid()->currentIndex();
    return i.isValid() ? i.row() : -1;
}

QVariant TFinaLogPage::currentValue(const QString& field) const {
    const int row = currentRow();
    return row < 0 ? QVariant() : currentGrid()->model()->value(row, field);
}

void TFinaLogPage::resetCombos() {
    cbFinaInfoAcct_->setCurrentIndex(0);
    cbFinaInfoAcct2_->setCurrentIndex(0);
    cbFinaItemAcct_->setCurrentIndex(0);
}

JournalFilter TFinaLogPage::currentFilter(int tag) const {
    JournalFilter f;
    f.tag = tag;
    f.from = dtAcct1_->date();
    f.to = dtAcct2_->date();
    // An index of -1 (no item) is clamped to group 0.
    f.group = std::max(0, cbFinaItemAcct_->currentIndex());
    const QString account = cbFinaInfoAcct_->currentData().toString();
    // Empty data or "%" means no account filter and becomes 0; any other value is read as an
    // account id.
    f.finaId = account.isEmpty() || account == kAllValue ? 0 : account.toInt();
    const QString corp = cbFinaInfoAcct2_->currentData().toString();
    f.corpFinaId = corp.isEmpty() || corp == kAllValue ? 0 : corp.toInt();
    f.onlyMyAccounts = cbOnlyMyAcct_->isChecked();
    return f;
}

void TFinaLogPage::runJournal(QObject* caller) {
    // Only cbFinaLog_ yields its own item tag, so a third quick view gives tag 3; every other
    // caller gives kFilterTag.
    const int tag = caller == cbFinaLog_ ? cbFinaLog_->currentData().toInt() : kFilterTag;
    store::DataGrid* grid = currentGrid();
    // The current row and its identity are taken before the statement replaces the model's rows.
    const int row = grid->model()->rowCount() > 0 ? currentRow() : -1;
    const QStringList identity = rowIdentity(row);

    // Quick views set the date edits (and reset the combos) without running again.
    const QDate today = QDate::currentDate();
    // quiet_ stops dateChanged from calling filterChanged while the quick view writes the dates.
    quiet_ = true;
    // Only tags 1 to 5 set the dates; kFilterTag and other tags keep the dates the user entered.
    if (tag >= 1 && tag <= 5) {
        const QuickViewDates shown = quickViewDates(tag, today);
        dtAcct2_->setDate(shown.end);
        dtAcct1_->setDate(shown.start);
        if (shown.resetsFilters)
            resetCombos();
    }
    quiet_ = false;

    // lastTag_ is set before the run; refresh, reloadView and the check box read it to repeat this
    // kind of run.
    lastTag_ = tag;
    grid->model()->setDatabase(env_.db); // the connection of this run (the file may be reopened)
    grid->model()->setStatement(journalStatement(style_, currentFilter(tag), today));
    const int rows = grid->model()->rowCount();
    if (rows > 0)
        grid->selectRow(row < 0 ? 0 : rowOf(identity, std::min(row, rows - 1)));
    updateTotals();
    Q_EMIT journalRan();
}

// What tells a journal row from the others across runs: its batch, business or goods bill and
// its type (the row number moves when postings come before it).
QStringList TFinaLogPage::rowIdentity(int row) const {
    QStringList identity;
    const store::GridModel* m = currentGrid()->model();
    if (row < 0 || row >= m->rowCount())
        return identity;
    for (const char* field : {"BatchNo", "SpeciID", "GoodsBatchID", "FinaItemType", "FinaID"})
        identity << m->value(row, QString::fromLatin1(field)).toString();
    return identity;
}

int TFinaLogPage::rowOf(const QStringList& identity, int near) const {
    if (identity.isEmpty())
        return near;
    const int rows = currentGrid()->model()->rowCount();
    // The row moves by the postings before it: looked for close to where it was.
    for (int d = 0; d <= 500; ++d)
        for (int r : {near - d, near + d})
            if (r >= 0 && r < rows && rowIdentity(r) == identity)
                return r;
    return near;
}

void TFinaLogPage::updateTotals() {
    const store::GridModel* m = currentGrid()->model();
    // An empty grid clears the totals label instead of showing zero totals.
    lbFinaBatchSum_->setText(m->rowCount() > 0 ? journalTotalsText(m->totalsGroups(), env_.dicts.currencies)
                                               : QString());
}

} // namespace tavenor::reports
