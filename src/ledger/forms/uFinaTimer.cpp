/*
 * Builds the window of scheduled income and expense: a read-only grid of schedules with buttons to
 * add, edit, delete and close. Adding and editing go to the shared TFinaTimerEditForm, and the
 * list is reloaded when the editor's saved signal returns a schedule id, whose row is then
 * selected. Each row keeps its schedule id in the type column under Qt::UserRole, which currentId
 * reads back, 0 meaning no row. The grid and the edit and delete buttons start disabled, and
 * refreshList enables them only when rows exist.
 */
#include "uFinaTimer.h"

#include "uFinaTimerEdit.h"
#include "ledger/Schedules.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tavenor::ledger {

namespace {
// Type and amount cells are blue when finaItemType is 1, red for any other value.
const QColor kIncomeColour(Qt::blue);
const QColor kExpenseColour(Qt::red);
// The order must match the header labels and the cells list in refreshList; ColumnCount sizes the
// grid.
enum Column { ColType, ColItem, ColAccount, ColAmount, ColRule, ColParam, ColumnCount };
} // namespace

TFinaTimerForm::TFinaTimerForm(TLedgerEnv env, store::UserPrompts& prompts,
                               TFinaTimerEditForm& editor, QWidget* parent)
    : QWidget(parent), env_(env), prompts_(prompts), editor_(editor) {
    setObjectName(QStringLiteral("TFinaTimerForm"));
    setWindowTitle(QStringLiteral("定期收支"));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("定期收支管理"), this);
    heading->setObjectName(QStringLiteral("lbTitle"));
    QFont big = heading->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    heading->setFont(big);
    layout->addWidget(heading);
    auto* explain = new QLabel(QStringLiteral("定期收支管理, 可以让经常固定发生的收支自动记账. "
                                              "如每月固定工资, 固定上班公交等等."),
                               this);
    explain->setObjectName(QStringLiteral("lbExplain"));
    explain->setWordWrap(true);
    layout->addWidget(explain);

    grid_ = new QTableWidget(0, ColumnCount, this);
    grid_->setObjectName(QStringLiteral("gridFinaTimer"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("类型"), QStringLiteral("收支项目"),
                                      QStringLiteral("账户"), QStringLiteral("金额"),
                                      QStringLiteral("方式"), QStringLiteral("参数")});
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(grid_, 1);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { editCurrent(); });

    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* text, const char* name) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    // 1 opens the editor for income, 2 for expense.
    connect(button("增加收入", "btnAddGet"), &QPushButton::clicked, this, [this] { openEditor(1); });
    connect(button("增加支出", "btnAddPay"), &QPushButton::clicked, this, [this] { openEditor(2); });
    btnEdit_ = button("修改", "btnEdit");
    connect(btnEdit_, &QPushButton::clicked, this, &TFinaTimerForm::editCurrent);
    btnDelete_ = button("删除", "btnDelete");
    connect(btnDelete_, &QPushButton::clicked, this, &TFinaTimerForm::deleteCurrent);
    auto* close = button("关闭", "btnClose");
    connect(close, &QPushButton::clicked, this, [this] {
        // The editor is hidden too, so it doesn't stay open once its list has gone.
        editor_.hide();
        hide();
        Q_EMIT closed();
    });
    buttons->addStretch();
    layout->addLayout(buttons);

    // Message 1224: the editor saved, the list follows.
    connect(&editor_, &TFinaTimerEditForm::saved, this, [this](qint64 id) {
        refreshList();
        // refreshList has already reselected the old row; this moves the selection onto the saved
        // schedule, which for a new one is a row not there before.
        for (int r = 0; r < grid_->rowCount(); ++r)
            if (grid_->item(r, ColType)->data(Qt::UserRole).toLongLong() == id)
                grid_->selectRow(r);
    });
    // Empty until opened: the window is made before the data file is upgraded and logged into.
    grid_->setEnabled(false);
    btnEdit_->setEnabled(false);
    btnDelete_->setEnabled(false);
}

void TFinaTimerForm::refreshList() {
    // The current schedule's id, so the same schedule is reselected by id after the rows are
    // rebuilt.
    const qint64 keep = currentId();
    const QList<ScheduleRow> rows = listSchedules(env_.db);
    grid_->setRowCount(int(rows.size()));
    // Row 0 is the default when rows exist; -1 leaves nothing selected on an empty list.
    int current = rows.isEmpty() ? -1 : 0;
    for (int r = 0; r < rows.size(); ++r) {
        const ScheduleRow& s = rows[r];
        // The amount is shown with two decimals, for example 1500 as "1500.00".
        const QStringList cells{s.typeText(), s.finaItemName, s.finaName, s.occurBal.toString(2),
                                s.ruleText(), s.paramText()};
        for (int c = 0; c < ColumnCount; ++c) {
            auto* cell = new QTableWidgetItem(cells[c]);
            if (c == ColType || c == ColAmount)
                cell->setForeground(s.finaItemType == 1 ? kIncomeColour : kExpenseColour);
            if (c == ColAmount)
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid_->setItem(r, c, cell);
        }
        // The id sits on the type cell only; currentId and the saved handler read it from there.
        grid_->item(r, ColType)->setData(Qt::UserRole, s.id);
        if (s.id == keep)
            current = r;
    }
    if (current >= 0)
        grid_->selectRow(current);
    // An empty list disables the grid and both buttons again.
    const bool any = !rows.isEmpty();
    grid_->setEnabled(any);
    btnEdit_->setEnabled(any);
    btnDelete_->setEnabled(any);
}

qint64 TFinaTimerForm::currentId() const {
    const int r = grid_->currentRow();
    // No current row, a row past the end or a missing cell all count as no schedule.
    if (r < 0 || r >= grid_->rowCount() || !grid_->item(r, ColType))
        return 0;
    return grid_->item(r, ColType)->data(Qt::UserRole).toLongLong();
}

void TFinaTimerForm::openEditor(int finaItemType) {
    editor_.openNew(finaItemType);
    // editorOpened tells the owner the editor is up so it can show it.
    Q_EMIT editorOpened();
}

void TFinaTimerForm::editCurrent() {
    const qint64 id = currentId();
    if (id == 0)
        return;
    if (editor_.openEdit(id))
        Q_EMIT editorOpened();
    else
        refreshList();
}

void TFinaTimerForm::deleteCurrent() {
    const qint64 id = currentId();
    // No row means no question; a declined question deletes nothing.
    if (id == 0 || !prompts_.ask(kMsgScheduleDeleteQuestion))
        return;
    deleteSchedule(env_.db, id);
    refreshList();
}

} // namespace tavenor::ledger
