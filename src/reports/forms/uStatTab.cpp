/*
 * Shared base of the statistics tabs. It builds their grids, date ranges, output buttons and
 * account combos, and keeps an open result current as the books change. The stale_ flag ties
 * booksChanged, showEvent and showFromSideBar together: a change heard while the tab is hidden
 * sets the flag, and the next showing runs the statistic again and clears it. TStatChartTab stacks
 * the grid and a chart in one place and switches between them. statcharts clears a QChart's series
 * and axes before drawing a pie or a line into it.
 */
#include "uStatTab.h"

#include "DateMenu.h"
#include "ledger/LedgerText.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QStackedLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QToolButton>
#include <QValueAxis>

namespace tavenor::reports {

TStatTab::TStatTab(TStatEnv env, const QString& caption, QWidget* parent, store::DataKinds heard)
    : QWidget(parent), env_(env), caption_(caption) {
    setWindowTitle(caption);
    // Without a hub there is no subscription, and the tab runs only through its own controls.
    if (env_.hub)
        env_.hub->subscribe(this, heard, [this](const store::DataChange&) { booksChanged(); });
}

bool TStatTab::isOpen() const { return grid_ && grid_->model()->isOpen(); }

void TStatTab::showFromSideBar() {
    // The flag is cleared before runStat, so a run that is started here is not repeated by the
    // next showEvent.
    if (!isOpen() || stale_) {
        stale_ = false;
        runStat();
    }
}

void TStatTab::booksChanged() {
    if (!isOpen())
        return; // nothing shown yet: the first run reads what is there
    // A hidden tab only marks itself; the run waits for showEvent or the side bar, so hidden tabs
    // do no database work.
    if (!isVisible()) {
        stale_ = true;
        return;
    }
    stale_ = false;
    runStat();
}

void TStatTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (stale_) {
        stale_ = false;
        runStat();
    }
}

// grid_ must exist here; each tab creates it in its constructor through makeGrid.
void TStatTab::exportGrid() { grid_->exportRows(caption_, env_.prompts); }

void TStatTab::printGrid() { grid_->printRows(caption_, printSubtitle(), env_.prompts); }

store::DataGrid* TStatTab::makeGrid(const char* name, const QList<store::GridColumn>& columns) {
    auto* grid = new store::DataGrid(this);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setSettings(env_.settings);
    grid->model()->setDatabase(env_.db);
    grid->setColumns(columns);
    return grid;
}

QHBoxLayout* TStatTab::makeDateRange(const char* startName, const char* endName, QAbstractButton* query,
                                     const char* menuName) {
    auto dateEdit = [this](const char* name) {
        auto* d = new QDateEdit(this);
        d->setObjectName(QString::fromLatin1(name));
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        return d;
    };
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    dtStart_ = dateEdit(startName);
    dtStart_->setDate(first);
    dtEnd_ = dateEdit(endName);
    // A month later less a day is the last day of the current month: from the first of February it
    // gives the 28th or 29th.
    dtEnd_->setDate(first.addMonths(1).addDays(-1));
    auto* menuButton = new QToolButton(this);
    menuButton->setObjectName(QString::fromLatin1(menuName));
    TDateMenu* menu = env_.dateMenu;
    // When the page shares no menu, the tab makes its own, parents it to itself and keeps it in
    // ownMenu_.
    if (!menu)
        menu = ownMenu_ = new TDateMenu(this);
    menu->attach(menuButton, dtStart_, dtEnd_, query);
    auto* row = new QHBoxLayout;
    row->addWidget(menuButton);
    row->addWidget(new QLabel(QStringLiteral("从"), this));
    row->addWidget(dtStart_);
    row->addWidget(new QLabel(QStringLiteral("到"), this));
    row->addWidget(dtEnd_);
    return row;
}

void TStatTab::addOutputButtons(QHBoxLayout* row) {
    btnExport_ = new QPushButton(QStringLiteral("导出"), this);
    btnExport_->setObjectName(QStringLiteral("btnExport"));
    btnPrint_ = new QPushButton(QStringLiteral("打印"), this);
    btnPrint_->setObjectName(QStringLiteral("btnPrint"));
    connect(btnExport_, &QPushButton::clicked, this, &TStatTab::exportGrid);
    connect(btnPrint_, &QPushButton::clicked, this, &TStatTab::printGrid);
    row->addWidget(btnExport_);
    row->addWidget(btnPrint_);
}

QString TStatTab::periodSubtitle() const {
    return QStringLiteral(" 从") + dtStart_->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("到") +
           dtEnd_->date().toString(QStringLiteral("yyyy-MM-dd"));
}

void TStatTab::fillAccounts(QComboBox* combo, bool withAll) {
    // QSignalBlocker keeps clear() and addItem from emitting currentIndexChanged, so a refill does
    // not rerun a statistic.
    const QSignalBlocker quiet(combo);
    const int position = combo->currentIndex();
    combo->clear();
    if (withAll)
        combo->addItem(QStringLiteral("所有"), 0);
    for (const ledger::AccountRow& a : env_.dicts.dicFinaInfo)
        combo->addItem(a.name, a.finaId);
    // The clamp keeps the old position when it still fits. With position 5 and now three items the
    // index becomes 2, and with position −1 from an empty combo it becomes 0.
    if (combo->count() > 0)
        combo->setCurrentIndex(std::clamp(position, 0, combo->count() - 1));
}

