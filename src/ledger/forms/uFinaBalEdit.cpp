/*
 * Builds and drives the balance-correction dialog. The constructor lays out the account name,
 * date, read-only current balance, target balance and reason, and wires the date field and both
 * buttons. openNew and openEdit each fetch a CorrectionStart and, when one exists, hand it to the
 * private show, which fills the fields and remembers start_ and shownTarget_. A date change
 * recomputes the current balance and resets the target to it. confirm parses the target against
 * shownTarget_, builds a CorrectionDraft from start_ and the fields, posts it, and accepts only
 * when the outcome is ok, leaving outcome_ for the caller to read.
 */
#include "uFinaBalEdit.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavenor::ledger {

TFinaBalEditForm::TFinaBalEditForm(const QSqlDatabase& db, store::UserPrompts& prompts, QWidget* parent)
    : QDialog(parent), db_(db), prompts_(prompts) {
    setObjectName(QStringLiteral("TFinaBalEditForm"));
    setWindowTitle(QStringLiteral("调整余额"));
    setModal(true);
    auto* form = new QFormLayout;
    lbFinaName_ = new QLabel(this);
    lbFinaName_->setObjectName(QStringLiteral("lbFinaName"));
    form->addRow(QStringLiteral("账户: "), lbFinaName_);
    dtBusiDate_ = new QDateEdit(this);
    dtBusiDate_->setObjectName(QStringLiteral("dtBusiDate"));
    dtBusiDate_->setCalendarPopup(true);
    dtBusiDate_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    form->addRow(QStringLiteral("日期:"), dtBusiDate_);
    edCurBal_ = new QLineEdit(this);
    edCurBal_->setObjectName(QStringLiteral("edCurBal"));
    edCurBal_->setReadOnly(true);
    edCurBal_->setAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("当前余额:"), edCurBal_);
    edNewBal_ = new QLineEdit(this);
    edNewBal_->setObjectName(QStringLiteral("edNewBal"));
    edNewBal_->setAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("调整后余额:"), edNewBal_);
    edMemo_ = new QPlainTextEdit(this);
    edMemo_->setObjectName(QStringLiteral("edMemo"));
    edMemo_->setFixedHeight(70);
    form->addRow(QStringLiteral("调整原因："), edMemo_);

    btnOK_ = new QPushButton(QStringLiteral("确定"), this);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    btnOK_->setDefault(true);
    btnCancel_ = new QPushButton(QStringLiteral("取消"), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK_);
    buttons->addWidget(btnCancel_);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addLayout(buttons);
    resize(340, 260);

    // The date signal also fires while show sets the stored date; dateChanged ignores it then
    // through loading_.
    connect(dtBusiDate_, &QDateEdit::dateChanged, this, [this] { dateChanged(); });
    connect(btnOK_, &QPushButton::clicked, this, [this] { confirm(); });
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFinaBalEditForm::openNew(int finaId, const QDate& day) {
    // An invalid day, such as a null QDate, falls back to today, so newCorrection always gets a
    // real date.
    const std::optional<CorrectionStart> s = newCorrection(db_, finaId, day.isValid() ? day : QDate::currentDate());
    if (!s) {
        prompts_.warn(kMsgCorrectionAccountGone);
        return false;
    }
    // The private show overload hides QWidget::show for calls through this class and only fills
    // the fields; making the dialog visible is left to the caller.
    show(*s);
    return true;
}

bool TFinaBalEditForm::openEdit(int batchNo) {
    const std::optional<CorrectionStart> s = loadCorrection(db_, batchNo);
    if (!s) {
        prompts_.warn(kMsgBatchGone);
        return false;
    }
    show(*s);
    return true;
}

void TFinaBalEditForm::show(const CorrectionStart& start) {
    start_ = start;
    // Clearing outcome_ keeps a dialog that is opened again from reporting the write of an earlier
    // "确定".
    outcome_ = {};
    loading_ = true;
    lbFinaName_->setText(start.finaName);
    dtBusiDate_->setDate(start.busiDate.date());
    edCurBal_->setText(store::editableAmount(start.current));
    // Recorded together with the field text so that confirm can compare what the user leaves in
    // 调整后余额 against it.
    shownTarget_ = store::ShownAmount::of(start.target);
    edNewBal_->setText(shownTarget_.text);
    edMemo_->setPlainText(start.memo);
    loading_ = false;
    edNewBal_->setFocus();
    edNewBal_->selectAll();
}

void TFinaBalEditForm::dateChanged() {
    if (loading_)
        return;
    // Recomputed for the new date with the same account and batch number. The target is reset to
    // this value, so any target typed before the date change is dropped.
    const Money current = correctionCurrentBalance(db_, start_.finaId, dtBusiDate_->date(), start_.batchNo);
    edCurBal_->setText(store::editableAmount(current));
    shownTarget_ = store::ShownAmount::of(current);
    edNewBal_->setText(shownTarget_.text);
}

void TFinaBalEditForm::confirm() {
    const ParsedTarget target = parseCorrectionTarget(edNewBal_->text(), shownTarget_);
    // A refused parse keeps the dialog open with focus on the target and writes nothing.
    if (!target.value) {
        prompts_.warn(target.refusal);
        edNewBal_->setFocus();
        return;
    }
    CorrectionDraft d;
    d.batchNo = start_.batchNo;
    d.finaId = start_.finaId;
    d.day = dtBusiDate_->date();
    d.target = *target.value;
    d.memo = edMemo_->toPlainText();
    // outcome_ is stored even when posting refuses, so outcome() then holds that refusal while the
    // dialog stays open.
    outcome_ = postCorrection(db_, d);
    if (!outcome_.ok()) {
        prompts_.warn(outcome_.refusal);
        return;
    }
    accept();
}

} // namespace tavenor::ledger
