/*
 * Builds the income or expense item statistic: a date range, a radio choice of kind and a grid.
 * The grid shows each FinaItemName through itemStatNameText according to the row's FinaItemLevel,
 * and draws level-1 rows bold and green. The button and a click on either radio button load the
 * statement for the checked kind and period, then emit statRan.
 */
#include "uStatItem.h"

#include <QDateEdit>
#include <QFont>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tavenor::reports {

TStatItemTab::TStatItemTab(TStatEnv env, QWidget* parent) : TStatTab(env, QStringLiteral("收支科目统计"), parent) {
    setObjectName(QStringLiteral("tabStatItem"));
    rbStatItemIn_ = new QRadioButton(QStringLiteral("收入"), this);
    rbStatItemIn_->setObjectName(QStringLiteral("rbStatItemIn"));
    rbStatItemIn_->setChecked(true);
    rbStatItemOut_ = new QRadioButton(QStringLiteral("支出"), this);
    rbStatItemOut_->setObjectName(QStringLiteral("rbStatItemOut"));
    btnqry8_ = new QPushButton(QStringLiteral("统计"), this);
    btnqry8_->setObjectName(QStringLiteral("btnqry8"));

    grid_ = makeGrid("DBGridEh12", itemStatColumns());
    // Every column other than FinaItemName gets an empty QVariant, which leaves its text to the
    // model.
    grid_->model()->setTextHook([](const store::GridRow& row, const store::GridColumn& column) -> QVariant {
        if (column.field != QLatin1String("FinaItemName"))
            return {};
        return itemStatNameText(row.value(QStringLiteral("FinaItemLevel")).toInt(),
                                row.value(QStringLiteral("FinaItemName")).toString());
    });
    // Groups bold and green.
    grid_->model()->setCellHook([this](const store::GridModel& m, int row, int, int role) -> QVariant {
        // The hook reads row values only below rowCount; any other row, and every row whose level
        // is not 1, gets no styling.
        if (row >= m.rowCount() || m.value(row, QStringLiteral("FinaItemLevel")).toInt() != 1)
            return {};
        if (role == Qt::ForegroundRole)
            return QColor(0, 128, 0);
        if (role == Qt::FontRole) {
            // The bold font starts from the tab's own font, so its family and size follow the
            // widget.
            QFont bold = font();
            bold.setBold(true);
            return bold;
        }
        return {};
    });

    connect(btnqry8_, &QPushButton::clicked, this, &TStatItemTab::runStat);
    // A radio click runs the statistic at once, so changing the kind needs no button press;
    // clicking the radio button that is already checked runs it again.
    connect(rbStatItemIn_, &QRadioButton::clicked, this, &TStatItemTab::runStat);
    connect(rbStatItemOut_, &QRadioButton::clicked, this, &TStatItemTab::runStat);

    QHBoxLayout* controls = makeDateRange("dt81", "dt82", btnqry8_);
    controls->addSpacing(12);
    controls->addWidget(rbStatItemIn_);
    controls->addWidget(rbStatItemOut_);
    controls->addWidget(btnqry8_);
    controls->addStretch(1);
    addOutputButtons(controls);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(grid_, 1);
}

void TStatItemTab::runStat() {
    if (!loggedIn())
        return;
    // The kind is income when rbStatItemIn is checked, otherwise expense.
    const StatKind kind = rbStatItemIn_->isChecked() ? StatKind::Income : StatKind::Expense;
    grid_->model()->setStatement(itemStatStatement(kind, dtStart_->date(), dtEnd_->date()));
    Q_EMIT statRan();
}

} // namespace tavenor::reports
