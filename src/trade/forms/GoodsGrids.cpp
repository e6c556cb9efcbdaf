/*
 * Creates the goods windows' grids on the shared DataGrid and refills them while keeping the
 * cursor's row number.
 */
#include "GoodsGrids.h"

#include <algorithm>

namespace tavenor::trade {

store::DataGrid* newGoodsGrid(QWidget* parent, const char* name, const TGoodsEnv& env,
                              const QList<store::GridColumn>& columns) {
    auto* grid = new store::DataGrid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setSettings(env.settings);
    grid->model()->setDatabase(env.db);
    grid->setColumns(columns);
    return grid;
}

void showRows(store::DataGrid* grid, const std::optional<store::GridStatement>& statement) {
    // Read before the statement runs and clamped below: row 7 of a list now 5 rows long lands on
    // row 4, and no current row (-1) lands on row 0.
    const int row = grid->currentIndex().row();
    if (statement)
        grid->model()->setStatement(*statement);
    else
        grid->model()->clear();
    if (const int rows = grid->model()->rowCount(); rows > 0)
        grid->setCurrentIndex(grid->model()->index(std::clamp(row, 0, rows - 1), 0));
}

} // namespace tavenor::trade
