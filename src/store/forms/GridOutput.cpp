/*
 * Connects every DataGrid's export and print to the file writing and the print preview. gridRows
 * builds the rows from the grid's model and shown columns and narrows them to the selected rows
 * when more than one is selected. installGridOutput puts both hooks into the program-wide slot;
 * they keep a reference to the prompts given, which must outlive every later export or print.
 */
#include "GridOutput.h"

#include "DataGrid.h"
#include "GridExportDialog.h"
#include "GridPrint.h"
#include "store/Database.h"
#include "store/export/GridRowSource.h"

#include <QItemSelectionModel>

namespace tavenor::store {

std::unique_ptr<RowSource> gridRows(const DataGrid& grid) {
    auto all = std::make_unique<GridRowSource>(*grid.model(), grid.shownColumns());
    if (!grid.selectionModel())
        return all;
    const QModelIndexList selected = grid.selectionModel()->selectedRows();
    if (selected.size() <= 1)
        return all;
    std::vector<qint64> rows;
    rows.reserve(size_t(selected.size()));
    for (const QModelIndex& i : selected)
        rows.push_back(i.row());
    return std::make_unique<SelectedRowsSource>(std::move(all), std::move(rows));
}

void installGridOutput(UserPrompts& prompts) {
    DataGrid::OutputHooks hooks;
    hooks.exportGrid = [&prompts](DataGrid& grid, const QString& suggestedName) {
        exportWithDialog(&grid, prompts, suggestedName, [&grid] { return gridRows(grid); });
    };
    hooks.printGrid = [&prompts](DataGrid& grid, const QString& title, const QString& subtitle) {
        PrintDocument doc;
        // A DbError while reading rows shows its message and opens no preview.
        try {
            auto rows = gridRows(grid);
            doc = printDocumentFrom(*rows, title, subtitle);
        } catch (const DbError& e) {
            prompts.warn(e.message());
            return;
        }
        // The grid's controls rest while the preview is open.
        previewPrintDocument(&grid, doc, grid.parentWidget());
    };
    DataGrid::setOutputHooks(std::move(hooks));
}

} // namespace tavenor::store
