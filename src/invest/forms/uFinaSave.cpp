/*
 * The 定期存贷 register page, built on TRegisterPage. The constructor adds the add, delete and
 * schedule controls, declares the grid columns and installs a text hook. The hook shows account
 * names, rate percentages, amounts with their currency and a computed yearly interest. Two caches,
 * for currencies and for account names, are shared between the hook and a totalsChanged handler
 * that refreshes both. Cell edits and memo edits reach storeField, which maps a column name to a
 * SaveField and stores it through setSavingField. scheduleDialog builds a read-only repayment
 * table from loanSchedule for the current loan row.
 */
#include "uFinaSave.h"

#include "invest/LoanSchedule.h"
#include "invest/Savings.h"
#include "ledger/Accounts.h"
#include "ledger/forms/uFinaInfoSelect.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tavenor::invest {

namespace {

// Used by the cell-colour rule for the type and amount columns of loan rows.
const QColor kLoanColour(Qt::red);
// Used by the cell-colour rule for the type and amount columns of every non-loan row.
const QColor kDepositColour(Qt::blue);

// Returns a freshly loaded currency cache on each call. It serves both the initial state and every
// later refresh.
ledger::CurrencyCache currenciesOf(const QSqlDatabase& db) {
    ledger::CurrencyCache c;
    c.load(db);
    return c;
}

} // namespace

