/*
 * A search page over the securities list. query and showMarket each replace the grid model's SQL
 * statement: query builds it from the typed text, showMarket from a market and a type. The HQ and
 * TZJY columns behave as links. A cell hook colours and underlines them, the entered signal
 * switches the cursor over them, and a click passes the row and field to openLink. openLink builds
 * a site URL from that row's StockMarket and StockNo and hands it to the prompts object to open.
 */
#include "uStockQuery.h"

#include "invest/Securities.h"
#include "store/forms/DataGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavenor::invest {

namespace {
// The two link columns. The cell hook, the cursor handler and openLink all compare against these
// field names, so renaming one changes all three.
const QString kQuoteField = QStringLiteral("HQ");
const QString kAdviceField = QStringLiteral("TZJY");
} // namespace

TStockQueryPage::TStockQueryPage(const QSqlDatabase& db, store::UserPrompts& prompts,
                                 const store::SettingsFile* settings, QWidget* parent)
    : QWidget(parent), db_(db), prompts_(prompts), settings_(settings) {
    setObjectName(QStringLiteral("TStockQueryPage"));
    edStock_ = new QLineEdit(this);
    edStock_->setObjectName(QStringLiteral("edStock"));
    auto* btnQuery = new QPushButton(QStringLiteral("查询"), this);
    btnQuery->setObjectName(QStringLiteral("btnQuery"));
    connect(btnQuery, &QPushButton::clicked, this, &TStockQueryPage::query);
    connect(edStock_, &QLineEdit::returnPressed, this, &TStockQueryPage::query);

    grid_ = new store::DataGrid(this);
    grid_->setObjectName(QStringLiteral("gridStock"));
    grid_->model()->setDatabase(db_);
    using store::ColumnKind;
    grid_->setColumns({{QStringLiteral("StockMarket"), QStringLiteral("市场"), ColumnKind::Text, {}, 50},
                       {QStringLiteral("StockType"), QStringLiteral("类型"), ColumnKind::Text, {}, 60},
                       {QStringLiteral("StockNo"), QStringLiteral("代码"), ColumnKind::Text, {}, 80},
                       {QStringLiteral("StockName"), QStringLiteral("名称"), ColumnKind::Text, {}, 120},
                       {kQuoteField, QStringLiteral("行情"), ColumnKind::Text, {}, 70},
                       {kAdviceField, QStringLiteral("投资建议"), ColumnKind::Text, {}, 90}});
    // Only the foreground and font roles of the two link columns get a value here. Every other
    // column and role returns an empty QVariant.
    grid_->model()->setCellHook([](const store::GridModel& model, int, int column, int role) -> QVariant {
        // value() gives a default column with an empty field for an out-of-range index, which
        // matches neither link.
        const QString field = model.columns().value(column).field;
        if (field != kQuoteField && field != kAdviceField)
            return {};
        if (role == Qt::ForegroundRole)
            return QColor(Qt::blue);
        if (role == Qt::FontRole) {
            QFont f;
            f.setUnderline(true);
            return f;
        }
        return {};
    });
    // Qt's views emit entered only while mouse tracking is on. The cursor handler below depends on
    // it.
    grid_->setMouseTracking(true);
    connect(grid_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // The field is taken from the clicked column. A click outside the link columns reaches
        // openLink and stops there.
        openLink(index.row(), grid_->model()->columns().value(index.column()).field);
    });
    connect(grid_, &QAbstractItemView::entered, this, [this](const QModelIndex& index) {
        const QString field = grid_->model()->columns().value(index.column()).field;
        grid_->viewport()->setCursor(field == kQuoteField || field == kAdviceField ? Qt::PointingHandCursor
                                                                                   : Qt::ArrowCursor);
    });

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("股票代码或名称:"), this));
    top->addWidget(edStock_, 1);
    top->addWidget(btnQuery);
    top->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
}

void TStockQueryPage::query() {
    // Text of only spaces counts as empty. The search statement itself is built from the untrimmed
    // text.
    if (edStock_->text().trimmed().isEmpty()) {
        prompts_.warn(kMsgStockQueryEmpty);
        edStock_->setFocus();
        return;
    }
    // Each query replaces the previous statement, whether it came from a query or from a market.
    grid_->model()->setStatement(securitiesSearchStatement(edStock_->text()));
}

void TStockQueryPage::showMarket(const QString& market, const QString& type) {
    grid_->model()->setStatement(securitiesMarketStatement(market, type));
}

void TStockQueryPage::openLink(int row, const QString& field) {
    // An invalid index gives row -1. That row, and any field other than HQ or TZJY, opens nothing.
    if (row < 0 || (field != kQuoteField && field != kAdviceField))
        return;
    // HQ opens kStockQuotePage and TZJY opens kStockAdvicePage, both for the same row's market and
    // code.
    const QString page = field == kQuoteField ? kStockQuotePage : kStockAdvicePage;
    prompts_.openUrl(store::siteUrl(settings_, stockInfoPage(page, grid_->model()->value(row, QStringLiteral("StockMarket")).toString(),
                                                            grid_->model()->value(row, QStringLiteral("StockNo")).toString())));
}

} // namespace tavenor::invest
