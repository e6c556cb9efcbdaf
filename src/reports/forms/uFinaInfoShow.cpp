/*
 * Builds the overview page from a distribution, a balance grid, a period grid and a summary label.
 * The distribution shows either as an icon list or as a pie chart, and the radio buttons switch
 * which one is visible. rebuild reads the distribution once into entries_, which both fillIcons
 * and fillPie read, then fills the balances, periods and label from the database. balances_ keeps
 * the balance rows so that accountAt can map a grid row back to an account. The page acts on
 * nothing itself: clicks become signals, and hub changes rebuild it only while it is visible.
 */
#include "uFinaInfoShow.h"

#include "ledger/Currencies.h"
#include "store/Moment.h"

#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPieSeries>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tavenor::reports {

namespace {

const QColor kSubtotalColour(Qt::darkGreen);
const QColor kTotalColour(0x80, 0x00, 0x80); // 8388736
constexpr int kIconSize = 56;

// The pictures of the distribution: a coloured tile with the kind's character; the share is
// written over the top-left corner, 8 pixels in.
QIcon iconPicture(int icon, const QString& share) {
    // Icon numbers that are not in this table fall back to a grey tile with "?".
    static const QHash<int, std::pair<QColor, QString>> looks = {
        {kIconCash, {QColor(0xe0, 0x9a, 0x2b), QStringLiteral("现")}},
        {kIconBank, {QColor(0x2b, 0x6c, 0xb0), QStringLiteral("银")}},
        {kIconDebit, {QColor(0x3a, 0x9a, 0x5b), QStringLiteral("收")}},
        {kIconCredit, {QColor(0xc0, 0x4a, 0x3a), QStringLiteral("付")}},
        {kIconStock, {QColor(0x7a, 0x4a, 0xb0), QStringLiteral("理")}},
        {kIconProperty, {QColor(0x8a, 0x6a, 0x3a), QStringLiteral("物")}},
        {kIconGoods, {QColor(0x3a, 0x8a, 0x9a), QStringLiteral("货")}}};
    const auto look = looks.value(icon, {Qt::gray, QStringLiteral("?")});
    QPixmap pm(kIconSize, kIconSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(look.first);
    // The tile leaves a 4-pixel margin on each side, so a 56-pixel icon gets a 48-pixel rounded
    // square.
    p.drawRoundedRect(QRectF(4, 4, kIconSize - 8, kIconSize - 8), 10, 10);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(26);
    f.setBold(true);
    p.setFont(f);
    // The rect starts 6 pixels down, which moves the centred character below the share text.
    p.drawText(QRect(0, 6, kIconSize, kIconSize), Qt::AlignCenter, look.second);
    f.setPixelSize(11);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QPoint(8, 16), share);
    return QIcon(pm);
}

QTableWidgetItem* cell(const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(align);
    // The cells are enabled and selectable but not editable, whatever the table's edit triggers
    // are.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// The side-bar item a distribution icon opens.
QString actionOfEntry(const QString& caption) {
    const std::pair<const char*, const char*> targets[] = {
        {"现金", "FinaTypeMoneyAction"},  {"银行", "FinaTypeBankAction"},  {"应收款", "FinaTypeDebitAction"},
        {"应付款", "FinaTypeCreditAction"}, {"理财产品", "StockInfoAction"}, {"私家财物", "PropInfoAction"},
        {"商品库存", "GoodsStockAction"}};
    // The first word contained in the caption wins, in table order; a caption with none of these
    // words gives an empty string, and openIcon then emits nothing.
    for (const auto& [word, action] : targets)
        if (caption.contains(QString::fromUtf8(word)))
            return QString::fromLatin1(action);
    return {};
}

} // namespace

TFinaInfoShowPage::TFinaInfoShowPage(TOverviewEnv env, QWidget* parent) : QWidget(parent), env_(std::move(env)) {
    setObjectName(QStringLiteral("TFinaInfoShowPage"));
    auto* layout = new QVBoxLayout(this);
    auto* modes = new QHBoxLayout;
    rbIcon_ = new QRadioButton(QStringLiteral("图标显示"), this);
    rbIcon_->setObjectName(QStringLiteral("rbIconShow"));
    rbPie_ = new QRadioButton(QStringLiteral("饼图显示"), this);
    rbPie_->setObjectName(QStringLiteral("rbPieShow"));
    // Icon mode is the default, which is why the pie view starts hidden.
    rbIcon_->setChecked(true);
    modes->addWidget(rbIcon_);
    modes->addWidget(rbPie_);
    modes->addStretch();
    layout->addLayout(modes);

    icons_ = new QListWidget(this);
    icons_->setObjectName(QStringLiteral("lvFinaInfo"));
    icons_->setViewMode(QListView::IconMode);
    icons_->setIconSize(QSize(kIconSize, kIconSize));
    // One row of icons, scrolled sideways on a narrow window.
    icons_->setGridSize(QSize(100, 104));
    icons_->setMovement(QListView::Static);
    icons_->setFlow(QListView::LeftToRight);
    icons_->setWrapping(false);
    icons_->setWordWrap(true);
    icons_->setFixedHeight(128);
    pie_ = new QChartView(this);
    pie_->setObjectName(QStringLiteral("chartFinaInfo"));
    pie_->setRenderHint(QPainter::Antialiasing);
    pie_->setMinimumHeight(220);
    pie_->hide();
    layout->addWidget(icons_);
    layout->addWidget(pie_);

    auto* grids = new QHBoxLayout;
    gridFinaShow_ = new QTableWidget(0, 2, this);
    gridFinaShow_->setObjectName(QStringLiteral("gridFinaShow"));
    gridFinaShow_->setHorizontalHeaderLabels({QStringLiteral("账户"), QStringLiteral("余额")});
    gridFinaShow_->verticalHeader()->hide();
    gridFinaShow_->horizontalHeader()->setStretchLastSection(true);
    gridFinaShow_->setColumnWidth(0, 180);
    gridFinaShow_->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridFinaShow_->setSelectionMode(QAbstractItemView::SingleSelection);
    gridFinaShow_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridFinaShow_->setContextMenuPolicy(Qt::CustomContextMenu);
    QFont ten = gridFinaShow_->font();
    ten.setPointSize(10);
    gridFinaShow_->setFont(ten);
    gridFinaStat_ = new QTableWidget(0, 4, this);
    gridFinaStat_->setObjectName(QStringLiteral("gridFinaStat"));
    gridFinaStat_->setHorizontalHeaderLabels(
        {QStringLiteral("时间段"), QStringLiteral("收入(元)"), QStringLiteral("支出(元)"), QStringLiteral("报表")});
    gridFinaStat_->verticalHeader()->hide();
    gridFinaStat_->setColumnWidth(0, 130);
    gridFinaStat_->setColumnWidth(1, 90);
    gridFinaStat_->setColumnWidth(2, 90);
    gridFinaStat_->horizontalHeader()->setStretchLastSection(true);
    gridFinaStat_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridFinaStat_->setMouseTracking(true);
    // Together with mouse tracking, this filter on the viewport receives plain mouse moves, which
    // eventFilter uses to set the cursor.
    gridFinaStat_->viewport()->installEventFilter(this);
    grids->addWidget(gridFinaShow_, 1);
    grids->addWidget(gridFinaStat_, 1);
    layout->addLayout(grids, 1);
    lbFinaInfoTotal_ = new QLabel(this);
    lbFinaInfoTotal_->setObjectName(QStringLiteral("lbFinaInfoTotal"));
    lbFinaInfoTotal_->setWordWrap(true);
    layout->addWidget(lbFinaInfoTotal_);

    // Only rbIcon_ is connected: both radio buttons share a parent and are auto-exclusive, so
    // checking rbPie_ unchecks rbIcon_ and emits toggled(false).
    connect(rbIcon_, &QRadioButton::toggled, this, [this](bool icons) {
        icons_->setVisible(icons);
        pie_->setVisible(!icons);
    });
    connect(icons_, &QListWidget::itemDoubleClicked, this, &TFinaInfoShowPage::openIcon);
    connect(gridFinaShow_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        // Subtotal rows, the total row and rows out of range map to 0, so double-clicking them
        // emits nothing.
        if (const int id = accountAt(row))
            Q_EMIT accountRequested(id);
    });
    connect(gridFinaShow_, &QWidget::customContextMenuRequested, this, &TFinaInfoShowPage::showBalanceMenu);
    connect(gridFinaStat_, &QTableWidget::cellClicked, this, [this](int row, int column) {
        // Rows 0 to 2 map to report kinds 1 to 3, and the period caption in column 0 is ignored.
        // For example, a click at row 1, column 2 emits reportRequested(2).
        if (column >= 1 && row >= 0 && row < 3)
            Q_EMIT reportRequested(row + 1);
    });
    // Without a hub, the page changes only when refresh or rebuild is called.
    if (env_.hub)
        env_.hub->subscribe(this,
                            store::DataKind::Accounts | store::DataKind::Batches | store::DataKind::Currencies |
                                store::DataKind::Savings | store::DataKind::Securities | store::DataKind::Goods,
                            [this](const store::DataChange&) {
                                // Hidden, it is built again when shown.
                                if (isVisible())
                                    rebuild();
                            });
}

