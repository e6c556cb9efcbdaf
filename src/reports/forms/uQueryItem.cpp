/*
 * Builds the 指定科目查询 tab: an item combo, a date range, a 说明 text field and a query button over one
 * result grid and a totals label, with no detail grid. choices_ mirrors the combo entry by entry,
 * so the combo's index picks the ItemChoice that statement() passes to itemQueryStatement along
 * with the dates and the text. refillItems() reloads both the combo and choices_ from the
 * database, once at construction and again at each enterPage(). updateTotals() changes the label
 * only when itemQuerySumText returns a text.
 */
#include "uQueryItem.h"

#include "reports/AccountQueries.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tavenor::reports {

TQueryItemTab::TQueryItemTab(TQueryEnv env, QWidget* parent) : TQueryTab(env, kItemQueryCaption, parent) {
    setObjectName(QStringLiteral("tabQueryItem"));
    cbFinaItem_ = new QComboBox(this);
    cbFinaItem_->setObjectName(QStringLiteral("cbFinaItem"));
    cbFinaItem_->setMinimumContentsLength(10);
    edQrMemo2_ = new QLineEdit(this);
    edQrMemo2_->setObjectName(QStringLiteral("edQrMemo2"));
    QPushButton* btnqry2 = makeQueryButton("btnqry2");
    grid_ = makeGrid("DBGridEh2", itemQueryColumns());
    grid_->setCellColour([](const store::GridModel& m, int, int column) {
        return cellColour(amountColour(m.columns()[column].field));
    });
    makeTotalsLabel("lbQuery2Sum");
    // The first fill happens before the signals are connected, so it runs no query.
    refillItems();
    connect(cbFinaItem_, &QComboBox::currentIndexChanged, this, &TQueryItemTab::runQuery);
    connect(edQrMemo2_, &QLineEdit::returnPressed, this, &TQueryItemTab::runQuery);

    QHBoxLayout* controls = makeDateRange("dt21", "dt22", btnqry2);
    controls->insertWidget(0, new QLabel(QStringLiteral("科目"), this));
    controls->insertWidget(1, cbFinaItem_);
    controls->addWidget(new QLabel(QStringLiteral("说明"), this));
    controls->addWidget(edQrMemo2_, 1);
    controls->addWidget(btnqry2);
    addOutputButtons(controls);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(grid_, 1);
    layout->addWidget(totalsLabel());
}

void TQueryItemTab::refillItems() {
    // Refilling is no choice of the user: it runs nothing.
    const QSignalBlocker quiet(cbFinaItem_);
    // The old index is kept where it still fits: index 5 over a refilled list of three entries
    // becomes 2, and -1 before the first fill becomes 0.
    const int position = cbFinaItem_->currentIndex();
    choices_ = itemChoices(env_.db);
    cbFinaItem_->clear();
    for (const ItemChoice& c : choices_)
        cbFinaItem_->addItem(c.text);
    cbFinaItem_->setCurrentIndex(std::clamp(position, 0, int(choices_.size()) - 1));
}

void TQueryItemTab::enterPage() { refillItems(); }

store::GridStatement TQueryItemTab::statement() const {
    const int at = cbFinaItem_->currentIndex();
    // An index outside choices_, such as -1 for an empty combo, falls back to a default
    // ItemChoice.
    const ItemChoice item = at >= 0 && at < choices_.size() ? choices_[at] : ItemChoice{};
    return itemQueryStatement(item, dtStart_->date(), dtEnd_->date(), edQrMemo2_->text());
}

void TQueryItemTab::updateTotals() {
    const store::GridModel& m = *grid_->model();
    const auto text = itemQuerySumText(m.rowCount(), Money::fromVariant(m.footerValue(m.columnOf(QStringLiteral("AmtGet2")))),
                                       Money::fromVariant(m.footerValue(m.columnOf(QStringLiteral("AmtPay2")))));
    // When itemQuerySumText gives no text, the label keeps what it showed before.
    if (text)
        totalsLabel()->setText(*text);
}

QString TQueryItemTab::printSubtitle() const {
    return itemQuerySubtitle(cbFinaItem_->currentText(), dtStart_->date(), dtEnd_->date(), edQrMemo2_->text());
}

} // namespace tavenor::reports
