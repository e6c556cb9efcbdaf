#pragma once
// TLogCalendar: the calendar view of the 记事 page. One cell per period, each a label and a
// box of 100 × 70 that edits the plan text of its note:
// - day: every day of the chosen day's month in seven columns headed "星期日" … "星期六"
//   (Sunday first, the weekend headings red), a new row at each Sunday, labels "YYYY-MM-DD"
//   in green;
// - week, month, year: 15 cells in rows of 5, from ten weeks, twelve months or ten years
//   before the chosen period.
// An edited cell is saved two seconds after typing stops, when it loses the focus, and when
// the cells are freed; a cell the user cleared clears the plan text (the note goes when its
// facts are empty too). Cells the user did not touch write nothing.

#include "organizer/Diary.h"

#include <QDate>
#include <QList>
#include <QScrollArea>
#include <QSqlDatabase>
#include <QTimer>

class QGridLayout;
class QLabel;
class QPlainTextEdit;

namespace tavenor::store {
class UserPrompts;
}

namespace tavenor::organizer {

class TLogCalendar : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kCellWidth = 100;
    static constexpr int kCellHeight = 70;

    TLogCalendar(const QSqlDatabase& db, store::UserPrompts& prompts, QWidget* parent = nullptr);
    ~TLogCalendar() override;

    // Saves and frees the cells shown, then builds the cells of `kind` around the period that
    // holds `chosen`.
    void build(LogKind kind, const QDate& chosen);
    // Saves the edited cells, then frees them all.
    void clear();
    // Saves the edited cells; false when a save failed (the cell keeps its text).
    bool flush();

    int cellCount() const { return int(cells_.size()); }
    QPlainTextEdit* cellMemo(int i) const { return cells_.at(i).memo; }
    QLabel* cellLabel(int i) const { return cells_.at(i).label; }
    QDate cellDate(int i) const { return cells_.at(i).date; }
    // Row and column of a cell in the grid (the day view's headings are row 0).
    QPair<int, int> cellPosition(int i) const;
    QGridLayout* grid() const { return grid_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Cell {
        QDate date;
        qint64 id = 0;
        QString loaded;
        bool dirty = false;
        QLabel* label = nullptr;
        QPlainTextEdit* memo = nullptr;
        QWidget* frame = nullptr;
    };
    void addCell(const QDate& date, const QString& label, int row, int column);
    bool save(Cell& cell);

    QSqlDatabase db_;
    store::UserPrompts& prompts_;
    LogKind kind_ = LogKind::Day;
    QWidget* panel_;
    QGridLayout* grid_;
    QList<Cell> cells_;
    QList<QWidget*> headings_;
    QTimer autoSave_;
};

} // namespace tavenor::organizer
