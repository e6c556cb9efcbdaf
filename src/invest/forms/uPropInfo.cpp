/*
 * The 私家财物 register page, built on TRegisterPage with PropMemo as its memo field. It declares the
 * property columns and pick lists and installs propertyTotalsRule. Edits reach storeField, which
 * maps the column name to a PropField and stores it through setPropertyField. Add and delete go
 * through the shared showAdded and deleteCurrent.
 */
#include "uPropInfo.h"

#include "invest/Savings.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace tavenor::invest {

TPropInfoPage::TPropInfoPage(TInvestEnv env, QWidget* parent)
    : TRegisterPage(std::move(env), QStringLiteral("PropMemo"), store::DataKind::Savings, parent) {
    setObjectName(QStringLiteral("TPropInfoPage"));
    grid_->setObjectName(QStringLiteral("gridPropInfo"));
    add_ = new QPushButton(QStringLiteral("增加"), this);
    add_->setObjectName(QStringLiteral("btnAdd"));
    delete_ = new QPushButton(QStringLiteral("删除"), this);
    delete_->setObjectName(QStringLiteral("btnDelete"));
    buttons_->addWidget(add_);
    buttons_->addWidget(delete_);
    buttons_->addStretch();

    using store::ColumnKind;
    grid_->setColumns(
        {{QStringLiteral("ID"), QStringLiteral("ID"), ColumnKind::Int, {}, 40, false},
         {QStringLiteral("PropType"), QStringLiteral("类型"), ColumnKind::Text, {}, 60},
         {QStringLiteral("PropName"), QStringLiteral("财物名称"), ColumnKind::Text, {}, 140},
         {QStringLiteral("PropBuyDate"), QStringLiteral("购买日期"), ColumnKind::Date, {}, 90},
         {QStringLiteral("PropBuyAmt"), QStringLiteral("购买金额"), ColumnKind::Money, {}, 90},
         {QStringLiteral("PropStatus"), QStringLiteral("状态"), ColumnKind::Text, {}, 60},
         {QStringLiteral("PropNowAmt"), QStringLiteral("当前价值"), ColumnKind::Money, {}, 90},
         {QStringLiteral("PropStep"), QStringLiteral("处理办法"), ColumnKind::Text, {}, 140}});
    grid_->model()->setTotalsRule(propertyTotalsRule());
    delegate_->setPickList(QStringLiteral("PropType"), propTypeList());
    delegate_->setPickList(QStringLiteral("PropStatus"), propStatusList());
    delegate_->setPickList(QStringLiteral("PropStep"), propStepList());
    setEditable({QStringLiteral("PropType"), QStringLiteral("PropName"),
                 QStringLiteral("PropBuyDate"), QStringLiteral("PropBuyAmt"),
                 QStringLiteral("PropStatus"), QStringLiteral("PropNowAmt"),
                 QStringLiteral("PropStep")});
    grid_->model()->setStatement(propertyStatement());
    connect(add_, &QPushButton::clicked, this, &TPropInfoPage::addRow);
    connect(delete_, &QPushButton::clicked, this, &TPropInfoPage::deleteRow);
    updateTotals();
}

QString TPropInfoPage::storeField(qint64 id, const QString& field, const QString& text) {
    // Includes PropMemo, so memo saves from postMemo take the same route as cell edits. Any other
    // field maps to a default-constructed PropField.
    static const QHash<QString, PropField> fields = {
        {QStringLiteral("PropType"), PropField::Type},
        {QStringLiteral("PropName"), PropField::Name},
        {QStringLiteral("PropBuyDate"), PropField::BuyDate},
        {QStringLiteral("PropBuyAmt"), PropField::BuyAmt},
        {QStringLiteral("PropStatus"), PropField::Status},
        {QStringLiteral("PropNowAmt"), PropField::NowAmt},
        {QStringLiteral("PropStep"), PropField::Step},
        {QStringLiteral("PropMemo"), PropField::Memo}};
    return setPropertyField(env_.db, id, fields.value(field), text).message;
}

void TPropInfoPage::updateTotals() {
    // Builds the label from the totals groups that the grid model computed with
    // propertyTotalsRule.
    totals_->setText(propertyTotalsText(propertyTotals(grid_->model()->totalsGroups())));
}

void TPropInfoPage::rowsChanged(bool hasRows) {
    // With no rows there is nothing to delete or edit.
    delete_->setEnabled(hasRows);
    grid_->setEnabled(hasRows);
}

void TPropInfoPage::addRow() {
    // Saves the current row's pending memo before the new row is added and selected.
    postMemo();
    // The current row's id is passed to addProperty, or nothing when no row is current.
    showAdded(addProperty(env_.db, currentId(), {}));
}

void TPropInfoPage::deleteRow() {
    // Asks first, then removes the current row and reloads.
    deleteCurrent(kMsgDeleteProperty, [this](qint64 id) { deleteProperty(env_.db, id); });
}

} // namespace tavenor::invest
