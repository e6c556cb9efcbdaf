/*
 * Builds one working page: a fixed-width side bar with a group box per navigation group, and a
 * stacked content area whose index 0 is first a caption placeholder. Each item gets a checkable
 * action and a button. Choosing an item runs runItem(), which makes the item's page through the
 * factory the first time, caches it in pages_ under the action name, then shows and activates it.
 * currentAction_ records which cached page refresh() reactivates. Items start disabled until
 * setItemsEnabled(true); applyRights() hides items and groups afterwards.
 */
#include "uNavPage.h"

#include "FrameDrag.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavenor::app {

TNavPage::TNavPage(const MainPage& page, ItemPageFactory factory, QWidget* parent)
    : QWidget(parent), factory_(std::move(factory)) {
    setObjectName(QStringLiteral("tab") + page.button.mid(3)); // btnActInfo → tabActInfo
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* sideBar = new QFrame(this);
    sideBar->setObjectName(QStringLiteral("sideBar") + page.button.mid(3));
    sideBar->setFixedWidth(150);
    sideBar->setFrameShape(QFrame::StyledPanel);
    WindowDrag::install(sideBar);
    auto* barLayout = new QVBoxLayout(sideBar);
    barLayout->setContentsMargins(4, 4, 4, 4);
    for (const NavGroup& group : navigationGroupsOfPage(page.index)) {
        auto* box = new QFrame(sideBar);
        box->setObjectName(group.caption);
        PressSink::install(box);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 6);
        boxLayout->setSpacing(1);
        auto* header = new QToolButton(box);
        header->setText(group.caption);
        header->setCheckable(true);
        header->setChecked(true);
        header->setToolButtonStyle(Qt::ToolButtonTextOnly);
        header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        QFont bold = header->font();
        bold.setBold(true);
        header->setFont(bold);
        boxLayout->addWidget(header);
        QList<QToolButton*> buttons;
        for (const NavItem& item : group.items) {
            auto* action = new QAction(item.caption, this);
            action->setObjectName(item.action);
            // An empty hint falls back to the caption, so every item has a tooltip.
            action->setToolTip(item.hint.isEmpty() ? item.caption : item.hint);
            action->setCheckable(true);
            // The lambda holds its own copy of the item, so the connection does not depend on the
            // group list outliving the constructor.
            connect(action, &QAction::triggered, this, [this, item] { runItem(item); });
            actions_ << action;
            auto* button = new QToolButton(box);
            button->setDefaultAction(action);
            button->setAutoRaise(true);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            // Items hidden by design are left out of the fold list below, so opening their group
            // never shows them.
            button->setVisible(!item.hiddenByDesign);
            boxLayout->addWidget(button);
            itemButtons_.insert(item.action, button);
            if (!item.hiddenByDesign)
                buttons << button;
        }
        // The header folds its group away and back.
        connect(header, &QToolButton::toggled, box, [buttons](bool open) {
            for (QToolButton* b : buttons)
                if (!b->property("hiddenByRights").toBool())
                    b->setVisible(open);
        });
        barLayout->addWidget(box);
    }
    barLayout->addStretch();
    layout->addWidget(sideBar);

    content_ = new QStackedWidget(this);
    content_->setObjectName(QStringLiteral("pgContent") + page.button.mid(3));
    auto* empty = new TBasePage(content_);
    auto* emptyLayout = new QVBoxLayout(empty);
    auto* caption = new QLabel(page.caption, empty);
    QFont big = caption->font();
    big.setPointSize(big.pointSize() + 8);
    caption->setFont(big);
    emptyLayout->addWidget(caption, 0, Qt::AlignCenter);
    content_->addWidget(empty);
    layout->addWidget(content_, 1);
    // Every item starts disabled; the page only becomes usable after a login enables it.
    setItemsEnabled(false);
}

