/*
 * Shows the function-rights dialog as a two-level check tree, with one tristate node per rights
 * group and a checkable leaf per function. The tree starts from the switched-off list in the
 * database: a listed function is unchecked and every other one is checked. Saving collects the
 * unchecked leaves back into that list, writes it, confirms and closes. Cancelling or closing the
 * dialog writes nothing, and the dialog deletes itself on close.
 */
#include "uFuncRight.h"

#include "../FuncRights.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tavenor::app {

TFuncRightForm::TFuncRightForm(TDM& dm, UserPrompts& prompts, QWidget* parent)
    : QDialog(parent), dm_(dm), prompts_(prompts) {
    setObjectName(QStringLiteral("FuncRightForm"));
    setWindowTitle(QStringLiteral("功能权限"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(360, 520);
    auto* layout = new QVBoxLayout(this);
    checkTree_ = new QTreeWidget(this);
    checkTree_->setObjectName(QStringLiteral("checkTree"));
    checkTree_->setHeaderHidden(true);
    const QStringList off = readSwitchedOffFunctions(dm_.conn());
    for (const RightsGroup& group : rightsGroups()) {
        auto* node = new QTreeWidgetItem(checkTree_, {group.caption});
        // ItemIsAutoTristate makes each group's check state follow its leaves, and checking or
        // unchecking the group sets all of them.
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        for (const QString& function : group.functions) {
            auto* leaf = new QTreeWidgetItem(node, {function});
            leaf->setFlags(leaf->flags() | Qt::ItemIsUserCheckable);
            leaf->setCheckState(0, off.contains(function) ? Qt::Unchecked : Qt::Checked);
        }
    }
    checkTree_->expandAll();
    layout->addWidget(checkTree_);
    auto* note = new QLabel(kRightsNote, this);
    note->setObjectName(QStringLiteral("lbNote"));
    layout->addWidget(note);
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    auto* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    ok->setDefault(true); // Enter saves, Esc cancels
    connect(ok, &QPushButton::clicked, this, &TFuncRightForm::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void TFuncRightForm::save() {
    QStringList off;
    // Only the leaves are read; a group's own state is derived from them and is not stored.
    for (int g = 0; g < checkTree_->topLevelItemCount(); ++g) {
        const QTreeWidgetItem* group = checkTree_->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i)
            if (group->child(i)->checkState(0) == Qt::Unchecked)
                off << group->child(i)->text(0);
    }
    writeSwitchedOffFunctions(dm_.conn(), off);
    prompts_.info(kMsgRightsSaved);
    accept();
}

} // namespace tavenor::app
