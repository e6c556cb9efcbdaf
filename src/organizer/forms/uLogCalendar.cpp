/*
 * Builds and keeps the grid of note cells for the calendar view. build() frees the old cells
 * through clear(), then lays out headings and cells, filling each box with the plan text loadNote
 * reads for its period. Each box's edits mark its Cell dirty and restart the single-shot
 * two-second timer. The timer, a box losing focus, clear() and the destructor all end in save(),
 * which writes only dirty cells with savePlan and keeps the returned id for the next write. A
 * failed write warns through the prompts and leaves the cell dirty for a later try.
 */
#include "uLogCalendar.h"

#include "store/Database.h"
#include "store/UserPrompts.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace tavenor::organizer {

namespace {

const QString kMsgSaveFailed = QStringLiteral("数据库操作出现错误！");

// Week labels read as the first day's month.day, a dash, then the same for six days later, so a
// period from month 3, day 3 reads "3.3-3.9".
QString cellLabelText(LogKind kind, const QDate& d) {
    switch (kind) {
    case LogKind::Day: return d.toString(QStringLiteral("yyyy-MM-dd"));
    case LogKind::Week: {
        const QDate sunday = d.addDays(6);
        return QStringLiteral("%1.%2-%3.%4").arg(d.month()).arg(d.day()).arg(sunday.month()).arg(sunday.day());
    }
    case LogKind::Month: return QStringLiteral("%1年%2月").arg(d.year()).arg(d.month());
    case LogKind::Year: return QStringLiteral("%1年").arg(d.year());
    }
    return {};
}

} // namespace

TLogCalendar::TLogCalendar(const QSqlDatabase& db, store::UserPrompts& prompts, QWidget* parent)
    : QScrollArea(parent), db_(db), prompts_(prompts) {
    setObjectName(QStringLiteral("scrollCalendar"));
    setWidgetResizable(true);
    panel_ = new QWidget;
    panel_->setObjectName(QStringLiteral("panelCalendar"));
    auto* outer = new QVBoxLayout(panel_);
    outer->setContentsMargins(4, 4, 4, 4);
    grid_ = new QGridLayout;
    // Seven cells of 100 fit the page beside the choosers.
    grid_->setHorizontalSpacing(2);
    grid_->setVerticalSpacing(4);
    outer->addLayout(grid_);
    outer->addStretch(1);
    setWidget(panel_);
    // Single shot and restarted by every edit, so it fires two seconds after the last keystroke,
    // not every two seconds while the user types.
    autoSave_.setSingleShot(true);
    autoSave_.setInterval(2000);
    connect(&autoSave_, &QTimer::timeout, this, [this] { flush(); });
}

TLogCalendar::~TLogCalendar() {
    // Saves only while the connection is open; with a closed database the edits are not written.
    if (db_.isOpen())
        flush();
}

