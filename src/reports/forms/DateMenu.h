#pragma once
// TDateMenu: the shared menu "日期" of the query pages. Every page has a menu button beside its
// pair of date edits; when a button gets the focus (or is pressed) it binds the one menu to its
// own date edits and query button. Choosing an item sets both dates to the item's period and
// then presses the bound query button, if any.

#include "reports/QuickDates.h"

#include <QAbstractButton>
#include <QDateTimeEdit>
#include <QMenu>
#include <QPointer>

class QToolButton;

namespace tavenor::reports {

class TDateMenu : public QMenu {
    Q_OBJECT
public:
    explicit TDateMenu(QWidget* parent = nullptr);

    // Makes `button` a "日期" menu button bound to the two edits and the query button (none:
    // nullptr). The binding moves to the button whenever it gets the focus or is pressed.
    void attach(QToolButton* button, QDateTimeEdit* start, QDateTimeEdit* end,
                QAbstractButton* query);
    // Binds the menu directly (what a focus change does).
    void bind(QDateTimeEdit* start, QDateTimeEdit* end, QAbstractButton* query);
    // Chooses an item as a click does, at `now` (tests pass a fixed moment).
    void choose(DateMenuItem item, const QDateTime& now = QDateTime::currentDateTime());

    QDateTimeEdit* boundStart() const { return start_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Binding {
        QPointer<QDateTimeEdit> start, end;
        QPointer<QAbstractButton> query;
    };
    QHash<QObject*, Binding> buttons_;
    QPointer<QDateTimeEdit> start_, end_;
    QPointer<QAbstractButton> query_;
};

} // namespace tavenor::reports
