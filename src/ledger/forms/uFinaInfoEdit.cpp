/*
 * Runs the account dialog as a plain widget shown and hidden in place. openNew and openEdit reset
 * draft_, fill the fields and show the widget; draft_ carries what the fields do not, the account
 * number (0 for a new one) and its old balance. save copies the fields into a copy of draft_,
 * passes it to saveAccount and, only when that succeeds, hides and emits saved, while Cancel hides
 * and emits cancelled. applyHints swaps the type's tooltips, tip texts and name suggestions, and
 * fillCurrencies rebuilds the currency list keeping a given code.
 */
#include "uFinaInfoEdit.h"

#include "uCurTypeSet.h"
#include "store/forms/uFuncForms.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tavenor::ledger {

TFinaInfoEditForm::TFinaInfoEditForm(TLedgerEnv env, QWidget* parent)
    : QWidget(parent), env_(env) {
    setObjectName(QStringLiteral("FinaInfoEditForm"));
    setWindowTitle(QStringLiteral("财务信息"));
    // The default runner opens the currency dialog modally; setCurrencyDialogRunner replaces this
    // function.
    runCurrencyDialog_ = [this](QWidget* owner) {
        TCurTypeSetForm dialog(env_.db, env_.settings, env_.prompts, owner);
        dialog.exec();
    };

    lbTitle_ = new QLabel(this);
    lbTitle_->setObjectName(QStringLiteral("lbTitle"));
    QFont big = lbTitle_->font();
    // The title is three points larger than the label's own font, and bold.
    big.setPointSize(big.pointSize() + 3);
    big.setBold(true);
    lbTitle_->setFont(big);

    auto* typeBox = new QGroupBox(QStringLiteral("账户类型"), this);
    typeBox->setObjectName(QStringLiteral("rgFinaType"));
    auto* typeRow = new QHBoxLayout(typeBox);
    rgFinaType_ = new QButtonGroup(this);
    // Each radio's id is its account type, so checkedId yields the type for saving and
    // button(type) finds the radio to check.
    for (int type : accountTypes()) {
        auto* radio = new QRadioButton(finaTypeCaption(type), typeBox);
        radio->setObjectName(QStringLiteral("radioFinaType%1").arg(type));
        rgFinaType_->addButton(radio, type);
        typeRow->addWidget(radio);
    }

    cbFinaName_ = new QComboBox(this);
    cbFinaName_->setObjectName(QStringLiteral("cbFinaName"));
    store::makeSuggestionCombo(cbFinaName_);
    edCurBal_ = new QLineEdit(this);
    edCurBal_->setObjectName(QStringLiteral("edCurBal"));
    cbCurtype_ = new QComboBox(this);
    cbCurtype_->setObjectName(QStringLiteral("cbCurtype"));
    lbCurSet_ = new QPushButton(QStringLiteral("设置币种和汇率"), this);
    lbCurSet_->setObjectName(QStringLiteral("lbCurSet"));
    // A flat push button styled blue and underlined, to look like a link.
    lbCurSet_->setFlat(true);
    lbCurSet_->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("RzDBMemo1"));
    memo_->setToolTip(QStringLiteral("管理方式：如开户行，银行卡号，户名，挂失电话等。"));
    memo_->setMaximumHeight(80);
    chkStatus_ = new QCheckBox(QStringLiteral("已销户"), this);
    chkStatus_->setObjectName(QStringLiteral("chkStatus"));
    labelTip_ = new QLabel(this);
    labelTip_->setObjectName(QStringLiteral("labelTip"));
    labelTip_->setWordWrap(true);
    labelNameTip_ = new QLabel(this);
    labelNameTip_->setObjectName(QStringLiteral("labelNameTip"));
    labelNameTip_->setWordWrap(true);
    labelCurBalTip_ = new QLabel(this);
    labelCurBalTip_->setObjectName(QStringLiteral("labelCurBalTip"));
    labelCurBalTip_->setWordWrap(true);
    btnOK_ = new QPushButton(QStringLiteral("确定"), this);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    btnCancel_ = new QPushButton(QStringLiteral("取消"), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));

    auto* currencyRow = new QHBoxLayout;
    currencyRow->addWidget(cbCurtype_, 1);
    currencyRow->addWidget(lbCurSet_);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("账户名称"), cbFinaName_);
    form->addRow(QString(), labelNameTip_);
    form->addRow(QStringLiteral("账户余额"), edCurBal_);
    form->addRow(QString(), labelCurBalTip_);
    form->addRow(QStringLiteral("币种"), currencyRow);
    form->addRow(QStringLiteral("管理方式"), memo_);
    form->addRow(QString(), chkStatus_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK_);
    buttons->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbTitle_);
    layout->addWidget(typeBox);
    layout->addLayout(form);
    layout->addWidget(labelTip_);
    layout->addLayout(buttons);
    layout->addStretch();
    setFixedWidth(kFinaInfoEditWidth);

    connect(btnOK_, &QPushButton::clicked, this, &TFinaInfoEditForm::save);
    connect(btnCancel_, &QPushButton::clicked, this, [this] {
        hide();
        Q_EMIT cancelled();
    });
    btnOK_->setDefault(true);
    connect(lbCurSet_, &QPushButton::clicked, this, [this] {
        // The code is taken before the dialog so the same currency is selected again in the
        // rebuilt list; if it is gone, fillCurrencies falls back to the first entry.
        const int code = cbCurtype_->currentData().toInt();
        runCurrencyDialog_(this);
        env_.dicts.reloadCurrencies(env_.db);
        fillCurrencies(code);
    });
    // The widget starts hidden; only openNew and openEdit show it.
    hide();
}

