#pragma once
// The shared grid as the goods windows use it: made with the layout kept under its name, and
// given a new statement with the current row kept in place.

#include "GoodsEnv.h"
#include "store/forms/DataGrid.h"

#include <optional>

namespace tavenor::trade {

store::DataGrid* newGoodsGrid(QWidget* parent, const char* name, const TGoodsEnv& env,
                              const QList<store::GridColumn>& columns);
// Runs the statement (none: closes the list) and puts the cursor back on the row number it had,
// or the last row.
void showRows(store::DataGrid* grid, const std::optional<store::GridStatement>& statement);

} // namespace tavenor::trade
