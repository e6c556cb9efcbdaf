/*
 * Builds the month or year statistic tab from one class, with the month_ flag choosing its names,
 * its grid columns and the month list. runStat reads the year and account from the combos' item
 * data and, in month mode, the selected month, then loads the matching statement and emits
 * statRan. enterPage refills the account combo on every visit to the page. The print subtitle
 * names the chosen account.
 */
#include "uStatPeriod.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavenor::reports {

TStatPeriodTab::TStatPeriodTab(TStatEnv env, bool month, QWidget* parent)
    : TStatTab(env, month ? QStringLiteral("月份收支统计") : QStringLiteral("年度收支统计"), parent), month_(month) {
    setObjectName(month ? QStringLiteral("tabMonthStat") : QStringLiteral("tabYearStat"));
    cbYear_ = new QComboBox(this);
    cbYear_->setObjectName(month ? QStringLiteral("cbYear") : QStringLiteral("cbYear2"));
    const QStringList years = statYearItems();
    for (int i = 0; i < years.size(); ++i)
        cbYear_->addItem(years[i], 2005 + i);
    const int thisYear = cbYear_->findData(QDate::currentDate().year());
    // When the current year is not among the items, the last item is chosen instead.
    cbYear_->setCurrentIndex(thisYear >= 0 ? thisYear : cbYear_->count() - 1);
    cbFinaInfo_ = new QComboBox(this);
    cbFinaInfo_->setObjectName(month ? QStringLiteral("cbFinaInfo2") : QStringLiteral("cbFinaInfo3"));
    cbFinaInfo_->setMinimumContentsLength(8);
    // fillAccounts blocks the combo's signals, so this fill and the later refills in enterPage
    // never start a statistic through the connection on currentIndexChanged.
    fillAccounts(cbFinaInfo_, true);
    btnStat_ = new QPushButton(QStringLiteral("统计"), this);
    btnStat_->setObjectName(month ? QStringLiteral("btnMonthStat") : QStringLiteral("btnYearStat"));
    grid_ = makeGrid(month ? "DBGridEh6" : "DBGridEh7", periodStatColumns(month));

    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("年份"), this));
    controls->addWidget(cbYear_);
    controls->addWidget(new QLabel(QStringLiteral("账户"), this));
    controls->addWidget(cbFinaInfo_);
    controls->addWidget(btnStat_);
    controls->addStretch(1);
    addOutputButtons(controls);
    auto* right = new QVBoxLayout;
    right->addLayout(controls);
    right->addWidget(grid_, 1);
    auto* layout = new QHBoxLayout(this);
    if (month) {
        listMonth_ = new QListWidget(this);
        listMonth_->setObjectName(QStringLiteral("listMonth"));
        listMonth_->addItems(statMonthItems());
        // Row month−1 is selected, so January is row 0 and March is row 2.
        listMonth_->setCurrentRow(QDate::currentDate().month() - 1);
        listMonth_->setFixedWidth(listMonth_->fontMetrics().horizontalAdvance(QStringLiteral("12月")) + 40);
        layout->addWidget(listMonth_);
        connect(listMonth_, &QListWidget::itemClicked, this, [this] { runStat(); });
        // In month mode the year reacts to activated, which fires only when the user picks an
        // item. The year mode reacts to any index change.
        connect(cbYear_, &QComboBox::activated, this, [this] { runStat(); });
    } else {
        connect(cbYear_, &QComboBox::currentIndexChanged, this, [this] { runStat(); });
    }
    connect(cbFinaInfo_, &QComboBox::currentIndexChanged, this, [this] { runStat(); });
    connect(btnStat_, &QPushButton::clicked, this, &TStatPeriodTab::runStat);
    layout->addLayout(right, 1);
}

void TStatPeriodTab::enterPage() { fillAccounts(cbFinaInfo_, true); }

void TStatPeriodTab::runStat() {
    if (!loggedIn())
        return;
    const int year = cbYear_->currentData().toInt();
    // With "所有" chosen, the id is 0, the value fillAccounts gives that item.
    const int finaId = cbFinaInfo_->currentData().toInt();
    if (month_) {
        const QListWidgetItem* item = listMonth_->currentItem();
        // Without a selected month nothing is loaded and statRan is not emitted.
        if (!item)
            return;
        // monthOfItem turns the list item's text into the month number the statement needs.
        grid_->model()->setStatement(monthStatStatement(year, monthOfItem(item->text()), finaId));
    } else {
        grid_->model()->setStatement(yearStatStatement(year, finaId));
    }
    Q_EMIT statRan();
}

// Unlike the other tabs, this subtitle names the account shown in the combo instead of a period.
QString TStatPeriodTab::printSubtitle() const { return QStringLiteral(" 账户:") + cbFinaInfo_->currentText(); }

} // namespace tavenor::reports