int TFinaInfoShowPage::accountAt(int row) const {
    // This also catches the -1 that rowAt returns for a point below the last row.
    if (row < 0 || row >= balances_.size())
        return 0;
    const AccountBalanceRow& r = balances_[row];
    return r.isSubtotal() || r.isTotal() ? 0 : r.finaId;
}

void TFinaInfoShowPage::rebuild() {
    // The counter rises on every build, including builds caused by the hub, so tests can count
    // refreshes.
    ++builds_;
    // entries_ must be read before fillIcons and fillPie, which both read it.
    entries_ = distributionEntries(env_.db);
    fillIcons();
    fillPie();
    fillBalances();
    fillPeriods();
    lbFinaInfoTotal_->setText(wealthSummaryText(wealthFigures(env_.db)));
}

void TFinaInfoShowPage::fillIcons() {
    // clear deletes the old items; the new items join the list through their parent argument.
    icons_->clear();
    for (const DistributionEntry& e : entries_) {
        auto* item = new QListWidgetItem(iconPicture(e.icon, e.share), distributionCaption(e), icons_);
        item->setToolTip(distributionTooltip(e));
        item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
}

void TFinaInfoShowPage::fillPie() {
    auto* chart = new QChart;
    chart->legend()->hide();
    auto* series = new QPieSeries(chart);
    for (const DistributionEntry& e : entries_) {
        // Entries with a zero or negative amount get no slice, since a pie share cannot be
        // negative.
        if (e.amount <= Money())
            continue;
        QPieSlice* slice = series->append(distributionSliceLabel(e), e.amount.toDouble());
        slice->setLabelVisible(true);
    }
    chart->addSeries(series);
    // setChart releases the previous chart without deleting it, so the old chart is deleted here
    // after the new one takes its place.
    QChart* old = pie_->chart();
    pie_->setChart(chart);
    delete old;
}

void TFinaInfoShowPage::fillBalances() {
    // The current row is saved before the row count changes, so the same row position can be
    // selected again after the refill.
    const int keep = gridFinaShow_->currentRow();
    ledger::CurrencyCache currencies;
    // Currency names are read again on every fill, so a renamed currency shows at the next
    // rebuild.
    currencies.load(env_.db);
    balances_ = balanceRows(env_.db);
    gridFinaShow_->setRowCount(int(balances_.size()));
    for (int r = 0; r < balances_.size(); ++r) {
        const AccountBalanceRow& row = balances_[r];
        auto* name = cell(row.name);
        // Accounts show their stored balance; subtotals and the total are converted sums, in cents.
        const QString amount = row.isSubtotal() || row.isTotal() ? row.balance.toString(2) + QLatin1Char(' ') + currencies.name(0)
                                                                 : currencies.withName(row.balance, row.curType);
        auto* balance = cell(amount, Qt::AlignRight | Qt::AlignVCenter);
        // Subtotals are bold dark green and the total is bold purple, in both the name cell and
        // the balance cell.
        if (row.isSubtotal() || row.isTotal()) {
            const QColor colour = row.isTotal() ? kTotalColour : kSubtotalColour;
            for (QTableWidgetItem* item : {name, balance}) {
                QFont bold = gridFinaShow_->font();
                bold.setBold(true);
                item->setFont(bold);
                item->setForeground(colour);
            }
        } else if (row.balance != Money()) {
            // A positive balance is blue and a negative one red; a zero balance keeps the default
            // colour.
            balance->setForeground(row.balance > Money() ? QColor(Qt::blue) : QColor(Qt::red));
        }
        gridFinaShow_->setItem(r, 0, name);
        gridFinaShow_->setItem(r, 1, balance);
    }
    // The saved row is selected again only if the new list still has that many rows.
    if (keep >= 0 && keep < gridFinaShow_->rowCount())
        gridFinaShow_->setCurrentCell(keep, 0);
}

void TFinaInfoShowPage::fillPeriods() {
    // The periods are counted from today's date as given by store::Moment.
    const QList<PeriodRow> rows = periodRows(env_.db, store::Moment::now().date());
    gridFinaStat_->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        gridFinaStat_->setItem(r, 0, cell(rows[r].period));
        gridFinaStat_->setItem(r, 1, cell(rows[r].income.toString(2), Qt::AlignRight | Qt::AlignVCenter));
        gridFinaStat_->setItem(r, 2, cell(rows[r].expense.toString(2), Qt::AlignRight | Qt::AlignVCenter));
        auto* report = cell(rows[r].report, Qt::AlignCenter);
        report->setForeground(QColor(Qt::blue));
        gridFinaStat_->setItem(r, 3, report);
    }
}

