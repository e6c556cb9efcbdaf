/*
 * Builds a calculator page from two tables. kInputs gives each input box's title, object name,
 * unit and the StockCalcInput field it fills, and kResultNames names the read-only result boxes.
 * The input boxes are kept in inputs_ in kInputs order. recompute() reads them back by that shared
 * position, parses each one, runs computeStockCalc and writes the results in order into results_.
 */
#include "uStockCalc.h"

#include "store/AmountInput.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace tavenor::invest {

namespace {

// One input row. A null field means the box is shown and triggers a recompute, but its text is
// never read.
struct InputDef {
    const char* title;
    const char* name;
    const char* unit;
    Money StockCalcInput::*field;
};

// The order here must match inputs_, since recompute() pairs kInputs[i] with inputs_[i].
const InputDef kInputs[] = {
    {"买入价", "edBuyPrice", "元/股", &StockCalcInput::buy},
    {"数量", "edLots", "手", &StockCalcInput::lots},
    {"卖出价", "edSellPrice", "元/股", &StockCalcInput::sell},
    {"印花税率", "edStamp", "‰", &StockCalcInput::stamp},
    {"佣金费率", "edCommission", "‰", &StockCalcInput::commission},
    {"佣金起点", "edCommissionMin", "元", &StockCalcInput::commissionMin},
    {"过户费率", "edTransfer", "‰", &StockCalcInput::transfer},
    {"过户费起点", "edTransferMin", "元", &StockCalcInput::transferMin},
    {"委托费", "edEntrust", "元", nullptr},
    {"结算费", "edSettle", "元", nullptr},
    {"止损", "edStopLoss", "%", &StockCalcInput::stopLoss},
    {"止盈", "edTakeProfit", "%", &StockCalcInput::takeProfit},
};

// Object names of the result boxes, paired by position with stockCalcTitles().
const char* const kResultNames[] = {"edCost", "edBreakEven", "edSellAt", "edStopLossAt", "edTakeProfitAt",
                                    "edNetProfit", "edNetRate", "edBuyTotal", "edRecoverable"};

} // namespace

TStockCalcPage::TStockCalcPage(store::UserPrompts& prompts, QWidget* parent) : QWidget(parent), prompts_(prompts) {
    setObjectName(QStringLiteral("TStockCalcPage"));
    const StockCalcInput defaults;
    auto* inputBox = new QGroupBox(QStringLiteral("交易参数"), this);
    auto* inputForm = new QFormLayout(inputBox);
    cbType_ = new QComboBox(inputBox);
    cbType_->setObjectName(QStringLiteral("cbTradeType"));
    cbType_->addItems(stockCalcTypes());
    inputForm->addRow(QStringLiteral("交易类型: "), cbType_);
    for (const InputDef& d : kInputs) {
        auto* edit = new QLineEdit(inputBox);
        edit->setObjectName(QString::fromLatin1(d.name));
        // Only nonzero defaults are filled in, since an empty box is read as zero anyway; the
        // shown number is the default's units divided by Money::kScale.
        if (d.field && !(defaults.*d.field).isZero())
            edit->setText(calcNumberText(static_cast<long double>((defaults.*d.field).units()) / Money::kScale));
        auto* row = new QHBoxLayout;
        row->addWidget(edit);
        row->addWidget(new QLabel(QString::fromUtf8(d.unit), inputBox));
        inputForm->addRow(QString::fromUtf8(d.title) + QStringLiteral(": "), row);
        connect(edit, &QLineEdit::editingFinished, this, &TStockCalcPage::recompute);
        inputs_ << qMakePair(QString::fromUtf8(d.title), edit);
    }
    connect(cbType_, &QComboBox::currentIndexChanged, this, &TStockCalcPage::recompute);

    auto* resultBox = new QGroupBox(QStringLiteral("计算结果"), this);
    auto* resultForm = new QFormLayout(resultBox);
    QStringList titles = stockCalcTitles();
    QStringList names;
    for (const char* n : kResultNames)
        names << QString::fromLatin1(n);
    // The two explanation rows come after the titled results and are shown without a label (see
    // the condition below).
    titles << QStringLiteral("买入说明") << QStringLiteral("卖出说明");
    names << QStringLiteral("edBuyExplain") << QStringLiteral("edSellExplain");
    for (int i = 0; i < titles.size(); ++i) {
        auto* edit = new QLineEdit(resultBox);
        edit->setObjectName(names[i]);
        edit->setReadOnly(true);
        resultForm->addRow(i < stockCalcTitles().size() ? titles[i] + QStringLiteral(": ") : QString(), edit);
        results_ << qMakePair(titles[i], edit);
    }
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(inputBox);
    layout->addWidget(resultBox);
    layout->addStretch();
    // Run once so that the results for the defaults show before any edit.
    recompute();
}

QLineEdit* TStockCalcPage::field(const QString& title) const {
    // Inputs are searched before results; the first box with that title wins, and nullptr is
    // returned when none has it.
    for (const auto& list : {inputs_, results_})
        for (const auto& [t, edit] : list)
            if (t == title)
                return edit;
    return nullptr;
}

void TStockCalcPage::recompute() {
    StockCalcInput in;
    // An index of -1 (no selection) is taken as the first type.
    in.type = StockCalcType(std::max(0, cbType_->currentIndex()));
    store::AmountRules rules = store::priceRules();
    for (int i = 0; i < inputs_.size(); ++i) {
        const InputDef& d = kInputs[i];
        if (!d.field)
            continue;
        // Setting the label makes a refusal message name the box.
        rules.label = inputs_[i].first;
        const QString text = inputs_[i].second->text();
        if (text.trimmed().isEmpty()) {
            in.*d.field = Money();
            continue;
        }
        const store::ParsedAmount p = store::parseAmount(text, rules);
        // The first refused box empties every result and stops the run; later boxes are not read.
        if (!p.ok()) {
            for (const auto& r : results_)
                r.second->clear();
            prompts_.warn(store::amountProblemText(p.problem, rules));
            return;
        }
        in.*d.field = p.value;
    }
    const StockCalcResult r = computeStockCalc(in);
    // values must have as many entries as there are titled rows, since the two explanations are
    // written at the next two positions.
    for (int i = 0; i < r.values.size(); ++i)
        results_[i].second->setText(r.values[i]);
    results_[r.values.size()].second->setText(r.buyExplain);
    results_[r.values.size() + 1].second->setText(r.sellExplain);
}

} // namespace tavenor::invest