TFinaSavePage::TFinaSavePage(TInvestEnv env, QWidget* parent)
    : TRegisterPage(std::move(env), QStringLiteral("SaveMemo"), store::DataKind::Savings, parent) {
    setObjectName(QStringLiteral("TFinaSavePage"));
    grid_->setObjectName(QStringLiteral("gridFinaSave"));
    add_ = new QPushButton(QStringLiteral("增加"), this);
    add_->setObjectName(QStringLiteral("btnAdd"));
    delete_ = new QPushButton(QStringLiteral("删除"), this);
    delete_->setObjectName(QStringLiteral("btnDelete"));
    auto* rates = new QLabel(QStringLiteral("<a href=\"#\">最新银行利率</a>"), this);
    rates->setObjectName(QStringLiteral("lnkBankRate"));
    months_ = new QSpinBox(this);
    months_->setObjectName(QStringLiteral("edtMonths"));
    // The loan term for the repayment schedule, from 1 to kMaxLoanMonths months, starting at 12.
    months_->setRange(1, kMaxLoanMonths);
    months_->setValue(12);
    months_->setSuffix(QStringLiteral(" 个月"));
    method_ = new QComboBox(this);
    method_->setObjectName(QStringLiteral("cbxRepayMethod"));
    method_->addItems({kEqualPayment, kEqualPrincipal});
    schedule_ = new QPushButton(QStringLiteral("还款计划"), this);
    schedule_->setObjectName(QStringLiteral("btnSchedule"));
    buttons_->addWidget(add_);
    buttons_->addWidget(delete_);
    buttons_->addWidget(rates);
    buttons_->addStretch();
    buttons_->addWidget(new QLabel(QStringLiteral("贷款期限:"), this));
    buttons_->addWidget(months_);
    buttons_->addWidget(method_);
    buttons_->addWidget(schedule_);

    using store::ColumnKind;
    grid_->setColumns(
        {{QStringLiteral("ID"), QStringLiteral("ID"), ColumnKind::Int, {}, 40, false},
         {QStringLiteral("FinaID"), QStringLiteral("账户"), ColumnKind::Text, {}, 110},
         {QStringLiteral("SaveType"), QStringLiteral("存贷"), ColumnKind::Text, {}, 50},
         {QStringLiteral("SaveName"), QStringLiteral("名称"), ColumnKind::Text, {}, 110},
         {QStringLiteral("SaveRate"), QStringLiteral("年利率(%)"), ColumnKind::Number, {}, 70},
         {QStringLiteral("SaveAmt"), QStringLiteral("金额"), ColumnKind::Money, {}, 110},
         {QStringLiteral("SaveBeginDate"), QStringLiteral("开始日期"), ColumnKind::Date, {}, 90},
         {QStringLiteral("SaveInterest"), QStringLiteral("年利息"), ColumnKind::Money, {}, 90}});
    // Held by shared_ptr so that the text hook and the totalsChanged handler work on the same two
    // caches.
    auto currencies = std::make_shared<ledger::CurrencyCache>(currenciesOf(env_.db));
    auto accountNames = std::make_shared<QHash<int, QString>>();
    grid_->model()->setTextHook([currencies, accountNames, this](const store::GridRow& row,
                                                                 const store::GridColumn& column) -> QVariant {
        const QString field = column.field;
        // Account names are looked up once per id and then kept. A missing account caches an empty
        // name, so the database is not asked again until the cache is cleared.
        if (field == QLatin1String("FinaID")) {
            const int finaId = row.value(field).toInt();
            if (!accountNames->contains(finaId)) {
                const auto a = ledger::findAccount(env_.db, finaId);
                accountNames->insert(finaId, a ? a->name : QString());
            }
            return accountNames->value(finaId);
        }
        if (field == QLatin1String("SaveRate"))
            return ratePercentText(row.value(field).toDouble());
        if (field == QLatin1String("SaveAmt"))
            return currencies->withName(Money::fromVariant(row.value(field)),
                                        row.value(QStringLiteral("CurType")).toInt());
        // SaveInterest has no stored value. It is recomputed from the row's amount and rate and
        // shown with two decimals.
        if (field == QLatin1String("SaveInterest"))
            return saveInterest(Money::fromVariant(row.value(QStringLiteral("SaveAmt"))),
                                row.value(QStringLiteral("SaveRate")).toDouble())
                .toString(2);
        // An empty variant for the other columns leaves their text to the model.
        return {};
    });
    grid_->setCellColour([](const store::GridModel& m, int row, int column) {
        const QString field = m.columns()[column].field;
        // Only the type and amount cells are coloured. An invalid QColor leaves the other cells
        // with their default colour.
        if (field != QLatin1String("SaveType") && field != QLatin1String("SaveAmt"))
            return QColor();
        return m.value(row, QStringLiteral("SaveType")).toString() == kLoan ? kLoanColour
                                                                            : kDepositColour;
    });
    grid_->model()->setTotalsRule(savingsTotalsRule());
    // The fixed flag makes the delegate's combo box non-editable, so the type can only be chosen
    // from the list.
    delegate_->setPickList(QStringLiteral("SaveType"), {kDeposit, kLoan}, true);
    delegate_->setPickList(QStringLiteral("SaveName"), saveNameList());
    // The account cell opens no in-grid editor. Double-clicking it runs chooseAccount instead.
    delegate_->setChooser(QStringLiteral("FinaID"),
                          [this](const QModelIndex& at) { chooseAccount(at.row()); });
    // ID and SaveInterest are missing from this list, so they are never edited. The memo is saved
    // through postMemo.
    setEditable({QStringLiteral("FinaID"), QStringLiteral("SaveType"), QStringLiteral("SaveName"),
                 QStringLiteral("SaveRate"), QStringLiteral("SaveAmt"),
                 QStringLiteral("SaveBeginDate")});
    store::GridStatement statement = savingsStatement();
    // The interest column is computed by the page; the statement carries a place for it.
    statement.sql = QStringLiteral("select *, 0 as SaveInterest from dFinaSave");
    grid_->model()->setStatement(statement);
    // Each recomputation of the totals drops both caches, so renamed accounts and changed
    // currencies appear on the next paint.
    connect(grid_->model(), &store::GridModel::totalsChanged, this,
            [currencies, accountNames, this] {
                *currencies = currenciesOf(env_.db);
                accountNames->clear();
            });

    connect(add_, &QPushButton::clicked, this, &TFinaSavePage::addRow);
    connect(delete_, &QPushButton::clicked, this, &TFinaSavePage::deleteRow);
    connect(schedule_, &QPushButton::clicked, this, &TFinaSavePage::showSchedule);
    connect(rates, &QLabel::linkActivated, this, [this] {
        if (env_.openRatePage)
            env_.openRatePage();
    });
    updateTotals();
}

// A field missing from the table maps to a default-constructed SaveField. The returned message is
// empty when the value was accepted.
QString TFinaSavePage::storeField(qint64 id, const QString& field, const QString& text) {
    static const QHash<QString, SaveField> fields = {
        {QStringLiteral("FinaID"), SaveField::Account},
        {QStringLiteral("SaveType"), SaveField::Type},
        {QStringLiteral("SaveName"), SaveField::Name},
        {QStringLiteral("SaveRate"), SaveField::Rate},
        {QStringLiteral("SaveAmt"), SaveField::Amount},
        {QStringLiteral("SaveBeginDate"), SaveField::Date},
        {QStringLiteral("SaveMemo"), SaveField::Memo}};
    return setSavingField(env_.db, id, fields.value(field), text).message;
}

