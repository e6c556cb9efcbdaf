/*
 * Implements the table view that every list shows its rows in, around a GridModel it creates with
 * itself as parent. The constructor wires the header, the horizontal scroll bar and the model to a
 * painted footer row, to the sort mark and to layout saving. setColumns then applies the columns'
 * own widths and visibility, lays the saved layout over them and shows the footer only when a
 * column has one. The restoring_ flag keeps the resize and move signals fired during that work
 * from writing the layout back. Export and print go through one set of hooks shared by every grid.
 */
#include "DataGrid.h"

#include "store/SettingsFile.h"
#include "store/UserPrompts.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <algorithm>

namespace tavenor::store {

namespace {

// Shown by exportRows and printRows when no hook is installed.
const QString kComingSoon = QStringLiteral("该功能正在建设中，敬请期待。");

// One hook set for the whole program, in a function-local static made on first use; setOutputHooks
// replaces it and every grid reads the same one.
DataGrid::OutputHooks& hooks() {
    static DataGrid::OutputHooks h;
    return h;
}

// The footer row: each column's footer text under its column, following widths, order and
// horizontal scrolling of the grid.
class GridFooter : public QWidget {
public:
    explicit GridFooter(DataGrid* grid) : QWidget(grid), grid_(grid) {
        setObjectName(QStringLiteral("gridFooter"));
        setAutoFillBackground(true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        p.setPen(palette().mid().color());
        p.drawLine(0, 0, width(), 0);
        p.setPen(palette().windowText().color());
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        const QHeaderView* header = grid_->horizontalHeader();
        const GridModel* model = grid_->model();
        // Walks the model's columns by logical index and places each text at its section's current
        // viewport position, so moved, resized and scrolled columns stay lined up; hidden sections
        // and empty texts are skipped. Example: a section at viewport x 120 and 80 wide gives a
        // text box starting at 123 and 74 wide, right-aligned.
        for (int c = 0; c < model->columnCount(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            const QString text = model->footerText(c);
            if (text.isEmpty())
                continue;
            const QRect cell(header->sectionViewportPosition(c) + 3, 1,
                             header->sectionSize(c) - 6, height() - 1);
            p.drawText(cell, Qt::AlignRight | Qt::AlignVCenter, text);
        }
    }

private:
    DataGrid* grid_;
};

} // namespace

DataGrid::DataGrid(QWidget* parent) : QTableView(parent), model_(new GridModel(this)) {
    QTableView::setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Every row has the same height, so the view never asks the model for rows it does not show.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setHighlightSections(false);
    footer_ = new GridFooter(this);
    footer_->hide();
    // Picture cells show a small picture; colours come from the hook.
    model_->setCellHook([this](const GridModel& m, int row, int column, int role) -> QVariant {
        if (role == Qt::DecorationRole && m.columns()[column].kind == ColumnKind::Picture &&
            row < m.rowCount())
            return style()->standardIcon(QStyle::SP_FileDialogContentsView);
        if (role != Qt::ForegroundRole || !colourHook_)
            return {};
        const QColor colour = colourHook_(m, row, column);
        return colour.isValid() ? QVariant(colour) : QVariant();
    });

    // The footer repaints whenever what it follows changes: widths, order, horizontal scroll or
    // the model's totals.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::titleClicked);
    auto repaintFooter = [this] { footer_->update(); };
    connect(horizontalHeader(), &QHeaderView::sectionResized, footer_, repaintFooter);
    connect(horizontalHeader(), &QHeaderView::sectionMoved, footer_, repaintFooter);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, footer_, repaintFooter);
    connect(model_, &GridModel::totalsChanged, footer_, repaintFooter);
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { showSortMark(); });
    // Writes the layout at once on each resize or move, except while restoring_ is set.
    auto saveLater = [this] {
        if (!restoring_)
            saveLayout();
    };
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, saveLater);
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, saveLater);
}

