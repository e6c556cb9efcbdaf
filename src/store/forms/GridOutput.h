#pragma once
// Export and print of every grid of the program, installed once as DataGrid's output hooks:
// "导出" asks for a file in the export dialog and writes the grid's rows; "打印" opens the print
// preview with the title as page header and the subtitle above the table. Both read the grid's
// statement again (GridRowSource), not the rows its model holds.

#include "store/export/RowSource.h"

#include <memory>

namespace tavenor::store {

class DataGrid;
class UserPrompts;

// Installs the hooks for every DataGrid; failures are told through `prompts`, which must
// outlive every grid.
void installGridOutput(UserPrompts& prompts);

// What a grid writes: its shown columns (pictures left out) and its selected rows when more
// than the current row is selected, else every row in its order. Throws DbError.
std::unique_ptr<RowSource> gridRows(const DataGrid& grid);

} // namespace tavenor::store
