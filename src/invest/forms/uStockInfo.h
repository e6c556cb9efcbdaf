#pragma once
// TStockInfoPage: the 理财产品 page. The holdings in gridStockInfo by kind (typed into directly),
// the remark box, "增加", "删除", the warning and the totals label of the position's cost and
// the gain, in 元.

#include "uRegisterPage.h"

class QPushButton;

namespace tavenor::invest {

class TStockInfoPage : public TRegisterPage {
    Q_OBJECT
public:
    explicit TStockInfoPage(TInvestEnv env, QWidget* parent = nullptr);

    void addRow();
    void deleteRow();

protected:
    QString storeField(qint64 id, const QString& field, const QString& text) override;
    void updateTotals() override;
    void rowsChanged(bool hasRows) override;

private:
    QPushButton* add_;
    QPushButton* delete_;
};

} // namespace tavenor::invest