void DataGrid::setColumns(const QList<GridColumn>& columns) {
    model_->setColumns(columns);
    // Without the flag, each setColumnWidth would fire sectionResized and save the default widths
    // over the saved layout before restoreLayout reads it.
    restoring_ = true;
    for (int c = 0; c < columns.size(); ++c) {
        setColumnWidth(c, columns[c].width);
        setColumnHidden(c, !columns[c].visible);
    }
    restoring_ = false;
    restoreLayout();
    // The footer is shown only when a column has a footer; updateGeometries then reserves room for
    // it under the rows.
    footer_->setVisible(hasFooter());
    updateGeometries();
    showSortMark();
}

bool DataGrid::hasFooter() const {
    // A column counts when it has an aggregate footer kind or a fixed footer label.
    return std::any_of(model_->columns().begin(), model_->columns().end(),
                       [](const GridColumn& c) { return c.footer != FooterKind::None || !c.footerLabel.isEmpty(); });
}

void DataGrid::setColumnShown(int column, bool shown) {
    model_->setColumnVisible(column, shown);
    // The model's visibility and the header's hidden state are kept in step, since the footer and
    // the layout read the header.
    setColumnHidden(column, !shown);
    footer_->update();
    if (!restoring_)
        saveLayout();
}

QString DataGrid::layoutSection() const { return QStringLiteral("GridLayout_") + objectName(); }

// One key per column field: "width,shown,position".
void DataGrid::saveLayout() {
    // The settings section is built from the object name, so an unnamed grid keeps no layout.
    if (!settings_ || objectName().isEmpty())
        return;
    const QHeaderView* header = horizontalHeader();
    const QList<GridColumn>& columns = model_->columns();
    for (int c = 0; c < columns.size(); ++c) {
        // A hidden section keeps the column's declared width rather than the header's size.
        // Example: a shown column 90 wide at visual position 2 is saved as "90,1,2".
        const int width = header->isSectionHidden(c) ? columns[c].width : header->sectionSize(c);
        settings_->setValue(layoutSection(), columns[c].field,
                            QStringLiteral("%1,%2,%3")
                                .arg(width)
                                .arg(header->isSectionHidden(c) ? 0 : 1)
                                .arg(header->visualIndex(c)));
    }
}

void DataGrid::restoreLayout() {
    if (!settings_ || objectName().isEmpty())
        return;
    restoring_ = true;
    QHeaderView* header = horizontalHeader();
    const QList<GridColumn> columns = model_->columns();
    QList<QPair<int, int>> positions; // (saved position, column)
    for (int c = 0; c < columns.size(); ++c) {
        const QStringList parts = settings_->text(layoutSection(), columns[c].field).split(QLatin1Char(','));
        // An entry without exactly three parts is ignored; within one, each part that does not
        // parse or is out of range (width 1 to 4999, position 0 to count-1) is skipped on its own.
        if (parts.size() != 3)
            continue;
        bool okWidth = false, okShown = false, okPos = false;
        const int width = parts[0].toInt(&okWidth);
        const int shown = parts[1].toInt(&okShown);
        const int pos = parts[2].toInt(&okPos);
        if (okWidth && width > 0 && width < 5000)
            header->resizeSection(c, width);
        if (okShown) {
            model_->setColumnVisible(c, shown != 0);
            header->setSectionHidden(c, shown == 0);
        }
        if (okPos && pos >= 0 && pos < columns.size())
            positions << qMakePair(pos, c);
    }
    // Moves are made in ascending saved position so that, with a full saved set, each move fills
    // the next slot without shifting those already placed. Example: (0,B), (1,A): B moves to 0,
    // then A to 1.
    std::sort(positions.begin(), positions.end());
    for (const auto& [pos, column] : positions)
        header->moveSection(header->visualIndex(column), pos);
    restoring_ = false;
}

void DataGrid::setCellColour(ColourHook hook) { colourHook_ = std::move(hook); }

// Walks visual positions and maps each to its logical column, so the result follows the order on
// screen.
QList<GridColumn> DataGrid::shownColumns() const {
    const QHeaderView* header = horizontalHeader();
    QList<GridColumn> shown;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int c = header->logicalIndex(visual);
        if (c >= 0 && c < model_->columns().size() && !header->isSectionHidden(c))
            shown << model_->columns()[c];
    }
    return shown;
}