void TFinaSavePage::chooseAccount(int row) {
    // The row is checked against the model, because the chooser is invoked from a queued call
    // after the grid may have changed.
    if (!env_.accountPicker || row < 0 || row >= grid_->model()->rowCount())
        return;
    const qint64 id = grid_->model()->key(row).toLongLong();
    // Any open account of the four types; a whole type is no account.
    const std::optional<ledger::TFinaPick> pick =
        env_.accountPicker->choose(ledger::TFinaPickerConfig{}, grid_);
    // The pick is taken only when its kind is "2"; a cancelled picker or any other kind is
    // ignored. The row is reloaded only when the store accepts the account.
    if (!pick || pick->kind != QLatin1String("2"))
        return;
    const QString refusal = storeField(id, QStringLiteral("FinaID"), QString::number(pick->id));
    if (!refusal.isEmpty())
        env_.prompts.warn(refusal);
    else
        reload();
}

void TFinaSavePage::updateTotals() {
    // Loads the currencies fresh on each call rather than reading the cached copy used by the text
    // hook.
    totals_->setText(
        savingTotalsText(savingTotals(grid_->model()->totalsGroups(), currenciesOf(env_.db))));
}

void TFinaSavePage::rowsChanged(bool hasRows) {
    // With no rows there is nothing to delete, edit or schedule.
    delete_->setEnabled(hasRows);
    grid_->setEnabled(hasRows);
    schedule_->setEnabled(hasRows);
}

void TFinaSavePage::addRow() {
    // Saves any pending memo before the new row is added and the reload moves the selection.
    postMemo();
    const SaveStart start = saveStart(env_.db, currentId(), env_.currentAccount());
    // The new row starts from values taken from the current row and the current account, dated
    // today. showAdded selects the row and opens its editor.
    showAdded(addSaving(env_.db, start, {}, QDate::currentDate()));
}

void TFinaSavePage::deleteRow() {
    deleteCurrent(kMsgDeleteSaving, [this](qint64 id) { deleteSaving(env_.db, id); });
}

void TFinaSavePage::showSchedule() {
    // Runs modally. The unique_ptr destroys the dialog when the call returns.
    if (const std::unique_ptr<QDialog> dialog = scheduleDialog())
        dialog->exec();
}

std::unique_ptr<QDialog> TFinaSavePage::scheduleDialog() {
    const std::optional<qint64> id = currentId();
    // With no current row, nothing happens and no message is shown.
    const std::optional<SaveRow> row = id ? findSaving(env_.db, *id) : std::nullopt;
    if (!row)
        return nullptr;
    if (row->saveType != kLoan) {
        env_.prompts.warn(kMsgScheduleLoansOnly);
        return nullptr;
    }
    // The method comes from method_, which holds only the two repay methods, before it is
    // dereferenced. A row with no valid start date is scheduled from today.
    const RepaySchedule s = loanSchedule(
        row->saveAmt, row->saveRate, months_->value(), *repayMethodOf(method_->currentText()),
        row->beginDate.isValid() ? row->beginDate : QDate::currentDate());
    if (!s.ok()) {
        env_.prompts.warn(s.message);
        return nullptr;
    }
    // Parented to the page, but owned by the returned unique_ptr, which deletes it.
    auto owned = std::make_unique<QDialog>(this);
    QDialog& dialog = *owned;
    dialog.setObjectName(QStringLiteral("TLoanScheduleForm"));
    dialog.setWindowTitle(QStringLiteral("还款计划 - %1").arg(method_->currentText()));
    auto* layout = new QVBoxLayout(&dialog);
    // One row for each period plus a final 合计 row.
    auto* table = new QTableWidget(int(s.lines.size()) + 1, 6, &dialog);
    table->setObjectName(QStringLiteral("gridSchedule"));
    table->setHorizontalHeaderLabels({QStringLiteral("期数"), QStringLiteral("还款日"),
                                      QStringLiteral("还款额"), QStringLiteral("本金"),
                                      QStringLiteral("利息"), QStringLiteral("剩余本金")});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto put = [table](int r, int c, const QString& text) {
        auto* item = new QTableWidgetItem(text);
        // Columns 2 and after hold amounts and are right-aligned.
        if (c >= 2)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table->setItem(r, c, item);
    };
    for (int r = 0; r < s.lines.size(); ++r) {
        const RepayLine& l = s.lines[r];
        put(r, 0, QString::number(l.period));
        put(r, 1, l.date.toString(QStringLiteral("yyyy-MM-dd")));
        put(r, 2, l.payment.toString(2));
        put(r, 3, l.principal.toString(2));
        put(r, 4, l.interest.toString(2));
        put(r, 5, l.balance.toString(2));
    }
    // The totals row fills only the label and the three summed amounts. The date and the remaining
    // principal stay empty.
    const int last = int(s.lines.size());
    put(last, 0, QStringLiteral("合计"));
    put(last, 2, s.payment.toString(2));
    put(last, 3, s.principal.toString(2));
    put(last, 4, s.interest.toString(2));
    layout->addWidget(table);
    dialog.resize(560, 420);
    return owned;
}

} // namespace tavenor::invest
