#pragma once
// TStatTab: what the eight statistics tabs of the 查询统计 page share. Each tab is a widget of
// its own (uStatItem, uStatCompare, uStatDistribution, uStatPeriod, uStatBalance) that the page
// puts into `pgQuery`; the page's side bar calls showFromSideBar() and every visit of the page
// enterPage().
//
// A tab holds its controls, its grid (the shared DataGrid over a statement of
// reports/Statistics.h) and the buttons "导出" and "打印", which go through the grid's output
// hooks with the tab caption as file name and print title. An open result hears the change hub:
// a change of batches, accounts, items or currencies runs it again while the tab is shown, else
// when it is shown next. Nothing runs before login: the
// statistic buttons and the controls that run a statistic do nothing until the flag the page
// hands in is set.

#include "reports/Statistics.h"
#include "ledger/LedgerDicts.h"
#include "store/ChangeHub.h"
#include "store/SettingsFile.h"
#include "store/UserPrompts.h"
#include "store/forms/DataGrid.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QAbstractButton;
class QChart;
class QChartView;
class QStackedLayout;

namespace tavenor::reports {

class TDateMenu;

struct TStatEnv {
    const QSqlDatabase& db;
    ledger::TLedgerDicts& dicts;
    store::UserPrompts& prompts;
    store::SettingsFile* settings = nullptr;
    const bool* loggedIn = nullptr; // the working face is open; nullptr: never
    TDateMenu* dateMenu = nullptr;  // the page's shared "日期" menu; nullptr: the tab makes one
    store::ChangeHub* hub = nullptr; // an open result runs again when the books change
};

// What the finance statistics and queries read: batches, accounts, items, currencies.
inline constexpr store::DataKinds kBooksData = store::DataKinds::fromInt(
    quint32(store::DataKind::Batches) | quint32(store::DataKind::Accounts) | quint32(store::DataKind::Items) |
    quint32(store::DataKind::Currencies));

// The captions of a mode link: in table mode it offers the chart, in chart mode the table.
inline const QString kToChartCaption = QStringLiteral("切换到“图形分析模式”>>");
inline const QString kToTableCaption = QStringLiteral("<<切换到“表格分析模式”");

class TStatTab : public QWidget {
    Q_OBJECT
public:
    // `heard`: the kinds of change that run an open result again.
    TStatTab(TStatEnv env, const QString& caption, QWidget* parent, store::DataKinds heard = kBooksData);

    const QString& caption() const { return caption_; }
    store::DataGrid* grid() const { return grid_; }
    // The statistic is open (its grid holds a result).
    bool isOpen() const;
    // The statistic button: runs it; nothing before login.
    virtual void runStat() = 0;
    // A side-bar entry: runs the statistic when it is not open yet.
    void showFromSideBar();
    // Every visit of the page: refills the account combos (positions kept).
    virtual void enterPage() {}

    void exportGrid();
    void printGrid();
    // The second line of the print: the period or the account.
    virtual QString printSubtitle() const = 0;

Q_SIGNALS:
    // A statistic ran: grid, labels and chart are new.
    void statRan();

protected:
    bool loggedIn() const { return env_.loggedIn && *env_.loggedIn; }
    void showEvent(QShowEvent* event) override;
    store::DataGrid* makeGrid(const char* name, const QList<store::GridColumn>& columns);
    // Two date edits starting on the first and the last day of the current month, with a "日期"
    // menu button (named `menuName`) bound to them and to `query`.
    QHBoxLayout* makeDateRange(const char* startName, const char* endName, QAbstractButton* query,
                               const char* menuName = "btnDateMenu");
    // The buttons "导出" and "打印" of the grid.
    void addOutputButtons(QHBoxLayout* row);
    // " 从2025-03-01到2025-03-31"
    QString periodSubtitle() const;
    // Refills an account combo from the account list, keeping its position (clamped); with
    // `withAll` "所有" first (value 0). Emits nothing.
    void fillAccounts(QComboBox* combo, bool withAll);

    TStatEnv env_;
    QString caption_;
    store::DataGrid* grid_ = nullptr;
    QDateEdit* dtStart_ = nullptr;
    QDateEdit* dtEnd_ = nullptr;
    QPushButton* btnExport_ = nullptr;
    QPushButton* btnPrint_ = nullptr;
    TDateMenu* ownMenu_ = nullptr;

private:
    void booksChanged();
    bool stale_ = false; // the books changed while the tab was hidden
};

// A statistic shown as a table or as a chart: the grid and the chart share one place, and a
// link switches between them (its caption names the other mode). Starts as a table.
class TStatChartTab : public TStatTab {
    Q_OBJECT
public:
    using TStatTab::TStatTab;
    bool chartMode() const { return chartMode_; }
    QChartView* chartView() const { return chart_; }
    // The link: the other mode (and whatever the tab does on a switch).
    virtual void toggleMode() = 0;

protected:
    // The link, named `name`; its clicks call toggleMode().
    QLabel* makeModeLink(const char* name);
    // The chart, named `chartName`, and the place it shares with the grid (made before).
    QWidget* makeViews(const char* chartName);
    // Shows the mode: the link's caption and the grid or the chart.
    void setChartMode(bool chart);

    QLabel* lbStyle_ = nullptr;
    QChartView* chart_ = nullptr;

private:
    bool chartMode_ = false;
    QStackedLayout* views_ = nullptr;
};

// Charts of the statistics (QtCharts), made from what the grids hold.
namespace statcharts {
// A pie titled `title`: marks with each slice's name and share, the legend with its name and
// amount; small slices gathered by pieSlices().
void fillPie(QChart* chart, const QString& title, const QList<PieSlice>& amounts);
// A line titled `title` through the values, one point per label.
void fillLine(QChart* chart, const QString& title, const QStringList& labels, const QList<double>& values);
} // namespace statcharts

} // namespace tavenor::reports
