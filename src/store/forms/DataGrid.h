#pragma once
// DataGrid: the one grid every list of the program shows its rows in. A table view over a
// GridModel (rows read on demand, see store/GridModel.h) with
// - a footer row under the columns with the model's sums (one SQL aggregate);
// - sorting by a click on a sortable column title: the first click sorts ascending, the next
//   one turns the order round; the model rebuilds its ORDER BY line (ID as tie-break);
// - a per-cell colour hook;
// - the column layout (width, order, visibility) kept in the settings file under the grid's
//   object name and restored when the grid gets its columns;
// - the column-settings popup "设置列" (TCustInfoSetForm);
// - export and print: installed once for the program with setOutputHooks(); they read the
//   grid's statement (model()->statement()), its shown columns (shownColumns()) and, for the
//   selected rows, selectedKeys(). Without hooks the grid says that the function is coming.
//   store/forms/GridOutput.h installs the program's export and print.

#include "store/GridModel.h"

#include <QColor>
#include <QTableView>
#include <functional>

namespace tavenor::store {

class SettingsFile;
class UserPrompts;

class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    GridModel* model() const { return model_; }

    // The columns of the list; the saved layout of this grid (by object name) is applied.
    void setColumns(const QList<GridColumn>& columns);
    // Where the layout is kept; nullptr keeps it nowhere.
    void setSettings(SettingsFile* settings) { settings_ = settings; }
    // Writes the current layout into the settings file.
    void saveLayout();
    void restoreLayout();
    // A column's visibility, as the popup and the layout set it.
    void setColumnShown(int column, bool shown);

    // Text colour of a cell; an invalid colour keeps the default.
    using ColourHook = std::function<QColor(const GridModel& model, int row, int column)>;
    void setCellColour(ColourHook hook);

    // The columns shown, in the order shown, as export and print write them.
    QList<GridColumn> shownColumns() const;
    // Keys (the statement's keyField) of the selected rows in row order; empty without a
    // selection of more than the current row.
    QVariantList selectedKeys() const;
    // The text of the footer under a model column ("" when none).
    QString footerText(int column) const { return model_->footerText(column); }

    // Export and print of any grid, filled in by the module that writes files and prints.
    struct OutputHooks {
        std::function<void(DataGrid& grid, const QString& suggestedName)> exportGrid;
        std::function<void(DataGrid& grid, const QString& title, const QString& subtitle)> printGrid;
    };
    static void setOutputHooks(OutputHooks hooks);
    static const OutputHooks& outputHooks();
    // Runs the installed export or print; without one, tells the user it is coming.
    void exportRows(const QString& suggestedName, UserPrompts& prompts);
    void printRows(const QString& title, const QString& subtitle, UserPrompts& prompts);

    // Sorts by a column as a click on its title does (tests, restored state). Non-sortable
    // columns are refused (false).
    bool sortByColumn(int column, bool descending);

Q_SIGNALS:
    void sortChanged(const SortOrder& sort);
    // A double click on a row, and a click on a picture cell, with the global mouse position.
    void rowDoubleClicked(int row, const QPoint& globalPos);
    void pictureClicked(int row, const QPoint& globalPos);

protected:
    void updateGeometries() override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void titleClicked(int column);
    void showSortMark();
    QString layoutSection() const;
    bool hasFooter() const;

    GridModel* model_;
    QWidget* footer_ = nullptr; // made after the model is set, which lays the view out
    SettingsFile* settings_ = nullptr;
    ColourHook colourHook_;
    bool restoring_ = false;
};

} // namespace tavenor::store