void TNavPage::runItem(const NavItem& item) {
    // Exclusive checking is done by hand: only the action of the chosen item stays checked.
    for (QAction* a : actions_)
        a->setChecked(a->objectName() == item.action);
    TBasePage* page = pages_.value(item.action);
    if (!page) {
        // An empty factory or a null result means the item is a command. Nothing is cached, so the
        // next click asks the factory again.
        page = factory_ ? factory_(item, content_) : nullptr;
        if (!page)
            return; // a command, already run
        // Several items may share one page (the tabs of the query page).
        if (content_->indexOf(page) < 0)
            content_->addWidget(page);
        pages_.insert(item.action, page);
    }
    currentAction_ = item.action;
    content_->setCurrentWidget(page);
    // The page is activated before showItem() gets the caption, so it has refreshed before it
    // shows the item.
    page->activate();
    page->showItem(item.caption);
}

// Unlike runItem(), this neither calls the factory nor activates the page; it only records the
// page and brings it to the front.
void TNavPage::markItem(const QString& action, TBasePage* page) {
    for (QAction* a : actions_)
        a->setChecked(a->objectName() == action);
    if (content_->indexOf(page) < 0)
        content_->addWidget(page);
    pages_.insert(action, page);
    currentAction_ = action;
    content_->setCurrentWidget(page);
}

bool TNavPage::selectItem(const QString& action) {
    for (QAction* a : actions_)
        if (a->objectName() == action) {
            // Triggering goes through the same triggered connection as a click, so runItem() does
            // the work. True only means the action exists.
            a->trigger();
            return true;
        }
    return false;
}

bool TNavPage::selectItem(const QString& group, const QString& caption) {
    // Looks up the item by group and caption; an item that is not found gives false.
    const NavItem* item = findNavItem(group, caption);
    return item && selectItem(item->action);
}

void TNavPage::showContent(TBasePage* page) {
    if (content_->indexOf(page) < 0)
        content_->addWidget(page);
    // The home page on view again: a later visit refreshes it, not the item page left.
    if (page == home_)
        currentAction_.clear();
    content_->setCurrentWidget(page);
    page->activate();
}

void TNavPage::setHomePage(TBasePage* page) {
    // Whatever sits at index 0 (the caption page on the first call) moves to index 1 once the new
    // home page is inserted.
    QWidget* placeholder = content_->widget(0);
    content_->insertWidget(0, page);
    // A widget that is also cached as an item page is kept; anything else that was at index 0 is
    // removed and deleted.
    if (placeholder && !pages_.key(static_cast<TBasePage*>(placeholder)).isEmpty())
        placeholder = nullptr;
    if (placeholder) {
        content_->removeWidget(placeholder);
        placeholder->deleteLater();
    }
    home_ = page;
    // An item page already on view stays in front; the home page only comes forward when no item
    // is chosen.
    if (currentAction_.isEmpty())
        content_->setCurrentWidget(page);
}

void TNavPage::refresh() {
    // The cached page of the current item wins. Otherwise the home page is reactivated only if it
    // is the widget on view; anything else is left as it is.
    if (TBasePage* page = pages_.value(currentAction_))
        page->activate();
    else if (home_ && content_->currentWidget() == home_)
        home_->activate();
}

void TNavPage::setItemsEnabled(bool enabled) {
    for (QAction* a : actions_)
        a->setEnabled(enabled);
}

// Items are matched by their visible text but their buttons are found by action name; groups are
// matched by object name, which for group boxes is the caption.
void TNavPage::applyRights(const HiddenNavigation& hidden) {
    for (QAction* a : actions_)
        if (hidden.items.contains(a->text())) {
            QToolButton* button = itemButtons_.value(a->objectName());
            button->setProperty("hiddenByRights", true);
            button->setVisible(false);
        }
    for (auto* box : findChildren<QFrame*>())
        if (hidden.groups.contains(box->objectName()))
            box->setVisible(false);
}

} // namespace tavenor::app