QLabel* TStatChartTab::makeModeLink(const char* name) {
    lbStyle_ = new QLabel(this);
    lbStyle_->setObjectName(QString::fromLatin1(name));
    lbStyle_->setTextFormat(Qt::RichText);
    lbStyle_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The link target is ignored; any activated link toggles the mode.
    connect(lbStyle_, &QLabel::linkActivated, this, [this] { toggleMode(); });
    return lbStyle_;
}

QWidget* TStatChartTab::makeViews(const char* chartName) {
    chart_ = new QChartView(this);
    chart_->setObjectName(QString::fromLatin1(chartName));
    chart_->setRenderHint(QPainter::Antialiasing);
    auto* place = new QWidget(this);
    views_ = new QStackedLayout(place);
    // The grid is added first, so it is the stack's first page and the chart the second.
    views_->addWidget(grid_);
    views_->addWidget(chart_);
    // The tab starts in table mode, and this call also writes the link's first caption.
    setChartMode(false);
    return place;
}

void TStatChartTab::setChartMode(bool chart) {
    chartMode_ = chart;
    // The caption offers the other mode: in chart mode the link leads back to the table.
    const QString caption = chart ? kToTableCaption : kToChartCaption;
    if (lbStyle_) {
        lbStyle_->setText(QStringLiteral("<a href=\"mode\">%1</a>").arg(caption.toHtmlEscaped()));
        lbStyle_->setAccessibleName(caption);
    }
    // The cast gives both branches of the conditional one pointer type.
    views_->setCurrentWidget(chart ? static_cast<QWidget*>(chart_) : grid_);
}

namespace statcharts {

namespace {

void prepare(QChart* chart, const QString& title) {
    // The old series and axes go before each fill; deleting the removed axes keeps repeated runs
    // from piling up axes.
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    chart->setTitle(title);
    QFont titleFont = chart->titleFont();
    // The title is scaled from at least 9 points: a 10-point font becomes 14, and a font with no
    // point size (−1) becomes 12.6.
    titleFont.setPointSizeF(std::max(titleFont.pointSizeF(), 9.0) * 1.4);
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    chart->setAnimationOptions(QChart::NoAnimation);
}

} // namespace

void fillPie(QChart* chart, const QString& title, const QList<PieSlice>& amounts) {
    prepare(chart, title);
    // Distinct hues, so that neighbouring slices part clearly.
    static const QColor kColours[] = {QColor(0x4e79a7), QColor(0xf28e2b), QColor(0xe15759), QColor(0x76b7b2),
                                      QColor(0x59a14f), QColor(0xedc948), QColor(0xb07aa1), QColor(0xff9da7),
                                      QColor(0x9c755f), QColor(0xbab0ac)};
    auto* series = new QPieSeries(chart);
    const QList<PieSlice> slices = pieSlices(amounts);
    // Shares are taken of the sum of the gathered slices, so the marks add up to about 100%.
    double whole = 0;
    for (const PieSlice& s : slices)
        whole += s.value;
    for (int i = 0; i < slices.size(); ++i) {
        const PieSlice& s = slices[i];
        // The mark on the slice: the name and its share; slices too thin for a mark show none
        // (the legend names them all).
        QPieSlice* slice = series->append(
            QStringLiteral("%1 %2%").arg(s.label, QString::number(s.value / whole * 100, 'f', 1)), s.value);
        // A mark shows only for slices of at least 4%: with a whole of 1000, a slice of 30 gets
        // none and a slice of 40 gets one.
        slice->setLabelVisible(s.value >= whole * 0.04);
        // The colours repeat in order after ten slices, so slice 10 takes the first colour again.
        slice->setColor(kColours[i % std::size(kColours)]);
        slice->setBorderColor(Qt::white);
    }
    series->setPieSize(0.62);
    chart->addSeries(series);
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignRight);
    // The legend: the name and the amount.
    const QList<QLegendMarker*> markers = chart->legend()->markers(series);
    // Legend markers follow the slices in order, and the loop stops at the shorter of the two
    // lists.
    for (int i = 0; i < markers.size() && i < slices.size(); ++i)
        markers[i]->setLabel(QStringLiteral("%1 %2元").arg(slices[i].label,
                                                          ledger::plainAmount(Money::fromDouble(slices[i].value))));
}

void fillLine(QChart* chart, const QString& title, const QStringList& labels, const QList<double>& values) {
    prepare(chart, title);
    auto* series = new QLineSeries(chart);
    series->setName(QStringLiteral("余额"));
    series->setPointsVisible(true);
    for (int i = 0; i < values.size(); ++i)
        series->append(i, values[i]);
    chart->addSeries(series);
    // The category axis takes each label once, and a month series names one day of the month
    // twice: a repeated label gets an invisible zero-width space per earlier use.
    QStringList unique;
    for (const QString& label : labels) {
        QString shown = label;
        // With the labels "1", "2", "1", the second "1" gets one zero-width space and a third "1"
        // would get two.
        while (unique.contains(shown))
            shown += QChar(0x200B);
        unique << shown;
    }
    auto* x = new QBarCategoryAxis(chart);
    x->append(unique);
    auto* y = new QValueAxis(chart);
    y->setLabelFormat(QStringLiteral("%.0f"));
    double low = 0, high = 0;
    for (double v : values)
        low = std::min(low, v), high = std::max(high, v);
    // The range always includes zero: positive values give 0..max, and values that are all zero
    // give 0..1, so the axis never gets an empty range.
    y->setRange(low, high > low ? high : low + 1);
    y->applyNiceNumbers();
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    chart->legend()->setVisible(false);
}

} // namespace statcharts

} // namespace tavenor::reports
