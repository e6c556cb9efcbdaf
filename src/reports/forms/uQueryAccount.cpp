/*
 * Provides the account-change query tab: an account field, a text filter, a date range and a grid
 * with a detail grid and a totals line. The account field is a read-only line edit. Its arrow
 * action, or a left click on it, opens the shared picker, and the chosen type or account is stored
 * in account_ and runs the query at once. statement builds the query from account_, the text
 * filter and the two dates. prepareRun shows the account-name column only when
 * accountColumnShown(account_) asks for it. updateTotals and printSubtitle supply the totals text
 * and the print subtitle for the base tab.
 */
#include "uQueryAccount.h"

#include "ledger/forms/uFinaInfoSelect.h"
#include "uBatchDetailGrid.h"

#include <QAction>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>

namespace tavenor::reports {

TQueryAccountTab::TQueryAccountTab(TQueryEnv env, ledger::TFinaInfoSelectForm* picker, QWidget* parent)
    : TQueryTab(env, QStringLiteral("账户变动查询"), parent), picker_(picker) {
    setObjectName(QStringLiteral("tabQueryAccount"));
    // The field starts with the all-accounts text, and it can only be changed through
    // chooseAccount or setAccount.
    cbFinaInfo_ = new QLineEdit(kAllAccountsText, this);
    cbFinaInfo_->setObjectName(QStringLiteral("cbFinaInfo"));
    cbFinaInfo_->setReadOnly(true);
    cbFinaInfo_->setMinimumWidth(120);
    cbFinaInfo_->installEventFilter(this);
    QAction* open = cbFinaInfo_->addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    open->setObjectName(QStringLiteral("actFinaInfoPick"));
    connect(open, &QAction::triggered, this, &TQueryAccountTab::chooseAccount);
    edQrMemo_ = new QLineEdit(this);
    edQrMemo_->setObjectName(QStringLiteral("edQrMemo"));
    edQrMemo_->setMinimumWidth(120);
    connect(edQrMemo_, &QLineEdit::returnPressed, this, &TQueryAccountTab::runQuery);

    QPushButton* btnqry1 = makeQueryButton("btnqry1");
    grid_ = makeGrid("DBGridEh1", accountChangeColumns());
    grid_->model()->setTextHook(businessTypeTextHook());
    // Each cell's colour depends only on its column's field, through amountColour; the row is
    // ignored.
    grid_->setCellColour([](const store::GridModel& m, int, int column) {
        return cellColour(amountColour(m.columns()[column].field));
    });
    makeDetailGrid("DBGridEh8");
    makeTotalsLabel("lbQuery1Sum");
    // Run once here so the account-name column already matches the starting account_ before any
    // query.
    prepareRun(); // the "账户" column of the start state

    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("账户"), this));
    controls->addWidget(cbFinaInfo_);
    controls->addWidget(new QLabel(QStringLiteral("项目名、说明、备注"), this));
    controls->addWidget(edQrMemo_);
    controls->addLayout(makeDateRange("dt11", "dt12", btnqry1));
    controls->addWidget(btnqry1);
    controls->addStretch(1);
    addOutputButtons(controls);
    auto* grids = new QSplitter(Qt::Vertical, this);
    grids->addWidget(grid_);
    grids->addWidget(detailGrid());
    grids->setStretchFactor(0, 3);
    grids->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(grids, 1);
    layout->addWidget(totalsLabel());
}

void TQueryAccountTab::setAccount(const AccountChoice& choice, const QString& text) {
    account_ = choice;
    cbFinaInfo_->setText(text);
    // Choosing an account runs the query immediately, without waiting for the query button.
    runQuery();
}

void TQueryAccountTab::chooseAccount() {
    if (!picker_)
        return;
    ledger::TFinaPickerConfig config;
    // Whole account types can be picked as well as single accounts; a cancelled pick returns
    // nothing and leaves the current choice.
    config.allowWholeType = true;
    const std::optional<ledger::TFinaPick> pick = picker_->choose(config, cbFinaInfo_);
    if (!pick)
        return;
    // The code takes a pick of kind "1" as a type and turns its id into a type choice; any other
    // kind is taken as a single account id.
    if (pick->kind == QLatin1String("1"))
        setAccount({kChoiceType, choiceTypeOfPickerItem(pick->id)}, pick->name);
    else
        setAccount({kChoiceAccount, pick->id}, pick->name);
}

bool TQueryAccountTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cbFinaInfo_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        chooseAccount();
        // The release is consumed, so the read-only line edit does nothing more with it; other
        // buttons and events go to the base class.
        return true;
    }
    return TQueryTab::eventFilter(watched, event);
}

store::GridStatement TQueryAccountTab::statement() const {
    // The text filter is passed untrimmed here, while printSubtitle trims it.
    return accountChangeStatement({account_, edQrMemo_->text(), dtStart_->date(), dtEnd_->date()});
}

void TQueryAccountTab::prepareRun() {
    const int column = grid_->model()->columnOf(QStringLiteral("FinaName"));
    const bool shown = accountColumnShown(account_);
    // Only toggle when the current state differs from the wanted one: a hidden column (true) with
    // shown wanted (true) gets shown, and otherwise nothing changes.
    if (grid_->isColumnHidden(column) == shown)
        grid_->setColumnShown(column, shown);
}

// The totals are computed from the rows the grid model holds after the run.
void TQueryAccountTab::updateTotals() { totalsLabel()->setText(changeTotalsText(changeTotals(*grid_->model()))); }

QString TQueryAccountTab::printSubtitle() const {
    QString subtitle = QStringLiteral("账户：") + cbFinaInfo_->text() + periodSubtitle();
    const QString text = edQrMemo_->text().trimmed();
    // The text filter appears in the subtitle only when it is not blank after trimming.
    if (!text.isEmpty())
        subtitle += QStringLiteral(" 查询内容：") + text;
    return subtitle;
}

} // namespace tavenor::reports
