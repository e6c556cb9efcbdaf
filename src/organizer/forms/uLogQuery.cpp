/*
 * Runs the diary search into a stay-on-top grid and reports each new current row through
 * rowMoved(). run() stores the trimmed text and makes the first row current. Diary changes from
 * the hub call requery(), which reloads the statement and puts the cursor back on the row with the
 * same key, or on the first row if that key is gone. quiet_ keeps the moves inside requery() from
 * emitting, and shownId_ drops a move to the row already reported, so one reload emits at most
 * once.
 */
#include "uLogQuery.h"

#include "organizer/Diary.h"
#include "store/ChangeHub.h"
#include "store/forms/DataGrid.h"

#include <QItemSelectionModel>
#include <QVBoxLayout>

namespace tavenor::organizer {

TLogQueryForm::TLogQueryForm(const QSqlDatabase& db, store::ChangeHub& hub, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), db_(db) {
    setObjectName(QStringLiteral("LogQueryForm"));
    setWindowTitle(QStringLiteral("记事查询结果"));
    resize(260, 420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    grid_ = new store::DataGrid(this);
    grid_->setObjectName(QStringLiteral("gridLogQuery"));
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->model()->setDatabase(db_);
    grid_->setColumns(searchColumns());
    // Every cell's text comes from searchCellText() with the column's field and the row's LogType
    // and LogDate, so the type and date columns show their display forms.
    grid_->model()->setTextHook([](const store::GridRow& row, const store::GridColumn& column) -> QVariant {
        const QString field = column.field;
        return searchCellText(field, row.value(QStringLiteral("LogType")).toInt(),
                              row.value(QStringLiteral("LogDate")));
    });
    layout->addWidget(grid_);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { currentMoved(); });
    hub.subscribe(this, store::DataKind::Diary, [this](const store::DataChange&) {
        // text_ starts null and stays so until run() sets it, so diary changes before the first
        // search reload nothing.
        if (!text_.isNull())
            requery();
    });
}

qint64 TLogQueryForm::currentId() const {
    const int row = grid_->currentIndex().row();
    // Having no current row (row -1) gives 0, which currentMoved() ignores.
    return row < 0 ? 0 : grid_->model()->key(row).toLongLong();
}

void TLogQueryForm::run(const QString& text) {
    text_ = text.trimmed();
    shownId_ = -1; // the first row is news even when it is the row shown before
    grid_->model()->setDatabase(db_);
    grid_->model()->setStatement(searchStatement(text_));
    if (grid_->model()->rowCount() > 0)
        grid_->setCurrentIndex(grid_->model()->index(0, 0));
    show();
    raise();
}

void TLogQueryForm::requery() {
    // The key is read before the reload, which may reorder or drop rows.
    const qint64 keep = currentId();
    // Suppresses rowMoved while the cursor is set back; the single currentMoved() call at the end
    // reports the outcome.
    quiet_ = true;
    grid_->model()->setStatement(searchStatement(text_));
    int at = -1;
    for (int row = 0; row < grid_->model()->rowCount() && at < 0; ++row)
        if (grid_->model()->key(row).toLongLong() == keep)
            at = row;
    // If the kept row is gone, or there was none (key 0), the first row becomes current; an empty
    // result sets no index.
    if (at < 0 && grid_->model()->rowCount() > 0)
        at = 0;
    if (at >= 0)
        grid_->setCurrentIndex(grid_->model()->index(at, 0));
    quiet_ = false;
    currentMoved();
}

void TLogQueryForm::currentMoved() {
    if (quiet_)
        return;
    const qint64 id = currentId();
    // For example, a reload that keeps row 42 current finds shownId_ already 42 and emits nothing;
    // id 0 means there is no row.
    if (id == shownId_ || id == 0)
        return;
    shownId_ = id;
    Q_EMIT rowMoved(id);
}

} // namespace tavenor::organizer
