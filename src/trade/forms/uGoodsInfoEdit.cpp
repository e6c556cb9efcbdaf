/*
 * Lets the user add or change one goods record in a boxed frame that floats over the goods page as
 * a child widget. openAdd and openEdit set the mode, fill the fields through setDraft, which
 * refreshes the pick lists first, then place the frame at (30, 10) and show it. save() turns the
 * fields into a GoodsDraft for addGoods or editGoods: after an add the frame stays open on a fresh
 * draft with a tip, and after a change it hides. 上一条 / 下一条 only emit stepRequested, and the page
 * moves its grid and calls openEdit again; each hide emits closed.
 */
#include "uGoodsInfoEdit.h"

#include "store/forms/uFuncForms.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavenor::trade {

TGoodsInfoEditForm::TGoodsInfoEditForm(TGoodsEnv env, QWidget* parent) : QFrame(parent), env_(env) {
    setObjectName(QStringLiteral("TGoodsInfoEditForm"));
    setWindowTitle(QStringLiteral("商品管理"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    lbTitle_ = store::newTitleLabel(this, QStringLiteral("lbTitle"));
    tipOper_ = new QLabel(this);
    tipOper_->setObjectName(QStringLiteral("tipOper"));
    QPalette tipPalette = tipOper_->palette();
    tipPalette.setColor(QPalette::WindowText, Qt::blue);
    // The operation tip is shown in blue.
    tipOper_->setPalette(tipPalette);

    edGoodsNo_ = lineEdit("edGoodsNo");
    edGoodsName_ = lineEdit("edGoodsName");
    cbSpecifi_ = combo("cbSpecifi");
    cbPlace_ = combo("cbPlace");
    edBarcode_ = lineEdit("edBarcode");
    cbColor_ = combo("cbColor");
    cbMaterial_ = combo("cbMaterial");
    cbGoodsLevel_ = combo("cbGoodsLevel");
    edRemark_ = lineEdit("edRemark");
    cbUnit_ = combo("cbUnit");
    cbUnit2_ = combo("cbUnit2");
    edUnitTran_ = lineEdit("edUnitTran");
    edNum_ = lineEdit("edNum");
    edWeight_ = lineEdit("edWeight");
    edPriceIn_ = lineEdit("edPriceInRef");
    edPriceOutBatch_ = lineEdit("edPriceOutBatchRef");
    edPriceOutMember_ = lineEdit("edPriceOutMemberRef");
    edPriceOut_ = lineEdit("edPriceOutRef");
    // Leaving the number or barcode field checks both values for duplicates.
    connect(edGoodsNo_, &QLineEdit::editingFinished, this, &TGoodsInfoEditForm::showDuplicates);
    connect(edBarcode_, &QLineEdit::editingFinished, this, &TGoodsInfoEditForm::showDuplicates);

    auto* info = new QGridLayout;
    // Each caption goes in column c*2 and its field in c*2+1, so every grid row holds two caption
    // and field pairs.
    auto row = [this](QGridLayout* grid, int r, int c, const char* caption, QWidget* field) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), this), r, c * 2);
        grid->addWidget(field, r, c * 2 + 1);
    };
    row(info, 0, 0, "编号", edGoodsNo_);
    row(info, 0, 1, "品名", edGoodsName_);
    row(info, 1, 0, "规格", cbSpecifi_);
    row(info, 1, 1, "产地", cbPlace_);
    row(info, 2, 0, "条码", edBarcode_);
    row(info, 2, 1, "颜色", cbColor_);
    row(info, 3, 0, "材质", cbMaterial_);
    row(info, 3, 1, "级别", cbGoodsLevel_);
    row(info, 4, 0, "备注", edRemark_);
    auto* units = new QGroupBox(QStringLiteral("单位及数量"), this);
    units->setObjectName(QStringLiteral("gbUnits"));
    auto* unitGrid = new QGridLayout(units);
    row(unitGrid, 0, 0, "单位", cbUnit_);
    row(unitGrid, 0, 1, "包装单位", cbUnit2_);
    row(unitGrid, 1, 0, "包装含量", edUnitTran_);
    row(unitGrid, 1, 1, "库存数", edNum_);
    row(unitGrid, 2, 0, "重量", edWeight_);
    auto* prices = new QGroupBox(QStringLiteral("价格"), this);
    prices->setObjectName(QStringLiteral("gbPrices"));
    auto* priceGrid = new QGridLayout(prices);
    row(priceGrid, 0, 0, "进价", edPriceIn_);
    row(priceGrid, 0, 1, "批发价", edPriceOutBatch_);
    row(priceGrid, 1, 0, "会员价", edPriceOutMember_);
    row(priceGrid, 1, 1, "零售价", edPriceOut_);

    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        // Turning off autoDefault keeps Return from pressing a button while the focus is in a
        // field; keyPressEvent decides what Enter does.
        b->setAutoDefault(false);
        return b;
    };
    btnPrior_ = button("btnPrior", "上一条");
    btnNext_ = button("btnNext", "下一条");
    btnOK_ = button("btnOK", "确定");
    btnCancel_ = button("btnCancel", "取消");
    connect(btnPrior_, &QPushButton::clicked, this, [this] { Q_EMIT stepRequested(-1); });
    connect(btnNext_, &QPushButton::clicked, this, [this] { Q_EMIT stepRequested(1); });
    connect(btnOK_, &QPushButton::clicked, this, &TGoodsInfoEditForm::save);
    connect(btnCancel_, &QPushButton::clicked, this, &TGoodsInfoEditForm::cancel);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnPrior_);
    buttons->addWidget(btnNext_);
    buttons->addStretch();
    buttons->addWidget(btnOK_);
    buttons->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbTitle_, 0, Qt::AlignHCenter);
    layout->addLayout(info);
    layout->addWidget(units);
    layout->addWidget(prices);
    layout->addWidget(tipOper_);
    layout->addLayout(buttons);
    // Focus given to the frame goes to the name field.
    setFocusProxy(edGoodsName_);
    // Starts hidden; only openAdd and openEdit show it.
    hide();
}

