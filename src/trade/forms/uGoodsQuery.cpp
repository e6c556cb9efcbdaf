/*
 * Builds the two goods query tabs on the shared query tab base. Both have the same layout of date
 * range, counterpart group, goods field, query button, result grid and totals label, with object
 * names and grid columns chosen by the kind. The counterpart and goods fields are read-only: a
 * left click or their arrow action opens the matching picker, and a pick is stored in counterpart_
 * or goods_ together with the text shown. filter() bundles the dates, the checked scope and both
 * stored choices. statement() turns that filter into the stock moves or sales analysis query, and
 * updateTotals() writes the grid's grouped totals into the label.
 */
#include "uGoodsQuery.h"

#include "ledger/Accounts.h"
#include "ledger/forms/uFinaInfoSelect.h"
#include "reports/AccountQueries.h"
#include "uGoodsInfoSelect.h"

#include <QAction>
#include <QButtonGroup>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace tavenor::trade {

namespace {

// The object names of each tab's controls.
struct Names {
    const char* tab;
    const char* start;
    const char* end;
    const char* menu;
    const char* group;
    const char* counterpart;
    const char* goods;
    const char* query;
    const char* grid;
    const char* totals;
};
// The positional order is tab, start date, end date, date menu, counterpart group, counterpart
// field, goods field, query button, grid, totals label. Both sets must follow the member order of
// Names.
const Names kMovesNames{"tabGoodsQueryStock", "dt91", "dt92", "mbtn91", "rgGoodsQuery", "cbFinaCorp",
                        "edGoodsInfo", "btnqry9", "DBGridEh11", "lbGoodsQuerySum"};
const Names kSalesNames{"tabGoodsQuerySale", "dt101", "dt102", "mbtn101", "rgGoodsQuery2", "cbFinaCorp2",
                        "edGoodsInfo2", "btnqry10", "DBGridEh13", "lbGoodsQuerySum2"};

// What the tabs hear: a bill posted or removed changes bills, stock and the counterpart's
// balance; goods and accounts may be renamed or deleted.
constexpr store::DataKinds kGoodsQueryData = store::DataKinds::fromInt(
    quint32(store::DataKind::Bills) | quint32(store::DataKind::Goods) | quint32(store::DataKind::Accounts));

// A read-only field on the info-tip background with a drop-down button.
QLineEdit* pickerField(QWidget* parent, const char* name, const QString& text) {
    auto* field = new QLineEdit(text, parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setReadOnly(true);
    field->setMinimumWidth(120);
    // Base and text are taken from the tooltip roles of the same palette, so the field follows the
    // platform's tooltip colours.
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::Text, palette.color(QPalette::ToolTipText));
    field->setPalette(palette);
    return field;
}

} // namespace