void TFinaInfoShowPage::openIcon(QListWidgetItem* item) {
    // The side-bar action is found from the item's caption, not from its icon number.
    const QString action = actionOfEntry(item->text());
    if (!action.isEmpty())
        Q_EMIT actionRequested(action);
}

void TFinaInfoShowPage::showBalanceMenu(const QPoint& at) {
    // A click below the last row gives -1; the menu still opens, with "账户信息" disabled.
    const int row = gridFinaShow_->rowAt(at.y());
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("pmFinaShow"));
    QAction* info = menu.addAction(QStringLiteral("账户信息"));
    info->setEnabled(accountAt(row) != 0);
    QAction* changes = menu.addAction(QStringLiteral("变动明细"));
    QAction* income = menu.addAction(QStringLiteral("收入记账"));
    QAction* expense = menu.addAction(QStringLiteral("支出记账"));
    // exec blocks until the menu closes and returns null when it is dismissed, in which case no
    // branch matches.
    QAction* chosen = menu.exec(gridFinaShow_->viewport()->mapToGlobal(at));
    if (chosen == info)
        Q_EMIT accountRequested(accountAt(row));
    else if (chosen == changes)
        Q_EMIT actionRequested(QStringLiteral("QueryFinaChangeAction"));
    else if (chosen == income)
        Q_EMIT actionRequested(QStringLiteral("FinaLogGetAction"));
    else if (chosen == expense)
        Q_EMIT actionRequested(QStringLiteral("FinaLogPayAction"));
}

bool TFinaInfoShowPage::eventFilter(QObject* watched, QEvent* event) {
    // The hand over the cells that open a report (their text holds "报").
    if (watched == gridFinaStat_->viewport() && event->type() == QEvent::MouseMove) {
        // The position is in viewport coordinates, which is what itemAt expects.
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QTableWidgetItem* item = gridFinaStat_->itemAt(at);
        // Only cells whose text contains "报" get the hand cursor; empty space and other cells get
        // the arrow.
        gridFinaStat_->viewport()->setCursor(item && item->text().contains(QStringLiteral("报")) ? Qt::PointingHandCursor
                                                                                                : Qt::ArrowCursor);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tavenor::reports
