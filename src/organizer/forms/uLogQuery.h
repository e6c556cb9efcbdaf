#pragma once
// TLogQueryForm: "记事查询结果", the tool window of the diary's search. It stays on top and lists
// the found notes in the shared grid (columns "类型" and "日期" in their display forms). Moving
// to another row tells the 记事 page through rowMoved(); the list follows every change of the
// diary (the change hub) and keeps its current row while that row is there.

#include <QPointer>
#include <QSqlDatabase>
#include <QWidget>

namespace tavenor::store {
class ChangeHub;
class DataGrid;
} // namespace tavenor::store

namespace tavenor::organizer {

class TLogQueryForm : public QWidget {
    Q_OBJECT
public:
    TLogQueryForm(const QSqlDatabase& db, store::ChangeHub& hub, QWidget* parent = nullptr);

    // Runs the search of `text` (trimmed; "%" and "_" as typed) and shows the window.
    void run(const QString& text);
    store::DataGrid* grid() const { return grid_; }
    // The ID of the current row; 0 when none.
    qint64 currentId() const;

Q_SIGNALS:
    void rowMoved(qint64 id);

private:
    void requery();
    void currentMoved();

    QSqlDatabase db_;
    store::DataGrid* grid_;
    QString text_;
    qint64 shownId_ = 0;
    bool quiet_ = false;
};

} // namespace tavenor::organizer
