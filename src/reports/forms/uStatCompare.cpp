/*
 * Builds the 收支对比分析 tab: a date range with a 统计 button over one grid and a totals label. runStat()
 * does nothing before login. Otherwise it opens compareStatement for the two dates and reads the
 * footer sums of AmtGet and AmtPay as income and expense. It writes compareSumText of the period
 * and both sums into the label, then emits statRan.
 */
#include "uStatCompare.h"

#include "ledger/BusinessTypes.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavenor::reports {

TStatCompareTab::TStatCompareTab(TStatEnv env, QWidget* parent)
    : TStatTab(env, QStringLiteral("收支对比分析"), parent) {
    setObjectName(QStringLiteral("tabStat0"));
    btnqry5_ = new QPushButton(QStringLiteral("统计"), this);
    btnqry5_->setObjectName(QStringLiteral("btnqry5"));
    lbStat0Sum_ = new QLabel(this);
    lbStat0Sum_->setObjectName(QStringLiteral("lbStat0Sum"));
    lbStat0Sum_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    grid_ = makeGrid("gridStat0", compareColumns());
    // The FinaItemType column shows businessTypeText of its number, or an empty text for a null
    // value; every other column gets an empty QVariant from the hook.
    grid_->model()->setTextHook([](const store::GridRow& row, const store::GridColumn& column) -> QVariant {
        if (column.field != QLatin1String("FinaItemType"))
            return {};
        const QVariant v = row.value(QStringLiteral("FinaItemType"));
        return v.isNull() ? QString() : ledger::businessTypeText(v.toInt());
    });
    connect(btnqry5_, &QPushButton::clicked, this, &TStatCompareTab::runStat);

    QHBoxLayout* controls = makeDateRange("dt51", "dt52", btnqry5_);
    controls->addWidget(btnqry5_);
    controls->addStretch(1);
    addOutputButtons(controls);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(grid_, 1);
    layout->addWidget(lbStat0Sum_);
}

void TStatCompareTab::runStat() {
    if (!loggedIn())
        return;
    const QDate from = dtStart_->date(), to = dtEnd_->date();
    store::GridModel* m = grid_->model();
    m->setStatement(compareStatement(from, to));
    const Money income = Money::fromVariant(m->footerValue(m->columnOf(QStringLiteral("AmtGet"))));
    const Money expense = Money::fromVariant(m->footerValue(m->columnOf(QStringLiteral("AmtPay"))));
    lbStat0Sum_->setText(compareSumText(from, to, income, expense));
    Q_EMIT statRan();
}

} // namespace tavenor::reports
