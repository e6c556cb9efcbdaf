#pragma once
// TQueryPage: the 查询统计 page's content, the tab control `pgQuery` with fourteen tabs. Tabs 0–3
// are the account queries, 4–11 the statistics, 12 and 13 the goods queries. Each position holds
// a placeholder until its tab is plugged in with setTab(); the tab bar itself is hidden, the
// page's side bar (the main window's groups "账户查询", "统计分析" and "商品查询") chooses the tab.
//
// Plugging a tab in:
//   page.setTab(6, myTab, QStringLiteral("收支科目统计"));
//   page.setSideBarEntry(QStringLiteral("收支科目统计"), 6, [myTab] { myTab->showFromSideBar(); });
//   page.addVisitHook([myTab] { myTab->enterPage(); });
// The side-bar callback runs after the tab is shown; it runs the tab's query when it is not open
// yet (and does nothing before login). Visit hooks run every time the page comes into view, in
// the order they were added (account and item combos are refilled there).
//
// First visit: the visit hooks run, then the entry "账户变动查询" (the first of the side bar) is
// chosen as a click on it does.

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>

class QTabWidget;

namespace tavenor::reports {

class TQueryPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTabCount = 14;
    static constexpr int kFirstStatTab = 4;

    // `loggedIn` is the flag of the open working face (nullptr: never logged in).
    explicit TQueryPage(const bool* loggedIn, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return pgQuery_; }
    // Puts `tab` at `position` (0..13) in place of what was there, captioned `caption`; the page
    // takes ownership and deletes the widget it replaces. Positions out of range are refused.
    bool setTab(int position, QWidget* tab, const QString& caption);
    QWidget* tab(int position) const;
    // Whether a position still holds its placeholder.
    bool isPlaceholder(int position) const;

    // A side-bar entry by its caption: shows the tab at `position`, then calls `runIfNotRun`.
    void setSideBarEntry(const QString& caption, int position, std::function<void()> runIfNotRun);
    // Chooses an entry as a click in the side bar does; false for an unknown caption.
    bool chooseEntry(const QString& caption);
    // The caption of the first side-bar entry, chosen at the first visit.
    static QString firstEntry();

    // Runs at every visit of the page.
    void addVisitHook(std::function<void()> hook);
    // The page came into view: the visit hooks; at the first visit also the first entry.
    // Returns true at the first visit.
    bool enterPage();
    bool loggedIn() const { return loggedIn_ && *loggedIn_; }

Q_SIGNALS:
    // An entry was chosen (by the side bar or by the first visit).
    void entryChosen(const QString& caption);

private:
    struct Entry {
        int position = 0;
        std::function<void()> run;
    };
    const bool* loggedIn_;
    QTabWidget* pgQuery_;
    QHash<QString, Entry> entries_;
    QList<std::function<void()>> visitHooks_;
    bool visited_ = false;
};

} // namespace tavenor::reports
