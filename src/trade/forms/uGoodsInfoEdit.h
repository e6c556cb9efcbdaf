#pragma once
// TGoodsInfoEditForm "商品管理": the goods window, shown borderless inside the 商品管理 page (30
// pixels from its left, 10 from its top), dragged by its background. Add mode ("新 增 商 品")
// proposes the number, unit "只" and package unit "箱", and stays open after each save for the
// next goods of the same type ("新增成功。继续增加下一个商品" in `tipOper`); edit mode
// ("修 改 商 品") shows the stored goods, "库存数" being its stock quantity, with "上一条" and
// "下一条" (unsaved changes are dropped), and hides after a save.
//
// Enter walks the fields, Ctrl+S saves ("确定"), Esc cancels ("取消"). When the typed 编号 or 条码
// already belongs to another goods, `tipOper` says so (duplicates are accepted). The window
// gathers the draft and shows what the goods logic answers; it checks nothing itself.

#include "GoodsEnv.h"
#include "trade/Goods.h"

#include <QFrame>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tavenor::trade {

class TGoodsInfoEditForm : public QFrame {
    Q_OBJECT
public:
    explicit TGoodsInfoEditForm(TGoodsEnv env, QWidget* parent = nullptr);

    // Opens a new goods under the type of row `typeId`.
    void openAdd(qint64 typeId);
    // Opens goods `goodsId`; false (and a warning) when it is gone.
    bool openEdit(int goodsId);
    bool addMode() const { return addMode_; }
    int goodsId() const { return goodsId_; }

    GoodsDraft draft() const;
    void setDraft(const GoodsDraft& draft);
    // "确定": true when saved.
    bool save();
    // "取消"
    void cancel();

Q_SIGNALS:
    // "上一条" (-1) / "下一条" (+1): the page moves its grid and reopens the window.
    void stepRequested(int step);
    void saved(int goodsId);
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QLineEdit* lineEdit(const char* name);
    QComboBox* combo(const char* name);
    void fillLists();
    void showDuplicates();

    TGoodsEnv env_;
    bool addMode_ = true;
    qint64 typeId_ = 0;
    int goodsId_ = 0;
    QLabel* lbTitle_;
    QLabel* tipOper_;
    QLineEdit *edGoodsNo_, *edGoodsName_, *edBarcode_, *edRemark_;
    QComboBox *cbSpecifi_, *cbPlace_, *cbColor_, *cbMaterial_, *cbGoodsLevel_, *cbUnit_, *cbUnit2_;
    QLineEdit *edUnitTran_, *edNum_, *edWeight_;
    QLineEdit *edPriceIn_, *edPriceOutBatch_, *edPriceOutMember_, *edPriceOut_;
    QPushButton *btnOK_, *btnCancel_, *btnPrior_, *btnNext_;
    QPoint dragFrom_;
};

} // namespace tavenor::trade
