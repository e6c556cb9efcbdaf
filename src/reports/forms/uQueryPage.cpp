/*
 * Builds the tab control behind the 查询统计 page and routes the side bar to it. Each of the fourteen
 * positions starts with a placeholder marked by a dynamic property, and setTab() swaps a real tab
 * in at a position. A hash maps each side-bar caption to a position and an optional run callback.
 * chooseEntry() shows that position, runs the callback only when logged in, and emits entryChosen.
 * enterPage() runs the visit hooks in order every time, and chooses the first entry only on the
 * first visit.
 */
#include "uQueryPage.h"

#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tavenor::reports {

namespace {

// Captions of the fourteen positions, as the side bar names them.
const QStringList& tabCaptions() {
    static const QStringList captions{
        QStringLiteral("账户变动查询"), QStringLiteral("指定科目查询"), QStringLiteral("按业务查询"),
        QStringLiteral("历史交易查询"), QStringLiteral("当月余额变化"), QStringLiteral("当年余额变化"),
        QStringLiteral("收支科目统计"), QStringLiteral("收支对比分析"), QStringLiteral("收入分配分析"),
        QStringLiteral("支出分配分析"), QStringLiteral("月份收支统计"), QStringLiteral("年度收支统计"),
        QStringLiteral("库存变动查询"), QStringLiteral("商品销售分析")};
    return captions;
}

// This dynamic property marks placeholders; isPlaceholder() reads it back, so any tab plugged in
// with setTab() counts as real.
const char* const kPlaceholder = "queryPlaceholder";

QWidget* makePlaceholder(const QString& caption) {
    auto* w = new QWidget;
    w->setProperty(kPlaceholder, true);
    w->setObjectName(QStringLiteral("tabPlaceholder"));
    auto* layout = new QVBoxLayout(w);
    auto* label = new QLabel(caption + QStringLiteral("：该功能正在建设中，敬请期待。"), w);
    layout->addWidget(label, 0, Qt::AlignCenter);
    return w;
}

} // namespace

TQueryPage::TQueryPage(const bool* loggedIn, QWidget* parent) : QWidget(parent), loggedIn_(loggedIn) {
    setObjectName(QStringLiteral("tabActQueryContent"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pgQuery_ = new QTabWidget(this);
    pgQuery_->setObjectName(QStringLiteral("pgQuery"));
    // The side bar chooses the tab; the tab bar would only repeat it.
    pgQuery_->tabBar()->hide();
    pgQuery_->setDocumentMode(true);
    for (const QString& caption : tabCaptions())
        pgQuery_->addTab(makePlaceholder(caption), caption);
    layout->addWidget(pgQuery_);
    // Each caption starts as an entry for its own position with no callback; a later
    // setSideBarEntry() with the same caption replaces it, since QHash::insert overwrites.
    for (int i = 0; i < kTabCount; ++i)
        setSideBarEntry(tabCaptions().at(i), i, {});
}

bool TQueryPage::setTab(int position, QWidget* tab, const QString& caption) {
    if (position < 0 || position >= kTabCount || !tab)
        return false;
    const bool wasCurrent = pgQuery_->currentIndex() == position;
    QWidget* old = pgQuery_->widget(position);
    // Inserting first and then removing the old widget, which now sits at position + 1, keeps
    // fourteen tabs and leaves every other position unchanged.
    pgQuery_->insertTab(position, tab, caption);
    pgQuery_->removeTab(position + 1);
    // The replaced widget has left the tab control; deleteLater() frees it once control returns to
    // the event loop.
    if (old && old != tab)
        old->deleteLater();
    // Removing the current tab moves the current index, so a replaced current tab is made current
    // again.
    if (wasCurrent)
        pgQuery_->setCurrentIndex(position);
    return true;
}

QWidget* TQueryPage::tab(int position) const { return pgQuery_->widget(position); }

bool TQueryPage::isPlaceholder(int position) const {
    QWidget* w = tab(position);
    return w && w->property(kPlaceholder).toBool();
}

void TQueryPage::setSideBarEntry(const QString& caption, int position, std::function<void()> runIfNotRun) {
    entries_.insert(caption, Entry{position, std::move(runIfNotRun)});
}

bool TQueryPage::chooseEntry(const QString& caption) {
    const auto it = entries_.constFind(caption);
    if (it == entries_.constEnd())
        return false;
    pgQuery_->setCurrentIndex(it->position);
    // Nothing runs before login; the tab's own callback checks it too.
    if (it->run && loggedIn())
        it->run();
    Q_EMIT entryChosen(caption);
    return true;
}

QString TQueryPage::firstEntry() { return tabCaptions().first(); }

void TQueryPage::addVisitHook(std::function<void()> hook) { visitHooks_ << std::move(hook); }

bool TQueryPage::enterPage() {
    for (const auto& hook : std::as_const(visitHooks_))
        hook();
    if (visited_)
        return false;
    visited_ = true;
    chooseEntry(firstEntry());
    return true;
}

} // namespace tavenor::reports