TGoodsQueryTab::TGoodsQueryTab(reports::TQueryEnv env, GoodsQueryKind kind,
                               ledger::TFinaInfoSelectForm* accountPicker, TGoodsInfoSelectForm* goodsPicker,
                               QWidget* parent)
    : TQueryTab(env, kind == GoodsQueryKind::StockMoves ? kStockMovesCaption : kSalesAnalysisCaption, parent,
                kGoodsQueryData),
      kind_(kind), accountPicker_(accountPicker), goodsPicker_(goodsPicker) {
    // Both tabs share this constructor; only the names, the caption and the columns differ by
    // kind.
    const Names& n = kind == GoodsQueryKind::StockMoves ? kMovesNames : kSalesNames;
    setObjectName(QString::fromLatin1(n.tab));

    auto* title = new QLabel(caption(), this);
    title->setObjectName(QStringLiteral("lbGoodsQueryTitle"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    // The title is 1.4 times the inherited size; for example, 9 pt becomes 12.6 pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    title->setFont(titleFont);
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, Qt::red);
    title->setPalette(titlePalette);

    // The counterpart group: four items in a row, then the field of 指定.
    auto* group = new QGroupBox(QStringLiteral("往来单位"), this);
    group->setObjectName(QString::fromLatin1(n.group));
    scopes_ = new QButtonGroup(group);
    auto* groupRow = new QHBoxLayout(group);
    const QStringList& captions = counterpartScopeCaptions();
    // Button ids are the caption indices, so checkedId converts directly into CounterpartScope.
    // This relies on counterpartScopeCaptions listing its items in the enum's order.
    for (int i = 0; i < captions.size(); ++i) {
        auto* item = new QRadioButton(captions[i], group);
        item->setObjectName(QString::fromLatin1(n.group) + QStringLiteral("Item%1").arg(i));
        scopes_->addButton(item, i);
        groupRow->addWidget(item);
    }
    scopes_->button(int(CounterpartScope::All))->setChecked(true);
    // The field starts with the all-counterparts text while counterpart_ keeps its default value
    // until a pick.
    cbFinaCorp_ = pickerField(group, n.counterpart, kAllCounterpartsText);
    // The filter turns a left click on the read-only field into opening the picker; see
    // eventFilter.
    cbFinaCorp_->installEventFilter(this);
    QAction* openAccounts =
        cbFinaCorp_->addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    connect(openAccounts, &QAction::triggered, this, &TGoodsQueryTab::chooseCounterpart);
    groupRow->addWidget(cbFinaCorp_);
    // A click on an item shows or hides the field; it runs nothing.
    connect(scopes_, &QButtonGroup::idClicked, this, [this] { showCounterpartField(); });

    // The field starts empty, and goods_ stays default-constructed until a pick.
    edGoodsInfo_ = pickerField(this, n.goods, QString());
    edGoodsInfo_->installEventFilter(this);
    QAction* openGoods = edGoodsInfo_->addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    connect(openGoods, &QAction::triggered, this, &TGoodsQueryTab::chooseGoods);

    QPushButton* query = makeQueryButton(n.query);
    grid_ = makeGrid(n.grid, kind == GoodsQueryKind::StockMoves ? stockMovesColumns() : salesAnalysisColumns());
    grid_->model()->setTextHook(reports::businessTypeTextHook());
    // The totals rule shapes totalsGroups(), which updateTotals reads after each run.
    grid_->model()->setTotalsRule(goodsQueryTotalsRule());
    makeTotalsLabel(n.totals);

    auto* controls = new QHBoxLayout;
    controls->addLayout(makeDateRange(n.start, n.end, query, n.menu));
    controls->addWidget(group);
    controls->addWidget(new QLabel(QStringLiteral("商品:"), this));
    controls->addWidget(edGoodsInfo_);
    controls->addWidget(query);
    controls->addStretch(1);
    addOutputButtons(controls);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(controls);
    layout->addWidget(grid_, 1);
    layout->addWidget(totalsLabel());
    // Applies the initial scope, All, so the counterpart field starts hidden.
    showCounterpartField();
}

// checkedId is -1 when no button is checked; max turns that into scope 0, the first item.
CounterpartScope TGoodsQueryTab::scope() const { return CounterpartScope(std::max(0, scopes_->checkedId())); }

void TGoodsQueryTab::showCounterpartField() {
    // The field hides without leaving a hole: the group keeps its width.
    QSizePolicy policy = cbFinaCorp_->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    cbFinaCorp_->setSizePolicy(policy);
    cbFinaCorp_->setVisible(scope() == CounterpartScope::Chosen);
}

void TGoodsQueryTab::setCounterpart(const CounterpartChoice& choice, const QString& text) {
    counterpart_ = choice;
    cbFinaCorp_->setText(text);
}

void TGoodsQueryTab::setGoods(const GoodsChoice& choice, const QString& text) {
    goods_ = choice;
    edGoodsInfo_->setText(text);
}

void TGoodsQueryTab::chooseCounterpart() {
    if (!accountPicker_)
        return;
    ledger::TFinaPickerConfig config;
    config.allowWholeType = true;
    config.offerBuiltIn = true;
    // Whole types may be picked, built-in counterparts are offered, and only debit and credit
    // account types are listed.
    config.allowedTypes = {ledger::kFinaTypeDebit, ledger::kFinaTypeCredit};
    // The picker opens at the field and waits. No pick leaves both counterpart_ and the field's
    // text unchanged.
    const std::optional<ledger::TFinaPick> pick = accountPicker_->choose(config, cbFinaCorp_);
    if (!pick)
        return;
    // Kind "1" marks a whole-type row, whose id is mapped to a counterpart type; any other kind is
    // stored as an account id.
    if (pick->kind == QLatin1String("1"))
        setCounterpart({kCounterpartType, reports::choiceTypeOfPickerItem(pick->id)}, pick->name);
    else
        setCounterpart({kCounterpartAccount, pick->id}, pick->name);
}

void TGoodsQueryTab::chooseGoods() {
    if (!goodsPicker_)
        return;
    // No typed text is passed, so the picker opens on the first type's list; true lets a whole
    // type be chosen.
    const std::optional<GoodsPick> pick = goodsPicker_->choose(edGoodsInfo_, QString(), true);
    if (!pick)
        return;
    if (pick->kind == GoodsPick::Kind::Type)
        setGoods({GoodsChoice::Kind::Type, pick->typeId}, pick->name);
    else
        setGoods({GoodsChoice::Kind::Goods, pick->goodsId}, pick->name);
}

bool TGoodsQueryTab::eventFilter(QObject* watched, QEvent* event) {
    // Only a left-button release on either field counts, and it is consumed here instead of
    // reaching the field.
    if ((watched == cbFinaCorp_ || watched == edGoodsInfo_) && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == cbFinaCorp_)
            chooseCounterpart();
        else
            chooseGoods();
        return true;
    }
    return TQueryTab::eventFilter(watched, event);
}

GoodsQueryFilter TGoodsQueryTab::filter() const {
    // Dates are read when the query runs. counterpart_ is passed whatever the scope is; how the
    // scope and the choice combine is left to the statement builders.
    return {dtStart_->date(), dtEnd_->date(), scope(), counterpart_, goods_};
}

store::GridStatement TGoodsQueryTab::statement() const {
    // The kind fixed at construction selects the statement builder; both builders read the same
    // filter.
    return kind_ == GoodsQueryKind::StockMoves ? stockMovesStatement(env_.db, filter())
                                               : salesAnalysisStatement(env_.db, filter());
}

void TGoodsQueryTab::updateTotals() {
    totalsLabel()->setText(goodsQueryTotalsText(goodsQueryTotals(grid_->model()->totalsGroups())));
}

} // namespace tavenor::trade