void TFinaInfoEditForm::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        btnOK_->click();
        return;
    case Qt::Key_Escape:
        btnCancel_->click();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TFinaInfoEditForm::applyHints(int finaTypeId) {
    const FinaTypeHints hints = finaTypeHints(finaTypeId);
    cbFinaName_->setToolTip(hints.nameHint);
    labelNameTip_->setText(hints.nameHint);
    edCurBal_->setToolTip(hints.balanceHint);
    labelCurBalTip_->setText(hints.balanceHint);
    labelCurBalTip_->setVisible(hints.showBalanceTip);
    labelTip_->setText(hints.tip);
    // clear empties the edit text of the editable combo as well, so what was typed is kept and
    // written back over the new suggestions.
    const QString typed = cbFinaName_->currentText();
    cbFinaName_->clear();
    cbFinaName_->addItems(env_.pickLists.list(hints.nameList));
    cbFinaName_->setEditText(typed);
}

void TFinaInfoEditForm::fillCurrencies(int keepCode) {
    cbCurtype_->clear();
    for (const TCurInfo& c : env_.dicts.currencies.entries())
        cbCurtype_->addItem(c.name, c.curType);
    const int index = cbCurtype_->findData(keepCode);
    // A code not in the list, e.g. 0 when no currency has that code, selects the first entry.
    cbCurtype_->setCurrentIndex(index >= 0 ? index : 0);
}

void TFinaInfoEditForm::openNew(int finaTypeId) {
    draft_ = AccountDraft{};
    draft_.finaTypeId = finaTypeId;
    // applyHints keeps whatever is typed in the name, so it is cleared beforehand to stop the last
    // account's name carrying over.
    cbFinaName_->setEditText(QString());
    applyHints(finaTypeId);
    cbFinaName_->setEditText(QString());
    // A new account starts with the balance text 0 and the first currency, unless a currency has
    // code 0.
    edCurBal_->setText(QStringLiteral("0"));
    fillCurrencies(0);
    memo_->clear();
    chkStatus_->setChecked(false);
    if (QAbstractButton* radio = rgFinaType_->button(finaTypeId))
        radio->setChecked(true);
    for (QAbstractButton* radio : rgFinaType_->buttons())
        radio->setEnabled(false); // a new account keeps the type it was asked for
    lbTitle_->setText(QStringLiteral("增加") + finaTypeCaption(finaTypeId) + QStringLiteral("账户"));
    lbTitle_->setStyleSheet(QStringLiteral("color: red;"));
    show();
    cbFinaName_->setFocus();
}

bool TFinaInfoEditForm::openEdit(int finaId, int hintTypeId) {
    const std::optional<AccountRow> account = findAccount(env_.db, finaId);
    // When the account is gone the warning is shown, and the dialog is neither refilled nor shown.
    if (!account) {
        env_.prompts.warn(kMsgAccountGone);
        return false;
    }
    draft_ = AccountDraft{};
    draft_.finaId = finaId;
    draft_.finaTypeId = account->finaTypeId;
    // The old balance travels in the draft so saveAccount gets it next to the newly typed balance
    // text.
    draft_.oldBalance = account->curBal;
    // The hints follow the type of the page that asked, while the checked radio below is the
    // account's own type.
    applyHints(hintTypeId);
    cbFinaName_->setEditText(account->name);
    edCurBal_->setText(plainAmount(account->curBal));
    fillCurrencies(account->curType);
    memo_->setPlainText(account->bankLogin);
    chkStatus_->setChecked(account->status == kAccountClosed);
    // Unlike a new account, an edited one may change its type.
    for (QAbstractButton* radio : rgFinaType_->buttons())
        radio->setEnabled(true);
    if (QAbstractButton* radio = rgFinaType_->button(account->finaTypeId))
        radio->setChecked(true);
    lbTitle_->setText(QStringLiteral("修改") + finaTypeCaption(hintTypeId) + QStringLiteral("类[") +
                      account->name + QStringLiteral("]账户"));
    lbTitle_->setStyleSheet(QStringLiteral("color: blue;"));
    show();
    return true;
}

void TFinaInfoEditForm::save() {
    // The fields go into a copy, so a failed save leaves draft_ as it was opened and the user can
    // correct and save again.
    AccountDraft draft = draft_;
    draft.finaTypeId = rgFinaType_->checkedId();
    draft.name = cbFinaName_->currentText();
    draft.balanceText = edCurBal_->text();
    draft.curType = cbCurtype_->currentData().toInt();
    draft.bankLogin = memo_->toPlainText();
    draft.closed = chkStatus_->isChecked();
    const ActionResult result = saveAccount(env_.db, draft);
    // On failure the message is shown and the dialog stays open with what was entered.
    if (!result.ok()) {
        env_.prompts.warn(result.message);
        return;
    }
    hide();
    // draft.finaId is 0 only for a dialog opened by openNew.
    Q_EMIT saved(draft.finaId == 0 ? int(result.key) : 0);
}

} // namespace tavenor::ledger