QLineEdit* TGoodsInfoEditForm::lineEdit(const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QComboBox* TGoodsInfoEditForm::combo(const char* name) {
    auto* c = new QComboBox(this);
    c->setObjectName(QString::fromLatin1(name));
    store::makeSuggestionCombo(c);
    return c;
}

void TGoodsInfoEditForm::fillLists() {
    const std::pair<QComboBox*, QString> lists[] = {
        {cbUnit_, kListUnit},   {cbUnit2_, kListUnit2}, {cbSpecifi_, kListSpecifi},
        {cbPlace_, kListPlace}, {cbColor_, kListColor}, {cbGoodsLevel_, kListLevel},
        {cbMaterial_, kListMaterial}};
    for (const auto& [box, name] : lists) {
        // Clearing a combo loses its text, so the typed value is kept and put back after the list
        // is refilled.
        const QString typed = box->currentText();
        box->clear();
        // The lists are read again at each open, so values stored by an earlier save appear.
        box->addItems(goodsPickList(env_.pickLists, name));
        box->setCurrentText(typed);
    }
}

// All values stay raw text here; parsing and checks are left to addGoods and editGoods.
GoodsDraft TGoodsInfoEditForm::draft() const {
    GoodsDraft d;
    d.goodsNo = edGoodsNo_->text();
    d.goodsName = edGoodsName_->text();
    d.specifi = cbSpecifi_->currentText();
    d.place = cbPlace_->currentText();
    d.barcode = edBarcode_->text();
    d.color = cbColor_->currentText();
    d.material = cbMaterial_->currentText();
    d.goodsLevel = cbGoodsLevel_->currentText();
    d.remark = edRemark_->text();
    d.unit = cbUnit_->currentText();
    d.unit2 = cbUnit2_->currentText();
    d.unitTran = edUnitTran_->text();
    d.stock = edNum_->text();
    d.weight = edWeight_->text();
    d.priceIn = edPriceIn_->text();
    d.priceOutBatch = edPriceOutBatch_->text();
    d.priceOutMember = edPriceOutMember_->text();
    d.priceOut = edPriceOut_->text();
    return d;
}

void TGoodsInfoEditForm::setDraft(const GoodsDraft& d) {
    // Refills the lists first, so the values set below are not lost to a clear.
    fillLists();
    edGoodsNo_->setText(d.goodsNo);
    edGoodsName_->setText(d.goodsName);
    cbSpecifi_->setCurrentText(d.specifi);
    cbPlace_->setCurrentText(d.place);
    edBarcode_->setText(d.barcode);
    cbColor_->setCurrentText(d.color);
    cbMaterial_->setCurrentText(d.material);
    cbGoodsLevel_->setCurrentText(d.goodsLevel);
    edRemark_->setText(d.remark);
    cbUnit_->setCurrentText(d.unit);
    cbUnit2_->setCurrentText(d.unit2);
    edUnitTran_->setText(d.unitTran);
    edNum_->setText(d.stock);
    edWeight_->setText(d.weight);
    edPriceIn_->setText(d.priceIn);
    edPriceOutBatch_->setText(d.priceOutBatch);
    edPriceOutMember_->setText(d.priceOutMember);
    edPriceOut_->setText(d.priceOut);
}

void TGoodsInfoEditForm::openAdd(qint64 typeId) {
    addMode_ = true;
    typeId_ = typeId;
    // goodsId_ 0 is the value showDuplicates passes on while adding.
    goodsId_ = 0;
    lbTitle_->setText(QStringLiteral("新 增 商 品"));
    tipOper_->clear();
    // Stepping needs a current record, so 上一条 and 下一条 are hidden when adding.
    btnPrior_->hide();
    btnNext_->hide();
    setDraft(newGoodsDraft(env_.db));
    // The frame sits outside the page's layout, so adjustSize gives it the size its fields need.
    adjustSize(); // a child outside the page's layout takes the size its fields need
    move(30, 10);
    show();
    raise();
    edGoodsName_->setFocus();
}

bool TGoodsInfoEditForm::openEdit(int goodsId) {
    const std::optional<GoodsRecord> goods = findGoods(env_.db, goodsId);
    if (!goods) {
        // The frame is left as it was, neither filled nor shown.
        env_.prompts.warn(kMsgGoodsGone);
        return false;
    }
    addMode_ = false;
    goodsId_ = goodsId;
    lbTitle_->setText(QStringLiteral("修 改 商 品"));
    tipOper_->clear();
    btnPrior_->show();
    btnNext_->show();
    setDraft(draftOf(*goods));
    adjustSize();
    move(30, 10);
    show();
    raise();
    edGoodsName_->setFocus();
    return true;
}

bool TGoodsInfoEditForm::save() {
    const GoodsDraft d = draft();
    // The mode set by the last open chooses the call: typeId_ for a new goods, goodsId_ for a
    // change.
    const ActionResult r = addMode_ ? addGoods(env_.db, typeId_, d, env_.pickLists)
                                    : editGoods(env_.db, goodsId_, d, env_.pickLists);
    if (!r.ok()) {
        env_.prompts.warn(r.message);
        // Focus goes to the name field only for the empty-name refusal; other messages leave the
        // focus where it is.
        if (r.message == kMsgGoodsNameEmpty)
            edGoodsName_->setFocus();
        return false;
    }
    // Emitted before hiding or resetting, so the page re-reads while the saved key is still
    // current.
    Q_EMIT saved(int(r.key));
    if (!addMode_) {
        hide();
        return true;
    }
    // When adding, the frame stays open on a fresh draft for the next goods, with the saved tip.
    setDraft(newGoodsDraft(env_.db));
    tipOper_->setText(kTipSaved);
    edGoodsName_->setFocus();
    return true;
}

void TGoodsInfoEditForm::cancel() { hide(); }

void TGoodsInfoEditForm::showDuplicates() {
    const QString tip = duplicateTip(env_.db, edGoodsNo_->text(), edBarcode_->text(), goodsId_);
    // A found duplicate always shows; an empty result clears an old duplicate tip but leaves the
    // saved tip in place. Example: just after an add with no duplicate, the saved tip stays.
    if (!tip.isEmpty() || tipOper_->text() != kTipSaved)
        tipOper_->setText(tip);
}

void TGoodsInfoEditForm::keyPressEvent(QKeyEvent* event) {
    // The platform's save shortcut saves from any field.
    if (event->matches(QKeySequence::Save)) {
        save();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        cancel();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter walks the fields; on a button it presses it.
        if (auto* b = qobject_cast<QPushButton*>(focusWidget())) {
            b->click();
            return;
        }
        // Enter in a field moves on in the focus chain, as Tab does.
        focusNextChild();
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}

void TGoodsInfoEditForm::hideEvent(QHideEvent* event) {
    // Every hide, whether by cancel, by a saved change or by the page hiding, ends with closed.
    QFrame::hideEvent(event);
    Q_EMIT closed();
}

void TGoodsInfoEditForm::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        dragFrom_ = event->position().toPoint();
    QFrame::mousePressEvent(event);
}

void TGoodsInfoEditForm::mouseMoveEvent(QMouseEvent* event) {
    // Dragged by its background, inside the page.
    if (event->buttons() & Qt::LeftButton)
        move(pos() + event->position().toPoint() - dragFrom_);
    QFrame::mouseMoveEvent(event);
}

} // namespace tavenor::trade
