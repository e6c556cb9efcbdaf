/*
 * Shares one date menu among several pages. attach records, for each tool button, its two date
 * edits and its query button. The event filter moves the current binding to whichever recorded
 * button gets the focus or a press. choose writes the chosen period into the bound edits and then
 * clicks the bound query button.
 */
#include "DateMenu.h"

#include <QAbstractButton>
#include <QDateTimeEdit>
#include <QEvent>
#include <QToolButton>

namespace tavenor::reports {

TDateMenu::TDateMenu(QWidget* parent) : QMenu(parent) {
    setObjectName(QStringLiteral("pmDate"));
    setTitle(QStringLiteral("日期"));
    const QStringList& captions = dateMenuCaptions();
    for (int i = 0; i < captions.size(); ++i) {
        QAction* a = addAction(captions[i]);
        // The caption's index is cast to DateMenuItem, so the captions must stay in the same order
        // as the enum.
        connect(a, &QAction::triggered, this, [this, i] { choose(static_cast<DateMenuItem>(i)); });
    }
}

void TDateMenu::attach(QToolButton* button, QDateTimeEdit* start, QDateTimeEdit* end,
                       QAbstractButton* query) {
    button->setText(QStringLiteral("日期"));
    button->setMenu(this);
    button->setPopupMode(QToolButton::InstantPopup);
    buttons_.insert(button, {start, end, query});
    button->installEventFilter(this);
}

void TDateMenu::bind(QDateTimeEdit* start, QDateTimeEdit* end, QAbstractButton* query) {
    start_ = start;
    end_ = end;
    query_ = query;
}

bool TDateMenu::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress) {
        const auto it = buttons_.constFind(watched);
        // Objects that were never attached are ignored and leave the current binding unchanged.
        if (it != buttons_.constEnd())
            bind(it->start, it->end, it->query);
    }
    return QMenu::eventFilter(watched, event);
}

void TDateMenu::choose(DateMenuItem item, const QDateTime& now) {
    // If nothing is bound yet, or a bound edit was destroyed (its QPointer is then null), the
    // choice does nothing.
    if (!start_ || !end_)
        return;
    const MenuPeriod p = dateMenuPeriod(item, now);
    start_->setDateTime(p.start);
    end_->setDateTime(p.end);
    if (query_)
        query_->click();
}

} // namespace tavenor::reports
