#pragma once
// TQueryTab: what the query tabs of the 查询统计 page share (账户变动查询, 指定科目查询,
// 按业务查询, 历史交易查询). It is a statistics tab (uStatTab.h: dates with the "日期" menu,
// export and print of its grid with the caption as file name and title, side-bar run when not
// open yet, nothing before login) with
// - a query button: runQuery() runs the tab's statement() in its result grid, then refreshes
//   the totals label (updateTotals());
// - an optional detail grid (TBatchDetailGrid) that follows the current row of the result:
//   it shows the lines of the row's BatchNo. Following is off while the result opens, then the
//   first row becomes current; a closed or empty result closes the details.

#include "reports/Journal.h"
#include "uStatTab.h"

#include <QColor>

class QLabel;

namespace tavenor::reports {

class TBatchDetailGrid;

using TQueryEnv = TStatEnv;

// The colour of a cell colour of the lists (an invalid colour for none).
QColor cellColour(CellColour colour);

class TQueryTab : public TStatTab {
    Q_OBJECT
public:
    TQueryTab(TQueryEnv env, const QString& caption, QWidget* parent, store::DataKinds heard = kBooksData);

    // The query button: runs the statement; nothing before login.
    void runQuery();
    void runStat() final { runQuery(); }

    TBatchDetailGrid* detailGrid() const { return detailGrid_; }
    QLabel* totalsLabel() const { return totalsLabel_; }

Q_SIGNALS:
    void queryRan();

protected:
    // The statement of the tab's current fields.
    virtual store::GridStatement statement() const = 0;
    // After each run: sets the totals label from the grid's footers (default: nothing).
    virtual void updateTotals() {}
    // Before each run (default: nothing): column visibility that depends on the fields.
    virtual void prepareRun() {}

    // The detail grid `name`, following the current row of the result grid (make the result grid
    // first).
    TBatchDetailGrid* makeDetailGrid(const char* name);
    // The totals label `name` under the grids.
    QLabel* makeTotalsLabel(const char* name);
    // A query button captioned "查询" that runs the tab.
    QPushButton* makeQueryButton(const char* name);

private:
    void followRow(int row);

    TBatchDetailGrid* detailGrid_ = nullptr;
    QLabel* totalsLabel_ = nullptr;
    bool following_ = true;
};

} // namespace tavenor::reports
