/*
 * A popup that lists a DataGrid's columns in a four-column QTableWidget, one row per model column
 * in model order. The popup reads the field, the stored title, the current header text and the
 * hidden state from the grid. save writes each row's check box back to the grid column with the
 * same index. newTitles reads the typed titles for the caller. showAndWait keeps the caller
 * waiting in a local event loop until the popup hides, and hideEvent emits hidden on every hide.
 */
#include "uCustInfoSet.h"

#include "DataGrid.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace tavenor::store {

namespace {
// These values are the table's column indexes, in the same order as the header labels set below.
enum Column { FieldColumn, OldTextColumn, NewTextColumn, ShownColumn };
}

TCustInfoSetForm::TCustInfoSetForm(DataGrid* grid, const QString& group, QWidget* parent)
    : QWidget(parent, Qt::Popup), grid_(grid), group_(group) {
    setObjectName(QStringLiteral("frmCustInfoSet"));
    setWindowTitle(QStringLiteral("设置列属性"));
    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel(QStringLiteral("设置列属性"), this);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    layout->addWidget(caption);

    const QList<GridColumn>& columns = grid->model()->columns();
    grid2_ = new QTableWidget(int(columns.size()), 4, this);
    grid2_->setObjectName(QStringLiteral("gridCustInfoField"));
    grid2_->setHorizontalHeaderLabels({QStringLiteral("字段名"), QStringLiteral("原标题"),
                                       QStringLiteral("新标题"), QStringLiteral("显示")});
    grid2_->verticalHeader()->hide();
    for (int c = 0; c < columns.size(); ++c) {
        auto* field = new QTableWidgetItem(columns[c].field);
        field->setFlags(Qt::ItemIsEnabled);
        grid2_->setItem(c, FieldColumn, field);
        auto* old = new QTableWidgetItem(columns[c].title);
        old->setFlags(Qt::ItemIsEnabled);
        grid2_->setItem(c, OldTextColumn, old);
        // The new title starts as the model's current header text, so a group that has already
        // been renamed shows its present names.
        grid2_->setItem(c, NewTextColumn, new QTableWidgetItem(grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()));
        auto* shown = new QTableWidgetItem;
        shown->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        shown->setCheckState(grid->isColumnHidden(c) ? Qt::Unchecked : Qt::Checked);
        grid2_->setItem(c, ShownColumn, shown);
    }
    // Without a group, typed titles would have nowhere to go, so the column is hidden and
    // newTitles returns nothing.
    grid2_->setColumnHidden(NewTextColumn, group_.isEmpty());
    grid2_->resizeColumnsToContents();
    layout->addWidget(grid2_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* btnSave = new QPushButton(QStringLiteral("保存"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    auto* btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // Hiding after saving is what ends showAndWait's loop.
    connect(btnSave, &QPushButton::clicked, this, [this] {
        save();
        hide();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::hide);
    resize(360, 380);
}

void TCustInfoSetForm::save() {
    // Row c was built from grid column c, so the rows and the grid's columns must still correspond
    // when this runs.
    for (int c = 0; c < grid2_->rowCount(); ++c)
        grid_->setColumnShown(c, grid2_->item(c, ShownColumn)->checkState() == Qt::Checked);
}

QHash<QString, QString> TCustInfoSetForm::newTitles() const {
    QHash<QString, QString> titles;
    if (group_.isEmpty())
        return titles;
    // Every field is returned, including fields whose title was left unchanged.
    for (int c = 0; c < grid2_->rowCount(); ++c)
        titles.insert(grid2_->item(c, FieldColumn)->text(), grid2_->item(c, NewTextColumn)->text());
    return titles;
}

void TCustInfoSetForm::showAndWait(const QPoint& at, const bool& closing) {
    // at is in the parent's coordinates; without a parent it is taken as a screen position.
    move(parentWidget() ? parentWidget()->mapToGlobal(at) : at);
    show();
    QEventLoop loop;
    QTimer poll;
    // The timer checks every 100 ms, so the popup hides within about that time after closing turns
    // true. The hide call after the loop makes sure the popup is gone even when closing caused the
    // quit.
    connect(&poll, &QTimer::timeout, &loop, [this, &loop, &closing] {
        if (!isVisible() || closing)
            loop.quit();
    });
    poll.start(100);
    loop.exec();
    hide();
}

void TCustInfoSetForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    Q_EMIT hidden();
}

void TCustInfoSetForm::mousePressEvent(QMouseEvent* event) {
    // A press outside the popup goes to QWidget, which closes a Qt::Popup window.
    if (!rect().contains(event->position().toPoint())) {
        QWidget::mousePressEvent(event); // a press outside closes the popup
        return;
    }
    // Remembers where the press landed relative to the window's corner, so mouseMoveEvent can move
    // the window while keeping that same offset.
    dragFrom_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TCustInfoSetForm::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - dragFrom_);
}

} // namespace tavenor::store