void TLogCalendar::build(LogKind kind, const QDate& chosen) {
    // clear() saves the old cells first, so switching kind or period never loses typed text; kind_
    // is set only after it, so those saves still use the old kind.
    clear();
    kind_ = kind;
    const QDate start = periodStart(kind, chosen);
    if (kind == LogKind::Day) {
        static const char* const names[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
        for (int c = 0; c < 7; ++c) {
            auto* heading = new QLabel(QString::fromUtf8(names[c]), panel_);
            heading->setObjectName(QStringLiteral("lbWeekday%1").arg(c));
            heading->setAlignment(Qt::AlignCenter);
            if (c == 0 || c == 6)
                heading->setStyleSheet(QStringLiteral("color: red;"));
            grid_->addWidget(heading, 0, c);
            headings_ << heading;
        }
        // Only the month of the chosen period is laid out, from its 1st for as long as the month
        // stays the same.
        const QDate first(start.year(), start.month(), 1);
        int row = 1;
        for (QDate d = first; d.month() == first.month(); d = d.addDays(1)) {
            // Qt numbers Monday 1 to Sunday 7, so % 7 puts Sunday in column 0 and Saturday in
            // column 6.
            const int column = d.dayOfWeek() % 7; // Sunday first
            // Each Sunday but the 1st opens a new row: a month whose 1st is a Wednesday starts at
            // row 1, column 3, and its first Sunday, the 5th, goes to row 2, column 0.
            if (column == 0 && d != first)
                ++row;
            addCell(d, cellLabelText(kind, d), row, column);
        }
    } else {
        // Cell i lies i-10 periods from the chosen one for weeks and years (ten before to four
        // after) and i-12 months for months (twelve before to two after), so the chosen period
        // sits at row 2, column 0 or, for months, row 2, column 2.
        for (int i = 0; i < 15; ++i) {
            QDate d;
            switch (kind) {
            case LogKind::Week: d = start.addDays(7 * (i - 10)); break;
            case LogKind::Month: d = start.addMonths(i - 12); break;
            case LogKind::Year: d = start.addYears(i - 10); break;
            case LogKind::Day: break;
            }
            addCell(d, cellLabelText(kind, d), i / 5, i % 5);
        }
    }
}

void TLogCalendar::addCell(const QDate& date, const QString& label, int row, int column) {
    Cell cell;
    cell.date = date;
    // The index is the cell's place in cells_, taken before the append; it also names the cell's
    // widgets.
    const int index = int(cells_.size());
    cell.frame = new QWidget(panel_);
    cell.frame->setObjectName(QStringLiteral("calCell%1").arg(index));
    auto* layout = new QVBoxLayout(cell.frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    cell.label = new QLabel(label, cell.frame);
    cell.label->setObjectName(QStringLiteral("calLabel%1").arg(index));
    if (kind_ == LogKind::Day)
        cell.label->setStyleSheet(QStringLiteral("color: green;"));
    cell.memo = new QPlainTextEdit(cell.frame);
    cell.memo->setObjectName(QStringLiteral("calMemo%1").arg(index));
    cell.memo->setFixedSize(kCellWidth, kCellHeight);
    // The note's id is kept so that save() can hand it back to savePlan.
    const DiaryNote note = loadNote(db_, kind_, date);
    cell.id = note.id;
    cell.loaded = note.plan;
    cell.memo->setPlainText(note.plan);
    // The filter routes this box's FocusOut to eventFilter, which saves the cell.
    cell.memo->installEventFilter(this);
    layout->addWidget(cell.label);
    layout->addWidget(cell.memo);
    grid_->addWidget(cell.frame, row, column);
    cells_.append(cell);
    // Captures the index rather than the Cell, because cells_ may move its items as it grows; the
    // check skips an index that is no longer in cells_.
    connect(cell.memo, &QPlainTextEdit::textChanged, this, [this, index] {
        if (index < cells_.size()) {
            cells_[index].dirty = true;
            autoSave_.start();
        }
    });
}

QPair<int, int> TLogCalendar::cellPosition(int i) const {
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    grid_->getItemPosition(grid_->indexOf(cells_.at(i).frame), &row, &column, &rowSpan, &columnSpan);
    return {row, column};
}

bool TLogCalendar::save(Cell& cell) {
    // An untouched cell writes nothing and counts as a success.
    if (!cell.dirty)
        return true;
    const QString text = cell.memo->toPlainText();
    // A blank cell is a cleared plan.
    const QString plan = text.trimmed().isEmpty() ? QString() : text;
    try {
        // savePlan gets the known id and returns the id to use next; only after it succeeds is the
        // cell marked clean and loaded updated.
        const SaveResult r = savePlan(db_, kind_, cell.date, plan, cell.id);
        cell.id = r.id;
        cell.loaded = plan;
        cell.dirty = false;
        return true;
    } catch (const store::DbError& e) {
        // On failure dirty stays set, so the next timer, focus loss or flush tries again with the
        // text still in the box.
        prompts_.warn(kMsgSaveFailed + QLatin1Char('\n') + e.message());
        return false;
    }
}

bool TLogCalendar::flush() {
    // Stopping the timer first keeps it from firing a second save of the same cells.
    autoSave_.stop();
    bool ok = true;
    for (Cell& c : cells_)
        ok = save(c) && ok;
    return ok;
}

void TLogCalendar::clear() {
    if (db_.isOpen())
        flush();
    for (QWidget* h : std::as_const(headings_))
        delete h;
    headings_.clear();
    for (Cell& c : cells_) {
        // The filter is removed before the frame and its boxes are deleted, so their deletion
        // never reaches eventFilter for a cell being freed.
        c.memo->removeEventFilter(this);
        delete c.frame;
    }
    cells_.clear();
}

bool TLogCalendar::eventFilter(QObject* watched, QEvent* event) {
    // Saves only the cell whose box lost the focus; the event still goes on to the base filter.
    if (event->type() == QEvent::FocusOut)
        for (Cell& c : cells_)
            if (c.memo == watched)
                save(c);
    return QScrollArea::eventFilter(watched, event);
}

} // namespace tavenor::organizer
