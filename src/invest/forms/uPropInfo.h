#pragma once
// TPropInfoPage: the 私家财物 page. The property in gridPropInfo by type, the remark box,
// "增加", "删除" and the totals label of purchase and present value.

#include "uRegisterPage.h"

class QPushButton;

namespace tavenor::invest {

class TPropInfoPage : public TRegisterPage {
    Q_OBJECT
public:
    explicit TPropInfoPage(TInvestEnv env, QWidget* parent = nullptr);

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
