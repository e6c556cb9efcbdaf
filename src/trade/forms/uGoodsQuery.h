#pragma once
// TGoodsQueryTab: the two goods query tabs of the 查询统计 page (trade/StockQueries.h), each a
// query tab (reports/forms/uQueryTab.h: dates with the "日期" menu, "查询", export and print
// with the caption as file name and title, nothing before login, an open result run again when
// bills, goods or accounts change).
//
//                       库存变动查询 (position 12)     商品销售分析 (position 13)
//   dates, "日期" menu   dt91 .. dt92, mbtn91          dt101 .. dt102, mbtn101
//   counterpart group    rgGoodsQuery                  rgGoodsQuery2
//   counterpart field    cbFinaCorp                    cbFinaCorp2
//   goods field          edGoodsInfo                   edGoodsInfo2
//   query button         btnqry9                       btnqry10
//   result grid          DBGridEh11                    DBGridEh13
//   totals label         lbGoodsQuerySum               lbGoodsQuerySum2
//
// The counterpart group "往来单位" holds four items in a row (全部, 全部供应商, 全部客户, 指定) and
// the counterpart field, shown only while 指定 is chosen; a click on an item runs nothing. The
// field opens the account picker (whole types, the built-in counterparts, account types 应收
// and 应付 only) and starts at "所有". The goods field opens the goods picker with type picking
// and starts empty (no goods condition). A choice in either field runs nothing either: the
// query button or a period of the "日期" menu does.

#include "reports/forms/uQueryTab.h"
#include "trade/StockQueries.h"

class QButtonGroup;
class QLineEdit;

namespace tavenor::ledger {
class TFinaInfoSelectForm;
}

namespace tavenor::trade {

class TGoodsInfoSelectForm;

enum class GoodsQueryKind { StockMoves, SalesAnalysis };

class TGoodsQueryTab : public reports::TQueryTab {
    Q_OBJECT
public:
    // `accountPicker`, `goodsPicker`: open from the fields; nullptr: the field stays as it is.
    TGoodsQueryTab(reports::TQueryEnv env, GoodsQueryKind kind, ledger::TFinaInfoSelectForm* accountPicker,
                   TGoodsInfoSelectForm* goodsPicker, QWidget* parent = nullptr);

    GoodsQueryKind kind() const { return kind_; }
    // The fields as the pickers fill them (what the query reads), with their texts.
    void setCounterpart(const CounterpartChoice& choice, const QString& text);
    void setGoods(const GoodsChoice& choice, const QString& text);
    const CounterpartChoice& counterpart() const { return counterpart_; }
    const GoodsChoice& goods() const { return goods_; }
    CounterpartScope scope() const;
    // The filter of the current controls.
    GoodsQueryFilter filter() const;

    // Open the pickers at the fields (what a click on them does).
    void chooseCounterpart();
    void chooseGoods();

    // The printout has the caption as title and no subtitle.
    QString printSubtitle() const override { return {}; }

protected:
    store::GridStatement statement() const override;
    void updateTotals() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCounterpartField();

    GoodsQueryKind kind_;
    ledger::TFinaInfoSelectForm* accountPicker_;
    TGoodsInfoSelectForm* goodsPicker_;
    CounterpartChoice counterpart_;
    GoodsChoice goods_;
    QButtonGroup* scopes_;
    QLineEdit* cbFinaCorp_;
    QLineEdit* edGoodsInfo_;
};

} // namespace tavenor::trade
