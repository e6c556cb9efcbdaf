#pragma once
// TStockQueryPage: the 股票查询 page over the security code list. "查询" looks up the text of
// edStock (codes containing it, names starting with it); a market command (上海A股 … 深圳基金)
// opens the page on one market and type. The columns 行情 and 投资建议 are links, blue and
// underlined under a hand cursor: a click opens the site's page about that security in the
// system browser.

#include "store/SettingsFile.h"
#include "store/UserPrompts.h"

#include <QSqlDatabase>
#include <QWidget>

class QLineEdit;

namespace tavenor::store {
class DataGrid;
}

namespace tavenor::invest {

class TStockQueryPage : public QWidget {
    Q_OBJECT
public:
    TStockQueryPage(const QSqlDatabase& db, store::UserPrompts& prompts, const store::SettingsFile* settings,
                    QWidget* parent = nullptr);

    void load() {}
    void refresh() {}
    // "查询": the rows of the typed text; a warning and the focus on the box when it is empty.
    void query();
    // A market command: "sh" or "sz" and the type.
    void showMarket(const QString& market, const QString& type);
    // A click on a link cell of `row` (column HQ or TZJY).
    void openLink(int row, const QString& field);

    store::DataGrid* grid() const { return grid_; }
    QLineEdit* edit() const { return edStock_; }

private:
    QSqlDatabase db_;
    store::UserPrompts& prompts_;
    const store::SettingsFile* settings_;
    QLineEdit* edStock_;
    store::DataGrid* grid_;
};

} // namespace tavenor::invest