QVariantList DataGrid::selectedKeys() const {
    QVariantList keys;
    if (!selectionModel())
        return keys;
    QModelIndexList rows = selectionModel()->selectedRows();
    // Zero or one selected row gives no keys, so output then covers all rows.
    if (rows.size() <= 1)
        return keys;
    // Sorted by row, so the keys follow the grid's order whatever order selectedRows gives.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& i : rows)
        keys << model_->key(i.row());
    return keys;
}

void DataGrid::setOutputHooks(OutputHooks h) { hooks() = std::move(h); }
const DataGrid::OutputHooks& DataGrid::outputHooks() { return hooks(); }

void DataGrid::exportRows(const QString& suggestedName, UserPrompts& prompts) {
    if (hooks().exportGrid)
        hooks().exportGrid(*this, suggestedName);
    else
        prompts.info(kComingSoon);
}

void DataGrid::printRows(const QString& title, const QString& subtitle, UserPrompts& prompts) {
    if (hooks().printGrid)
        hooks().printGrid(*this, title, subtitle);
    else
        prompts.info(kComingSoon);
}

bool DataGrid::sortByColumn(int column, bool descending) {
    // Refuses an out-of-range or non-sortable column without touching the model's sort.
    if (column < 0 || column >= model_->columns().size() || !model_->columns()[column].sortable)
        return false;
    const SortOrder sort{model_->columns()[column].field, descending};
    model_->setSort(sort);
    showSortMark();
    Q_EMIT sortChanged(sort);
    return true;
}

void DataGrid::titleClicked(int column) {
    const SortOrder& now = model_->statement().sort;
    if (column >= 0 && column < model_->columns().size() && model_->columns()[column].sortable) {
        // Field names are compared case-insensitively. Example: sorted by a column ascending, a
        // click on it sorts descending; a click on another column sorts that one ascending.
        const bool same = now.field.compare(model_->columns()[column].field, Qt::CaseInsensitive) == 0;
        sortByColumn(column, same ? !now.descending : false);
    }
    // The header turns its mark on any click; it shows the order of the rows instead.
    QTimer::singleShot(0, this, [this] { showSortMark(); });
}

void DataGrid::showSortMark() {
    const int column = model_->columnOf(model_->statement().sort.field);
    // The sort field is not among the columns, so no indicator is shown.
    if (column < 0) {
        horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        return;
    }
    horizontalHeader()->setSortIndicator(
        column, model_->statement().sort.descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// The footer sits under the rows, inside the frame, as the title row sits above them.
void DataGrid::updateGeometries() {
    // The base lays out the header and the viewport first; the footer is placed from the viewport
    // geometry that results.
    QTableView::updateGeometries();
    // The base class can lay out before the footer exists, during construction.
    if (!footer_ || !footer_->isVisibleTo(this))
        return;
    // Matches the header's height, or the font height plus 8 when the header has none.
    const int height = horizontalHeader()->height() > 0 ? horizontalHeader()->height()
                                                         : fontMetrics().height() + 8;
    const QMargins m = viewportMargins();
    // Set only when it differs, so a repeated layout does not set the same margins again.
    if (m.bottom() != height)
        setViewportMargins(m.left(), m.top(), m.right(), height);
    const QRect vp = viewport()->geometry();
    // Placed just below the viewport, in the bottom margin reserved above.
    footer_->setGeometry(vp.left(), vp.bottom() + 1, vp.width(), height);
    footer_->raise();
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    QTableView::mouseDoubleClickEvent(event);
    // The signal is sent only for a cell, not for a double click on empty space.
    if (index.isValid())
        Q_EMIT rowDoubleClicked(index.row(), event->globalPosition().toPoint());
}

void DataGrid::mouseReleaseEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    QTableView::mouseReleaseEvent(event);
    // Only a left click on a cell of a picture column sends the signal; the column check keeps the
    // lookup inside the model's columns.
    if (event->button() == Qt::LeftButton && index.isValid() &&
        index.column() < model_->columns().size() &&
        model_->columns()[index.column()].kind == ColumnKind::Picture)
        Q_EMIT pictureClicked(index.row(), event->globalPosition().toPoint());
}

} // namespace tavenor::store
